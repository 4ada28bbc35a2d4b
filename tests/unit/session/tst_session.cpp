/*
 * Checks how a session is restored, signed in and ended on a temporary store, together with the
 * profile, payment, notice and theme values shown around it. Settings written to the store decide
 * whether a session starts signed in; storeAuth() writes them and announces the change, and
 * logout() takes the account's data away again. The order inside a sign-out matters: the epoch
 * moves first, then the remote call runs, then the store is cleared, and only then does the
 * session leave the signed-in stage. The remaining tests feed plain values to the formatting and
 * clamping helpers and compare what comes back.
 */
#include "app_context.h"
#include "session/session_controller.h"
#include "test_support.h"
#include "theme/theme.h"
#include "theme/theme_mode.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {
// Uuid of the one client record that logoutWipesAccountData() stores and later expects to be gone.
const QString kA = QStringLiteral("0a000000-0000-4000-8000-000000000001");


// A profile with deliberately untidy values: blanks around the first name, a card number in
// groups, a lower-case sheba prefix and two nulls. Several tests depend on exactly these, so
// tidying them would remove what is being checked.
Json profileJson() {
    return Json::parse(R"({"id":7,"first_name":" Sara ","last_name":"Karimi","mobile":"09121234567",
        "email":"s@example.com","locale":"en","job_title":null,"two_factor_enabled":true,
        "bank_holder_name":null,"bank_name":"Melli","bank_card_number":"6037 9911 2233 4455","bank_sheba":"ir 12"})");
}
}  // namespace

// There is no shared fixture. A test that touches settings makes its own TempStore, declared
// before the controller so that the store is destroyed after it.
class TestSession : public QObject {
    Q_OBJECT

private slots:
    void profileDefaults_data();
    void profileDefaults();
    void profileWritesTwelveKeysInOrder();
    void restore_data();
    void restore();
    void storeAuthSignsIn();
    void storeAuthWithoutTokenKeepsIt();
    void storeAuthWithoutUserFails();
    void logoutWipesAccountData();
    void logoutSurvivesRemoteFailure();
    void groupCard_data();
    void groupCard();
    void formatSheba_data();
    void formatSheba();
    void paymentRows();
    void noticeController();
    void themeMode_data();
    void themeMode();
    void textScaleClamp_data();
    void textScaleClamp();
};

// A missing key and a null give the same defaults: locale "fa", two-factor off and an empty bank
// name. The job title alone stays optional, so "not given" can be told from an empty text.
void TestSession::profileDefaults_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("twoFactor");
    QTest::addColumn<QString>("bankName");
    QTest::addColumn<bool>("hasJobTitle");
    QTest::newRow("empty") << "{}" << "fa" << false << "" << false;
    QTest::newRow("nulls") << R"({"locale":null,"bank_name":null,"job_title":null})" << "fa" << false << "" << false;
    QTest::newRow("filled") << R"({"locale":"tr","two_factor_enabled":true,"bank_name":"Saman","job_title":"Designer"})"
                            << "tr" << true << "Saman" << true;
}

void TestSession::profileDefaults() {
    QFETCH(QString, json);
    QFETCH(QString, locale);
    QFETCH(bool, twoFactor);
    QFETCH(QString, bankName);
    QFETCH(bool, hasJobTitle);
    const UserProfile p = UserProfile::fromMap(Json::parse(json.toStdString()));
    // None of the rows has an id, so this is the default for a missing one.
    QCOMPARE(p.id, 0);
    QCOMPARE(p.locale, locale);
    QCOMPARE(p.twoFactorEnabled, twoFactor);
    QCOMPARE(p.bankName, bankName);
    QCOMPARE(p.jobTitle.has_value(), hasJobTitle);
}

void TestSession::profileWritesTwelveKeysInOrder() {
    const Json map = UserProfile::fromMap(profileJson()).toMap();
    std::vector<std::string> keys;
    for (auto it = map.begin(); it != map.end(); ++it) keys.push_back(it.key());
    // This order is not alphabetical, so the comparison holds only as long as the JSON type keeps
    // keys in the order of insertion.
    const std::vector<std::string> expected = {"id", "first_name", "last_name", "mobile", "email", "locale", "job_title",
                                               "two_factor_enabled", "bank_holder_name", "bank_name",
                                               "bank_card_number", "bank_sheba"};
    QVERIFY(keys == expected);
    // The two nulls of the input part ways here: the optional job title is written as null again,
    // while the bank holder name was read as an empty string and stays one.
    QVERIFY(map["job_title"].is_null());
    QVERIFY(map["bank_holder_name"] == "");
    QVERIFY(UserProfile::fromMap(map) == UserProfile::fromMap(profileJson()));
    // The name is trimmed after joining, not before: " Sara " + " " + "Karimi" loses its leading
    // blank but keeps the two in the middle.
    QCOMPARE(UserProfile::fromMap(profileJson()).fullName(), QStringLiteral("Sara  Karimi"));
}

// A null QString means that the setting is not stored at all. Signing in needs a token and a user
// that parses; either one alone, or broken JSON, starts signed out without an exception.
void TestSession::restore_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("authenticated");
    QTest::newRow("both") << "t" << R"({"id":1})" << true;
    QTest::newRow("token only") << "t" << QString() << false;
    QTest::newRow("user only") << QString() << R"({"id":1})" << false;
    QTest::newRow("user not json") << "t" << "{oops" << false;
}

void TestSession::restore() {
    QFETCH(QString, token);
    QFETCH(QString, user);
    QFETCH(bool, authenticated);
    TempStore store;
    if (!token.isNull()) LocalStore::setSetting(QStringLiteral("token"), token);
    if (!user.isNull()) LocalStore::setSetting(QStringLiteral("user"), user);
    const SessionState s = SessionController::restore();
    QCOMPARE(s.stage == AuthStage::Authenticated, authenticated);
    // The user is present exactly when the stage is Authenticated, so code in that stage may read
    // it without asking.
    QCOMPARE(s.user.has_value(), authenticated);
}

void TestSession::storeAuthSignsIn() {
    TempStore store;
    SessionController session;
    int reloads = 0;
    connect(&session, &SessionController::signedIn, [&] { ++reloads; });
    QSignalSpy changed(&session, &SessionController::stateChanged);
    Json result = {{"token", "abc"}, {"user", profileJson()}};
    await(session.storeAuth(result));
    QVERIFY(session.isAuthenticated());
    QCOMPARE(session.state().user->email, QStringLiteral("s@example.com"));
    QCOMPARE(LocalStore::getSetting(QStringLiteral("token")), QStringLiteral("abc"));
    QCOMPARE(reloads, 1);
    // Token and user are both taken over, yet listeners hear of one change, not of a half-finished
    // state in between.
    QCOMPARE(changed.count(), 1);
    // The stored profile is read back on the next start.
    QVERIFY(SessionController::restore() == session.state());
    // A refresh while signed in does not reload the lists.
    await(session.storeAuth(result));
    // signedIn marks the step from signed out to signed in. It stays at 1 after a second
    // storeAuth(), so whatever hangs on it is not started again by a profile refresh.
    QCOMPARE(reloads, 1);
}

void TestSession::storeAuthWithoutTokenKeepsIt() {
    TempStore store;
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("old"));
    SessionController session;
    Json user = profileJson();
    // A changed name tells the new profile apart from one that was merely kept.
    user["first_name"] = "Neda";
    await(session.storeAuth(Json{{"user", user}}));
    QCOMPARE(LocalStore::getSetting(QStringLiteral("token")), QStringLiteral("old"));
    QCOMPARE(session.state().user->firstName, QStringLiteral("Neda"));
}

void TestSession::storeAuthWithoutUserFails() {
    TempStore store;
    SessionController session;
    // The user here is a string and not an object. Such an answer must be rejected before the
    // profile is saved, or the next start would find a user it cannot read.
    QVERIFY_THROWS_EXCEPTION(StoreError, await(session.storeAuth(Json{{"token", "t"}, {"user", "x"}})));
    QVERIFY(!session.isAuthenticated());
    QVERIFY(!LocalStore::getSetting(QStringLiteral("user")));
}

void TestSession::logoutWipesAccountData() {
    TempStore store;
    SessionController session;
    await(session.storeAuth(Json{{"token", "t"}, {"user", profileJson()}}));
    LocalStore::put(Collection::Clients, kA, Json{{"uuid", kA.toStdString()}});
    // Only the presence of these keys matters, so "1" serves for all of them. The first two belong
    // to the account and go; the other three belong to the device and stay.
    for (const char* key : {"sync_cursor", "last_sync_at", "theme_mode", "max_server_ms", "app_lock_enabled"})
        LocalStore::setSetting(QString::fromLatin1(key), QStringLiteral("1"));

    QStringList order;
    bool stageDuringSteps = true;
    // Notes the order of the steps and whether the session was still signed in at each. The flag
    // is combined with its old value, so one wrong step cannot be covered by a later right one.
    auto note = [&](const char* step) {
        order << QString::fromLatin1(step);
        stageDuringSteps = stageDuringSteps && session.isAuthenticated();
    };
    // Starts at -1 so that a hook which is never called fails the check below.
    int epochSeenRemotely = -1;
    session.hooks().remoteSignOut = [&]() -> QCoro::Task<void> {
        epochSeenRemotely = session.sessionEpoch();
        note("remote");
        co_return;
    };
    connect(&session, &SessionController::storeCleared, [&] {
        // The store must already be empty when this signal arrives. A failure here returns from
        // the lambda before the note, so the order check would fail too.
        QVERIFY(LocalStore::records(Collection::Clients, true).empty());
        note("cleared");
    });
    QSignalSpy left(&session, &SessionController::leftAuthenticated);

    await(session.logout());
    // Work begun earlier can compare epochs and see that its session is over, even while the
    // remote call is still running.
    QCOMPARE(epochSeenRemotely, 1);  // the epoch moves before anything is awaited
    QCOMPARE(order, QStringList({"remote", "cleared"}));
    // The stage changes only after the store is cleared, so whatever reacts to leaving it finds no
    // old account data.
    QVERIFY(stageDuringSteps);
    QVERIFY(!session.isAuthenticated());
    QCOMPARE(left.count(), 1);
    for (const char* key : {"token", "user", "sync_cursor", "last_sync_at"})
        QVERIFY(!LocalStore::getSetting(QString::fromLatin1(key)));
    for (const char* key : {"theme_mode", "max_server_ms", "app_lock_enabled"})
        QVERIFY(LocalStore::getSetting(QString::fromLatin1(key)));
    QVERIFY(LocalStore::records(Collection::Clients, true).empty());
    // With no user left the payment card gets an empty list, not rows with blank values.
    QCOMPARE(PaymentInfo::fromProfile(session.state().user).rows().size(), 0);

    await(session.logout(false));
    // The epoch counts calls, not successful sign-outs: this one moves it from 1 to 2 although
    // nobody was signed in.
    QCOMPARE(session.sessionEpoch(), 2);
}

void TestSession::logoutSurvivesRemoteFailure() {
    TempStore store;
    SessionController session;
    await(session.storeAuth(Json{{"token", "t"}, {"user", profileJson()}}));
    session.hooks().remoteSignOut = []() -> QCoro::Task<void> {
        throw std::runtime_error("no connection");
        // Never reached, but its presence makes the lambda a coroutine. Without it the exception
        // would leave the call itself and not the awaited task, which is a different path in
        // logout().
        co_return;
    };
    // A server that cannot be reached must not keep anyone signed in on the device, so the local
    // part runs to its end and no exception comes out.
    await(session.logout(true));
    QVERIFY(!session.isAuthenticated());
    QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));
}

// Blanks and dashes are dropped first; exactly 16 digits are then joined in fours with dashes.
// With 15 or 17 digits the number comes back ungrouped, and digits keep their script.
void TestSession::groupCard_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks between groups") << "6037 9911 2233 4455" << "6037-9911-2233-4455";
    QTest::newRow("dashes") << "6037-9911-2233-4455" << "6037-9911-2233-4455";
    QTest::newRow("15 digits") << " 603799112233445 " << "603799112233445";
    QTest::newRow("persian digits") << "۶۰۳۷ ۹۹۱۱ ۲۲۳۳ ۴۴۵۵" << "۶۰۳۷-۹۹۱۱-۲۲۳۳-۴۴۵۵";
    QTest::newRow("17 digits") << "60379911223344551" << "60379911223344551";
}

void TestSession::groupCard() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PaymentInfo::groupCard(input), expected);
}

// Blanks go and the prefix becomes upper case. "IR" is added only to exactly 24 bare digits, so
// the 23-digit row comes back without it and an incomplete number does not look complete.
void TestSession::formatSheba_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("24 bare digits") << "12 0170 0000 0012 3456 7890 12" << "IR120170000000123456789012";
    QTest::newRow("already prefixed") << "ir12 0170 0000 0012 3456 7890 12" << "IR120170000000123456789012";
    QTest::newRow("persian digits") << "۱۲۰۱۷۰۰۰۰۰۰۰۱۲۳۴۵۶۷۸۹۰۱۲" << "IR۱۲۰۱۷۰۰۰۰۰۰۰۱۲۳۴۵۶۷۸۹۰۱۲";
    QTest::newRow("23 digits") << "12017000000012345678901" << "12017000000012345678901";
}

void TestSession::formatSheba() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(PaymentInfo::formatSheba(input), expected);
}

void TestSession::paymentRows() {
    UserProfile p;
    p.bankCardNumber = QStringLiteral("6037991122334455");
    auto rows = PaymentInfo::fromProfile(p).rows();
    // Only the card number is filled, and empty fields give no row of their own.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].first, QStringLiteral("settings.pay_card"));
    QCOMPARE(rows[0].second, QStringLiteral("6037-9911-2233-4455"));
    p = UserProfile::fromMap(profileJson());
    p.bankHolderName = QStringLiteral("  Sara Karimi ");
    rows = PaymentInfo::fromProfile(p).rows();
    QStringList labels;
    for (const auto& r : rows) labels << r.first;
    QCOMPARE(labels, QStringList({"settings.pay_holder", "settings.pay_bank", "settings.pay_card", "settings.pay_sheba"}));
    QCOMPARE(rows[0].second, QStringLiteral("Sara Karimi"));
    // From "ir 12": the blank is dropped and the prefix raised even though the number is far too
    // short, since this formats and does not validate.
    QCOMPARE(rows[3].second, QStringLiteral("IR12"));
}

void TestSession::noticeController() {
    SessionNoticeController notice;
    QSignalSpy spy(&notice, &SessionNoticeController::changed);
    QVERIFY(!notice.hasNotice());
    // Blanks are trimmed to an empty text, but a notice is still set. Callers must therefore ask
    // hasNotice() and not test the text.
    notice.set(QStringLiteral("  "));
    QVERIFY(notice.hasNotice());
    QCOMPARE(notice.text(), QString());
    notice.set(QStringLiteral(" unpaid invoices "));
    QCOMPARE(notice.text(), QStringLiteral("unpaid invoices"));
    notice.clear();
    QVERIFY(!notice.hasNotice());
    // Two set() calls and one clear() give one signal each.
    QCOMPARE(spy.count(), 3);
}

// Only the exact lower-case words count. Any other spelling, an unknown word or a missing setting
// falls back to following the system.
void TestSession::themeMode_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("mode");
    QTest::newRow("light") << "light" << "light";
    QTest::newRow("dark") << "dark" << "dark";
    QTest::newRow("Dark") << "Dark" << "system";
    QTest::newRow("LIGHT") << "LIGHT" << "system";
    QTest::newRow("other") << "sepia" << "system";
    QTest::newRow("unset") << QString() << "system";
}

void TestSession::themeMode() {
    QFETCH(QString, stored);
    QFETCH(QString, mode);
    TempStore store;
    if (!stored.isNull()) LocalStore::setSetting(QStringLiteral("theme_mode"), stored);
    ThemeModeController theme;
    QCOMPARE(theme.modeName(), mode);
    QSignalSpy spy(&theme, &ThemeModeController::modeChanged);
    theme.set(ThemeModeController::Mode::Dark);
    // Setting the mode that is already active announces nothing; from "light" or "system" the
    // change to dark gives one signal.
    QCOMPARE(spy.count(), mode == QStringLiteral("dark") ? 0 : 1);
    QCOMPARE(LocalStore::getSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
}

void TestSession::textScaleClamp_data() {
    QTest::addColumn<double>("system");
    QTest::addColumn<double>("shown");
    QTest::newRow("2.0") << 2.0 << 1.2;
    QTest::newRow("0.5") << 0.5 << 0.9;
    QTest::newRow("1.1") << 1.1 << 1.1;
    QTest::newRow("none") << -1.0 << 1.0;
}

void TestSession::textScaleClamp() {
    QFETCH(double, system);
    QFETCH(double, shown);
    // QCOMPARE compares doubles with a small tolerance, so the limits need not match to the last
    // bit.
    QCOMPARE(Theme::clampTextScale(system < 0 ? std::nullopt : std::optional<double>(system)), shown);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
