// The projects tab's model over a heavy user's store: 2,000 projects, 20,000 tasks, 50,000 time
// entries and 6,000 payments. Times a rebuild after one keystroke of search (the figures of
// tasks, time and payments are not recounted for it) and after one task changes (they are).
// Prints "name figure unit" lines; asserts nothing.
#include "bench_support.h"
#include "projects_model.h"
#include "repos/repos.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Shared by pick, text and when: the order of draws in main decides the data, so a new field drawn
// in the middle changes every record that follows.
bench::Random rnd(7);
// The words mix Persian and Latin script. The first one is what the search below types letter by
// letter, so the titles give it something to match.
const QStringList kWords = {"طراحی", "لوگو", "برای",    "شرکت",    "Website", "redesign",
                                     "جلسه",  "سایت", "فروشگاه", "invoice", "پرداخت",  "ماهانه"};

qint64 pick(qint64 lo, qint64 hi) {
    return rnd.pick(lo, hi);
}
QString text(int words) {
    return rnd.words(kWords, words);
}
QDateTime when() {
    return rnd.between(1'735'000'000'000, 1'780'000'000'000);
}

using bench::median;
using bench::medianMs;
using bench::ms;
using bench::storeAll;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bench::Store benchStore;

    std::vector<Client> clients;
    for (int i = 0; i < 400; ++i) {
        Client c(newUuid());
        c.name = text(2), c.company = text(2);
        clients.push_back(c);
    }
    std::vector<Project> projects;
    for (int i = 0; i < 2000; ++i) {
        Project p(newUuid());
        p.title = text(3), p.description = text(15), p.scope = text(10);
        // Draws from the clients made above, so that list must be filled before this loop; with no
        // clients the upper bound would be -1.
        p.clientUuid = clients[std::size_t(pick(0, qint64(clients.size()) - 1))].uuid;
        p.status = ProjectStatus(pick(0, 5));
        p.budgetType = BudgetType(pick(0, 2));
        p.budgetAmount = pick(0, 900'000'000), p.hourlyRate = pick(0, 900'000);
        p.monthlyFee = pick(0, 90'000'000);
        // A draw of 0 leaves the project without a due date, so the model meets both cases.
        if (pick(0, 4) > 0) p.dueDate = when();
        projects.push_back(p);
    }
    // The bound 1999 is the last index of the 2,000 projects and has to change with that loop.
    const auto anyProject = [&] { return projects[std::size_t(pick(0, 1999))].uuid; };
    std::vector<TaskItem> tasks;
    for (int i = 0; i < 20'000; ++i) {
        TaskItem t(newUuid());
        t.title = text(4), t.projectUuid = anyProject(), t.status = TaskStatus(pick(0, 3));
        tasks.push_back(t);
    }
    std::vector<TimeEntry> entries;
    for (int i = 0; i < 50'000; ++i) {
        TimeEntry e(newUuid());
        e.projectUuid = anyProject(), e.durationSeconds = pick(60, 14'400);
        e.billable = pick(0, 3) > 0, e.startedAt = when();
        entries.push_back(e);
    }
    std::vector<PaymentRecord> payments;
    for (int i = 0; i < 6'000; ++i) {
        PaymentRecord p(newUuid());
        p.projectUuid = anyProject(), p.amount = pick(100'000, 90'000'000), p.date = when();
        payments.push_back(p);
    }
    storeAll(clients);
    storeAll(projects);
    storeAll(tasks);
    storeAll(entries);
    storeAll(payments);

    QElapsedTimer timer;
    timer.start();
    // Held by pointer so that the model can be destroyed before the repositories and the store are
    // taken down at the end; a plain local would outlive both.
    auto owned = std::make_unique<ProjectsModel>();
    ProjectsModel& model = *owned;
    model.setAvailableWidth(900);
    // Covers the constructor and the setting of the width, with the store already full.
    const double first = double(timer.nsecsElapsed()) / 1e6;

    // One keystroke at a time, as the search field hands them over.
    const QStringList typed = {QStringLiteral("ط"), QStringLiteral("طر"), QStringLiteral("طرا"),
                               QStringLiteral("طراح"), QStringLiteral("طراحی")};
    // Eight rounds of five prefixes give 40 samples.
    std::vector<double> keystroke;
    for (int round = 0; round < 8; ++round) {
        for (const QString& t : typed) {
            timer.restart();
            model.setSearchText(t);
            keystroke.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        // Cleared outside the timer, so each round starts again from the full list and its first
        // letter is measured as a fresh search.
        model.setSearchText({});
    }

    std::vector<double> taskChange;
    auto& repo = tasksRepoProvider();
    for (int i = 0; i < 8; ++i) {
        TaskItem t = tasks[std::size_t(i)];
        t.status = t.status == TaskStatus::done ? TaskStatus::todo : TaskStatus::done;
        timer.restart();
        repo.save(t);  // the model rebuilds on the repository's change
        // The sample holds the save itself plus whatever the model does before save returns.
        taskChange.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("projects_model_first_build %.2f ms\n", first);
    std::printf("projects_model_search_keystroke_median %.2f ms\n", median(keystroke));
    std::printf("projects_model_search_keystroke_max %.2f ms\n",
                *std::max_element(keystroke.begin(), keystroke.end()));
    std::printf("projects_model_task_saved_median %.2f ms\n", median(taskChange));
    // The search was cleared after the last round, so this counts the rows without a search text.
    std::printf("projects_model_rows %d count\n", model.rowCount());
    // Puts the figures out before the teardown begins.
    std::fflush(stdout);

    // The order matters: first the model that listens to the repositories, then the repositories,
    // then the store they read from.
    owned.reset();
    Repos::resetAll();
    LocalStore::shutdown();
    return 0;
}
