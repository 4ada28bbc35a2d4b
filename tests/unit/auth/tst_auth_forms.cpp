/*
 * Checks the rules behind the sign-in forms and the resend countdown with no window and no real
 * waiting. The form rules are plain functions from a string to a message key, where an empty
 * result means the value is accepted, so tables of values drive them. The countdown is driven
 * through a clock and a tick that the tests control: they move the shared gNow, call tick() and
 * read remaining(). initTestCase must install that clock and the English texts before the other
 * tests run.
 */
#include "session/auth_forms.h"
#include "utils/localization.h"

#include <QSignalSpy>
#include <QTest>

// Qt Test runs initTestCase first and then the other slots in the order declared here. A slot with
// a partner of the same name ending in _data runs once per row of that partner's table.
class TestAuthForms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fieldRules_data();
    void fieldRules();
    void codeDigits_data();
    void codeDigits();
    void noticeText();
    void countdownRunsDownAndStopsAtZero();
    void countdownRestartAndFinish();
    void countdownFollowsTheServersWindowByTheClock_data();
    void countdownFollowsTheServersWindowByTheClock();
};

namespace {
// It keeps its value from one test to the next and is never set back. The tests depend on the time
// passed since a start, not on the absolute number.
qint64 gNow = 1'000'000;  // the countdowns' clock, moved by the tests
// One second passes and the ticker fires.
void second(ResendCountdown& c) {
    // The clock has to move before the tick, because tick() works out what is left from the clock.
    // In the other order the first reading after a start would still be 90, not 89.
    gNow += 1000;
    c.tick();
}
}  // namespace

void TestAuthForms::initTestCase() {
    // noticeText is compared with English sentences, so the language is fixed here. The field
    // rules return keys and don't depend on it.
    Localization::instance().setLanguage(QStringLiteral("en"));
    // One day, 86,400,000 ms, still fits in an int and is far longer than a test run, so the
    // countdown's own timer adds no tick to the counted ones.
    ResendCountdown::setTickIntervalMs(24 * 3600 * 1000);  // the test ticks by hand
    ResendCountdown::setClock([] { return gNow; });
}

using Rule = QString (*)(const QString&);

void TestAuthForms::fieldRules_data() {
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("key");
    // A null QString compares equal to an empty one, so a rule may return either for an accepted
    // value.
    const QString ok;
    QTest::newRow("email without @") << "email"
                                     << "sara.example.com"
                                     << "auth.invalid_email";
    QTest::newRow("email with @") << "email"
                                  << " sara@example.com " << ok;
    QTest::newRow("email empty") << "email"
                                 << ""
                                 << "auth.invalid_email";
    // Blank text counts as missing here, while the login password below accepts a single space: a
    // password is taken as typed, without trimming.
    QTest::newRow("required blank") << "required"
                                    << "   "
                                    << "common.required_field";
    QTest::newRow("required text") << "required"
                                   << " سارا " << ok;
    QTest::newRow("login password empty") << "loginPassword"
                                          << ""
                                          << "common.required_field";
    QTest::newRow("login password spaces count") << "loginPassword"
                                                 << " " << ok;
    // Seven and eight characters sit on either side of the minimum length, so a shift of the limit
    // by one fails one of the two rows.
    QTest::newRow("new password 7") << "newPassword"
                                    << "1234567"
                                    << "auth.weak_password";
    QTest::newRow("new password 8") << "newPassword"
                                    << "12345678" << ok;
    QTest::newRow("mobile national") << "mobile"
                                     << "09123456789" << ok;
    // Persian digits, Arabic-Indic digits and spaces are accepted as typed, so the mobile rule
    // normalises its input itself. The code rule further down does not.
    QTest::newRow("mobile persian digits") << "mobile"
                                           << "۰۹۱۲ ۳۴۵ ۶۷۸۹" << ok;
    QTest::newRow("mobile arabic-indic") << "mobile"
                                         << "٠٩١٢٣٤٥٦٧٨٩" << ok;
    QTest::newRow("mobile 0098") << "mobile"
                                 << "0098 912 345 6789" << ok;
    QTest::newRow("mobile +98") << "mobile"
                                << "+98 912 345 6789" << ok;
    QTest::newRow("mobile ten digits") << "mobile"
                                       << "9123456789" << ok;
    // This number has eleven digits like 09123456789, so length alone can't reject it; the prefix
    // has to be checked too.
    QTest::newRow("mobile landline") << "mobile"
                                     << "02188776655"
                                     << "auth.invalid_mobile";
    // Ten digits are enough without the leading zero, as in 9123456789, but not with it:
    // 0912345678 is one digit short.
    QTest::newRow("mobile short") << "mobile"
                                  << "0912345678"
                                  << "auth.invalid_mobile";
    QTest::newRow("mobile empty") << "mobile"
                                  << ""
                                  << "auth.invalid_mobile";
    QTest::newRow("code latin") << "code"
                                << "123456" << ok;
    QTest::newRow("code five") << "code"
                               << "12345"
                               << "auth.invalid_code";
    // codeError takes Latin digits only. Input in other digits has to pass through codeDigits
    // first, which the codeDigits test does.
    QTest::newRow("code persian unfiltered") << "code"
                                             << "۱۲۳۴۵۶"
                                             << "auth.invalid_code";
    QTest::newRow("code letters") << "code"
                                  << "12a456"
                                  << "auth.invalid_code";
    QTest::newRow("reset code trimmed") << "resetCode"
                                        << " 123456 " << ok;
    // The reset code is checked for its length after trimming, not for digits: abc123 passes here,
    // while 12a456 fails the plain code rule.
    QTest::newRow("reset code any six") << "resetCode"
                                        << "abc123" << ok;
    QTest::newRow("reset code seven") << "resetCode"
                                      << "1234567"
                                      << "auth.invalid_code";
}

void TestAuthForms::fieldRules() {
    QFETCH(QString, rule);
    QFETCH(QString, value);
    QFETCH(QString, key);
    const QHash<QString, Rule> rules{{"email", AuthForms::emailError},
                                     {"required", AuthForms::requiredError},
                                     {"loginPassword", AuthForms::loginPasswordError},
                                     {"newPassword", AuthForms::newPasswordError},
                                     {"mobile", AuthForms::mobileError},
                                     {"code", AuthForms::codeError},
                                     {"resetCode", AuthForms::resetCodeError}};
    // The name in the row must be a key of the table above. For an unknown name value() returns a
    // null function pointer, and calling it would crash the test.
    QCOMPARE(rules.value(rule)(value), key);
}

void TestAuthForms::codeDigits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("latin") << "123456"
                           << "123456";
    QTest::newRow("persian") << "۱۲۳۴۵۶"
                             << "123456";
    // The leading zero has to survive, so the code must be handled as text and never as a number.
    QTest::newRow("arabic-indic") << "٠٩٨٧٦٥"
                                  << "098765";
    // The three digit sets may be mixed in one input: 12, then Persian 34, then Arabic-Indic 5 and
    // Latin 6 give 123456, with the dash and the space dropped.
    QTest::newRow("mixed with spaces and dashes") << "12-۳۴ ٥6"
                                                  << "123456";
    QTest::newRow("cut to six") << "12345678"
                                << "123456";
    QTest::newRow("letters only") << "abc"
                                  << "";
}

void TestAuthForms::codeDigits() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QCOMPARE(AuthForms::codeDigits(typed), kept);
    // Ties the two functions together: filtered input is accepted exactly when six digits are
    // left. "abc" leaves none and is rejected, and eight digits are cut to six and pass.
    QCOMPARE(AuthForms::codeError(AuthForms::codeDigits(typed)).isEmpty(), kept.size() == 6);
}

void TestAuthForms::noticeText() {
    // No value means there is nothing to tell, while an empty string means the account is disabled
    // without a stated reason. The two must not be merged.
    QCOMPARE(AuthForms::noticeText(std::nullopt), QString());
    QCOMPARE(AuthForms::noticeText(QString()), QStringLiteral("This account has been disabled."));
    QCOMPARE(AuthForms::noticeText(QStringLiteral("Unpaid invoice")),
             QStringLiteral("This account has been disabled.\nReason: Unpaid invoice"));
    QCOMPARE(AuthForms::confirmError(QStringLiteral("secret-1"), QStringLiteral("secret-1")),
             QString());
    QCOMPARE(AuthForms::confirmError(QStringLiteral("secret-1"), QStringLiteral("secret-2")),
             QStringLiteral("auth.passwords_mismatch"));
}

void TestAuthForms::countdownRunsDownAndStopsAtZero() {
    ResendCountdown c;
    // A new countdown already shows the full 90 seconds before it is started, so running() is
    // needed to tell whether it counts.
    QCOMPARE(c.remaining(), 90);
    QVERIFY(!c.running());
    c.start();
    QVERIFY(c.running());
    QList<int> seen;
    while (c.running()) {
        second(c);
        seen << c.remaining();
    }
    QCOMPARE(seen.size(), 90);  // 89 … 0, the ticker stopping on the tick that reached 0
    QCOMPARE(seen.first(), 89);
    QCOMPARE(seen.last(), 0);
    second(c);  // a stray tick never goes below 0
    QCOMPARE(c.remaining(), 0);
}

void TestAuthForms::countdownRestartAndFinish() {
    ResendCountdown c;
    QSignalSpy changed(&c, &ResendCountdown::remainingChanged);
    c.start();
    for (int i = 0; i < 30; ++i) second(c);
    QCOMPARE(c.remaining(), 60);
    c.start();  // a restart cancels the running ticker and begins again
    QCOMPARE(c.remaining(), 90);
    QVERIFY(c.running());
    c.finish();
    QCOMPARE(c.remaining(), 0);
    QVERIFY(!c.running());
    // 30 ticks, two starts and one finish make 33 signals. The check is a lower bound, so extra
    // signals are allowed.
    QVERIFY(changed.count() >= 33);
}

// A window the server gave is counted down by the clock: late ticks catch up, early ones
// change nothing, and the countdown ends when the window does.
void TestAuthForms::countdownFollowsTheServersWindowByTheClock_data() {
    QTest::addColumn<int>("window");
    QTest::addColumn<QList<int>>("stepsMs");  // clock moves, each followed by one tick
    QTest::addColumn<QList<int>>("seen");     // remaining after each tick
    QTest::newRow("second by second") << 3 << QList<int>{1000, 1000, 1000} << QList<int>{2, 1, 0};
    // What is left is rounded up to whole seconds. After 1000 + 5500 ms, 68.5 s remain and show as
    // 69; 300 ms later 68.2 s still show as 69; at 7000 ms exactly 68 remain. The last step
    // reaches 75000 ms and ends the window.
    QTest::newRow("stalled ticker catches up")
        << 75 << QList<int>{1000, 5500, 300, 200, 68000} << QList<int>{74, 69, 69, 68, 0};
    // After 999 ms, 9.001 s are left and still show as 10; the last millisecond brings it to 9.
    // Counting ticks instead of time would give 6 after these four.
    QTest::newRow("ticks within a second")
        << 10 << QList<int>{400, 400, 199, 1} << QList<int>{10, 10, 10, 9};
    QTest::newRow("past the end at once") << 30 << QList<int>{120000} << QList<int>{0};
}

void TestAuthForms::countdownFollowsTheServersWindowByTheClock() {
    QFETCH(int, window);
    QFETCH(QList<int>, stepsMs);
    QFETCH(QList<int>, seen);
    ResendCountdown c;
    c.startFor(window);
    QCOMPARE(c.remaining(), window);
    QVERIFY(c.running());
    QList<int> got;
    for (int step : stepsMs) {
        gNow += step;
        c.tick();
        got << c.remaining();
    }
    QCOMPARE(got, seen);
    // The third row ends at 9 and must still be running; the others end at 0 and must have
    // stopped.
    QCOMPARE(c.running(), seen.last() > 0);

    ResendCountdown other;
    other.startFor(0);  // no window: resending is allowed at once
    QCOMPARE(other.remaining(), 0);
    QVERIFY(!other.running());
    // A longer window is cut to the maximum instead of being refused.
    other.startFor(10 * ResendCountdown::kMaxSeconds);
    QCOMPARE(other.remaining(), ResendCountdown::kMaxSeconds);
}

// The tests need no window, so a core application is enough. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAuthForms)
#include "tst_auth_forms.moc"
