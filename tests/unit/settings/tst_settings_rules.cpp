// The profile form's rules and what a save sends; the settings screen's language, sign-out
// question and storage report; all over a scripted HTTP peer, so what goes out is seen.
#include "account_action.h"
#include "api/api_client.h"
#include "app_context.h"
#include "attachments/attachment_service.h"
#include "db/local_store.h"
#include "models/note_item.h"
#include "profile_form.h"
#include "repos/repos.h"
#include "scripted_peer.h"
#include "session/profile_rules.h"
#include "session/session_controller.h"
#include "settings_controller.h"
#include "storage_usage.h"
#include "sync/sync_engine.h"
#include "update/update_checker.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {
// Sixteen digits whose Luhn sum is 110, a multiple of 10, so the check digit fits. Tests that need
// a wrong card change the end of this number.
const QString kValidCard = QStringLiteral("6037997599999993");
// IR and 24 digits. With "IR27" moved to the end and the letters written as 18 and 27, the number
// leaves remainder 1 on division by 97, which is what a valid IBAN must give.
const QString kValidSheba = QStringLiteral("IR270170000000100324200001");

// A signed-in profile with every field filled, as the server last sent it.
Json storedUser() {
    // An ordered_json object keeps its members in the order they are added here. Tests rely on
    // some of these values: the first name and the mobile are compared literally, so a change here
    // must be carried over to them.
    Json u = Json::object();
    u["id"] = 7;
    u["first_name"] = "سارا";
    u["last_name"] = "محمدی";
    u["mobile"] = "09121234567";
    u["email"] = "sara@example.com";
    u["locale"] = "fa";
    u["job_title"] = "طراح";
    u["two_factor_enabled"] = false;
    u["bank_holder_name"] = "سارا محمدی";
    u["bank_name"] = "ملت";
    u["bank_card_number"] = kValidCard.toStdString();
    u["bank_sheba"] = kValidSheba.toStdString();
    return u;
}

// Puts a token and the profile into the local settings. A SessionController built afterwards
// starts signed in with this user, with no request to the peer, which is why the tests can expect
// the first entry in the peer's seen list to be their own.
void signIn() {
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("t"));
    LocalStore::setSetting(QStringLiteral("user"), QString::fromStdString(storedUser().dump()));
}

// The same profile wrapped in a "user" member. It is the answer a test gets until it scripts
// another one.
QByteArray userAnswer() {
    Json a = Json::object();
    a["user"] = storedUser();
    return QByteArray::fromStdString(a.dump());
}

// Parsing runs with exceptions off: a body that is not JSON gives a discarded value, on which
// contains() is false. A bad request then shows up as a failed check and not as an exception out
// of the test.
Json bodyOf(const PeerRequest& r) { return Json::parse(r.body.toStdString(), nullptr, false); }
}  // namespace

// QtTest runs init() and cleanup() around each data row, so a row gets its own fixture, peer and
// client, and the count of seen requests starts at zero. A test scripts the peer's answer before
// the call that sends, waits for the effect, then reads what the peer saw.
class TestSettingsRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fieldRules_data();
    void fieldRules();
    void checkDigits_data();
    void checkDigits();
    void clearedMembers();
    void saveSends_data();
    void saveSends();
    void validationOrder();
    void deleteButtonRule_data();
    void deleteButtonRule();
    void deletionAsksWhenChangesWouldBeLost();
    void passwordSheetsRefuseBeforeSending();
    void sameLanguageSendsNothing();
    void signOutQuestionCountsUnsentChanges();
    void storageNearlyFull_data();
    void storageNearlyFull();
    void storageReport();
    void profileCardInitial_data();
    void profileCardInitial();
    void manualUpdateCheck_data();
    void manualUpdateCheck();

private:
    // The three are optional so that init() can build them anew and cleanup() can tear them down
    // in a chosen order. The client is lent out by pointer to sessions and to the application
    // context, so it has to outlive them.
    std::optional<CoreFixture> fx_;
    std::optional<ScriptedPeer> peer_;
    std::optional<ApiClient> client_;
};

// Test mode keeps QStandardPaths away from the user's real data and settings folders. English is
// set because several tests compare finished texts, such as "2 KB used".
void TestSettingsRules::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    Localization::instance().setLanguage(QStringLiteral("en"));
}

void TestSettingsRules::init() {
    fx_.emplace();
    peer_.emplace();
    client_.emplace();
    // The peer must exist by now, as its address becomes the client's base URL.
    client_->setBaseUrl(peer_->base());
    // Scripted before any test body runs, so a test that cares only about the request needs no
    // answer of its own.
    peer_->answer(200, userAnswer());
    signIn();
}

void TestSettingsRules::cleanup() {
    // Tear-down runs from user to used: the context may hold a pointer to client_, and the client
    // points at the peer. Resetting the client first would leave the context with a dangling
    // pointer.
    AppContext::destroy();
    client_.reset();
    peer_.reset();
    fx_.reset();
    // Localization is one shared instance, and some tests leave it in French, Turkish or Persian;
    // without this the next row would start in that language.
    Localization::instance().setLanguage(QStringLiteral("en"));
}

// Each rule on its own: the refusal key and the value as it would be stored.
void TestSettingsRules::fieldRules_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("stored");
    QTest::newRow("card persian digits") << "card" << "۶۰۳۷۹۹۷۵۹۹۹۹۹۹۹۳" << "" << kValidCard;
    QTest::newRow("card arabic digits, blanks around") << "card" << " ٦٠٣٧٩٩٧٥٩٩٩٩٩٩٩٣ " << "" << kValidCard;
    // A refused number keeps its length in the cleaned value: 15 digits stay 15 and 17 stay 17,
    // with no padding or cutting to make them fit.
    QTest::newRow("card 15 digits") << "card" << "603799759999999" << "validation.card_invalid" << "603799759999999";
    QTest::newRow("card 17 digits") << "card" << "60379975999999931" << "validation.card_invalid" << "60379975999999931";
    // Blanks around a card number are dropped, but dashes are kept, so this otherwise good number
    // is refused.
    QTest::newRow("card with dashes") << "card" << "6037-9975-9999-9993" << "validation.card_invalid"
                                      << "6037-9975-9999-9993";
    // Payment fields may be left out: blanks alone clean to an empty value and give no error.
    QTest::newRow("card empty") << "card" << "   " << "" << "";
    QTest::newRow("sheba lower ir, blanks") << "sheba" << " ir27 0170 0000 0010 0324 2000 01 " << "" << kValidSheba;
    // The prefix is optional and is not added: 24 bare digits are accepted and stay bare. Where
    // "ir" was typed, it becomes "IR".
    QTest::newRow("sheba bare digits") << "sheba" << "270170000000100324200001" << "" << "270170000000100324200001";
    QTest::newRow("sheba persian digits") << "sheba" << "IR۲۷۰۱۷۰۰۰۰۰۰۰۱۰۰۳۲۴۲۰۰۰۰۱" << "" << kValidSheba;
    QTest::newRow("sheba 23 digits") << "sheba" << "IR27017000000010032420000" << "validation.sheba_invalid"
                                     << "IR27017000000010032420000";
    QTest::newRow("sheba other country") << "sheba" << "DE270170000000100324200001" << "validation.sheba_invalid"
                                         << "DE270170000000100324200001";
    QTest::newRow("sheba empty") << "sheba" << "" << "" << "";
}

void TestSettingsRules::fieldRules() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, stored);
    // The error and the cleaned value are both taken from the raw text, so cleaning does not
    // depend on the check having passed.
    if (field == QLatin1String("card")) {
        QCOMPARE(ProfileRules::cardError(typed), error);
        QCOMPARE(ProfileRules::cardDigits(typed), stored);
    } else {
        QCOMPARE(ProfileRules::shebaError(typed), error);
        QCOMPARE(ProfileRules::cleanSheba(typed), stored);
    }
}

// The check digits only warn, and only about a number that is otherwise acceptable.
void TestSettingsRules::checkDigits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::newRow("card good") << "card" << kValidCard << "";
    QTest::newRow("card good in persian") << "card" << "۶۰۳۷۹۹۷۵۹۹۹۹۹۹۹۳" << "";
    // With 0 in place of the final 3 the Luhn sum falls from 110 to 107, no longer a multiple of
    // 10.
    QTest::newRow("card last digit off") << "card" << "6037997599999990" << "settings.card_check_warning";
    // Swapping the last two digits, 93 to 39, gives a sum of 113: the 3 is now doubled to 6 and
    // the 9 counts once.
    QTest::newRow("card two digits swapped") << "card" << "6037997599999939" << "settings.card_check_warning";
    // One digit short is already an error by the field rules, so the warning stays empty and the
    // user sees one message, not two.
    QTest::newRow("card too short: refused, not warned") << "card" << "603799759999999" << "";
    QTest::newRow("card empty") << "card" << "" << "";
    QTest::newRow("sheba good") << "sheba" << kValidSheba << "";
    QTest::newRow("sheba good, no prefix") << "sheba" << "270170000000100324200001" << "";
    QTest::newRow("sheba good, spaced lower case") << "sheba" << "ir27 0170 0000 0010 0324 2000 01" << "";
    // Check digits 28 in place of 27 raise the remainder by 97 from 1 to 2.
    QTest::newRow("sheba check digits off") << "sheba" << "IR280170000000100324200001" << "settings.sheba_check_warning";
    // One more in the last account digit adds 1,000,000 to the rearranged number, which is 27 by
    // 97, so the remainder becomes 28 and not 1.
    QTest::newRow("sheba account digit off") << "sheba" << "IR270170000000100324200002" << "settings.sheba_check_warning";
    QTest::newRow("sheba refused, not warned") << "sheba" << "IR2701700" << "";
}

void TestSettingsRules::checkDigits() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    // No API client is set: the warnings are worked out from the typed text as soon as the setter
    // returns, without a save or a request.
    SessionController session;
    ProfileForm form(session);
    if (field == QLatin1String("card")) {
        form.setCardNumber(typed);
        QCOMPARE(form.cardWarning(), warning);
    } else {
        form.setSheba(typed);
        QCOMPARE(form.shebaWarning(), warning);
    }
}

// Only the members given go out; a cleared payment member is null, a cleared job title "".
void TestSettingsRules::clearedMembers() {
    ProfileUpdate u;
    // Assigning an empty QString counts as giving the member, which is different from leaving it
    // alone: first_name is untouched here and does not appear in the body at all.
    u.jobTitle = QString();
    u.bankName = QString();
    u.bankCardNumber = QString();
    u.bankSheba = kValidSheba;
    const Json body = u.body();
    // The whole text is compared, so the order of the members is checked along with their values,
    // and so is the absence of further members.
    QCOMPARE(QString::fromStdString(body.dump()),
             QStringLiteral(R"({"job_title":"","bank_name":null,"bank_card_number":null,"bank_sheba":"%1"})")
                 .arg(kValidSheba));
    ProfileUpdate locale;
    locale.locale = QStringLiteral("en");
    QCOMPARE(QString::fromStdString(locale.body().dump()), QStringLiteral(R"({"locale":"en"})"));
}

// The form as the screen drives it: one field changed, saved, and the member as it went out.
void TestSettingsRules::saveSends_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("sent");  // the member's JSON
    QTest::newRow("card in persian digits") << "card" << "۶۰۳۷۹۹۷۵۹۹۹۹۹۹۹۳" << "bank_card_number"
                                            << "\"" + kValidCard + "\"";
    QTest::newRow("card cleared") << "card" << "" << "bank_card_number" << "null";
    QTest::newRow("sheba ir with blanks") << "sheba" << "ir27 0170 0000 0010 0324 2000 01" << "bank_sheba"
                                          << "\"" + kValidSheba + "\"";
    // Blanks alone count as cleared, as an empty text does. The two kinds of cleared value differ
    // on the wire: a job title goes as "" and a bank name as null.
    QTest::newRow("job title cleared") << "job" << "  " << "job_title" << "\"\"";
    QTest::newRow("bank name cleared") << "bank" << " " << "bank_name" << "null";
    QTest::newRow("holder trimmed") << "holder" << "  Sara M  " << "bank_holder_name" << "\"Sara M\"";
    // The country code +98 becomes the leading 0 and the blanks go, so the number leaves in the
    // same shape as the stored one.
    QTest::newRow("mobile normalised") << "mobile" << "+98 912 765 4321" << "mobile" << "\"09127654321\"";
}

void TestSettingsRules::saveSends() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, member);
    QFETCH(QString, sent);
    SessionController session;
    session.setApiClient(&*client_);
    ProfileForm form(session);
    // The form is filled from the stored user when it is built, before anything has been asked of
    // the server.
    QCOMPARE(form.firstName(), QStringLiteral("سارا"));
    // Exactly one setter runs per row; the remaining fields keep their stored values and must
    // still pass the rules for the save to go out.
    if (field == QLatin1String("card")) form.setCardNumber(typed);
    if (field == QLatin1String("sheba")) form.setSheba(typed);
    if (field == QLatin1String("job")) form.setJobTitle(typed);
    if (field == QLatin1String("bank")) form.setBankName(typed);
    if (field == QLatin1String("holder")) form.setHolderName(typed);
    if (field == QLatin1String("mobile")) form.setMobile(typed);
    // The spy has to be in place before save(), or it could miss the signal it waits for.
    QSignalSpy saved(&form, &RecordForm::saved);
    form.save();
    QVERIFY(saved.wait());
    QCOMPARE(form.error(), QString());
    QVERIFY(!form.busy());  // the page stays open and takes the next save
    QCOMPARE(peer_->seen.size(), 1);
    QCOMPARE(peer_->seen.first().method, QByteArray("PUT"));
    QCOMPARE(peer_->seen.first().path, QByteArray("/api/v1/me"));
    const Json body = bodyOf(peer_->seen.first());
    QVERIFY(body.contains(member.toStdString()));
    // Compared as JSON text, so that null, "" and a quoted value are told apart.
    QCOMPARE(QString::fromStdString(body[member.toStdString()].dump()), sent);
    // Every other member goes too, as the form holds it.
    QCOMPARE(QString::fromStdString(body["first_name"].get<std::string>()), QStringLiteral("سارا"));
}

// The first failing rule wins and nothing is sent; a server refusal lands in the banner.
void TestSettingsRules::validationOrder() {
    SessionController session;
    session.setApiClient(&*client_);
    ProfileForm form(session);
    // Name, mobile and card are wrong at the same time, so each save shows which rule is looked at
    // first. Mending one fault brings up the next: name, then mobile, then card.
    form.setFirstName(QStringLiteral("  "));
    form.setMobile(QStringLiteral("123"));
    form.setCardNumber(QStringLiteral("603799759999999"));
    form.save();
    // Read right after save() with no waiting: the form's own rules answer before the call
    // returns, and with a key, not a finished text.
    QCOMPARE(form.error(), QStringLiteral("validation.first_last_required"));
    form.setFirstName(QStringLiteral("Sara"));
    form.save();
    QCOMPARE(form.error(), QStringLiteral("validation.mobile_invalid"));
    // Persian digits pass the mobile rule, so the next save gets as far as the card.
    form.setMobile(QStringLiteral("۰۹۱۲۱۲۳۴۵۶۷"));
    form.save();
    QCOMPARE(form.error(), QStringLiteral("validation.card_invalid"));
    form.setCardNumber(QString());
    form.setSheba(QStringLiteral("IR12"));
    form.save();
    QCOMPARE(form.error(), QStringLiteral("validation.sheba_invalid"));
    QVERIFY(peer_->seen.isEmpty());

    // Clears the last local fault; from here on a save reaches the peer, and the refusal can come
    // from the server alone.
    form.setSheba(QString());
    peer_->answer(422, R"({"message":"validation_failed","errors":{"mobile":["The mobile has already been taken."]}})");
    QSignalSpy error(&form, &RecordForm::errorChanged);
    form.save();
    // The server's English sentence is not shown as it came: the "mobile" entry under "errors"
    // turns into the form's own key. This needs a wait, as the answer comes over the network.
    QTRY_COMPARE(form.error(), QStringLiteral("auth.mobile_taken"));
    QVERIFY(!form.busy());
    QCOMPARE(session.state().user->mobile, QStringLiteral("09121234567"));  // nothing taken over
}

void TestSettingsRules::deleteButtonRule_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("exact") << "delete my account" << "secret-1" << true;
    // Blanks around the phrase are forgiven, but letters and case must match exactly, as the next
    // three rows show.
    QTest::newRow("blanks around") << "  delete my account " << "secret-1" << true;
    QTest::newRow("one letter off") << "delete my accound" << "secret-1" << false;
    QTest::newRow("one letter missing") << "delete my accoun" << "secret-1" << false;
    QTest::newRow("upper case") << "Delete my account" << "secret-1" << false;
    QTest::newRow("no password") << "delete my account" << "" << false;
    QTest::newRow("nothing") << "" << "" << false;
}

void TestSettingsRules::deleteButtonRule() {
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QFETCH(bool, allowed);
    SessionController session;
    session.setApiClient(&*client_);
    AccountAction action(session);
    QCOMPARE(action.deleteAllowed(typed, password), allowed);
    // Called in the forbidden rows too: the action applies the rule itself and does not depend on
    // a disabled button. busy() then stays false and nothing is sent.
    action.deleteAccount(typed, password);
    QCOMPARE(action.busy(), allowed);
    // Waiting for the session to end makes sure the request has arrived before it is counted.
    if (allowed) QTRY_VERIFY(!session.isAuthenticated());
    QCOMPARE(peer_->seen.size(), allowed ? 1 : 0);
}

// The deletion pushes first; with changes still unsent it asks (with the count) and sends
// nothing until the user goes on, and going back leaves the account as it was.
void TestSettingsRules::deletionAsksWhenChangesWouldBeLost() {
    SessionController session;
    session.setApiClient(&*client_);
    AccountAction action(session);
    int pushes = 0, unsent = 3;
    // This push counts its calls and returns the number of changes left unsent. Both variables are
    // captured by reference, so the test can read the one and set the other between calls.
    action.setPushFirst([&]() -> QCoro::Task<int> {
        ++pushes;
        co_return unsent;
    });
    QSignalSpy asked(&action, &AccountAction::unsentAsked);
    const QString phrase = QStringLiteral("delete my account"),
                  password = QStringLiteral("secret-1");
    action.deleteAccount(phrase, password);
    QTRY_COMPARE(asked.size(), 1);
    QCOMPARE(pushes, 1);
    QCOMPARE(asked.first().first().toString(), AccountAction::unsentQuestion(3));
    QVERIFY(asked.first().first().toString().contains(QLatin1Char('3')));
    QVERIFY(!action.busy());
    QVERIFY(peer_->seen.isEmpty());  // nothing deleted while the user decides
    QVERIFY(session.isAuthenticated());

    // The phrase here lacks its last letter. Going on after the question skips the push but not
    // the check of phrase and password.
    action.deleteAnyway(QStringLiteral("delete my accoun"), password);  // the rule still holds
    QVERIFY(peer_->seen.isEmpty());
    action.deleteAnyway(phrase, password);
    QTRY_VERIFY(!session.isAuthenticated());
    QCOMPARE(peer_->seen.size(), 1);
    QCOMPARE(pushes, 1);  // going on does not push again

    // Everything pushed: no question, the deletion goes straight on.
    SessionController second;
    second.setApiClient(&*client_);
    AccountAction again(second);
    // Nothing is left unsent this time, so the result of the push alone decides that no question
    // is asked.
    unsent = 0;
    again.setPushFirst([&]() -> QCoro::Task<int> {
        ++pushes;
        co_return unsent;
    });
    QSignalSpy askedAgain(&again, &AccountAction::unsentAsked);
    peer_->answer(200, R"({"message":"deleted"})");
    again.deleteAccount(phrase, password);
    // The peer's list covers the whole test: one deletion from the first part and one from here.
    // The same goes for the two pushes below.
    QTRY_COMPARE(peer_->seen.size(), 2);
    QCOMPARE(pushes, 2);
    QCOMPARE(askedAgain.size(), 0);
}

void TestSettingsRules::passwordSheetsRefuseBeforeSending() {
    SessionController session;
    session.setApiClient(&*client_);
    AccountAction action(session);
    QSignalSpy refused(&action, &AccountAction::refused);
    // Three refusals, one after another: no current password, a new password of five characters,
    // and a two-factor change without a password. They are counted straight away, since no network
    // is involved.
    action.changePassword(QString(), QStringLiteral("long-enough"));
    action.changePassword(QStringLiteral("old"), QStringLiteral("short"));
    action.setTwoFactor(true, QString());
    QCOMPARE(refused.size(), 3);
    // refused carries a translation key, while failed, further down, carries the finished text. A
    // receiver has to treat the two differently.
    QCOMPARE(refused.at(0).at(0).toString(), QStringLiteral("validation.current_password_required"));
    QCOMPARE(refused.at(1).at(0).toString(), QStringLiteral("validation.password_short"));
    QCOMPARE(refused.at(2).at(0).toString(), QStringLiteral("validation.current_password_required"));
    QVERIFY(peer_->seen.isEmpty());

    // A wrong current password says so (not the sign-in's "e-mail or password"), and the
    // session stays.
    peer_->answer(422, R"({"message":"invalid_current_password"})");
    QSignalSpy failed(&action, &AccountAction::failed);
    // Both passwords satisfy the local rules, so this one is sent and the scripted 422 comes into
    // play.
    action.changePassword(QStringLiteral("wrong-one"), QStringLiteral("long-enough"));
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().first().toString(), Localization::instance().t(QStringLiteral("auth.invalid_current_password")));
    QVERIFY(failed.first().first().toString() != Localization::instance().t(QStringLiteral("auth.invalid_credentials")));
    QVERIFY(session.isAuthenticated());
    // A 401 on the way ends the session.
    peer_->answer(401, R"({"message":"unauthenticated"})");
    action.setTwoFactor(true, QStringLiteral("pw"));
    QVERIFY(failed.wait());
    QVERIFY(!session.isAuthenticated());
}

void TestSettingsRules::sameLanguageSendsNothing() {
    AppContext::Overrides overrides;
    // The context uses the test's client, so its requests end up at the scripted peer.
    overrides.api = &*client_;
    AppContext::create(overrides);
    // Makes sure that an empty request list below is not simply due to nobody being signed in.
    QVERIFY(app().session().isAuthenticated());
    SettingsController settings;
    QSignalSpy changed(&Localization::instance(), &Localization::languageChanged);
    // The return value tells whether the language changed: false for the one already in use, true
    // for the two switches below.
    QVERIFY(!settings.chooseLanguage(QStringLiteral("en")));
    QTest::qWait(50);  // room for a request that must not go out
    QVERIFY(peer_->seen.isEmpty());
    QCOMPARE(changed.size(), 0);

    QVERIFY(settings.chooseLanguage(QStringLiteral("fr")));
    // Checked before waiting for the peer: the switch happens locally at once and does not depend
    // on the server's answer.
    QCOMPARE(Localization::instance().language(), QStringLiteral("fr"));
    QTRY_COMPARE(peer_->seen.size(), 1);
    // The body holds the locale alone, unlike a save of the profile form, which sends the other
    // fields as well.
    QCOMPARE(QString::fromUtf8(peer_->seen.first().body), QStringLiteral(R"({"locale":"fr"})"));
    QCOMPARE(settings.languageName(), QStringLiteral("Français"));

    // A server that cannot be told leaves the switch in place.
    peer_->mode = ScriptedPeer::Mode::drop;
    QVERIFY(settings.chooseLanguage(QStringLiteral("tr")));
    QTRY_VERIFY(peer_->seen.size() >= 2);  // the network layer may try a dropped PUT again
    QCOMPARE(Localization::instance().language(), QStringLiteral("tr"));
    QVERIFY(app().session().isAuthenticated());
}

void TestSettingsRules::signOutQuestionCountsUnsentChanges() {
    AppContext::Overrides overrides;
    overrides.api = &*client_;
    AppContext::create(overrides);
    SettingsController settings;
    const QString plain = Localization::instance().t(QStringLiteral("settings.logout_confirm"));
    QCOMPARE(settings.logoutQuestion(), plain);
    for (int n = 1; n <= 3; ++n) {
        // Each saved note has its own id and adds one unsent change, which makes three in all.
        NoteItem note(testUuid(n));
        note.title = QStringLiteral("note %1").arg(n);
        notesRepoProvider().save(note);
    }
    QCOMPARE(app().sync().pendingCount(), 3);
    // The question is built on each call, so it follows both the number of unsent changes and the
    // current language. The plain question stays at the front and the count comes after it.
    const QString withCount = settings.logoutQuestion();
    QVERIFY(withCount.startsWith(plain));
    QVERIFY2(withCount.contains(Localization::instance().t(QStringLiteral("settings.logout_pending"),
                                                           {{QStringLiteral("count"), QStringLiteral("3")}})),
             qPrintable(withCount));

    // Persian: the count in Persian digits.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    QVERIFY(settings.logoutQuestion().contains(QStringLiteral("۳")));
}

void TestSettingsRules::storageNearlyFull_data() {
    QTest::addColumn<qint64>("used");
    QTest::addColumn<qint64>("limit");  // -1: none reported
    QTest::addColumn<bool>("nearlyFull");
    QTest::newRow("95 %") << qint64(95) << qint64(100) << true;
    // The limit of 90 % is inclusive: 900 of 1000 is nearly full, 899 is not.
    QTest::newRow("exactly 90 %") << qint64(900) << qint64(1000) << true;
    QTest::newRow("just under 90 %") << qint64(899) << qint64(1000) << false;
    QTest::newRow("over the limit") << qint64(1200) << qint64(1000) << true;
    QTest::newRow("empty") << qint64(0) << qint64(1000) << false;
    // Without a limit there is nothing to fill, so even 5,000,000,000 bytes do not count as nearly
    // full.
    QTest::newRow("no limit") << qint64(5'000'000'000) << qint64(-1) << false;
    // Both sizes are beyond 32 bits, whose largest unsigned value is 4,294,967,295, so the
    // comparison has to be done in a wider type.
    QTest::newRow("large sizes, 95 %") << qint64(9'500'000'000) << qint64(10'000'000'000) << true;
}

void TestSettingsRules::storageNearlyFull() {
    QFETCH(qint64, used);
    QFETCH(qint64, limit);
    QFETCH(bool, nearlyFull);
    // The table writes "no limit" as -1; the rule itself takes an empty optional, so the value is
    // turned here and -1 never reaches it.
    QCOMPARE(ProfileRules::storageNearlyFull(used, limit < 0 ? std::nullopt : std::optional<qint64>(limit)), nearlyFull);
}

// A failure with nothing cached shows as such; then the card's texts from real reports, each
// refresh going past the cache.
void TestSettingsRules::storageReport() {
    // Must be scripted before StorageUsage is built, which asks for a report without refresh()
    // being called.
    peer_->answer(500, R"({"message":"server_error"})");
    AttachmentService service(*client_);
    StorageInfoState state(service);
    StorageUsage usage(state);
    QTRY_VERIFY(usage.failed());
    QVERIFY(!usage.ready());
    QCOMPARE(usage.usedText(), QString());

    // 99614720 bytes are 95 times 1048576 and the limit is 100 times that, hence a ratio of 0.95
    // and the texts "95.0 MB" and "100.0 MB". The file limit, 10485760, gives the 10.0 MB in the
    // hint.
    peer_->answer(200, R"({"used":99614720,"limit":104857600,"unlimited":false,"max_file_bytes":10485760})");
    usage.refresh();
    QTRY_VERIFY(usage.ready());
    QVERIFY(usage.nearlyFull());
    QVERIFY(!usage.unlimited());
    QCOMPARE(usage.ratio(), 0.95);
    QCOMPARE(usage.usedText(), QStringLiteral("95.0 MB of 100.0 MB used"));
    QVERIFY(usage.hint().contains(QStringLiteral("10.0 MB")));

    // This report has neither a limit nor a file size, and the card must cope with both missing.
    peer_->answer(200, R"({"used":2048,"unlimited":true})");
    usage.refresh();
    // ready() may still be true from the report before, so waiting for it alone could end before
    // the new one has arrived.
    QTRY_VERIFY(usage.ready() && usage.unlimited());
    QVERIFY(!usage.nearlyFull());
    QCOMPARE(usage.usedText(), QStringLiteral("2 KB used"));
}

void TestSettingsRules::profileCardInitial_data() {
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("initial");
    QTest::newRow("persian") << "سارا" << "س";
    QTest::newRow("latin lower case") << "sara" << "S";
    // Leading blanks are skipped before the first letter is taken and put in upper case.
    QTest::newRow("blanks first") << "  ali" << "A";
    // An empty name still gives a letter, so the card is never without one.
    QTest::newRow("empty: the placeholder") << "" << "Z";
}

void TestSettingsRules::profileCardInitial() {
    QFETCH(QString, firstName);
    QFETCH(QString, initial);
    QCOMPARE(SettingsController::initialOf(firstName), initial);
}

// Asked for from the settings, the check runs even after the automatic one and says how it went.
void TestSettingsRules::manualUpdateCheck_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("outcome");
    QTest::newRow("newer") << 200 << QByteArray(R"({"latest_version":"1.0.1"})") << int(UpdateChecker::Outcome::Newer);
    // Versions are compared part by part and not as text: 1.0 counts as equal to the running
    // 1.0.0, so there is no update.
    QTest::newRow("same") << 200 << QByteArray(R"({"latest_version":"1.0"})") << int(UpdateChecker::Outcome::UpToDate);
    QTest::newRow("older") << 200 << QByteArray(R"({"latest_version":"0.9.9"})") << int(UpdateChecker::Outcome::UpToDate);
    QTest::newRow("server error") << 500 << QByteArray(R"({"message":"server_error"})") << int(UpdateChecker::Outcome::Failed);
}

void TestSettingsRules::manualUpdateCheck() {
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(int, outcome);
    UpdateChecker checker(QStringLiteral("1.0.0"));
    checker.setApiClient(&*client_);
    // The first check gets the running version as its answer, so it has nothing to announce and
    // merely leaves hasRun() true.
    peer_->answer(200, R"({"latest_version":"1.0.0"})");
    await(checker.check());
    QVERIFY(checker.hasRun());
    peer_->answer(status, answer);
    // Created after the first check, so it counts announcements of the manual one alone. Of the
    // four outcomes, just the newer version is announced.
    QSignalSpy announced(&checker, &UpdateChecker::updateAvailable);
    QCOMPARE(int(await(checker.checkNow())), outcome);
    QCOMPARE(announced.size(), outcome == int(UpdateChecker::Outcome::Newer) ? 1 : 0);
    // One request from each check: the second is not skipped because the first has already run.
    QCOMPARE(peer_->seen.size(), 2);
}

QTEST_MAIN(TestSettingsRules)
#include "tst_settings_rules.moc"
