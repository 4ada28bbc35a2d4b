#pragma once

#include <QObject>
#include <QString>

#include <functional>

class SessionController;
class SyncEngine;
class TimerController;

// What the home shell does outside its own view: the work after its first frame, the exit
// question's text, the timer shortcut and closing the window. Every step is a replaceable hook
// so tests can watch the order and the parts other areas own can plug in.
class HomeShellController : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> sync;
        std::function<void()> refreshProfile;
        std::function<void()> forgottenTimerCheck;
        std::function<void()> materialiseLedger;
        std::function<void()> maybeAskForReminders;  // by default asks the shell's view (reminderPromptDue)
        std::function<void(QObject* window)> closeWindow;
    };

    static constexpr int kReminderPromptDelayMs = 2000;

    HomeShellController(SessionController& session, SyncEngine& sync, TimerController& timer,
                        QObject* parent = nullptr);

    Hooks& hooks() { return hooks_; }
    Hooks defaultHooks();

    // Once per shell, after its first frame: the four steps in order, then the reminder prompt
    // 2 s later unless `shell` is gone by then. One failing step does not stop the others.
    Q_INVOKABLE void afterFirstFrame(QObject* shell);
    // "common.exit_confirm_timer" while a timer exists (running or paused), else
    // "common.exit_confirm".
    Q_INVOKABLE QString exitMessageKey();
    // The timer shortcut: "start" when no timer exists (the shell opens the start sheet),
    // else pauses a running timer ("paused") or resumes a paused one ("resumed").
    Q_INVOKABLE QString timerShortcut();
    Q_INVOKABLE void closeWindow(QObject* window);

signals:
    // The view owns the prompt sheet: it answers with maybeAskForReminders.
    void reminderPromptDue();

private:
    void step(const char* name, const std::function<void()>& fn);

    SessionController& session_;
    SyncEngine& sync_;
    TimerController& timer_;
    Hooks hooks_;
};
