/*
 * Mirrors the shared finance filter as chips, options and texts that QML can bind to. A change of
 * the filter, the clients, the projects or the language leads to refresh(), which rebuilds
 * everything and then emits one changed(). The selection shown may differ from the stored filter
 * when its client or project can't be offered. refresh() only notes that difference, and correct()
 * writes it back to the filter.
 */
#include "finance_filter_bar_model.h"

#include "app_context.h"
#include "finance/finance_filter.h"
#include "finance/finance_rules.h"
#include "utils/formats.h"
#include "utils/localization.h"

namespace {

QVariantMap option(const QVariant& value, const QString& label, const QString& subtitle = {}) {
    return {{QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("subtitle"), subtitle}};
}

// A QVariant holding nullptr reaches QML as null, whereas an invalid one would be undefined. The
// "all" options use the same value, so no selection matches them.
QVariant noneOr(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant::fromValue(nullptr);
}

}  // namespace

FinanceFilterBarModel::FinanceFilterBarModel(QObject* parent) : FinanceFilterBarModel(app().repos(), parent) {}

FinanceFilterBarModel::FinanceFilterBarModel(Repositories& repos, QObject* parent)
    : QObject(parent), repos_(repos) {
    connect(&app().financeFilter(), &FinanceFilterController::changed, this,
            &FinanceFilterBarModel::refresh);
    connect(repos_.clients().notifier(), &RepoNotifier::changed, this,
            &FinanceFilterBarModel::refresh);
    connect(repos_.projects().notifier(), &RepoNotifier::changed, this,
            &FinanceFilterBarModel::refresh);
    // Labels are stored already translated, so a language change has to rebuild them.
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &FinanceFilterBarModel::refresh);
    refresh();
}

QVariant FinanceFilterBarModel::selectedClient() const {
    return noneOr(client_);
}

QVariant FinanceFilterBarModel::selectedProject() const {
    return noneOr(project_);
}

void FinanceFilterBarModel::refresh() {
    const FinanceFilter& f = app().financeFilter().value();
    const auto clients = repos_.clients().items();
    const auto projects = repos_.projects().items();

    periodChips_.clear();
    for (FinancePeriod p : {FinancePeriod::all, FinancePeriod::thisMonth, FinancePeriod::thisYear,
                            FinancePeriod::custom})
        periodChips_ << QVariantMap{{QStringLiteral("value"), int(p)},
                                    {QStringLiteral("label"), tr_(Finance::periodKey(p))},
                                    {QStringLiteral("selected"), f.period == p}};
    statusChips_.clear();
    // The index is cast straight to the enum, so kInvoiceStatusNames must list the names in enum
    // order.
    for (std::size_t i = 0; i < kInvoiceStatusNames.size(); ++i) {
        const auto s = InvoiceStatus(i);
        statusChips_ << QVariantMap{{QStringLiteral("value"), Finance::statusName(s)},
                                    {QStringLiteral("label"), Finance::invoiceStatusLabel(s)},
                                    {QStringLiteral("color"), Finance::invoiceStatusColor(s).name()},
                                    {QStringLiteral("selected"), f.statuses.contains(s)}};
    }

    // Settled before the projects are walked, since the loop below filters by client_ and not by
    // the stored uuid. A vanished client therefore widens the choice to all projects.
    client_ = findByUuid(*clients, f.clientUuid) ? f.clientUuid : std::nullopt;
    clientOptions_ = {option(QVariant::fromValue(nullptr), tr_(QStringLiteral("reports.all_clients")))};
    for (const Client& c : *clients) clientOptions_ << option(c.uuid, c.name, c.company);

    projectOptions_ = {option(QVariant::fromValue(nullptr), tr_(QStringLiteral("reports.all_projects")))};
    bool projectOffered = false;
    for (const Project& p : *projects) {
        // With a client chosen, projects of other clients and projects without one are skipped.
        if (client_ && p.clientUuid != client_) continue;
        projectOptions_ << option(p.uuid, p.title);
        if (f.projectUuid && p.uuid == *f.projectUuid) projectOffered = true;
    }
    // If the filter holds client A and a project of client B, that project was never offered, so
    // the selection becomes none and needsCorrection_ turns true. With no client chosen, the same
    // project would stay selected.
    project_ = projectOffered ? f.projectUuid : std::nullopt;

    custom_ = f.period == FinancePeriod::custom;
    fromText_ = f.customStart ? Formats::date(*f.customStart) : tr_(QStringLiteral("reports.from_date"));
    toText_ = f.customEnd ? Formats::date(*f.customEnd) : tr_(QStringLiteral("reports.to_date"));
    // Compared only after both selections are settled, and set before changed() so that bindings
    // read a consistent state.
    needsCorrection_ = client_ != f.clientUuid || project_ != f.projectUuid;
    emit changed();
}

// Does nothing when the bar and the filter agree. Client and project are stored in one set(), so
// listeners don't see a half-corrected pair.
void FinanceFilterBarModel::correct() {
    if (!needsCorrection_) return;
    FinanceFilterController& c = app().financeFilter();
    const FinanceFilter& f = c.value();
    c.set(f.copyWith({.projectUuid = project_, .clientUuid = client_}));
}
