/*
 * Turns the hits of a GlobalSearch into the flat rows of a list model. collect() runs the query,
 * describe() looks each hit's record up again by kind and uuid through the repository providers
 * and formats a title and a detail line, and the group's heading and count are repeated on each of
 * its rows. A change reported by the search reruns the query while there is text to search for.
 * The model stores nothing about the records itself, so a hit whose record cannot be found is left
 * out.
 */
#include "global_search_model.h"

#include "app_context.h"
#include "repos/repos.h"
#include "utils/formats.h"
#include "utils/localization.h"

// collect() stores the kind as a plain number and QML compares it with this class's own Kind, so
// both enums must list the kinds in the same order. The check covers the last value and the count;
// a reorder in the middle has to be made in both by hand.
static_assert(int(GlobalSearchModel::Ledger) == int(GlobalSearch::Kind::Ledger) &&
              GlobalSearch::kKinds == GlobalSearchModel::Ledger + 1);

namespace {

QString amount(qint64 value) {
    return Formats::money(value) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

// A client without a name goes by its company. An unknown uuid gives an empty string, which
// present() later drops from the detail line.
QString clientName(const std::optional<QString>& uuid) {
    const auto c = clientsRepoProvider().byUuid(uuid);
    return c ? (c->name.isEmpty() ? c->company : c->name) : QString();
}

QString projectTitle(const std::optional<QString>& uuid) {
    const auto p = projectsRepoProvider().byUuid(uuid);
    return p ? p->title : QString();
}

// A null QString compares equal to an empty one, so this removes both and the joined line gets no
// separator around a part that is not there.
QStringList present(QStringList parts) {
    parts.removeAll(QString());
    return parts;
}

// Title and detail line of one hit; none when the record has gone meanwhile.
std::optional<std::pair<QString, QString>> describe(GlobalSearch::Kind kind, const QString& uuid) {
    using K = GlobalSearch::Kind;
    // There is no default, so a compiler that warns about unhandled enumerators points here when a
    // kind is added. A failed lookup breaks out to the nullopt at the end.
    switch (kind) {
        case K::Client:
            // When the company stands in as the title it is left out of the details, so it is not
            // shown twice: an empty name with company "Acme" gives "Acme" above the phone number
            // alone.
            if (const auto r = clientsRepoProvider().byUuid(uuid))
                return std::pair{r->name.isEmpty() ? r->company : r->name,
                                 Formats::join(present({r->name.isEmpty() ? QString() : r->company,
                                                        Formats::faDigitsIfFa(r->phone)}))};
            break;
        case K::Project:
            if (const auto r = projectsRepoProvider().byUuid(uuid))
                return std::pair{r->title, Formats::join(present({clientName(r->clientUuid)}))};
            break;
        case K::Task:
            if (const auto r = tasksRepoProvider().byUuid(uuid)) {
                QStringList parts{projectTitle(r->projectUuid)};
                if (r->dueAt) parts << Formats::date(*r->dueAt);
                return std::pair{r->title, Formats::join(present(parts))};
            }
            break;
        case K::Invoice:
            if (const auto r = invoicesRepoProvider().byUuid(uuid)) {
                // The name written on the invoice wins over the client's record, which is looked
                // up only when the invoice has none.
                const QString client =
                    r->clientName.isEmpty() ? clientName(r->clientUuid) : r->clientName;
                return std::pair{
                    r->number.isEmpty() ? Formats::kNone
                                        : Formats::code(Formats::faDigitsIfFa(r->number)),
                    Formats::join(
                        present({client, amount(r->total()), Formats::date(r->issueDate)}))};
            }
            break;
        case K::Payment:
            if (const auto r = paymentRecordsRepoProvider().byUuid(uuid)) {
                // The invoice may not be found; its number then becomes an empty part and
                // disappears from the line.
                const auto inv = invoicesRepoProvider().byUuid(r->invoiceUuid);
                QStringList parts{
                    r->note, inv ? Formats::code(Formats::faDigitsIfFa(inv->number)) : QString(),
                    clientName(r->clientUuid), Formats::date(r->date)};
                return std::pair{amount(r->amount), Formats::join(present(parts))};
            }
            break;
        case K::Expense:
            if (const auto r = expensesRepoProvider().byUuid(uuid))
                return std::pair{amount(r->amount),
                                 Formats::join(present({r->note, projectTitle(r->projectUuid),
                                                        Formats::date(r->date)}))};
            break;
        case K::Note:
            if (const auto r = notesRepoProvider().byUuid(uuid)) {
                // A note with a blank title is listed under the date of its last update.
                // simplified() folds line breaks and runs of spaces before the cut, so the 120
                // characters are spent on text and stay on one line.
                const QString title =
                    r->title.trimmed().isEmpty() ? Formats::date(r->updatedAt) : r->title;
                return std::pair{title, r->body.simplified().left(120)};
            }
            break;
        case K::Ledger:
            if (const auto r = ledgerEntriesRepoProvider().byUuid(uuid))
                return std::pair{
                    r->title, Formats::join(present({amount(r->amount), Formats::date(r->date)}))};
            break;
    }
    return std::nullopt;
}

}  // namespace

GlobalSearchModel::GlobalSearchModel(QObject* parent)
    : GlobalSearchModel(app().globalSearch(), parent) {}

// The search is held by reference and must outlive the model.
GlobalSearchModel::GlobalSearchModel(GlobalSearch& search, QObject* parent)
    : RecordListModel(parent), search_(search) {
    // A blank query has no rows to bring up to date, so the change is ignored then. Passing `this`
    // as the context ends the connection with the model.
    connect(&search_, &GlobalSearch::changed, this, [this] {
        if (!searchText().trimmed().isEmpty()) refresh();
    });
    refresh();
}

QString GlobalSearchModel::groupKey(GlobalSearch::Kind kind) {
    using K = GlobalSearch::Kind;
    switch (kind) {
        case K::Client:
            return QStringLiteral("search.group_clients");
        case K::Project:
            return QStringLiteral("search.group_projects");
        case K::Task:
            return QStringLiteral("search.group_tasks");
        case K::Invoice:
            return QStringLiteral("search.group_invoices");
        case K::Payment:
            return QStringLiteral("search.group_payments");
        case K::Expense:
            return QStringLiteral("search.group_expenses");
        case K::Note:
            return QStringLiteral("search.group_notes");
        case K::Ledger:
            return QStringLiteral("search.group_ledger");
    }
    return {};
}

// -1 stands for a row without a kind; it cannot be mistaken for one because the kinds start at 0.
int GlobalSearchModel::kindAt(int row) const {
    const QVariant v = data(index(row), KindRole);
    return v.isValid() ? v.toInt() : -1;
}

QHash<int, QByteArray> GlobalSearchModel::recordRoles() const {
    return {{KindRole, "kind"},     {GroupRole, "group"},           {TitleRole, "title"},
            {DetailRole, "detail"}, {GroupTotalRole, "groupTotal"}, {FirstRole, "first"}};
}

std::vector<RecordListModel::Row> GlobalSearchModel::collect(int& total) const {
    std::vector<Row> rows;
    total = 0;
    for (const GlobalSearch::Group& g : search_.search(searchText(), kPerKind)) {
        // The total counts matches, not rows: a group with 12 matches adds 12 although at most
        // kPerKind, 5, of them are listed.
        total += g.total;
        const QString heading = tr_(groupKey(g.kind));
        const QString count = Formats::number(qint64(g.total));
        bool first = true;
        for (const GlobalSearch::Hit& h : g.hits) {
            const auto text = describe(g.kind, h.uuid);
            if (!text) continue;
            // The values follow the order of the Role enum, from KindRole to FirstRole; a new role
            // needs its value at the same place.
            rows.push_back(
                {h.uuid, {int(g.kind), heading, text->first, text->second, count, first}});
            // Cleared only once a row has been added. If the first hit's record is gone, the
            // second one becomes the group's first row and carries the heading.
            first = false;
        }
    }
    // A blank query shows nothing and is no "no match" either.
    return rows;
}
