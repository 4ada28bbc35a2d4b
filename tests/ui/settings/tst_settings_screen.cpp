// The settings tab and the profile page in the real program, driven through objectNames; the
// server is a scripted peer, or the reference server where the account itself changes. Every
// QML warning fails the test. With ZELVANT_SETTINGS_SHOTS=<dir> (under xvfb-run) `screenshots`
// writes every screen and sheet, narrow and wide, fa and en, light and dark.
#include "api/api_client.h"
#include "app_context.h"
#include "db/local_store.h"
#include "db/stored_record.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "scripted_peer.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "ui_context.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

// Runs the program on a fresh temporary store for each test and checks the settings tab, the
// profile page and their sheets by finding items and reading their properties. init() builds the
// peer, the store and the harness; most tests then call start(), which signs in by storing
// profileAnswer() directly. The two deletion tests skip start() and log in to a ReferenceServer,
// since there the account has to exist on the server. Both paths call stubShellSteps() before the
// sign-in. Tests change the peer's answer midway, so the place of a peer_->answer() call decides
// which requests it reaches.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {
// Adds contact data and a job title to the common sign-in answer; the tab shows the job title as
// settingsSubtitle, which rowsOpenTheirScreens() checks.
nlohmann::ordered_json profileAnswer() {
    nlohmann::ordered_json a = uitest::signedInAnswer();
    a["user"]["email"] = "sara@example.com";
    a["user"]["mobile"] = "09121234567";
    a["user"]["job_title"] = "Illustrator";
    return a;
}
}  // namespace

class TestSettingsScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    void init();
    void cleanup();

    void rowsOpenTheirScreens_data();
    void rowsOpenTheirScreens();
    void titleStartsOverTheColumn_data();
    void titleStartsOverTheColumn();
    void storageBarColour_data();
    void storageBarColour();
    void signOutSaysWhatIsNotSent();
    void cardWarningFollowsTyping();
    void reminderTimeFollowsTheWheel_data();
    void reminderTimeFollowsTheWheel();
    void refusedSaveFocusesTheFieldAtFault_data();
    void refusedSaveFocusesTheFieldAtFault();
    void deletingTheAccountReturnsToSignIn();
    void deletingWithUnsentChangesAsksFirst();
    void screenshots();

private:
    // The program signed in on the more tab; `server` (when given) answers everything.
    void start(const QString& language = QStringLiteral("en"), QSize size = {500, 900});
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    // A push or pop takes a while, so depth and currentItem are read after this returns and
    // describe the page that stays. A timeout returns from this helper alone; the calling test
    // goes on, already marked as failed.
    void waitForNavigator() { QTRY_VERIFY(ui_->navigatorIdle()); }
    void stubShellSteps();

    // Declared in the order they are built. Members are destroyed in reverse, so the program goes
    // before its store and the store before the peer, as in cleanup().
    std::optional<ScriptedPeer> peer_;
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

void TestSettingsScreen::init() {
    uitest::qmlProblems().clear();
    peer_.emplace();
    // The default answer to requests: 1 MiB used of 100 MiB. A test that needs another answer
    // replaces it.
    peer_->answer(200, R"({"used":1048576,"limit":104857600,"unlimited":false,"max_file_bytes":10485760})");
    apiClientProvider().setBaseUrl(peer_->base());
    store_ = std::make_unique<TempStore>(false);
    ui_ = std::make_unique<uitest::ScreenHarness>();
}

void TestSettingsScreen::cleanup() {
    // The program is dropped while its store and its server still exist. The check for QML
    // problems comes last, so warnings raised while the windows go away fail the test as well.
    ui_.reset();
    store_.reset();
    peer_.reset();
    QVERIFY_NO_QML_PROBLEMS();
}

void TestSettingsScreen::stubShellSteps() {
    // Replaced with empty functions before the sign-in, so that none of these steps sends a
    // request, changes the store or opens a prompt in the middle of a test.
    auto& hooks = app().homeShell().hooks();
    hooks.sync = [] {};
    hooks.refreshProfile = [] {};
    hooks.forgottenTimerCheck = [] {};
    hooks.materialiseLedger = [] {};
    hooks.maybeAskForReminders = [] {};
}

void TestSettingsScreen::start(const QString& language, QSize size) {
    QVERIFY(ui_->startRoot(*store_));
    Localization::instance().setLanguage(language);  // start-up reads the remembered one
    stubShellSteps();
    ui_->window()->resize(size);
    QTRY_COMPARE(ui_->window()->contentItem()->width(), double(size.width()));
    app().homeTab().setTab(HomeTabController::kMore);
    await(app().session().storeAuth(profileAnswer()));
    QTRY_VERIFY(find(QStringLiteral("settingsProfile")));
}

void TestSettingsScreen::titleStartsOverTheColumn_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    // Two languages times two widths make four rows, named like "en-500" and "fa-1400"; fa covers
    // the right-to-left layout.
    for (const char* language : {"en", "fa"})
        for (int width : {500, 1400})
            QTest::addRow("%s-%d", language, width) << QString::fromLatin1(language) << width;
}

// On a wide window the sections are a centred column; the title starts where they start, not
// at the page's margin far beside them.
void TestSettingsScreen::titleStartsOverTheColumn() {
    QFETCH(QString, language);
    QFETCH(int, width);
    start(language, {width, 900});
    QQuickItem* title = find(QStringLiteral("settingsTitle"));
    QQuickItem* card = find(QStringLiteral("settingsProfile"));
    QVERIFY(title && card);
    uitest::ScreenHarness::settle(card);
    const QRectF t = uitest::sceneRect(title), c = uitest::sceneRect(card);
    const bool rtl = language == QLatin1String("fa");
    // The start edge is the right one in a right-to-left layout. In fa, a title and a card that
    // both end at 1050 match, even if their left edges lie hundreds of pixels apart because their
    // widths differ.
    const qreal titleStart = rtl ? t.right() : t.left(), cardStart = rtl ? c.right() : c.left();
    QVERIFY2(
        qAbs(titleStart - cardStart) <= 1,
        qPrintable(
            QStringLiteral("title starts at %1, the column at %2").arg(titleStart).arg(cardStart)));
}

void TestSettingsScreen::rowsOpenTheirScreens_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");  // the page's title key
    QTest::newRow("profile") << "settingsProfile" << "profileScreen" << "settings.edit_profile";
    QTest::newRow("notes") << "moreNotes" << "notesScreen" << "notes.title";
    QTest::newRow("clients") << "moreClients" << "clientsScreen" << "clients.title";
    QTest::newRow("calendar") << "moreCalendar" << "calendarScreen" << "calendar.title";
    QTest::newRow("reports") << "moreReports" << "reportsScreen" << "reports.title";
    QTest::newRow("support") << "moreSupport" << "ticketsScreen" << "support.title";
}

// Each row pushes its own page (a screen not built yet shows the placeholder under its title),
// and back returns to the tab.
void TestSettingsScreen::rowsOpenTheirScreens() {
    QFETCH(QString, row);
    QFETCH(QString, page);
    QFETCH(QString, title);
    start();
    QCOMPARE(find(QStringLiteral("settingsName"))->property("text").toString(), QStringLiteral("Sara Karimi"));
    QCOMPARE(find(QStringLiteral("settingsSubtitle"))->property("text").toString(), QStringLiteral("Illustrator"));
    QVERIFY(ui_->clickWhenSettled(row));
    waitForNavigator();
    // The tab is the first page on the stack, so one push gives a depth of 2 and Escape brings it
    // back to 1.
    QCOMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 2);
    QQuickItem* top = find(QStringLiteral("navigator"))->property("currentItem").value<QQuickItem*>();
    QVERIFY(top);
    QCOMPARE(top->objectName(), page.isEmpty() ? QStringLiteral("placeholderScreen") : page);
    QCOMPARE(top->property("title").toString(), Localization::instance().t(title));
    ui_->key(Qt::Key_Escape);
    waitForNavigator();
    QCOMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 1);
    QVERIFY(find(QStringLiteral("settingsProfile")));
}

void TestSettingsScreen::storageBarColour_data() {
    QTest::addColumn<qint64>("used");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("colour");
    // The first number is a percentage. The rows fix the colour at 50, 89 and 95; where between 89
    // and 95 it changes is not tested. The colours are in lower case because QColor::name()
    // returns them that way.
    QTest::newRow("95 %, light: error") << qint64(95) << false << "#ba1a1a";
    QTest::newRow("95 %, dark: error") << qint64(95) << true << "#ffb4ab";
    QTest::newRow("50 %, light: primary") << qint64(50) << false << "#d90429";
    QTest::newRow("89 %, dark: primary") << qint64(89) << true << "#ee4560";
}

void TestSettingsScreen::storageBarColour() {
    QFETCH(qint64, used);
    QFETCH(bool, dark);
    QFETCH(QString, colour);
    // The limit is 100 MiB, so one percent is 1048576 bytes and 95 gives 99614720.
    peer_->answer(200, QByteArray(R"({"used":)") + QByteArray::number(used * 1048576) +
                           R"(,"limit":104857600,"unlimited":false,"max_file_bytes":10485760})");
    start();
    app().themeMode().setByName(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("storageRefresh")));  // past the cache the last test may have left
    QTRY_VERIFY(find(QStringLiteral("storageBarFill")));
    QQuickItem* fill = find(QStringLiteral("storageBarFill"));
    QQuickItem* bar = find(QStringLiteral("storageBar"));
    // Width and colour may still be changing after the refresh, so both are polled. At 95 percent
    // on a bar 400 wide, the fill must reach 380.
    QTRY_COMPARE(fill->width(), bar->width() * double(used) / 100.0);
    QTRY_COMPARE(fill->property("color").value<QColor>().name(), colour);
}

// The question names the changes the sign-out would lose; confirmed, the sign-in screen shows.
void TestSettingsScreen::signOutSaysWhatIsNotSent() {
    start();
    // save() writes to the local store, and with the shell's sync stubbed out no background sync
    // sends the notes before the sign-out is clicked.
    for (int n = 1; n <= 2; ++n) {
        NoteItem note(testUuid(n));
        note.title = QStringLiteral("unsent %1").arg(n);
        notesRepoProvider().save(note);
    }
    // The last push before the question fails: the two notes would be lost.
    peer_->answer(503, R"({"message":"maintenance"})");
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsLogout")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("confirmDialog")));
    const QString message = find(QStringLiteral("confirmMessage"))->property("text").toString();
    QVERIFY2(message.contains(Localization::instance().t(QStringLiteral("settings.logout_pending"),
                                                         {{QStringLiteral("count"), QStringLiteral("2")}})),
             qPrintable(message));
    // The failed push logs a line that qmlProblems() collects as well. It is expected here and
    // removed by its prefix, so cleanup() still fails on other problems.
    uitest::qmlProblems().removeIf([](const QString& line) { return line.startsWith(QLatin1String("sync failed: ")); });
    // The server works again before the confirmation, so the sign-out request gets a normal
    // answer.
    peer_->answer(200, R"({"message":"logged_out"})");
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(find(QStringLiteral("loginScreen")));
    QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));
    QVERIFY(LocalStore::records(Collection::Notes, true).empty());
    // Nothing may follow the logout request, as a later one would be the last entry in seen.
    QCOMPARE(peer_->seen.last().path, QByteArray("/api/v1/auth/logout"));
}

void TestSettingsScreen::reminderTimeFollowsTheWheel_data() {
    QTest::addColumn<QString>("tumbler");
    QTest::addColumn<QList<int>>("notches");  // one wheel event each, in 120ths (down < 0)
    QTest::addColumn<int>("moved");           // rows from the start, wrapping
    // One notch is 120: a delta of -120 gives +1 row and two of +120 give -2. Three of -40 add up
    // to one notch, and -60 followed by 60 cancels out. A handler that rounds each event by itself
    // would lose the three small steps and fail the touchpad row.
    QTest::newRow("hours one down") << "reminderHours" << QList<int>{-120} << 1;
    QTest::newRow("hours two up") << "reminderHours" << QList<int>{120, 120} << -2;
    QTest::newRow("minutes, a touchpad's small steps add up")
        << "reminderMinutes" << QList<int>{-40, -40, -40} << 1;
    QTest::newRow("minutes, a half step and back") << "reminderMinutes" << QList<int>{-60, 60} << 0;
}

// The wheel over the time picker turns it a row a notch, as a picker on the platform does.
void TestSettingsScreen::reminderTimeFollowsTheWheel() {
    QFETCH(QString, tumbler);
    QFETCH(QList<int>, notches);
    QFETCH(int, moved);
    start();
    QVERIFY(QMetaObject::invokeMethod(find(QStringLiteral("settingsScreen")), "showReminderTime"));
    // "opened" turns true once the enter transition has ended. Before that the picker is still
    // moving, and the scene point taken below would be off.
    QTRY_VERIFY(ui_->popup(QStringLiteral("reminderTimeSheet")) &&
                ui_->popup(QStringLiteral("reminderTimeSheet"))->property("opened").toBool());
    QQuickItem* picker = find(tumbler);
    QVERIFY(picker);
    uitest::ScreenHarness::settle(picker);
    const int count = picker->property("count").toInt();
    // Read from the picker and not assumed, so the test does not depend on which reminder time is
    // stored.
    const int from = picker->property("currentIndex").toInt();
    const QPointF at = picker->mapToScene(QPointF(picker->width() / 2, picker->height() / 2));
    for (int delta : notches) {
        // The pixel delta is left empty and the step is in the angle delta. sendEvent() delivers
        // each event before the next one is built, so the small steps arrive singly and in order.
        QWheelEvent wheel(at, ui_->window()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(ui_->window(), &wheel);
    }
    // % keeps the sign in C++, hence the added count: with 24 rows, a start at 0 and -2 moved, -2
    // % 24 is -2, and adding 24 gives row 22.
    QTRY_COMPARE(picker->property("currentIndex").toInt(),
                 ((from + moved) % count + count) % count);
}

// The check digit is looked at as the card is typed, in whatever digits; in fa the card shows
// Persian digits.
void TestSettingsScreen::cardWarningFollowsTyping() {
    start(QStringLiteral("fa"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsProfile")));
    waitForNavigator();
    QTRY_VERIFY(find(QStringLiteral("profileCard")));
    QQuickItem* card = find(QStringLiteral("profileCard"));
    card->forceActiveFocus();
    // The Luhn sum of these 16 digits is 107, which is not a multiple of 10, so the warning shows.
    // Replacing the last 0 with 3 makes it 110 and the warning goes.
    ui_->typeText(QStringLiteral("۶۰۳۷۹۹۷۵۹۹۹۹۹۹۹۰"));
    QCOMPARE(card->property("text").toString(), QStringLiteral("۶۰۳۷۹۹۷۵۹۹۹۹۹۹۹۰"));
    QTRY_VERIFY(find(QStringLiteral("profileCardWarning")));
    ui_->key(Qt::Key_Backspace);
    ui_->typeText(QStringLiteral("۳"));
    QTRY_VERIFY(!find(QStringLiteral("profileCardWarning")));
    ui_->typeText(QStringLiteral("4"));  // a seventeenth digit does not go in
    QCOMPARE(card->property("text").toString(), QStringLiteral("۶۰۳۷۹۹۷۵۹۹۹۹۹۹۹۳"));
}

void TestSettingsScreen::refusedSaveFocusesTheFieldAtFault_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("text");
    // Both values are too short: 6 digits of a card's 16, and a Sheba that stops after "IR0600".
    // For the card the named item takes the focus itself; for the Sheba it is the input inside the
    // field.
    QTest::newRow("card") << "profileCard" << "profileCard" << "۶۰۳۷۹۹";
    QTest::newRow("sheba") << "profileSheba" << "profileShebaInput" << "IR0600";
}

// Save with a bad card number or Sheba: the banner sits at the top, so the page brings the
// field into view and gives it the keys (Save used to seem to do nothing).
void TestSettingsScreen::refusedSaveFocusesTheFieldAtFault() {
    QFETCH(QString, field);
    QFETCH(QString, input);
    QFETCH(QString, text);
    // The window is low, so the profile page is taller than its viewport and a field can really be
    // out of view.
    start(QStringLiteral("fa"), {500, 600});
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsProfile")));
    waitForNavigator();
    QTRY_VERIFY(find(input));
    find(input)->setProperty("text", text);
    QQuickItem* save = find(QStringLiteral("profileSave"));
    QVERIFY(save);
    uitest::ScreenHarness::reveal(save);
    // Scrolled past the field, as after reading the rest of the page.
    QQuickItem* body = find(QStringLiteral("profileBody"));
    // The largest scroll offset: 1500 of content in a body 600 high gives 900. The lower bound of
    // 0 covers content that fits.
    body->setProperty("contentY", std::max(0.0, body->property("contentHeight").toReal() - body->height()));
    // Emits the signal without a mouse click, so the offset set above is still in place when the
    // save runs.
    QVERIFY(QMetaObject::invokeMethod(save, "clicked"));
    QTRY_VERIFY(find(QStringLiteral("profileError")));
    QQuickItem* target = find(input);
    QTRY_VERIFY(target->hasActiveFocus());
    // The rectangle is relative to the body's viewport with the scroll offset already applied, so
    // 0 to the body's height is the part on screen.
    const QRectF shown = target->mapRectToItem(body, QRectF(0, 0, target->width(), target->height()));
    QVERIFY2(shown.top() >= 0 && shown.bottom() <= body->height(),
             qPrintable(QStringLiteral("%1 at %2..%3 of %4").arg(field).arg(shown.top()).arg(shown.bottom()).arg(body->height())));
}

// Against the reference server: the delete button waits for the exact phrase and a password;
// the deletion ends on the sign-in screen with nothing left in the store.
void TestSettingsScreen::deletingTheAccountReturnsToSignIn() {
    ReferenceServer server;
    if (!server.isRunning()) QSKIP("reference server not built");
    const QString email = QStringLiteral("neda@example.com"), password = QStringLiteral("password-123");
    QVERIFY(server.createUser(email, password));
    // Moves the client from peer_ to the reference server for this test; init() points it at a new
    // peer for the next one.
    apiClientProvider().setBaseUrl(server.base());
    Localization::instance().setLanguage(QStringLiteral("en"));
    QVERIFY(ui_->startRoot(*store_));
    stubShellSteps();
    ui_->window()->resize(500, 900);
    QTRY_COMPARE(ui_->window()->contentItem()->width(), 500.0);
    app().homeTab().setTab(HomeTabController::kMore);
    await(app().session().login(email, password));
    NoteItem note(testUuid(1));
    note.title = QStringLiteral("mine");
    // A note with a valid uuid can go out with the last push, so no question about unsent changes
    // comes between the sheet and the sign-in screen here, unlike in the next test.
    notesRepoProvider().save(note);

    QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsProfile")));
    waitForNavigator();
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("profileDelete")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("confirmDialog")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("deleteAccountSheet")));
    QQuickItem* confirm = nullptr;
    // The macro evaluates the expression again until it is non-null, so confirm ends up holding
    // the button once the sheet has loaded it.
    QTRY_VERIFY((confirm = find(QStringLiteral("deleteConfirm"))));
    // The button must stay disabled in three states: nothing filled in, the password alone, and
    // the phrase one letter short. The final "t" is added to the text already there and enables
    // it.
    QVERIFY(!confirm->isEnabled());
    find(QStringLiteral("deletePasswordInput"))->forceActiveFocus();
    ui_->typeText(password);
    QVERIFY(!confirm->isEnabled());
    find(QStringLiteral("deletePhraseInput"))->forceActiveFocus();
    ui_->typeText(QStringLiteral("delete my accoun"));
    QVERIFY(!confirm->isEnabled());
    ui_->typeText(QStringLiteral("t"));
    QTRY_VERIFY(confirm->isEnabled());
    uitest::ScreenHarness::reveal(confirm);
    ui_->click(confirm);
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("loginScreen")), 10000);
    QVERIFY(!app().session().isAuthenticated());
    QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));
    QVERIFY(LocalStore::records(Collection::Notes, true).empty());
    QTRY_VERIFY(!ui_->popup(QStringLiteral("deleteAccountSheet")));
}

// A change the last push cannot send (here a record without a valid uuid) is counted in a
// question before anything is deleted; going back keeps the account, going on deletes it.
void TestSettingsScreen::deletingWithUnsentChangesAsksFirst() {
    ReferenceServer server;
    if (!server.isRunning()) QSKIP("reference server not built");
    const QString email = QStringLiteral("roya@example.com"),
                  password = QStringLiteral("password-123");
    QVERIFY(server.createUser(email, password));
    apiClientProvider().setBaseUrl(server.base());
    Localization::instance().setLanguage(QStringLiteral("en"));
    QVERIFY(ui_->startRoot(*store_));
    stubShellSteps();
    ui_->window()->resize(500, 900);
    QTRY_COMPARE(ui_->window()->contentItem()->width(), 500.0);
    app().homeTab().setTab(HomeTabController::kMore);
    await(app().session().login(email, password));
    // The record goes into the box directly and not through the repository, under an id that is no
    // uuid. The push cannot send it, so it stays behind as the one unsent change that the question
    // counts.
    LocalStore::box(Collection::Notes)
        .put(QStringLiteral("not-a-uuid"),
             StoredRecord{QStringLiteral("not-a-uuid"), Json::object(), 5, false, true}.encode());

    QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsProfile")));
    waitForNavigator();
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("profileDelete")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("confirmDialog")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("deleteAccountSheet")));
    QQuickItem* confirm = nullptr;
    QTRY_VERIFY((confirm = find(QStringLiteral("deleteConfirm"))));
    find(QStringLiteral("deletePasswordInput"))->forceActiveFocus();
    ui_->typeText(password);
    find(QStringLiteral("deletePhraseInput"))->forceActiveFocus();
    ui_->typeText(QStringLiteral("delete my account"));
    QTRY_VERIFY(confirm->isEnabled());
    const QString question = tr_(QStringLiteral("settings.delete_pending"),
                                 {{QStringLiteral("count"), QStringLiteral("1")}});
    // Two passes over the same sheet. After confirmCancel the password and the phrase are still
    // filled in, so the button can be clicked again for confirmAction.
    for (const char* answer : {"confirmCancel", "confirmAction"}) {
        uitest::ScreenHarness::reveal(confirm);
        ui_->click(confirm);
        QTRY_VERIFY_WITH_TIMEOUT(ui_->popup(QStringLiteral("confirmDialog")), 10000);
        QQuickItem* message = nullptr;
        QTRY_VERIFY((message = find(QStringLiteral("confirmMessage"))));
        QCOMPARE(message->property("text").toString(), question);
        QVERIFY(app().session().isAuthenticated());  // nothing deleted while the user decides
        QVERIFY(ui_->clickWhenSettled(QString::fromLatin1(answer)));
        // The dialog must be gone before the next pass, which would otherwise find the old one and
        // read its message.
        QTRY_VERIFY(!ui_->popup(QStringLiteral("confirmDialog")));
        if (QLatin1String(answer) == QLatin1String("confirmCancel")) {
            QVERIFY(app().session().isAuthenticated());
            QVERIFY(ui_->popup(QStringLiteral("deleteAccountSheet")));
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("loginScreen")), 10000);
    QVERIFY(!app().session().isAuthenticated());
}

void TestSettingsScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_SETTINGS_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_SETTINGS_SHOTS to a folder to write screenshots");
    QVERIFY(QDir().mkpath(dir));
    // 99614720 of 104857600 bytes is 95 percent, so the storage bar is drawn in the error colour.
    peer_->answer(200, R"({"used":99614720,"limit":104857600,"unlimited":false,"max_file_bytes":10485760})");
    const QList<QPair<QString, QSize>> sizes{{QStringLiteral("narrow"), {420, 900}},
                                             {QStringLiteral("wide"), {1200, 900}}};
    const auto shot = [&](const QString& name, const QString& suffix) {
        QTest::qWait(450);
        QVERIFY(ui_->window()->grabWindow().save(dir + QLatin1Char('/') + name + suffix));
    };
    const auto toEnd = [](QQuickItem* flick) {
        flick->setProperty("contentY", qMax(0.0, flick->property("contentHeight").toDouble() - flick->height()));
    };
    const auto closeSheets = [&] {
        // The toast goes too, or it could show up in the next picture; the wait after Escape gives
        // the sheet time to close.
        ui().snackHost().dismiss();
        ui_->key(Qt::Key_Escape);
        QTest::qWait(350);
    };
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        for (bool dark : {false, true}) {
            for (const auto& [sizeName, size] : sizes) {
                // Eight combinations with 11 pictures each; a full name reads like
                // "settings-narrow-light-fa.png".
                const QString suffix = QStringLiteral("-%1-%2-%3.png")
                                           .arg(sizeName, dark ? QStringLiteral("dark") : QStringLiteral("light"), lang);
                ui_.reset();
                store_ = std::make_unique<TempStore>(false);
                ui_ = std::make_unique<uitest::ScreenHarness>();
                start(lang, size);
                app().themeMode().setByName(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                for (int n = 1; n <= 3; ++n) {
                    NoteItem note(testUuid(n));
                    note.title = QStringLiteral("n%1").arg(n);
                    notesRepoProvider().save(note);
                }
                shot(QStringLiteral("settings"), suffix);
                QQuickItem* body = find(QStringLiteral("settingsBody"));
                toEnd(body);
                shot(QStringLiteral("settings-end"), suffix);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsLogout")));
                shot(QStringLiteral("logout"), suffix);
                closeSheets();
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsAbout")));
                shot(QStringLiteral("about"), suffix);
                closeSheets();
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsReminderTime")));
                shot(QStringLiteral("reminder-time"), suffix);
                closeSheets();
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsLanguage")));
                shot(QStringLiteral("language"), suffix);
                closeSheets();
                // The page was scrolled to its end for the sheets above, while the profile row
                // sits at the top.
                body->setProperty("contentY", 0);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("settingsProfile")));
                waitForNavigator();
                QQuickItem* card = find(QStringLiteral("profileCard"));
                card->forceActiveFocus();
                // The check digit is wrong here too (Luhn sum 107), so the picture includes the
                // card warning.
                ui_->typeText(QStringLiteral("6037997599999990"));
                shot(QStringLiteral("profile"), suffix);
                toEnd(find(QStringLiteral("profileBody")));
                shot(QStringLiteral("profile-end"), suffix);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("profileChangePassword")));
                shot(QStringLiteral("password"), suffix);
                closeSheets();
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("profileTwoFactorSwitch")));
                shot(QStringLiteral("two-factor"), suffix);
                closeSheets();
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("profileDelete")));
                QTest::qWait(300);
                // This just leads on to the deletion sheet. Nothing is deleted, as the password
                // and the phrase stay empty and the sheet is closed again.
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
                shot(QStringLiteral("delete"), suffix);
                closeSheets();
            }
        }
    }
}

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
