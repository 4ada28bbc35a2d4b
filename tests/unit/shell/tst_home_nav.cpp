/*
 * Checks the home screen's controllers through the shared app() context: the current tab, the
 * search request counter, moves between tabs with their target state, the work done after the
 * first frame, and the timer shortcut with the exit question. The tests work on the context's own
 * objects, so what one call leaves behind is what the next one sees. Signal spies and replaced
 * hooks record what happened and in which order. Each test gets a new context over a temporary
 * store, because Qt Test runs init() before and cleanup() after every test function.
 */
#include "app_context.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "test_support.h"
#include "timer/timer_controller.h"

#include <QSignalSpy>
#include <QTest>

class TestHomeNav : public QObject {
    Q_OBJECT

private slots:
    void init() {
        store_ = std::make_unique<TempStore>();
        AppContext::create();
    }
    // Undoes init() in reverse: the context goes first, then the repositories are reset, and the
    // temporary store is released last, so it still exists while the other two steps run.
    void cleanup() {
        AppContext::destroy();
        Repos::resetAll();
        store_.reset();
    }

    void tabHolderIgnoresUnknownTabs() {
        HomeTabController& tab = app().homeTab();
        QCOMPARE(tab.tab(), 0);
        QSignalSpy spy(&tab, &HomeTabController::changed);
        tab.setTab(5);
        tab.setTab(-1);
        // 0 is a valid tab but already the current one, so it must not emit changed either.
        tab.setTab(0);
        QCOMPARE(spy.count(), 0);
        tab.setTab(4);
        QCOMPARE(tab.tab(), 4);
        QCOMPARE(spy.count(), 1);
    }

    void searchRequestCounts() {
        SearchFocusRequest& r = app().searchFocusRequest();
        QSignalSpy spy(&r, &SearchFocusRequest::changed);
        // Each call returns the next number and emits changed once, so the order of these two
        // checks matters.
        QCOMPARE(r.request(), 1);
        QCOMPARE(r.request(), 2);
        QCOMPARE(spy.count(), 2);
    }

    // The target's state is set before the tab changes, so the tab opens on it.
    void navigationSetsStateBeforeTheTab() {
        QStringList seen;
        // Reads the other controllers at the moment the tab changes, so an entry shows only state
        // that was set before it. A finance value of -1 stands for no pending request.
        connect(&app().homeTab(), &HomeTabController::changed, this, [&] {
            seen << QStringLiteral("tab %1 view %2 finance %3")
                        .arg(app().homeTab().tab())
                        .arg(int(app().tasksView().view()))
                        .arg(app().financeTabRequest().value().value_or(-1));
        });
        app().tasksView().setView(TasksViewController::Board);
        app().homeNav().toTasks();
        app().homeNav().toFinance(2);
        app().homeNav().toProjects();
        // toFinance(2) has its request in place when tab 3 opens. toProjects() leaves that request
        // alone, so the last entry still shows finance 2.
        QCOMPARE(seen, (QStringList{"tab 2 view 0 finance -1", "tab 3 view 0 finance 2",
                                    "tab 1 view 0 finance 2"}));
        FinanceTabRequest& finance = app().financeTabRequest();
        // take() hands the request over and clears it, so a second take() finds nothing and
        // returns -1.
        QCOMPARE(finance.take(), 2);
        QVERIFY(!finance.value());
        QCOMPARE(finance.take(), -1);
    }

    void firstFrameWorkOrderAndPrompt() {
        HomeShellController& shell = app().homeShell();
        QStringList calls;
        auto& h = shell.hooks();
        h.sync = [&] { calls << "sync"; };
        h.refreshProfile = [&] {
            calls << "profile";
            throw std::runtime_error("offline");  // does not stop the rest
        };
        h.forgottenTimerCheck = [&] { calls << "timer"; };
        h.materialiseLedger = [&] { calls << "ledger"; };
        h.maybeAskForReminders = [&] { calls << "reminders"; };
        auto* view = new QObject;
        shell.afterFirstFrame(view);
        // The first four steps have run by the time afterFirstFrame() returns, while the reminder
        // question is still waiting for its delay.
        QCOMPARE(calls, (QStringList{"sync", "profile", "timer", "ledger"}));
        QTRY_VERIFY_WITH_TIMEOUT(calls.size() == 5, 5000);
        QCOMPARE(calls.last(), QStringLiteral("reminders"));

        // A shell gone before the delay never asks.
        calls.clear();
        auto* gone = new QObject;
        shell.afterFirstFrame(gone);
        // Deleted before the event loop runs again, so the pending prompt finds its view gone. The
        // 300 ms on top of the delay give a wrong prompt time to show up.
        delete gone;
        QTest::qWait(HomeShellController::kReminderPromptDelayMs + 300);
        QCOMPARE(calls, (QStringList{"sync", "profile", "timer", "ledger"}));
        delete view;
    }

    void defaultHooksMaterialiseTheLedger() {
        // The real steps run over empty repositories and no timer without complaint.
        HomeShellController::Hooks h = app().homeShell().defaultHooks();
        QVERIFY(h.forgottenTimerCheck && h.maybeAskForReminders && h.materialiseLedger);
        h.materialiseLedger();
        h.forgottenTimerCheck();
        h.maybeAskForReminders();
        // A controller hands the prompt to its view, which owns the sheet.
        HomeShellController shell(app().session(), app().sync(), app().timer());
        QSignalSpy due(&shell, &HomeShellController::reminderPromptDue);
        shell.hooks().maybeAskForReminders();
        QCOMPARE(due.count(), 1);
    }

    // The exit question depends on whether a timer exists, not on whether it runs: a paused one
    // still gives the timer text. timerShortcut() acts and names what it did, so repeated calls
    // switch between "paused" and "resumed". Without a timer it answers "start", and the test then
    // starts one itself.
    void timerShortcutAndExitQuestion() {
        HomeShellController& shell = app().homeShell();
        TimerController& timer = app().timer();
        QCOMPARE(shell.exitMessageKey(), QStringLiteral("common.exit_confirm"));
        QCOMPARE(shell.timerShortcut(), QStringLiteral("start"));
        timer.start(QStringLiteral("00000000-0000-4000-8000-000000000001"));
        QCOMPARE(shell.exitMessageKey(), QStringLiteral("common.exit_confirm_timer"));
        QCOMPARE(shell.timerShortcut(), QStringLiteral("paused"));
        QVERIFY(!timer.running());
        QCOMPARE(shell.exitMessageKey(), QStringLiteral("common.exit_confirm_timer"));
        QCOMPARE(shell.timerShortcut(), QStringLiteral("resumed"));
        QVERIFY(timer.running());
    }

private:
    std::unique_ptr<TempStore> store_;
};

QTEST_GUILESS_MAIN(TestHomeNav)
#include "tst_home_nav.moc"
