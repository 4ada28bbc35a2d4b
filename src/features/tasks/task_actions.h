#pragma once

#include "models/task_item.h"

#include <QObject>
#include <QQmlEngine>

#include <optional>

// The one status change of a task, shared by the tile's checkbox and menu, the board's drop
// and the task form.
namespace TaskStatusChange {

struct Result {
    TaskItem saved;
    std::optional<TaskItem> next;  // the next occurrence, when a repeating task became done
};

// Saves the task with the new status (also when it is the same): done_at kept or set to now
// when done, cleared otherwise. A task that becomes done plays the success pulse and, when it
// repeats, gets its next occurrence under a new uuid; any other change of status plays a tick.
// A store failure reaches the caller with nothing saved.
Result apply(const TaskItem& task, TaskStatus status);

}  // namespace TaskStatusChange

class TaskActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TaskActions(QObject* parent) : QObject(parent) {}  // no default: QML uses create()
    static TaskActions* create(QQmlEngine*, QJSEngine*);

    // "" when saved, else the translation key of the failure (a task that is gone, a store
    // that refused the write).
    Q_INVOKABLE QString setTaskStatus(const QString& taskUuid, const QString& status);

    // While a board card is carried, Escape belongs to the drag (it cancels it) and not to the
    // shell's back key.
    Q_PROPERTY(
        bool boardDragging READ boardDragging WRITE setBoardDragging NOTIFY boardDraggingChanged)
    bool boardDragging() const { return boardDragging_; }
    void setBoardDragging(bool on) {
        if (on == boardDragging_) return;
        boardDragging_ = on;
        emit boardDraggingChanged();
    }

signals:
    void boardDraggingChanged();

private:
    bool boardDragging_ = false;
};
