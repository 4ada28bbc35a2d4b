// The clients page in the real program, offscreen, reached from the "more" tab and driven
// through objectNames: adding clients, the search and its clear button, the client sheet's
// sections and actions, deleting with undo, and the statement export. Every QML warning fails
// the test. With ZELVANT_CLIENTS_SHOTS=<dir> (run under xvfb-run) `screenshots` writes the
// list, the sheet and the form in fa and en, light and dark, narrow and wide.
#include "app_context.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "ui_context.h"
#include "utils/file_dialogs.h"
#include "utils/localization.h"
#include "utils/messaging.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// Drives the clients page inside an offscreen window: a test starts the app on a CoreFixture
// store, walks from the home tabs to the list, and acts by clicks and keys on items found by
// objectName. init() prepares the store and a recording link opener, start() builds the window on
// that store, and cleanup() takes the window down before the store and then checks the collected
// QML problems. Outcomes are read from several sides: items and popups in the scene, the repo
// providers, the recorded links and the exported file. Tests that need data save it after start()
// and before openClients(). Each step has to leave the list in front before the next sheet is
// opened, so helpers wait for popups and the navigator rather than for fixed times.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// The seeds count their dates from this fixed day, so the records are the same on whatever day the
// test runs.
const QDate kToday(2025, 6, 15);
// Noon local time on kToday. It has to stay below kToday: objects with dynamic initialisation in
// one file are set up in the order of their definitions.
const qint64 kNow = QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch();

// Ten in the morning, offset days from kToday: day(-20) is 26 May 2025 and day(-3) is 12 June
// 2025.
QDateTime day(int offset) {
    return QDateTime(kToday.addDays(offset), QTime(10, 0));
}

// The uuid comes from n alone, so a test can rebuild it later with testUuid(n) to find the card or
// the stored record. The tests number clients from 1, projects from 10, invoices from 20 and
// payments from 30, which keeps uuids apart between kinds.
Client client(int n, const QString& name, const QString& phone = {}, const QString& company = {}) {
    Client c(testUuid(n));
    c.name = name;
    c.phone = phone;
    c.company = company;
    return c;
}

// One item with a count of 1, so amount is what the client is billed: invoice(20, 1, 1000000)
// bills client 1 for 1,000,000 under the number INV-20.
Invoice invoice(int n, int clientN, qint64 amount, InvoiceStatus status = InvoiceStatus::sent) {
    Invoice i(testUuid(n));
    i.number = QStringLiteral("INV-%1").arg(n);
    i.clientUuid = testUuid(clientN);
    i.items = {InvoiceItem{QStringLiteral("work"), 1, amount}};
    i.status = status;
    i.issueDate = day(-20);
    return i;
}

// A payment hangs on an invoice, on a client, or on both. With payment(30, 250000, 20) no client
// is named, so the account can reach it through invoice 20 alone; payment(30, 500000,
// std::nullopt, 1) is tied to client 1 with no invoice.
PaymentRecord payment(int n, qint64 amount, std::optional<int> invoiceN, std::optional<int> clientN = {}) {
    PaymentRecord p(testUuid(n));
    p.amount = amount;
    p.date = day(-3);
    if (invoiceN) p.invoiceUuid = testUuid(*invoiceN);
    if (clientN) p.clientUuid = testUuid(*clientN);
    return p;
}

// Answers the file prompts from memory. The coroutines hold no co_await, so an export under test
// never waits for a person to choose.
class SavingDialogs : public FileDialogs {
public:
    QString folder;
    // Turned on between two exports through the pointer the test keeps, so one dialogs object
    // serves both the success and the failure.
    bool fail = false;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return std::nullopt; }
    // Keeps the suggested name as it is, which lets the test predict the whole path of the written
    // file.
    QCoro::Task<std::optional<QString>> chooseSavePath(QString name) override {
        // Thrown inside a coroutine, so the error is kept in the task and reaches the caller where
        // it awaits the result, not where it makes the call.
        if (fail) throw FileDialogError(QStringLiteral("no dialog"));
        std::optional<QString> path(folder + QLatin1Char('/') + name);
        co_return path;
    }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString&) override {}
};

using Seed = std::function<void()>;

}  // namespace

// Lets a std::function travel as a QTest data column. The macro specialises a Qt template, so it
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Seed)

class TestClientsScreen : public QObject {
    Q_OBJECT

private slots:
    // Not "zelvant": the sync engine tries the (absent) server after every change and says so.
    void initTestCase() { uitest::ScreenHarness::setUpTestCase({"js"}); }
    void init();
    void cleanup();

    void addSearchAndClear();
    void sheetSections_data();
    void sheetSections();
    void sheetActions();
    void longPressDeletesWithUndo();
    void statementExport();
    void screenshots();

private:
    // Called by the tests and not by init(), which leaves room to install file dialogs first, as
    // statementExport does, or to skip before a window is built, as screenshots does.
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 1100});
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    QObject* popup(const QString& name) const { return ui_->popup(name); }
    // False for a popup that does not exist and also for one still running its enter or exit
    // transition. To prove a popup gone, use !popup(name), which is the stronger check.
    bool opened(const QString& name) const {
        QObject* sheet = popup(name);
        return sheet && sheet->property("opened").toBool();
    }
    // Limits the search to one subtree, because names such as emptyStateAction and clientInitial
    // occur in more than one place. A null scope gives null, so a missing parent shows up as a
    // missing child.
    QQuickItem* inside(QQuickItem* scope, const QString& name) const {
        return scope ? uitest::findItem(scope, name) : nullptr;
    }
    // Adds to what the field already holds: nothing is selected or cleared first.
    void typeInto(const QString& field, const QString& text) {
        QQuickItem* item = find(field);
        // A failure here returns from this helper alone; the calling test goes on, already marked
        // as failed.
        QVERIFY(item);
        item->forceActiveFocus();
        ui_->typeText(text);
    }
    // A new page can be found in the scene while the navigator is still busy, so this follows a
    // page change before the next key or click is sent.
    void waitForNavigator() {
        QQuickItem* navigator = ui_->findAny(QStringLiteral("navigator"));
        if (navigator) QTRY_VERIFY(!navigator->property("busy").toBool());
    }
    // Starts from the home tabs, so a clients page that is already open has to be closed before
    // this is called again.
    void openClients() {
        app().homeTab().setTab(HomeTabController::kMore);
        QVERIFY(ui_->clickWhenSettled(QStringLiteral("moreClients")));
        QTRY_VERIFY(find(QStringLiteral("clientsScreen")));
        waitForNavigator();
    }
    // Needs the list in front with this client's card in it, and returns once the sheet is fully
    // open, so its sections can be checked without further waiting.
    void openSheet(int clientN) {
        QVERIFY(ui_->clickWhenSettled(QStringLiteral("client-") + testUuid(clientN)));
        QTRY_VERIFY(opened(QStringLiteral("clientDetailSheet")));
    }
    // Escape goes to whatever is on top; the name is used for the wait alone, so it must be that
    // of the topmost popup. Waiting until the popup is gone keeps a following openSheet() from
    // matching the old one.
    void closeSheet(const QString& name) {
        ui_->key(Qt::Key_Escape);
        QTRY_VERIFY(!popup(name));
    }
    QString snack() const { return ui().snackHost().message(); }
    // Expected texts are looked up in the language now set, so the checks do not repeat the
    // wording of the translations.
    QString t(const char* key) const { return Localization::instance().t(QString::fromLatin1(key)); }

    // Declared before ui_, so even plain member destruction takes the window down before the store
    // it runs on.
    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
    // Links the app asked to open, in the order of the clicks; nothing is really launched.
    QList<QUrl> opened_;
};

void TestClientsScreen::init() {
    // The list is shared between tests, so what an earlier one left must not count against this
    // one.
    uitest::qmlProblems().clear();
    fx_ = std::make_unique<CoreFixture>(kNow, false);
    opened_.clear();
    // Returning true tells the app that the link was opened. The lambda holds this, which is why
    // cleanup() removes it again.
    Messaging::setLinkOpener([this](const QUrl& url) {
        opened_ << url;
        return true;
    });
}

void TestClientsScreen::start(const QString& language, QSize size) {
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startSignedIn(fx_->store(), language, size));
}

void TestClientsScreen::cleanup() {
    // The window goes first because it was started on the fixture's store.
    ui_.reset();
    fx_.reset();
    Messaging::setLinkOpener(nullptr);
    setFileDialogs(nullptr);
    // Checked last, so that warnings raised while the window is torn down count too.
    QVERIFY_NO_QML_PROBLEMS();
}

// Goes through the form twice, from the empty page's action and from the add button, and then
// filters the two clients away and back.
void TestClientsScreen::addSearchAndClear() {
    start();
    openClients();
    QVERIFY(find(QStringLiteral("clientsEmpty")));
    ui_->click(inside(find(QStringLiteral("clientsEmpty")), QStringLiteral("emptyStateAction")));
    QTRY_VERIFY(opened(QStringLiteral("clientFormSheet")));
    // The form puts the cursor in the name field by itself; the second pass relies on this and
    // types without choosing a field.
    QTRY_VERIFY(find(QStringLiteral("clientNameField"))->hasActiveFocus());

    // No name: refused. A bad e-mail: refused. Nothing saved either time.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientSave")));
    QTRY_COMPARE(snack(), t("validation.name_required"));
    typeInto(QStringLiteral("clientNameField"), QStringLiteral("Sara"));
    typeInto(QStringLiteral("clientPhoneField"), QStringLiteral("09123456789"));
    typeInto(QStringLiteral("clientEmailField"), QStringLiteral("sara@mail"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientSave")));
    QTRY_COMPARE(snack(), t("validation.email_invalid"));
    // One look after both refusals covers the two: a save in either case would have left a record.
    QVERIFY(clientsRepoProvider().items()->empty());
    typeInto(QStringLiteral("clientEmailField"), QStringLiteral(".ir"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientSave")));
    QTRY_VERIFY(!popup(QStringLiteral("clientFormSheet")));
    // The form creates the uuid, so it is read from the repo and not from testUuid(). This is a
    // copy, so it stays valid when the second client is saved.
    const Client sara = (*clientsRepoProvider().items())[0];
    QCOMPARE(sara.email, QStringLiteral("sara@mail.ir"));
    QTRY_VERIFY(find(QStringLiteral("client-") + sara.uuid));
    QCOMPARE(inside(find(QStringLiteral("client-") + sara.uuid), QStringLiteral("clientInitial"))
                 ->property("text").toString(),
             QStringLiteral("S"));

    // The add button, for a second one.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientsAdd")));
    QTRY_VERIFY(opened(QStringLiteral("clientFormSheet")));
    QTRY_VERIFY(find(QStringLiteral("clientNameField"))->hasActiveFocus());
    ui_->typeText(QStringLiteral("Omid"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientSave")));
    QTRY_VERIFY(!popup(QStringLiteral("clientFormSheet")));
    QTRY_COMPARE(clientsRepoProvider().items()->size(), 2);

    // A search that matches nothing, and its clear button.
    find(QStringLiteral("clientsSearch"))->forceActiveFocus();
    // The search field offers its inner text item as `input`. The keys go there, and its text is
    // read again after the clearing.
    QQuickItem* input = find(QStringLiteral("clientsSearch"))->property("input").value<QQuickItem*>();
    QVERIFY(input);
    input->forceActiveFocus();
    ui_->typeText(QStringLiteral("zzz"));
    QTRY_VERIFY(find(QStringLiteral("clientsNoMatch")));
    // No wait is needed: the no-match notice is already there, so the card must have left the
    // list.
    QVERIFY(!find(QStringLiteral("client-") + sara.uuid));
    // Has the same name as the add action on the empty page; looked up inside clientsNoMatch it is
    // the one that clears the search.
    ui_->click(inside(find(QStringLiteral("clientsNoMatch")), QStringLiteral("emptyStateAction")));
    QTRY_VERIFY(find(QStringLiteral("client-") + sara.uuid));
    QCOMPARE(input->property("text").toString(), QString());
}

// Each row gives the records to save, the items the sheet must show, those it must leave out, and
// the balance line. A row without a balance line skips that check.
void TestClientsScreen::sheetSections_data() {
    QTest::addColumn<Seed>("seed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QString>("balance");

    // Seven digits are enough for the phone row but give no chat buttons.
    QTest::newRow("a short phone, nothing billed") << Seed([] {
        clientsRepoProvider().save(client(1, QStringLiteral("Sara"), QStringLiteral("123 4567")));
    }) << QStringList{"clientPhoneRow"}
       << QStringList{"clientChats", "clientEmailRow", "clientNotesBox", "clientAccount", "clientProjects"}
       << QString();
    // Nothing is billed and 500,000 is paid straight to the client, so the account stands 500,000
    // in credit and shows the settled icon, not the owing one.
    QTest::newRow("only payments") << Seed([] {
        Client c = client(1, QStringLiteral("Sara"), QStringLiteral("09123456789"));
        c.email = QStringLiteral("sara@mail.ir");
        c.notes = QStringLiteral("Prefers Telegram");
        clientsRepoProvider().save(c);
        paymentRecordsRepoProvider().save(payment(30, 500000, std::nullopt, 1));
    }) << QStringList{"clientPhoneRow", "clientChats", "clientEmailRow", "clientNotesBox", "clientAccount",
                      "clientSettledIcon"}
       << QStringList{"clientOwingIcon", "clientProjects"} << "Credit: 500,000 toman";  // paid ahead
    // 1,000,000 billed less 250,000 paid on invoice 20 leaves 750,000 owing. The client has no
    // phone, so both the phone row and the chats are absent.
    QTest::newRow("owing, with a project") << Seed([] {
        clientsRepoProvider().save(client(1, QStringLiteral("Sara")));
        Project p(testUuid(10));
        p.title = QStringLiteral("Logo");
        p.clientUuid = testUuid(1);
        projectsRepoProvider().save(p);
        invoicesRepoProvider().save(invoice(20, 1, 1000000));
        paymentRecordsRepoProvider().save(payment(30, 250000, 20));
    }) << QStringList{"clientAccount", "clientOwingIcon", "clientProjects"}
       << QStringList{"clientPhoneRow", "clientChats", "clientSettledIcon"} << "Balance: 750,000 toman";
}

void TestClientsScreen::sheetSections() {
    QFETCH(Seed, seed);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(QString, balance);
    start();
    // Runs after start() and before the page opens, so the card is there for openSheet() to click.
    seed();
    openClients();
    openSheet(1);
    // The item's name is the failure message; without it a failing loop would not tell which
    // section was at fault.
    for (const QString& name : shown) QVERIFY2(find(name), qPrintable(name));
    for (const QString& name : hidden) QVERIFY2(!find(name), qPrintable(name));
    // The rows spell the currency in English; the word is swapped for the translated one before
    // comparing, and the figures stay as written.
    if (!balance.isEmpty())
        QCOMPARE(find(QStringLiteral("clientBalance"))->property("text").toString(),
                 balance.replace(QStringLiteral("toman"), t("common.toman")));
    closeSheet(QStringLiteral("clientDetailSheet"));
}

// One client goes through the sheet's actions in turn. Deleting comes last, since the earlier
// steps need the client and its project.
void TestClientsScreen::sheetActions() {
    start();
    Client c = client(1, QStringLiteral("Sara"), QStringLiteral("09123456789"));
    c.email = QStringLiteral("sara@mail.ir");
    clientsRepoProvider().save(c);
    Project p(testUuid(10));
    p.title = QStringLiteral("Logo");
    p.clientUuid = c.uuid;
    projectsRepoProvider().save(p);
    invoicesRepoProvider().save(invoice(20, 1, 1000000));
    openClients();

    // The chats carry the reminder (WhatsApp in the link); the phone row calls.
    openSheet(1);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientWhatsapp")));
    // The count is checked before at(0) is read, because indexing a list that is still empty would
    // abort the run.
    QTRY_COMPARE(opened_.size(), 1);
    // The stored 09123456789 has to become 989123456789: the leading 0 gives way to the country
    // code, without a plus sign. The text after "?text=" is not compared.
    QVERIFY(opened_.at(0).toString().startsWith(Messaging::kWhatsappBase + "/989123456789?text="));
    // Clicked without opening the sheet again, so this also shows that sending a chat leaves the
    // sheet open.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientPhoneRow")));
    QTRY_COMPARE(opened_.size(), 2);
    QCOMPARE(opened_.at(1).scheme(), QStringLiteral("tel"));

    // Edit closes the sheet and opens the form on the client.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientDetailEdit")));
    QTRY_VERIFY(opened(QStringLiteral("clientFormSheet")));
    QCOMPARE(find(QStringLiteral("clientNameField"))->property("text").toString(), QStringLiteral("Sara"));
    closeSheet(QStringLiteral("clientFormSheet"));

    // A project row opens the project's page.
    openSheet(1);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientProject-") + p.uuid));
    QTRY_VERIFY(!popup(QStringLiteral("clientDetailSheet")));
    QTRY_VERIFY(find(QStringLiteral("projectDetailScreen")));
    // Escape has to wait for the page change to end, and the return to the list is waited for in
    // the same way.
    waitForNavigator();
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(find(QStringLiteral("clientsScreen")));
    waitForNavigator();

    // Delete from the sheet asks with what goes too; undo brings it back.
    openSheet(1);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientDetailDelete")));
    QTRY_VERIFY(opened(QStringLiteral("confirmDialog")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!clientsRepoProvider().byUuid(c.uuid));
    // Deleting a client takes its projects along. No wait here: the project must be gone by the
    // time the client is.
    QVERIFY(!projectsRepoProvider().byUuid(p.uuid));
    QTRY_VERIFY(find(QStringLiteral("clientsEmpty")));
    QTRY_VERIFY(ui().snackHost().showing());
    // Runs the undo through the host directly; the path through a click on the toast is covered by
    // longPressDeletesWithUndo.
    ui().snackHost().triggerAction();
    QTRY_VERIFY(find(QStringLiteral("client-") + c.uuid));
    QVERIFY(projectsRepoProvider().byUuid(p.uuid));
}

// Two clients, so that the card left behind shows that the deletion took the pressed one alone.
void TestClientsScreen::longPressDeletesWithUndo() {
    start();
    clientsRepoProvider().save(client(1, QStringLiteral("Sara")));
    clientsRepoProvider().save(client(2, QStringLiteral("Omid")));
    openClients();
    const QString card = QStringLiteral("client-") + testUuid(2);
    // The press point is worked out from the card's size, so the card has to be laid out first.
    QTRY_VERIFY(find(card) && find(card)->height() > 0);
    // Presses and holds the middle of the card until the dialog appears, and only then lets go.
    // The card is looked up on each call, as the list may have rebuilt it in between.
    const auto longPress = [&] {
        QQuickItem* item = find(card);
        const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(ui_->window(), Qt::LeftButton, {}, at);
        // Waited for while the button is still down: the hold itself must raise the dialog, not
        // the release.
        QTRY_VERIFY(popup(QStringLiteral("confirmDialog")));
        QTest::mouseRelease(ui_->window(), Qt::LeftButton, {}, at);
        // The release now falls while the dialog is up, and must not dismiss it.
        QTRY_VERIFY(opened(QStringLiteral("confirmDialog")));
    };
    // Cancelled: nothing happens.
    longPress();
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!popup(QStringLiteral("confirmDialog")));
    QVERIFY(clientsRepoProvider().byUuid(testUuid(2)));
    // The release that ends a long press must not count as a tap on the card as well.
    QVERIFY(!opened(QStringLiteral("clientDetailSheet")));
    // Confirmed: gone, with undo on offer.
    longPress();
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!find(card));
    QVERIFY(!clientsRepoProvider().byUuid(testUuid(2)));
    QVERIFY(find(QStringLiteral("client-") + testUuid(1)));
    QTRY_COMPARE(snack(), t("common.deleted"));
    // The add button moves out from under the toast: a tap meant for Undo is Undo.
    QQuickItem* action = find(QStringLiteral("toastAction"));
    QQuickItem* add = find(QStringLiteral("clientsAdd"));
    QVERIFY(action && add);
    // The button slides when a toast appears, so its place is measured after it has come to rest.
    QVERIFY(ui_->waitSettled(add));
    const QRectF a = uitest::sceneRect(action), b = uitest::sceneRect(add);
    QVERIFY2(!a.intersects(b), qPrintable(QStringLiteral("undo %1, add %2").arg(uitest::describe(a), uitest::describe(b))));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("toastAction")));
    QTRY_VERIFY(clientsRepoProvider().byUuid(testUuid(2)));
    // A click that had landed on the add button would have opened the form.
    QVERIFY(!opened(QStringLiteral("clientFormSheet")));
    // With the toast gone the button is back in its place.
    QTRY_VERIFY(uitest::sceneRect(add).bottom() > b.bottom() + 1);
}

void TestClientsScreen::statementExport() {
    // Deleted with its contents when the test returns.
    QTemporaryDir folder;
    // Shared with the app, while this pointer stays here to turn on the failure later.
    auto dialogs = std::make_shared<SavingDialogs>();
    dialogs->folder = folder.path();
    setFileDialogs(dialogs);
    start();
    clientsRepoProvider().save(client(1, QStringLiteral("Sara")));
    invoicesRepoProvider().save(invoice(20, 1, 1000000));
    paymentRecordsRepoProvider().save(payment(30, 400000, 20));
    openClients();
    openSheet(1);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientStatement")));
    const QString file = folder.path() + QStringLiteral("/statement-Sara.pdf");
    // The size of a missing file is 0, so this waits for the file to exist and to have content. A
    // new QFileInfo is built on each try, so no cached size is read.
    QTRY_VERIFY(QFileInfo(file).size() > 0);
    // A failure is said, and the sheet stays as it was.
    dialogs->fail = true;
    // The same button again, now with a dialog that throws.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientStatement")));
    QTRY_COMPARE(snack(), t("reports.pdf_failed"));
    QVERIFY(opened(QStringLiteral("clientDetailSheet")));
}

void TestClientsScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_CLIENTS_SHOTS");
    // Returns before start(), so no window is built in a normal run.
    if (dir.isEmpty()) QSKIP("set ZELVANT_CLIENTS_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    const auto shot = [&](const QString& name) {
        // Gives transitions time to finish, so that the picture does not catch a half-open sheet.
        QTest::qWait(400);
        // The ".png" ending chooses the format; save() returns false when the file cannot be
        // written, and that fails the test.
        QVERIFY(ui_->window()->grabWindow().save(dir + u'/' + name + QStringLiteral(".png")));
    };
    // The empty page first, in both languages.
    start(QStringLiteral("fa"), {520, 900});
    openClients();
    shot(QStringLiteral("empty-fa"));
    // The page is closed before the language changes and opened anew in the other one.
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!find(QStringLiteral("clientsScreen")));
    waitForNavigator();
    Localization::instance().setLanguage(QStringLiteral("en"));
    openClients();
    shot(QStringLiteral("empty-en"));
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!find(QStringLiteral("clientsScreen")));
    waitForNavigator();
    Localization::instance().setLanguage(QStringLiteral("fa"));
    Client sara = client(1, QStringLiteral("سارا رضایی"), QStringLiteral("۰۹۱۲ ۳۴۵ ۶۷۸۹"),
                         QStringLiteral("استودیو نیلگون"));
    sara.email = QStringLiteral("sara@nilgoon.ir");
    sara.notes = QStringLiteral("پیش‌پرداخت را کارت به کارت می‌فرستد؛ فاکتور رسمی لازم دارد.");
    clientsRepoProvider().save(sara);
    // A long Latin company name beside the Persian ones, to show how the row copes with text that
    // may not fit.
    clientsRepoProvider().save(client(2, QStringLiteral("Omid Karimi"), QStringLiteral("+98 935 111 2233"),
                                      QStringLiteral("Karimi & Sons Trading Company International")));
    // A client with no name at all, so the list shows what such a card looks like.
    clientsRepoProvider().save(client(3, QString()));
    // std::pair deduces const char* for both titles although their lengths differ, so the two
    // entries have one type and the braces form a list.
    for (const auto& [n, title] : {std::pair{10, "طراحی هویت بصری"}, std::pair{11, "وب‌سایت فروشگاهی"}}) {
        Project p(testUuid(n));
        p.title = QString::fromUtf8(title);
        p.clientUuid = sara.uuid;
        projectsRepoProvider().save(p);
    }
    // 45,000,000 billed with 15,000,000 paid on it leaves 30,000,000, hence the partial status.
    invoicesRepoProvider().save(invoice(20, 1, 45000000, InvoiceStatus::partial));
    PaymentRecord first = payment(30, 15000000, 20);
    first.projectUuid = testUuid(10);
    paymentRecordsRepoProvider().save(first);
    // Paid by client 2 with no invoice, so the sheet2 pictures show an account in credit beside
    // client 1's debt.
    paymentRecordsRepoProvider().save(payment(31, 2500000, std::nullopt, 2));

    // Two languages, two themes and two sizes make eight rounds of four pictures: 32 files besides
    // the two of the empty page.
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        // A language is chosen on the settings tab: the page is opened again in it.
        if (find(QStringLiteral("clientsScreen"))) {
            ui_->key(Qt::Key_Escape);
            QTRY_VERIFY(!find(QStringLiteral("clientsScreen")));
            waitForNavigator();
        }
        Localization::instance().setLanguage(lang);
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            app().themeMode().setByName(theme);
            for (const auto& [size, w, h] :
                 {std::tuple{"wide", 1280, 860}, std::tuple{"narrow", 520, 900}}) {
                // For example "-wide-light-fa", which gives list-wide-light-fa.png.
                const QString suffix =
                    QStringLiteral("-%1-%2-%3").arg(QString::fromLatin1(size), theme, lang);
                ui_->window()->resize(w, h);
                // True in the first round of a language; the later rounds change theme and size
                // with the page left open.
                if (!find(QStringLiteral("clientsScreen"))) openClients();
                shot(QStringLiteral("list") + suffix);
                openSheet(1);
                shot(QStringLiteral("sheet") + suffix);
                // Edit closes the detail sheet too, so after the form is dismissed the list is in
                // front again for client 2.
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("clientDetailEdit")));
                QTRY_VERIFY(opened(QStringLiteral("clientFormSheet")));
                shot(QStringLiteral("form") + suffix);
                closeSheet(QStringLiteral("clientFormSheet"));
                openSheet(2);
                shot(QStringLiteral("sheet2") + suffix);
                closeSheet(QStringLiteral("clientDetailSheet"));
            }
        }
    }
}

QTEST_MAIN(TestClientsScreen)
#include "tst_clients_screen.moc"
