/*
 * Maps task statuses, priorities and repeats to their stored names, translation keys, labels and
 * colours, and defines the two orders in which tasks are listed. Labels are built in steps, from
 * enum to name to key to translated text, so the name tables and the translation keys have to
 * agree. It also sums tracked time per task, with a cache shared by its callers. TaskVocabulary
 * offers the status part to QML by name.
 */
#include "task_vocabulary.h"

#include "models/time_entry.h"
#include "repos/repos.h"
#include "utils/localization.h"

#include <algorithm>

namespace TaskWords {

namespace {
const QDateTime& undatedDue() {
    static const QDateTime d(QDate(2100, 1, 1), QTime(0, 0));
    return d;
}
}  // namespace

QString statusName(TaskStatus s) {
    // The enum value is the index into the name table, so the table must keep the enum's order;
    // statusFromName() relies on the same match in the other direction.
    return QString::fromLatin1(kTaskStatusNames[std::size_t(s)]);
}

std::optional<TaskStatus> statusFromName(const QString& name) {
    for (std::size_t i = 0; i < kTaskStatusNames.size(); ++i)
        if (name == QLatin1String(kTaskStatusNames[i])) return TaskStatus(i);
    return std::nullopt;
}

QString statusKey(TaskStatus s) {
    return QStringLiteral("tasks.status_") + statusName(s);
}

QString statusLabel(TaskStatus s) {
    return tr_(statusKey(s));
}

QColor statusColor(TaskStatus s) {
    switch (s) {
        case TaskStatus::todo: return QColor(0x64, 0x74, 0x8B);
        case TaskStatus::doing: return QColor(0x3B, 0x82, 0xF6);
        case TaskStatus::blocked: return QColor(0xF5, 0x9E, 0x0B);
        case TaskStatus::done: return QColor(0x1D, 0xB9, 0x54);
    }
    return {};
}

QString priorityName(TaskPriority p) {
    return QString::fromLatin1(kTaskPriorityNames[std::size_t(p)]);
}

QString priorityKey(TaskPriority p) {
    return QStringLiteral("tasks.priority_") + priorityName(p);
}

QString priorityLabel(TaskPriority p) {
    return tr_(priorityKey(p));
}

QColor priorityColor(TaskPriority p) {
    switch (p) {
        case TaskPriority::low: return QColor(0x64, 0x74, 0x8B);
        case TaskPriority::medium: return QColor(0x3B, 0x82, 0xF6);
        case TaskPriority::high: return QColor(0xF5, 0x9E, 0x0B);
        case TaskPriority::urgent: return QColor(0xD9, 0x04, 0x29);
    }
    return {};
}

QString repeatKey(TaskRepeat r) {
    return QStringLiteral("tasks.repeat_") + QString::fromLatin1(kTaskRepeatNames[std::size_t(r)]);
}

int priorityRank(TaskPriority p) {
    // Relies on low being 0 and urgent 3 in the enum: high is 2 and gets rank 1. Inserting a
    // priority shifts the ranks.
    return 3 - int(p);
}

bool workBefore(const TaskItem& a, const TaskItem& b) {
    // Priority outweighs the date: a high task without a due time comes before a medium one due
    // today.
    const int ra = priorityRank(a.priority), rb = priorityRank(b.priority);
    if (ra != rb) return ra < rb;
    return a.dueAt.value_or(undatedDue()) < b.dueAt.value_or(undatedDue());
}

bool finishBefore(const TaskItem& a, const TaskItem& b) {
    return a.doneAt.value_or(a.createdAt) > b.doneAt.value_or(b.createdAt);
}

void sortWork(std::vector<const TaskItem*>& tasks) {
    // Stable, so tasks with equal rank and due time keep the order they came in.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const TaskItem* a, const TaskItem* b) { return workBefore(*a, *b); });
}

void sortFinish(std::vector<const TaskItem*>& tasks) {
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const TaskItem* a, const TaskItem* b) { return finishBefore(*a, *b); });
}

std::shared_ptr<const QHash<QString, qint64>> trackedByTask() {
    static std::shared_ptr<const void> source;
    static std::shared_ptr<const QHash<QString, qint64>> sums;
    const auto entries = timeEntriesRepoProvider().items();
    // The cache is judged by the identity of the list, not its contents. Holding source keeps the
    // old list alive, so a new list cannot turn up at the same address and pass for it.
    if (sums && source == entries) return sums;
    auto next = std::make_shared<QHash<QString, qint64>>();
    for (const TimeEntry& e : *entries)
        if (e.taskUuid) (*next)[*e.taskUuid] += e.durationSeconds;
    source = entries;
    // A fresh map is swapped in and the old one left untouched, so a caller still holding the
    // earlier result can go on reading it.
    sums = next;
    return sums;
}

qint64 trackedSeconds(const std::vector<TimeEntry>& entries, const QString& taskUuid) {
    qint64 total = 0;
    for (const TimeEntry& e : entries)
        if (e.taskUuid == taskUuid) total += e.durationSeconds;
    return total;
}

}  // namespace TaskWords

QString TaskVocabulary::statusLabel(const QString& status) const {
    const auto s = TaskWords::statusFromName(status);
    // An unknown name gives an empty label here and an invalid colour in statusColor().
    return s ? TaskWords::statusLabel(*s) : QString();
}

QColor TaskVocabulary::statusColor(const QString& status) const {
    const auto s = TaskWords::statusFromName(status);
    return s ? TaskWords::statusColor(*s) : QColor();
}

QVariantList TaskVocabulary::statuses() const {
    QVariantList out;
    for (TaskStatus s : {TaskStatus::todo, TaskStatus::doing, TaskStatus::blocked, TaskStatus::done})
        out << QVariantMap{{QStringLiteral("value"), TaskWords::statusName(s)},
                           {QStringLiteral("label"), TaskWords::statusLabel(s)},
                           {QStringLiteral("color"), TaskWords::statusColor(s)}};
    return out;
}
