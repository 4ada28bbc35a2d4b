/*
 * Derives the dashboard's texts, totals and lists from the records and a moment passed in, keeping
 * no records between calls. Sums and counts match record dates against a day, week or Jalali month
 * range built from that moment. Deadlines run in two stages: collectDeadlines() gathers and sorts
 * projects, milestones and invoices, then digest() trims the list and depends on that order.
 * deadlines() gives both stages the same `now`, so the seven-day window and the overdue cut share
 * one day boundary.
 */
#include "dashboard_rules.h"

#include "sync/sync_engine.h"
#include "utils/date_ranges.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Serves both as the base of the deadline window and as the line between overdue and upcoming.
QDateTime startOf(const QDateTime& now) {
    return DateRanges::dayOf(now.date()).start;
}

// Works by exclusion: a status added to the enum later would count as open, and so reach both the
// unpaid sum and the deadlines.
bool isOpenInvoice(InvoiceStatus s) {
    return s != InvoiceStatus::paid && s != InvoiceStatus::voided && s != InvoiceStatus::draft;
}

// Names the accepted statuses, so unlike isOpenInvoice() a new status stays out until it is added
// here.
bool isOpenRetainerStatus(ProjectStatus s) {
    return s == ProjectStatus::active || s == ProjectStatus::review || s == ProjectStatus::lead ||
           s == ProjectStatus::paused;
}

}  // namespace

namespace Dashboard {

// The checks depend on their order: 9 stops at the first, 14 at the second, 22 at the third, and
// what is left, 17 to 20, is evening. The hours just after midnight greet as morning.
QString greetingKey(int hour) {
    if (hour < 12) return QStringLiteral("dashboard.greeting_morning");
    if (hour < 17) return QStringLiteral("dashboard.greeting_afternoon");
    if (hour >= 21) return QStringLiteral("dashboard.greeting_night");
    return QStringLiteral("dashboard.greeting_evening");
}

// Only a comma at the very end goes, together with the spaces after it: "Hello, " becomes "Hello",
// while a comma inside the text stays.
QString withoutDanglingComma(const QString& text) {
    static const QRegularExpression trailing(QStringLiteral("[,\u060C]\\s*$"));
    QString out = text;
    out.remove(trailing);
    return out;
}

QString greeting(int hour, const QString& firstName) {
    // Trimmed before the test, so a name made of spaces counts as no name.
    const QString name = firstName.trimmed();
    const QString text = tr_(greetingKey(hour), {{QStringLiteral("name"), name}});
    return name.isEmpty() ? withoutDanglingComma(text) : text;
}

// The first matching case wins: a running pull that has received something, a failure while no
// sync runs, waiting changes, then the last sync time.
SyncLine syncLine(const SyncInfo& info) {
    // A long first pull says how far it got instead of an old time.
    if (info.syncing && info.received > 0)
        return {tr_(QStringLiteral("dashboard.sync_receiving"),
                    {{QStringLiteral("count"), Formats::number(info.received)}}),
                false};
    const QString pending = tr_(QStringLiteral("dashboard.pending_changes"),
                                {{QStringLiteral("count"), Formats::number(info.pendingCount)}});
    const QString last = info.lastSyncAt ? tr_(QStringLiteral("dashboard.last_sync"),
                                               {{QStringLiteral("time"), Formats::time(*info.lastSyncAt)}})
                                         : tr_(QStringLiteral("dashboard.never_synced"));
    // After a failure: offline or why it fails, what waits, and when it last worked; "offline"
    // and "about to sync" must not look alike.
    if (info.lastFailed && !info.syncing) {
        QStringList parts;
        // An empty failure code reads as offline too. Any other code completes a translation key,
        // so a new code needs its own dashboard.sync_reason_ text.
        if (info.failure == QLatin1String("network") || info.failure.isEmpty())
            parts << tr_(QStringLiteral("dashboard.sync_offline"));
        else
            parts << tr_(QStringLiteral("dashboard.sync_failing"),
                         {{QStringLiteral("reason"), tr_(QStringLiteral("dashboard.sync_reason_") + info.failure)}});
        // With 3 changes waiting and no sync so far, the parts are offline, pending and never
        // synced; with nothing waiting the middle one is left out.
        if (info.pendingCount > 0) parts << pending;
        parts << last;
        return {parts.join(QStringLiteral(" · ")), true};
    }
    if (info.pendingCount > 0) return {pending, true};
    return {last, false};
}

// Sums payments by invoice first, then subtracts once per invoice. A total of 1000 with payments
// of 400 and 300 leaves 300; payments that name no invoice are ignored.
qint64 unpaidAmount(const std::vector<Invoice>& invoices, const std::vector<PaymentRecord>& payments) {
    QHash<QString, qint64> paid;
    for (const PaymentRecord& p : payments)
        if (p.invoiceUuid) Money::addTo(paid[*p.invoiceUuid], p.amount);
    qint64 sum = 0;
    for (const Invoice& inv : invoices) {
        if (!isOpenInvoice(inv.status)) continue;
        const qint64 rest = inv.total() - paid.value(inv.uuid);
        // A negative rest must not be added: an invoice overpaid by 200 would otherwise hide 200
        // owed on another.
        if (rest > 0) sum += rest;
    }
    return sum;
}

DashboardCounts counts(const DashboardSources& s, const QDateTime& now) {
    DashboardCounts c;
    const DateRange today = DateRanges::dayOf(now.date());
    for (const TaskItem& t : s.tasks) {
        if (t.status == TaskStatus::done || !t.dueAt) continue;
        // The day is tested before the overdue branch, so a task due earlier today still counts as
        // due today. Tasks due after today fall in neither count.
        if (today.contains(*t.dueAt)) ++c.dueToday;
        else if (*t.dueAt < today.start) ++c.overdue;
    }
    for (const Project& p : s.projects)
        if (p.status == ProjectStatus::active) ++c.activeProjects;
    c.unpaid = unpaidAmount(s.invoices, s.payments);
    return c;
}

qint64 incomeThisMonth(const std::vector<PaymentRecord>& payments, const QDateTime& now) {
    const DateRange month = DateRanges::jalaliMonthOf(now.date());
    qint64 sum = 0;
    for (const PaymentRecord& p : payments)
        if (month.contains(p.date)) Money::addTo(sum, p.amount);
    return sum;
}

namespace {
// An entry belongs wholly to the range its start falls in: one hour begun at 23:30 adds all 3600
// seconds to that day and none to the next.
qint64 secondsIn(const std::vector<TimeEntry>& entries, const DateRange& range) {
    qint64 sum = 0;
    for (const TimeEntry& e : entries)
        if (range.contains(e.startedAt)) sum += e.durationSeconds;
    return sum;
}
}  // namespace

qint64 secondsThisWeek(const std::vector<TimeEntry>& entries, const QDateTime& now) {
    return secondsIn(entries, DateRanges::weekOf(now.date()));
}

qint64 secondsToday(const std::vector<TimeEntry>& entries, const QDateTime& now) {
    return secondsIn(entries, DateRanges::dayOf(now.date()));
}

std::vector<Project> unbilledRetainers(const std::vector<Project>& projects,
                                       const std::vector<Invoice>& invoices, const QDateTime& now) {
    const DateRange month = DateRanges::jalaliMonthOf(now.date());
    QSet<QString> billed;
    // A draft issued this month already counts as billed; only a voided invoice leaves the project
    // on the list.
    for (const Invoice& inv : invoices)
        if (inv.projectUuid && inv.status != InvoiceStatus::voided && month.contains(inv.issueDate))
            billed.insert(*inv.projectUuid);
    std::vector<Project> out;
    for (const Project& p : projects)
        if (isOpenRetainerStatus(p.status) && p.budgetType == BudgetType::retainer &&
            p.monthlyFee >= 1 && !billed.contains(p.uuid))
            out.push_back(p);
    return out;
}

std::vector<DeadlineItem> collectDeadlines(const DashboardSources& s, const QDateTime& now) {
    // The limit is exclusive: today and the six days after it are in, the seventh day ahead is
    // out. There is no lower bound, so overdue items of any age are collected and left for
    // digest() to cut.
    const QDateTime limit = startOf(now).addDays(kDeadlineDays);
    std::vector<DeadlineItem> items;
    for (const Project& p : s.projects)
        if (p.status == ProjectStatus::active && p.dueDate && *p.dueDate < limit)
            items.push_back({DeadlineItem::ProjectDue, p.title, *p.dueDate, p.uuid, {}, p.uuid});
    for (const Milestone& m : s.milestones)
        if (m.status != MilestoneStatus::paid && m.dueDate && *m.dueDate < limit)
            items.push_back({DeadlineItem::MilestoneDue, m.title, *m.dueDate, m.projectUuid, {}, m.uuid});
    for (const Invoice& inv : s.invoices)
        if (isOpenInvoice(inv.status) && inv.dueDate && *inv.dueDate < limit) {
            // One invoice, in the singular; its number in a left-to-right isolate, so that a
            // Persian line neither splits "1405-005" at the hyphen nor lets it pull the words.
            const QString number = QChar(0x2066) + inv.number + QChar(0x2069);
            items.push_back({DeadlineItem::InvoiceDue,
                             tr_(QStringLiteral("dashboard.deadline_invoice"),
                                 {{QStringLiteral("number"), number}}),
                             *inv.dueDate, {}, inv.uuid, inv.uuid});
        }
    // Stable, so items with equal dates keep the order they were gathered in: projects,
    // milestones, invoices.
    std::stable_sort(items.begin(), items.end(),
                     [](const DeadlineItem& a, const DeadlineItem& b) { return a.date < b.date; });
    return items;
}

// Needs a list sorted by date, since the first item not before todayStart splits it in two. With 4
// overdue and 6 upcoming items, the 2 oldest are dropped, 8 remain, and the cut to 5 leaves 2
// overdue and 3 upcoming.
std::vector<DeadlineItem> digest(std::vector<DeadlineItem> sorted, const QDateTime& todayStart) {
    const auto firstUpcoming = std::find_if(sorted.begin(), sorted.end(), [&](const DeadlineItem& d) {
        return d.date >= todayStart;
    });
    const auto overdue = std::distance(sorted.begin(), firstUpcoming);
    if (overdue > kOverdueKept) sorted.erase(sorted.begin(), sorted.begin() + (overdue - kOverdueKept));
    // The size check matters: resize() on a shorter list would pad it with blank items.
    if (sorted.size() > size_t(kDeadlinesShown)) sorted.resize(kDeadlinesShown);
    return sorted;
}

std::vector<DeadlineItem> deadlines(const DashboardSources& s, const QDateTime& now) {
    return digest(collectDeadlines(s, now), startOf(now));
}

}  // namespace Dashboard
