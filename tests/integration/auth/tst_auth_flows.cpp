/*
 * Drives the sign-in code end to end: a SessionController talks through an ApiClient to a
 * ReferenceServer, and the tests check session state, locally stored settings and error keys. Most
 * tests create an account on the server, run a session call to completion with await, then look at
 * isAuthenticated() and LocalStore. Codes that a user would receive are read back from the server
 * with lastCode. Tests that need the server skip when it isn't running; the error text tests build
 * ApiException objects by hand and run without it.
 */
#include "api/api_client.h"
#include "session/auth_errors.h"
#include "session/session_controller.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QStandardPaths>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {


// Runs the task to its end and hands back the ApiException it threw, so a test can inspect message
// and status. A task that succeeds raises runtime_error instead, so an expected failure that
// doesn't happen can't pass unnoticed. Other exception types pass straight through.
ApiException apiFailure(QCoro::Task<void>&& task) {
    try {
        await(std::move(task));
    } catch (const ApiException& e) {
        return e;
    }
    throw std::runtime_error("no ApiException");
}
}  // namespace

// Qt Test calls initTestCase() once, then wraps init() and cleanup() around each test function,
// and around each row where a matching _data slot supplies rows.
class TestAuthFlows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loginAndWrongPassword();
    void registerThenVerify();
    void twoFactorSignIn();
    void forgotAndReset();
    void revokedTokenEndsSessionLocally();
    void lateProfileAnswersAreDropped();
    void disabledAccountSetsNotice_data();
    void disabledAccountSetsNotice();
    void errorTexts_data();
    void errorTexts();
    void resendWaitDigits();

private:
    // Declaration order matters: members are destroyed in reverse, so the session goes before the
    // client whose raw pointer it was given. cleanup() resets them in that same order.
    std::unique_ptr<ReferenceServer> server_;
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<ApiClient> client_;
    std::unique_ptr<SessionController> session_;
};

void TestAuthFlows::initTestCase() {
    // Moves QStandardPaths to separate test locations, so paths taken from it don't point at the
    // user's real settings. It has to run before anything asks for such a path.
    QStandardPaths::setTestModeEnabled(true);
    Localization::instance().setLanguage(QStringLiteral("en"));
}

void TestAuthFlows::init() {
    server_ = std::make_unique<ReferenceServer>();
    store_ = std::make_unique<TempStore>();
    client_ = std::make_unique<ApiClient>();
    // With no server the client keeps its default address, and the tests that would send requests
    // skip themselves.
    if (server_->isRunning()) client_->setBaseUrl(server_->base());
    session_ = std::make_unique<SessionController>();
    session_->setApiClient(client_.get());
}

void TestAuthFlows::cleanup() {
    session_.reset();
    client_.reset();
    store_.reset();
    server_.reset();
}

void TestAuthFlows::loginAndWrongPassword() {
    if (!server_->isRunning()) QSKIP("reference server not built");
    QVERIFY(server_->createUser(QStringLiteral("neda@example.com"), QStringLiteral("password-123")));
    const ApiException wrong = apiFailure(session_->login(QStringLiteral("neda@example.com"), QStringLiteral("nope1234")));
    QCOMPARE(authErrorKey(wrong), QStringLiteral("auth.invalid_credentials"));
    QVERIFY(!session_->isAuthenticated());
    await(session_->login(QStringLiteral("neda@example.com"), QStringLiteral("password-123")));
    QVERIFY(session_->isAuthenticated());
    QCOMPARE(session_->state().user->email, QStringLiteral("neda@example.com"));
    QVERIFY(LocalStore::getSetting(QStringLiteral("token")));
    // A rejected token would not throw here but would end the session, so the state is checked
    // again to show that the server accepted the token.
    await(session_->refreshProfile());
    QVERIFY(session_->isAuthenticated());
}

void TestAuthFlows::registerThenVerify() {
    if (!server_->isRunning()) QSKIP("reference server not built");
    const QString email = QStringLiteral("reza@example.com");
    await(session_->registerAccount(email, QStringLiteral("رضا"), QStringLiteral("احمدی"), QStringLiteral("fa"),
                                    QStringLiteral("09351234567"), QStringLiteral("password-123")));
    QVERIFY(!session_->isAuthenticated());
    const ApiException notVerified = apiFailure(session_->login(email, QStringLiteral("password-123")));
    QCOMPARE(notVerified.message(), QStringLiteral("email_not_verified"));
    // The mobile number differs from the first one in its last digit, so the email is the sole
    // clash and the expected key is unambiguous.
    const ApiException taken = apiFailure(session_->registerAccount(
        email, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("fa"), QStringLiteral("09351234568"),
        QStringLiteral("password-123")));
    QCOMPARE(authErrorKey(taken), QStringLiteral("auth.email_taken"));
    // A wrong code goes first, which also shows that one failed attempt leaves the real code
    // usable.
    QCOMPARE(apiFailure(session_->verify(QStringLiteral("000000"), email)).message(), QStringLiteral("invalid_code"));
    const QString code = server_->lastCode(email, QStringLiteral("verify"));
    QCOMPARE(code.size(), 6);
    await(session_->verify(code, email));
    QVERIFY(session_->isAuthenticated());
    QCOMPARE(session_->state().user->firstName, QStringLiteral("رضا"));
}

void TestAuthFlows::twoFactorSignIn() {
    if (!server_->isRunning()) QSKIP("reference server not built");
    const QString email = QStringLiteral("mina@example.com"), password = QStringLiteral("password-123");
    QVERIFY(server_->createUser(email, password));
    await(session_->login(email, password));
    // Must sit between login and logout: the request names no user, so it depends on the sign-in
    // made through this same client.
    await(client_->post(QStringLiteral("me/two-factor"), Json{{"enabled", true}, {"password", password.toStdString()}}));
    await(session_->logout(true));
    // The correct password alone now ends in an exception. The code is read after this attempt,
    // under the "login" purpose, and loginVerify takes it along with the password again.
    QCOMPARE(apiFailure(session_->login(email, password)).message(), QStringLiteral("two_factor_required"));
    const QString code = server_->lastCode(email, QStringLiteral("login"));
    QCOMPARE(code.size(), 6);
    await(session_->loginVerify(code, email, password));
    QVERIFY(session_->isAuthenticated());
    QVERIFY(session_->state().user->twoFactorEnabled);
}

void TestAuthFlows::forgotAndReset() {
    if (!server_->isRunning()) QSKIP("reference server not built");
    const QString email = QStringLiteral("ali@example.com");
    QVERIFY(server_->createUser(email, QStringLiteral("old-password")));
    await(session_->forgot(email));
    const QString code = server_->lastCode(email, QStringLiteral("reset"));
    QCOMPARE(code.size(), 6);
    await(session_->resetPassword(code, email, QStringLiteral("new-password")));
    QVERIFY(session_->isAuthenticated());
    // resetPassword already signed the user in, so signing out and back in is what proves that the
    // new password was stored on the server.
    await(session_->logout(true));
    await(session_->login(email, QStringLiteral("new-password")));
    QVERIFY(session_->isAuthenticated());
}

void TestAuthFlows::revokedTokenEndsSessionLocally() {
    if (!server_->isRunning()) QSKIP("reference server not built");
    QVERIFY(server_->createUser(QStringLiteral("sam@example.com"), QStringLiteral("password-123")));
    await(session_->login(QStringLiteral("sam@example.com"), QStringLiteral("password-123")));
    bool remoteCalled = false;
    // Records whether ending the session goes through the remote sign-out hook. With a token the
    // server already rejects, the flag has to stay false.
    session_->hooks().remoteSignOut = [&]() -> QCoro::Task<void> {
        remoteCalled = true;
        co_return;
    };
    // Relies on the next request using the stored token; if a cached copy were sent, the refresh
    // would succeed and the checks below would fail.
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("not-a-real-token"));
    await(session_->refreshProfile());  // swallows the 401 after ending the session
    QVERIFY(!session_->isAuthenticated());
    QVERIFY(!remoteCalled);
    QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));
}

// The home shell refreshes the profile without waiting; the answer may come after a sign-out or
// after the controller itself is gone.
void TestAuthFlows::lateProfileAnswersAreDropped() {
    if (!server_->isRunning()) QSKIP("reference server not built");
    QVERIFY(server_->createUser(QStringLiteral("tara@example.com"), QStringLiteral("password-123")));
    await(session_->login(QStringLiteral("tara@example.com"), QStringLiteral("password-123")));
    // A QCoro task starts running when it is called, so the refresh is already under way when
    // logout begins. Awaiting it afterwards lets the late answer arrive, and it must not write the
    // "user" setting back.
    QCoro::Task<void> refresh = session_->refreshProfile();
    await(session_->logout(false));
    await(std::move(refresh));
    QVERIFY(!session_->isAuthenticated());
    QVERIFY(!LocalStore::getSetting(QStringLiteral("user")));

    await(session_->login(QStringLiteral("tara@example.com"), QStringLiteral("password-123")));
    QCoro::Task<void> orphan = session_->refreshProfile();
    // Destroys the controller while its coroutine is unfinished. The client stays alive, so the
    // answer can still come in, and the task is awaited before cleanup() takes the client away.
    session_.reset();
    await(std::move(orphan));
    QVERIFY(LocalStore::getSetting(QStringLiteral("token")));  // nothing touched on the way back
}

void TestAuthFlows::disabledAccountSetsNotice_data() {
    QTest::addColumn<QString>("reason");
    QTest::newRow("with reason") << QStringLiteral("  unpaid subscription ");
    QTest::newRow("blank reason") << QStringLiteral("   ");
}

void TestAuthFlows::disabledAccountSetsNotice() {
    QFETCH(QString, reason);
    if (!server_->isRunning()) QSKIP("reference server not built");
    const QString email = QStringLiteral("dina@example.com");
    QVERIFY(server_->createUser(email, QStringLiteral("password-123")));
    await(session_->login(email, QStringLiteral("password-123")));
    std::optional<QString> notice;
    connect(session_.get(), &SessionController::accountDisabled, [&](const QString& r) { notice = r; });
    QVERIFY(server_->admin({QStringLiteral("disable"), QStringLiteral("--email"), email, QStringLiteral("--reason"), reason}));
    await(session_->refreshProfile());
    QVERIFY(!session_->isAuthenticated());
    // The first row expects "unpaid subscription" without the outer spaces. The blank row expects
    // an optional holding an empty string, which differs from nullopt, so it still proves that the
    // signal fired.
    QCOMPARE(notice, std::optional<QString>(reason.trimmed()));
    const ApiException refused = apiFailure(session_->login(email, QStringLiteral("password-123")));
    QCOMPARE(refused.statusCode(), std::optional<int>(403));
    QCOMPARE(authErrorKey(refused), QStringLiteral("auth.account_disabled"));
}

// A status of -1 means no status and empty data means no body. Plain literals work in the QString
// columns because Qt Test stores a streamed char pointer as a QString.
void TestAuthFlows::errorTexts_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("key");
    QTest::newRow("credentials") << "invalid_credentials" << 401 << "" << "auth.invalid_credentials";
    QTest::newRow("current password") << "invalid_current_password" << 422 << "" << "auth.invalid_current_password";
    QTest::newRow("code") << "invalid_code" << 422 << "" << "auth.invalid_code";
    QTest::newRow("password") << "invalid_password" << 422 << "" << "auth.invalid_password";
    QTest::newRow("too many") << "too_many_requests" << 429 << "" << "auth.resend_wait";
    // From here the message "x" says nothing, so the key has to come from the errors object. Both
    // rows whose text contains "taken" expect a _taken key; other texts for the same fields expect
    // the invalid one.
    QTest::newRow("email taken") << "x" << 422 << R"({"errors":{"email":["The email has already been taken."]}})" << "auth.email_taken";
    QTest::newRow("mobile taken") << "x" << 422 << R"({"errors":{"mobile":["mobile taken"]}})" << "auth.mobile_taken";
    QTest::newRow("mobile invalid") << "x" << 422 << R"({"errors":{"mobile":["bad format"]}})" << "auth.invalid_mobile";
    QTest::newRow("password weak") << "x" << 422 << R"({"errors":{"password":["short"]}})" << "auth.weak_password";
    QTest::newRow("email invalid") << "x" << 422 << R"({"errors":{"email":["bad"]}})" << "auth.invalid_email";
    // Password comes first in the body and ordered_json keeps that order, so the result shows that
    // mobile wins by priority and not by position.
    QTest::newRow("mobile before password") << "x" << 422 << R"({"errors":{"password":["short"],"mobile":["bad"]}})" << "auth.invalid_mobile";
    QTest::newRow("other status") << "boom" << 500 << "" << "common.error_failed";
    QTest::newRow("no status") << "network_error" << -1 << "" << "common.error_network";
}

void TestAuthFlows::errorTexts() {
    QFETCH(QString, message);
    QFETCH(int, status);
    QFETCH(QString, data);
    QFETCH(QString, key);
    // Json::parse throws on empty text, so an empty column becomes nullopt and is not parsed.
    const std::optional<Json> body = data.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(data.toStdString()));
    const ApiException e(message, status < 0 ? std::nullopt : std::optional<int>(status), body);
    QCOMPARE(authErrorKey(e), key);
    // An exception that isn't an ApiException gets the network key, the same one as an
    // ApiException without a status.
    QCOMPARE(authErrorKey(std::runtime_error("disk")), QStringLiteral("common.error_network"));
}

void TestAuthFlows::resendWaitDigits() {
    // Without word from the server: its code window of 90 s.
    const ApiException e(QStringLiteral("too_many_requests"), 429);
    // The same exception is rendered in both languages, so the text and its digits must follow the
    // language set at the time of the call: ۹۰ in Persian, 90 in English.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    QVERIFY(authErrorMessage(e).contains(QStringLiteral("۹۰")));
    // Localization is shared by the whole process and init() doesn't reset it, so English has to
    // be put back here.
    Localization::instance().setLanguage(QStringLiteral("en"));
    QVERIFY(authErrorMessage(e).contains(QStringLiteral("90")));
    // The server's own wait: Retry-After first, else a "retry_after" member.
    ApiException header(QStringLiteral("too_many_requests"), 429);
    header.setRetryAfterSeconds(42);
    QVERIFY(authErrorMessage(header).contains(QStringLiteral("42")));
    const ApiException member(QStringLiteral("too_many_requests"), 429,
                              Json::parse(R"({"message":"too_many_requests","retry_after":75})"));
    QVERIFY(authErrorMessage(member).contains(QStringLiteral("75")));
}

// Supplies a main() with a QCoreApplication, enough for an event loop without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAuthFlows)
#include "tst_auth_flows.moc"
