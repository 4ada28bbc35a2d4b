// The dashboard's and the calendar's recomputation over a heavy user's store: 2,000 projects,
// 6,000 milestones, 20,000 tasks, 30,000 time entries, 3,000 invoices and 10,000 payments.
// Both are recomputed from every record on each change, so this is the cost of one save.
// Prints "name figure unit" lines; asserts nothing.
#include "calendar_model.h"
#include "dashboard_rules.h"
#include "db/local_store.h"
#include "db/memory_secure_storage.h"
#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/localization.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

namespace {

std::mt19937_64 rng(7);
qint64 pick(qint64 lo, qint64 hi) { return std::uniform_int_distribution<qint64>(lo, hi)(rng); }

template <typename T>
void store(const std::vector<T>& records) {
    Box::Entries entries;
    entries.reserve(records.size());
    qint64 stamp = 1'700'000'000'000;
    for (const T& r : records)
        entries.emplace_back(r.uuid, StoredRecord{r.uuid, r.toMap(), ++stamp, false, false}.encode());
    LocalStore::box(T::kCollection).putAll(entries);
}

QString uuid(int kind, int n) { return QStringLiteral("00000000-0000-4000-8%1-%2").arg(kind, 3, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0')); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F>
double timeMs(F&& f, int runs = 9) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LocalStore::configure({dir.path(), std::make_shared<MemorySecureStorage>()});
    LocalStore::init();
    Localization::instance().setLanguage(QStringLiteral("fa"));
    const QDateTime now = Clock::now();
    const auto around = [&](int days) { return now.addSecs(pick(-days, days) * 86400 + pick(0, 86399)); };

    std::vector<Project> projects;
    for (int n = 0; n < 2000; ++n) {
        Project p(uuid(1, n));
        p.title = QStringLiteral("پروژه %1").arg(n);
        p.status = ProjectStatus(pick(0, 5));
        p.budgetType = BudgetType(pick(0, 2));
        p.monthlyFee = p.budgetType == BudgetType::retainer ? pick(1, 9) * 1000000 : 0;
        p.dueDate = around(120);
        projects.push_back(p);
    }
    std::vector<Milestone> milestones;
    for (int n = 0; n < 6000; ++n) {
        Milestone m(uuid(2, n));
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
        if (pick(0, 1)) p.invoiceUuid = uuid(5, int(pick(0, 2999)));
        payments.push_back(p);
    }
    store(projects);
    store(milestones);
    store(tasks);
    store(entries);
    store(invoices);
    store(payments);

    const auto p = projectsRepoProvider().items();
    const auto m = milestonesRepoProvider().items();
    const auto t = tasksRepoProvider().items();
    const auto e = timeEntriesRepoProvider().items();
    const auto pay = paymentRecordsRepoProvider().items();
    const auto inv = invoicesRepoProvider().items();
    const DashboardSources s{p->items(), m->items(), t->items(), e->items(), pay->items(), inv->items()};

    std::size_t sink = 0;
    const double dashboard = timeMs([&] {
        const DashboardCounts c = Dashboard::counts(s, now);
        sink += std::size_t(c.dueToday + c.overdue + c.activeProjects) + std::size_t(c.unpaid % 7);
        sink += std::size_t(Dashboard::incomeThisMonth(s.payments, now) % 7);
        sink += std::size_t(Dashboard::secondsThisWeek(s.entries, now) + Dashboard::secondsToday(s.entries, now)) % 7;
        sink += Dashboard::unbilledRetainers(s.projects, s.invoices, now).size();
        sink += Dashboard::deadlines(s, now).size();
    });
    std::printf("dashboard_recompute %.2f ms\n", dashboard);

    CalendarModel calendar;
    const double month = timeMs([&] {
        calendar.refresh();
        sink += std::size_t(calendar.cells().size());
    });
    std::printf("calendar_refresh %.2f ms\n", month);
    const double move = timeMs([&] {
        calendar.nextMonth();
        sink += std::size_t(calendar.cells().size());
    });
    std::printf("calendar_next_month %.2f ms\n", move);
    return sink == 0 ? 1 : 0;
}
