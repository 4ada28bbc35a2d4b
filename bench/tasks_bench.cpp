// The tasks tab's model over a heavy user's store: 400 clients, 2,000 projects and 20,000 tasks
// with notes and checklists. Times the rebuild after one keystroke of search in the all view
// and in the today view, and after one task's status changes. Prints "name figure unit" lines;
// asserts nothing.
#include "app_context.h"
#include "db/local_store.h"
#include "db/memory_secure_storage.h"
#include "repos/repos.h"
#include "task_actions.h"
#include "tasks_model.h"
#include "ui_context.h"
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

// One generator with a fixed seed feeds both pick() and text(), so the data depends on the order
// of the calls: one more draw anywhere changes all the records made after it.
std::mt19937_64 rng(11);
qint64 pick(qint64 lo, qint64 hi) {
    return std::uniform_int_distribution<qint64>(lo, hi)(rng);
}
QString text(int words) {
    static const QStringList pool = {"طراحی", "لوگو", "برای",    "شرکت",    "Website", "redesign",
                                     "جلسه",  "سایت", "فروشگاه", "invoice", "پرداخت",  "ماهانه"};
    QStringList out;
    for (int i = 0; i < words; ++i) out << pool[pick(0, pool.size() - 1)];
    return out.join(' ');
}

// Encodes the records itself and hands them to the box in one batch, instead of one write per
// record. T needs uuid, toMap() and kCollection. Stamps rise by one within a call and start from
// the same value in the next.
template <typename T>
void store(const std::vector<T>& records) {
    Box::Entries entries;
    entries.reserve(records.size());
    qint64 stamp = 1'700'000'000'000;
    for (const T& r : records)
        entries.emplace_back(r.uuid, StoredRecord{r.uuid, r.toMap(), ++stamp, false, false}.encode());
    LocalStore::box(T::kCollection).putAll(entries);
}

// Takes a copy, so the caller's order stays as it was. For an even number of values it gives the
// upper of the middle two: of 8, the fifth smallest. v must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Clock::pinSystemZone();  // as the program does at start
    QTemporaryDir dir;
    LocalStore::configure({dir.path(), std::make_shared<MemorySecureStorage>()});
    LocalStore::init();
    Localization::instance().setLanguage(QStringLiteral("fa"));
    // One moment for all the records, so that their dates keep their distances however long the
    // filling takes.
    const QDateTime now = Clock::now();

    std::vector<Client> clients;
    for (int i = 0; i < 400; ++i) {
        Client c(newUuid());
        c.name = text(2);
        clients.push_back(c);
    }
    std::vector<Project> projects;
    for (int i = 0; i < 2000; ++i) {
        Project p(newUuid());
        p.title = text(3);
        p.clientUuid = clients[std::size_t(pick(0, 399))].uuid;
        projects.push_back(p);
    }
    std::vector<TaskItem> tasks;
    for (int i = 0; i < 20'000; ++i) {
        TaskItem t(newUuid());
        t.title = text(4), t.note = text(12);
        // Four tasks in five belong to a project; the rest have none.
        if (pick(0, 4) > 0) t.projectUuid = projects[std::size_t(pick(0, 1999))].uuid;
        t.status = TaskStatus(pick(0, 3)), t.priority = TaskPriority(pick(0, 3));
        // Three in four have a due date, up to 60 days before or after now, so the today view has
        // only part of the tasks to show.
        if (pick(0, 3) > 0) t.dueAt = now.addSecs(pick(-60, 60) * 86400);
        if (t.status == TaskStatus::done) t.doneAt = now.addSecs(-pick(0, 40) * 86400);
        t.createdAt = now.addSecs(-pick(0, 400) * 86400);
        for (int k = pick(0, 4); k > 0; --k) t.checklist << ChecklistItem{text(3), pick(0, 1) == 1};
        tasks.push_back(t);
    }
    store(clients);
    store(projects);
    store(tasks);

    // The records are stored first, so that the model's first build finds them.
    AppContext::create();
    QElapsedTimer timer;
    timer.start();
    // Held by pointer so that the model can be destroyed before the repositories and the store are
    // closed below.
    auto owned = std::make_unique<TasksModel>();
    TasksModel& model = *owned;
    model.setView(TasksModel::All);
    const double first = double(timer.nsecsElapsed()) / 1e6;

    const QStringList typed = {QStringLiteral("ط"), QStringLiteral("طر"), QStringLiteral("طرا"),
                               QStringLiteral("طراح"), QStringLiteral("طراحی")};
    // Times each search text as it grows letter by letter, then the clearing of the search: 8
    // rounds of 5 + 1 give 48 figures. Changing the view is left out of the times. The search ends
    // empty, so the row count read afterwards is that of the whole view.
    const auto keystrokes = [&](int view) {
        model.setView(view);
        std::vector<double> out;
        for (int round = 0; round < 8; ++round) {
            for (const QString& t : typed) {
                timer.restart();
                model.setSearchText(t);
                out.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
            timer.restart();
            model.setSearchText({});
            out.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        return out;
    };
    const std::vector<double> all = keystrokes(TasksModel::All);
    // Read before the next call moves the model to another view.
    const int allRows = model.rowCount();
    const std::vector<double> today = keystrokes(TasksModel::Today);
    const int todayRows = model.rowCount();

    std::vector<double> statusChange;
    for (int i = 0; i < 8; ++i) {
        const auto t = tasksRepoProvider().byUuid(tasks[std::size_t(i)].uuid);
        timer.restart();
        ui().taskActions().setTaskStatus(t->uuid, t->status == TaskStatus::doing
                                                      ? QStringLiteral("todo")
                                                      : QStringLiteral("doing"));
        statusChange.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::printf("tasks_model_first_build %.2f ms\n", first);
    std::printf("tasks_model_all_search_keystroke_median %.2f ms\n", median(all));
    std::printf("tasks_model_all_search_keystroke_max %.2f ms\n", *std::max_element(all.begin(), all.end()));
    std::printf("tasks_model_today_search_keystroke_median %.2f ms\n", median(today));
    std::printf("tasks_model_today_search_keystroke_max %.2f ms\n",
                *std::max_element(today.begin(), today.end()));
    std::printf("tasks_model_status_change_median %.2f ms\n", median(statusChange));
    std::printf("tasks_model_all_rows %d count\n", allRows);
    std::printf("tasks_model_today_rows %d count\n", todayRows);
    std::fflush(stdout);

    // From the user down to what it uses: the model, then the repositories, then the store.
    owned.reset();
    Repos::resetAll();
    LocalStore::shutdown();
    return 0;
}
