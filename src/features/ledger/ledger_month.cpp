/*
 * Turns flat lists of entries, rules and payments into the figures and texts of one month. Dates
 * are first reduced to a month index, and records are picked by comparing that index with the
 * requested one. Nothing is kept between calls and the current time comes in as a parameter; only
 * the text functions also depend on the active language. Income and expense are summed apart, and
 * signs are added only when text is built.
 */
#include "ledger_month.h"

#include "utils/formats.h"
#include "utils/jalali.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <algorithm>

namespace {

const QString kMinus = QStringLiteral("−");
const QString kPlus = QStringLiteral("+");

}  // namespace

namespace LedgerView {

// An invalid date and a date outside the calendar's range both end as an empty optional. That
// compares unequal to every month index, so one such record drops out of the sums instead of
// ending the whole computation with an exception.
std::optional<int> monthOf(const QDateTime& date) {
    if (!date.isValid()) return std::nullopt;
    try {
        return LedgerMonths::indexOf(date);
    } catch (const Jalali::JalaliRangeError&) {
        return std::nullopt;
    }
}

LedgerMonthFigures compute(int monthIndex, const std::vector<LedgerEntry>& entries,
                           const std::vector<LedgerRule>& rules,
                           const std::vector<PaymentRecord>& payments) {
    LedgerMonthFigures f;
    f.monthIndex = monthIndex;
    for (const LedgerEntry& e : entries) {
        const auto month = monthOf(e.date);
        if (month == monthIndex) {
            f.entries.push_back(e);
        } else if (month == monthIndex - 1) {
            // The previous month survives only as sums, not as entries. With monthIndex 100, an
            // entry of month 99 lands here and one of month 98 is ignored.
            Money::addTo(f.lastMonth[{int(e.kind), int(e.category)}], e.amount);
        }
    }
    // The stable sort keeps entries with equal dates in the order of the input list, so rows do
    // not swap places between recomputations.
    std::stable_sort(f.entries.begin(), f.entries.end(),
                     [](const LedgerEntry& a, const LedgerEntry& b) { return a.date < b.date; });
    for (const LedgerEntry& e : f.entries) {
        if (e.kind == LedgerKind::income) {
            Money::addTo(f.income, e.amount);
            // Skips the unpaid and committed sums, which count expenses only: an income entry not
            // marked as paid never raises unpaidCount.
            continue;
        }
        Money::addTo(f.expense, e.amount);
        if (!e.paid) {
            ++f.unpaidCount;
            Money::addTo(f.unpaidSum, e.amount);
        }
        // Committed overlaps with expense and, for unpaid entries, with unpaidSum, so these sums
        // must not be added together.
        if (e.ruleUuid) Money::addTo(f.committed, e.amount);
    }
    for (const PaymentRecord& p : payments)
        if (monthOf(p.date) == monthIndex) Money::addTo(f.earned, p.amount);
    // Rules are not filtered by month: an active rule counts here whatever its start and end dates
    // are.
    for (const LedgerRule& r : rules) {
        if (!r.active) continue;
        ++f.activeRules;
        if (r.kind == LedgerKind::expense) Money::addTo(f.activeExpenseRules, r.amount);
    }
    return f;
}

std::vector<LedgerGroup<LedgerEntry>> groups(const std::vector<LedgerEntry>& entries) {
    return groupByCategory(
        entries, [](const LedgerEntry& e) { return e.amount; },
        [](const LedgerEntry& e) { return e.kind; }, [](const LedgerEntry& e) { return e.category; });
}

std::vector<LedgerGroup<LedgerRule>> ruleGroups(const std::vector<LedgerRule>& rules) {
    std::vector<LedgerRule> ordered = rules;
    std::stable_sort(ordered.begin(), ordered.end(), [](const LedgerRule& a, const LedgerRule& b) {
        return a.dayOfMonth < b.dayOfMonth;
    });
    return groupByCategory(
        ordered, [](const LedgerRule& r) { return r.amount; },
        [](const LedgerRule& r) { return r.kind; }, [](const LedgerRule& r) { return r.category; });
}

// Committed 700 against earned 500 gives a gap of 200, a shortfall of 200. Committed 500 against
// 700 gives -200, covered with 200 left over. Equal sums count as covered with 0.
LedgerBreakEven breakEven(qint64 committed, qint64 earned) {
    const qint64 gap = committed - earned;
    if (gap < 1) return {true, -gap};
    return {false, gap};
}

QString changeLabel(qint64 lastTotal, qint64 total) {
    const auto change = ledgerChangePercent(lastTotal, total);
    if (!change || *change == 0) return {};
    // The sign is split off and the percentage formatted from its absolute value, so a change of
    // -3 carries kMinus and no second sign.
    return (*change > 0 ? kPlus : kMinus) + Formats::percent(*change > 0 ? *change : -*change);
}

QString signedMoney(LedgerKind kind, qint64 amount) {
    // The sign follows the kind and not the amount's own sign, unlike balanceMoney.
    return (kind == LedgerKind::income ? kPlus : kMinus) + Formats::money(amount);
}

QString balanceMoney(qint64 amount) {
    return amount < 0 ? kMinus + Formats::money(-amount) : Formats::money(amount);
}

QString monthLabel(int monthIndex) {
    const auto [year, month] = LedgerMonths::fromIndex(monthIndex);
    return Formats::monthName(month, true) + QLatin1Char(' ') +
           Formats::faDigitsIfFa(QString::number(year));
}

QDateTime monthStart(int monthIndex) {
    const auto [year, month] = LedgerMonths::fromIndex(monthIndex);
    return QDateTime(Jalali::toGregorian(year, month, 1), QTime(0, 0));
}

QDateTime monthAnchor(int monthIndex, const QDateTime& now) {
    // If the calendar cannot place `now`, the comparison fails and the month's first day is used.
    if (monthOf(now) == monthIndex) return now;
    return monthStart(monthIndex);
}

QString entryTitle(const LedgerEntry& e) {
    // Trimming only decides whether the title is blank; a title with text is returned with its
    // spaces.
    return e.title.trimmed().isEmpty() ? ledgerCategoryLabel(e.category) : e.title;
}

const LedgerRule* ruleOf(const LedgerEntry& e, const std::vector<LedgerRule>& rules) {
    return e.ruleUuid ? findByUuid(rules, e.ruleUuid) : nullptr;
}

std::optional<LedgerProgress> entryProgress(const LedgerEntry& e,
                                            const std::vector<LedgerRule>& rules) {
    const LedgerRule* rule = ruleOf(e, rules);
    if (!rule) return std::nullopt;
    // Measuring at the entry's date keeps an old entry's instalment number fixed as time passes.
    return LedgerProgress::of(*rule, e.date);
}

QString instalmentLine(const LedgerEntry& e, const std::vector<LedgerRule>& rules) {
    const auto p = entryProgress(e, rules);
    if (!p) return {};
    return tr_(QStringLiteral("ledger.instalment"),
               {{QStringLiteral("current"), Formats::number(p->current)},
                {QStringLiteral("total"), Formats::number(p->total)}}) +
           Formats::dot() +
           tr_(QStringLiteral("ledger.months_left"),
               {{QStringLiteral("count"), Formats::number(p->left)}});
}

}  // namespace LedgerView
