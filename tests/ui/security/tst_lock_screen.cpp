// The lock screen, the PIN entry sheet, the app lock settings and the update dialog, on the real
// root offscreen. Every QML warning fails the test.
//
// ZELVANT_SHOTS=<folder> also saves review screenshots (run under Xvfb for Material's shadows).
#include "api/api_client.h"
#include "app/app_root_controller.h"
#include "app/startup.h"
#include "app_context.h"
#include "db/local_store.h"
#include "nav/home_shell.h"
#include "security/app_lock.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "theme/fonts.h"
#include "ui/controls/snack_host.h"
#include "ui_context.h"
#include "ui_test_support.h"
#include "update/update_checker.h"
#include "utils/formats.h"
#include "utils/haptics.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>

// Pulls the statically linked QML plugin into this executable. Without the reference the linker
// may drop it, and "import Zelvant" in the helper's QML would not resolve.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Takes the place of the device's biometric prompt. The app holds it through a shared pointer and
// the fields are read at each call, so a test can change the answer between two prompts. Neither
// coroutine awaits anything, so its result is ready as soon as the call returns.
class FakeAuth : public LocalAuth {
public:
    bool available = true;
    bool verified = true;
    int prompts = 0;
    QCoro::Task<BiometricSupport> support() override {
        // The three values follow one flag, so this device either has full support or none.
        co_return BiometricSupport{available, available, available ? 1 : 0};
    }
    QCoro::Task<bool> authenticate(QString) override {
        // Counted before the answer is given, so refused prompts count too.
        ++prompts;
        co_return verified;
    }
};

// Milliseconds, like the steps given to advance(). With a fixed start, elapsed time in a test
// comes from its own advance() calls and not from how fast it runs.
constexpr qint64 kStart = 1'760'000'000'000;
}  // namespace

// Qt Test calls init() and cleanup() around every test and every data row, so each starts with a
// fresh store, app and clock. What one test signs in, locks or saves does not reach the next.
class TestLockScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wrongFourthDigitThenRight();
    void keypadInPersianAndEnglish_data();
    void keypadInPersianAndEnglish();
    void backgroundRuleThroughTheRoot_data();
    void backgroundRuleThroughTheRoot();
    void biometricKeyOnlyWhenAvailable();
    void forgottenPinSignsOut();
    void pinSheetPersianDigits();
    void pinSheetNeedsFourDigits();
    void settingsTurnOnAndChangePin();
    void requiredUpdateOffersOnlyExit();
    void screenshots();

private:
    // Walks the window's item tree anew on each call and returns null when nothing matches; the
    // tests read null as "not on screen". Look an item up again after a step that may rebuild or
    // close its parent instead of keeping the pointer.
    QQuickItem* find(const char* name) const {
        return uitest::findItem(startup_->window()->contentItem(), QString::fromLatin1(name));
    }
    void click(QQuickItem* item);
    void typeText(const QString& text);
    bool tapSettled(const char* name);
    bool enterPin(const QString& pin);
    void lockNow();  // enabled with PIN 1234, signed in, locked
    QObject* helper();
    QVariant callHelper(const char* function, const QVariant& arg = {});

    std::unique_ptr<TempStore> store_;
    std::unique_ptr<Startup> startup_;
    // Created by the engine inside startup_, so it has to be released before startup_.
    std::unique_ptr<QObject> helper_;
    std::unique_ptr<FakeClock> clock_;
    QList<Haptics::Pulse> pulses_;
};

void TestLockScreen::initTestCase() {
    // Sends QStandardPaths to its test locations, away from the user's real application data.
    QStandardPaths::setTestModeEnabled(true);
    // The style has to be chosen before the first QML that uses Qt Quick Controls is loaded, so it
    // cannot wait for init().
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Fonts::load();
    uitest::collectQmlProblems({"js"});
    // Set once for the whole run; init() empties the list, so a test sees just its own pulses.
    Haptics::setBackend([this](Haptics::Pulse p) { pulses_ << p; });
}

void TestLockScreen::init() {
    uitest::qmlProblems().clear();
    pulses_.clear();
    // Persian is the starting language. Tests that expect Persian digits rely on it, and those
    // that need another language change it themselves.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    // Nothing hands this clock to the app later: creating it puts it in force, so it comes before
    // run().
    clock_ = std::make_unique<FakeClock>(kStart);
    store_ = std::make_unique<TempStore>(false);
    // Captured by value, so the callback given to Startup does not reach back through store_.
    auto secure = store_->secure();
    startup_ = std::make_unique<Startup>(
        Startup::Options{store_->documentsDir(), [secure] { return secure; }});
    startup_->run();
    QVERIFY(!startup_->failed());
    // Mouse and key events are sent to this window, so it must be up before a test starts.
    QVERIFY(QTest::qWaitForWindowExposed(startup_->window()));
    // Checked by hand below; and no sync against a server that is not there.
    AppRootController::instance()->hooks().updateCheck = nullptr;
    AppRootController::instance()->hooks().syncIfStale = nullptr;
    app().homeShell().hooks().maybeAskForReminders = nullptr;  // its sheet would cover ours
}

// Takes things down in the reverse order of their use: the helper before its engine, the app
// before the store it writes to, the clock near the end.
void TestLockScreen::cleanup() {
    // A sync still awaiting the network must not outlive the controllers it uses.
    if (AppContext::instance()) QTRY_VERIFY(!app().sync().info().syncing);
    ui().snackHost().dismiss();
    helper_.reset();
    startup_.reset();
    AppContext::destroy();
    store_.reset();
    clock_.reset();
    // Objects released with deleteLater() wait for an event loop that does not run here. Deleting
    // them now makes warnings from their destruction arrive before the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comes last so that QML warnings raised during teardown also fail the test.
    QVERIFY_NO_QML_PROBLEMS();
}

// Clicks the centre of the item in scene coordinates: a 60 by 40 item at (100, 200) is clicked at
// (130, 220). The event goes to the window, not to the item, so whatever lies on top receives it.
// A null item marks the test as failed but returns from this function alone; the caller runs on.
void TestLockScreen::click(QQuickItem* item) {
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(startup_->window(), Qt::LeftButton, {}, centre.toPoint());
}

// Sends each character as the text of an unknown key, so Persian and Arabic digits need no
// keyboard layout. The keys go to whatever has the focus, so wait for the right field first.
void TestLockScreen::typeText(const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, startup_->window(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

// Taps the item once it has stood still for a moment: rows move while a sheet slides in or
// grows. A toast left from the step before is dismissed first, as a user would wait it out.
bool TestLockScreen::tapSettled(const char* name) {
    ui().snackHost().dismiss();
    QRectF last;
    QElapsedTimer still;
    still.start();
    // The item must keep the same scene rectangle for 200 ms and end inside the window. In a
    // window 780 high, a 48 high row at y 760 ends at 808; its centre, 784, is outside, so a click
    // would miss it. After 5 s without success nothing is clicked and the result is false.
    const bool ready = QTest::qWaitFor(
        [&] {
            QQuickItem* item = find(name);
            if (!item) return false;
            const QRectF now = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            if (now != last) {
                last = now;
                // Each movement starts the 200 ms again, so a pause shorter than that during an
                // animation does not count as standing still.
                still.restart();
            }
            return still.elapsed() >= 200 && now.bottom() <= startup_->window()->height();
        },
        5000);
    if (ready) click(find(name));
    return ready;
}

// Types into the PIN sheet now asking: its field has the focus and is still empty. A sheet
// that is closing keeps the digits typed into it, so it never passes for the next one.
bool TestLockScreen::enterPin(const QString& pin) {
    const bool asked = QTest::qWaitFor(
        [this] {
            QQuickItem* field = startup_->window()->activeFocusItem();
            return field && field->objectName() == QLatin1String("pinField") &&
                   field->property("text").toString().isEmpty();
        },
        5000);
    // No button is pressed afterwards: the fourth digit submits the sheet by itself.
    if (asked) typeText(pin);
    return asked;
}

// Through the root's lifecycle hooks, as the platform would: away for 46 s.
void TestLockScreen::lockNow() {
    QVERIFY(app().appLock().enable(QStringLiteral("1234")));
    await(app().session().storeAuth(uitest::signedInAnswer()));
    AppRootController* root = AppRootController::instance();
    root->handleLifecycle(AppRootController::Lifecycle::Hidden);
    // One second past the longest absence that does not lock; see the rows of
    // backgroundRuleThroughTheRoot.
    clock_->advance(46'000);
    root->handleLifecycle(AppRootController::Lifecycle::Resumed);
    // The locked state is checked at once because it is set during the Resumed call. The screen
    // and its keys are built later, so those checks wait.
    QVERIFY(app().appLock().locked());
    QTRY_VERIFY(find("lockScreen"));
    QTRY_VERIFY(find("key_1"));
}

// A small QML object that opens the security sheets and keeps their results.
QObject* TestLockScreen::helper() {
    if (helper_) return helper_.get();
    QQmlComponent component(startup_->engine());
    // The counter is needed next to the result because a dismissed sheet also calls back, with an
    // empty value. The result alone could not tell "dismissed" from "not answered yet".
    component.setData(R"(
        import QtQuick
        import Zelvant
        AppLockSheets {
            id: sheets
            property var result: "none"
            property int results: 0
            function openPin(context) {
                return sheets.showPinEntry(context, "PIN", function(pin) { sheets.result = pin; sheets.results++ })
            }
            function openSettings(context) { sheets.showAppLockSettings(context, function() {}) }
        })",
                      QUrl());
    helper_.reset(component.create());
    if (!helper_) qWarning() << component.errorString();
    return helper_.get();
}

// QML functions without type annotations take and return QVariant, so both the argument and the
// return value must be passed as exactly that type for the call to be found.
QVariant TestLockScreen::callHelper(const char* function, const QVariant& arg) {
    QVariant result;
    QMetaObject::invokeMethod(helper(), function, Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, arg));
    return result;
}

void TestLockScreen::wrongFourthDigitThenRight() {
    lockNow();
    // This pointer is used across several steps, which works because the lock screen stays up
    // until the right PIN is in.
    auto* prompt = find("lockPrompt");
    QVERIFY(prompt);
    const Localization& l10n = Localization::instance();
    QCOMPARE(prompt->property("text").toString(), l10n.t(QStringLiteral("security.enter_pin")));
    for (const char* key : {"key_1", "key_2", "key_3"}) click(find(key));
    QVERIFY(find("pinDot_2")->property("filled").toBool());
    QVERIFY(!find("pinDot_3")->property("filled").toBool());
    click(find("key_5"));  // wrong fourth digit
    // No waiting here: the fourth digit is checked while the click is being handled.
    QVERIFY(app().appLock().locked());
    QCOMPARE(prompt->property("text").toString(), l10n.t(QStringLiteral("security.wrong_pin")));
    for (const char* dot : {"pinDot_0", "pinDot_1", "pinDot_2", "pinDot_3"})
        QVERIFY2(!find(dot)->property("filled").toBool(), dot);  // all four cleared
    // The next digit takes the wrong-attempt mark away.
    click(find("key_1"));
    QCOMPARE(prompt->property("text").toString(), l10n.t(QStringLiteral("security.enter_pin")));
    QVERIFY(find("pinDot_0")->property("filled").toBool());
    // Backspace removes it again; then the right PIN, partly from the keyboard in Persian digits.
    click(find("key_backspace"));
    QVERIFY(!find("pinDot_0")->property("filled").toBool());
    click(find("key_1"));
    click(find("key_2"));
    // Completes 1, 2 from the pad to 1234, so pad and keyboard feed the same entry.
    typeText(QStringLiteral("۳۴"));
    QVERIFY(!app().appLock().locked());
    QTRY_VERIFY(!find("lockScreen"));
    QVERIFY(find("homeShell"));
    QVERIFY(pulses_.contains(Haptics::Pulse::Success));
    // Eight pad keys were pressed: 1, 2, 3, 5, 1, backspace, 1, 2. The two digits typed on the
    // keyboard may add more, hence a lower bound.
    QVERIFY(pulses_.count(Haptics::Pulse::Tick) >= 8);
}

void TestLockScreen::keypadInPersianAndEnglish_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("seven");
    QTest::newRow("fa") << "fa"
                        << "۷";
    QTest::newRow("en") << "en"
                        << "7";
}

void TestLockScreen::keypadInPersianAndEnglish() {
    QFETCH(QString, language);
    QFETCH(QString, seven);
    // Set before locking, so the lock screen is built in the language of this row.
    Localization::instance().setLanguage(language);
    lockNow();
    QCOMPARE(find("key_7")->property("text").toString(), seven);
    QVERIFY(!find("key_biometric"));  // no platform layer: no biometric key
    // Typing the PIN on the pad with whatever labels: the PIN is Latin digits either way.
    for (const char* key : {"key_1", "key_2", "key_3", "key_4"}) click(find(key));
    QVERIFY(!app().appLock().locked());
}

// The two rows sit on either side of the limit: exactly 45 s away still does not lock, 46 s does.
void TestLockScreen::backgroundRuleThroughTheRoot_data() {
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<bool>("locks");
    QTest::newRow("45 s") << qint64(45'000) << false;
    QTest::newRow("46 s") << qint64(46'000) << true;
}

void TestLockScreen::backgroundRuleThroughTheRoot() {
    QFETCH(qint64, awayMs);
    QFETCH(bool, locks);
    QVERIFY(app().appLock().enable(QStringLiteral("1234")));
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find("homeShell"));
    AppRootController* root = AppRootController::instance();
    // Leaves through Paused, whereas lockNow() uses Hidden, so both ways into the background are
    // covered.
    root->handleLifecycle(AppRootController::Lifecycle::Paused);
    clock_->advance(awayMs);
    root->handleLifecycle(AppRootController::Lifecycle::Resumed);
    QCOMPARE(root->lockOverlay(), locks);
    if (locks)
        QTRY_VERIFY(find("lockScreen"));
    else
        QVERIFY(!find("lockScreen"));
}

void TestLockScreen::biometricKeyOnlyWhenAvailable() {
    auto auth = std::make_shared<FakeAuth>();
    // The prompt on opening must be refused, or it would unlock the app before the key could be
    // tried.
    auth->verified = false;
    app().appLock().setLocalAuth(auth);
    QVERIFY(app().appLock().enable(QStringLiteral("1234")));
    app().appLock().setBiometrics(true);
    // Enables the lock a second time with the same PIN; the biometric choice made above is
    // expected to survive that.
    lockNow();
    QTRY_VERIFY(find("key_biometric"));
    QTRY_COMPARE(auth->prompts, 1);  // asked at once on opening
    QVERIFY(app().appLock().locked());
    auth->verified = true;
    click(find("key_biometric"));
    QTRY_VERIFY(!app().appLock().locked());
    // One prompt came from opening the lock screen and one from tapping the key.
    QCOMPARE(auth->prompts, 2);
    QTRY_VERIFY(!find("lockScreen"));

    // Biometrics on but the device has none (any more): no key, no prompt.
    auth->available = false;
    auth->prompts = 0;
    AppRootController* root = AppRootController::instance();
    root->handleLifecycle(AppRootController::Lifecycle::Hidden);
    clock_->advance(60'000);
    root->handleLifecycle(AppRootController::Lifecycle::Resumed);
    QTRY_VERIFY(find("key_1"));
    // An absence cannot be waited for, so this gives a late answer about support time to add the
    // key or prompt before the checks.
    QTest::qWait(50);
    QVERIFY(!find("key_biometric"));
    QCOMPARE(auth->prompts, 0);
}

void TestLockScreen::forgottenPinSignsOut() {
    lockNow();
    // A change the last push cannot send (no server here): the question counts it.
    LocalStore::put(Collection::Notes, testUuid(77), nlohmann::ordered_json{{"uuid", testUuid(77).toStdString()}});
    click(find("forgotPin"));
    QTRY_VERIFY(find("confirmAction"));
    const QString question = find("confirmMessage")->property("text").toString();
    // The question must begin with the general warning and also name the number of unsent changes,
    // here one, written as ۱ because the language is Persian.
    QVERIFY2(question.startsWith(Localization::instance().t(QStringLiteral("security.forgot_confirm"))) &&
                 question.contains(Localization::instance().t(QStringLiteral("settings.logout_pending"),
                                                              {{QStringLiteral("count"), Formats::faDigitsIfFa(QStringLiteral("1"))}})),
             qPrintable(question));
    // The question sits above the lock screen, which covers everything else.
    click(find("confirmAction"));
    QTRY_VERIFY(find("loginScreen"));
    // Signing out goes on after the login screen appears, so this waits. The checks below then
    // expect the PIN hash and the token to be gone from the store as well.
    QTRY_VERIFY(!app().appLock().enabled());
    QVERIFY(!app().session().isAuthenticated());
    QVERIFY(!LocalStore::getSetting(AppLockController::kHashKey));
    QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));
    QVERIFY(!find("lockScreen"));
}

void TestLockScreen::pinSheetPersianDigits() {
    QVERIFY(app().appLock().enable(QStringLiteral("1234")));
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find("homeShell"));
    QObject* sheet =
        qvariant_cast<QObject*>(callHelper("openPin", QVariant::fromValue(find("homeShell"))));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    auto* field = find("pinField");
    QVERIFY(field);
    // Typed keys go to the focused item, so digits sent before this would be lost to the field.
    QTRY_VERIFY(field->hasActiveFocus());
    QCOMPARE(field->property("passwordCharacter").toString(), QStringLiteral("•"));
    typeText(QStringLiteral("۱۲۳"));
    // The field itself holds Latin digits, so whatever reads it never sees which script was typed.
    QCOMPARE(field->property("text").toString(), QStringLiteral("123"));
    // Three digits must not submit anything.
    QCOMPARE(helper()->property("results").toInt(), 0);
    typeText(QStringLiteral("۴"));  // the fourth digit closes the sheet
    QTRY_COMPARE(helper()->property("results").toInt(), 1);
    const QString pin = helper()->property("result").toString();
    QCOMPARE(pin, QStringLiteral("1234"));
    QVERIFY(app().appLock().verifyPin(pin));  // the same PIN the keypad gives
}

void TestLockScreen::pinSheetNeedsFourDigits() {
    // No one is signed in here, so the login screen is the item the sheet opens from.
    QObject* sheet =
        qvariant_cast<QObject*>(callHelper("openPin", QVariant::fromValue(find("loginScreen"))));
    QVERIFY(sheet);
    QTRY_VERIFY(sheet->property("opened").toBool());
    QTRY_VERIFY(find("pinField")->hasActiveFocus());
    typeText(QStringLiteral("7a٨"));  // a letter is dropped, Arabic-Indic 8 becomes 8
    QCOMPARE(find("pinField")->property("text").toString(), QStringLiteral("78"));
    click(find("pinNext"));
    // Two digits are too few: a message appears, the sheet stays open and the callback is not run.
    QVERIFY(ui().snackHost().showing());
    QCOMPARE(ui().snackHost().message(),
             Localization::instance().t(QStringLiteral("security.pin_length")));
    QVERIFY(sheet->property("opened").toBool());
    QCOMPARE(helper()->property("results").toInt(), 0);
    QTest::keyClick(startup_->window(), Qt::Key_Escape);  // dismissed: no PIN
    QTRY_COMPARE(helper()->property("results").toInt(), 1);
    // An empty value from QML can arrive as a null or as an invalid QVariant; both mean that no
    // PIN was given.
    QVERIFY(helper()->property("result").isNull() || !helper()->property("result").isValid());
}

void TestLockScreen::settingsTurnOnAndChangePin() {
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find("homeShell"));
    callHelper("openSettings", QVariant::fromValue(find("homeShell")));
    QTRY_VERIFY(find("appLockHint"));
    // While the lock is off, the rows for changing the PIN and for biometrics are absent, not
    // merely disabled.
    QVERIFY(!find("appLockChange"));
    QVERIFY(!find("appLockBiometrics"));

    // On: new PIN twice; a mismatch gives nothing.
    QVERIFY(tapSettled("appLockEnableSwitch"));
    QVERIFY(enterPin(QStringLiteral("1111")));
    QVERIFY(enterPin(QStringLiteral("2222")));
    QTRY_COMPARE(ui().snackHost().message(),
                 Localization::instance().t(QStringLiteral("security.pin_mismatch")));
    QVERIFY(!app().appLock().enabled());
    // The tap must not leave the switch on when the lock was not enabled.
    QVERIFY(!find("appLockEnableSwitch")->property("checked").toBool());

    QVERIFY(tapSettled("appLockEnableSwitch"));
    // Persian the first time and Latin the second: the two entries match because the sheet turns
    // both into 1111.
    QVERIFY(enterPin(QStringLiteral("۱۱۱۱")));
    QVERIFY(enterPin(QStringLiteral("1111")));
    QTRY_VERIFY(app().appLock().enabled());
    // Turning the lock on does not lock the running session.
    QVERIFY(!app().appLock().locked());
    QVERIFY(app().appLock().verifyPin(QStringLiteral("1111")));
    QTRY_VERIFY(find("appLockChange"));
    QVERIFY(find("appLockEnableSwitch")->property("checked").toBool());

    // Change: the current PIN, then the new one twice; the salt is drawn again.
    const auto saltBefore = LocalStore::getSetting(AppLockController::kSaltKey);
    QVERIFY(tapSettled("appLockChange"));
    // Current PIN, new PIN and its repeat are all 1111. As the PIN stays the same, the changed
    // salt below is what shows that it was really stored again.
    for (int step = 0; step < 3; ++step) QVERIFY(enterPin(QStringLiteral("1111")));
    QTRY_COMPARE(ui().snackHost().message(),
                 Localization::instance().t(QStringLiteral("security.pin_changed")));
    QVERIFY(LocalStore::getSetting(AppLockController::kSaltKey) != saltBefore);
    QVERIFY(app().appLock().verifyPin(QStringLiteral("1111")));

    // Off: a wrong current PIN keeps it on.
    QVERIFY(tapSettled("appLockEnableSwitch"));
    QVERIFY(enterPin(QStringLiteral("9999")));
    QTRY_COMPARE(ui().snackHost().message(),
                 Localization::instance().t(QStringLiteral("security.wrong_pin")));
    QVERIFY(app().appLock().enabled());
}

void TestLockScreen::requiredUpdateOffersOnlyExit() {
    if (!ReferenceServer::isBuilt()) QSKIP("reference server not built");
    ReferenceServer server;
    QVERIFY(server.isRunning());
    // Publishes a forced update to 1.4.0 without giving a download link, which is why updateNow is
    // disabled below.
    QVERIFY(server.admin({QStringLiteral("set-meta"), QStringLiteral("--latest-version"),
                          QStringLiteral("1.4.0"), QStringLiteral("--force-update"),
                          QStringLiteral("true")}));
    ApiClient api;
    api.setBaseUrl(server.base());
    UpdateChecker& checker = app().updateChecker();
    checker.setApiClient(&api);
    await(checker.check());
    QTRY_VERIFY(find("updateTitle"));
    QVERIFY(find("updateForceNote"));
    QVERIFY(find("updateExit"));
    QVERIFY(!find("updateLater"));
    QVERIFY(!find("updateNow")->isEnabled());  // no link
    QVERIFY(find("updateVersion")->property("text").toString().contains(QStringLiteral("۱.۴.۰")));
    QTest::keyClick(startup_->window(), Qt::Key_Escape);
    // A point in the window's corner, outside the dialog.
    QTest::mouseClick(startup_->window(), Qt::LeftButton, {}, QPoint(3, 3));
    // Leaves time for a closing animation to finish; otherwise a dialog that was on its way out
    // would still be found.
    QTest::qWait(300);
    QVERIFY(find("updateTitle"));  // neither Escape nor a tap outside closes it
    // The checker belongs to the app and outlives this function, while the client is a local
    // variable, so the pointer is taken back before the client goes.
    checker.setApiClient(nullptr);
}

void TestLockScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_SHOTS to a folder to save review screenshots");
    QDir().mkpath(dir);
    QQuickWindow* w = startup_->window();
    // Waits 400 ms for animations to settle, then saves the window. A failed save marks the test
    // as failed but leaves just this lambda, so the remaining pictures are still taken.
    auto shoot = [&](const QString& name) {
        QTest::qWait(400);
        QVERIFY(w->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    };
    QVERIFY(app().appLock().enable(QStringLiteral("1234")));
    await(app().session().storeAuth(uitest::signedInAnswer()));
    // Two languages by two window sizes give four rounds of four pictures, so 16 files, with names
    // such as lock-fa-narrow.png.
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        Localization::instance().setLanguage(lang);
        for (const QSize& size : {QSize(400, 780), QSize(1200, 800)}) {
            const QString tag =
                lang + (size.width() < 900 ? QStringLiteral("-narrow") : QStringLiteral("-wide"));
            w->resize(size);
            AppRootController* root = AppRootController::instance();
            // The round before ended unlocked, so each one goes away for 60 s to lock the app
            // again.
            root->handleLifecycle(AppRootController::Lifecycle::Hidden);
            clock_->advance(60'000);
            root->handleLifecycle(AppRootController::Lifecycle::Resumed);
            QTRY_VERIFY(find("key_1"));
            click(find("key_1"));
            click(find("key_2"));
            shoot(QStringLiteral("lock-") + tag);
            // Makes the entry 1, 2, 3, 3, which is wrong, so the next picture shows the failed
            // attempt.
            click(find("key_3"));
            click(find("key_3"));
            shoot(QStringLiteral("lock-wrong-") + tag);
            for (const char* key : {"key_1", "key_2", "key_3", "key_4"}) click(find(key));
            QTRY_VERIFY(!find("lockScreen"));
            QObject* sheet = qvariant_cast<QObject*>(
                callHelper("openPin", QVariant::fromValue(find("homeShell"))));
            QTRY_VERIFY(sheet->property("opened").toBool());
            QTRY_VERIFY(find("pinField")->hasActiveFocus());
            typeText(QStringLiteral("12"));
            shoot(QStringLiteral("pin-sheet-") + tag);
            QTest::keyClick(w, Qt::Key_Escape);
            // The sheet must be gone before the settings open, or it would show up in their
            // picture.
            QTRY_VERIFY(!find("pinField"));
            callHelper("openSettings", QVariant::fromValue(find("homeShell")));
            QTRY_VERIFY(find("appLockHint"));
            shoot(QStringLiteral("settings-") + tag);
            QTest::keyClick(w, Qt::Key_Escape);
            QTRY_VERIFY(!find("appLockHint"));
            // A short rest before the next round resizes the window or changes the language.
            QTest::qWait(300);
        }
    }
}

// The test class is declared in a .cpp file, so its generated moc code has to be included here,
// after the class.
QTEST_MAIN(TestLockScreen)
#include "tst_lock_screen.moc"
