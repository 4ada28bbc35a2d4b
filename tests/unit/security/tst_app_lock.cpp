// The app lock's settings, verifier and background rule, on a real store with a fake clock.
#include "security/app_lock.h"
#include "security/pin_hash.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {
// The instant at which the fake clock starts, in milliseconds. The background tests look only at
// time passed since then, and it is large enough that stepping back 60 000 ms still leaves a
// positive time.
constexpr qint64 kStart = 1'760'000'000'000;

// Reads the store directly and not through the controller, so a check on it proves what was really
// written. An empty optional means the key is absent.
std::optional<QString> setting(const char* key) {
    return LocalStore::getSetting(QString::fromLatin1(key));
}
// Passing std::nullopt takes the value away; verifyPin() relies on that to make a salt go missing.
void put(const char* key, const std::optional<QString>& value) {
    LocalStore::setSetting(QString::fromLatin1(key), value);
}

// Stands in for the platform's authentication with answers that a test sets beforehand. Both
// methods are coroutines, so with fail set the exception is kept in the task and comes out where
// the task is awaited, not at the call.
class FakeAuth : public LocalAuth {
public:
    BiometricSupport answer;
    bool fail = false;
    bool verified = false;
    QString lastReason;
    QCoro::Task<BiometricSupport> support() override {
        if (fail) throw std::runtime_error("no service");
        co_return answer;
    }
    QCoro::Task<bool> authenticate(QString reason) override {
        // Recorded before the failure check, so the reason is kept even for a call that then
        // throws.
        lastReason = reason;
        if (fail) throw std::runtime_error("cancelled");
        co_return verified;
    }
};
}  // namespace

// Every test function, and every data row of one, runs between its own init() and cleanup(), so no
// setting left by one row can reach the next.
class TestAppLock : public QObject {
    Q_OBJECT

private slots:
    void init() { store_ = std::make_unique<TempStore>(); }
    // Drops the store here because the assignment in init() would build the new store before
    // destroying the old one, and two would exist at once.
    void cleanup() { store_.reset(); }

    void initialState_data();
    void initialState();
    void verifierFormat();
    void newSaltOnEveryPin();
    void verifyPin_data();
    void verifyPin();
    void refusesMalformedPin_data();
    void refusesMalformedPin();
    void disableRemovesEverything();
    void backgroundRule_data();
    void backgroundRule();
    void resumeWithoutBackgroundTime();
    void resumeIgnoredWhenOffOrLocked();
    void biometricsSetting();
    void biometricsAvailable_data();
    void biometricsAvailable();
    void authenticateErrorsAreNo();

private:
    std::unique_ptr<TempStore> store_;
};

// The lock counts as on only when the enabled setting is exactly "true" and both hash and salt are
// present. Biometrics is reported only together with a lock that is on, whatever its own setting
// says.
void TestAppLock::initialState_data() {
    QTest::addColumn<QString>("enabled");  // "-" for absent
    QTest::addColumn<bool>("hash");
    QTest::addColumn<bool>("salt");
    QTest::addColumn<QString>("biometrics");
    QTest::addColumn<bool>("expectEnabled");
    QTest::addColumn<bool>("expectBiometrics");
    QTest::newRow("nothing stored") << "-" << false << false << "-" << false << false;
    QTest::newRow("on, starts locked") << "true" << true << true << "-" << true << false;
    QTest::newRow("on with biometrics") << "true" << true << true << "true" << true << true;
    QTest::newRow("hash missing reads as off")
        << "true" << false << true << "true" << false << false;
    QTest::newRow("salt missing reads as off") << "true" << true << false << "-" << false << false;
    QTest::newRow("other text is not true") << "TRUE" << true << true << "true" << false << false;
    QTest::newRow("biometrics without lock") << "-" << true << true << "true" << false << false;
}

void TestAppLock::initialState() {
    QFETCH(QString, enabled);
    QFETCH(bool, hash);
    QFETCH(bool, salt);
    QFETCH(QString, biometrics);
    QFETCH(bool, expectEnabled);
    QFETCH(bool, expectBiometrics);
    // Turns the "-" of the data table into an absent setting, which is a different case from a
    // stored empty string.
    auto value = [](const QString& v) {
        return v == QLatin1String("-") ? std::nullopt : std::optional<QString>(v);
    };
    put("app_lock_enabled", value(enabled));
    put("app_lock_biometrics", value(biometrics));
    // The same salt text goes into the hash below, so a row with both values holds a matching pair
    // and one with a single value holds half a verifier.
    if (salt) put("app_lock_salt", QStringLiteral("AAAAAAAAAAA="));
    if (hash)
        put("app_lock_hash", PinHash::hash(QStringLiteral("AAAAAAAAAAA="), QStringLiteral("1234")));
    // Built only after the settings are in place, because its starting state has to come from what
    // the store holds.
    AppLockController lock;
    QCOMPARE(lock.enabled(), expectEnabled);
    QCOMPARE(lock.biometrics(), expectBiometrics);
    QCOMPARE(lock.locked(), expectEnabled);  // an enabled lock starts locked
}

void TestAppLock::verifierFormat() {
    // A fixed vector: SHA-256 of "AAAAAAAAAAA=:1234", lower-case hex.
    QCOMPARE(PinHash::hash(QStringLiteral("AAAAAAAAAAA="), QStringLiteral("1234")),
             QStringLiteral("0e029a19e3c3741fff42a037224e848f234b0966d68cabba34316572730c4877"));
    AppLockController lock;
    // The leading zero matters: a PIN handled as a number would become 912 and no longer give the
    // hash checked below.
    QVERIFY(lock.enable(QStringLiteral("0912")));
    QCOMPARE(setting("app_lock_enabled"), QStringLiteral("true"));
    const QString salt = setting("app_lock_salt").value_or(QString());
    // Eight salt bytes make two full base64 groups and one of two bytes: 4 + 4 + 3 characters and
    // one "=", twelve in all. Hence eleven characters and a single "=" in the pattern.
    QCOMPARE(salt.size(), 12);
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Za-z0-9_-]{11}=$")).match(salt).hasMatch(),
             qPrintable(salt));
    // The URL-safe alphabet has to be named when decoding. The default one skips "-" and "_" as
    // foreign characters, so some salts would come out shorter than 8 bytes.
    QCOMPARE(QByteArray::fromBase64(salt.toLatin1(), QByteArray::Base64UrlEncoding).size(), 8);
    // The hash is taken over the salt's base64 text, not over the decoded bytes. Changing that
    // would make every stored PIN fail.
    QCOMPARE(setting("app_lock_hash"), PinHash::hash(salt, QStringLiteral("0912")));
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$"))
                .match(*setting("app_lock_hash"))
                .hasMatch());
    QCOMPARE(lock.state(), (AppLockState{true, false, false}));  // enabling does not lock
}

// Enabling again while the lock is on is allowed and replaces the verifier, so equal PINs never
// share a stored hash here.
void TestAppLock::newSaltOnEveryPin() {
    AppLockController lock;
    QVERIFY(lock.enable(QStringLiteral("1234")));
    QSet<QString> salts{*setting("app_lock_salt")};
    QSet<QString> hashes{*setting("app_lock_hash")};
    for (int i = 0; i < 5; ++i) {
        QVERIFY(lock.enable(QStringLiteral("1234")));  // the same PIN again
        salts.insert(*setting("app_lock_salt"));
        hashes.insert(*setting("app_lock_hash"));
    }
    // One salt from the first call and five from the loop; a set of six means that none was
    // repeated.
    QCOMPARE(salts.size(), 6);
    QCOMPARE(hashes.size(), 6);
    // The PIN still passes after the last replacement, which shows that salt and hash were
    // exchanged as a pair.
    QVERIFY(lock.verifyPin(QStringLiteral("1234")));
}

// The rows are tried against the stored PIN 2580. Verification hashes the text as typed, so digits
// of equal value in another script give another hash and fail.
void TestAppLock::verifyPin_data() {
    QTest::addColumn<QString>("pin");
    QTest::addColumn<bool>("ok");
    QTest::newRow("right") << "2580" << true;
    QTest::newRow("wrong fourth digit") << "2581" << false;
    QTest::newRow("Persian digits are not the stored text") << "۲۵۸۰" << false;
    QTest::newRow("longer") << "25800" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAppLock::verifyPin() {
    QFETCH(QString, pin);
    QFETCH(bool, ok);
    AppLockController lock;
    QVERIFY(lock.enable(QStringLiteral("2580")));
    QCOMPARE(lock.verifyPin(pin), ok);
    // The stored values, not the controller's memory, decide: a missing salt fails every PIN.
    put("app_lock_salt", std::nullopt);
    QVERIFY(!lock.verifyPin(QStringLiteral("2580")));
}

// Each row breaks one condition: length 0, 3 or 5 instead of 4, a letter, or digits outside ASCII.
void TestAppLock::refusesMalformedPin_data() {
    QTest::addColumn<QString>("pin");
    QTest::newRow("empty") << "";
    QTest::newRow("three") << "123";
    QTest::newRow("five") << "12345";
    QTest::newRow("letter") << "12a4";
    QTest::newRow("Persian") << "۱۲۳۴";
}

// A PIN the pad cannot type would lock the user out for good.
void TestAppLock::refusesMalformedPin() {
    QFETCH(QString, pin);
    AppLockController lock;
    QVERIFY(!lock.enable(pin));
    QVERIFY(!lock.enabled());
    // The refusal must come before the first write; a PIN turned down halfway would leave some of
    // these keys behind.
    QVERIFY(!setting("app_lock_salt") && !setting("app_lock_hash") && !setting("app_lock_enabled"));
}

void TestAppLock::disableRemovesEverything() {
    FakeClock clock(kStart);
    AppLockController lock;
    QVERIFY(lock.enable(QStringLiteral("1234")));
    lock.setBiometrics(true);
    lock.onBackground();
    // Makes sure a background time exists, so that its absence after disable() means something.
    QVERIFY(lock.backgroundAt());
    lock.disable();
    QCOMPARE(lock.state(), AppLockState{});
    QVERIFY(!lock.backgroundAt());
    for (const char* key :
         {"app_lock_enabled", "app_lock_hash", "app_lock_salt", "app_lock_biometrics"})
        QVERIFY2(!setting(key), key);
    // And it stays off after a restart.
    store_->reopen();
    QCOMPARE(AppLockController::restore(), AppLockState{});
}

// The limit is strict: 45 000 ms away stays open and 45 001 ms locks. A clock set back gives a
// negative time, which is below the limit and does not lock.
void TestAppLock::backgroundRule_data() {
    QTest::addColumn<qint64>("awayMs");
    QTest::addColumn<bool>("locks");
    QTest::newRow("a moment") << qint64(1'000) << false;
    QTest::newRow("exactly 45 s") << qint64(45'000) << false;
    QTest::newRow("45.001 s") << qint64(45'001) << true;
    QTest::newRow("46 s") << qint64(46'000) << true;
    QTest::newRow("an hour") << qint64(3'600'000) << true;
    QTest::newRow("clock went back") << qint64(-60'000) << false;
}

void TestAppLock::backgroundRule() {
    QFETCH(qint64, awayMs);
    QFETCH(bool, locks);
    FakeClock clock(kStart);
    AppLockController lock;
    QVERIFY(lock.enable(QStringLiteral("1234")));
    // Attached after enable(), whose own state change would otherwise be counted.
    QSignalSpy changes(&lock, &AppLockController::stateChanged);
    lock.onBackground();
    clock.advance(awayMs);
    lock.onResume();
    QCOMPARE(lock.locked(), locks);
    // Clearing the background time alone announces nothing, so a short trip gives no signal and a
    // long one exactly one.
    QCOMPARE(changes.size(), locks ? 1 : 0);
    QVERIFY(!lock.backgroundAt());  // taken and cleared
    // A second resume without a new trip to the background changes nothing.
    lock.unlock();
    // Long enough to lock in each row if the first background time were still there. Even with the
    // clock set back the sum is -60 000 + 120 000 = 60 000 ms, above 45 000.
    clock.advance(120'000);
    lock.onResume();
    QVERIFY(!lock.locked());
}

void TestAppLock::resumeWithoutBackgroundTime() {
    FakeClock clock(kStart);
    AppLockController lock;
    lock.onBackground();  // still off: nothing recorded
    QVERIFY(!lock.backgroundAt());
    // Had the earlier call recorded a time, the resume below would see 1 200 000 ms away and lock
    // an app that never left the foreground since the lock was turned on.
    clock.advance(600'000);
    QVERIFY(lock.enable(QStringLiteral("1234")));  // turned on in the foreground
    clock.advance(600'000);
    lock.onResume();
    QVERIFY(!lock.locked());
}

void TestAppLock::resumeIgnoredWhenOffOrLocked() {
    FakeClock clock(kStart);
    AppLockController lock;
    QVERIFY(lock.enable(QStringLiteral("1234")));
    lock.onBackground();
    // 60 000 ms is past the 45 000 ms limit, so this resume locks and sets up the locked case.
    clock.advance(60'000);
    lock.onResume();
    QVERIFY(lock.locked());
    // Locked: a resume leaves a new background time alone.
    lock.onBackground();
    clock.advance(60'000);
    lock.onResume();
    // A resume while locked returns without taking the time, unlike the unlocked case in
    // backgroundRule(), where it is cleared.
    QVERIFY(lock.backgroundAt());
    lock.unlock();
    lock.disable();
    lock.onResume();
    QVERIFY(!lock.locked());
}

void TestAppLock::biometricsSetting() {
    AppLockController lock;
    QVERIFY(lock.enable(QStringLiteral("1234")));
    lock.setBiometrics(true);
    QCOMPARE(setting("app_lock_biometrics"), QStringLiteral("true"));
    QVERIFY(lock.biometrics());
    store_->reopen();
    // The restored state is locked although the first controller never was: locking on start is
    // decided by restore(), not by a stored flag.
    QCOMPARE(AppLockController::restore(), (AppLockState{true, true, true}));
    AppLockController again;
    again.setBiometrics(false);
    // Turning biometrics off removes the key instead of storing "false", so an absent key is the
    // one form of off that is written.
    QVERIFY(!setting("app_lock_biometrics"));
    QVERIFY(!again.biometrics());
}

// All three answers must be favourable, with at least one enrolled entry. The last row has a
// perfect answer as well, so only the thrown error can explain its result.
void TestAppLock::biometricsAvailable_data() {
    QTest::addColumn<bool>("supported");
    QTest::addColumn<bool>("canCheck");
    QTest::addColumn<int>("enrolled");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("available");
    QTest::newRow("all there") << true << true << 1 << false << true;
    QTest::newRow("device not supported") << false << true << 1 << false << false;
    QTest::newRow("cannot check") << true << false << 2 << false << false;
    QTest::newRow("nothing enrolled") << true << true << 0 << false << false;
    QTest::newRow("platform error") << true << true << 1 << true << false;
}

void TestAppLock::biometricsAvailable() {
    QFETCH(bool, supported);
    QFETCH(bool, canCheck);
    QFETCH(int, enrolled);
    QFETCH(bool, fails);
    QFETCH(bool, available);
    AppLockController lock;
    QVERIFY(!await(lock.biometricsAvailable()));  // no platform layer at all
    auto auth = std::make_shared<FakeAuth>();
    // Filled by position: supported, can check, then the number enrolled.
    auth->answer = {supported, canCheck, enrolled};
    auth->fail = fails;
    lock.setLocalAuth(auth);
    QCOMPARE(await(lock.biometricsAvailable()), available);
}

void TestAppLock::authenticateErrorsAreNo() {
    AppLockController lock;
    // Without a platform layer the answer is no, not an error, so callers need no separate check.
    QVERIFY(!await(lock.authenticate(QStringLiteral("why"))));
    auto auth = std::make_shared<FakeAuth>();
    lock.setLocalAuth(auth);
    auth->verified = true;
    QVERIFY(await(lock.authenticate(QStringLiteral("why"))));
    QCOMPARE(auth->lastReason, QStringLiteral("why"));
    // The fake would still answer yes, so the no below can only come from the exception being
    // caught.
    auth->fail = true;
    QVERIFY(!await(lock.authenticate(QStringLiteral("why"))));
}

// Needs no window system, as only a core application is created. The .moc include that follows is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAppLock)
#include "tst_app_lock.moc"
