#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTimeZone>
#include <QTimer>

// The local day the task views are built for. A single-shot timer waits for the next local
// midnight (re-checking at least hourly, so a suspended machine or a moved clock is caught
// too) and `turned()` tells the views to move their today and overdue tasks.
class TaskDay : public QObject {
    Q_OBJECT

public:
    explicit TaskDay(QObject* parent = nullptr);

    // Milliseconds from `now` until the next local day starts (at least 1).
    static qint64 msToNextDay(const QDateTime& now);
    // The wait the timer is armed with: until midnight, at most an hour.
    static qint64 waitFrom(const QDateTime& now);

    QDate day() const { return day_; }
    int armedMs() const { return timer_.interval(); }

    // Compares the clock's day with the one seen last; on a change emits `turned()`. Re-arms.
    void check();

signals:
    void turned();

private:
    void arm();

    QDate day_;
    QTimer timer_;
};
