/*
 * Turns the repository's tasks into the rows of the tasks screen and into export contents.
 * collect() drives a refresh: it prepares sort keys and search texts, searches, filters, then
 * sorts the survivors into a board column, today's sections or the whole list. Between these steps
 * tasks travel as bare pointers into the repository's list, and only uuids end up in the rows. Two
 * static caches, one of search texts and one of sort instants, are shared by all instances and
 * carry no lock, so these calls belong on one thread. Exports run the same search and filter
 * through shown().
 */
#include "tasks_model.h"

#include "exports.h"
#include "models/project.h"
#include "pdf/pdf_kit.h"
#include "repos/repos.h"
#include "snack_host.h"
#include "task_day.h"
#include "task_vocabulary.h"
#include "ui_context.h"
#include "utils/clock.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/search.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>
#include <array>
#include <functional>
#include <limits>

namespace {

const QString kStatsKey = QStringLiteral("stats");

// The joined search texts of every task, in list order; kept while the tasks, the projects and
// the language stay the same, so a keystroke only matches. Shared by the list and the board's
// columns. A new list (an edit, a pulled page) joins again only the tasks whose texts changed:
// joining all of them takes tens of milliseconds at twenty thousand tasks.
struct Haystacks {
    // The cache owns the lists it was built from. Their addresses therefore cannot be taken by a
    // newer list that would then pass for unchanged, and the old tasks stay readable for the
    // comparison in haystacksFor().
    RecordListPtr<TaskItem> tasks;
    RecordListPtr<Project> projects;
    QString language;
    // One text per task, at the task's own index in `tasks`; found() pairs them by that index.
    std::vector<QString> texts;
};

// Gives an empty title when the lookup finds no project, so such a task is still found by its
// other fields.
QString projectTitle(const RecordList<Project>& projects, const TaskItem& t) {
    const Project* p = findByUuid(projects, t.projectUuid);
    return p ? p->title : QString();
}

// Same search texts: the fields searchFields reads (labels follow status and priority).
bool sameSearchTexts(const TaskItem& a, const TaskItem& b) {
    // A field added to searchFields() must be compared here too, or an edit to it would keep the
    // old text. The checklist sizes come first because the loop below indexes b's list with a's
    // positions. The project's title is left to the caller, since a rename changes no task.
    if (a.title != b.title || a.note != b.note || a.status != b.status ||
        a.priority != b.priority || a.projectUuid != b.projectUuid ||
        a.checklist.size() != b.checklist.size())
        return false;
    for (qsizetype i = 0; i < a.checklist.size(); ++i)
        if (a.checklist[i].text != b.checklist[i].text) return false;
    return true;
}

// The returned reference points into the cache, and a call with another task list, project list or
// language replaces what it refers to. Use it before calling again.
const std::vector<QString>& haystacksFor(const RecordListPtr<TaskItem>& tasks) {
    static Haystacks cache;
    const auto projects = projectsRepoProvider().items();
    const QString language = Localization::instance().language();
    // Compares list pointers, not contents, so an unchanged list costs next to nothing however
    // long it is.
    if (cache.tasks == tasks && cache.projects == projects && cache.language == language)
        return cache.texts;
    // The texts contain translated labels, so none can be kept after a change of language.
    const bool reuse = cache.tasks && cache.language == language;
    std::vector<QString> texts;
    texts.reserve(std::size_t(tasks->size()));
    const RecordList<TaskItem>& list = *tasks;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TaskItem& t = list[i];
        if (reuse) {
            // An edit keeps every other task at its place: looked up only when moved.
            const qsizetype at = i < cache.tasks->size() && (*cache.tasks)[i].uuid == t.uuid
                                     ? i
                                     : cache.tasks->indexOf(t.uuid);
            // A negative index means the task is new since the last list, so its text is joined
            // below.
            if (at >= 0) {
                const TaskItem& was = (*cache.tasks)[at];
                // When only the project list is new, titles are compared task by task: renaming
                // one project joins again just the tasks in it.
                if (sameSearchTexts(was, t) &&
                    (cache.projects == projects ||
                     projectTitle(*cache.projects, was) == projectTitle(*projects, t))) {
                    texts.push_back(cache.texts[std::size_t(at)]);
                    continue;
                }
            }
        }
        texts.push_back(
            SearchQuery::haystack(TasksModel::searchFields(t, projectTitle(*projects, t))));
    }
    // Replaced only after the loop, which reads the old lists and texts throughout.
    cache = {tasks, projects, language, std::move(texts)};
    return cache.texts;
}

// Each task's due and finish instants in milliseconds, in list order: comparing local date-times
// costs a time-zone lookup each time, far too much for sorting thousands of tasks per keystroke.
struct SortKey {
    qint64 due;     // an undated task counts as 1 January 2100
    qint64 finish;  // done_at, else created_at
    qint64 done;    // done_at, or the lowest value without one
};

SortKey computeKey(const TaskItem& t) {
    static const qint64 undated = QDateTime(QDate(2100, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    // The lowest value for a task without a finish time lies before any day's start, so a test
    // such as `done >= today` fails for it.
    return {t.dueAt ? t.dueAt->toMSecsSinceEpoch() : undated,
            t.doneAt.value_or(t.createdAt).toMSecsSinceEpoch(),
            t.doneAt ? t.doneAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min()};
}

// `tasks` is held without its type because it serves only for identity and to keep the array
// behind `base` alive. `base` and `size` mark the address range that keyOf() tests.
struct SortKeys {
    std::shared_ptr<const void> tasks;
    const TaskItem* base = nullptr;
    std::size_t size = 0;
    std::vector<SortKey> keys;
};

SortKeys& sortKeys() {
    static SortKeys cache;
    return cache;
}

// Call this before sorting a list. Skipping it costs time, not correctness, since keyOf() then
// computes each key itself.
void prepareKeys(const RecordListPtr<TaskItem>& tasks) {
    SortKeys& c = sortKeys();
    if (c.tasks == tasks) return;
    std::vector<SortKey> keys;
    keys.reserve(std::size_t(tasks->size()));
    for (const TaskItem& t : *tasks) keys.push_back(computeKey(t));
    c.tasks = tasks;
    // A null base for an empty list makes keyOf() skip the range test altogether.
    c.base = tasks->items().empty() ? nullptr : tasks->items().data();
    c.size = tasks->items().size();
    c.keys = std::move(keys);
}

// The cached key when the task lies in the prepared list, else computed.
SortKey keyOf(const TaskItem* t) {
    const SortKeys& c = sortKeys();
    // A task may lie outside the prepared array, and the built-in `<` gives no dependable order
    // for unrelated pointers, while std::less does. Inside the array the distance from the base is
    // the index: the sixth task gives 5 and so keys[5].
    const std::less<const TaskItem*> before;
    if (c.base && !before(t, c.base) && before(t, c.base + c.size))
        return c.keys[std::size_t(t - c.base)];
    return computeKey(*t);
}

// Carries the key beside the pointer, so a sort looks it up once per task and not once per
// comparison.
struct Keyed {
    const TaskItem* task;
    SortKey key;
};

std::vector<Keyed> keyed(const std::vector<const TaskItem*>& tasks) {
    std::vector<Keyed> out;
    out.reserve(tasks.size());
    for (const TaskItem* t : tasks) out.push_back({t, keyOf(t)});
    return out;
}

// The due time only decides between equal priorities: an undated urgent task (rank 0) comes before
// an overdue low one (rank 3).
bool workBefore(const Keyed& a, const Keyed& b) {
    const int ra = TaskWords::priorityRank(a.task->priority),
              rb = TaskWords::priorityRank(b.task->priority);
    if (ra != rb) return ra < rb;
    return a.key.due < b.key.due;
}

std::vector<const TaskItem*> tasksOf(const std::vector<Keyed>& k) {
    std::vector<const TaskItem*> out;
    out.reserve(k.size());
    for (const Keyed& e : k) out.push_back(e.task);
    return out;
}

// The sort is stable, so tasks of equal priority and due time keep their list order and do not
// swap between refreshes.
std::vector<const TaskItem*> workSorted(std::vector<Keyed> k) {
    std::stable_sort(k.begin(), k.end(), workBefore);
    return tasksOf(k);
}

// Larger instants come first. A done task without a finish time takes its place by its creation
// time.
std::vector<const TaskItem*> finishSorted(std::vector<Keyed> k) {
    std::stable_sort(k.begin(), k.end(),
                     [](const Keyed& a, const Keyed& b) { return a.key.finish > b.key.finish; });
    return tasksOf(k);
}

// An invalid colour is passed on as an empty string, because QColor would otherwise name it
// "#000000" and it could not be told from real black.
QVariantList pillsVariant(const QList<TasksModel::Pill>& pills) {
    QVariantList out;
    for (const auto& p : pills)
        out << QVariantMap{
            {QStringLiteral("label"), p.label},
            {QStringLiteral("color"), p.color.isValid() ? p.color.name() : QString()}};
    return out;
}

}  // namespace

// Can be true for a list that is not empty: tasks finished before today belong to no section. The
// limit on upcoming tasks does not matter here, as it never cuts them down to none.
bool TasksModel::TodaySections::empty() const {
    return overdue.empty() && today.empty() && upcoming.empty() && noDate.empty() &&
           doneToday.empty();
}

TasksModel::TasksModel(QObject* parent) : RecordListModel(parent) {
    follow(tasksRepoProvider().notifier());
    follow(projectsRepoProvider().notifier());
    connect(&ui().taskFilter(), &TaskFilterController::changed, this, &TasksModel::refresh);
    // Today's and the overdue tasks move when the day turns while the screen is open.
    connect(&ui().taskDay(), &TaskDay::turned, this, &TasksModel::refresh);
    // The connections above only report later changes, so the first rows are built here.
    refresh();
}

// A value outside 0 to 2, such as 3, is ignored without a signal. While a board status is set the
// view does not affect the rows.
void TasksModel::setView(int view) {
    if (view == view_ || view < Today || view > All) return;
    view_ = view;
    emit viewChanged();
    refresh();
}

QString TasksModel::boardStatus() const {
    return boardStatus_ ? TaskWords::statusName(*boardStatus_) : QString();
}

// A name that statusFromName() cannot read leaves no status, which returns the model to the view's
// list. The parsed values are compared, so two unreadable names in a row cause no second refresh.
void TasksModel::setBoardStatus(const QString& status) {
    const auto next = TaskWords::statusFromName(status);
    if (next == boardStatus_) return;
    boardStatus_ = next;
    emit viewChanged();
    refresh();
}

QStringList TasksModel::searchFields(const TaskItem& t, const QString& projectTitle) {
    QStringList fields{t.title, t.note, projectTitle, TaskWords::statusLabel(t.status),
                       TaskWords::priorityLabel(t.priority)};
    for (const ChecklistItem& i : t.checklist) fields << i.text;
    return fields;
}

// Searches without the cache, joining the fields for each task on the spot; found() is the cached
// counterpart. The pointers lead into `tasks`, which must outlive the result.
std::vector<const TaskItem*> TasksModel::searched(const std::vector<TaskItem>& tasks,
                                                  const QString& searchText) {
    const SearchQuery query(searchText);
    std::vector<const TaskItem*> out;
    out.reserve(tasks.size());
    if (query.isEmpty()) {
        for (const TaskItem& t : tasks) out.push_back(&t);
        return out;
    }
    const auto projects = projectsRepoProvider().items();
    for (const TaskItem& t : tasks) {
        const Project* p = findByUuid(*projects, t.projectUuid);
        if (query.matches(searchFields(t, p ? p->title : QString()))) out.push_back(&t);
    }
    return out;
}

std::vector<const TaskItem*> TasksModel::filtered(const std::vector<const TaskItem*>& tasks,
                                                  const TaskFilter& filter,
                                                  const std::vector<Project>& projects) {
    // The default filter lets the whole list through, so the client lookup is not built for it.
    if (filter == TaskFilter{}) return tasks;
    // Taken once before the loop, so every task is measured against the same range.
    const auto range = filter.range();
    const auto clientOf = TaskFilter::clientLookup(projects);
    std::vector<const TaskItem*> out;
    for (const TaskItem* t : tasks)
        if (filter.matches(*t, range, clientOf)) out.push_back(t);
    return out;
}

// Sections go by day, not by hour: at 15:00 a task due at 09:00 the same day is still under today,
// and one due at 23:59 the day before is overdue. A due time equal to `tomorrow` already counts as
// upcoming.
TasksModel::TodaySections TasksModel::todaySections(const std::vector<const TaskItem*>& tasks,
                                                    const QDateTime& now) {
    const qint64 today = QDateTime(now.date(), QTime(0, 0)).toMSecsSinceEpoch();
    const qint64 tomorrow =
        QDateTime(now.date(), QTime(0, 0)).addSecs(24 * 3600).toMSecsSinceEpoch();
    std::vector<Keyed> overdue, due, upcoming, noDate;
    TodaySections s;
    for (const TaskItem* t : tasks) {
        const SortKey k = keyOf(t);
        if (t->status == TaskStatus::done) {
            // A done task leaves the loop here whether or not it is listed, so an old due date
            // cannot make it overdue. Those finished today keep their list order.
            if (t->doneAt && k.done >= today) s.doneToday.push_back(t);
            continue;
        }
        // Tests the date itself, because the key of an undated task holds the year 2100 and would
        // put it under upcoming.
        if (!t->dueAt)
            noDate.push_back({t, k});
        else if (k.due < today)
            overdue.push_back({t, k});
        else if (k.due < tomorrow)
            due.push_back({t, k});
        else
            upcoming.push_back({t, k});
    }
    s.overdue = workSorted(std::move(overdue));
    s.today = workSorted(std::move(due));
    s.noDate = workSorted(std::move(noDate));
    // Only the first few are wanted: a partial sort keeps a keystroke cheap on a long list; list
    // order breaks ties, as the stable sort does.
    const std::size_t keep = std::min<std::size_t>(kUpcomingLimit, upcoming.size());
    // `keep` never exceeds the size, so the middle iterator stays in range: 25 upcoming tasks give
    // 10, and 3 give 3.
    std::partial_sort(upcoming.begin(), upcoming.begin() + std::ptrdiff_t(keep), upcoming.end(),
                      [](const Keyed& a, const Keyed& b) {
                          if (workBefore(a, b)) return true;
                          if (workBefore(b, a)) return false;
                          // Address order equals list order only while the tasks lie in one array,
                          // as those of the repository's list do.
                          return std::less<const TaskItem*>()(a.task, b.task);
                      });
    // What follows the first `keep` elements is in no particular order and must be dropped.
    upcoming.resize(keep);
    s.upcoming = tasksOf(upcoming);
    return s;
}

TasksModel::AllSections TasksModel::allSections(const std::vector<const TaskItem*>& tasks) {
    std::vector<Keyed> open, done;
    for (const Keyed& k : keyed(tasks))
        (k.task->status == TaskStatus::done ? done : open).push_back(k);
    return {workSorted(std::move(open)), finishSorted(std::move(done))};
}

// Uses the same orders as allSections(): newest finish first for done tasks, work order for the
// rest.
std::vector<const TaskItem*> TasksModel::column(const std::vector<const TaskItem*>& tasks,
                                                TaskStatus status) {
    std::vector<const TaskItem*> mine;
    for (const TaskItem* t : tasks)
        if (t->status == status) mine.push_back(t);
    return status == TaskStatus::done ? finishSorted(keyed(mine)) : workSorted(keyed(mine));
}

QList<TasksModel::Pill> TasksModel::stats(const std::vector<const TaskItem*>& tasks,
                                          const QColor& primary) {
    // isOverdue's rule, on the cached instants.
    const qint64 today = QDateTime(Clock::now().date(), QTime(0, 0)).toMSecsSinceEpoch();
    // The enum values index these arrays, so both enums must stay within 0 to 3; a fifth status or
    // priority needs a larger array.
    std::array<int, 4> byStatus{}, byPriority{};
    int overdue = 0;
    for (const TaskItem* t : tasks) {
        ++byStatus[std::size_t(t->status)];
        if (t->status != TaskStatus::done && t->dueAt && keyOf(t).due < today) ++overdue;
        // Priorities count open tasks only: of 5 tasks with 2 done, the status counts add up to 5
        // and the priority counts to 3.
        if (t->status != TaskStatus::done) ++byPriority[std::size_t(t->priority)];
    }
    QList<Pill> out;
    const auto add = [&](const QString& label, int count, const QColor& color) {
        if (count > 0) out << Pill{label + QStringLiteral(": ") + Formats::number(count), color};
    };
    for (TaskStatus s :
         {TaskStatus::todo, TaskStatus::doing, TaskStatus::blocked, TaskStatus::done})
        add(TaskWords::statusLabel(s), byStatus[std::size_t(s)], TaskWords::statusColor(s));
    add(tr_(QStringLiteral("tasks.overdue_section")), overdue, primary);
    for (TaskPriority p :
         {TaskPriority::low, TaskPriority::medium, TaskPriority::high, TaskPriority::urgent})
        add(TaskWords::priorityLabel(p), byPriority[std::size_t(p)], TaskWords::priorityColor(p));
    return out;
}

// Returns bare pointers into the repository's list. A caller that keeps them while the list may be
// replaced has to hold items() itself, as exportContents() does.
std::vector<const TaskItem*> TasksModel::shown() const {
    return filtered(found(tasksRepoProvider().items()), ui().taskFilter().value(),
                    projectsRepoProvider().items()->items());
}

std::vector<const TaskItem*> TasksModel::found(const RecordListPtr<TaskItem>& tasks) const {
    const SearchQuery query(searchText());
    std::vector<const TaskItem*> out;
    out.reserve(std::size_t(tasks->size()));
    if (query.isEmpty()) {
        for (const TaskItem& t : *tasks) out.push_back(&t);
        return out;
    }
    const std::vector<QString>& hay = haystacksFor(tasks);
    const auto& items = tasks->items();
    // Both arrays follow the list's order, so one index finds a task and its text.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (query.matchesHaystack(hay[i])) out.push_back(&items[i]);
    return out;
}

// The rows built in collect() give their three values in this same order: kind, header text,
// pills.
QHash<int, QByteArray> TasksModel::recordRoles() const {
    return {{KindRole, "kind"}, {HeaderTextRole, "headerText"}, {PillsRole, "pills"}};
}

std::vector<RecordListModel::Row> TasksModel::collect(int& total) const {
    // The tasks the rows point into stay alive as long as the repository's list does; the rows
    // keep only uuids, so nothing outlives it.
    const auto tasks = tasksRepoProvider().items();
    total = int(tasks->size());
    prepareKeys(tasks);
    // Joined here, when the list changes, rather than at the first keystroke after it.
    haystacksFor(tasks);
    const std::vector<const TaskItem*> kept = found(tasks);
    const std::vector<const TaskItem*> list =
        filtered(kept, ui().taskFilter().value(), projectsRepoProvider().items()->items());
    // At most one of these two is true here. If 50 tasks exist and the search finds none, it is
    // the first; if it finds 8 and the filter drops them all, the second. With no tasks at all
    // both are false.
    searchNoMatch_ = total > 0 && kept.empty();
    filterNoMatch_ = !kept.empty() && list.empty();
    // Counted before sectioning, so the today view can show fewer tasks than this: upcoming ones
    // are cut at the limit and older done ones are left out.
    shownCount_ = int(list.size());

    std::vector<Row> rows;
    // One shared value list for every task row: a copy is a reference count, and the refresh
    // compares shared lists without looking inside.
    const QVariantList taskValues{QStringLiteral("task"), QString(), QVariantList()};
    rows.reserve(list.size() + 8);
    const auto addTasks = [&rows, &taskValues](const std::vector<const TaskItem*>& ts) {
        for (const TaskItem* t : ts) rows.push_back({t->uuid, taskValues});
    };
    const auto addHeader = [&rows](const QString& id, const QString& key, std::size_t count) {
        if (count == 0) return;
        rows.push_back(
            {QStringLiteral("header-") + id, {QStringLiteral("header"), tr_(key), QVariantList()}});
    };

    // A set board status takes precedence over the view.
    if (boardStatus_) {
        addTasks(column(list, *boardStatus_));
        return rows;
    }
    // The board view gets no rows from this model, though the count and flags above are already up
    // to date.
    if (view_ == Board || list.empty()) return rows;
    if (view_ == Today) {
        const TodaySections s = todaySections(list, Clock::now());
        if (s.empty()) {
            // Tasks passed the filter but none belongs to a section, for example when all were
            // finished before today. The flag is raised so the screen can tell this from having no
            // tasks.
            filterNoMatch_ = true;
            return rows;
        }
        // The order here is the order on screen. Each id also forms the header's row id and its
        // text key: "no_date" gives "header-no_date" and "tasks.no_date_section".
        const std::pair<const char*, const std::vector<const TaskItem*>*> parts[] = {
            {"overdue", &s.overdue},
            {"today", &s.today},
            {"upcoming", &s.upcoming},
            {"no_date", &s.noDate},
            {"done", &s.doneToday}};
        for (const auto& [id, ts] : parts) {
            addHeader(QString::fromLatin1(id),
                      QStringLiteral("tasks.%1_section").arg(QLatin1String(id)), ts->size());
            addTasks(*ts);
        }
        return rows;
    }
    // The invalid colour reaches QML as an empty string for the overdue pill.
    const QList<Pill> pills = stats(list, QColor());
    if (!pills.isEmpty())
        rows.push_back({kStatsKey, {QStringLiteral("stats"), QString(), pillsVariant(pills)}});
    const AllSections s = allSections(list);
    addTasks(s.open);
    addHeader(QStringLiteral("done"), QStringLiteral("tasks.done_section"), s.done.size());
    addTasks(s.done);
    return rows;
}

TaskExport::Contents TasksModel::exportContents(TaskDoneChoice choice) const {
    // Kept in locals for the whole call, because the references handed on below lead into these
    // lists.
    const auto projects = projectsRepoProvider().items();
    const auto clients = clientsRepoProvider().items();
    const auto entries = timeEntriesRepoProvider().items();
    const auto tasks = tasksRepoProvider().items();  // keeps the pointers of shown() alive
    return TaskExport::contents(shown(), choice, ui().taskFilter().value(),
                                {projects->items(), clients->items(), entries->items()});
}

void TasksModel::exportAs(QQuickItem* context, const QString& format, int doneChoice) {
    // A choice outside the range becomes 0, all tasks, so the cast below yields a known value.
    if (doneChoice < 0 || doneChoice > 2) doneChoice = 0;
    const TaskDoneChoice choice = TaskDoneChoice(doneChoice);
    // A format that is neither a CSV style nor "pdf" does nothing. The PDF branch returns at its
    // first suspension and finishes later on its own.
    if (const auto style = Exports::csvStyleFor(format))
        ui().exports().exportCsv(context, TaskExport::fileName(QStringLiteral("csv")),
                                 QList<CsvSection>{TaskExport::csvSection(exportContents(choice))},
                                 *style);
    else if (format == QLatin1String("pdf"))
        exportPdf(context, exportContents(choice));
}

// `contents` is taken by value so that it lives in the coroutine's frame across the dialog.
// `context` is a plain pointer and is used only before the suspension.
QCoro::Task<void> TasksModel::exportPdf(QQuickItem* context, TaskExport::Contents contents) {
    // The target may be destroyed while the dialog is open; the QPointer then turns null, which is
    // why it is tested again before each later use.
    QPointer<SnackTarget> host = ui().snackHost().capture(context);
    if (host) {
        // Keeps the QML engine's garbage collector from deleting the target while the coroutine
        // still needs it. The deleteLater() at the end is the counterpart.
        QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
        host->show(tr_(QStringLiteral("reports.pdf_building")), {}, {}, 4000);
    }
    const QString name = TaskExport::fileName(QStringLiteral("pdf"));
    // exportAs() drops the returned task, so an exception that got out would reach nobody. Both
    // handlers set this flag instead, and the message is shown in one place.
    bool failed = false;
    try {
        const PdfKit kit = PdfKit::load(Formats::isFa(), Formats::language());
        const PdfDocument document = TaskExport::document(contents, kit);
        const std::optional<QString> path = co_await fileDialogsProvider().chooseSavePath(name);
        // The hook has to return its path at once and cannot await, so the choice is made
        // beforehand and captured.
        const PdfShareHooks hooks{
            [path](const QString&) { return path; },
            [](const QString& saved) { fileDialogsProvider().openDocument(saved); }};
        PdfKit::share(document, name, hooks);
    } catch (const std::exception& e) {
        qDebug().noquote() << "tasks PDF export failed: " + QString::fromUtf8(e.what()) + "\n" +
                                  QStringLiteral("(no stack)");
        failed = true;
    } catch (...) {
        qDebug().noquote() << "tasks PDF export failed: unknown error\n(no stack)";
        failed = true;
    }
    if (host && failed) host->show(tr_(QStringLiteral("reports.pdf_failed")), {}, {}, 4000);
    if (host) host->deleteLater();
}
