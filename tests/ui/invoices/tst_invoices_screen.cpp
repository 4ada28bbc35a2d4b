// The invoices tab and the invoice page in the real program, offscreen, driven through
// objectNames: an invoice of three lines written and saved, an overpaying payment, the surplus
// moved onto another invoice and the move undone from the payments section. Every QML warning
// fails the test. With ZELVANT_INVOICES_SHOTS=<dir> (run under xvfb-run) `screenshots` writes
// the tab, the new and the paid form and the transfer sheet, in fa and en, light and dark,
// narrow and wide.
#include "app_context.h"
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "finance_forms.h"
#include "invoice_form.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Takes one invoice through its life in the real screens and checks the money after each step.
// start() brings up the finance page's invoices, seed() fills the repositories, and the helpers
// open sheets, scroll the form and click. The steps of the main test build on each other: the
// saved invoice is paid too much, the surplus is moved to a seeded invoice, and the move is then
// undone. What the screen shows is compared with the form object and with the payment and invoice
// repositories. The QML plugin is a static one and is named here to be linked in.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Every seeded date is counted from this day, so the distances between dates stay the same
// whenever the test runs.
const QDate kToday(2025, 6, 15);
const qint64 kNow = QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch();

// Ten in the morning, offset days from kToday: day(-40) is 6 May 2025, and an invoice issued then
// with 30 days to pay is due on 5 June, ten days ago.
QDateTime day(int offset) {
    return QDateTime(kToday.addDays(offset), QTime(10, 0));
}

// A client with a retainer project and milestones, and two open invoices of another client.
void seed() {
    // The fixed ids are the handles for the rest of the file: 1 and 2 are the clients, 11 the
    // project, 12 its milestone, 21 and 22 the invoices. The screenshots add 30 and 40.
    Client a(testUuid(1));
    a.name = QStringLiteral("سارا رضایی");
    clientsRepoProvider().save(a);
    Client b(testUuid(2));
    b.name = QStringLiteral("Omid Karimi");
    clientsRepoProvider().save(b);
    Project p(testUuid(11));
    p.title = QStringLiteral("هویت بصری نیلگون");
    p.clientUuid = a.uuid;
    p.budgetType = BudgetType::retainer;
    p.monthlyFee = 12000000;
    projectsRepoProvider().save(p);
    Milestone m(testUuid(12));
    m.projectUuid = p.uuid;
    m.title = QStringLiteral("طراحی لوگو");
    m.amount = 8000000;
    milestonesRepoProvider().save(m);
    // The amounts decide the transfer test: 6,000,000 has room for a surplus of 2,000,000, while
    // 1,500,000 has not. The two numbers also make 1404-0003 the next one. Both tuples need the
    // same type for the loop's list, hence the qint64 around the amounts.
    for (const auto& [n, number, amount, offset] :
         {std::tuple{21, "1404-0001", qint64(6000000), -40}, std::tuple{22, "1404-0002", qint64(1500000), -12}}) {
        Invoice i(testUuid(n));
        i.number = QString::fromLatin1(number);
        i.clientUuid = b.uuid;
        i.items = {InvoiceItem{QStringLiteral("Landing page"), 1, amount}};
        i.status = InvoiceStatus::sent;
        i.issueDate = day(offset);
        i.dueDate = day(offset + 30);
        invoicesRepoProvider().save(i);
    }
}

}  // namespace

class TestInvoicesScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase({"js"}); }
    void init() {
        // Cleared before anything is built, so that only this test's warnings are counted.
        uitest::qmlProblems().clear();
        fx_ = std::make_unique<CoreFixture>(kNow, false);
    }
    void cleanup() {
        // The screen uses the fixture's store and goes first; the warnings are checked last to
        // include those of the teardown.
        ui_.reset();
        fx_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void writePayTransferUndo();
    void screenshots();

private:
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 1000});
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    // Finds a sheet whether or not it is fully open, so the tests wait for it to return null
    // before going on after a sheet closes.
    QObject* popup(const QString& name) const { return ui_->popup(name); }
    // Asks for more than popup(): the sheet must exist and report itself as opened. The tests wait
    // for this before they type, so that no key is sent to a sheet still on its way in.
    bool opened(const QString& name) const {
        QObject* sheet = popup(name);
        return sheet && sheet->property("opened").toBool();
    }
    // The form page once its push has settled.
    void waitForForm(bool existing) {
        // isNew() must be the opposite of existing, so a form of the wrong kind does not end the
        // wait. The page then has to reach x = 0 and come to rest, because a click during the push
        // would miss its target.
        QTRY_VERIFY(form() && form()->isNew() != existing);
        QTRY_COMPARE(find(QStringLiteral("invoiceFormScreen"))->x(), 0.0);
        QVERIFY(ui_->waitSettled(find(QStringLiteral("invoiceFormScreen"))));
    }
    // Null while no form page is there. The pointer belongs to the page, so it is fetched again
    // for each use and not kept across a Back or a Save.
    InvoiceForm* form() const {
        QQuickItem* page = find(QStringLiteral("invoiceFormScreen"));
        return page ? page->property("form").value<InvoiceForm*>() : nullptr;
    }
    // Scrolls the form so the item is inside the page, then clicks it.
    void clickInForm(const QString& name) {
        // Waits for visibility as well as existence, since an item can be built before it is
        // shown. The name goes into the failure message, as many steps share this helper.
        QTRY_VERIFY2(find(name) && find(name)->isVisible(), qPrintable(name));
        QQuickItem* flick = find(QStringLiteral("invoiceFormFlick"));
        QQuickItem* item = find(name);
        // A card above the item may still be sliding away; scroll once the page has settled.
        uitest::ScreenHarness::settle(item);
        // Measured in the flickable's content and not in the window, so the result does not depend
        // on how far the form is scrolled now.
        const QPointF at = item->mapToItem(flick->property("contentItem").value<QQuickItem*>(), QPointF(0, 0));
        // Never below zero: a form shorter than the view would give a negative end, and std::clamp
        // needs its lower bound not to exceed the upper one.
        const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        // Puts the item a third of the way down the view where the content allows it. With a view
        // of 900, content of 1500 and an item at 1200, the target is 900 but the end is 600, so it
        // stops at 600.
        flick->setProperty("contentY", std::clamp<qreal>(at.y() - flick->height() / 3, 0, maxY));
        uitest::ScreenHarness::settle(item);
        ui_->click(item);
    }
    void addLine(const QString& title, const QString& qty, const QString& price) {
        // The empty list has its own add button. Once a line exists, adding goes through the
        // section header, whose action is invoked directly instead of being clicked.
        if (form()->itemCount() == 0) {
            clickInForm(QStringLiteral("invoiceAddItemEmpty"));
        } else {
            QMetaObject::invokeMethod(find(QStringLiteral("invoiceItemsHeader")), "action");
        }
        QTRY_VERIFY(opened(QStringLiteral("invoiceItemSheet")));
        QTRY_VERIFY(find(QStringLiteral("invoiceItemTitle"))->hasActiveFocus());
        ui_->typeText(title);
        find(QStringLiteral("invoiceItemQty"))->forceActiveFocus();
        // Selects what the quantity field holds, so that the typed number replaces it instead of
        // being added to it.
        ui_->key(Qt::Key_A, Qt::ControlModifier);
        ui_->typeText(qty);
        find(QStringLiteral("invoiceItemPrice"))->forceActiveFocus();
        ui_->typeText(price);
        QVERIFY(ui_->clickWhenSettled(QStringLiteral("invoiceItemAdd")));
        // The sheet has to be gone before the helper returns; the next line would otherwise find
        // the old one.
        QTRY_VERIFY(!popup(QStringLiteral("invoiceItemSheet")));
    }

    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

void TestInvoicesScreen::start(const QString& language, QSize size) {
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startSignedIn(fx_->store(), language, size));
    // Goes to the finance page's invoices and returns once that tab has been built.
    app().homeTab().setTab(3);
    app().homeNav().toFinance(0);
    QTRY_VERIFY(find(QStringLiteral("financeInvoicesTab")));
}

void TestInvoicesScreen::writePayTransferUndo() {
    start();
    // Filled after the screen is up, so the wait below also shows that an open list follows the
    // repository.
    seed();
    QTRY_VERIFY(find(QStringLiteral("invoice-") + testUuid(22)));

    // A new invoice: the next number, three lines, a client.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("financeAdd")));
    waitForForm(false);
    QCOMPARE(form()->number(), QStringLiteral("1404-0003"));
    QVERIFY(find(QStringLiteral("invoicePaymentsAfterSave")));
    // 3,000,000 + 2 × 500,000 + 1,000,000 = 5,000,000, with one quantity above one so that a total
    // without quantities would differ.
    addLine(QStringLiteral("Logo"), QStringLiteral("1"), QStringLiteral("3000000"));
    addLine(QStringLiteral("Business cards"), QStringLiteral("2"), QStringLiteral("500000"));
    addLine(QStringLiteral("Brand book"), QStringLiteral("1"), QStringLiteral("1000000"));
    QCOMPARE(form()->itemCount(), 3);
    QCOMPARE(form()->totalText(), QStringLiteral("5,000,000 toman"));
    // Client and status are set on the form object; choosing them on the screen is not part of
    // this test.
    form()->setClientUuid(testUuid(1));
    form()->setStatus(QStringLiteral("sent"));
    clickInForm(QStringLiteral("invoiceSave"));
    QTRY_VERIFY(!find(QStringLiteral("invoiceFormScreen")));
    std::shared_ptr<const Invoice> saved;
    // The new invoice's id is not known beforehand, so it is found by its number.
    for (const Invoice& i : *invoicesRepoProvider().items())
        if (i.number == QLatin1String("1404-0003")) saved = invoicesRepoProvider().byUuid(i.uuid);
    QVERIFY(saved);
    QCOMPARE(saved->items.size(), 3);
    // Only the client's id was set, so the name must have been filled in from it.
    QCOMPARE(saved->clientName, QStringLiteral("سارا رضایی"));
    const QString uuid = saved->uuid;

    // Reopened from its card; an overpaying payment shows the surplus card.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("invoice-") + uuid));
    waitForForm(true);
    QVERIFY(!find(QStringLiteral("invoiceSurplusCard")));
    clickInForm(QStringLiteral("invoiceAddPaymentEmpty"));
    QTRY_VERIFY(opened(QStringLiteral("incomeFormSheet")));
    QTRY_VERIFY(find(QStringLiteral("incomeAmount"))->hasActiveFocus());
    // 7,000,000 against a total of 5,000,000 leaves a surplus of 2,000,000 and makes the invoice
    // paid.
    ui_->typeText(QStringLiteral("7000000"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("incomeSave")));
    QTRY_VERIFY(!popup(QStringLiteral("incomeFormSheet")));
    QTRY_VERIFY(find(QStringLiteral("invoiceSurplusCard")));
    QCOMPARE(form()->status(), QStringLiteral("paid"));
    QCOMPARE(find(QStringLiteral("invoiceSurplusBody"))->property("text").toString(),
             tr_(QStringLiteral("finance.surplus_body"), {{QStringLiteral("amount"), QStringLiteral("2,000,000 toman")}}));

    // The transfer sheet offers only the invoice able to take 2,000,000.
    clickInForm(QStringLiteral("invoiceTransferAction"));
    QTRY_VERIFY(opened(QStringLiteral("surplusTransferSheet")));
    QTRY_VERIFY(find(QStringLiteral("transferTarget-") + testUuid(21)));
    QVERIFY(!find(QStringLiteral("transferTarget-") + testUuid(22)));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("transferTarget-") + testUuid(21)));
    QTRY_VERIFY(!popup(QStringLiteral("surplusTransferSheet")));
    QTRY_VERIFY(!find(QStringLiteral("invoiceSurplusCard")));
    // The move leaves the two sums at 9,000,000 less the 2,000,000 that changed hands: this
    // invoice goes from 7,000,000 to 5,000,000, and the other from nothing to 2,000,000. That is
    // less than its 6,000,000, hence partial.
    QCOMPARE(Finance::received(*paymentRecordsRepoProvider().items(), uuid), qint64(5000000));
    QCOMPARE(Finance::received(*paymentRecordsRepoProvider().items(), testUuid(21)), qint64(2000000));
    QCOMPARE(invoicesRepoProvider().byUuid(testUuid(21))->status, InvoiceStatus::partial);

    // Undone from the outgoing half in the payments section: the surplus is back.
    QString outHalf;
    // Both the typed payment and the outgoing half belong to this invoice; isTransfer() tells them
    // apart.
    for (const PaymentRecord& p : *paymentRecordsRepoProvider().items())
        if (p.invoiceUuid == uuid && p.isTransfer()) outHalf = p.uuid;
    QVERIFY(!outHalf.isEmpty());
    clickInForm(QStringLiteral("invoicePayment-") + outHalf);
    QTRY_VERIFY(find(QStringLiteral("confirmAction")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(find(QStringLiteral("invoiceSurplusCard")));
    QVERIFY(!find(QStringLiteral("invoicePayment-") + outHalf));
    // Undoing from one half has to remove the other as well, so the receiving invoice is back at
    // nothing.
    QCOMPARE(Finance::received(*paymentRecordsRepoProvider().items(), testUuid(21)), qint64(0));
    // With no payment left, settling again leaves a partly paid invoice as it was.
    QCOMPARE(invoicesRepoProvider().byUuid(testUuid(21))->status, InvoiceStatus::partial);
    QCOMPARE(invoicesRepoProvider().byUuid(uuid)->status, InvoiceStatus::paid);
}

void TestInvoicesScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_INVOICES_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_INVOICES_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        // The first round uses the fixture from init(). Later ones drop the screen first and then
        // take a new store, so that each language starts from the same seed.
        if (ui_) {
            ui_.reset();
            fx_ = std::make_unique<CoreFixture>(kNow, false);
        }
        start(lang, {1280, 900});
        seed();
        // A paid invoice with an overpayment, for the existing form.
        Invoice paid(testUuid(30));
        paid.number = QStringLiteral("1404-0003");
        paid.clientUuid = testUuid(1);
        paid.projectUuid = testUuid(11);
        paid.items = {InvoiceItem{QStringLiteral("طراحی لوگو"), 1, 8000000},
                      InvoiceItem{QStringLiteral("کارت ویزیت"), 2, 1500000}};
        // 8,000,000 + 2 × 1,500,000 − 1,000,000 = 10,000,000. The payment of 12,000,000 leaves
        // 2,000,000 over, and without a surplus there would be no transfer button to click below.
        paid.discount = 1000000;
        paid.status = InvoiceStatus::sent;
        paid.issueDate = day(-5);
        invoicesRepoProvider().save(paid);
        PaymentRecord p(testUuid(40));
        p.amount = 12000000;
        p.date = day(-1);
        p.invoiceUuid = paid.uuid;
        p.note = QStringLiteral("کارت به کارت");
        paymentRecordsRepoProvider().save(p);
        // Runs after both records are saved, since it works from the two repositories. The invoice
        // is saved as sent and gets its final status here, not by hand.
        Finance::resettle(paymentRecordsRepoProvider(), invoicesRepoProvider(), paid.uuid);

        // The pause gives movement time to end; a failed save fails the test.
        const auto shot = [&](const QString& name) {
            QTest::qWait(350);
            QVERIFY(ui_->window()->grabWindow().save(dir + u'/' + name + QStringLiteral(".png")));
        };
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            app().themeMode().setByName(theme);
            for (const auto& [size, w, h] : {std::tuple{"wide", 1280, 900}, std::tuple{"narrow", 480, 900}}) {
                const QString suffix = QStringLiteral("-%1-%2-%3").arg(QString::fromLatin1(size), theme, lang);
                // Size and theme change on the running window, so the store is filled once for
                // each language.
                ui_->window()->resize(w, h);
                QTRY_VERIFY(find(QStringLiteral("financeInvoicesTab")));
                shot(QStringLiteral("tab") + suffix);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("financeAdd")));
                waitForForm(false);
                form()->setProjectUuid(testUuid(11));
                form()->applyQuickAdd(0);
                shot(QStringLiteral("form-new") + suffix);
                // Left with Back and not with Save, so the list is the same for the next size and
                // theme.
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("invoiceFormBack")));
                QTRY_VERIFY(!find(QStringLiteral("invoiceFormScreen")));
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("invoice-") + paid.uuid));
                waitForForm(true);
                shot(QStringLiteral("form-existing") + suffix);
                clickInForm(QStringLiteral("invoiceTransferAction"));
                QTRY_VERIFY(opened(QStringLiteral("surplusTransferSheet")));
                shot(QStringLiteral("transfer") + suffix);
                // Closed without a choice: the surplus has to stay for the rounds that follow.
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!popup(QStringLiteral("surplusTransferSheet")));
                QQuickItem* flick = find(QStringLiteral("invoiceFormFlick"));
                // Scrolls to the very end for the payments section, or stays at zero when the
                // whole form fits.
                flick->setProperty("contentY", std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height()));
                shot(QStringLiteral("form-payments") + suffix);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("invoiceFormBack")));
                QTRY_VERIFY(!find(QStringLiteral("invoiceFormScreen")));
            }
        }
    }
}

QTEST_MAIN(TestInvoicesScreen)
#include "tst_invoices_screen.moc"
