#pragma once

#include "timer/timer_controller.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

// What the timer sheets decide, apart from drawing them.
namespace TimerSheetRules {

// The answer of the dialog about the timer that already runs.
enum class Choice { cancel, discard, save };
enum class Outcome { refuse, allow, discardThenAllow, saveThenAllow };

// After the dialog the timer is read again: gone allows; another one (a different start)
// refuses, since the user answered about a timer that no longer exists.
Outcome afterDialog(Choice choice, const QDateTime& askedAbout, const std::optional<ActiveTimer>& now);

// The timer's task title, else its project's, else "timer.title" translated.
QString title(const TimerController& timer);

// The open projects as options: [{ value, label }].
QVariantList openProjects();

}  // namespace TimerSheetRules

// The timer for QML: its state, the live elapsed time (following the one-second tick while a
// timer exists) and the actions of the bar and the sheets.
class TimerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString projectUuid READ projectUuid NOTIFY changed)
    Q_PROPERTY(QString taskUuid READ taskUuid NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The start of the current timer as ms since the epoch (0 without one): tells timers apart.
    Q_PROPERTY(double startedAtMs READ startedAtMs NOTIFY changed)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY ticked)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY ticked)

public:
    explicit TimerState(QObject* parent = nullptr);
    // For tests and the wiring: a given controller and tick.
    TimerState(TimerController* timer, TimerTick* tick, QObject* parent = nullptr);

    bool active() const { return timer_ && timer_->active(); }
    bool running() const { return timer_ && timer_->running(); }
    bool paused() const { return active() && !running(); }
    QString projectUuid() const { return timer_ ? timer_->projectUuid() : QString(); }
    QString taskUuid() const { return timer_ ? timer_->taskUuid() : QString(); }
    QString title() const;
    double startedAtMs() const;
    double elapsed() const { return timer_ ? double(timer_->elapsedSeconds()) : 0; }
    QString elapsedText() const;

    Q_INVOKABLE QVariantList openProjects() const { return TimerSheetRules::openProjects(); }
    Q_INVOKABLE void start(const QString& projectUuid, const QString& taskUuid);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    Q_INVOKABLE void discard();
    // "saved", "none" (no timer) or "failed" (the store refused; the timer stays).
    Q_INVOKABLE QString stop(bool billable, const QString& note);
    // The dialog's answer ("cancel", "discard", "save") about the timer that started at
    // `askedAboutMs`: "refuse", "allow", "allowSaved" (the previous timer became an entry) or
    // "failed" (it could not be saved and stays).
    Q_INVOKABLE QString resolveRunning(const QString& choice, double askedAboutMs);

signals:
    void changed();
    void ticked();

private:
    void follow();

    QPointer<TimerController> timer_;
    QPointer<TimerTick> tick_;
    QMetaObject::Connection tickConnection_;
};
