// The timer bar above the navigation and the timer sheets in the real program, offscreen,
// driven through objectNames: start from the shortcut, pause and resume from the bar, stop from
// its sheet, the question about a running timer, and the manual time sheet. Every QML warning
// fails the test. With ZELVANT_TIMER_SHOTS=<dir> (run under xvfb-run) `screenshots` writes the
// bar running and paused and the three sheets in fa and en, light and dark.
#include "app_context.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "timer/timer_controller.h"
#include "ui_context.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Runs the whole application once per test and checks both what the QML shows and what the
// repositories hold. Qt Test calls init before a test for a fresh CoreFixture, the test calls
// start to reach a signed-in shell with three projects, and cleanup takes it all down again. Tests
// act by clicks and keys on named items or directly on app().timer(), and make time pass by
// advancing the fixture's clock, so durations can be compared exactly. Sheets that are not reached
// from the bar or the shortcut are opened through callSheets, which invokes a small QML object
// living in the harness's engine.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Noon in local time, as no zone is given. The largest advance in these tests, 4000 s, ends at
// 13:06:40 on the same day.
const qint64 kNow = QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();

// The number n fixes the uuid, so a test can name the project's row again without keeping the
// object: project 2 is the row "startTimerProject-" plus testUuid(2).
Project project(int n, const QString& title, ProjectStatus status = ProjectStatus::active) {
    Project p(testUuid(n));
    p.title = title;
    p.status = status;
    return p;
}

}  // namespace

// Qt Test runs the private slots as tests, in declaration order. The helpers below stand under
// plain private, so they are not taken for tests.
class TestTimerBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase({"js"}); }
    void init();
    void cleanup();

    void shortcutStartsOnAChosenProject();
    void barPausesResumesAndStops();
    void discardAsksFirst();
    void saveAndStartAfter20Seconds();
    void anotherTimerStartedWhileAsking();
    void manualEntryFromTheSheet();
    void screenshots();

private:
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 900}, bool dark = false);
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    // A popup can be found while its enter transition still runs; "opened" turns true when that
    // has finished. A popup that is not there counts as not opened, so this can be polled with
    // QTRY_VERIFY.
    bool opened(const QString& name) const {
        QObject* sheet = ui_->popup(name);
        return sheet && sheet->property("opened").toBool();
    }
    // The task and timer sheets as a screen calls them.
    QObject* sheets();
    // Arguments are given by position and may be fewer than the function takes; the rest are
    // filled with invalid QVariants.
    QVariant callSheets(const char* function, const QVariantList& args);

    // The harness runs on this fixture's store, so the fixture has to outlive ui_.
    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
    // Owned by the test and created in ui_'s engine, so it must be deleted and set to null before
    // ui_ is reset. A pointer left over would make sheets() hand out an object of an engine that
    // is gone.
    QObject* sheets_ = nullptr;
};

void TestTimerBar::init() {
    // The list of QML problems is shared between tests; emptying it here makes a warning count
    // against the test that caused it.
    uitest::qmlProblems().clear();
    fx_ = std::make_unique<CoreFixture>(kNow, false);
}

// The order matters: the root must be running before app() is configured, the hooks are emptied
// before the sign-in brings up the shell, and the projects are saved last, when the shell exists.
void TestTimerBar::start(const QString& language, QSize size, bool dark) {
    Localization::instance().setLanguage(language);
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startRoot(fx_->store()));
    auto& hooks = app().homeShell().hooks();
    // These five hooks become empty functions before the session is stored, so the shell's own
    // start-up work cannot add dialogs or data to a test.
    hooks.sync = [] {};
    hooks.refreshProfile = [] {};
    hooks.forgottenTimerCheck = [] {};
    hooks.materialiseLedger = [] {};
    hooks.maybeAskForReminders = [] {};
    app().themeMode().setByName(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    ui_->window()->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(ui_->window()));
    // A resize may arrive later than the call. Waiting for the content width means that later
    // clicks are aimed at the final layout.
    QTRY_COMPARE(ui_->window()->contentItem()->width(), qreal(size.width()));
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    // The signed-in profile brings its own language; the test's one wins.
    Localization::instance().setLanguage(language);
    projectsRepoProvider().save(project(1, QStringLiteral("Website")));
    projectsRepoProvider().save(project(2, QStringLiteral("Logo")));
    // The finished project exists so that a test can see it left out of the start sheet's list.
    projectsRepoProvider().save(project(3, QStringLiteral("Old"), ProjectStatus::done));
}

void TestTimerBar::cleanup() {
    // Taken down from the inside out: the QML object, then the harness with its engine, then the
    // fixture whose store the harness used.
    delete sheets_;
    sheets_ = nullptr;
    ui_.reset();
    fx_.reset();
    // Checked last, so that warnings raised during the teardown fail the test too.
    QVERIFY_NO_QML_PROBLEMS();
}

// Creates the object on first use and hands out the same one until it is deleted. Returns null if
// the QML does not compile or cannot be created, after printing the component's errors.
QObject* TestTimerBar::sheets() {
    if (!sheets_) {
        QQmlComponent component(ui_->engine());
        // The QML is given inline; the URL only serves as its base address and as the name in
        // error messages, and nothing is loaded from it.
        component.setData("import Zelvant\nTaskSheets {}", QUrl(QStringLiteral("qrc:/timer-test/Sheets.qml")));
        sheets_ = component.create();
        if (!sheets_) qWarning() << component.errorString();
    }
    return sheets_;
}

// Returns the QML function's result, or an invalid QVariant if the sheets object could not be
// created.
QVariant TestTimerBar::callSheets(const char* function, const QVariantList& args) {
    QVariant result;
    QVariantList padded = args;
    while (padded.size() < 4) padded << QVariant();
    QObject* s = sheets();
    if (!s) return {};
    // The show… functions take three or four arguments (the last, the callback, left out).
    const bool three = s->metaObject()->indexOfMethod(QByteArray(function) + "(QVariant,QVariant,QVariant)") >= 0;
    // invokeMethod finds a method only with the exact number of arguments. Untyped QML parameters
    // appear as QVariant in the signature, so looking up the three-argument form tells which call
    // to make. With two arguments given, a three-argument function gets those two and one invalid
    // QVariant.
    if (three)
        QMetaObject::invokeMethod(s, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, padded[0]),
                                  Q_ARG(QVariant, padded[1]), Q_ARG(QVariant, padded[2]));
    else
        QMetaObject::invokeMethod(s, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, padded[0]),
                                  Q_ARG(QVariant, padded[1]), Q_ARG(QVariant, padded[2]), Q_ARG(QVariant, padded[3]));
    return result;
}

// Shift+Ctrl+T without a timer offers the open projects; a choice starts the timer and the bar
// shows it above the navigation.
void TestTimerBar::shortcutStartsOnAChosenProject() {
    start();
    QQuickItem* bar = find(QStringLiteral("activeTimerBar"));
    // Without a timer the bar may be absent or merely hidden; either is accepted.
    QVERIFY(!bar || !bar->isVisible());
    ui_->key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(opened(QStringLiteral("startTimerSheet")));
    QVERIFY(find(QStringLiteral("startTimerProject-") + testUuid(1)));
    QVERIFY(!find(QStringLiteral("startTimerProject-") + testUuid(3)));  // finished
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("startTimerProject-") + testUuid(2)));
    QTRY_VERIFY(app().timer().active());
    QCOMPARE(app().timer().projectUuid(), testUuid(2));
    QTRY_VERIFY(find(QStringLiteral("activeTimerBar")));
    QCOMPARE(find(QStringLiteral("activeTimerTitle"))->property("text").toString(), QStringLiteral("Logo"));
    // 65 s is one minute and five seconds, hence 00:01:05 below. The label is polled, as it need
    // not change in the same instant as the clock.
    fx_->clock().advance(65 * 1000);
    QTRY_COMPARE(find(QStringLiteral("activeTimerTime"))->property("text").toString(), QStringLiteral("00:01:05"));
}

// The bar's button pauses and resumes; a tap on a paused bar opens the stop sheet offering
// "resume"; stopping saves the entry with the note and the billable switch.
void TestTimerBar::barPausesResumesAndStops() {
    start();
    app().timer().start(testUuid(1));
    QTRY_VERIFY(find(QStringLiteral("activeTimerBar")));
    // The only advance in this test, made while the timer runs. Pausing and resuming later add
    // nothing, so the saved entry must last exactly 600 s.
    fx_->clock().advance(600 * 1000);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("activeTimerPause")));
    QVERIFY(!app().timer().running());
    QTRY_VERIFY(find(QStringLiteral("activeTimerTitle"))->property("text").toString().endsWith(QStringLiteral(" · Paused")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("activeTimerTitle")));
    QTRY_VERIFY(opened(QStringLiteral("stopTimerSheet")));
    QCOMPARE(find(QStringLiteral("stopTimerPauseResume"))->property("text").toString(), QStringLiteral("Resume"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("stopTimerPauseResume")));
    QVERIFY(app().timer().running());
    QTRY_COMPARE(find(QStringLiteral("stopTimerPauseResume"))->property("text").toString(), QStringLiteral("Pause"));
    find(QStringLiteral("stopTimerNote"))->forceActiveFocus();
    // The spaces around the text are deliberate: the saved note is expected without them.
    ui_->typeText(QStringLiteral("  kickoff call "));
    // One click turns the switch off, which the entry's billable flag must show after saving.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("stopTimerBillable")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("stopTimerSave")));
    QTRY_VERIFY(!app().timer().active());
    const auto entries = timeEntriesRepoProvider().items();
    QCOMPARE(entries->size(), 1);
    QCOMPARE(entries->items().front().note, QStringLiteral("kickoff call"));
    QVERIFY(!entries->items().front().billable);
    QCOMPARE(entries->items().front().durationSeconds, qint64(600));
    QTRY_COMPARE(ui().snackHost().property("message").toString(), QStringLiteral("Time saved."));
    // The bar may be removed or only hidden once no timer is active, so both count as gone.
    QTRY_VERIFY(!find(QStringLiteral("activeTimerBar")) || !find(QStringLiteral("activeTimerBar"))->isVisible());
}

// Goes through the question twice: cancelling must keep the timer and leave the stop sheet open
// for a second try, confirming must end the timer, close the sheet and store no entry.
void TestTimerBar::discardAsksFirst() {
    start();
    app().timer().start(testUuid(1));
    QTRY_VERIFY(find(QStringLiteral("activeTimerBar")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("activeTimerStop")));
    QTRY_VERIFY(opened(QStringLiteral("stopTimerSheet")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("stopTimerDiscard")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("confirmDialog")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmCancel")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("confirmDialog")));
    QVERIFY(app().timer().active());
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("stopTimerDiscard")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("confirmDialog")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!app().timer().active());
    QTRY_VERIFY(!ui_->popup(QStringLiteral("stopTimerSheet")));
    QCOMPARE(timeEntriesRepoProvider().items()->size(), 0);
}

// A start with a preset project while a timer runs asks first; "save and start" after 20 s saves
// a minute and starts the new timer.
void TestTimerBar::saveAndStartAfter20Seconds() {
    start();
    app().timer().start(testUuid(1));
    // 20 s is less than a minute; the entry below is expected to hold 60 s, so a short time is
    // raised to a full minute.
    fx_->clock().advance(20 * 1000);
    QQuickItem* shell = find(QStringLiteral("homeShell"));
    callSheets("showStartTimerSheet",
               {QVariant::fromValue(shell), QVariantMap{{"presetProjectUuid", testUuid(2)}, {"taskUuid", testUuid(7)}}});
    QTRY_VERIFY(opened(QStringLiteral("runningTimerDialog")));
    QVERIFY(find(QStringLiteral("runningTimerMessage"))->property("text").toString().contains(QStringLiteral("Website")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("runningTimerSave")));
    // Polled, because the new timer starts after the dialog has closed, not within the click.
    QTRY_COMPARE(app().timer().projectUuid(), testUuid(2));
    QCOMPARE(app().timer().taskUuid(), testUuid(7));
    const auto entries = timeEntriesRepoProvider().items();
    QCOMPARE(entries->size(), 1);
    QCOMPARE(entries->items().front().durationSeconds, qint64(60));
    // The saved time belongs to the project that was running, not to the one just started.
    QCOMPARE(entries->items().front().projectUuid, testUuid(1));
    QTRY_COMPARE(ui().snackHost().property("message").toString(),
                 QStringLiteral("The previous time was saved."));

    // Cancel keeps the running timer.
    callSheets("showStartTimerSheet", {QVariant::fromValue(shell), QVariantMap{{"presetProjectUuid", testUuid(1)}}});
    QTRY_VERIFY(opened(QStringLiteral("runningTimerDialog")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("runningTimerCancel")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("runningTimerDialog")));
    QCOMPARE(app().timer().projectUuid(), testUuid(2));
}

// The answer to the question applies to the timer it was asked about. When that timer has been
// replaced meanwhile, "save" must store nothing and must not start project 2.
void TestTimerBar::anotherTimerStartedWhileAsking() {
    start();
    app().timer().start(testUuid(1));
    fx_->clock().advance(90 * 1000);
    QQuickItem* shell = find(QStringLiteral("homeShell"));
    callSheets("showStartTimerSheet", {QVariant::fromValue(shell), QVariantMap{{"presetProjectUuid", testUuid(2)}}});
    QTRY_VERIFY(opened(QStringLiteral("runningTimerDialog")));
    // Elsewhere (the dashboard, another window): the timer is replaced meanwhile.
    app().timer().discard();
    fx_->clock().advance(1000);
    // The same project again on purpose, so the project's uuid cannot tell the two timers apart.
    // The first started at kNow, this one 91 s later.
    app().timer().start(testUuid(1));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("runningTimerSave")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("runningTimerDialog")));
    QCOMPARE(app().timer().projectUuid(), testUuid(1));
    QCOMPARE(timeEntriesRepoProvider().items()->size(), 0);
}

// The manual sheet saves an entry; out-of-range minutes show the reason and save nothing.
void TestTimerBar::manualEntryFromTheSheet() {
    start();
    QQuickItem* shell = find(QStringLiteral("homeShell"));
    // An empty options map opens the sheet for a new entry; the "existing" key further down opens
    // it for editing.
    callSheets("showManualTimeSheet", {QVariant::fromValue(shell), testUuid(1), QVariantMap{}});
    QTRY_VERIFY(opened(QStringLiteral("manualTimeSheet")));
    QQuickItem* minutes = find(QStringLiteral("manualMinutes"));
    minutes->forceActiveFocus();
    // Clears whatever the field holds at first, so that the typed digits are the whole value.
    minutes->setProperty("text", QString());
    // One above the upper limit of 1440, the nearest value that must be refused. The sheet stays
    // open with the text kept.
    ui_->typeText(QStringLiteral("1441"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("manualSave")));
    QTRY_COMPARE(ui().snackHost().property("message").toString(),
                 QStringLiteral("The duration must be between 1 and 1440 minutes."));
    QCOMPARE(timeEntriesRepoProvider().items()->size(), 0);
    minutes->forceActiveFocus();
    // Puts the cursor behind the fourth digit, so that Backspace turns 1441 into 144, which is in
    // range and is saved as 144 * 60 = 8640 s.
    minutes->setProperty("cursorPosition", 4);
    ui_->key(Qt::Key_Backspace);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("manualSave")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("manualTimeSheet")));
    QCOMPARE(timeEntriesRepoProvider().items()->size(), 1);
    // A copy, so its uuid can still be used after the repository changes.
    const TimeEntry e = timeEntriesRepoProvider().items()->items().front();
    QCOMPARE(e.durationSeconds, qint64(144 * 60));

    // Editing it offers deletion with undo.
    callSheets("showManualTimeSheet", {QVariant::fromValue(shell), testUuid(1), QVariantMap{{"existing", e.uuid}}});
    QTRY_VERIFY(opened(QStringLiteral("manualTimeSheet")));
    QCOMPARE(find(QStringLiteral("manualMinutes"))->property("text").toString(), QStringLiteral("144"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("manualDelete")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("confirmDialog")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("manualTimeSheet")));
    QCOMPARE(timeEntriesRepoProvider().items()->size(), 0);
}

// Skipped unless the variable is set. Two languages, two themes and two widths give eight rounds
// of six pictures, 48 files in all.
void TestTimerBar::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_TIMER_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_TIMER_SHOTS to a folder to write screenshots");
    QVERIFY(QDir().mkpath(dir));
    const auto shot = [&](const QString& name) {
        // Leaves time for transitions to end, so that no picture shows a half-open sheet.
        QTest::qWait(450);
        QVERIFY(ui_->window()->grabWindow().save(dir + QLatin1Char('/') + name));
    };
    // Dismisses the message as well as the sheet, so that it does not show up in the next picture.
    const auto close = [&] {
        ui().snackHost().dismiss();
        ui_->key(Qt::Key_Escape);
        QTest::qWait(350);
    };
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        for (bool dark : {false, true}) {
            for (const auto& [sizeName, size] : {std::pair{QStringLiteral("narrow"), QSize(420, 900)},
                                                 std::pair{QStringLiteral("wide"), QSize(1200, 900)}}) {
                // Completes names such as bar-running-narrow-dark-fa.png, so no round overwrites
                // another's files.
                const QString suffix = QStringLiteral("-%1-%2-%3.png").arg(sizeName, dark ? "dark" : "light", lang);
                // init and cleanup run once for this whole test, so each round rebuilds the
                // program itself, in cleanup's order.
                delete sheets_;
                sheets_ = nullptr;
                ui_.reset();
                fx_ = std::make_unique<CoreFixture>(kNow, false);
                start(lang, size, dark);
                TaskItem t(testUuid(9));
                t.title = lang == QLatin1String("fa") ? QStringLiteral("طراحی صفحهٔ اصلی") : QStringLiteral("Home page design");
                t.projectUuid = testUuid(1);
                tasksRepoProvider().save(t);
                app().timer().start(testUuid(1), t.uuid);
                // 4000 s is 1:06:40, which gives the pictures a time with hours, minutes and
                // seconds.
                fx_->clock().advance(4000 * 1000);
                QTRY_VERIFY(find(QStringLiteral("activeTimerBar")));
                shot(QStringLiteral("bar-running") + suffix);
                app().timer().pause();
                shot(QStringLiteral("bar-paused") + suffix);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("activeTimerTitle")));
                QTRY_VERIFY(opened(QStringLiteral("stopTimerSheet")));
                shot(QStringLiteral("stop") + suffix);
                close();
                QQuickItem* shell = find(QStringLiteral("homeShell"));
                // Closing the stop sheet left the paused timer active, so a start with a preset
                // project raises the question here.
                callSheets("showStartTimerSheet", {QVariant::fromValue(shell), QVariantMap{{"presetProjectUuid", testUuid(2)}}});
                QTRY_VERIFY(opened(QStringLiteral("runningTimerDialog")));
                shot(QStringLiteral("running-dialog") + suffix);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("runningTimerDiscard")));
                QTRY_VERIFY(!ui_->popup(QStringLiteral("runningTimerDialog")));
                // The new timer starts once the dialog has gone; drop it after that.
                QTRY_COMPARE(app().timer().projectUuid(), testUuid(2));
                // The shortcut offers the start sheet when no timer is active, so the new one has
                // to go first.
                app().timer().discard();
                ui_->key(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
                QTRY_VERIFY(opened(QStringLiteral("startTimerSheet")));
                shot(QStringLiteral("start") + suffix);
                close();
                callSheets("showManualTimeSheet", {QVariant::fromValue(shell), testUuid(1), QVariantMap{{"presetTaskUuid", t.uuid}}});
                QTRY_VERIFY(opened(QStringLiteral("manualTimeSheet")));
                shot(QStringLiteral("manual") + suffix);
                close();
            }
        }
    }
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in
// this source and not in a header.
QTEST_MAIN(TestTimerBar)
#include "tst_timer_bar.moc"
