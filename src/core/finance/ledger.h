#pragma once

#include "models/ledger.h"
#include "repos/entity_repo.h"
#include "utils/clock.h"
#include "utils/money.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// Months of the personal ledger are Jalali months, counted on one line so that ranges and
// differences are plain integer arithmetic.
namespace LedgerMonths {
struct YearMonth {
    int year = 0;
    int month = 0;  // 1..12
    bool operator==(const YearMonth&) const = default;
};
inline int index(int year, int month) {
    return year * 12 + month - 1;
}
// The Jalali month of a date; throws Jalali::JalaliRangeError outside the calendar.
int indexOf(const QDateTime& t);
YearMonth fromIndex(int index);
}  // namespace LedgerMonths

class LedgerScheduler {
public:
    // Creates the entries the active rules owe, from at most 12 months back up to the current
    // month, skipping every month whose identifier the store already holds (deleted or not).
    // Returns how many were created.
    static int materialise(EntityRepo<LedgerEntry>& entries, EntityRepo<LedgerRule>& rules);
    // The generated entry's identifier: a name-based (SHA-1) uuid in the rule's namespace, so
    // every device produces the same one. None when the rule's uuid is not a uuid.
    static std::optional<QString> entryUuid(const QString& ruleUuid, int year, int month);
    // The unpaid entry the rule owes for that Jalali month, under the given identifier.
    static LedgerEntry entryFor(const LedgerRule& rule, int year, int month, const QString& uuid);
    // The rule's day, within the month's length.
    static int dayIn(qint64 dayOfMonth, int year, int month);
};

// Which instalment of how many a month holds, for a rule with an end month.
struct LedgerProgress {
    int current = 0;
    int total = 0;
    int left = 0;
    qint64 remaining = 0;

    static std::optional<LedgerProgress> of(const LedgerRule& rule,
                                            const QDateTime& now = Clock::now());
    bool operator==(const LedgerProgress&) const = default;
};

QString ledgerCategoryKey(LedgerCategory c);
QString ledgerCategoryLabel(LedgerCategory c);
// Material icon name.
QString ledgerCategoryIcon(LedgerCategory c);

template <typename T>
struct LedgerGroup {
    LedgerKind kind;
    LedgerCategory category;
    std::vector<T> items;
    qint64 total = 0;
};

// Groups by (kind, category) in order of first appearance, then orders incomes before
// expenses and, within a kind, the larger totals first (ties keep their order).
template <typename T, typename Amount, typename Kind, typename Category>
std::vector<LedgerGroup<T>> groupByCategory(const std::vector<T>& items, Amount amountOf,
                                            Kind kindOf, Category categoryOf) {
    std::vector<LedgerGroup<T>> groups;
    for (const T& item : items) {
        const LedgerKind kind = kindOf(item);
        const LedgerCategory category = categoryOf(item);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const LedgerGroup<T>& g) {
            return g.kind == kind && g.category == category;
        });
        if (it == groups.end()) {
            groups.push_back(LedgerGroup<T>{kind, category, {}, 0});
            it = groups.end() - 1;
        }
        it->items.push_back(item);
        Money::addTo(it->total, amountOf(item));
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const LedgerGroup<T>& a, const LedgerGroup<T>& b) {
                         if (a.kind != b.kind) return a.kind == LedgerKind::income;
                         return a.total > b.total;
                     });
    return groups;
}

// A group's change against last month in whole percent (halves away from zero); none when
// last month had nothing for it.
std::optional<qint64> ledgerChangePercent(qint64 lastTotal, qint64 total);
