#pragma once

#include "models/task_item.h"
#include "models/time_entry.h"
#include "record_form.h"

#include <QColor>
#include <QDateTime>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

// The task form's rules that need no form: labels of the choices (their colours are TaskWords'), the note counter
// and which stored files go once the sheet has closed.
namespace TaskFormRules {

inline constexpr int kMaxNoteLength = 2000;
// The counter shows from 80 % of the limit on.
inline constexpr int kNoteCounterFrom = kMaxNoteLength * 8 / 10;

QString statusKey(TaskStatus s);      // "tasks.status_…"
QString priorityKey(TaskPriority p);  // "tasks.priority_…"
QString repeatKey(TaskRepeat r);      // "tasks.repeat_…"

bool noteCounterVisible(int length);
// "☑ text" / "☐ text", one line per item.
QString checklistCopyText(const QList<ChecklistItem>& items);
// The estimate text read as a whole number of minutes; anything unreadable is 0.
qint64 readEstimate(const QString& text);

// Files to delete from storage after the sheet closed. Saved: those seen during the edit that
// the saved task no longer holds. Dismissed: those seen that the task did not hold when the
// sheet opened (uploads of an abandoned edit).
QList<TaskAttachment> cleanupTargets(bool saved, const QList<TaskAttachment>& seen,
                                     const QList<TaskAttachment>& current,
                                     const QList<TaskAttachment>& original);

// The record the form stores: the base (the existing task or a fresh one) with the form's
// values; `done_at` is kept from an existing done task, else now when the status is done.
struct Values {
    QString title;
    QString note;
    std::optional<QString> projectUuid;
    TaskPriority priority = TaskPriority::medium;
    TaskStatus status = TaskStatus::todo;
    TaskRepeat repeat = TaskRepeat::none;
    std::optional<QDateTime> dueAt;
    QString estimateText;
    QList<ChecklistItem> checklist;
    QList<TaskAttachment> attachments;
};
TaskItem build(const std::optional<TaskItem>& existing, const QString& uuid, const Values& v,
               const QDateTime& now);
// Saving a done repeating task that was not done before brings its next occurrence.
bool bringsNextOccurrence(const std::optional<TaskItem>& stored, const TaskItem& saved);

}  // namespace TaskFormRules

// The task sheet's editing state and save rule. The sheet binds its fields; the lists
// (checklist, attachments, the task's time entries) are handed to QML as lists of maps.
class TaskForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant presetDueAt READ presetDueAt WRITE setPresetDueAt NOTIFY loaded)
    Q_PROPERTY(QString presetProjectUuid READ presetProjectUuid WRITE setPresetProjectUuid NOTIFY loaded)
    // The task's uuid, also for a new task (files uploaded meanwhile belong to it).
    Q_PROPERTY(QString taskUuid READ taskUuid NOTIFY loaded)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(QString estimateText READ estimateText WRITE setEstimateText NOTIFY changed)
    // The estimate as the overview shows it (hours and minutes), "" below one minute.
    Q_PROPERTY(QString estimateDuration READ estimateDuration NOTIFY changed)
    Q_PROPERTY(QVariant projectUuid READ projectUuid WRITE setProjectUuid NOTIFY changed)
    Q_PROPERTY(QString priority READ priority WRITE setPriority NOTIFY changed)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY changed)
    Q_PROPERTY(QString repeat READ repeat WRITE setRepeat NOTIFY changed)
    // A date, or null.
    Q_PROPERTY(QVariant dueAt READ dueAt WRITE setDueAt NOTIFY changed)
    Q_PROPERTY(QString dueText READ dueText NOTIFY changed)
    Q_PROPERTY(QVariantList checklist READ checklist NOTIFY changed)
    Q_PROPERTY(QString checklistCopyText READ checklistCopyText NOTIFY changed)
    Q_PROPERTY(QVariantList attachments READ attachments NOTIFY changed)
    Q_PROPERTY(bool noteCounterVisible READ noteCounterVisible NOTIFY changed)
    Q_PROPERTY(QString noteCounterText READ noteCounterText NOTIFY changed)
    Q_PROPERTY(int maxNoteLength READ maxNoteLength CONSTANT)
    // [{ value, label, subtitle }]: no project first, then the open projects (and the task's own).
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY loaded)
    Q_PROPERTY(QString projectTitle READ projectTitle NOTIFY changed)
    Q_PROPERTY(QVariantList statusOptions READ statusOptions NOTIFY loaded)
    Q_PROPERTY(QVariantList priorityOptions READ priorityOptions NOTIFY loaded)
    Q_PROPERTY(QVariantList repeatOptions READ repeatOptions NOTIFY loaded)
    // The chosen option of each list ({ value, label, color }), for the overview.
    Q_PROPERTY(QVariantMap statusOption READ statusOption NOTIFY changed)
    Q_PROPERTY(QVariantMap priorityOption READ priorityOption NOTIFY changed)
    Q_PROPERTY(QVariantMap repeatOption READ repeatOption NOTIFY changed)
    // "done/all" of the checklist, in the language's digits.
    Q_PROPERTY(QString checklistProgress READ checklistProgress NOTIFY changed)
    // The time tab: the stored task's project and entries, not the form's choice.
    Q_PROPERTY(QString storedProjectUuid READ storedProjectUuid NOTIFY entriesChanged)
    Q_PROPERTY(bool trackedCardVisible READ trackedCardVisible NOTIFY entriesChanged)
    Q_PROPERTY(bool entriesVisible READ entriesVisible NOTIFY entriesChanged)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY entriesChanged)
    Q_PROPERTY(double entrySeconds READ entrySecondsValue NOTIFY entriesChanged)
    // Newest first: [{ uuid, note, date, duration }].
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    // The newest few entries the overview lists.
    Q_PROPERTY(QVariantList recentEntries READ recentEntries NOTIFY entriesChanged)
    Q_PROPERTY(bool saved READ wasSaved NOTIFY changed)

public:
    explicit TaskForm(QObject* parent = nullptr);

    QVariant presetDueAt() const;
    void setPresetDueAt(const QVariant& v);
    QString presetProjectUuid() const { return presetProject_; }
    void setPresetProjectUuid(const QString& uuid);
    QString taskUuid() const { return taskUuid_; }
    QString title() const { return v_.title; }
    void setTitle(const QString& t);
    QString note() const { return v_.note; }
    void setNote(const QString& n);
    QString estimateText() const { return v_.estimateText; }
    void setEstimateText(const QString& t);
    QString estimateDuration() const;
    QVariant projectUuid() const;
    void setProjectUuid(const QVariant& value);
    QString priority() const;
    void setPriority(const QString& name);
    QString status() const;
    void setStatus(const QString& name);
    QString repeat() const;
    void setRepeat(const QString& name);
    QVariant dueAt() const;
    void setDueAt(const QVariant& v);
    QString dueText() const;
    QVariantList checklist() const;
    QString checklistCopyText() const { return TaskFormRules::checklistCopyText(v_.checklist); }
    QVariantList attachments() const;
    bool noteCounterVisible() const { return TaskFormRules::noteCounterVisible(int(v_.note.size())); }
    QString noteCounterText() const;
    int maxNoteLength() const { return TaskFormRules::kMaxNoteLength; }
    QVariantList projectOptions() const { return projectOptions_; }
    QString projectTitle() const;
    QVariantList statusOptions() const;
    QVariantList priorityOptions() const;
    QVariantList repeatOptions() const;
    QVariantMap statusOption() const { return optionOf(statusOptions(), status()); }
    QVariantMap priorityOption() const { return optionOf(priorityOptions(), priority()); }
    QVariantMap repeatOption() const { return optionOf(repeatOptions(), repeat()); }
    QString checklistProgress() const;
    QVariantList recentEntries() const { return entries().mid(0, 8); }
    double entrySecondsValue() const { return double(entrySeconds()); }
    QString storedProjectUuid() const;
    bool trackedCardVisible() const;
    bool entriesVisible() const;
    int entryCount() const { return int(entries_.size()); }
    qint64 entrySeconds() const;
    QVariantList entries() const;
    bool wasSaved() const { return saved_; }

    // False (nothing added) for a text of spaces only.
    Q_INVOKABLE bool addChecklistItem(const QString& text);
    Q_INVOKABLE void setChecklistItemDone(int index, bool done);
    Q_INVOKABLE void removeChecklistItem(int index);
    // The attachments section reports a whole new list: every new file is remembered as seen.
    Q_INVOKABLE void setAttachments(const QVariantList& list);
    // After the sheet closed: deletes from storage what the edit leaves behind. The deletes run
    // on their own; a failure is logged and ignored.
    Q_INVOKABLE void cleanUp();

    const QList<TaskAttachment>& seenAttachments() const { return seen_; }
    const QList<TaskAttachment>& currentAttachments() const { return v_.attachments; }

signals:
    void changed();
    void entriesChanged();

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    static QVariantMap optionOf(const QVariantList& options, const QString& value);
    void readEntries();

    QString taskUuid_;
    std::optional<QDateTime> presetDue_;
    QString presetProject_;
    TaskFormRules::Values v_;
    std::optional<TaskItem> existing_;
    QList<TaskAttachment> original_;
    QList<TaskAttachment> seen_;
    QVariantList projectOptions_;
    QList<TimeEntry> entries_;  // newest first
    bool saved_ = false;
};

// Attachment descriptors to and from QML: { uuid, name, mime, size }.
QVariantMap attachmentToVariant(const TaskAttachment& a);
TaskAttachment attachmentFromVariant(const QVariant& v);
