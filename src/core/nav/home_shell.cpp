#include "nav/home_shell.h"

#include "finance/ledger.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "timer/timer_controller.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWindow>

Q_LOGGING_CATEGORY(lcShell, "zelvant.shell")

HomeShellController::HomeShellController(SessionController& session, SyncEngine& sync,
                                         TimerController& timer, QObject* parent)
    : QObject(parent), session_(session), sync_(sync), timer_(timer), hooks_(defaultHooks()) {
    // Overrides the empty default, so a controller nobody has customised still tells its view
    // through the signal.
    hooks_.maybeAskForReminders = [this] { emit reminderPromptDue(); };
}

HomeShellController::Hooks HomeShellController::defaultHooks() {
    Hooks h;
    // Fire and forget: each reports its own failures (the sync engine logs, the session
    // handles a refused token).
    h.sync = [this] { sync_.sync(); };
    h.refreshProfile = [this] { session_.refreshProfile(); };
    h.forgottenTimerCheck = [this] { timer_.armForgottenCheck(); };
    // Only once the first sync has pulled every page: an entry made before its server copy
    // arrived would stand beside it with a newer stamp.
    h.materialiseLedger = [this] {
        sync_.afterFirstPull(this, [] {
            LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider());
        });
    };
    h.maybeAskForReminders = [] {};
    h.closeWindow = [](QObject* window) {
        if (auto* w = qobject_cast<QWindow*>(window)) w->close();
    };
    return h;
}

void HomeShellController::step(const char* name, const std::function<void()>& fn) {
    // A hook may be left empty: calling an empty std::function would throw, so it is skipped
    // without a log line.
    if (!fn) return;
    try {
        fn();
    } catch (const std::exception& e) {
        qCDebug(lcShell) << name << "failed:" << e.what();
    } catch (...) {
        qCDebug(lcShell) << name << "failed";
    }
}

void HomeShellController::afterFirstFrame(QObject* shell) {
    step("sync", hooks_.sync);
    step("profile refresh", hooks_.refreshProfile);
    step("forgotten-timer check", hooks_.forgottenTimerCheck);
    step("ledger materialise", hooks_.materialiseLedger);
    // The raw pointer is kept only to tell "no shell was given" from "the shell is gone"; it is
    // never dereferenced later. With a null shell the controller itself is the timer's context and
    // the prompt still comes.
    QPointer<QObject> alive(shell);
    // Tied to the shell: the prompt never comes after it was disposed.
    QTimer::singleShot(kReminderPromptDelayMs, shell ? shell : this, [this, alive, shell] {
        if (shell && !alive) return;
        step("reminder prompt", hooks_.maybeAskForReminders);
    });
}

QString HomeShellController::exitMessageKey() {
    return timer_.active() ? QStringLiteral("common.exit_confirm_timer")
                 : QStringLiteral("common.exit_confirm");
}

QString HomeShellController::timerShortcut() {
    if (!timer_.active()) return QStringLiteral("start");
    // A paused timer is active but not running, so it falls through to resume.
    if (timer_.running()) {
        timer_.pause();
        return QStringLiteral("paused");
    }
    timer_.resume();
    return QStringLiteral("resumed");
}

void HomeShellController::closeWindow(QObject* window) {
    if (hooks_.closeWindow) hooks_.closeWindow(window);
}
