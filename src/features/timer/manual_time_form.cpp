/*
 * Holds the fields of a time entry typed in by hand, new or existing, and saves it through the
 * repositories. The rules without state, such as rounding and placing the start, are free
 * functions that take the current time as an argument. load() fills the fields from the entry or
 * from defaults, in an order that matters: tasks, then the chosen task, then the day. write()
 * needs minutes that validate() accepts.
 */
#include "manual_time_form.h"

#include "app_context.h"
#include "utils/clock.h"
#include "utils/digits.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <algorithm>

namespace ManualTimeRules {

// Rounds to the nearest minute, halves away from zero: 89 s gives 1, 90 s gives 2 and -90 s gives
// -2. Negatives are mirrored because integer division cuts toward zero, which would turn (-90 +
// 30) / 60 into -1.
qint64 minutesOf(qint64 seconds) {
    return seconds >= 0 ? (seconds + 30) / 60 : -((-seconds + 30) / 60);
}

std::optional<qint64> readMinutes(const QString& text) {
    bool ok = false;
    const qint64 n = latinDigits(text.trimmed()).toLongLong(&ok);
    // Empty text, "1.5" and 0 all end here, as does anything above the limit.
    if (!ok || n < 1 || n > kMaxMinutes) return std::nullopt;
    return n;
}

QDate defaultDay(const std::optional<QDateTime>& doneAt, const QDateTime& now) {
    const QDate today = now.date();
    // A finish date after today is passed over, in line with pickDay(), which refuses future days.
    if (doneAt && doneAt->isValid() && doneAt->date() <= today) return doneAt->date();
    return today;
}

QDateTime startMoment(const QDate& day, qint64 minutes, const QDateTime& now,
                      const std::optional<QDateTime>& oldStart) {
    const qint64 d = minutes * 60;
    const QDateTime dayStart(day, QTime(0, 0));
    const QDateTime dayEnd(day, QTime(23, 59, 59));
    if (!oldStart) {
        // Without an old start the entry ends at the current time of day, cut to whole seconds: 60
        // minutes entered at 10:30 start at 09:30.
        const QDateTime end(day, now.time().addMSecs(-now.time().msec()));
        QDateTime start = end.addSecs(-d);
        // Too long to fit before that time, so it is set against the day's end: 120 minutes at
        // 01:00 start at 21:59:59.
        if (start < dayStart) start = dayEnd.addSecs(-d);
        // A whole day fitted back from its end would begin the day before.
        if (start < dayStart) start = dayStart;
        return start;
    }
    const QTime at = oldStart->time();
    QDateTime start(day, QTime(at.hour(), at.minute(), at.second()));
    // An edit keeps its time of day unless it would run past midnight: 90 minutes from 23:00 move
    // back to 22:29:59.
    if (start.addSecs(d) > dayEnd) start = dayEnd.addSecs(-d);
    if (start < dayStart) start = dayStart;
    return start;
}

QList<TaskItem> taskChoices(const QList<TaskItem>& tasks, const QString& projectUuid) {
    QList<TaskItem> out;
    for (const TaskItem& t : tasks)
        if (t.projectUuid && *t.projectUuid == projectUuid) out << t;
    // Open tasks come before done ones, then by title; equal titles keep their list order.
    std::stable_sort(out.begin(), out.end(), [](const TaskItem& a, const TaskItem& b) {
        const bool aDone = a.status == TaskStatus::done, bDone = b.status == TaskStatus::done;
        if (aDone != bDone) return !aDone;
        return a.title < b.title;
    });
    return out;
}

}  // namespace ManualTimeRules

ManualTimeForm::ManualTimeForm(QObject* parent) : ManualTimeForm(app().repos(), parent) {}

ManualTimeForm::ManualTimeForm(Repositories& repos, QObject* parent)
    : RecordForm(parent), repos_(repos) {
    reload();
}

void ManualTimeForm::setProjectUuid(const QString& uuid) {
    if (uuid == projectUuid_) return;
    projectUuid_ = uuid;
    reload();
}

void ManualTimeForm::setPresetTaskUuid(const QString& uuid) {
    if (uuid == presetTask_) return;
    presetTask_ = uuid;
    reload();
}

bool ManualTimeForm::load() {
    const auto entry = uuid().isEmpty() ? nullptr : repos_.timeEntries().byUuid(uuid());
    // A copy of the whole entry, so write() also carries over the values this form does not show.
    existing_ = entry ? std::optional<TimeEntry>(*entry) : std::nullopt;
    minutes_ = Formats::faDigitsIfFa(
        entry ? QString::number(ManualTimeRules::minutesOf(entry->durationSeconds)) : QStringLiteral("60"));
    note_ = entry ? entry->note : QString();
    billable_ = entry ? entry->billable : true;

    // An existing entry stays with its own project, whatever projectUuid_ says.
    const QString project = entry ? entry->projectUuid : projectUuid_;
    const auto all = repos_.tasks().items();
    tasks_ = ManualTimeRules::taskChoices(QList<TaskItem>(all->begin(), all->end()), project);
    // The first option's null value is what taskUuid() returns when no task is chosen.
    taskOptions_ = {QVariantMap{{QStringLiteral("value"), QVariant::fromValue(nullptr)},
                                {QStringLiteral("label"), tr_(QStringLiteral("timer.no_task"))},
                                {QStringLiteral("subtitle"), QString()}}};
    for (const TaskItem& t : tasks_)
        taskOptions_ << QVariantMap{{QStringLiteral("value"), t.uuid},
                                    {QStringLiteral("label"), t.title},
                                    {QStringLiteral("subtitle"), QString()}};

    // The entry's own task comes first; the preset fills in for a new entry and also for one
    // without a task.
    task_ = entry && entry->taskUuid ? entry->taskUuid
            : presetTask_.isEmpty()  ? std::nullopt
                                     : std::optional(presetTask_);
    // A task outside the project's list is dropped, so the selection always matches one of the
    // options.
    if (task_ && std::none_of(tasks_.cbegin(), tasks_.cend(), [&](const TaskItem& t) { return t.uuid == *task_; }))
        task_.reset();
    day_ = entry ? entry->startedAt.date() : defaultDayOf(task_);
    emit changed();
    return bool(entry);
}

QDate ManualTimeForm::defaultDayOf(const std::optional<QString>& taskUuid) const {
    std::optional<QDateTime> doneAt;
    if (taskUuid)
        for (const TaskItem& t : tasks_)
            if (t.uuid == *taskUuid) doneAt = t.doneAt;
    return ManualTimeRules::defaultDay(doneAt, Clock::now());
}

void ManualTimeForm::setMinutesText(const QString& text) {
    if (text == minutes_) return;
    minutes_ = text;
    emit changed();
}

void ManualTimeForm::setNote(const QString& note) {
    if (note == note_) return;
    note_ = note;
    emit changed();
}

void ManualTimeForm::setBillable(bool on) {
    if (on == billable_) return;
    billable_ = on;
    emit changed();
}

QVariant ManualTimeForm::taskUuid() const {
    return task_ ? QVariant(*task_) : QVariant::fromValue(nullptr);
}

void ManualTimeForm::setTaskUuid(const QVariant& value) {
    const QString text = value.isNull() ? QString() : value.toString();
    const std::optional<QString> next = text.isEmpty() ? std::nullopt : std::optional(text);
    if (next == task_) return;
    task_ = next;
    // For a new entry the day follows the task, replacing a day picked earlier; an existing entry
    // keeps its day.
    if (!existing_) day_ = defaultDayOf(task_);
    emit changed();
}

QString ManualTimeForm::dayText() const { return Formats::date(day_); }

// Returns a message key when the day is refused, which leaves the old day in place, and an empty
// string otherwise.
QString ManualTimeForm::pickDay(const QDateTime& picked) {
    if (!picked.isValid()) return {};
    const QDate d = picked.date();
    if (d > Clock::now().date()) return QStringLiteral("validation.date_in_future");
    if (d != day_) {
        day_ = d;
        emit changed();
    }
    return {};
}

QString ManualTimeForm::validate() const {
    if (!ManualTimeRules::readMinutes(minutes_)) return QStringLiteral("validation.minutes_invalid");
    return {};
}

QString ManualTimeForm::write() {
    // Dereferenced without a test, so validate() must have passed on the same text.
    const qint64 minutes = *ManualTimeRules::readMinutes(minutes_);
    TimeEntry e = existing_ ? *existing_ : TimeEntry(newUuid());
    if (!existing_) e.projectUuid = projectUuid_;
    e.taskUuid = task_;
    e.startedAt = ManualTimeRules::startMoment(
        day_, minutes, Clock::now(),
        existing_ ? std::optional(existing_->startedAt) : std::nullopt);
    // The field shows whole minutes: an edit that leaves them as shown keeps the tracked seconds.
    const bool minutesKept =
        existing_ && ManualTimeRules::minutesOf(existing_->durationSeconds) == minutes;
    // An entry of 95 s is shown as 2 minutes; saved with 2 still in the field it stays at 95 s and
    // does not become 120.
    e.durationSeconds = minutesKept ? existing_->durationSeconds : minutes * 60;
    e.note = note_.trimmed();
    e.billable = billable_;
    repos_.timeEntries().save(e);
    return e.uuid;
}
