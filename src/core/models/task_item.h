#pragma once

#include "db/collection.h"
#include "models/record_io.h"

#include <QList>

enum class TaskStatus { todo, doing, blocked, done };
inline constexpr std::array<const char*, 4> kTaskStatusNames = {"todo", "doing", "blocked", "done"};
enum class TaskPriority { low, medium, high, urgent };
inline constexpr std::array<const char*, 4> kTaskPriorityNames = {"low", "medium", "high",
                                                                  "urgent"};
enum class TaskRepeat { none, daily, weekly, monthly };
inline constexpr std::array<const char*, 4> kTaskRepeatNames = {"none", "daily", "weekly",
                                                                "monthly"};

// One line of a task's checklist; embedded, no identity of its own.
struct ChecklistItem {
    QString text;
    bool done = false;

    static ChecklistItem fromMap(const Json& m);
    Json toMap() const;
    bool operator==(const ChecklistItem&) const = default;
};

// Descriptor of a file kept by the attachment service.
struct TaskAttachment {
    QString uuid;  // not required: "" when missing
    QString name;
    QString mime = QStringLiteral("application/octet-stream");
    qint64 size = 0;

    // Pictures get a preview; SVG is excluded since it can carry scripts.
    bool isImage() const;

    static TaskAttachment fromMap(const Json& m);
    Json toMap() const;
    bool operator==(const TaskAttachment&) const = default;
};

class TaskItem : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::Tasks;

    QString title;
    QString note;
    std::optional<QString> projectUuid;
    TaskStatus status = TaskStatus::todo;
    TaskPriority priority = TaskPriority::medium;
    std::optional<QDateTime> dueAt;
    qint64 estimateMinutes = 0;
    QList<ChecklistItem> checklist;
    QList<TaskAttachment> attachments;
    QDateTime createdAt;
    std::optional<QDateTime> doneAt;
    TaskRepeat repeat = TaskRepeat::none;

    // Uuid and creation time never change.
    struct Changes {
        std::optional<QString> title{};
        std::optional<QString> note{};
        std::optional<QString> projectUuid{};
        bool clearProjectUuid = false;
        std::optional<TaskStatus> status{};
        std::optional<TaskPriority> priority{};
        std::optional<QDateTime> dueAt{};
        bool clearDueAt = false;
        std::optional<qint64> estimateMinutes{};
        std::optional<QList<ChecklistItem>> checklist{};
        std::optional<QList<TaskAttachment>> attachments{};
        std::optional<QDateTime> doneAt{};
        bool clearDoneAt = false;
        std::optional<TaskRepeat> repeat{};
    };

    TaskItem() = default;
    explicit TaskItem(QString id) : SyncEntity(std::move(id)) {}

    static TaskItem fromMap(const Json& m);

    static TaskItem fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    TaskItem copyWith(const Changes& c) const;

    // Not done, with a due date before the start of today.
    bool isOverdue() const;
    // The due date of the next repetition, counted from the due date or today, whichever is later.
    std::optional<QDateTime> nextDueDate() const;
    // The open task that follows this one when it is completed.
    TaskItem nextOccurrence(const QString& newUuid) const;

    bool operator==(const TaskItem&) const = default;
};
