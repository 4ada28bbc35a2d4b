#pragma once

#include "models/task_item.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class TimeEntry;

// The words, colours and orders every task screen uses.
namespace TaskWords {

QString statusName(TaskStatus s);
std::optional<TaskStatus> statusFromName(const QString& name);
QString statusKey(TaskStatus s);  // "tasks.status_…"
QString statusLabel(TaskStatus s);
QColor statusColor(TaskStatus s);
QString priorityName(TaskPriority p);
QString priorityKey(TaskPriority p);  // "tasks.priority_…"
QString priorityLabel(TaskPriority p);
QColor priorityColor(TaskPriority p);
QString repeatKey(TaskRepeat r);      // "tasks.repeat_…"

// urgent 0, high 1, medium 2, low 3.
int priorityRank(TaskPriority p);
// Work order: priority rank, then due time, an undated task counting as 1 January 2100.
bool workBefore(const TaskItem& a, const TaskItem& b);
// Finish order: newest finish first; the finish time is done_at, else created_at.
bool finishBefore(const TaskItem& a, const TaskItem& b);
void sortWork(std::vector<const TaskItem*>& tasks);
void sortFinish(std::vector<const TaskItem*>& tasks);

// Seconds of time entries per task uuid, kept while the entries list stays the same.
std::shared_ptr<const QHash<QString, qint64>> trackedByTask();
qint64 trackedSeconds(const std::vector<TimeEntry>& entries, const QString& taskUuid);

}  // namespace TaskWords

// The same for QML: labels and colours of statuses and priorities.
class TaskVocabulary : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString statusLabel(const QString& status) const;
    Q_INVOKABLE QColor statusColor(const QString& status) const;
    // The four statuses in their order: [{ value, label, color }].
    Q_INVOKABLE QVariantList statuses() const;
};
