/*
 * Applies a task's status change to the store, with haptic feedback. setTaskStatus looks up the
 * task and status by name, hands both to apply, and turns a std::exception into a translation key.
 */
#include "task_actions.h"

#include "repos/repos.h"
#include "task_vocabulary.h"
#include "ui_context.h"
#include "utils/clock.h"
#include "utils/haptics.h"

#include <QDebug>

namespace TaskStatusChange {

Result apply(const TaskItem& task, TaskStatus status) {
    const bool becomesDone = status == TaskStatus::done && task.status != TaskStatus::done;
    TaskItem::Changes c;
    c.status = status;
    // A task already done keeps its time: finished Monday and saved as done again on Friday, it
    // still says Monday.
    if (status == TaskStatus::done)
        c.doneAt = task.doneAt.value_or(Clock::now());
    else
        c.clearDoneAt = true;
    Result r{task.copyWith(c), std::nullopt};
    auto& repo = tasksRepoProvider();
    repo.save(r.saved);
    if (becomesDone) {
        Haptics::success();
        if (task.repeat != TaskRepeat::none) {
            // Built from the saved copy, so the next occurrence derives from the task in its done
            // state.
            r.next = r.saved.nextOccurrence(newUuid());
            repo.save(*r.next);
        }
    } else if (status != task.status) {
        Haptics::tick();
    }
    return r;
}

}  // namespace TaskStatusChange

TaskActions* TaskActions::create(QQmlEngine*, QJSEngine*) {
    TaskActions* one = &ui().taskActions();
    // Without this the QML engine would take ownership of the returned object and delete it,
    // though ui() still hands it out.
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

QString TaskActions::setTaskStatus(const QString& taskUuid, const QString& status) {
    const auto s = TaskWords::statusFromName(status);
    const auto task = tasksRepoProvider().byUuid(taskUuid);
    if (!s || !task) return QStringLiteral("common.error_failed");
    try {
        TaskStatusChange::apply(*task, *s);
    } catch (const std::exception& e) {
        qDebug().noquote() << "task status change failed: " + QString::fromUtf8(e.what());
        return QStringLiteral("common.error_failed");
    }
    return {};
}
