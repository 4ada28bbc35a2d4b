// Imports a generated Toggl export of 100,000 rows (30 clients, 300 projects, 3,000 tasks) into a
// real store: reading, the plan (as the sheet makes it, off the interface thread, with progress)
// and the write, then the undo. Prints figures; asserts nothing.
#include "db/local_store.h"
#include "db/memory_secure_storage.h"
#include "import/import_plan.h"
#include "repos/repos.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <future>

namespace {

// Builds the export as UTF-8 with a byte order mark and CRLF line ends. Values depend only on the
// row index, so each run imports the same file.
QByteArray togglRows(int n) {
    QByteArray out("\xEF\xBB\xBF");
    out +=
        "User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,"
        "End time,Duration,Tags,Amount (USD)\r\n";
    out.reserve(n * 140);
    for (int i = 0; i < n; ++i) {
        // Each cycle length divides the next (30, 300, 3,000), so a task stays in one project and
        // a project with one client. Row 3301 is task 301, project 1, client 1.
        const int project = i % 300;
        // From 15 to 314 minutes. Row 50 gives 15 + 350 % 300 = 65, written as 01:05:00 with the
        // amount 48.75.
        const int minutes = 15 + (i * 7) % 300;
        const QDate day = QDate(2020, 1, 1).addDays(i % 1500);
        // The description is quoted because it contains a comma. %6 appears twice, and a single
        // arg call fills both dates with the same day.
        out += QStringLiteral(
                   "Sam,sam@example.com,Client %1,Project %2,Task %3,\"Work, part %4\","
                   "%5,%6,09:%7:00,%6,18:00:00,%8:%9:00,,%10\r\n")
                   .arg(project % 30)
                   .arg(project)
                   .arg(i % 3000)
                   .arg(i)
                   .arg(i % 4 ? "Yes" : "No")
                   .arg(day.toString(Qt::ISODate))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                   .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                   .arg(QString::number(minutes * 0.75, 'f', 2))
                   .toUtf8();
    }
    return out;
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

}  // namespace

// The file is generated before any timer starts. The import is then run twice on the same store:
// first in one go, then in steps on the event loop, with an undo after each.
int main(int argc, char** argv) {
    Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LocalStore::configure({dir.path(), std::make_shared<MemorySecureStorage>()});
    LocalStore::init();
    // As in the program: the repositories exist before the import.
    (void)clientsRepoProvider().items();
    (void)projectsRepoProvider().items();
    (void)tasksRepoProvider().items();
    (void)timeEntriesRepoProvider().items();

    constexpr int kRows = 100'000;
    const QByteArray bytes = togglRows(kRows);
    std::printf("file: %d rows, %.1f MB\n", kRows, double(bytes.size()) / 1e6);

    // Spans planning and writing together, while `t` is restarted for each phase.
    QElapsedTimer total;
    total.start();
    QElapsedTimer t;
    t.start();
    // Taken on this thread before the other one starts, and counted in the planning time.
    const Import::Existing existing = Import::Existing::current();
    // A plain int is enough: the planning thread alone writes it, and this thread reads it after
    // get() has returned, which orders the two.
    int progressCalls = 0;
    // Reading and planning run on another thread, as the sheet runs them.
    auto planned = std::async(std::launch::async, [&] {
        const CsvTable table = CsvTable::parse(bytes);
        Import::Settings s;
        // The header decides the format, and the column mapping needs both, so the order matters.
        s.format = Import::detectFormat(table.header);
        s.mapping = Import::mappingFor(s.format, table.header);
        s.tomanPerUnit = Import::Decimal::parse("58000");
        return Import::buildPlan(table, s, existing, [&](int, int) {
            ++progressCalls;
            return true;
        });
    });
    // Blocks until the plan is ready, which also keeps the locals captured by reference alive for
    // the other thread. An exception thrown while planning would surface here.
    const Import::Plan plan = planned.get();
    const double planMs = msSince(t);
    t.restart();
    const Import::Batch batch = Import::apply(plan);
    const double applyMs = msSince(t);
    // Read before the printing and the undo, so neither is part of the total.
    const double totalMs = msSince(total);
    std::printf(
        "plan: %d clients, %d projects, %d tasks, %d time entries, %zu bad rows, "
        "%d progress reports\n",
        plan.clients.created, plan.projects.created, plan.tasks.created, plan.timeEntries,
        plan.badRows.size(), progressCalls);
    std::printf("import_plan_100k_rows %.0f ms\n", planMs);
    std::printf("import_apply_100k_rows %.0f ms\n", applyMs);
    std::printf("import_100k_rows %.0f ms\n", totalMs);

    t.restart();
    // Takes the first import back out, so the stepped run below can apply the same plan again.
    batch.undo();
    std::printf("import_undo_100k_rows %.0f ms\n", msSince(t));
    // The store began empty, so a count above 0 would be entries the undo left behind.
    std::printf("time entries after undo: %lld\n", qlonglong(timeEntriesRepoProvider().count()));

    // As the sheet and the toast run them: in steps on the event loop. The longest step is the
    // longest the window waits to draw.
    {
        // Shared ownership keeps the plan alive while the stepped work is suspended between turns
        // of the event loop.
        const auto shared = std::make_shared<const Import::Plan>(plan);
        QElapsedTimer step;
        double longest = 0;
        // Measures the time since the previous report, or since the start for the first, and keeps
        // the longest.
        auto onStep = [&](int, int) {
            longest = std::max(longest, msSince(step));
            step.restart();
        };
        t.restart();
        step.start();
        auto applying = Import::applyInSteps(shared, onStep);
        // Runs the event loop until the coroutine finishes, so `step` and `longest` outlive every
        // call of onStep.
        const Import::Batch stepped = QCoro::waitFor(applying);
        std::printf("import_apply_steps_100k_rows %.0f ms\n", msSince(t));
        std::printf("import_apply_longest_step %.0f ms\n", longest);
        longest = 0;
        t.restart();
        // Both the maximum and the step timer start afresh, or the undo would inherit the import's
        // longest step and the time spent printing.
        step.restart();
        auto undoing =
            Import::Batch::undoInSteps(std::make_shared<const Import::Batch>(stepped), onStep);
        QCoro::waitFor(undoing);
        std::printf("import_undo_steps_100k_rows %.0f ms\n", msSince(t));
        std::printf("import_undo_longest_step %.0f ms\n", longest);
    }
    // Closes the store while its folder still exists; `dir` removes it on return.
    LocalStore::shutdown();
    return 0;
}
