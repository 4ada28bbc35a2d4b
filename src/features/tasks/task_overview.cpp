/*
 * Turns the current inputs of a task into display-ready pills, facts and recent sessions for QML.
 * Changes to the inputs, projects, time entries, language or timer all lead to update(), which
 * assembles a temporary TaskItem, adds the project title and timer seconds, and passes them to
 * build(). The result replaces c_ as a whole before changed() is emitted, and the list getters
 * only convert it to maps. While this task's timer runs, a tick connection repeats the cycle.
 */
#include "task_overview.h"

#include "app_context.h"
#include "repos/repos.h"
#include "task_vocabulary.h"
#include "timer/timer_controller.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <algorithm>

TaskOverview::TaskOverview(QObject* parent) : QObject(parent) {
    connect(this, &TaskOverview::inputChanged, this, &TaskOverview::update);
    connect(projectsRepoProvider().notifier(), &RepoNotifier::changed, this, &TaskOverview::update);
    connect(timeEntriesRepoProvider().notifier(), &RepoNotifier::changed, this, &TaskOverview::update);
    connect(&Localization::instance(), &Localization::languageChanged, this, &TaskOverview::update);
    // Without an application context there is no timer to follow. The test is made once, so the
    // context must exist before this object for timer changes to arrive.
    if (AppContext::instance())
        connect(&app().timer(), &TimerController::changed, this, &TaskOverview::update);
    // Fills the contents once, so the getters have something to return before the first signal.
    update();
}

TaskOverview::Contents TaskOverview::build(const TaskItem& t, const std::optional<QString>& projectTitle,
                                           const std::vector<TimeEntry>& entries, qint64 timerSeconds) {
    Contents c;
    // update() trims the title, so one made of spaces also gets the placeholder.
    c.title = t.title.isEmpty() ? tr_(QStringLiteral("tasks.untitled")) : t.title;
    c.pills << std::pair{TaskWords::statusLabel(t.status), TaskWords::statusColor(t.status)}
            << std::pair{TaskWords::priorityLabel(t.priority), TaskWords::priorityColor(t.priority)};
    // The invalid color marks a pill without its own color; pills() passes it on as an empty
    // string.
    if (t.repeat != TaskRepeat::none) c.pills << std::pair{tr_(TaskWords::repeatKey(t.repeat)), QColor()};

    std::vector<const TimeEntry*> mine;
    // Starts from the running time, then adds the recorded entries: a timer at 120 s with entries
    // of 600 s and 300 s gives 1020 s.
    qint64 tracked = timerSeconds;
    // The comma keeps both actions under the if. An entry without a task never equals the uuid,
    // and the pointers refer into the caller's vector, so they must not outlive this call.
    for (const TimeEntry& e : entries)
        if (e.taskUuid == t.uuid) mine.push_back(&e), tracked += e.durationSeconds;

    c.facts << Fact{QStringLiteral("folder"), QStringLiteral("tasks.project"),
                    projectTitle.value_or(tr_(QStringLiteral("tasks.no_project"))), false};
    c.facts << Fact{QStringLiteral("calendar"), QStringLiteral("tasks.due"),
                    t.dueAt ? Formats::date(*t.dueAt) : tr_(QStringLiteral("common.none")), t.isOverdue()};
    // Formats::duration() takes seconds, so 90 minutes are passed as 5400.
    if (t.estimateMinutes >= 1)
        c.facts << Fact{QStringLiteral("schedule"), QStringLiteral("tasks.estimate"),
                        Formats::duration(t.estimateMinutes * 60), false};
    if (tracked > 0)
        c.facts << Fact{QStringLiteral("timer"), QStringLiteral("tasks.tracked_time"), Formats::duration(tracked), false};

    if (!t.checklist.isEmpty()) {
        const auto ticked = std::count_if(t.checklist.begin(), t.checklist.end(),
                                          [](const ChecklistItem& i) { return i.done; });
        c.checklistLabel = tr_(QStringLiteral("tasks.checklist")) + Formats::dot() +
                           Formats::faDigitsIfFa(QStringLiteral("%1/%2").arg(ticked).arg(t.checklist.size()));
    }
    if (!mine.empty()) {
        // Counts every matching entry, though the list below stops at kSessions. A running timer
        // adds to the tracked time but not to this count.
        c.sessionsLabel = tr_(QStringLiteral("tasks.time_sessions"),
                              {{QStringLiteral("count"), Formats::number(qint64(mine.size()))}});
        // Sorting must come before the cut below, or the sessions kept would not be the newest.
        std::stable_sort(mine.begin(), mine.end(),
                         [](const TimeEntry* a, const TimeEntry* b) { return a->startedAt > b->startedAt; });
        for (std::size_t i = 0; i < mine.size() && i < std::size_t(kSessions); ++i)
            c.sessions << Session{Formats::date(mine[i]->startedAt), mine[i]->note,
                                  Formats::duration(mine[i]->durationSeconds)};
    }
    return c;
}

void TaskOverview::update() {
    // A throwaway task that carries the inputs to build(); it is not saved.
    TaskItem draft(uuid_);
    draft.title = title_.trimmed();
    if (!projectUuid_.isEmpty()) draft.projectUuid = projectUuid_;
    // A name that matches nothing leaves the priority TaskItem starts with.
    for (std::size_t i = 0; i < kTaskPriorityNames.size(); ++i)
        if (priority_ == QLatin1String(kTaskPriorityNames[i])) draft.priority = TaskPriority(i);
    draft.status = TaskWords::statusFromName(status_).value_or(TaskStatus::todo);
    for (std::size_t i = 0; i < kTaskRepeatNames.size(); ++i)
        if (repeat_ == QLatin1String(kTaskRepeatNames[i])) draft.repeat = TaskRepeat(i);
    // A null from QML can arrive as a valid variant holding null, so both tests are needed.
    if (dueAt_.isValid() && !dueAt_.isNull()) draft.dueAt = dueAt_.toDateTime();
    draft.estimateMinutes = estimateMinutes_;
    draft.note = note_.trimmed();
    for (const QVariant& v : checklist_) {
        const QVariantMap m = v.toMap();
        draft.checklist << ChecklistItem{m.value(QStringLiteral("t")).toString(), m.value(QStringLiteral("d")).toBool()};
    }

    // Null when no project is set or it no longer exists; build() then shows the "no project"
    // text.
    const Project* p = findByUuid(*projectsRepoProvider().items(), draft.projectUuid);
    qint64 timerSeconds = 0;
    bool running = false;
    if (AppContext::instance() && !uuid_.isEmpty()) {
        const TimerController& timer = app().timer();
        // An active timer that is not running still contributes its elapsed seconds, but needs no
        // ticks.
        if (timer.active() && timer.taskUuid() == uuid_) {
            timerSeconds = timer.elapsedSeconds();
            running = timer.running();
        }
    }
    c_ = build(draft, p ? std::optional<QString>(p->title) : std::nullopt,
               timeEntriesRepoProvider().items()->items(), timerSeconds);
    // update() runs on every tick, so it connects or disconnects only when the running state
    // differs from the connection held. Connecting each time would multiply the calls.
    if (running != bool(tick_)) {
        if (running)
            tick_ = connect(&app().timerTick(), &TimerTick::tick, this, &TaskOverview::update);
        else
            disconnect(tick_), tick_ = {};
    }
    emit changed();
}

QVariantList TaskOverview::pills() const {
    QVariantList out;
    for (const auto& [label, color] : c_.pills)
        out << QVariantMap{{QStringLiteral("label"), label},
                           {QStringLiteral("color"), color.isValid() ? color.name() : QString()}};
    return out;
}

QVariantList TaskOverview::facts() const {
    QVariantList out;
    for (const Fact& f : c_.facts)
        out << QVariantMap{{QStringLiteral("glyph"), f.glyph},
                           {QStringLiteral("label"), tr_(f.labelKey)},
                           {QStringLiteral("value"), f.value},
                           {QStringLiteral("tone"), f.overdue ? QStringLiteral("overdue") : QString()}};
    return out;
}

QVariantList TaskOverview::sessions() const {
    QVariantList out;
    for (const Session& s : c_.sessions)
        out << QVariantMap{{QStringLiteral("date"), s.date},
                           {QStringLiteral("note"), s.note.isEmpty() ? tr_(QStringLiteral("timer.no_note")) : s.note},
                           {QStringLiteral("hasNote"), !s.note.isEmpty()},
                           {QStringLiteral("duration"), s.duration}};
    return out;
}
