/*
 * Computes what the project page shows from plain records passed in by the caller, without reading
 * or saving anything itself. figures() is the starting point: it adds up one project's records,
 * and the amounts, progress and summary rows are derived from its result. Milestones, scope
 * changes, tasks and files are filtered by project uuid and ordered here. The budget type decides
 * which amounts apply, so a new type has to be handled in the amounts, the summary, the terms and
 * the sum check alike.
 */
#include "project_detail.h"

#include "project_vocabulary.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <algorithm>
#include <cmath>

namespace ProjectDetail {

namespace {

QString moneyToman(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

bool isDone(const TaskItem& t) { return t.status == TaskStatus::done; }

}  // namespace

// Makes one pass over each list and skips records of other projects. An empty list leaves its
// figures at 0, so a caller that needs a single figure can pass empty lists for the rest.
Figures figures(const QString& projectUuid, const std::vector<TaskItem>& tasks,
                const std::vector<PaymentRecord>& payments, const std::vector<TimeEntry>& entries,
                const std::vector<ScopeChange>& changes, const DateRange& month) {
    Figures f;
    for (const TaskItem& t : tasks) {
        if (t.projectUuid != projectUuid) continue;
        ++f.total;
        if (isDone(t)) ++f.done;
    }
    for (const PaymentRecord& p : payments) {
        if (p.projectUuid != projectUuid) continue;
        Money::addTo(f.received, p.amount);
        // This month's amount is a part of received, not an addition to it.
        if (DateRanges::inRange(p.date, month.start, month.end))
            Money::addTo(f.receivedThisMonth, p.amount);
    }
    for (const TimeEntry& e : entries) {
        if (e.projectUuid != projectUuid) continue;
        f.trackedSeconds += e.durationSeconds;
        // Billable time is counted within the tracked time, so the two must not be added up.
        if (e.billable) f.billableSeconds += e.durationSeconds;
    }
    for (const ScopeChange& c : changes) {
        // Proposed and rejected changes have no effect on the cost or the days.
        if (c.projectUuid != projectUuid || c.status != ScopeStatus::approved) continue;
        Money::addTo(f.approvedExtras, c.extraCost);
        f.approvedDays += c.extraDays;
    }
    return f;
}

// Splits the time into whole hours and a rest, and rounds just the rest. For 5,400 seconds at a
// rate of 100,001 the whole hour gives 100,001; the other 1,800 seconds give 50,000 with a
// remainder of 1,800, which rounds up to 50,001, so the result is 150,002.
qint64 timeValue(qint64 seconds, qint64 rate) {
    // Whole hours first, so the product stays in range for any real amount.
    const qint64 whole = (seconds / 3600) * rate;
    const qint64 part = (seconds % 3600) * rate;  // |part| < 3600 × rate
    qint64 rounded = part / 3600;
    const qint64 rest = part % 3600;
    // Doubling the remainder tests for a half without fractions. In C++ the remainder takes the
    // sign of the dividend, so negative amounts need the mirrored branch: −5,400 seconds in the
    // example give −150,002.
    if (rest * 2 >= 3600) ++rounded;
    else if (rest * 2 <= -3600) --rounded;
    return whole + rounded;
}

// For hourly projects the base grows with the billable seconds, so figures must already hold them;
// the other types read the project alone.
qint64 baseAmount(const Project& p, const Figures& f) {
    switch (p.budgetType) {
    case BudgetType::fixed: return p.budgetAmount;
    case BudgetType::hourly: return timeValue(f.billableSeconds, p.hourlyRate);
    case BudgetType::retainer: return p.monthlyFee;
    }
    return 0;
}

qint64 contractTotal(const Project& p, const Figures& f) {
    return baseAmount(p, f) + f.approvedExtras;
}

qint64 remaining(const Project& p, const Figures& f) {
    const qint64 left = contractTotal(p, f) - f.received;
    // An overpaid project shows 0 rather than a negative rest: 1,000 agreed and 1,200 received
    // give 0.
    return left < 1 ? 0 : left;
}

// Measured against the monthly fee alone; approved extras do not enter here.
qint64 remainingThisMonth(const Project& p, const Figures& f) {
    const qint64 left = p.monthlyFee - f.receivedThisMonth;
    return left < 1 ? 0 : left;
}

// A fraction from 0 to 1, not a percentage: 3 of 4 tasks give 0.75. The cast prevents integer
// division.
double progress(const Figures& f) { return f.total == 0 ? 0.0 : double(f.done) / f.total; }

QList<SummaryRow> summaryRows(const Project& p, const Figures& f) {
    QList<SummaryRow> rows;
    // Stores the untranslated key, so the caller can both identify the row and look up its label.
    const auto row = [&](const char* key, const QString& value, QRgb color = 0) {
        rows << SummaryRow{QString::fromLatin1(key), value, color};
    };
    // A retainer is settled month by month, so its rows compare the fee with this month's payments
    // and show the overall sum without a remainder.
    if (p.budgetType == BudgetType::retainer) {
        row("projects.monthly_fee", moneyToman(p.monthlyFee));
        row("projects.received_this_month", moneyToman(f.receivedThisMonth), kGreen);
        row("projects.remaining_this_month", moneyToman(remainingThisMonth(p, f)), kAmber);
        row("projects.received_total", moneyToman(f.received));
    } else {
        row("projects.contract_total", moneyToman(contractTotal(p, f)));
        row("projects.received", moneyToman(f.received), kGreen);
        row("projects.remaining", moneyToman(remaining(p, f)), kAmber);
    }
    row("projects.tracked_time", Formats::duration(f.trackedSeconds));
    if (p.budgetType == BudgetType::hourly) {
        // Shown only when some tracked time is not billable; otherwise it would repeat the row
        // above.
        if (f.billableSeconds != f.trackedSeconds)
            row("projects.billable_time", Formats::duration(f.billableSeconds));
        row("projects.billable_value", moneyToman(timeValue(f.billableSeconds, p.hourlyRate)));
    }
    return rows;
}

bool showsTerms(const Project& p) {
    const bool hasScope = !p.scope.trimmed().isEmpty();
    // Included revisions do not count for a retainer, as termChips() returns nothing for one.
    if (p.budgetType == BudgetType::retainer) return hasScope;
    return hasScope || p.revisionsIncluded >= 1;
}

QList<Chip> termChips(const Project& p) {
    QList<Chip> chips;
    if (p.budgetType == BudgetType::retainer) return chips;
    // Added even for 0 revisions, which can appear when the scope text alone opens the card; the
    // fee and prepayment chips are left out at 0.
    chips << Chip{tr_(QStringLiteral("projects.revisions_included_label")) + QStringLiteral(": ") +
                      Formats::number(p.revisionsIncluded),
                  kBlue};
    if (p.extraRevisionFee > 0)
        chips << Chip{tr_(QStringLiteral("projects.extra_revision_fee")) + QStringLiteral(": ") +
                          Formats::money(p.extraRevisionFee),
                      kAmber};
    if (p.prepaymentPercent > 0)
        // The value carries the percent sign; the form's label "(%)" would say it twice.
        chips << Chip{tr_(QStringLiteral("projects.prepayment")) + QStringLiteral(": ") +
                          Formats::percent(p.prepaymentPercent),
                      kGreen};
    return chips;
}

// A change with neither extra cost nor extra days gives an empty list; negative values get no chip
// either.
QList<Chip> scopeChips(const ScopeChange& c) {
    QList<Chip> chips;
    if (c.extraCost >= 1)
        chips << Chip{QStringLiteral("+") + moneyToman(c.extraCost), kGreen};
    if (c.extraDays > 0)
        chips << Chip{QStringLiteral("+") + Formats::number(c.extraDays) + QLatin1Char(' ') +
                          tr_(QStringLiteral("common.days")),
                      kBlue};
    return chips;
}

std::vector<ScopeChange> scopeChangesOf(const QString& projectUuid,
                                        const std::vector<ScopeChange>& all) {
    std::vector<ScopeChange> out;
    for (const ScopeChange& c : all)
        if (c.projectUuid == projectUuid) out.push_back(c);
    // Stable, so changes created at the same moment keep their stored order.
    std::stable_sort(out.begin(), out.end(), [](const ScopeChange& a, const ScopeChange& b) {
        return a.createdAt > b.createdAt;
    });
    return out;
}

QDateTime pushedDue(const QDateTime& due, qint64 days) {
    // Converted to local time before the date is taken, since the UTC day can differ near
    // midnight. The time of day is dropped: 10 March 18:00 moved by 3 days becomes 13 March 00:00.
    const QDate day = due.toLocalTime().date().addDays(days);
    return QDateTime(day, QTime(0, 0));
}

std::vector<Milestone> milestonesOf(const QString& projectUuid, const std::vector<Milestone>& all) {
    std::vector<Milestone> out;
    for (const Milestone& m : all)
        if (m.projectUuid == projectUuid) out.push_back(m);
    std::stable_sort(out.begin(), out.end(),
                     [](const Milestone& a, const Milestone& b) { return a.sort < b.sort; });
    return out;
}

// Expects the list in display order, as milestonesOf() returns it. With sorts 0, 1, 2, moving the
// first row to index 1 returns the second with 0 and the first with 1; the third is already right
// and is left out.
std::vector<std::pair<QString, qint64>> reorderedSorts(const std::vector<Milestone>& ordered,
                                                       int from, int to) {
    const int n = int(ordered.size());
    if (from < 0 || from >= n || to < 0 || to >= n) return {};
    // Pointers into the caller's list, so the shuffle copies no milestone.
    std::vector<const Milestone*> order;
    for (const Milestone& m : ordered) order.push_back(&m);
    const Milestone* moved = order[std::size_t(from)];
    // Erasing first is what makes `to` an index in the shortened list. The last valid `to` then
    // equals its length, and the insert becomes an append.
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moved);
    std::vector<std::pair<QString, qint64>> out;
    // Compares with the position and not with the former place, so gaps close as well: sorts 0, 5,
    // 9 yield 1 and 2 even when nothing moves.
    for (int i = 0; i < n; ++i)
        if (order[std::size_t(i)]->sort != i) out.emplace_back(order[std::size_t(i)]->uuid, i);
    return out;
}

qint64 nextSort(const std::vector<Milestone>& ofProject) {
    if (ofProject.empty()) return 0;
    // Starts from a real element, not 0, so negative sorts are handled too. Gaps are not filled:
    // 0, 1, 4 gives 5.
    qint64 top = ofProject.front().sort;
    for (const Milestone& m : ofProject) top = std::max(top, m.sort);
    return top + 1;
}

std::optional<MilestoneStatus> nextStatus(MilestoneStatus s) {
    switch (s) {
    case MilestoneStatus::pending: return MilestoneStatus::inProgress;
    case MilestoneStatus::inProgress: return MilestoneStatus::delivered;
    case MilestoneStatus::delivered: return MilestoneStatus::approved;
    case MilestoneStatus::approved: return MilestoneStatus::paid;
    case MilestoneStatus::paid: return std::nullopt;
    }
    return std::nullopt;
}

// A milestone without an amount has nothing to record, so reaching paid stays silent.
bool asksForPayment(MilestoneStatus reached, qint64 amount) {
    return reached == MilestoneStatus::paid && amount != 0;
}

QRgb milestoneColor(MilestoneStatus s) {
    switch (s) {
    case MilestoneStatus::pending: return kSlate;
    case MilestoneStatus::inProgress: return kBlue;
    case MilestoneStatus::delivered: return kAmber;
    case MilestoneStatus::approved: return 0x8B5CF6;
    case MilestoneStatus::paid: return kGreen;
    }
    return kSlate;
}

SumCheck sumCheck(const Project& p, const std::vector<Milestone>& ofProject,
                  qint64 approvedExtras) {
    SumCheck c;
    // Other budget types return with shown false, and the remaining fields then carry no result.
    if (p.budgetType != BudgetType::fixed) return c;
    c.shown = true;
    for (const Milestone& m : ofProject) Money::addTo(c.sum, m.amount);
    c.total = p.budgetAmount + approvedExtras;
    // The match must be exact. A project without milestones has the sum 0 and so passes only when
    // its total is 0.
    c.ok = c.sum == c.total;
    return c;
}

std::vector<TaskItem> tasksOf(const QString& projectUuid, const std::vector<TaskItem>& all) {
    std::vector<TaskItem> out;
    for (const TaskItem& t : all)
        if (t.projectUuid == projectUuid) out.push_back(t);
    // Stable, since a plain partition could shuffle the tasks within each half.
    std::stable_partition(out.begin(), out.end(), [](const TaskItem& t) { return !isDone(t); });
    return out;
}

std::vector<FileRow> files(const QString& projectUuid, const std::vector<TaskItem>& all) {
    // Sorting pointers avoids copying tasks with their attachment lists; they point into `all`,
    // which outlives the call.
    std::vector<const TaskItem*> tasks;
    for (const TaskItem& t : all)
        if (t.projectUuid == projectUuid) tasks.push_back(&t);
    std::stable_sort(tasks.begin(), tasks.end(), [](const TaskItem* a, const TaskItem* b) {
        if (isDone(*a) != isDone(*b)) return !isDone(*a);
        return a->title < b->title;  // code units, not the locale
    });
    std::vector<FileRow> out;
    for (const TaskItem* t : tasks)
        for (const TaskAttachment& a : t->attachments) out.push_back({a, t->uuid, t->title});
    return out;
}

qint64 totalSize(const std::vector<FileRow>& files) {
    qint64 sum = 0;
    for (const FileRow& f : files) sum += f.attachment.size;
    return sum;
}

QString scopeStatusKey(ScopeStatus s) {
    // Builds the translation key from the stored status name, so renaming an entry in that table
    // needs a matching translation.
    return QStringLiteral("scope.status_") +
           QString::fromLatin1(kScopeStatusNames[std::size_t(s)]);
}

QRgb scopeStatusColor(ScopeStatus s) {
    switch (s) {
    case ScopeStatus::proposed: return kAmber;
    case ScopeStatus::approved: return kGreen;
    case ScopeStatus::rejected: return kSlate;
    }
    return kSlate;
}

}  // namespace ProjectDetail
