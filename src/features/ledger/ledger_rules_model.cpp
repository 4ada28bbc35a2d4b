/*
 * Turns the ledger rules into one flat list for a view, with a header row before the rules of its
 * group. The model follows the rules' notifier, and collect() rebuilds the rows from the
 * repository, so no row is edited in place. A switch made through setActive() goes to the
 * repository first and then to the scheduler. Row values are positional: they must stand in the
 * order of the Role enum.
 */
#include "ledger_rules_model.h"

#include "app_context.h"
#include "finance/ledger.h"
#include "ledger_month.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

LedgerRulesModel::LedgerRulesModel(QObject* parent) : LedgerRulesModel(app().repos(), parent) {}

LedgerRulesModel::LedgerRulesModel(Repositories& repos, QObject* parent)
    : RecordListModel(parent), repos_(repos) {
    // Follows and fills here rather than in the base, since a virtual call made while the base is
    // under construction would not reach this class's collect().
    follow(repos_.ledgerRules().notifier());
    refresh();
}

void LedgerRulesModel::setActive(const QString& uuid, bool active) {
    auto& rules = repos_.ledgerRules();
    const auto rule = rules.byUuid(uuid);
    // An unknown uuid or a flag that already has this value ends here, with no save and no
    // scheduler run.
    if (!rule || rule->active == active) return;
    rules.save(rule->copyWith({.active = active}));
    // Must come after the save, so that the scheduler works from the rule with its new flag.
    LedgerScheduler::materialise(repos_.ledgerEntries(), rules);
}

QHash<int, QByteArray> LedgerRulesModel::recordRoles() const {
    return {{HeaderRole, "header"}, {FirstRole, "first"},   {IconRole, "icon"},
            {LabelRole, "label"},   {CountRole, "count"},   {AmountRole, "amount"},
            {IncomeRole, "income"}, {ActiveRole, "active"}, {DayRole, "day"},
            {InstalmentRole, "instalment"}};
}

std::vector<RecordListModel::Row> LedgerRulesModel::collect(int& total) const {
    const auto rules = repos_.ledgerRules().items();
    // Counts rules and not rows: two groups with three and one rules give a total of 4 but 6 rows.
    total = int(rules->size());
    // Read once, so all instalments in one pass are measured against the same moment.
    const QDateTime now = Clock::now();
    const QString toman = QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
    std::vector<Row> rows;
    bool first = true;
    for (const auto& g : LedgerView::ruleGroups(rules->items())) {
        const bool income = g.kind == LedgerKind::income;
        const QString icon = ledgerCategoryIcon(g.category);
        // Kind and category form the row key, so a group keeps its key when its rules or its total
        // change. Both name tables are indexed by the enum value and must keep the enum's order.
        rows.push_back({QStringLiteral("group-%1-%2")
                            .arg(QString::fromLatin1(kLedgerKindNames[std::size_t(g.kind)]),
                                 QString::fromLatin1(kLedgerCategoryNames[std::size_t(g.category)])),
                        {true, first, icon, ledgerCategoryLabel(g.category),
                         Formats::number(qint64(g.items.size())),
                         LedgerView::signedMoney(g.kind, g.total), income, true, QString(),
                         QString()}});
        first = false;
        for (const LedgerRule& r : g.items) {
            QString instalment;
            // A rule without progress keeps the empty text.
            if (const auto p = LedgerProgress::of(r, now))
                instalment =
                    tr_(QStringLiteral("ledger.instalment"),
                        {{QStringLiteral("current"), Formats::number(p->current)},
                         {QStringLiteral("total"), Formats::number(p->total)}}) +
                    Formats::dot() +
                    tr_(QStringLiteral("ledger.remaining"),
                        {{QStringLiteral("amount"), Formats::money(p->remaining)}});
            rows.push_back(
                {r.uuid,
                 {false, false, icon, r.title, QString(),
                  LedgerView::signedMoney(r.kind, r.amount) + toman, income, r.active,
                  tr_(QStringLiteral("ledger.day_of"),
                      {{QStringLiteral("day"), Formats::number(r.dayOfMonth)}}),
                  instalment}});
        }
    }
    return rows;
}
