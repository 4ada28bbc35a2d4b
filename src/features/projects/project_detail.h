#pragma once

#include "models/milestone.h"
#include "models/payment_record.h"
#include "models/project.h"
#include "models/scope_change.h"
#include "models/task_item.h"
#include "models/time_entry.h"
#include "utils/date_ranges.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The rules of the project page: its figures by budget type, the scope change effects, the
// milestone sums and orders, the tasks and their files. Pure functions over the records.
namespace ProjectDetail {

inline constexpr QRgb kGreen = 0x1DB954;
inline constexpr QRgb kAmber = 0xF59E0B;
inline constexpr QRgb kBlue = 0x3B82F6;
inline constexpr QRgb kSlate = 0x64748B;
inline constexpr QRgb kSumOk = 0x15803D;
inline constexpr QRgb kSumMismatch = 0xB45309;

// The project's figures, counted over its own records only (a payment counts through its
// `project_uuid`, not through an invoice).
struct Figures {
    int done = 0;
    int total = 0;
    qint64 received = 0;
    qint64 receivedThisMonth = 0;
    qint64 trackedSeconds = 0;
    qint64 billableSeconds = 0;
    qint64 approvedExtras = 0;
    qint64 approvedDays = 0;
};

Figures figures(const QString& projectUuid, const std::vector<TaskItem>& tasks,
                const std::vector<PaymentRecord>& payments, const std::vector<TimeEntry>& entries,
                const std::vector<ScopeChange>& changes, const DateRange& month);

// seconds ÷ 3600 × rate, rounded half away from zero.
qint64 timeValue(qint64 seconds, qint64 rate);
// Budget amount, billable value or monthly fee.
qint64 baseAmount(const Project& p, const Figures& f);
// Base + approved extras (fixed and hourly).
qint64 contractTotal(const Project& p, const Figures& f);
// Contract total − received, 0 when below 1.
qint64 remaining(const Project& p, const Figures& f);
// Monthly fee − received this month, 0 when below 1.
qint64 remainingThisMonth(const Project& p, const Figures& f);
// Done ÷ total, 0 without tasks.
double progress(const Figures& f);

// One row of the financial summary: a label key, the value as shown and its colour (0: none).
struct SummaryRow {
    QString key;
    QString value;
    QRgb color = 0;
    bool operator==(const SummaryRow&) const = default;
};
QList<SummaryRow> summaryRows(const Project& p, const Figures& f);

// A chip of the terms card or a scope change card.
struct Chip {
    QString text;
    QRgb color = 0;
    bool operator==(const Chip&) const = default;
};
bool showsTerms(const Project& p);
QList<Chip> termChips(const Project& p);
QList<Chip> scopeChips(const ScopeChange& c);

// The scope changes of a project, newest first by creation.
std::vector<ScopeChange> scopeChangesOf(const QString& projectUuid,
                                        const std::vector<ScopeChange>& all);
// The calendar day of `due` moved by `days`, at 00:00 local time.
QDateTime pushedDue(const QDateTime& due, qint64 days);

// The milestones of a project, ascending by sort (ties keep the stored order).
std::vector<Milestone> milestonesOf(const QString& projectUuid, const std::vector<Milestone>& all);
// After moving the row at `from` to `to` (an index that already counts the removal): the
// milestones whose sort differs from their new position, with that position. Out of range: none.
std::vector<std::pair<QString, qint64>> reorderedSorts(const std::vector<Milestone>& ordered,
                                                       int from, int to);
// 1 + the largest sort, 0 for none.
qint64 nextSort(const std::vector<Milestone>& ofProject);
// The next status in pending → inProgress → delivered → approved → paid; none after paid.
std::optional<MilestoneStatus> nextStatus(MilestoneStatus s);
// Whether reaching `reached` should offer to record the payment.
bool asksForPayment(MilestoneStatus reached, qint64 amount);
QRgb milestoneColor(MilestoneStatus s);

struct SumCheck {
    bool shown = false;  // fixed budgets only
    bool ok = false;
    qint64 sum = 0;
    qint64 total = 0;
};
SumCheck sumCheck(const Project& p, const std::vector<Milestone>& ofProject, qint64 approvedExtras);

// The project's tasks, open before done, otherwise as stored.
std::vector<TaskItem> tasksOf(const QString& projectUuid, const std::vector<TaskItem>& all);

// One attached file of the project, with its task.
struct FileRow {
    TaskAttachment attachment;
    QString taskUuid;
    QString taskTitle;
};
// Open before done, then by title in code-unit order; each task's files in their order.
std::vector<FileRow> files(const QString& projectUuid, const std::vector<TaskItem>& all);
qint64 totalSize(const std::vector<FileRow>& files);

QString scopeStatusKey(ScopeStatus s);
QRgb scopeStatusColor(ScopeStatus s);

}  // namespace ProjectDetail
