#pragma once

#include "models/invoice.h"
#include "models/milestone.h"
#include "models/payment_record.h"
#include "models/project.h"
#include "models/task_item.h"
#include "models/time_entry.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

struct SyncInfo;

// The records the dashboard is derived from: the repositories' current lists.
struct DashboardSources {
    const std::vector<Project>& projects;
    const std::vector<Milestone>& milestones;
    const std::vector<TaskItem>& tasks;
    const std::vector<TimeEntry>& entries;
    const std::vector<PaymentRecord>& payments;
    const std::vector<Invoice>& invoices;
};

struct DashboardCounts {
    int dueToday = 0;
    int overdue = 0;
    int activeProjects = 0;
    qint64 unpaid = 0;  // toman

    bool operator==(const DashboardCounts&) const = default;
};

struct DeadlineItem {
    enum Kind { ProjectDue, MilestoneDue, InvoiceDue };
    Kind kind = ProjectDue;
    QString title;
    QDateTime date;
    QString projectUuid;  // what a project or milestone row opens
    QString invoiceUuid;  // what an invoice row opens
    QString sourceUuid;   // the record the row stands for
};

// The sync line under the greeting: its text and whether it is the dark-amber pending tone.
struct SyncLine {
    QString text;
    bool pending = false;
};

// Everything the dashboard shows, as pure functions of the records and the moment.
namespace Dashboard {

constexpr int kDeadlineDays = 7;
constexpr int kOverdueKept = 2;
constexpr int kDeadlinesShown = 5;

// The greeting key of an hour of the day (0..23).
QString greetingKey(int hour);
// The translated greeting; without a name the dangling comma before it goes too.
QString greeting(int hour, const QString& firstName);
// A translated text with its name parameter left empty, without the trailing "," or "،".
QString withoutDanglingComma(const QString& text);

SyncLine syncLine(const SyncInfo& info);

DashboardCounts counts(const DashboardSources& s, const QDateTime& now);
// What is still owed on the open invoices; an overpaid invoice adds nothing.
qint64 unpaidAmount(const std::vector<Invoice>& invoices, const std::vector<PaymentRecord>& payments);
// Payments dated within the Jalali month of now (transfer halves net out).
qint64 incomeThisMonth(const std::vector<PaymentRecord>& payments, const QDateTime& now);
// Seconds tracked in the Saturday-first week of now, and on the day of now.
qint64 secondsThisWeek(const std::vector<TimeEntry>& entries, const QDateTime& now);
qint64 secondsToday(const std::vector<TimeEntry>& entries, const QDateTime& now);

// Open retainer projects with no invoice (voided ones aside) issued this Jalali month.
std::vector<Project> unbilledRetainers(const std::vector<Project>& projects,
                                       const std::vector<Invoice>& invoices, const QDateTime& now);

// The deadlines within a week, earliest first: the two latest overdue items, then the rest;
// at most five. Invoice titles are "<Invoices> <number>" in the current language.
std::vector<DeadlineItem> deadlines(const DashboardSources& s, const QDateTime& now);
// The whole collected list before the overdue cut, for tests of the order.
std::vector<DeadlineItem> collectDeadlines(const DashboardSources& s, const QDateTime& now);
// The overdue cut and the limit of five over a sorted list.
std::vector<DeadlineItem> digest(std::vector<DeadlineItem> sorted, const QDateTime& todayStart);

}  // namespace Dashboard
