// The account's own requests against the reference server: the profile, the password, the
// two-step sign-in and the deletion of the account.
#include "api/api_client.h"
#include "db/local_store.h"
#include "session/auth_errors.h"
#include "session/session_controller.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QStandardPaths>
#include <QTest>

namespace {
// Waits for the task and hands back the ApiException it ended with, so a test can check a refusal
// as a plain value. An exception of another type passes through to the caller.
ApiException apiFailure(QCoro::Task<void>&& task) {
    try {
        await(std::move(task));
    } catch (const ApiException& e) {
        return e;
    }
    // Reached only when the request went through. Throwing here makes an unexpected success fail
    // the test.
    throw std::runtime_error("no ApiException");
}

// The one account init() creates and signs in; a test that needs another password spells it out
// itself.
const QString kEmail = QStringLiteral("sara@example.com");
const QString kPassword = QStringLiteral("password-123");
}  // namespace

// Qt Test runs init() before each test function and cleanup() after it, so a test may change the
// password or delete the account without upsetting the next one.
class TestAccountServer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void profileRoundTrip();
    void refusedProfileKeepsTheStoredOne();
    void passwordChange();
    void twoFactorThenSignInWithCode();
    void accountDeletionEmptiesTheStore();

private:
    // Declared in the order init() builds them. Members are destroyed in reverse, so the session
    // goes before the client it points to even without cleanup().
    std::unique_ptr<ReferenceServer> server_;
    std::optional<CoreFixture> fx_;
    std::unique_ptr<ApiClient> client_;
    std::unique_ptr<SessionController> session_;
};

void TestAccountServer::initTestCase() {
    // Test mode sends the standard paths to separate test folders, so it is switched on before any
    // test builds a store or a session.
    QStandardPaths::setTestModeEnabled(true);
    Localization::instance().setLanguage(QStringLiteral("en"));
}

void TestAccountServer::init() {
    server_ = std::make_unique<ReferenceServer>();
    if (!server_->isRunning()) QSKIP("reference server not built");
    fx_.emplace();
    client_ = std::make_unique<ApiClient>();
    client_->setBaseUrl(server_->base());
    session_ = std::make_unique<SessionController>();
    // The session gets a bare pointer while client_ keeps the ownership, so the client has to
    // outlive the session.
    session_->setApiClient(client_.get());
    QVERIFY(server_->createUser(kEmail, kPassword));
    // Each test starts from a signed-in session. The user has to exist on the server first, and
    // the client needs its base URL before this request.
    await(session_->login(kEmail, kPassword));
    QVERIFY(session_->isAuthenticated());
}

// Takes things down in the reverse order of init(): the session first, since it points to the
// client, and the server last.
void TestAccountServer::cleanup() {
    session_.reset();
    client_.reset();
    fx_.reset();
    server_.reset();
}

// What one session sends, a fresh read of the account gives back, and the stored profile and
// the payment details follow.
void TestAccountServer::profileRoundTrip() {
    ProfileUpdate edit;
    edit.firstName = QStringLiteral("Sara");
    edit.lastName = QStringLiteral("Mohammadi");
    edit.mobile = QStringLiteral("09121234567");
    edit.jobTitle = QStringLiteral("Illustrator");
    edit.bankHolderName = QStringLiteral("Sara Mohammadi");
    edit.bankName = QStringLiteral("Mellat");
    edit.bankCardNumber = QStringLiteral("6037997599999993");
    edit.bankSheba = QStringLiteral("IR270170000000100324200001");
    await(session_->updateProfile(edit));
    // Checked before any refresh: the update alone must already have changed the session's state
    // and the payment details derived from it.
    QCOMPARE(session_->state().user->jobTitle, std::optional<QString>(QStringLiteral("Illustrator")));
    QCOMPARE(session_->paymentInfo().cardNumber, QStringLiteral("6037997599999993"));

    // A second session reads what the first one stored.
    await(session_->logout(false));
    await(session_->login(kEmail, kPassword));
    const UserProfile& u = *session_->state().user;
    QCOMPARE(u.fullName(), QStringLiteral("Sara Mohammadi"));
    QCOMPARE(u.mobile, QStringLiteral("09121234567"));
    QCOMPARE(u.bankName, QStringLiteral("Mellat"));
    QCOMPARE(u.bankSheba, QStringLiteral("IR270170000000100324200001"));
    // The stored profile is one text, so looking for the new job title inside it is enough and
    // does not depend on the order of its fields.
    const auto stored = LocalStore::getSetting(QStringLiteral("user"));
    QVERIFY(stored && stored->contains(QStringLiteral("Illustrator")));

    // Cleared: the job title as an empty text, the bank name and card as nothing.
    ProfileUpdate clear;
    // Assigning an empty text marks the field as changed to nothing, which differs from leaving it
    // alone: bankHolderName is never touched here and keeps its value below.
    clear.jobTitle = QString();
    clear.bankName = QString();
    clear.bankCardNumber = QString();
    await(session_->updateProfile(clear));
    // Fetches the profile again, so the checks below see what the server kept and not just what
    // the update left in memory.
    await(session_->refreshProfile());
    QCOMPARE(session_->state().user->jobTitle, std::optional<QString>(QString()));
    QCOMPARE(session_->paymentInfo().bankName, QString());
    QCOMPARE(session_->paymentInfo().cardNumber, QString());
    QCOMPARE(session_->paymentInfo().holderName, QStringLiteral("Sara Mohammadi"));  // not sent, kept
}

// A refused update must change nothing locally: the session stays signed in and the stored profile
// stays as it was.
void TestAccountServer::refusedProfileKeepsTheStoredOne() {
    const auto before = LocalStore::getSetting(QStringLiteral("user"));
    ProfileUpdate bad;
    // Five digits, against the eleven of the number that profileRoundTrip() gets accepted.
    bad.mobile = QStringLiteral("12345");
    const ApiException refused = apiFailure(session_->updateProfile(bad));
    QCOMPARE(authErrorKey(refused), QStringLiteral("auth.invalid_mobile"));
    QVERIFY(session_->isAuthenticated());
    // Compares the whole stored text, so a change to any field would show, not just one to the
    // mobile number.
    QCOMPARE(LocalStore::getSetting(QStringLiteral("user")), before);
}

void TestAccountServer::passwordChange() {
    const ApiException wrong =
        apiFailure(session_->changePassword(QStringLiteral("not-it-at-all"), QStringLiteral("new-password-1")));
    QCOMPARE(authErrorKey(wrong), QStringLiteral("auth.invalid_current_password"));
    QVERIFY(session_->isAuthenticated());  // a refused password is no reason to sign out

    await(session_->changePassword(kPassword, QStringLiteral("new-password-1")));
    QVERIFY(session_->isAuthenticated());
    await(session_->refreshProfile());  // this session's token still works
    QVERIFY(session_->isAuthenticated());
    await(session_->logout(true));
    // The old password is tried before the new one, while signed out, which shows that the change
    // replaced it and did not merely add a second password.
    QCOMPARE(authErrorKey(apiFailure(session_->login(kEmail, kPassword))), QStringLiteral("auth.invalid_credentials"));
    await(session_->login(kEmail, QStringLiteral("new-password-1")));
    QVERIFY(session_->isAuthenticated());
}

void TestAccountServer::twoFactorThenSignInWithCode() {
    // Switching the second step on asks for the password again; a wrong one must leave the flag
    // off.
    const ApiException wrong = apiFailure(session_->setTwoFactor(true, QStringLiteral("not-it-at-all")));
    QCOMPARE(authErrorKey(wrong), QStringLiteral("auth.invalid_password"));
    QVERIFY(!session_->state().user->twoFactorEnabled);

    await(session_->setTwoFactor(true, kPassword));
    QVERIFY(session_->state().user->twoFactorEnabled);
    await(session_->logout(true));
    // With the second step on, a correct password alone no longer signs in: login() ends in an
    // exception whose message asks for the code.
    QCOMPARE(apiFailure(session_->login(kEmail, kPassword)).message(), QStringLiteral("two_factor_required"));
    // The code is read from the server itself, and only after the login attempt above, which is
    // what makes the server issue it.
    const QString code = server_->lastCode(kEmail, QStringLiteral("login"));
    QCOMPARE(code.size(), 6);
    // The code does not stand alone; the email and password go along with it again.
    await(session_->loginVerify(code, kEmail, kPassword));
    QVERIFY(session_->isAuthenticated());
    QVERIFY(session_->state().user->twoFactorEnabled);

    await(session_->setTwoFactor(false, kPassword));
    QVERIFY(!session_->state().user->twoFactorEnabled);
    await(session_->logout(true));
    await(session_->login(kEmail, kPassword));  // no code asked any more
    QVERIFY(session_->isAuthenticated());
}

void TestAccountServer::accountDeletionEmptiesTheStore() {
    // A local record to watch: it has to survive the refused deletion and be gone after the
    // accepted one.
    nlohmann::ordered_json note = nlohmann::ordered_json::object();
    note["uuid"] = testUuid(1).toStdString();
    note["title"] = "gone with the account";
    LocalStore::put(Collection::Notes, testUuid(1), note);
    QCOMPARE(LocalStore::records(Collection::Notes).size(), size_t(1));
    int cleared = 0;
    // Counts the signal, so that a store cleared twice would fail as surely as one never cleared.
    connect(session_.get(), &SessionController::storeCleared, this, [&] { ++cleared; });

    const ApiException wrong = apiFailure(session_->deleteAccount(QStringLiteral("not-it-at-all")));
    QCOMPARE(authErrorKey(wrong), QStringLiteral("auth.invalid_password"));
    QVERIFY(session_->isAuthenticated());
    QCOMPARE(LocalStore::records(Collection::Notes).size(), size_t(1));

    await(session_->deleteAccount(kPassword));
    QVERIFY(!session_->isAuthenticated());
    QCOMPARE(cleared, 1);
    QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));
    QVERIFY(!LocalStore::getSetting(QStringLiteral("user")));
    QVERIFY(LocalStore::records(Collection::Notes, true).empty());
    // The server no longer knows the account, and the answer carries the same key as a wrong
    // password does.
    QCOMPARE(authErrorKey(apiFailure(session_->login(kEmail, kPassword))), QStringLiteral("auth.invalid_credentials"));
}

QTEST_GUILESS_MAIN(TestAccountServer)
#include "tst_account_server.moc"
