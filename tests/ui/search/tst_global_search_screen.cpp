// The search palette in the real program, offscreen: Ctrl+K opens it over a home tab and over a
// pushed page, the dashboard's search field opens it, typing an invoice number finds the invoice,
// Up/Down and Enter open the chosen record's screen, Escape closes. Every QML warning fails the
// test. With ZELVANT_SEARCH_SHOTS=<dir> (under xvfb-run) `screenshots` writes the palette in fa
// and en, narrow and wide, light and dark.
#include "app_context.h"
#include "nav/home_nav.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QAbstractItemModel>
#include <QDir>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Noon local time, so the date stays 15 June for some hours either way. The fixture is created
// with it, and the invoices, payments and other dated records carry the same moment.
const qint64 kNow = QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();

}  // namespace

// init() prepares only the store. Each test then calls start(), which runs the signed-in program
// on that store and seeds it, and mostly opens the palette by its shortcut. Results are found by
// the name searchHit- plus the record's uuid.
class TestGlobalSearchScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    void init();
    void cleanup();

    void shortcutOpensFromAnyScreen_data();
    void shortcutOpensFromAnyScreen();
    void invoiceNumberFindsAndOpensTheInvoice();
    void arrowsChooseTheRecord();
    void enterOpensTheRecordsScreen_data();
    void enterOpensTheRecordsScreen();
    void dashboardFieldOpensThePalette();
    void followsAChangeOfLanguage();
    void screenshots();

private:
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 900});
    void seed(bool fa);
    // Looked up anew at each call, as the palette comes and goes; null is what the tests take as
    // closed.
    QObject* palette() const { return ui_->popup(QStringLiteral("globalSearch")); }
    // Returns once the palette is fully open and its input has the focus. Keys typed earlier could
    // go to the screen below.
    void openPalette() {
        ui_->key(Qt::Key_K, Qt::ControlModifier);
        QTRY_VERIFY(palette() && palette()->property("opened").toBool());
        QTRY_VERIFY(ui_->find(QStringLiteral("globalSearchInput"))->hasActiveFocus());
    }

    // Pointers rather than plain members, so that init() and cleanup() can be run again inside a
    // test, as screenshots() does. ui_ comes after fx_ and is destroyed before it.
    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
    // Filled by seed(), for tests that must tell the two invoices apart.
    QString invoice7_;
    QString invoice8_;
};

void TestGlobalSearchScreen::init() {
    uitest::qmlProblems().clear();
    fx_ = std::make_unique<CoreFixture>(kNow, false);
}

void TestGlobalSearchScreen::cleanup() {
    // The seeded records are local changes: a slow run reaches the sync, which has no server here.
    uitest::qmlProblems().removeIf(
        [](const QString& line) { return line.startsWith(QLatin1String("sync failed: ")); });
    // The program runs on the fixture's store, so it is closed first.
    ui_.reset();
    fx_.reset();
    QVERIFY_NO_QML_PROBLEMS();
}

// Seeding follows the sign-in, so the records reach a program that is already running and the
// search has to pick them up from there.
void TestGlobalSearchScreen::start(const QString& language, QSize size) {
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startSignedIn(fx_->store(), language, size));
    seed(language == QStringLiteral("fa"));
}

// Saves a client, a project, two invoices and a note as uuids 1 to 5; other tests add theirs from
// 6 on. The names are in the script of the language asked for.
void TestGlobalSearchScreen::seed(bool fa) {
    Client client(testUuid(1));
    client.name = fa ? QStringLiteral("استودیو نیک") : QStringLiteral("Nik Studio");
    clientsRepoProvider().save(client);
    Project project(testUuid(2));
    project.title = fa ? QStringLiteral("طراحی وبگاه") : QStringLiteral("Website redesign");
    project.clientUuid = client.uuid;
    projectsRepoProvider().save(project);
    // Both invoices share the client and project and differ in uuid, number and amount. The uuid
    // is returned for later lookups.
    const auto invoice = [&](int n, const QString& number, qint64 amount) {
        Invoice i(testUuid(n));
        i.number = number;
        i.clientUuid = client.uuid;
        i.clientName = client.name;
        i.projectUuid = project.uuid;
        i.issueDate = QDateTime::fromMSecsSinceEpoch(kNow);
        i.items = {{fa ? QStringLiteral("طراحی") : QStringLiteral("Design"), 1, amount}};
        invoicesRepoProvider().save(i);
        return i.uuid;
    };
    // The numbers differ only in the last digit: "1405" finds both invoices, the full "1405-007"
    // just this one.
    invoice7_ = invoice(3, QStringLiteral("1405-007"), 1'250'000);
    invoice8_ = invoice(4, QStringLiteral("1405-008"), 4'800'000);
    // The title holds the client's name, so "nik" gives hits of two kinds.
    NoteItem note(testUuid(5));
    note.title = fa ? QStringLiteral("جلسه با نیک") : QStringLiteral("Meeting with Nik");
    notesRepoProvider().save(note);
}

void TestGlobalSearchScreen::shortcutOpensFromAnyScreen_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("pushClients");
    QTest::newRow("dashboard tab") << int(HomeTabController::kDashboard) << false;
    QTest::newRow("finance tab") << int(HomeTabController::kFinance) << false;
    // The clients page has no tab of its own and is reached through the More tab.
    QTest::newRow("clients page") << int(HomeTabController::kMore) << true;
}

void TestGlobalSearchScreen::shortcutOpensFromAnyScreen() {
    QFETCH(int, tab);
    QFETCH(bool, pushClients);
    start();
    app().homeTab().setTab(tab);
    if (pushClients) {
        QTRY_VERIFY(ui_->find(QStringLiteral("moreClients")));
        QVERIFY(ui_->clickWhenSettled(QStringLiteral("moreClients")));
        QTRY_COMPARE(ui_->topPage()->objectName(), QStringLiteral("clientsScreen"));
        // Waits for the page transition to finish, so the shortcut is tried on a settled page.
        QTRY_VERIFY(ui_->navigatorIdle());
    }
    openPalette();
    // Typed in lower case against "Nik Studio" and "Meeting with Nik": the match must ignore case.
    ui_->typeText(QStringLiteral("nik"));
    QTRY_VERIFY(ui_->find(QStringLiteral("searchHit-") + testUuid(1)));
    QVERIFY(ui_->find(QStringLiteral("searchHit-") + testUuid(5)));
    // Escape closes it where it was opened, and nothing opened.
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!palette());
    // Tab and top page must be as before. An empty objectName is how these tests recognise the
    // home shell with nothing pushed over it.
    QCOMPARE(app().homeTab().tab(), tab);
    QCOMPARE(ui_->topPage()->objectName(),
             pushClients ? QStringLiteral("clientsScreen") : QString());
}

void TestGlobalSearchScreen::invoiceNumberFindsAndOpensTheInvoice() {
    start(QStringLiteral("fa"));
    openPalette();
    // Typed with Persian digits while the stored number is "1405-007" in Latin ones, so the search
    // has to treat both sets of digits alike.
    ui_->typeText(QStringLiteral("۱۴۰۵-۰۰۷"));
    QTRY_VERIFY(ui_->find(QStringLiteral("searchHit-") + invoice7_));
    QVERIFY(!ui_->find(QStringLiteral("searchHit-") + invoice8_));
    // No arrow key is pressed first: the top row must already be the chosen one.
    ui_->key(Qt::Key_Return);
    QTRY_VERIFY(!palette());
    QTRY_COMPARE(ui_->topPage()->objectName(), QStringLiteral("invoiceFormScreen"));
    QCOMPARE(ui_->topPage()->property("invoiceUuid").toString(), invoice7_);
}

void TestGlobalSearchScreen::arrowsChooseTheRecord() {
    start();
    openPalette();
    // Both invoices, in number order; Down twice stays on the last row.
    ui_->typeText(QStringLiteral("1405"));
    QTRY_VERIFY(ui_->find(QStringLiteral("searchHit-") + invoice8_));
    // From row 0, Down goes to 1, the second Down stays, Up goes to 0 and Down to 1, which is
    // 1405-008. If the arrows wrapped round at both ends, the same keys would end on row 0 and
    // open the other invoice.
    ui_->key(Qt::Key_Down);
    ui_->key(Qt::Key_Down);
    ui_->key(Qt::Key_Up);
    ui_->key(Qt::Key_Down);
    ui_->key(Qt::Key_Return);
    QTRY_COMPARE(ui_->topPage()->objectName(), QStringLiteral("invoiceFormScreen"));
    QCOMPARE(ui_->topPage()->property("invoiceUuid").toString(), invoice8_);

    // Back out, then a note opens on the notes page with its sheet.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("invoiceFormBack")));
    QTRY_COMPARE(ui_->topPage()->objectName(), QString());
    // The way back is animated too; the shortcut waits until it is over.
    QTRY_VERIFY(ui_->navigatorIdle());
    openPalette();
    ui_->typeText(QStringLiteral("meeting"));
    QTRY_VERIFY(ui_->find(QStringLiteral("searchHit-") + testUuid(5)));
    // This time the row is clicked, so the mouse is covered as well as Enter.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("searchHit-") + testUuid(5)));
    QTRY_COMPARE(ui_->topPage()->objectName(), QStringLiteral("notesScreen"));
    QTRY_VERIFY(ui_->popup(QStringLiteral("noteFormSheet")));
}

// The `record` column is the number given to testUuid. uuidProperty names the property, on the
// sheet or on the page when there is no sheet, that must hold the opened record's uuid.
void TestGlobalSearchScreen::enterOpensTheRecordsScreen_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("page");  // the top page's objectName once opened ("" the home shell)
    QTest::addColumn<QString>("sheet");  // the sheet shown over it, if any
    QTest::addColumn<QString>("uuidProperty");
    // A client opens in two steps, its list page and the detail sheet over it, so both are
    // checked.
    QTest::newRow("client") << "nik studio" << 1 << "clientsScreen"
                            << "clientDetailSheet"
                            << "clientUuid";
    // With no sheet named, the uuid is read from the page itself.
    QTest::newRow("project") << "website" << 2 << "projectDetailScreen"
                             << ""
                             << "projectUuid";
    // An empty page means that the sheet opens over the home shell, with nothing pushed.
    QTest::newRow("task") << "sketch logo" << 6 << ""
                          << "taskFormSheet"
                          << "taskUuid";
    QTest::newRow("payment") << "deposit" << 7 << ""
                             << "incomeFormSheet"
                             << "existing";
    QTest::newRow("expense") << "hosting" << 8 << ""
                             << "expenseFormSheet"
                             << "existing";
    QTest::newRow("ledger entry") << "rent" << 9 << ""
                                  << "ledgerEntrySheet"
                                  << "entryUuid";
}

void TestGlobalSearchScreen::enterOpensTheRecordsScreen() {
    QFETCH(QString, query);
    QFETCH(int, record);
    QFETCH(QString, page);
    QFETCH(QString, sheet);
    QFETCH(QString, uuidProperty);
    start();
    // Records 6 to 9 complete the set for the table; 1 to 5 come from start(). Their titles or
    // notes hold the queries in another case, such as "Sketch logo" for "sketch logo".
    TaskItem task(testUuid(6));
    task.title = QStringLiteral("Sketch logo");
    task.projectUuid = testUuid(2);
    tasksRepoProvider().save(task);
    PaymentRecord payment(testUuid(7));
    payment.amount = 500'000;
    payment.note = QStringLiteral("Deposit");
    payment.date = QDateTime::fromMSecsSinceEpoch(kNow);
    paymentRecordsRepoProvider().save(payment);
    Expense expense(testUuid(8));
    expense.amount = 90'000;
    expense.note = QStringLiteral("Hosting");
    expense.date = QDateTime::fromMSecsSinceEpoch(kNow);
    expensesRepoProvider().save(expense);
    LedgerEntry rent(testUuid(9));
    rent.title = QStringLiteral("Rent");
    rent.amount = 8'000'000;
    rent.date = QDateTime::fromMSecsSinceEpoch(kNow);
    ledgerEntriesRepoProvider().save(rent);

    openPalette();
    ui_->typeText(query);
    QTRY_VERIFY(ui_->find(QStringLiteral("searchHit-") + testUuid(record)));
    // The record asked for is the first row.
    QCOMPARE(palette()
                 ->property("model")
                 .value<QAbstractItemModel*>()
                 ->index(0, 0)
                 .data(Qt::UserRole + 1)
                 .toString(),
             testUuid(record));
    // Opens the first row, which is why the row's uuid was compared before this.
    ui_->key(Qt::Key_Return);
    QTRY_VERIFY(!palette());
    QTRY_COMPARE(ui_->topPage()->objectName(), page);
    QObject* shown = sheet.isEmpty() ? ui_->topPage() : nullptr;
    if (!sheet.isEmpty()) {
        // Polled, because the sheet may open only after its page has been shown.
        QTRY_VERIFY(ui_->popup(sheet));
        shown = ui_->popup(sheet);
    }
    // Shows that the right record was opened, not merely the right kind of screen.
    QCOMPARE(shown->property(uuidProperty.toUtf8()).toString(), testUuid(record));
}

void TestGlobalSearchScreen::dashboardFieldOpensThePalette() {
    start();
    app().homeTab().setTab(HomeTabController::kDashboard);
    QTRY_VERIFY(ui_->find(QStringLiteral("dashboardSearch")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("dashboardSearch")));
    QTRY_VERIFY(palette() && palette()->property("opened").toBool());
    QTRY_VERIFY(ui_->find(QStringLiteral("globalSearchInput"))->hasActiveFocus());
    // The same item serves two cases: it is there before anything is typed, and for a query
    // without hits it carries the no-match text.
    QVERIFY(ui_->find(QStringLiteral("globalSearchEmpty")));
    // No seeded name, title or number contains this.
    ui_->typeText(QStringLiteral("zzz"));
    QTRY_COMPARE(ui_->find(QStringLiteral("globalSearchEmpty"))->property("text").toString(),
                 tr_(QStringLiteral("common.search_no_match")));
}

void TestGlobalSearchScreen::followsAChangeOfLanguage() {
    start();
    // tr_ answers in the language set when it is called, so the same lambda checks the English and
    // then the Persian texts. It closes the palette at the end, so each call opens it anew.
    const auto shows = [&](const QString& language) {
        openPalette();
        // Works in Persian too, because the records were seeded in English and a change of
        // language does not touch them.
        ui_->typeText(QStringLiteral("nik"));
        QTRY_VERIFY(ui_->find(QStringLiteral("searchGroup-0")));
        QCOMPARE(ui_->find(QStringLiteral("searchGroup-0"))->property("text").toString(),
                 tr_(QStringLiteral("search.group_clients")));
        QCOMPARE(ui_->find(QStringLiteral("globalSearchKeys"))->property("text").toString(),
                 tr_(QStringLiteral("search.keys_hint")));
        QCOMPARE(Localization::instance().language(), language);
        ui_->key(Qt::Key_Escape);
        QTRY_VERIFY(!palette());
    };
    shows(QStringLiteral("en"));
    // The palette made in English is not the one shown in Persian.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    // The screens are rebuilt after the switch; the shortcut is pressed only once the new
    // dashboard is there.
    QTRY_VERIFY(ui_->find(QStringLiteral("dashboardSearch")));
    shows(QStringLiteral("fa"));
}

void TestGlobalSearchScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_SEARCH_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_SEARCH_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    // Two languages, two widths and two themes give 8 images, such as palette-narrow-light-fa.png.
    for (const QString& language : {QStringLiteral("fa"), QStringLiteral("en")})
        for (const bool wide : {false, true})
            for (const bool dark : {false, true}) {
                // Each image gets a fresh store and program. The first call takes down what Qt
                // Test's own init() made, and the last round is taken down by its cleanup() after
                // this function.
                cleanup();
                init();
                start(language, wide ? QSize(1200, 800) : QSize(420, 820));
                app().themeMode().setByName(dark ? QStringLiteral("dark")
                                                 : QStringLiteral("light"));
                openPalette();
                // The query has to be in the script of the seeded names: the Persian one is part
                // of the client's Persian name, the Latin one of "Nik Studio".
                ui_->typeText(language == QStringLiteral("fa") ? QStringLiteral("نیک")
                                                               : QStringLiteral("nik"));
                QTRY_VERIFY(ui_->find(QStringLiteral("searchHit-") + testUuid(1)));
                // Gives running transitions time to end before the picture is taken.
                QTest::qWait(200);
                const QString name =
                    QStringLiteral("%1/palette-%2-%3-%4.png")
                        .arg(dir, wide ? "wide" : "narrow", dark ? "dark" : "light", language);
                QVERIFY(ui_->window()->grabWindow().save(name));
            }
}

QTEST_MAIN(TestGlobalSearchScreen)
#include "tst_global_search_screen.moc"
