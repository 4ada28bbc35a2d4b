#pragma once

#include "models/time_entry.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// The one stopwatch measuring work on a project (and optionally a task). Immutable: every
// change builds a new value.
struct ActiveTimer {
    QString projectUuid;
    std::optional<QString> taskUuid;
    QDateTime startedAt;
    qint64 accumulatedSeconds = 0;
    std::optional<QDateTime> resumedAt;  // none = paused

    bool running() const { return resumedAt.has_value(); }
    bool paused() const { return !resumedAt.has_value(); }
    // Accumulated seconds plus, while running, the whole seconds of the current segment. A
    // segment never counts negative, so a clock set back cannot eat time already counted.
    qint64 elapsedSeconds(const QDateTime& now) const;

    // The text kept in the setting "active_timer".
    QString toStoredText() const;
    // None for anything that cannot be read; a record without "resumed_at" runs since its start.
    static std::optional<ActiveTimer> fromStoredText(const QString& text);

    bool operator==(const ActiveTimer&) const = default;
};

// Holds the one active timer; every change is written to the store at once so it survives
// restarts.
class TimerController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(QString projectUuid READ projectUuid NOTIFY changed)
    Q_PROPERTY(QString taskUuid READ taskUuid NOTIFY changed)

public:
    static const QString kSettingKey;  // "active_timer"
    static constexpr qint64 kMinEntrySeconds = 60;
    static constexpr qint64 kForgottenAfterSeconds = 4 * 3600;
    static constexpr qint64 kLateCheckSeconds = 60;

    // Reads the stored timer; the store must be open.
    explicit TimerController(QObject* parent = nullptr);

    const std::optional<ActiveTimer>& value() const { return value_; }
    bool active() const { return value_.has_value(); }
    bool running() const { return value_ && value_->running(); }
    QString projectUuid() const { return value_ ? value_->projectUuid : QString(); }
    QString taskUuid() const { return value_ ? value_->taskUuid.value_or(QString()) : QString(); }
    Q_INVOKABLE qint64 elapsedSeconds() const;

    void start(const QString& projectUuid, const std::optional<QString>& taskUuid = std::nullopt);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    // Saves a time entry of at least a minute and clears the timer; none without a timer. A
    // failed save reaches the caller and keeps the timer.
    std::optional<TimeEntry> stop(bool billable = true, const QString& note = QString());
    Q_INVOKABLE void discard();

    // The forgotten-timer notice's delay for a running timer: four hours minus what has run,
    // or a minute when that is already past.
    static qint64 forgottenDelay(qint64 elapsedSeconds);
    // The timer's task title, else its project's title, else "".
    QString title() const;
    // Arms the forgotten-timer notice for a running timer when reminders are on; the home shell
    // calls it when first shown, for a timer that kept running across a restart.
    Q_INVOKABLE void armForgottenCheck();
    // A project (and so its timer) is being deleted: the timer on it goes without an entry.
    void discardIfOn(const QString& projectUuid);

signals:
    void changed();
    // The forgotten-timer notice is due `delaySeconds` from now, replacing an earlier one; the
    // reminders act on it only when they are on.
    void forgottenCheckDue(qint64 delaySeconds, const QString& title);
    void forgottenCheckCancelled();

private:
    void persist(ActiveTimer next);
    void cancelForgottenCheck();

    std::optional<ActiveTimer> value_;
};

// Emits once a second while anyone listens; the value carries no meaning.
class TimerTick : public QObject {
    Q_OBJECT

public:
    explicit TimerTick(QObject* parent = nullptr);

    bool ticking() const { return timer_.isActive(); }

signals:
    void tick(int n);

protected:
    void connectNotify(const QMetaMethod& signal) override;
    void disconnectNotify(const QMetaMethod& signal) override;

private:
    void follow();

    QTimer timer_;
    int count_ = 0;
    int listeners_ = 0;
};
