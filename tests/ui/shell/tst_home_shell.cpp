/*
 * Runs the home shell in a real root window and checks it from the outside, with clicks, key
 * presses and resizes. Before signing in, init() replaces the shell's hooks with lambdas that
 * write to calls_ and closed_, so a test can tell which outside steps ran, in what order, and
 * whether a close was asked for. Signing in is what brings the shell up, so a test body starts
 * with the shell present, tab 0 selected and a 1200 pixel wide window. The private helpers pass
 * lookups and input on to the harness, and tests read the outcome from the app's controllers, from
 * named QML items and from those two records.
 */
#include "app/startup.h"
#include "app_context.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "test_support.h"
#include "theme/fonts.h"
#include "theme/theme_mode.h"
#include "timer/timer_controller.h"
#include "ui_context.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// The QML module is linked in as a static plugin, so it has to be imported by name here before QML
// can load it.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

class TestHomeShell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        uitest::ScreenHarness::setUpTestCase({});
    }

    // The order matters: the language is set before the root is loaded, and the hooks, tab and
    // size are in place before sign-in builds the shell. Hooks set after sign-in could miss the
    // first frame's calls.
    void init() {
        uitest::qmlProblems().clear();
        calls_.clear();
        closed_ = 0;
        Localization::instance().setLanguage(QStringLiteral("fa"));
        store_ = std::make_unique<TempStore>(false);
        ui_ = std::make_unique<uitest::ScreenHarness>();
        QVERIFY(ui_->startRoot(*store_));
        // No server here: every outside step is recorded instead.
        auto& hooks = app().homeShell().hooks();
        hooks.sync = [this] { calls_ << QStringLiteral("sync"); };
        hooks.refreshProfile = [this] { calls_ << QStringLiteral("profile"); };
        hooks.forgottenTimerCheck = [this] { calls_ << QStringLiteral("timerCheck"); };
        hooks.materialiseLedger = [this] { calls_ << QStringLiteral("ledger"); };
        hooks.maybeAskForReminders = [this] { calls_ << QStringLiteral("reminders"); };
        // Adds 1 for the main window and 100 for any other object, so one number checks both count
        // and target. A single close of the wrong object gives 100, and two closes of the right
        // one give 2; neither equals the expected 1.
        hooks.closeWindow = [this](QObject* w) { closed_ += w == window() ? 1 : 100; };
        app().homeTab().setTab(0);
        window()->resize(1200, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        await(app().session().storeAuth(uitest::signedInAnswer()));
        QTRY_VERIFY(find("homeShell"));
        // Waits for the first recorded call only. firstFrameWorkInOrderOnce() then compares the
        // list at once, so the four first-frame steps have to arrive together.
        QTRY_VERIFY(!calls_.isEmpty());
    }

    void cleanup() {
        // The UI goes first because it was started on a reference to the store. QML problems are
        // checked last, so warnings raised during teardown fail the test too.
        ui_.reset();
        store_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void firstFrameWorkInOrderOnce() {
        QCOMPARE(calls_, (QStringList{"sync", "profile", "timerCheck", "ledger"}));
        window()->resize(700, 800);  // more frames, no second round
        // The reminders step comes later than the other four, hence the long timeout. Comparing
        // the whole list afterwards also catches repeats: a second round set off by the resize
        // would make it longer than five entries.
        QTRY_VERIFY_WITH_TIMEOUT(calls_.contains(QStringLiteral("reminders")), 5000);
        QCOMPARE(calls_, (QStringList{"sync", "profile", "timerCheck", "ledger", "reminders"}));
    }

    void tabsByRailBarAndShortcuts() {
        QVERIFY(find("navRail"));
        QVERIFY(!find("navBar"));
        click(find("rail-3"));
        QCOMPARE(app().homeTab().tab(), 3);
        QVERIFY(find("tab-3"));
        QVERIFY(!find("tab-0"));

        window()->resize(700, 800);
        QTRY_VERIFY(find("navBar"));
        QVERIFY(!find("navRail"));
        click(find("bar-1"));
        QCOMPARE(app().homeTab().tab(), 1);

        // Shortcut digits count from one and tabs from zero, so Ctrl+3 gives tab 2. Ctrl and Meta
        // are both accepted, which the next key press checks with Meta+5 and tab 4.
        key(Qt::Key_3, Qt::ControlModifier);
        QCOMPARE(app().homeTab().tab(), 2);
        key(Qt::Key_5, Qt::MetaModifier);
        QCOMPARE(app().homeTab().tab(), 4);
        // The more tab opens the notes page on the root navigator, and back returns to the tab.
        click(find("moreNotes"));
        QTRY_VERIFY(find("notesScreen"));
        QTRY_VERIFY(!find("navigator")->property("busy").toBool());  // the page has slid in
        click(find("notesBack"));
        QTRY_VERIFY(!find("notesScreen"));
        QCOMPARE(app().homeTab().tab(), 4);
        // There is no sixth tab, so the key must leave tab 4 selected and not clamp or wrap to
        // another one.
        key(Qt::Key_6, Qt::ControlModifier);
        QCOMPARE(app().homeTab().tab(), 4);
        key(Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(app().homeTab().tab(), 0);
    }

    void newTaskAndTimerShortcuts() {
        QObject* shell = find("homeShell");
        // The shell is held as a plain QObject, so the spies name its signals by string; a renamed
        // signal shows up only at run time.
        QSignalSpy newTask(shell, SIGNAL(newTaskRequested()));
        QSignalSpy startTimer(shell, SIGNAL(startTimerRequested()));
        key(Qt::Key_N, Qt::MetaModifier);
        QCOMPARE(newTask.count(), 1);
        // … and the new-task form opens, from any tab.
        QTRY_VERIFY(ui_->popup(QStringLiteral("taskFormSheet")));
        // The sheet has to be gone before the next shortcut is sent, or the key would meet an open
        // popup instead of the shell.
        key(Qt::Key_Escape);
        QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
        app().homeTab().setTab(3);
        key(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(ui_->popup(QStringLiteral("taskFormSheet")));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
        key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(startTimer.count(), 1);  // no timer yet: the start sheet
        QTRY_VERIFY(ui_->popup(QStringLiteral("startTimerSheet")));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!ui_->popup(QStringLiteral("startTimerSheet")));
        TimerController& timer = app().timer();
        timer.start(QStringLiteral("00000000-0000-4000-8000-000000000001"));
        // With a timer present the same shortcut toggles it: the first press pauses (active but
        // not running), the second resumes. The start request count stays at 1 from the earlier
        // press, so no sheet is asked for.
        key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(timer.active() && !timer.running());
        key(Qt::Key_T, Qt::MetaModifier | Qt::ShiftModifier);
        QVERIFY(timer.running());
        QCOMPARE(startTimer.count(), 1);
    }

    void searchShortcut_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Tabs 1 and 2 have a search field of their own and keep the selection; from 0 and 3 the
        // shortcut falls back to the tasks tab, 2.
        QTest::newRow("dashboard goes to tasks") << 0 << 2;
        QTest::newRow("finance goes to tasks") << 3 << 2;
        QTest::newRow("projects stays") << 1 << 1;
        QTest::newRow("tasks stays") << 2 << 2;
    }
    void searchShortcut() {
        QFETCH(int, from);
        QFETCH(int, to);
        app().homeTab().setTab(from);
        key(Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(app().homeTab().tab(), to);
        QQuickItem* field = find(searchOf(to));
        QVERIFY(field);
        // The named item is a wrapper; keyboard focus lands on the item in its "input" property,
        // so that is the one to test.
        auto* input = field->property("input").value<QQuickItem*>();
        QTRY_VERIFY(input->hasActiveFocus());
        // Only the visible tab's field reacts (the other tab is built in the background).
        QTRY_VERIFY(findAny(searchOf(to == 1 ? 2 : 1)));
        auto* other = findAny(searchOf(to == 1 ? 2 : 1))
                          ->property("input")
                          .value<QQuickItem*>();
        QVERIFY(!other->hasActiveFocus());
    }

    // Back has two stages: from another tab it returns to tab 0 without asking, and on tab 0 it
    // asks before leaving.
    void backRule() {
        app().homeTab().setTab(3);
        key(Qt::Key_Escape);
        QCOMPARE(app().homeTab().tab(), 0);
        QVERIFY(!find("confirmMessage"));
        // Two back requests in a row: one question.
        QObject* shell = find("homeShell");
        QMetaObject::invokeMethod(shell, "goBack");
        QMetaObject::invokeMethod(shell, "goBack");
        QTRY_VERIFY(find("confirmMessage"));
        // The wait above ends as soon as one dialog is there. This pause gives a wrongly opened
        // second one time to appear before the count.
        QTest::qWait(50);
        QCOMPARE(uitest::countItems(window()->contentItem(), QStringLiteral("confirmMessage")), 1);
        QCOMPARE(find("confirmMessage")->property("text").toString(),
                 Localization::instance().t(QStringLiteral("common.exit_confirm")));
        click(find("confirmCancel"));
        // The flag must drop again after cancelling; if it stayed set, it would still report an
        // open dialog.
        QTRY_VERIFY(!shell->property("exitDialogOpen").toBool());
        QCOMPARE(closed_, 0);
    }

    void exitWithPausedTimerAsksTimerQuestionAndCloses() {
        TimerController& timer = app().timer();
        timer.start(QStringLiteral("00000000-0000-4000-8000-000000000001"));
        timer.pause();
        // init() leaves tab 0 selected, so a single Escape is enough to reach the question. A
        // paused timer is enough to get the timer wording.
        key(Qt::Key_Escape);
        QTRY_VERIFY(find("confirmMessage"));
        QCOMPARE(find("confirmMessage")->property("text").toString(),
                 Localization::instance().t(QStringLiteral("common.exit_confirm_timer")));
        click(find("confirmAction"));
        QTRY_COMPARE(closed_, 1);
    }

    void resizeKeepsEveryTabsState() {
        app().homeTab().setTab(1);
        // QPointer turns null when its item is destroyed. Non-null at the end means the tab
        // survived the resizes, and comparing it with a fresh lookup rules out a second copy being
        // shown.
        QPointer<QQuickItem> projects = find("tab-1");
        auto* input = find(searchOf(1))->property("input").value<QQuickItem*>();
        input->forceActiveFocus();
        for (QChar c : QStringLiteral("طراحی"))
            QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QCOMPARE(input->property("text").toString(), QStringLiteral("طراحی"));
        app().homeTab().setTab(2);
        // The switch lies at 900: 899 still has the bar and 900 has the rail. Only the rail is
        // waited for, so the bar has to change in the same step.
        for (int width : {700, 1300, 899, 900}) {
            window()->resize(width, 800);
            QTRY_COMPARE(bool(find("navRail")), width >= 900);
            QCOMPARE(bool(find("navBar")), width < 900);
        }
        QCOMPARE(app().homeTab().tab(), 2);
        app().homeTab().setTab(1);
        QVERIFY(projects);
        QCOMPARE(find("tab-1"), projects.data());
        QCOMPARE(input->property("text").toString(), QStringLiteral("طراحی"));
    }

    void contentIsFramedAndChromeInset() {
        window()->resize(1600, 800);
        QTRY_VERIFY(find("navRail"));
        // Fetched once and read again after the resize, so the layout switch has to keep this
        // item. Its width is capped at 1150 in a 1600 window and fills a 700 one.
        QQuickItem* tabs = findAny("homeTabs");
        QTRY_COMPARE(tabs->width(), 1150.0);
        window()->resize(700, 800);
        QTRY_VERIFY(find("navBar"));
        QTRY_COMPARE(tabs->width(), 700.0);
        QTRY_COMPARE(ui().snackHost().bottomInset(), find("navBar")->height());
    }

    // The flow screens use: ask with the cascade note, delete, offer undo through a host
    // captured before asking; the toast's action brings everything back.
    void cascadeFlowWithUndo() {
        Project project(QStringLiteral("00000000-0000-4000-8000-000000000010"));
        project.title = QStringLiteral("site");
        projectsRepoProvider().save(project);
        TaskItem task(QStringLiteral("00000000-0000-4000-8000-000000000020"));
        // This link makes the task part of the project's cascade, which gives the one project and
        // one task counted in the question below.
        task.projectUuid = project.uuid;
        tasksRepoProvider().save(task);
        QQmlComponent component(ui_->engine());
        component.setData(
            "import QtQuick; import Zelvant\n"
            "Item { id: view; property var result\n"
            "  function run(uuid) { Sheets.deleteWithUndo(view, Records.projectConfirmMessage(uuid), "
            "false, () => Records.deleteProject(uuid), function(d) { view.result = d }) } }",
            QUrl());
        QScopedPointer<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        // create() gives the item no visual parent; this puts it into the shown scene, where a
        // screen's own item would be.
        qobject_cast<QQuickItem*>(view.data())->setParentItem(find("tab-0"));
        QMetaObject::invokeMethod(view.data(), "run", Q_ARG(QVariant, project.uuid));
        QTRY_VERIFY(find("confirmMessage"));
        QCOMPARE(find("confirmMessage")->property("text").toString(),
                 QStringLiteral("این مورد حذف شود؟\n\nهمراه با آن حذف می‌شود: ۱ "
                                "پروژه، "
                                "۱ "
                                "کار."));
        click(find("confirmAction"));
        // result is undefined, read as false, until the callback has run, so this also waits for
        // the deletion to finish.
        QTRY_COMPARE(view->property("result").toBool(), true);
        QVERIFY(!projectsRepoProvider().byUuid(project.uuid));
        QVERIFY(!tasksRepoProvider().byUuid(task.uuid));
        view.reset();  // the view is gone; the toast still works
        QTRY_VERIFY(ui().snackHost().showing());
        QCOMPARE(ui().snackHost().message(),
                 Localization::instance().t(QStringLiteral("common.deleted")));
        ui().snackHost().triggerAction();
        // Checked without waiting: both records have to be back by the time triggerAction()
        // returns.
        QVERIFY(projectsRepoProvider().byUuid(project.uuid));
        QVERIFY(tasksRepoProvider().byUuid(task.uuid));
    }

    // Review pictures, only when asked: ZELVANT_SHOTS=<folder> (run under Xvfb for Material's
    // shadows).
    void shots() {
        const QString dir = qEnvironmentVariable("ZELVANT_SHOTS");
        // An unset variable reads as an empty string, so ordinary runs skip the pictures.
        if (dir.isEmpty()) QSKIP("ZELVANT_SHOTS not set");
        QDir().mkpath(dir);
        for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
            Localization::instance().setLanguage(lang);
            QTRY_VERIFY(find("homeShell"));
            for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
                app().themeMode().setByName(theme);
                // Two languages, two themes and two sizes give eight files, such as
                // shell-fa-light-wide.png. The wide size shows tab 1 with the rail, the narrow one
                // tab 2 with the bar.
                for (const auto& [name, width, height] :
                     {std::tuple{"wide", 1280, 760}, std::tuple{"narrow", 520, 820}}) {
                    window()->resize(width, height);
                    app().homeTab().setTab(
                        QString::fromLatin1(name) == QLatin1String("wide") ? 1 : 2);
                    // A fixed pause, so that theme and layout changes can finish before the window
                    // is grabbed.
                    QTest::qWait(300);
                    const QString file = QStringLiteral("%1/shell-%2-%3-%4.png")
                                             .arg(dir, lang, theme, QString::fromLatin1(name));
                    QVERIFY(window()->grabWindow().save(file));
                }
            }
        }
        app().themeMode().setByName(QStringLiteral("light"));
    }

private:
    QQuickWindow* window() const { return ui_->window(); }
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    QQuickItem* find(const char* name) const { return find(QString::fromLatin1(name)); }
    // Unlike find(), used here for items on show, this also reaches items in a tab that is not
    // selected.
    QQuickItem* findAny(const QString& name) const { return ui_->findAny(name); }
    // The search field of a searchable tab: the projects or the tasks screen's own.
    static QString searchOf(int tab) {
        // Any tab other than 1 yields the tasks field, so pass only 1 or 2.
        return tab == 1 ? QStringLiteral("projectsSearch") : QStringLiteral("tasksSearch");
    }
    void click(QQuickItem* item) { ui_->click(item); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { ui_->key(k, mods); }

    // Declared before ui_ so that it is destroyed after it, the same order cleanup() uses.
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
    QStringList calls_;
    int closed_ = 0;
};

QTEST_MAIN(TestHomeShell)
#include "tst_home_shell.moc"
