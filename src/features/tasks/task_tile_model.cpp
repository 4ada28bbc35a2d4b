/*
 * Gathers what one task's tile shows into a Values snapshot and signals when that snapshot differs
 * from the last. Changes in the repositories, language, day or timer, and a new uuid, lead to
 * update(), which looks up the task, its project and its tracked seconds and passes them to
 * values() for wording and arithmetic. While the timer runs on this task, followTick() also has
 * each tick call update().
 */
#include "task_tile_model.h"

#include "app_context.h"
#include "repos/repos.h"
#include "task_day.h"
#include "task_vocabulary.h"
#include "timer/timer_controller.h"
#include "ui_context.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <algorithm>

TaskTileModel::TaskTileModel(QObject* parent) : QObject(parent) {
    connect(tasksRepoProvider().notifier(), &RepoNotifier::changed, this, &TaskTileModel::update);
    connect(projectsRepoProvider().notifier(), &RepoNotifier::changed, this, &TaskTileModel::update);
    connect(timeEntriesRepoProvider().notifier(), &RepoNotifier::changed, this, &TaskTileModel::update);
    connect(&Localization::instance(), &Localization::languageChanged, this, &TaskTileModel::update);
    // "Overdue" and the due text depend on the day.
    connect(&ui().taskDay(), &TaskDay::turned, this, &TaskTileModel::update);
    // Without an app context no timer is connected, and update() then treats the timer as off.
    if (AppContext::instance())
        connect(&app().timer(), &TimerController::changed, this, &TaskTileModel::update);
}

// The uuid must be stored before update() looks the task up. Handlers of taskUuidChanged still see
// the previous task's values.
void TaskTileModel::setTaskUuid(const QString& uuid) {
    if (uuid == taskUuid_) return;
    taskUuid_ = uuid;
    emit taskUuidChanged();
    update();
}

TaskTileModel::Values TaskTileModel::values(const TaskItem& t,
                                            const std::optional<QString>& projectTitle,
                                            qint64 entrySeconds, TimerState timer,
                                            qint64 timerSeconds) {
    Values v;
    v.exists = true;
    v.title = t.title;
    v.done = t.status == TaskStatus::done;
    v.status = TaskWords::statusName(t.status);
    v.statusLabel = TaskWords::statusLabel(t.status);
    v.statusColor = TaskWords::statusColor(t.status);
    v.priorityLabel = TaskWords::priorityLabel(t.priority);
    v.priorityColor = TaskWords::priorityColor(t.priority);
    // A project uuid without a title leaves both project fields at their defaults.
    if (projectTitle) {
        v.projectUuid = t.projectUuid.value_or(QString());
        v.projectTitle = *projectTitle;
    }
    if (t.dueAt) v.dueText = Formats::shortDate(*t.dueAt);
    v.overdue = t.isOverdue();
    v.repeats = t.repeat != TaskRepeat::none;
    if (!t.checklist.isEmpty()) {
        const auto ticked = std::count_if(t.checklist.begin(), t.checklist.end(),
                                          [](const ChecklistItem& i) { return i.done; });
        v.checklistText = Formats::faDigitsIfFa(QStringLiteral("%1/%2").arg(ticked).arg(t.checklist.size())) +
                          QStringLiteral(" ✓");
    }
    v.attachmentCount = int(t.attachments.size());

    // A paused timer counts too, so its seconds stay in the total and the action stays "stop".
    v.timerOnThis = timer != TimerState::Off;
    // With 3000 s of entries and 900 s on the timer, tracked is 3900 s; against a 60 minute
    // estimate (3600 s) that is over. Exactly 3600 s is not.
    v.tracked = entrySeconds + (v.timerOnThis ? timerSeconds : 0);
    const bool estimated = t.estimateMinutes >= 1;
    const qint64 estimateSeconds = t.estimateMinutes * 60;
    v.overEstimate = estimated && v.tracked > estimateSeconds;
    v.showTime = v.tracked > 0 || estimated;
    v.timeText = Formats::duration(v.tracked);
    if (estimated) v.timeText += QStringLiteral(" / ") + Formats::duration(estimateSeconds);
    v.timeTone = v.overEstimate ? QStringLiteral("error")
                 : v.timerOnThis ? QStringLiteral("primary")
                                 : QStringLiteral("muted");
    v.timerGlyph = timer == TimerState::Off      ? QStringLiteral("timer")
                   : timer == TimerState::Paused ? QStringLiteral("pause")
                                                 : QStringLiteral("play");
    v.showBar = estimated && !v.done;
    // The estimated check also prevents a division by zero. 1800 s of 3600 s gives 0.5, and 3900 s
    // is capped at 1.
    v.barValue = estimated ? std::clamp(qreal(v.tracked) / qreal(estimateSeconds), 0.0, 1.0) : 0;
    // Stopping comes first, so a done task can still end its timer. Starting needs an open task
    // with a found project.
    if (v.timerOnThis)
        v.timerAction = QStringLiteral("stop");
    else if (!v.done && projectTitle)
        v.timerAction = QStringLiteral("start");
    return v;
}

void TaskTileModel::update() {
    Values next;
    bool running = false;
    // If no task matches, next keeps its defaults and the tick is dropped.
    if (const auto t = tasksRepoProvider().byUuid(taskUuid_)) {
        const auto projects = projectsRepoProvider().items();
        const Project* p = findByUuid(*projects, t->projectUuid);
        TimerState state = TimerState::Off;
        qint64 timerSeconds = 0;
        if (AppContext::instance()) {
            const TimerController& timer = app().timer();
            if (timer.active() && timer.taskUuid() == t->uuid) {
                state = timer.running() ? TimerState::Running : TimerState::Paused;
                timerSeconds = timer.elapsedSeconds();
            }
        }
        running = state == TimerState::Running;
        next = values(*t, p ? std::optional<QString>(p->title) : std::nullopt,
                      TaskWords::trackedByTask()->value(t->uuid), state, timerSeconds);
    }
    // Runs before the equality check, so the subscription follows the timer even when the shown
    // values stay the same.
    followTick(running);
    if (next == v_) return;
    v_ = next;
    emit changed();
}

// tick_ doubles as the on/off state, which prevents a second connection. Turning on uses app(),
// which holds because running is set only when a context exists.
void TaskTileModel::followTick(bool on) {
    if (on == bool(tick_)) return;
    if (on)
        tick_ = connect(&app().timerTick(), &TimerTick::tick, this, &TaskTileModel::update);
    else
        disconnect(tick_), tick_ = {};
}
