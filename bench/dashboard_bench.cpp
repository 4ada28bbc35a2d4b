// The dashboard's and the calendar's recomputation over a heavy user's store: 2,000 projects,
// 6,000 milestones, 20,000 tasks, 30,000 time entries, 3,000 invoices and 10,000 payments.
// Both are recomputed from every record on each change, so this is the cost of one save.
// Prints "name figure unit" lines; asserts nothing.
#include "bench_support.h"
#include "calendar_model.h"
#include "dashboard_rules.h"
#include "repos/repos.h"
#include "utils/clock.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Builds an id from the kind and the index alone, zero-padded to 3 and 12 digits: uuid(5, 42) is
// 00000000-0000-4000-8005-000000000042. A record can therefore link to another by recomputing its
// id, with no lookup table.
QString uuid(int kind, int n) { return QStringLiteral("00000000-0000-4000-8%1-%2").arg(kind, 3, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0')); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared before anything that reads the clock or a repository, because its constructor pins
    // the time zone and opens the store. Being first, it is also destroyed after the lists and
    // models below.
    bench::Store storage;
    bench::Random rng(7);
    const auto pick = [&](qint64 lo, qint64 hi) { return rng.pick(lo, hi); };
    const QDateTime now = Clock::now();
    // A whole-day offset in either direction plus a random time of day, so around(120) runs from
    // 120 days back to just under 121 days ahead.
    const auto around = [&](int days) { return now.addSecs(pick(-days, days) * 86400 + pick(0, 86399)); };

    std::vector<Project> projects;
    for (int n = 0; n < 2000; ++n) {
        Project p(uuid(1, n));
        p.title = QStringLiteral("پروژه %1").arg(n);
        p.status = ProjectStatus(pick(0, 5));
        p.budgetType = BudgetType(pick(0, 2));
        // Only retainers carry a fee, from 1,000,000 to 9,000,000; the other budget types keep 0.
        p.monthlyFee = p.budgetType == BudgetType::retainer ? pick(1, 9) * 1000000 : 0;
        p.dueDate = around(120);
        projects.push_back(p);
    }
    std::vector<Milestone> milestones;
    for (int n = 0; n < 6000; ++n) {
        Milestone m(uuid(2, n));
        // The range matches the 2,000 projects made above, so the link resolves. Change that count
        // and this bound, and those of the entries and invoices, must follow.
        m.projectUuid = uuid(1, int(pick(0, 1999)));
        m.title = QStringLiteral("مرحله %1").arg(n);
        m.status = MilestoneStatus(pick(0, 4));
        m.dueDate = around(120);
        milestones.push_back(m);
    }
    std::vector<TaskItem> tasks;
    for (int n = 0; n < 20000; ++n) {
        TaskItem t(uuid(3, n));
        t.title = QStringLiteral("کار %1").arg(n);
        t.status = TaskStatus(pick(0, 3));
        t.createdAt = around(200);
        // Zero is one of four equally likely picks, so about a quarter of the tasks have no due
        // date.
        if (pick(0, 3)) t.dueAt = around(120);
        tasks.push_back(t);
    }
    std::vector<TimeEntry> entries;
    for (int n = 0; n < 30000; ++n) {
        TimeEntry e(uuid(4, n));
        e.projectUuid = uuid(1, int(pick(0, 1999)));
        e.startedAt = around(200);
        e.durationSeconds = pick(60, 4 * 3600);
        entries.push_back(e);
    }
    std::vector<Invoice> invoices;
    for (int n = 0; n < 3000; ++n) {
        Invoice i(uuid(5, n));
        i.number = QString::number(1000 + n);
        i.projectUuid = uuid(1, int(pick(0, 1999)));
        i.status = InvoiceStatus(pick(0, 5));
        i.issueDate = around(200);
        i.dueDate = around(120);
        i.items = {InvoiceItem{QStringLiteral("کار"), pick(1, 5), pick(1, 50) * 100000}};
        invoices.push_back(i);
    }
    std::vector<PaymentRecord> payments;
    for (int n = 0; n < 10000; ++n) {
        PaymentRecord p(uuid(6, n));
        p.amount = pick(1, 50) * 100000;
        p.date = around(200);
        // About half the payments belong to an invoice; the rest stand alone.
        if (pick(0, 1)) p.invoiceUuid = uuid(5, int(pick(0, 2999)));
        payments.push_back(p);
    }
    // Everything is written before the repositories are asked for their lists, so the sources
    // below cover all six collections.
    bench::storeAll(projects);
    bench::storeAll(milestones);
    bench::storeAll(tasks);
    bench::storeAll(entries);
    bench::storeAll(invoices);
    bench::storeAll(payments);

    // The lists stay in these locals for as long as the sources built from them are in use.
    const auto p = projectsRepoProvider().items();
    const auto m = milestonesRepoProvider().items();
    const auto t = tasksRepoProvider().items();
    const auto e = timeEntriesRepoProvider().items();
    const auto pay = paymentRecordsRepoProvider().items();
    const auto inv = invoicesRepoProvider().items();
    const DashboardSources s{p->items(), m->items(), t->items(), e->items(), pay->items(), inv->items()};

    // Every measured result feeds this sum, and the exit code reads it, so the optimizer can't
    // drop the work as unused. Amounts of money are taken modulo 7 to keep the sum small.
    std::size_t sink = 0;
    // Nine runs over the same lists and the same `now`; the figure is the fifth fastest, so one
    // slow run doesn't shift it.
    const double dashboard = bench::medianMs(9, [&] {
        const DashboardCounts c = Dashboard::counts(s, now);
        sink += std::size_t(c.dueToday + c.overdue + c.activeProjects) + std::size_t(c.unpaid % 7);
        sink += std::size_t(Dashboard::incomeThisMonth(s.payments, now) % 7);
        sink += std::size_t(Dashboard::secondsThisWeek(s.entries, now) + Dashboard::secondsToday(s.entries, now)) % 7;
        sink += Dashboard::unbilledRetainers(s.projects, s.invoices, now).size();
        sink += Dashboard::deadlines(s, now).size();
    });
    std::printf("dashboard_recompute %.2f ms\n", dashboard);

    Repositories repos;
    CalendarModel calendar(repos);
    const double month = bench::medianMs(9, [&] {
        calendar.refresh();
        sink += std::size_t(calendar.cells().size());
    });
    std::printf("calendar_refresh %.2f ms\n", month);
    // Unlike the refresh above, each run starts from the month the previous one left, so the nine
    // runs cover successive months. Due dates reach only about 120 days ahead, so the later months
    // hold fewer records.
    const double move = bench::medianMs(9, [&] {
        calendar.nextMonth();
        sink += std::size_t(calendar.cells().size());
    });
    std::printf("calendar_next_month %.2f ms\n", move);
    return sink == 0 ? 1 : 0;
}
