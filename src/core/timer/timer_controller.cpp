/*
 * Keeps at most one work timer and mirrors it in a setting, so it is picked up again after a
 * restart. No seconds are counted while it runs: the elapsed time is the stored total plus the
 * time since the last resume, worked out when asked for. Starting, pausing and resuming go through
 * persist, while stop saves a time entry and then discards the timer. Signals ask for or cancel
 * the reminder about a forgotten timer. TimerTick is separate: a one-second pulse that runs only
 * while something listens.
 */
#include "timer/timer_controller.h"

#include "db/local_store.h"
#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/haptics.h"

#include <QMetaMethod>

#include <cmath>

const QString TimerController::kSettingKey = QStringLiteral("active_timer");

qint64 ActiveTimer::elapsedSeconds(const QDateTime& now) const {
    qint64 total = accumulatedSeconds;
    // A clock set back before the resume adds nothing rather than a negative time. With 120 s
    // stored and a resume 45.9 s ago the result is 165.
    if (resumedAt) total += std::max<qint64>(0, resumedAt->msecsTo(now) / 1000);
    return total;
}

QString ActiveTimer::toStoredText() const {
    Json j = Json::object();
    j["project_uuid"] = projectUuid.toStdString();
    j["task_uuid"] = RecordIo::toJson(taskUuid);
    j["started_at"] = formatIsoDate(startedAt);
    j["accumulated_seconds"] = accumulatedSeconds;
    // Null marks a paused timer, as opposed to a missing member, which fromStoredText reads as
    // running.
    j["resumed_at"] = resumedAt ? Json(formatIsoDate(*resumedAt)) : Json(nullptr);
    return QString::fromStdString(j.dump());
}

// Any member of the wrong kind rejects the whole text, so no half-read timer comes out.
std::optional<ActiveTimer> ActiveTimer::fromStoredText(const QString& text) {
    try {
        const Json j = Json::parse(text.toStdString());
        if (!j.is_object()) return std::nullopt;
        const auto project = j.find("project_uuid");
        if (project == j.end() || !project->is_string()) return std::nullopt;
        ActiveTimer t;
        t.projectUuid = QString::fromStdString(project->get<std::string>());
        if (const auto task = j.find("task_uuid"); task != j.end() && !task->is_null()) {
            if (!task->is_string()) return std::nullopt;
            t.taskUuid = QString::fromStdString(task->get<std::string>());
        }
        const auto started = j.find("started_at");
        if (started == j.end() || !started->is_string()) return std::nullopt;
        const auto startedAt = parseIso8601(started->get<std::string>());
        if (!startedAt) return std::nullopt;
        t.startedAt = startedAt->toLocalTime();
        if (const auto acc = j.find("accumulated_seconds"); acc != j.end()) {
            if (!acc->is_number()) return std::nullopt;
            const double v = acc->get<double>();
            if (!std::isfinite(v)) return std::nullopt;
            // Fractions are cut off and negatives become 0: 12.9 gives 12, -5 gives 0.
            t.accumulatedSeconds = std::max<qint64>(0, qint64(std::trunc(v)));
        }
        const auto resumed = j.find("resumed_at");
        if (resumed == j.end()) {
            t.resumedAt = t.startedAt;  // written before pausing existed: running since start
        } else if (!resumed->is_null()) {
            if (!resumed->is_string()) return std::nullopt;
            const auto at = parseIso8601(resumed->get<std::string>());
            if (!at) return std::nullopt;
            t.resumedAt = at->toLocalTime();
        }
        return t;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

TimerController::TimerController(QObject* parent) : QObject(parent) {
    // Text that can't be read leaves no timer; the setting itself isn't touched here.
    if (const auto text = LocalStore::getSetting(kSettingKey))
        value_ = ActiveTimer::fromStoredText(*text);
}

qint64 TimerController::elapsedSeconds() const {
    return value_ ? value_->elapsedSeconds(Clock::now()) : 0;
}

// Seconds left until the reminder is due. A timer already past the limit, say one restored late,
// gets the short fixed delay, as a negative one would make no sense.
qint64 TimerController::forgottenDelay(qint64 elapsedSeconds) {
    const qint64 delay = kForgottenAfterSeconds - elapsedSeconds;
    return delay < 0 ? kLateCheckSeconds : delay;
}

// The task's title comes first, then the project's, and an empty text if neither is found.
QString TimerController::title() const {
    if (!value_) return {};
    if (const auto task = tasksRepoProvider().byUuid(value_->taskUuid)) return task->title;
    if (const auto project = projectsRepoProvider().byUuid(value_->projectUuid))
        return project->title;
    return {};
}

void TimerController::persist(ActiveTimer next) {
    // Set before the signal, so that listeners already read the new timer.
    value_ = std::move(next);
    emit changed();
    LocalStore::setSetting(kSettingKey, value_->toStoredText());
}

// A timer already present is replaced and leaves no time entry; stop it first to keep its time.
void TimerController::start(const QString& projectUuid, const std::optional<QString>& taskUuid) {
    const QDateTime now = Clock::now();
    persist(ActiveTimer{projectUuid, taskUuid, now, 0, now});
    Haptics::start();
    armForgottenCheck();
}

void TimerController::pause() {
    if (!value_ || !value_->running()) return;
    ActiveTimer next = *value_;
    // The running stretch is added to the total before the resume time is cleared, or it would be
    // lost.
    next.accumulatedSeconds = value_->elapsedSeconds(Clock::now());
    next.resumedAt.reset();
    persist(std::move(next));
    Haptics::tick();
    cancelForgottenCheck();
}

void TimerController::resume() {
    if (!value_ || value_->running()) return;
    ActiveTimer next = *value_;
    // Only the resume time is new; the total and the original start stay.
    next.resumedAt = Clock::now();
    persist(std::move(next));
    Haptics::start();
    armForgottenCheck();
}

// The duration leaves out pauses: started 10:00, paused 10:10, resumed 10:30 and stopped 10:40
// gives 1200 s, though the entry starts at 10:00. Very short runs are raised to kMinEntrySeconds.
std::optional<TimeEntry> TimerController::stop(bool billable, const QString& note) {
    if (!value_) return std::nullopt;
    const qint64 seconds = std::max(kMinEntrySeconds, value_->elapsedSeconds(Clock::now()));
    TimeEntry entry(newUuid());
    entry.projectUuid = value_->projectUuid;
    entry.taskUuid = value_->taskUuid;
    entry.startedAt = value_->startedAt;
    entry.durationSeconds = seconds;
    entry.note = note;
    entry.billable = billable;
    // Saved before the timer is discarded, so an exception from saving leaves the timer in place.
    timeEntriesRepoProvider().save(entry);
    discard();
    Haptics::success();
    return entry;
}

void TimerController::discard() {
    const bool had = value_.has_value();
    value_.reset();
    if (had) emit changed();
    // The setting is cleared and the reminder cancelled even without a timer, which also removes
    // stored text that couldn't be read.
    LocalStore::setSetting(kSettingKey, std::nullopt);
    cancelForgottenCheck();
}

void TimerController::armForgottenCheck() {
    if (!value_ || !value_->running()) return;
    try {
        emit forgottenCheckDue(forgottenDelay(value_->elapsedSeconds(Clock::now())), title());
    } catch (const std::exception&) {
        // a reminder is a convenience; the timer itself is already stored
    }
}

void TimerController::cancelForgottenCheck() {
    try {
        emit forgottenCheckCancelled();
    } catch (const std::exception&) {
    }
}

void TimerController::discardIfOn(const QString& projectUuid) {
    if (active() && value_->projectUuid == projectUuid) discard();
}

TimerTick::TimerTick(QObject* parent) : QObject(parent) {
    timer_.setInterval(1000);
    // The count goes on from its old value when the timer stops and starts again.
    connect(&timer_, &QTimer::timeout, this, [this] { emit tick(++count_); });
}

// Qt calls these with its connection lock held, so they only count and never query the
// connections themselves.
void TimerTick::connectNotify(const QMetaMethod& signal) {
    if (signal != QMetaMethod::fromSignal(&TimerTick::tick)) return;
    ++listeners_;
    follow();
}

void TimerTick::disconnectNotify(const QMetaMethod& signal) {
    if (signal.isValid()) {
        if (signal != QMetaMethod::fromSignal(&TimerTick::tick)) return;
        // Kept from going below 0, since follow stops the timer only at exactly 0.
        listeners_ = std::max(0, listeners_ - 1);
        follow();
        return;
    }
    // Everything was disconnected at once: count again once the lock is released.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Asks Qt for the real number, because a wholesale disconnect doesn't tell how many
            // listeners went.
            listeners_ = receivers(SIGNAL(tick(int)));
            follow();
        },
        Qt::QueuedConnection);
}

// Starts with the first listener and stops with the last; a running timer is left alone, so a new
// listener doesn't shift the beat.
void TimerTick::follow() {
    if (listeners_ > 0 && !timer_.isActive())
        timer_.start();
    else if (listeners_ == 0 && timer_.isActive())
        timer_.stop();
}
