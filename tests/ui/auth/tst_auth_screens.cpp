/*
 * Drives the sign-in, registration, code and password-reset screens of the running application
 * against a reference server. Each test gets a new server, store and start-up from init(), finds
 * items by object name, fills and presses them, and then reads labels, flow properties, session
 * state and the codes in the server's log. Two clocks move separately: the client's countdowns
 * read gCountdownNow and advance only when ticked, while passResendWindow() moves the server's. A
 * test that wants a second code mailed must move the server's clock first.
 */
#include "api/api_client.h"
#include "app/app_root_controller.h"
#include "app/startup.h"
#include "app_context.h"
#include "session/auth_forms.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "theme/fonts.h"
#include "ui_context.h"
#include "ui_test_support.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Looks the text up in the language set at that moment, so expected and shown text change
// together. `args` fills places such as the seconds left.
QString t(const char* key, const QVariantMap& args = {}) {
    return Localization::instance().t(QString::fromLatin1(key), args);
}

const QString kPassword = QStringLiteral("password-123");
// Milliseconds read by the countdowns in place of the real clock. It is not put back between
// tests; that does no harm because a countdown measures from the moment it starts.
qint64 gCountdownNow = 1'000'000;
}  // namespace

class TestAuthScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loginValidationSendsNothing();
    void loginServerErrorInBanner();
    void disabledAccountNotice_data();
    void disabledAccountNotice();
    void loginSignsInAndSyncs();
    void registerValidation();
    void registerVerifyWithPersianCode();
    void unverifiedSignInResendsOnOpen();
    void throttledResendOnOpenWaitsOutTheWindow();
    void countdownAndFailedResend();
    void twoFactorResendAndArabicCode();
    void forgotAndReset();

private:
    QQuickItem* find(const QString& name) const;
    QString textOf(const QString& name) const;
    void setText(const QString& field, const QString& text);
    void click(const QString& name);
    void typeInto(const QString& field, const QString& text);
    int mailedCodes(const QString& email, const QString& purpose) const;
    QObject* flowOf(const QString& screen) const;
    void signInToVerify(const QString& email);
    void passResendWindow();

    // Declared in this order so that destruction without cleanup() also runs start-up first, then
    // store, then server.
    std::unique_ptr<ReferenceServer> server_;
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<Startup> startup_;
};

void TestAuthScreens::initTestCase() {
    // These settings belong to the whole process and come before the first start-up: the controls'
    // style must be chosen before any QML that uses them is loaded.
    QStandardPaths::setTestModeEnabled(true);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    Fonts::load();
    uitest::collectQmlProblems();
    // The countdown never ticks by itself here; the tests move its clock and tick it.
    ResendCountdown::setTickIntervalMs(24 * 3600 * 1000);
    ResendCountdown::setClock([] { return gCountdownNow; });
}

void TestAuthScreens::init() {
    uitest::qmlProblems().clear();
    Localization::instance().setLanguage(QStringLiteral("en"));
    // The option lets passResendWindow() move the server's clock.
    server_ = std::make_unique<ReferenceServer>(QStringList{QStringLiteral("--debug-clock")});
    if (!server_->isRunning()) QSKIP("reference server not built");
    // Each server has its own port, so the address is set again for each test, and before start-up
    // can send a request.
    apiClientProvider().setBaseUrl(server_->base());
    // Fresh secure entries hold no earlier session, which is why the application must come up on
    // the login screen.
    store_ = std::make_unique<TempStore>(false);
    auto secure = store_->secure();
    startup_ = std::make_unique<Startup>(
        Startup::Options{store_->documentsDir(), [secure] { return secure; }});
    startup_->run();
    QVERIFY(!startup_->failed());
    QVERIFY(QTest::qWaitForWindowExposed(startup_->window()));
    QTRY_VERIFY(find(QStringLiteral("loginScreen")));
}

void TestAuthScreens::cleanup() {
    // A sign-in's first sync runs on its own; let it end before its engine goes away.
    if (AppContext::instance()) QTRY_VERIFY_WITH_TIMEOUT(!app().sync().syncing(), 15000);
    // Window and QML go first, then the wiring they are bound to, then the store, and the server
    // last.
    startup_.reset();
    if (AppContext::instance()) AppContext::destroy();
    store_.reset();
    server_.reset();
    // Checked last so that warnings raised while the window closes are counted too.
    QVERIFY_NO_QML_PROBLEMS();
}

// Finds shown items only, so null means hidden as well as absent. The tests use `!find(...)` to
// say that something is not on the screen.
QQuickItem* TestAuthScreens::find(const QString& name) const {
    return uitest::findItem(startup_->window()->contentItem(), name);
}

// A missing item gives a text such as "<errorBannerText not shown>", so a failed comparison says
// what was missing.
QString TestAuthScreens::textOf(const QString& name) const {
    QQuickItem* item = find(name);
    return item ? item->property("text").toString() : QStringLiteral("<%1 not shown>").arg(name);
}

// Takes the field's base name: "loginEmail" sets "loginEmailInput". The text is set as a property,
// without key events; use typeInto() where the keys matter. A failed check leaves only this
// helper, and the calling test runs on.
void TestAuthScreens::setText(const QString& field, const QString& text) {
    QQuickItem* input = find(field + QStringLiteral("Input"));
    QVERIFY2(input, qPrintable(field));
    input->setProperty("text", text);
}

void TestAuthScreens::click(const QString& name) {
    QQuickItem* button = find(name);
    QVERIFY2(button, qPrintable(name));
    // The signal below is emitted directly and would get through on a disabled button as well, so
    // the state is checked here.
    QVERIFY2(button->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
    QVERIFY(QMetaObject::invokeMethod(button, "clicked"));
}

// Key by key, as a keyboard with that digit set would send them.
void TestAuthScreens::typeInto(const QString& field, const QString& text) {
    // Takes the full object name, without the "Input" that setText() adds.
    QQuickItem* input = find(field);
    QVERIFY2(input, qPrintable(field));
    input->forceActiveFocus();
    QTRY_VERIFY(input->hasActiveFocus());
    // The character travels in the event's text and the key code stays unknown, so the field has
    // to work from the text. What is typed adds to what the field already holds.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, startup_->window(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

int TestAuthScreens::mailedCodes(const QString& email, const QString& purpose) const {
    const QRegularExpression re(
        QStringLiteral("mail %1 code for %2: ").arg(purpose, QRegularExpression::escape(email)));
    int n = 0;
    for (auto it = re.globalMatch(server_->log()); it.hasNext(); it.next()) ++n;
    return n;
}

// The flow object is named after its screen: "loginScreen" holds "loginScreenFlow". Null when the
// screen is not shown.
QObject* TestAuthScreens::flowOf(const QString& screen) const {
    QQuickItem* item = find(screen);
    return item ? item->findChild<QObject*>(screen + QStringLiteral("Flow")) : nullptr;
}

// The server mails one code per 90 seconds and address; its clock jumps past that window.
void TestAuthScreens::passResendWindow() {
    // 91 seconds, one more than the window. The client's countdown is not touched, so a test that
    // needs its button enabled has to bring that to 0 itself.
    await(apiClientProvider().post(QStringLiteral("debug/clock"), Json{{"advance_ms", 91000}}));
}

void TestAuthScreens::loginValidationSendsNothing() {
    QObject* flow = flowOf(QStringLiteral("loginScreen"));
    QVERIFY(flow);
    // The flow is known here only as a QObject, so the signal is named as text. A count of 0 at
    // the end shows that no request was begun.
    QSignalSpy started(flow, SIGNAL(started(QString)));
    setText(QStringLiteral("loginEmail"), QStringLiteral("sara.example.com"));
    click(QStringLiteral("loginButton"));
    // Compared without waiting: the fields are checked during the press itself.
    QCOMPARE(textOf(QStringLiteral("loginEmailError")), t("auth.invalid_email"));
    QCOMPARE(textOf(QStringLiteral("loginPasswordError")), t("common.required_field"));
    setText(QStringLiteral("loginEmail"), QStringLiteral("sara@example.com"));
    QVERIFY(!find(QStringLiteral("loginEmailError")));  // corrected fields clear their message
    QCOMPARE(started.count(), 0);
    QVERIFY(!find(QStringLiteral("errorBanner")));
}

void TestAuthScreens::loginServerErrorInBanner() {
    QVERIFY(server_->createUser(QStringLiteral("neda@example.com"), kPassword));
    // The blanks around the address must not be refused as an invalid address; the answer expected
    // below is the server's, about the credentials.
    setText(QStringLiteral("loginEmail"), QStringLiteral("  neda@example.com "));
    setText(QStringLiteral("loginPassword"), QStringLiteral("wrong-password"));
    click(QStringLiteral("loginButton"));
    QTRY_COMPARE(textOf(QStringLiteral("errorBannerText")), t("auth.invalid_credentials"));
    // After a refusal the form has to be usable again.
    QVERIFY(find(QStringLiteral("loginButton"))->isEnabled());
    QVERIFY(!app().session().isAuthenticated());
}

void TestAuthScreens::disabledAccountNotice_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("banner");
    // A reason of blanks alone counts as none, so the banner has no second line. In the other row
    // the blanks around the reason are dropped.
    QTest::newRow("blank reason") << QStringLiteral("  ")
                                  << QStringLiteral("This account has been disabled.");
    QTest::newRow("with reason") << QStringLiteral(" unpaid invoice ")
                                 << QStringLiteral(
                                        "This account has been disabled.\nReason: unpaid invoice");
}

void TestAuthScreens::disabledAccountNotice() {
    QFETCH(QString, reason);
    QFETCH(QString, banner);
    const QString email = QStringLiteral("dina@example.com");
    QVERIFY(server_->createUser(email, kPassword));
    QVERIFY(server_->admin({QStringLiteral("disable"), QStringLiteral("--email"), email,
                            QStringLiteral("--reason"), reason}));
    // Address and password are right, so the refusal can come only from the disabled account.
    setText(QStringLiteral("loginEmail"), email);
    setText(QStringLiteral("loginPassword"), kPassword);
    click(QStringLiteral("loginButton"));
    QTRY_COMPARE(textOf(QStringLiteral("errorBannerText")), banner);
    // The next attempt clears the notice; a wrong password then shows only its own error.
    QVERIFY(server_->admin({QStringLiteral("enable"), QStringLiteral("--email"), email}));
    // With the account enabled again, a wrong password brings a different error, which shows
    // whether the old notice is really gone.
    setText(QStringLiteral("loginPassword"), QStringLiteral("wrong-password"));
    click(QStringLiteral("loginButton"));
    QTRY_COMPARE(textOf(QStringLiteral("errorBannerText")), t("auth.invalid_credentials"));
    QVERIFY(!app().sessionNotice().hasNotice());
}

void TestAuthScreens::loginSignsInAndSyncs() {
    QVERIFY(server_->createUser(QStringLiteral("sam@example.com"), kPassword));
    setText(QStringLiteral("loginEmail"), QStringLiteral("sam@example.com"));
    setText(QStringLiteral("loginPassword"), kPassword);
    QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("loginPasswordInput")),
                                      "accepted"));  // Enter submits
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    QVERIFY(app().session().isAuthenticated());
    // The first sync was started without waiting for it.
    QTRY_VERIFY(app().sync().lastSyncAtValue().isValid());
}

void TestAuthScreens::registerValidation() {
    click(QStringLiteral("registerButton"));
    QTRY_VERIFY(find(QStringLiteral("registerScreen")));
    // A Persian name sits at the start edge of its field in either language (in Persian the
    // mirrored layout used to turn the name fields' right alignment to the left).
    for (const auto& [language, edge] : {std::pair{"en", Qt::AlignLeft}, std::pair{"fa", Qt::AlignRight}}) {
        Localization::instance().setLanguage(QString::fromLatin1(language));
        for (const char* field : {"registerFirstName", "registerLastName"}) {
            setText(QString::fromLatin1(field), QStringLiteral("رضا"));
            QQuickItem* input = find(QString::fromLatin1(field) + QStringLiteral("Input"));
            // The effective value is the side in use after mirroring; the plain alignment property
            // would give only what was set.
            QTRY_COMPARE_WITH_TIMEOUT(input->property("effectiveHorizontalAlignment").toInt(), int(edge), 2000);
            // Emptied again, because the check further down expects the last name to be reported
            // as required.
            setText(QString::fromLatin1(field), QString());
        }
    }
    Localization::instance().setLanguage(QStringLiteral("en"));
    QObject* flow = flowOf(QStringLiteral("registerScreen"));
    QVERIFY(flow);
    QSignalSpy started(flow, SIGNAL(started(QString)));
    // Blanks alone count as empty. One press must report all six fields together, each with its
    // own message, and send nothing.
    setText(QStringLiteral("registerFirstName"), QStringLiteral("   "));
    setText(QStringLiteral("registerMobile"), QStringLiteral("0912"));
    setText(QStringLiteral("registerEmail"), QStringLiteral("no-at-sign"));
    setText(QStringLiteral("registerPassword"), QStringLiteral("short"));
    setText(QStringLiteral("registerConfirm"), QStringLiteral("other"));
    click(QStringLiteral("registerSubmit"));
    QCOMPARE(textOf(QStringLiteral("registerFirstNameError")), t("common.required_field"));
    QCOMPARE(textOf(QStringLiteral("registerLastNameError")), t("common.required_field"));
    QCOMPARE(textOf(QStringLiteral("registerMobileError")), t("auth.invalid_mobile"));
    QCOMPARE(textOf(QStringLiteral("registerEmailError")), t("auth.invalid_email"));
    QCOMPARE(textOf(QStringLiteral("registerPasswordError")), t("auth.weak_password"));
    QCOMPARE(textOf(QStringLiteral("registerConfirmError")), t("auth.passwords_mismatch"));
    QCOMPARE(started.count(), 0);
    // One eye button shows and hides both passwords.
    QQuickItem* confirm = find(QStringLiteral("registerConfirmInput"));
    QCOMPARE(confirm->property("echoMode").toInt(), 2);  // TextInput.Password
    click(QStringLiteral("registerPasswordEye"));
    // 0 is TextInput.Normal, where the text is readable.
    QCOMPARE(confirm->property("echoMode").toInt(), 0);
    QCOMPARE(find(QStringLiteral("registerPasswordInput"))->property("echoMode").toInt(), 0);
    click(QStringLiteral("backButton"));
    QTRY_VERIFY(!find(QStringLiteral("registerScreen")));
}

void TestAuthScreens::registerVerifyWithPersianCode() {
    const QString email = QStringLiteral("reza@example.com");
    click(QStringLiteral("registerButton"));
    QTRY_VERIFY(find(QStringLiteral("registerScreen")));
    // The blanks must be gone from the name that the session holds at the end.
    setText(QStringLiteral("registerFirstName"), QStringLiteral(" رضا "));
    setText(QStringLiteral("registerLastName"), QStringLiteral("احمدی"));
    // Persian digits with spaces between them; the account must end up with the plain
    // "09351234567".
    setText(QStringLiteral("registerMobile"), QStringLiteral("۰۹۳۵ ۱۲۳ ۴۵۶۷"));
    setText(QStringLiteral("registerEmail"), email);
    setText(QStringLiteral("registerPassword"), kPassword);
    setText(QStringLiteral("registerConfirm"), kPassword);
    click(QStringLiteral("registerSubmit"));
    QTRY_VERIFY(find(QStringLiteral("verifyScreen")));
    QTRY_VERIFY(!find(QStringLiteral("registerScreen")));  // replaced, not stacked
    // The login screen and the verify screen. A depth of 3 would mean that the register screen was
    // still underneath.
    QTRY_COMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 2);
    // The code of the registration stands: the countdown runs and nothing more is mailed.
    QObject* countdown = find(QStringLiteral("verifyScreen"))
                             ->findChild<QObject*>(QStringLiteral("resendCountdown"));
    QVERIFY(countdown);
    // Exactly 90, since the test clock stands still until a test moves it.
    QCOMPARE(countdown->property("remaining").toInt(), 90);
    QVERIFY(countdown->property("running").toBool());
    QCOMPARE(mailedCodes(email, QStringLiteral("verify")), 1);
    QVERIFY(textOf(QStringLiteral("authSubtitle")).contains(email));

    QObject* flow = flowOf(QStringLiteral("verifyScreen"));
    // Attached after the screen has opened, so it counts only what typing the code sets off.
    QSignalSpy started(flow, SIGNAL(started(QString)));
    QString persian;
    // U+06F0 is the Persian zero, and the others follow in order: "7" becomes U+06F7.
    for (QChar c : server_->lastCode(email, QStringLiteral("verify")))
        persian += QChar(0x06F0 + c.digitValue());
    // No button is pressed afterwards; the last digit has to submit the code.
    typeInto(QStringLiteral("codeInput"), persian);
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    QCOMPARE(started.count(), 1);  // the sixth digit submitted, once
    // Only the home screen is left, so going back cannot lead to a sign-in screen.
    QTRY_COMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 1);
    QCOMPARE(app().session().state().user->firstName, QStringLiteral("رضا"));
    QCOMPARE(app().session().state().user->mobile, QStringLiteral("09351234567"));
}

// For an account that is registered but not verified, whose sign-in leads to the code screen. A
// failed check returns from this helper only, so callers must look at currentTestFailed() before
// they use the screen.
void TestAuthScreens::signInToVerify(const QString& email) {
    setText(QStringLiteral("loginEmail"), email);
    setText(QStringLiteral("loginPassword"), kPassword);
    click(QStringLiteral("loginButton"));
    QTRY_VERIFY(find(QStringLiteral("verifyScreen")));
}

void TestAuthScreens::unverifiedSignInResendsOnOpen() {
    const QString email = QStringLiteral("mina@example.com");
    // Registers through the session without the screens. The server mails the first code here,
    // which starts its 90-second window.
    await(app().session().registerAccount(email, QStringLiteral("Mina"), QStringLiteral("Rad"),
                                            QStringLiteral("en"), QStringLiteral("09121112233"),
                                            kPassword));
    QCOMPARE(mailedCodes(email, QStringLiteral("verify")), 1);
    // Without this the request made when the screen opens would be refused, as in
    // throttledResendOnOpenWaitsOutTheWindow().
    passResendWindow();
    signInToVerify(email);
    if (QTest::currentTestFailed()) return;
    QObject* countdown = find(QStringLiteral("verifyScreen"))
                             ->findChild<QObject*>(QStringLiteral("resendCountdown"));
    QObject* flow = flowOf(QStringLiteral("verifyScreen"));
    QTRY_VERIFY(!flow->property("busy").toBool());
    QTRY_COMPARE(mailedCodes(email, QStringLiteral("verify")), 2);  // asked again on open
    QVERIFY(countdown->property("running").toBool());
    QCOMPARE(textOf(QStringLiteral("resendButton")), t("auth.resend_wait", {{"seconds", "90"}}));
    // A short code is refused on the spot.
    typeInto(QStringLiteral("codeInput"), QStringLiteral("12a3"));
    QCOMPARE(textOf(QStringLiteral("codeInput")), QStringLiteral("123"));
    click(QStringLiteral("codeSubmit"));
    QCOMPARE(textOf(QStringLiteral("errorBannerText")), t("auth.invalid_code"));
    // A wrong six-digit code comes back from the server.
    typeInto(QStringLiteral("codeInput"), QStringLiteral("999"));
    QTRY_COMPARE(textOf(QStringLiteral("errorBannerText")), t("auth.invalid_code"));
    QVERIFY(find(QStringLiteral("verifyScreen")));
}

// Asking again on open can be refused (here: too soon after the registration's code). The
// banner says why and counts the server's window down live; the resend button waits it out and
// is usable again, with the banner gone, when it reaches 0.
void TestAuthScreens::throttledResendOnOpenWaitsOutTheWindow() {
    const QString email = QStringLiteral("sina@example.com");
    await(app().session().registerAccount(email, QStringLiteral("Sina"), QStringLiteral("Far"),
                                            QStringLiteral("en"), QStringLiteral("09121112255"),
                                            kPassword));
    // The server's clock has not been moved, so the request made on opening falls inside the
    // window of the registration's code.
    signInToVerify(email);
    if (QTest::currentTestFailed()) return;
    QObject* flow = flowOf(QStringLiteral("verifyScreen"));
    QTRY_VERIFY(!flow->property("busy").toBool());
    QCOMPARE(textOf(QStringLiteral("errorBannerText")),
             t("auth.resend_wait", {{"seconds", "90"}}));  // the server's code window
    QObject* countdown = find(QStringLiteral("verifyScreen"))
                             ->findChild<QObject*>(QStringLiteral("resendCountdown"));
    QCOMPARE(countdown->property("remaining").toInt(), 90);
    QVERIFY(!find(QStringLiteral("resendButton"))->isEnabled());
    // Asked again within the window (a key press, a stale binding): nothing is sent.
    QSignalSpy started(flow, SIGNAL(started(QString)));
    // Calls the flow directly, past the disabled button. A true result says only that the method
    // could be called; that it did nothing shows in `busy` and in the signal count.
    QVERIFY(QMetaObject::invokeMethod(flow, "resend", Q_ARG(QString, email)));
    QVERIFY(!flow->property("busy").toBool());
    QCOMPARE(started.size(), 0);
    // Thirty seconds on, both the banner and the button say 60.
    gCountdownNow += 30000;
    // Moving the clock changes nothing by itself, because the timer's interval is a whole day;
    // each countdown reads the new time when it is ticked.
    QVERIFY(QMetaObject::invokeMethod(countdown, "tick"));
    // The banner has a countdown of its own inside the flow, apart from the one behind the button.
    // Both read the same clock but have to be ticked separately.
    QObject* wait = flow->findChild<QObject*>(QStringLiteral("waitCountdown"));
    QVERIFY(wait);
    QVERIFY(QMetaObject::invokeMethod(wait, "tick"));
    QCOMPARE(textOf(QStringLiteral("errorBannerText")), t("auth.resend_wait", {{"seconds", "60"}}));
    QCOMPARE(textOf(QStringLiteral("resendButton")), t("auth.resend_wait", {{"seconds", "60"}}));
    // 30 and 60 seconds make up the full 90, so both countdowns reach 0 with this tick.
    gCountdownNow += 60000;
    QVERIFY(QMetaObject::invokeMethod(countdown, "tick"));
    QVERIFY(QMetaObject::invokeMethod(wait, "tick"));
    QCOMPARE(countdown->property("remaining").toInt(), 0);
    QVERIFY(find(QStringLiteral("resendButton"))->isEnabled());
    QCOMPARE(textOf(QStringLiteral("resendButton")), t("auth.resend_code"));
    // The flow drops its error at once, while the banner is given time to leave the screen.
    QCOMPARE(flow->property("error").toString(), QString());
    QTRY_VERIFY(!find(QStringLiteral("errorBannerText")));  // the banner has gone
}

void TestAuthScreens::countdownAndFailedResend() {
    const QString email = QStringLiteral("omid@example.com");
    click(QStringLiteral("registerButton"));
    QTRY_VERIFY(find(QStringLiteral("registerScreen")));
    await(app().session().registerAccount(email, QStringLiteral("Omid"), QStringLiteral("Nik"),
                                            QStringLiteral("en"), QStringLiteral("09121112244"),
                                            kPassword));
    // Back to the login screen, whose fields signInToVerify() fills in.
    click(QStringLiteral("backButton"));
    QTRY_VERIFY(!find(QStringLiteral("registerScreen")));
    // Lets the server accept the request made when the screen opens, so the countdown starts from
    // a full 90.
    passResendWindow();
    signInToVerify(email);
    if (QTest::currentTestFailed()) return;
    QObject* countdown = find(QStringLiteral("verifyScreen"))
                             ->findChild<QObject*>(QStringLiteral("resendCountdown"));
    QTRY_VERIFY(countdown->property("running").toBool());
    QStringList labels;
    // The label is read before each tick, so the 90 turns see 90 down to 1, and the last tick
    // brings the countdown to 0.
    for (int i = 0; i < 90; ++i) {
        labels << textOf(QStringLiteral("resendButton"));
        QVERIFY(!find(QStringLiteral("resendButton"))->isEnabled());
        gCountdownNow += 1000;
        QVERIFY(QMetaObject::invokeMethod(countdown, "tick"));
    }
    QCOMPARE(labels.first(), t("auth.resend_wait", {{"seconds", "90"}}));
    QCOMPARE(labels.last(), t("auth.resend_wait", {{"seconds", "1"}}));
    // removeDuplicates() returns how many entries it took out; 0 means that the label changed with
    // every second.
    QCOMPARE(labels.removeDuplicates(), 0);
    QCOMPARE(textOf(QStringLiteral("resendButton")), t("auth.resend_code"));
    QVERIFY(find(QStringLiteral("resendButton"))->isEnabled());
    QVERIFY(!countdown->property("running").toBool());

    // Resend at 0 restarts the countdown.
    const int before = mailedCodes(email, QStringLiteral("verify"));
    // The client's countdown has run out, but the server's clock has barely moved since its last
    // code, so it is moved too.
    passResendWindow();
    click(QStringLiteral("resendButton"));
    QTRY_COMPARE(countdown->property("remaining").toInt(), 90);
    QTRY_COMPARE(mailedCodes(email, QStringLiteral("verify")), before + 1);

    // A failed resend leaves the button usable and says why.
    QVERIFY(QMetaObject::invokeMethod(countdown, "finish"));
    // The request that follows finds no server to connect to. The reset in cleanup() then meets an
    // empty pointer and does nothing.
    server_.reset();  // the server goes away
    click(QStringLiteral("resendButton"));
    QTRY_COMPARE(textOf(QStringLiteral("errorBannerText")), t("common.error_network"));
    // Only a successful resend starts the countdown again; after a failure the user can try at
    // once.
    QCOMPARE(countdown->property("remaining").toInt(), 0);
    QVERIFY(find(QStringLiteral("resendButton"))->isEnabled());
}

void TestAuthScreens::twoFactorResendAndArabicCode() {
    const QString email = QStringLiteral("leila@example.com");
    QVERIFY(server_->createUser(email, kPassword));
    {
        // Two-step sign-in switched on from a session of its own.
        ApiClient client;
        client.setBaseUrl(server_->base());
        SessionController other;
        other.setApiClient(&client);
        await(other.login(email, kPassword));
        await(client.post(QStringLiteral("me/two-factor"),
                          Json{{"enabled", true}, {"password", kPassword.toStdString()}}));
        await(other.logout(false));
    }
    setText(QStringLiteral("loginEmail"), email);
    setText(QStringLiteral("loginPassword"), kPassword);
    click(QStringLiteral("loginButton"));
    QTRY_VERIFY(find(QStringLiteral("twoFactorScreen")));
    QObject* countdown = find(QStringLiteral("twoFactorScreen"))
                             ->findChild<QObject*>(QStringLiteral("resendCountdown"));
    QVERIFY(countdown->property("running").toBool());
    // The separate sign-in above needed no code, because two-step sign-in was still off, so this
    // is the first one mailed.
    QCOMPARE(mailedCodes(email, QStringLiteral("login")), 1);

    // Resend signs in again: the server mails a new code, the countdown restarts, no error.
    QVERIFY(QMetaObject::invokeMethod(countdown, "finish"));
    passResendWindow();
    click(QStringLiteral("resendButton"));
    QTRY_COMPARE(countdown->property("remaining").toInt(), 90);
    QTRY_VERIFY(!flowOf(QStringLiteral("twoFactorScreen"))->property("busy").toBool());
    QTRY_COMPARE(mailedCodes(email, QStringLiteral("login")), 2);
    QVERIFY(!find(QStringLiteral("errorBanner")));

    QObject* flow = flowOf(QStringLiteral("twoFactorScreen"));
    QSignalSpy started(flow, SIGNAL(started(QString)));
    QString arabic;
    // U+0660 is the Arabic zero, a different range from the Persian digits: "4" becomes U+0664.
    for (QChar c : server_->lastCode(email, QStringLiteral("login")))
        arabic += QChar(0x0660 + c.digitValue());
    typeInto(QStringLiteral("codeInput"), arabic);
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    // The spy was attached after the resend, so the one request is the code, submitted by its last
    // digit.
    QCOMPARE(started.count(), 1);
    QTRY_COMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 1);
}

void TestAuthScreens::forgotAndReset() {
    const QString email = QStringLiteral("ali@example.com");
    QVERIFY(server_->createUser(email, QStringLiteral("old-password")));
    click(QStringLiteral("forgotButton"));
    QTRY_VERIFY(find(QStringLiteral("forgotScreen")));
    // The code field appears only after the address has been sent.
    QVERIFY(!find(QStringLiteral("forgotCode")));
    setText(QStringLiteral("forgotEmail"), QStringLiteral("ali.example.com"));
    click(QStringLiteral("forgotSubmit"));
    QCOMPARE(textOf(QStringLiteral("errorBannerText")), t("auth.invalid_email"));
    setText(QStringLiteral("forgotEmail"), QStringLiteral(" ") + email);
    click(QStringLiteral("forgotSubmit"));
    QTRY_VERIFY(find(QStringLiteral("forgotCode")));
    // The address is locked once a code has been mailed to it.
    QVERIFY(!find(QStringLiteral("forgotEmailInput"))->isEnabled());
    QVERIFY(!find(QStringLiteral("errorBanner")));
    // The same button now does the second step and changes its label to say so.
    QCOMPARE(textOf(QStringLiteral("forgotSubmit")), t("auth.reset_title"));
    const QString code = server_->lastCode(email, QStringLiteral("reset"));
    QCOMPARE(code.size(), 6);

    // Set directly because this field's name has no "Input" ending. Five of the six digits with a
    // good password, so only the code can be at fault.
    find(QStringLiteral("forgotCode"))->setProperty("text", code.left(5));
    setText(QStringLiteral("forgotNewPassword"), QStringLiteral("new-password"));
    click(QStringLiteral("forgotSubmit"));
    QCOMPARE(textOf(QStringLiteral("errorBannerText")), t("auth.invalid_code"));
    // Now the code is complete and the password too short, so the message has to change. The same
    // code is sent again in the last attempt and must still work there.
    find(QStringLiteral("forgotCode"))->setProperty("text", code);
    setText(QStringLiteral("forgotNewPassword"), QStringLiteral("short"));
    click(QStringLiteral("forgotSubmit"));
    QCOMPARE(textOf(QStringLiteral("errorBannerText")), t("auth.weak_password"));
    setText(QStringLiteral("forgotNewPassword"), QStringLiteral("new-password"));
    click(QStringLiteral("forgotSubmit"));
    // A reset signs the user in directly, with no second visit to the login screen. If it fails,
    // the banner's text is printed as the reason.
    QTRY_VERIFY2(find(QStringLiteral("homeShell")),
                 qPrintable(textOf(QStringLiteral("errorBannerText"))));
    QTRY_COMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 1);
    QCOMPARE(ui().snackHost().message(), t("auth.reset_done"));
}

QTEST_MAIN(TestAuthScreens)
#include "tst_auth_screens.moc"
