/*
 * Produces the rows of a searchable client list, each with an initial, name, company and a line of
 * figures. A refresh reaches the collecting method, which filters the clients, sorts the ones kept
 * and looks up their figures. Those figures are totalled over all projects and payments and cached
 * between refreshes, so typing in the search box only repeats the filtering and sorting.
 */
#include "clients_model.h"

#include "app_context.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"
#include "utils/search.h"

#include <QTextBoundaryFinder>

#include <algorithm>

ClientsModel::ClientsModel(QObject* parent) : ClientsModel(app().repos(), parent) {}

ClientsModel::ClientsModel(Repositories& repos, QObject* parent)
    : RecordListModel(parent), repos_(repos) {
    follow(repos_.clients().notifier());
    follow(repos_.projects().notifier());
    follow(repos_.paymentRecords().notifier());
    refresh();
}

QString ClientsModel::initial(const QString& name) {
    if (name.isEmpty()) return QStringLiteral("?");
    // A grapheme, so an accented letter or an emoji with its modifiers stays whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    // The finder returns -1 when it has no further boundary; the first code unit is then used
    // instead.
    return end > 0 ? name.left(end) : name.left(1);
}

std::vector<Client> ClientsModel::ordered(std::vector<Client> clients) {
    std::stable_sort(clients.begin(), clients.end(), [](const Client& a, const Client& b) {
        return QStringView(a.name).compare(QStringView(b.name), Qt::CaseSensitive) < 0;
    });
    return clients;
}

QHash<QString, ClientsModel::Figures> ClientsModel::figuresOf(
    const std::vector<Project>& projects, const std::vector<PaymentRecord>& payments) {
    QHash<QString, Figures> out;
    QHash<QString, QString> clientOfProject;
    // Has to run before the payments loop, which uses this map to find the client behind a
    // project. Projects without a client are skipped and so credit nobody.
    for (const Project& p : projects) {
        if (!p.clientUuid || p.clientUuid->isEmpty()) continue;
        ++out[*p.clientUuid].projects;
        clientOfProject.insert(p.uuid, *p.clientUuid);
    }
    for (const PaymentRecord& r : payments) {
        const QString direct = r.clientUuid.value_or(QString());
        const QString viaProject =
            r.projectUuid ? clientOfProject.value(*r.projectUuid) : QString();
        // Counted once even when both name the same client.
        if (!direct.isEmpty()) Money::addTo(out[direct].received, r.amount);
        // A payment of 500 naming client A and one of A's projects adds 500 to A once. If the
        // project belongs to client B, A and B each get 500, so these sums can exceed the money
        // received when added up across clients.
        if (!viaProject.isEmpty() && viaProject != direct)
            Money::addTo(out[viaProject].received, r.amount);
    }
    return out;
}

QString ClientsModel::summary(const Figures& f) {
    return tr_(QStringLiteral("clients.projects_count"),
               {{QStringLiteral("count"), Formats::number(f.projects)}}) +
           Formats::dot() + tr_(QStringLiteral("clients.total_received")) +
           QStringLiteral(": ") + Formats::money(f.received);
}

std::vector<RecordListModel::Row> ClientsModel::collect(int& total) const {
    const auto clients = repos_.clients().items();
    // Counted before the search is applied, so the caller can tell an empty list from a search
    // without hits.
    total = int(clients->size());
    const SearchQuery query(searchText());
    std::vector<Client> kept;
    kept.reserve(std::size_t(clients->size()));
    for (const Client& c : *clients)
        if (query.isEmpty() || query.matches({c.name, c.company, c.phone, c.email}))
            kept.push_back(c);
    const auto projects = repos_.projects().items();
    const auto payments = repos_.paymentRecords().items();
    // Compares the identity of the lists, not their content, which works as long as a changed
    // repository hands out a new list. Holding the shared pointers also prevents a new list from
    // reusing the cached one's address.
    if (cache_.projects != projects || cache_.payments != payments) {
        cache_.figures = figuresOf(projects->items(), payments->items());
        cache_.projects = projects;
        cache_.payments = payments;
    }
    const QHash<QString, Figures>& figures = cache_.figures;
    std::vector<Row> rows;
    // Must come before the loop, which moves the kept clients away. A client missing from the
    // figures gets a default entry, shown as 0 projects and 0 received.
    rows.reserve(kept.size());
    for (const Client& c : ordered(std::move(kept)))
        rows.push_back({c.uuid, {initial(c.name), c.name, c.company, summary(figures.value(c.uuid))}});
    return rows;
}

QHash<int, QByteArray> ClientsModel::recordRoles() const {
    return {{InitialRole, "initial"},
            {NameRole, "name"},
            {CompanyRole, "company"},
            {SummaryRole, "summary"}};
}
