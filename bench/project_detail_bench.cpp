// The project page and dossier over a heavy user's store: 2,000 projects and 50,000 time
// entries overall, one project holding 400 tasks (with 400 files), 2,000 entries, 300 payments
// and 60 milestones. Times the overview's figures, the time tab's rows, and the dossier's
// contents and laid-out document. Prints "name figure unit" lines; asserts nothing.
#include "bench_support.h"
#include "project_detail.h"
#include "project_detail_models.h"
#include "project_dossier.h"
#include "repos/repos.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Every draw in pick and when comes from this one generator, so adding, dropping or moving a draw
// in one of the loops in main changes the values of all records made after it.
bench::Random rnd(11);

qint64 pick(qint64 lo, qint64 hi) {
    return rnd.pick(lo, hi);
}
QDateTime when() {
    return rnd.between(1'735'000'000'000, 1'780'000'000'000);
}
// Pads kind to 4 decimal digits and n to 12, so uuid(2, 7) gives
// 00000000-0000-4000-0002-000000000007. A reference to a record can thus be written from its loop
// index alone, before or after the record itself is made; the kind keeps the collections from
// sharing a uuid.
QString uuid(int kind, int n) {
    return QStringLiteral("00000000-0000-4000-%1-%2").arg(kind, 4, 10, QLatin1Char('0')).arg(n, 12, 10, QLatin1Char('0'));
}

using bench::median;
using bench::medianMs;
using bench::ms;
using bench::storeAll;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::Store benchStore;

    // The same uuid as the project made at i = 0 in the next loop. Everything measured below
    // belongs to this one.
    const QString target = uuid(1, 0);
    std::vector<Project> projects;
    for (int i = 0; i < 2000; ++i) {
        Project p(uuid(1, i));
        p.title = QStringLiteral("پروژه %1").arg(i);
        p.budgetType = BudgetType(i % 3);
        p.budgetAmount = 40'000'000;
        p.hourlyRate = 350'000;
        p.monthlyFee = 8'000'000;
        projects.push_back(p);
    }
    std::vector<TaskItem> tasks;
    for (int i = 0; i < 400; ++i) {
        TaskItem t(uuid(2, i));
        t.projectUuid = target;
        t.title = QStringLiteral("کار %1").arg(i);
        t.status = i % 3 == 0 ? TaskStatus::done : TaskStatus::todo;
        t.createdAt = when();
        TaskAttachment a;
        a.uuid = uuid(3, i);
        a.name = QStringLiteral("file-%1.pdf").arg(i);
        a.size = pick(1000, 5'000'000);
        t.attachments = {a};
        tasks.push_back(t);
    }
    std::vector<TimeEntry> entries;
    for (int i = 0; i < 50'000; ++i) {
        TimeEntry e(uuid(4, i));
        // The first 2,000 entries go to the target. The others draw from index 1 upwards, so none
        // falls on project 0 and its count stays exactly 2,000.
        e.projectUuid = i < 2000 ? target : uuid(1, int(pick(1, 1999)));
        // Tasks exist for the target only, so the entries of other projects carry no task. The
        // upper bound 399 has to follow the number of tasks made above.
        e.taskUuid = i < 2000 ? std::optional<QString>(uuid(2, int(pick(0, 399)))) : std::nullopt;
        e.startedAt = when();
        e.durationSeconds = pick(60, 14400);
        e.billable = pick(0, 4) != 0;
        entries.push_back(e);
    }
    std::vector<PaymentRecord> payments;
    for (int i = 0; i < 6000; ++i) {
        PaymentRecord p(uuid(5, i));
        // The same split as for time entries: 300 payments for the target, 5,700 spread over the
        // others.
        p.projectUuid = i < 300 ? target : uuid(1, int(pick(1, 1999)));
        p.amount = pick(100'000, 9'000'000);
        p.date = when();
        payments.push_back(p);
    }
    std::vector<Milestone> milestones;
    for (int i = 0; i < 60; ++i) {
        Milestone m(uuid(6, i));
        m.projectUuid = target;
        m.title = QStringLiteral("مرحله %1").arg(i);
        m.sort = i;
        m.amount = 500'000;
        milestones.push_back(m);
    }
    // All records are stored before the first model exists, so no timed section includes the
    // writing.
    storeAll(projects);
    storeAll(tasks);
    storeAll(entries);
    storeAll(payments);
    storeAll(milestones);

    ProjectOverview overview;
    // Clearing the uuid first makes every run a real change to the target. The clear sits inside
    // the timed lambda, so the figure covers the switch to no project as well; the two models
    // below are timed the same way.
    const double overviewMs = medianMs(9, [&] {
        overview.setProjectUuid({});
        overview.setProjectUuid(target);
    });
    std::printf("project_overview_refresh %.2f ms\n", overviewMs);

    ProjectTimeModel time;
    const double timeMs = medianMs(9, [&] {
        time.setProjectUuid({});
        time.setProjectUuid(target);
    });
    std::printf("project_time_tab_rows %.2f ms\n", timeMs);

    ProjectFilesModel files;
    const double filesMs = medianMs(9, [&] {
        files.setProjectUuid({});
        files.setProjectUuid(target);
    });
    std::printf("project_files_rows %.2f ms\n", filesMs);

    // Gathering from the store and building the contents are timed together here. The result of
    // gather is dereferenced unchecked, which relies on the target having been stored.
    const double contentsMs = medianMs(5, [&] {
        const auto in = Dossier::gather(target, QStringLiteral("سارا"), QDate(2025, 6, 15));
        (void)Dossier::contents(*in);
    });
    std::printf("dossier_contents %.2f ms\n", contentsMs);

    // Gathered again outside any timer, and the kit is loaded here too, so that dossier_document
    // measures only the layout of ready contents and the page count.
    const auto in = Dossier::gather(target, QStringLiteral("سارا"), QDate(2025, 6, 15));
    const Dossier::Contents contents = Dossier::contents(*in);
    const PdfKit kit = PdfKit::load(true, QStringLiteral("fa"));
    int pages = 0;
    const double documentMs = medianMs(3, [&] { pages = Dossier::document(contents, kit).pageCount(); });
    std::printf("dossier_document %.1f ms\n", documentMs);
    std::printf("dossier_pages %d pages\n", pages);
    return 0;
}
