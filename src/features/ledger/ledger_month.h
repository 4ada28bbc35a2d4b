#pragma once

#include "finance/ledger.h"
#include "models/ledger.h"
#include "models/payment_record.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The figures of one Jalali month of the personal ledger, recomputed from the records on every
// change. Pure functions over the repositories' lists, so the month view, the export and the
// tests share one rule.
struct LedgerMonthFigures {
    int monthIndex = 0;
    std::vector<LedgerEntry> entries;  // dated in the month, oldest first
    qint64 income = 0;
    qint64 expense = 0;
    int unpaidCount = 0;  // expense entries not yet paid
    qint64 unpaidSum = 0;
    qint64 committed = 0;  // expense entries made by a rule
    qint64 earned = 0;     // business payments received in the month, transfer halves included
    // Last month's sum per (kind, category).
    QMap<std::pair<int, int>, qint64> lastMonth;
    int activeRules = 0;
    qint64 activeExpenseRules = 0;  // the monthly commitment of the active expense rules

    qint64 balance() const { return income - expense; }
    qint64 lastMonthSum(LedgerKind kind, LedgerCategory category) const {
        return lastMonth.value({int(kind), int(category)}, 0);
    }
};

// Break-even of a month's commitments against the business income received in it.
struct LedgerBreakEven {
    bool covered = true;
    qint64 amount = 0;  // what is left over (covered) or missing (shortfall), never negative
    bool operator==(const LedgerBreakEven&) const = default;
};

namespace LedgerView {

// The Jalali month of a date, or none for a date the calendar cannot place.
std::optional<int> monthOf(const QDateTime& date);

LedgerMonthFigures compute(int monthIndex, const std::vector<LedgerEntry>& entries,
                           const std::vector<LedgerRule>& rules,
                           const std::vector<PaymentRecord>& payments);

std::vector<LedgerGroup<LedgerEntry>> groups(const std::vector<LedgerEntry>& entries);
// All rules, by day of month (ties keep their order), grouped by kind and category.
std::vector<LedgerGroup<LedgerRule>> ruleGroups(const std::vector<LedgerRule>& rules);

LedgerBreakEven breakEven(qint64 committed, qint64 earned);

// "+25%" / "−3%" in the language's digits; "" without last month or without a change.
QString changeLabel(qint64 lastTotal, qint64 total);
// "+" for income, "−" for expense, then the grouped amount.
QString signedMoney(LedgerKind kind, qint64 amount);
// "−" before a negative amount's absolute value.
QString balanceMoney(qint64 amount);

// Jalali month name and year, in the language's digits.
QString monthLabel(int monthIndex);
// The day a new entry of the shown month starts on: today in the current month, else the
// month's first day at local midnight.
QDateTime monthAnchor(int monthIndex, const QDateTime& now);
// Local midnight of the month's first day.
QDateTime monthStart(int monthIndex);

// The entry's title, or its category's label when the title is blank.
QString entryTitle(const LedgerEntry& e);
// The rule that made the entry, while it still exists.
const LedgerRule* ruleOf(const LedgerEntry& e, const std::vector<LedgerRule>& rules);
// Which instalment the entry is, at its own date; none without a rule that has an end month.
std::optional<LedgerProgress> entryProgress(const LedgerEntry& e,
                                            const std::vector<LedgerRule>& rules);
// "Instalment 3 of 12 · 9 months left", or "".
QString instalmentLine(const LedgerEntry& e, const std::vector<LedgerRule>& rules);

}  // namespace LedgerView
