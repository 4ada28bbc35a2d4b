/*
 * Turns recurring rules into dated ledger entries and tells how far a rule has run, with each
 * month reduced to one integer. materialise walks the months of each active rule, derives an
 * identifier with entryUuid, asks the store whether it is known and saves the entries built by
 * entryFor for the rest. An identifier depends only on the rule and the month, so a repeated run
 * finds its earlier entries and skips them. The category and percent functions stand apart from
 * this and serve display.
 */
#include "finance/ledger.h"

#include "db/local_store.h"
#include "utils/jalali.h"
#include "utils/localization.h"

#include <QUuid>

#include <cmath>

namespace LedgerMonths {

// The date is taken in local time, so an instant near midnight belongs to the month the user's
// clock shows.
int indexOf(const QDateTime& t) {
    const Jalali::Date d = Jalali::fromGregorian(t.toLocalTime().date());
    return index(d.year, d.month);
}

// The inverse of index: 16850 gives year 1404 and month 16850 - 16848 + 1 = 3. Negative values
// round the year down, where plain division would round towards zero: -1 gives year -1, month 12.
YearMonth fromIndex(int i) {
    const int year = i >= 0 ? i / 12 : -((-i + 11) / 12);
    return {year, i - year * 12 + 1};
}

}  // namespace LedgerMonths

std::optional<QString> LedgerScheduler::entryUuid(const QString& ruleUuid, int year, int month) {
    const QUuid ns(ruleUuid);
    if (ns.isNull()) return std::nullopt;
    // This text, such as "1404-03", decides the identifier. Written any other way, months already
    // generated would get new identifiers and be created a second time.
    const QString name = QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    return QUuid::createUuidV5(ns, name).toString(QUuid::WithoutBraces);
}

// Day 31 becomes 30 in a month of 30 days, and anything below 1 becomes 1.
int LedgerScheduler::dayIn(qint64 dayOfMonth, int year, int month) {
    if (dayOfMonth < 1) return 1;
    return int(std::min<qint64>(dayOfMonth, Jalali::monthLength(year, month)));
}

namespace {

// Any stored record counts, a tombstone or one that no longer decodes included: what the
// user edited or deleted is never generated again.
bool stored(const QString& uuid) {
    try {
        return LocalStore::record(Collection::LedgerEntries, uuid).has_value();
    } catch (const std::exception&) {
        // A failed read counts as stored: a month left out can be made up by a later run, while
        // saving over an unreadable record could replace what the user changed.
        return true;
    }
}

}  // namespace

int LedgerScheduler::materialise(EntityRepo<LedgerEntry>& entries, EntityRepo<LedgerRule>& rules) {
    // Read once, so all rules are measured against the same month even if the run crosses
    // midnight.
    const int current = LedgerMonths::indexOf(Clock::now());
    int created = 0;
    const auto list = rules.items();
    for (const LedgerRule& rule : *list) {
        if (!rule.active || rule.amount < 1) continue;
        int first = 0;
        int last = current;
        try {
            // From current - 12 to current is thirteen months at most. A start in the future or an
            // end before the start makes first larger than last, and the month loop does not run.
            first = std::max(LedgerMonths::indexOf(rule.startDate), current - 12);
            if (rule.endDate) last = std::min(LedgerMonths::indexOf(*rule.endDate), current);
        } catch (const Jalali::JalaliRangeError&) {
            continue;  // a date the calendar cannot place gives no months
        }
        for (int i = first; i <= last; ++i) {
            const auto [year, month] = LedgerMonths::fromIndex(i);
            const auto id = entryUuid(rule.uuid, year, month);
            // The missing identifier comes from the rule's uuid, not the month, so the other
            // months would fail too.
            if (!id) break;
            if (stored(*id)) continue;
            // Every device makes the same entry: a server copy of it, perhaps marked paid
            // elsewhere, wins over this one wherever the user has not changed it here.
            entries.saveDerived(entryFor(rule, year, month, *id));
            ++created;
        }
    }
    return created;
}

// The entry is a copy of the rule as it stands now. materialise skips stored months, so a later
// change to the rule reaches only months not yet generated.
LedgerEntry LedgerScheduler::entryFor(const LedgerRule& rule, int year, int month,
                                      const QString& uuid) {
    LedgerEntry e(uuid);
    e.kind = rule.kind;
    e.title = rule.title;
    e.amount = rule.amount;
    e.category = rule.category;
    e.remindDaysBefore = rule.remindDaysBefore;
    e.note = rule.note;
    // Midnight in local time, the same zone in which indexOf reads dates.
    e.date = QDateTime(Jalali::toGregorian(year, month, dayIn(rule.dayOfMonth, year, month)),
                       QTime(0, 0));
    e.paid = false;
    e.ruleUuid = rule.uuid;
    return e;
}

std::optional<LedgerProgress> LedgerProgress::of(const LedgerRule& rule, const QDateTime& now) {
    if (!rule.endDate) return std::nullopt;
    try {
        const int start = LedgerMonths::indexOf(rule.startDate);
        const int total = LedgerMonths::indexOf(*rule.endDate) - start + 1;
        // Also protects the clamp below, which needs an upper bound of at least 1.
        if (total < 1) return std::nullopt;
        // Both end months count: for a rule from month 1 to 12 of one year, month 5 gives current
        // 5, total 12 and left 7. Before the start current stays 1, after the end it stays at
        // total. The remaining amount leaves the current month out.
        const int current = std::clamp(LedgerMonths::indexOf(now) - start + 1, 1, total);
        const int left = total - current;
        return LedgerProgress{current, total, left, Money::mul(rule.amount, left)};
    } catch (const Jalali::JalaliRangeError&) {
        return std::nullopt;
    }
}

QString ledgerCategoryKey(LedgerCategory c) {
    // Whole keys, so the check for missing translations can see them.
    static const char* const keys[] = {
        "ledger.cat_rent",      "ledger.cat_bills",     "ledger.cat_loan",
        "ledger.cat_food",      "ledger.cat_transport", "ledger.cat_health",
        "ledger.cat_education", "ledger.cat_family",    "ledger.cat_subscription",
        "ledger.cat_shopping",  "ledger.cat_salary",    "ledger.cat_other"};
    // The enum value is used as the position without a check, so the keys must stand in the enum's
    // order and a new category needs its key at the matching place.
    return QString::fromLatin1(keys[std::size_t(c)]);
}

QString ledgerCategoryLabel(LedgerCategory c) {
    return tr_(ledgerCategoryKey(c));
}

QString ledgerCategoryIcon(LedgerCategory c) {
    switch (c) {
        case LedgerCategory::rent:
            return QStringLiteral("home");
        case LedgerCategory::bills:
            return QStringLiteral("receipt_long");
        case LedgerCategory::loan:
            return QStringLiteral("account_balance");
        case LedgerCategory::food:
            return QStringLiteral("restaurant");
        case LedgerCategory::transport:
            return QStringLiteral("directions_car");
        case LedgerCategory::health:
            return QStringLiteral("local_hospital");
        case LedgerCategory::education:
            return QStringLiteral("school");
        case LedgerCategory::family:
            return QStringLiteral("groups");
        case LedgerCategory::subscription:
            return QStringLiteral("autorenew");
        case LedgerCategory::shopping:
            return QStringLiteral("shopping_bag");
        case LedgerCategory::salary:
            return QStringLiteral("payments");
        case LedgerCategory::other:
            return QStringLiteral("more_horiz");
    }
    // Reached only by a value that is none of the cases. Without a default, compilers can warn
    // about a category that has no icon.
    return {};
}

// From 800 to 900 is 12.5 and gives 13; from 800 to 700 gives -13.
std::optional<qint64> ledgerChangePercent(qint64 lastTotal, qint64 total) {
    if (lastTotal <= 0) return std::nullopt;
    return qint64(std::llround(double(total - lastTotal) / double(lastTotal) * 100.0));
}
