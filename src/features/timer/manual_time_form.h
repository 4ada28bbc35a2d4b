#pragma once

#include "models/task_item.h"
#include "models/time_entry.h"
#include "record_form.h"
#include "repos/repositories.h"

#include <QDate>
#include <QQmlEngine>
#include <QVariantList>

#include <optional>

// The rules of a time entry made or corrected by hand.
namespace ManualTimeRules {

inline constexpr int kMaxMinutes = 1440;

// Whole minutes of a duration, half a minute rounding up.
qint64 minutesOf(qint64 seconds);
// The minutes text read as a number; none when it is not a whole number in 1…1440.
std::optional<qint64> readMinutes(const QString& text);
// A task's day for a new entry: the day it was finished, unless that lies after today; else today.
QDate defaultDay(const std::optional<QDateTime>& doneAt, const QDateTime& now);
// When an entry of `minutes` on `day` starts. A new entry ends at the current time of day,
// an edited one keeps its old time of day; either way it stays within its day.
QDateTime startMoment(const QDate& day, qint64 minutes, const QDateTime& now,
                      const std::optional<QDateTime>& oldStart);
// The project's tasks: open ones before done ones, each group by title (code units).
QList<TaskItem> taskChoices(const QList<TaskItem>& tasks, const QString& projectUuid);

}  // namespace ManualTimeRules

// The manual time sheet's fields and save rule, for a new entry of a project (`uuid` empty) or
// an existing entry.
class ManualTimeForm : public RecordForm {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString projectUuid READ projectUuid WRITE setProjectUuid NOTIFY loaded)
    Q_PROPERTY(QString presetTaskUuid READ presetTaskUuid WRITE setPresetTaskUuid NOTIFY loaded)
    Q_PROPERTY(QString minutesText READ minutesText WRITE setMinutesText NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(bool billable READ billable WRITE setBillable NOTIFY changed)
    // null for no task.
    Q_PROPERTY(QVariant taskUuid READ taskUuid WRITE setTaskUuid NOTIFY changed)
    // [{ value, label, subtitle }]: no task first, then the project's tasks.
    Q_PROPERTY(QVariantList taskOptions READ taskOptions NOTIFY loaded)
    Q_PROPERTY(bool hasTasks READ hasTasks NOTIFY loaded)
    Q_PROPERTY(QDateTime day READ day NOTIFY changed)
    Q_PROPERTY(QString dayText READ dayText NOTIFY changed)

public:
    explicit ManualTimeForm(QObject* parent = nullptr);  // over the running context's repositories
    explicit ManualTimeForm(Repositories& repos, QObject* parent = nullptr);

    QString projectUuid() const { return projectUuid_; }
    void setProjectUuid(const QString& uuid);
    QString presetTaskUuid() const { return presetTask_; }
    void setPresetTaskUuid(const QString& uuid);
    QString minutesText() const { return minutes_; }
    void setMinutesText(const QString& text);
    QString note() const { return note_; }
    void setNote(const QString& note);
    bool billable() const { return billable_; }
    void setBillable(bool on);
    QVariant taskUuid() const;
    void setTaskUuid(const QVariant& value);
    QVariantList taskOptions() const { return taskOptions_; }
    bool hasTasks() const { return taskOptions_.size() > 1; }
    QDateTime day() const { return day_.startOfDay(); }
    QString dayText() const;

    // A day from the date picker: "" when taken, "validation.date_in_future" when it lies
    // after today (the day stays).
    Q_INVOKABLE QString pickDay(const QDateTime& picked);

signals:
    void changed();

protected:
    bool load() override;
    QString validate() const override;
    QString write() override;

private:
    Repositories& repos_;
    QDate defaultDayOf(const std::optional<QString>& taskUuid) const;

    QString projectUuid_;
    QString presetTask_;
    std::optional<TimeEntry> existing_;
    QString minutes_;
    QString note_;
    bool billable_ = true;
    std::optional<QString> task_;
    QList<TaskItem> tasks_;
    QVariantList taskOptions_;
    QDate day_;
};
