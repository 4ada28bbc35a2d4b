#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class RemindersEnabled;
class ReminderTimeController;
class SessionController;

// Keeps the due reminders in line with the data: any change to the tasks, invoices, projects or
// ledger entries, to the reminder time, the enabled flag or the session stage prepares a rebuild
// that runs one second later, so a burst of changes gives one.
class ReminderScheduler : public QObject {
    Q_OBJECT
    Q_PROPERTY(int generation READ generation NOTIFY generationChanged)

public:
    static constexpr int kDelayMs = 1000;

    // The repositories must be reachable (store open).
    ReminderScheduler(RemindersEnabled& enabled, ReminderTimeController& time,
                      SessionController& session, QObject* parent = nullptr);
    ~ReminderScheduler() override;

    int generation() const { return generation_; }
    bool hasPendingRun() const { return timer_.isActive(); }
    bool hasJob() const { return job_.has_value(); }

    // Cancels the pending timer and runs the prepared job now, if there is one.
    QCoro::Task<void> flush();
    // For QML and the lifecycle hooks: runs flush on its own.
    Q_INVOKABLE void flushLater();

public slots:
    void rebuild();

signals:
    void generationChanged();

private:
    RemindersEnabled& enabled_;
    ReminderTimeController& time_;
    SessionController& session_;
    QTimer timer_;
    std::optional<std::function<QCoro::Task<void>()>> job_;
    int generation_ = 0;
};
