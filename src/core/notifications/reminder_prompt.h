#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class RemindersEnabled;
class ReminderScheduler;

// The one-time offer to turn reminders on, shown by the home shell shortly after it first
// appears. The sheet itself is QML; this holds the rules around it.
class ReminderPromptController : public QObject {
    Q_OBJECT

public:
    ReminderPromptController(RemindersEnabled& enabled, ReminderScheduler& scheduler,
                             QObject* parent = nullptr);

    // True when the prompt is to be shown now: not shown before, reminders on, and the asking
    // page on top. Marks it shown first, so it can never come twice.
    Q_INVOKABLE bool begin(bool callerIsCurrentRoute);
    // The sheet's answer (anything but yes, dismissal included, turns reminders off). Emits
    // denied() when the service refused.
    Q_INVOKABLE void answer(bool yes);
    // The same, awaited; true when reminders are on and scheduled.
    QCoro::Task<bool> answered(bool yes);

signals:
    void denied();

private:
    RemindersEnabled& enabled_;
    ReminderScheduler& scheduler_;
};
