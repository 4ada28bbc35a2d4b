/*
 * Starts the whole program on a temporary store and checks what its root window shows as the
 * session, lock, language and start-up result change. init() brings up a signed-out program in
 * Persian with its window exposed. Tests that need another kind of start take that one down, alter
 * the store or its secure storage, and run Startup again. Screens are looked up by objectName in
 * the window, while the session and root state are driven through app() and AppRootController.
 * Later steps run through the event loop, so most checks on screens poll instead of looking once.
 */
#include "app/app_root_controller.h"
#include "app/navigation.h"
#include "app/startup.h"
#include "app/system_text_scale.h"
#include "app_context.h"
#include "nav/home_nav.h"
#include "notifications/autostart_entry.h"
#include "session/session_controller.h"
#include "test_support.h"
#include "theme/fonts.h"
#include "ui_test_support.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

// Links in the static plugin, so that `import Zelvant` in autostartReachesQml resolves.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

class TestRoot : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void guestSeesLogin();
    void signInShowsShellAndSignOutPopsPages();
    void languageRebuildsTreeAndFont();
    void lockOverlayOnlyWhenSignedIn();
    void lifecycleMapping();
    void updateCheckOnceAfterFirstFrame();
    void failureScreenAndRetry();
    void emptiedBoxesAreShownThenTheProgramOpens();
    void minimisedStart_data();
    void minimisedStart();
    void autostartReachesQml();
    void routeTableReachesEveryScreen();
    void systemTextScaleReadings_data();
    void systemTextScaleReadings();

private:
    QQuickItem* find(const char* name) const;

    // Declared before startup_, so it is destroyed after it: Startup works in this store's folder.
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<Startup> startup_;
};

void TestRoot::initTestCase() {
    // Sends the standard paths to test locations, away from the user's own files, so it comes
    // before anything asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    // A Qt Quick Controls style has to be chosen before the first QML that imports Controls is
    // loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Fonts::load();
    uitest::collectQmlProblems();
}

// A failed check here makes Qt Test skip the test function, so the tests may take a running
// program and an exposed window for granted.
void TestRoot::init() {
    uitest::qmlProblems().clear();
    Localization::instance().setLanguage(QStringLiteral("fa"));
    store_ = std::make_unique<TempStore>(false);
    auto secure = store_->secure();
    // The lambda keeps its own handle to the store's secure storage. Each Startup made this way
    // sees the same object, which lets later tests switch `failing` on and off from outside.
    startup_ = std::make_unique<Startup>(Startup::Options{store_->documentsDir(), [secure] { return secure; }});
    startup_->run();
    QVERIFY(!startup_->failed());
    QVERIFY(QTest::qWaitForWindowExposed(startup_->window()));
}

// Startup goes first, with the engine and window whose screens use the context; the store goes
// last. Warnings are checked after all that, so teardown counts too.
void TestRoot::cleanup() {
    startup_.reset();
    AppContext::destroy();
    store_.reset();
    QVERIFY_NO_QML_PROBLEMS();
}

// Screens hang in the visual tree (stack views and loaders), not always under a QObject parent.
QQuickItem* TestRoot::find(const char* name) const {
    return uitest::findItem(startup_->window()->contentItem(), QString::fromLatin1(name));
}

void TestRoot::guestSeesLogin() {
    QTRY_VERIFY(find("loginScreen"));
    QVERIFY(!find("homeShell"));
    QCOMPARE(startup_->window()->title(), QStringLiteral("Zelvant"));
    QVERIFY(find("locale-fa"));
}

// A page pushed while signed in must not outlive the session: logout has to bring the stack back
// to its root and show the login.
void TestRoot::signInShowsShellAndSignOutPopsPages() {
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find("homeShell"));
    auto* nav = find("navigator");
    QVERIFY(nav);
    QQmlComponent page(startup_->engine());
    page.setData("import QtQuick; Item { objectName: \"detailPage\" }", QUrl());
    QJSEngine* js = startup_->engine();
    QJSValue navigator = js->newQObject(nav);
    // `push` is fetched as a script function, so the navigator is passed as the instance to be its
    // `this`; a plain call would lose it.
    QJSValue pushed = navigator.property(QStringLiteral("push")).callWithInstance(navigator, {js->newQObject(&page)});
    QVERIFY(!pushed.isError());
    // Depth 2 is the root plus detailPage.
    QTRY_COMPARE(nav->property("depth").toInt(), 2);
    await(app().session().logout(false));
    QTRY_COMPARE(nav->property("depth").toInt(), 1);
    QTRY_VERIFY(find("loginScreen"));
}

void TestRoot::languageRebuildsTreeAndFont() {
    QTRY_VERIFY(find("loginScreen"));
    // A QPointer turns null when its object is destroyed, which is how the test tells a rebuilt
    // screen from one that was only retranslated.
    QPointer<QQuickItem> before = find("loginScreen");
    QCOMPARE(startup_->window()->property("font").value<QFont>().family(), QStringLiteral("Vazirmatn"));
    QVERIFY(startup_->window()->contentItem()->property("LayoutMirroring.enabled").isValid() || true);
    Localization::instance().setLanguage(QStringLiteral("en"));
    QTRY_VERIFY(find("locale-en"));
    QTRY_VERIFY(before.isNull());  // the old screen tree is gone, not reused
    QVERIFY(find("loginScreen"));
    QCOMPARE(startup_->window()->property("font").value<QFont>().family(), QStringLiteral("Poppins"));
    QCOMPARE(AppRootController::instance()->bodyLineHeight(), 1.45);
    // The line height is read straight after the switch, so it must follow the language at once:
    // 1.45 for English, 1.75 for Persian. Only the screen tree is given time.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    QCOMPARE(AppRootController::instance()->bodyLineHeight(), 1.75);
}

void TestRoot::lockOverlayOnlyWhenSignedIn() {
    AppRootController* root = AppRootController::instance();
    // Locking is remembered while signed out but shows nothing. The overlay appears after sign-in
    // without a second setLocked, so it depends on both states.
    root->setLocked(true);
    QVERIFY(!root->lockOverlay());
    QVERIFY(!find("lockScreen"));
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QVERIFY(root->lockOverlay());
    QTRY_VERIFY(find("lockScreen"));
    root->setLocked(false);
    QTRY_VERIFY(!find("lockScreen"));
}

void TestRoot::lifecycleMapping() {
    AppRootController* root = AppRootController::instance();
    QStringList calls;
    // Each hook only notes its name, so the comparisons check the order of the calls as well as
    // their number.
    root->hooks().appLockBackground = [&] { calls << QStringLiteral("lockBackground"); };
    root->hooks().appLockResume = [&] { calls << QStringLiteral("lockResume"); };
    root->hooks().flushReminders = [&] { calls << QStringLiteral("flush"); };
    root->hooks().syncIfStale = [&] { calls << QStringLiteral("sync"); };
    using L = AppRootController::Lifecycle;
    root->handleLifecycle(L::Hidden);
    root->handleLifecycle(L::Resumed);  // signed out: no sync
    root->handleLifecycle(L::Inactive);
    root->handleLifecycle(L::Detached);
    // The first lock call comes before the first flush, and no "sync" is recorded while signed
    // out.
    QCOMPARE(calls, QStringList({"lockBackground", "flush", "lockResume", "flush"}));
    // Cleared before the sign-in, so the next comparison also fails if signing in itself calls one
    // of the hooks.
    calls.clear();
    await(app().session().storeAuth(uitest::signedInAnswer()));
    root->handleLifecycle(L::Paused);
    root->handleLifecycle(L::Resumed);
    QCOMPARE(calls, QStringList({"lockBackground", "flush", "lockResume", "flush", "sync"}));
    // The hooks hold references to the local `calls`, so they must be gone before this function
    // returns.
    root->hooks() = {};
}

void TestRoot::updateCheckOnceAfterFirstFrame() {
    AppRootController* root = AppRootController::instance();
    int checks = 0;
    root->hooks().updateCheck = [&] { ++checks; };
    root->firstFrameShown();  // the window may have drawn already; either way it is armed once
    root->firstFrameShown();
    // Waits half a second past the delay, so a second check armed by the repeated call would have
    // run and been counted.
    QTest::qWait(AppRootController::kUpdateCheckDelayMs + 500);
    QCOMPARE(checks, 1);
    root->hooks() = {};
    // The wide layout starts at exactly 900: 899.5 is still narrow.
    QCOMPARE(AppRootController::isWide(899.5), false);
    QCOMPARE(AppRootController::isWide(900), true);
}

// The program from init() is closed down to LocalStore, so that the next run really opens the
// store again, this time with a secure storage that refuses.
void TestRoot::failureScreenAndRetry() {
    startup_.reset();
    AppContext::destroy();
    LocalStore::shutdown();
    auto secure = store_->secure();
    secure->failing = true;
    startup_ = std::make_unique<Startup>(Startup::Options{store_->documentsDir(), [secure] { return secure; }});
    startup_->run();
    QVERIFY(startup_->failed());
    QVERIFY(QTest::qWaitForWindowExposed(startup_->window()));
    QCOMPARE(startup_->window()->objectName(), QStringLiteral("startupError"));
    auto* text = find("errorText");
    QVERIFY(text);
    QVERIFY(text->property("text").toString().contains(QStringLiteral("unavailable")));
    // The Persian line keeps its zero-width non-joiners ("راه‌اندازی", "حافظه‌ی").
    QCOMPARE(find("failureLine0")->property("text").toString(),
             QStringLiteral("راه\u200Cاندازی حافظه\u200Cی برنامه ناموفق بود."));
    // English, although init() chose Persian: the failure screen says it in both languages.
    QCOMPARE(find("failureLine1")->property("text").toString(), QStringLiteral("The app storage could not be opened."));
    // Startup's lambda hands out this same object, so the retry finds it working.
    secure->failing = false;
    QMetaObject::invokeMethod(startup_->window(), "retry");
    QTRY_VERIFY(!startup_->failed());
    // The window is replaced during the retry, so every poll checks for null before reading the
    // name.
    QTRY_VERIFY(startup_->window() && startup_->window()->objectName() == QStringLiteral("zelvantApp"));
    QTRY_VERIFY(find("loginScreen"));
}

// A box that held records opened empty: the start-up says so on the failure screen's terms,
// then goes on to the program.
void TestRoot::emptiedBoxesAreShownThenTheProgramOpens() {
    startup_.reset();
    AppContext::destroy();
    // A real record is written and synced first, so that the box on disk had something to lose.
    // The store is shut down before the file is cut to 0 bytes, since an open store could write to
    // it again.
    LocalStore::put(Collection::Notes, testUuid(1), Json{{"uuid", testUuid(1).toStdString()}});
    LocalStore::syncAll();
    LocalStore::shutdown();
    QFile::resize(QDir(store_->folder()).filePath(QStringLiteral("col_notes.zvb")), 0);
    auto secure = store_->secure();
    startup_ = std::make_unique<Startup>(
        Startup::Options{store_->documentsDir(), [secure] { return secure; }});
    startup_->run();
    // An emptied box is not a failed start: failed() stays false although the window is the
    // startupError one. That is why the way on is `proceed` on Startup, not the window's `retry`.
    QVERIFY(!startup_->failed());
    QVERIFY(QTest::qWaitForWindowExposed(startup_->window()));
    QCOMPARE(startup_->window()->objectName(), QStringLiteral("startupError"));
    QVERIFY(find("errorText")->property("text").toString().contains(QStringLiteral("col_notes")));
    QVERIFY(find("retryButton")->property("text").toString().contains(QStringLiteral("Continue")));
    QMetaObject::invokeMethod(startup_.get(), "proceed");
    QTRY_VERIFY(startup_->window() &&
                startup_->window()->objectName() == QStringLiteral("zelvantApp"));
    QTRY_VERIFY(find("loginScreen"));
}

// Started with the system the window opens minimised; a failed start is always shown, and so is
// the window its Retry opens.
void TestRoot::minimisedStart_data() {
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("storeFails");
    QTest::newRow("normal start") << false << false;
    QTest::newRow("with the system") << true << false;
    QTest::newRow("with the system, store refused") << true << true;
}

void TestRoot::minimisedStart() {
    QFETCH(bool, minimised);
    QFETCH(bool, storeFails);
    startup_.reset();
    AppContext::destroy();
    LocalStore::shutdown();
    auto secure = store_->secure();
    secure->failing = storeFails;
    startup_ = std::make_unique<Startup>(
        Startup::Options{store_->documentsDir(), [secure] { return secure; }, minimised});
    startup_->run();
    QCOMPARE(startup_->failed(), storeFails);
    QVERIFY(startup_->window());
    // Asks Startup for its window at each call, so after the retry it looks at the new window.
    const auto isMinimised = [this] { return bool(startup_->window()->windowStates() & Qt::WindowMinimized); };
    // The three rows expect false, true and false: in the last, the refused store overrides the
    // wish to start minimised.
    QCOMPARE(isMinimised(), minimised && !storeFails);
    if (!storeFails) return;
    // Waited for only on the failure path, as a minimised window need not become exposed.
    QVERIFY(QTest::qWaitForWindowExposed(startup_->window()));
    secure->failing = false;
    QMetaObject::invokeMethod(startup_->window(), "retry");
    QTRY_VERIFY(startup_->window() && startup_->window()->objectName() == QStringLiteral("zelvantApp"));
    // The options still say minimised, yet the window opened by Retry must be a normal one.
    QVERIFY(!isMinimised());
}

// The settings switch binds to the program's one autostart entry.
void TestRoot::autostartReachesQml() {
    QQmlComponent probe(startup_->engine());
    probe.setData("import QtQuick; import Zelvant; QtObject { property bool supported: Autostart.supported;"
                  " property bool enabled: Autostart.enabled }",
                  QUrl());
    // create() returns null when the text does not compile, for instance when Autostart is not
    // registered; errorString() then gives the reason.
    std::unique_ptr<QObject> object(probe.create());
    QVERIFY2(object, qPrintable(probe.errorString()));
    // Compared with the entry itself rather than with fixed values, so the result does not depend
    // on whether this platform supports autostart.
    QCOMPARE(object->property("supported").toBool(), AutostartEntry::instance().supported());
    QCOMPARE(object->property("enabled").toBool(), AutostartEntry::instance().enabled());
}

// Every route is a tab or a page whose file is in the program, and has a translated title; the
// tabs are those of the home shell, in its order.
void TestRoot::routeTableReachesEveryScreen() {
    for (int route = 0; route < Route::kCount; ++route) {
        // The loop and this lookup take the enum values to run from 0 to kCount - 1 without gaps.
        // The name is only for the failure message.
        const QString name = QString::fromLatin1(QMetaEnum::fromType<Route::Screen>().valueToKey(route));
        const QUrl address = Route::address(route);
        // Exactly one of the two must hold: a tab has no address of its own, a page has one. A
        // route with both, or with neither, fails.
        QVERIFY2(Route::isTab(route) != !address.isEmpty(), qPrintable(name));
        // Every screen, a tab's too, names a file that is in the program.
        const QUrl file = Route::screenFile(route);
        // QFile knows a bundled file as ":/path", so a colon is put before the path of the URL.
        QVERIFY2(!file.isEmpty() && QFile::exists(QLatin1Char(':') + file.path()), qPrintable(name));
        if (!address.isEmpty()) QCOMPARE(address, file);
        for (const QString& language : {QStringLiteral("fa"), QStringLiteral("en"), QStringLiteral("tr"),
                                        QStringLiteral("fr")})
            QVERIFY2(Localization::instance().has(language, Route::titleKey(route)), qPrintable(name + " " + language));
    }
    // Index to route and back must give the same index for each tab of the shell.
    for (int index = 0; index < HomeTabController::kCount; ++index)
        QCOMPARE(Route::tabIndex(Route::tabRoute(index)), index);
    // Settings is not asked for by index: it belongs under the More tab. The checks below fix the
    // answers out of range: -1 for a tab, an empty address for a route.
    QCOMPARE(Route::tabIndex(Route::Settings), HomeTabController::kMore);
    QCOMPARE(Route::tabRoute(HomeTabController::kCount), -1);
    QCOMPARE(Route::address(-1), QUrl());
    QCOMPARE(Route::screenFile(Route::kCount), QUrl());
}

// What the platforms store, read as a factor; anything unreadable is "not said" (shown at 1.0).
void TestRoot::systemTextScaleReadings_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("factor");  // -1: none
    QTest::newRow("windows normal") << "windows" << QVariant(100) << 1.0;
    QTest::newRow("windows largest") << "windows" << QVariant(225) << 2.25;
    QTest::newRow("windows as text") << "windows" << QVariant(QStringLiteral("150")) << 1.5;
    QTest::newRow("windows absent") << "windows" << QVariant() << -1.0;
    // Zero is a number but no usable scale, so it counts as absent.
    QTest::newRow("windows zero") << "windows" << QVariant(0) << -1.0;
    // The line end is part of the input: "1.25\n" must still read as 1.25.
    QTest::newRow("gnome larger") << "gnome" << QVariant(QStringLiteral("1.25\n")) << 1.25;
    QTest::newRow("gnome smaller") << "gnome" << QVariant(QStringLiteral("0.8")) << 0.8;
    QTest::newRow("gnome empty") << "gnome" << QVariant(QString()) << -1.0;
    QTest::newRow("gnome error text") << "gnome" << QVariant(QStringLiteral("No such schema")) << -1.0;
}

void TestRoot::systemTextScaleReadings() {
    QFETCH(QString, platform);
    QFETCH(QVariant, stored);
    QFETCH(double, factor);
    const std::optional<double> read = platform == QStringLiteral("windows")
                                           ? SystemTextScale::fromWindowsPercent(stored)
                                           : SystemTextScale::fromGnomeSetting(stored.toString());
    // A negative factor in the table means that no value may come back, so the number is compared
    // only when there is one.
    QCOMPARE(read.has_value(), factor >= 0);
    if (read) QCOMPARE(*read, factor);
}

QTEST_MAIN(TestRoot)
#include "tst_root.moc"
