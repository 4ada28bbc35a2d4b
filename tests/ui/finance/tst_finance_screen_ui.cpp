// The finance tab in the real program, offscreen, driven through objectNames: an income
// recorded against an invoice settles it, the status filter narrows the incomes, both exports
// write their files, tab requests switch tabs. Every QML warning fails the test. With
// ZELVANT_FINANCE_SHOTS=<dir> (run under xvfb-run) `screenshots` writes the five tabs, the chart
// with a month selected, the forms and both exports' first pages (the PDFs are kept beside the
// PNGs for pdftoppm), in fa and en, light and dark, narrow and wide.
#include "app_context.h"
#include "finance/finance_filter.h"
#include "finance/surplus_transfer.h"
#include "finance_forms.h"
#include "finance_lists.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The QML module is linked in statically, so its plugin has to be named here; without that the
// linker may drop it and the QML types would not be registered.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// The one fixed date that every test date is counted from, so due and overdue do not depend on the
// day the tests run.
const QDate kToday(2025, 6, 15);
// Noon of that day, handed to the fixture as its clock. Since day() gives ten in the morning, even
// day(0) lies two hours in the past.
const qint64 kNow = QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch();

// Negative offsets go back in time: day(-12) is 3 June 2025 at 10:00.
QDateTime day(int offset) {
    return QDateTime(kToday.addDays(offset), QTime(10, 0));
}

// Answers the program's file questions at once, with no window: opening counts as cancelled,
// saving goes into the chosen folder, replacing is agreed to, and showing a finished document does
// nothing.
class SavingDialogs : public FileDialogs {
public:
    QString folder;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return std::nullopt; }
    // Keeps the name the program proposes, so exportBothFormats can check that name by looking for
    // the file on disk.
    QCoro::Task<std::optional<QString>> chooseSavePath(QString name) override {
        std::optional<QString> path(folder + QLatin1Char('/') + name);
        co_return path;
    }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString&) override {}
};

// A single line with a count of 1 makes the invoice total equal to amount. No due date is set
// here, so a test that needs an overdue invoice has to add one itself.
Invoice invoice(int n, qint64 amount, InvoiceStatus status = InvoiceStatus::sent) {
    Invoice i(testUuid(n));
    i.number = QStringLiteral("INV-%1").arg(n);
    i.items = {InvoiceItem{QStringLiteral("work"), 1, amount}};
    i.status = status;
    i.issueDate = day(-20);
    return i;
}

// invoiceN is the number once given to invoice(), not a uuid: both go through testUuid, so
// payment(10, 200000, day(-1), 5) belongs to invoice(5, ...). Left out, the income stands alone.
PaymentRecord payment(int n, qint64 amount, const QDateTime& date, std::optional<int> invoiceN = {}) {
    PaymentRecord p(testUuid(n));
    p.amount = amount;
    p.date = date;
    if (invoiceN) p.invoiceUuid = testUuid(*invoiceN);
    return p;
}

// A small studio's books: two clients, three projects, invoices open and overdue, incomes over
// six months with a surplus transfer, and expenses.
void seed() {
    // Numbers given to testUuid must not collide within a kind: clients take 1 and 2, projects 11
    // and 12, invoices 21 to 23, and incomes and expenses count on from 100. The function must
    // stay void because QVERIFY leaves it with a plain return.
    Client a(testUuid(1));
    a.name = QStringLiteral("سارا رضایی");
    a.phone = QStringLiteral("09121234567");
    clientsRepoProvider().save(a);
    Client b(testUuid(2));
    b.name = QStringLiteral("Omid Karimi");
    clientsRepoProvider().save(b);
    Project p1(testUuid(11));
    p1.title = QStringLiteral("هویت بصری نیلگون");
    p1.clientUuid = a.uuid;
    projectsRepoProvider().save(p1);
    Project p2(testUuid(12));
    p2.title = QStringLiteral("Online shop");
    p2.clientUuid = b.uuid;
    projectsRepoProvider().save(p2);

    Invoice i1 = invoice(21, 45000000);
    i1.clientUuid = a.uuid;
    i1.projectUuid = p1.uuid;
    // Due twelve days before kToday and still only sent, which makes this the overdue one.
    i1.dueDate = day(-12);
    invoicesRepoProvider().save(i1);
    // The status is set by hand; the 7000000 saved further down for invoice 22 is what backs it,
    // leaving 11000000 of 18000000 open.
    Invoice i2 = invoice(22, 18000000, InvoiceStatus::partial);
    i2.clientUuid = b.uuid;
    i2.projectUuid = p2.uuid;
    i2.dueDate = day(9);
    invoicesRepoProvider().save(i2);
    Invoice i3 = invoice(23, 6000000);
    // A client known by name only, with no client record and no project behind the invoice.
    i3.clientName = QStringLiteral("کافه دنج");
    invoicesRepoProvider().save(i3);

    // Shared by incomes and expenses: the loop uses 100 to 105, the two invoice payments 106 and
    // 107, the expenses 108 to 110.
    int n = 100;
    const QList<std::pair<int, qint64>> incomes = {{-150, 12000000}, {-120, 8500000}, {-95, 22000000},
                                                   {-60, 4500000},   {-33, 15000000}, {-2, 9000000}};
    for (const auto& [offset, amount] : incomes) {
        PaymentRecord p = payment(n++, amount, day(offset));
        // A negative odd offset gives -1, which still counts as true: -95 and -33 go to p1, the
        // four even offsets to p2.
        p.projectUuid = offset % 2 ? p1.uuid : p2.uuid;
        // n has already moved on here, so it runs from 101 to 106 and the methods come out as 1,
        // 2, 3, 4, 0, 1.
        p.method = PayMethod(n % 5);
        if (offset == -2) p.note = QStringLiteral("پیش‌پرداخت مرحلهٔ دوم");
        paymentRecordsRepoProvider().save(p);
    }
    paymentRecordsRepoProvider().save(payment(n++, 7000000, day(-4), 22));
    // The café paid a million too much; it went onto Sara's invoice.
    paymentRecordsRepoProvider().save(payment(n++, 7000000, day(-8), 23));
    // Both invoices and the overpayment must be saved before this, since the invoices are read
    // back and dereferenced. Invoice 23 asks 6000000 and got 7000000, so exactly 1000000 can move
    // to invoice 21.
    QVERIFY(Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(), 1000000,
                                     *invoicesRepoProvider().byUuid(testUuid(23)),
                                     *invoicesRepoProvider().byUuid(testUuid(21))));
    const QList<std::tuple<int, qint64, ExpenseCategory, const char*>> spent = {
        {-1, 2400000, ExpenseCategory::software, "اشتراک فیگما"},
        {-6, 850000, ExpenseCategory::transport, ""},
        {-40, 12000000, ExpenseCategory::hardware, "Monitor"}};
    for (const auto& [offset, amount, category, note] : spent) {
        Expense e(testUuid(n++));
        e.amount = amount;
        e.date = day(offset);
        e.category = category;
        // The notes are UTF-8 literals held as const char*, so they are decoded explicitly.
        e.note = QString::fromUtf8(note);
        if (offset == -1) e.projectUuid = p1.uuid;
        expensesRepoProvider().save(e);
    }
}

}  // namespace

// Each test runs between init() and cleanup() with a fixture of its own, and has to call start()
// before it touches a repository, because that is what opens the store.
class TestFinanceScreenUi : public QObject {
    Q_OBJECT

private slots:
    // Not "zelvant": the sync engine tries the (absent) server after every change and says so.
    void initTestCase() { uitest::ScreenHarness::setUpTestCase({"js"}); }
    void init();
    void cleanup();

    void incomeSettlesItsInvoice();
    void statusFilterNarrowsIncomes();
    void exportBothFormats_data();
    void exportBothFormats();
    void tabRequests();
    void expensesByKeyAndTheNoMatchState();
    void screenshots();

private:
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 900});
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    QObject* popup(const QString& name) const { return ui_->popup(name); }
    // A sheet that does not exist yet counts as not opened, so QTRY_VERIFY can poll this from the
    // moment of the click.
    bool opened(const QString& name) const {
        QObject* sheet = popup(name);
        return sheet && sheet->property("opened").toBool();
    }
    // Asks for the tab by the program's own navigation and waits until the tab bar agrees. The
    // finance screen must already be there, as the result of find() is used unchecked. Tabs run
    // from 0 to 4: invoices, incomes, expenses, summary, ledger.
    void showTab(int tab) {
        app().homeNav().toFinance(tab);
        QTRY_COMPARE(find(QStringLiteral("financeScreen"))
                         ->property("tabs").value<QObject*>()->property("current").toInt(),
                     tab);
        // A matching index does not mean the new page is complete, so the event loop gets a little
        // longer.
        QTest::qWait(50);
    }

    // Declared before ui_ so that it outlives it: the harness runs on this fixture's store.
    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
    // Shared with the program through setFileDialogs; the test keeps its own pointer so it can
    // change the folder later, as screenshots does.
    std::shared_ptr<SavingDialogs> dialogs_;
    // One folder for the whole run, not one per test, so files written by an earlier test or data
    // row are still there.
    QTemporaryDir dir_;
};

void TestFinanceScreenUi::init() {
    uitest::qmlProblems().clear();
    fx_ = std::make_unique<CoreFixture>(kNow, false);
    dialogs_ = std::make_shared<SavingDialogs>();
    dialogs_->folder = dir_.path();
    setFileDialogs(dialogs_);
}

void TestFinanceScreenUi::cleanup() {
    // The screen goes first, while the store and dialogs it uses still exist. The check for QML
    // warnings comes last, so it also sees those raised during teardown and a failure cannot skip
    // the steps before it.
    ui_.reset();
    setFileDialogs(nullptr);
    fx_.reset();
    QVERIFY_NO_QML_PROBLEMS();
}

void TestFinanceScreenUi::start(const QString& language, QSize size) {
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startSignedIn(fx_->store(), language, size));
    // This 3 is the finance entry of the home screen, not a tab inside finance.
    app().homeTab().setTab(3);
    QTRY_VERIFY(find(QStringLiteral("financeScreen")));
}

// The add button on the incomes tab, an amount typed, the invoice chosen: the invoice is paid.
void TestFinanceScreenUi::incomeSettlesItsInvoice() {
    start();
    invoicesRepoProvider().save(invoice(5, 1200000));
    showTab(1);
    QVERIFY(find(QStringLiteral("incomesEmpty")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("financeAdd")));
    QTRY_VERIFY(opened(QStringLiteral("incomeFormSheet")));
    QQuickItem* amount = find(QStringLiteral("incomeAmount"));
    QVERIFY(amount);
    // Typed keys go to whatever has the focus, so typing any earlier could lose digits.
    QTRY_VERIFY(amount->hasActiveFocus());
    ui_->typeText(QStringLiteral("1200000"));
    QCOMPARE(amount->property("text").toString(), QStringLiteral("1,200,000"));
    auto* form = popup(QStringLiteral("incomeFormSheet"))->property("form").value<IncomeForm*>();
    QVERIFY(form);
    // The field shows grouped text while the form holds the bare number. It is a double, and
    // QCOMPARE wants both sides of one type, hence the decimal point.
    QCOMPARE(form->amount(), 1200000.0);
    // Set on the form object directly; the invoice picker itself is not exercised here.
    form->setInvoiceUuid(testUuid(5));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("incomeSave")));
    QTRY_VERIFY(!popup(QStringLiteral("incomeFormSheet")));
    QCOMPARE(invoicesRepoProvider().byUuid(testUuid(5))->status, InvoiceStatus::paid);
    QCOMPARE(paymentRecordsRepoProvider().items()->size(), 1);
    // The form made this uuid, so it has to be read back before the tile can be found by name.
    const QString uuid = paymentRecordsRepoProvider().items()->items()[0].uuid;
    QTRY_VERIFY(find(QStringLiteral("income-") + uuid));
    QVERIFY(!find(QStringLiteral("incomesEmpty")));

    // Removing it again (long press, confirmed): the invoice keeps its status, no payment left.
    QQuickItem* tile = find(QStringLiteral("income-") + uuid);
    // Raises the tile's signal directly instead of holding a pointer down for the real length of
    // time.
    QMetaObject::invokeMethod(tile, "longPressed");
    QTRY_VERIFY(find(QStringLiteral("confirmAction")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!find(QStringLiteral("income-") + uuid));
    QCOMPARE(invoicesRepoProvider().byUuid(testUuid(5))->status, InvoiceStatus::paid);
    QTRY_VERIFY(find(QStringLiteral("incomesEmpty")));
}

void TestFinanceScreenUi::statusFilterNarrowsIncomes() {
    start();
    Invoice late = invoice(5, 1000000);
    // Of the three incomes only number 10 may survive the overdue filter: its invoice was due on
    // 12 June, invoice 6 has no due date, and income 12 has no invoice at all.
    late.dueDate = day(-3);
    invoicesRepoProvider().save(late);
    invoicesRepoProvider().save(invoice(6, 1000000));
    paymentRecordsRepoProvider().save(payment(10, 200000, day(-1), 5));
    paymentRecordsRepoProvider().save(payment(11, 300000, day(-1), 6));
    paymentRecordsRepoProvider().save(payment(12, 400000, day(-1)));
    showTab(1);
    for (int n : {10, 11, 12}) QTRY_VERIFY(find(QStringLiteral("income-") + testUuid(n)));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("filterHeader")));
    // The card clips its body while it opens: the chip is tapped once it has stopped moving.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("financeStatus-overdue")));
    QTRY_VERIFY(!find(QStringLiteral("income-") + testUuid(11)));
    QVERIFY(find(QStringLiteral("income-") + testUuid(10)));
    QVERIFY(!find(QStringLiteral("income-") + testUuid(12)));
    QCOMPARE(app().financeFilter().value().activeCount(), 1);
    // The same filter on the expenses tab, whose empty state says the filter hides nothing there.
    showTab(2);
    // No expense is stored in this test, so the plain empty state is right even with a filter on;
    // expensesNoMatch is for expenses that exist but are hidden.
    QTRY_VERIFY(find(QStringLiteral("expensesEmpty")));
    // Cleared from the card's header.
    showTab(1);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("filterClear")));
    QTRY_VERIFY(find(QStringLiteral("income-") + testUuid(11)));
    QCOMPARE(app().financeFilter().value().activeCount(), 0);
}

void TestFinanceScreenUi::exportBothFormats_data() {
    // The tab index to show, the objectName of the format button to press, and the file name the
    // program is expected to propose.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::newRow("incomes csv") << 1 << "exportCsvButton" << "incomes.csv";
    QTest::newRow("incomes pdf") << 1 << "exportPdfButton" << "incomes.pdf";
    QTest::newRow("expenses csv") << 2 << "exportCsvButton" << "expenses.csv";
    QTest::newRow("expenses pdf") << 2 << "exportPdfButton" << "expenses.pdf";
}

void TestFinanceScreenUi::exportBothFormats() {
    QFETCH(int, tab);
    QFETCH(QString, button);
    QFETCH(QString, file);
    start(QStringLiteral("en"), {520, 1100});  // opens the store
    seed();
    showTab(tab);
    // A leftover file of the same name would satisfy the wait for its existence before anything
    // was exported.
    QFile::remove(dir_.path() + u'/' + file);
    QQuickItem* totals = find(tab == 1 ? QStringLiteral("incomesTotals") : QStringLiteral("expensesTotals"));
    QVERIFY(totals);
    // Looked up inside this tab's totals card, so the click cannot land on an export button
    // elsewhere.
    ui_->click(uitest::findItem(totals, QStringLiteral("totalsExport")));
    QTRY_VERIFY(opened(QStringLiteral("exportFormatSheet")));
    QVERIFY(ui_->clickWhenSettled(button));
    const QString path = dir_.path() + u'/' + file;
    QTRY_VERIFY(QFile::exists(path));
    QFile saved(path);
    // A file exists from the moment it is created, before its content is written, so the size is
    // waited for as well.
    QTRY_VERIFY(saved.size() > 0);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    if (file.endsWith(QLatin1String(".csv"))) {
        const QString text = QString::fromUtf8(bytes);
        // The byte order mark is checked on the raw bytes because fromUtf8 drops it while
        // decoding.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        if (tab == 1) {
            QVERIFY(text.contains(tr_("finance.incomes_pdf_title")));
            QVERIFY(text.contains(QStringLiteral("Online shop")));
            // The amount closes its row as bare digits without grouping, and rows end in CRLF. The
            // payment on invoice 22 supplies this one.
            QVERIFY(text.contains(QStringLiteral(",7000000\r\n")));
        } else {
            QVERIFY(text.contains(tr_("finance.summary_section")));
            QVERIFY(text.contains(tr_("finance.category_hardware")));
        }
    } else {
        QVERIFY(bytes.startsWith("%PDF"));
    }
}

void TestFinanceScreenUi::tabRequests() {
    start();
    QQuickItem* page = find(QStringLiteral("financeScreen"));
    QObject* tabs = page->property("tabs").value<QObject*>();
    // Starts from another home tab, so the request has to bring finance to the front as well as
    // pick the tab inside it.
    app().homeTab().setTab(0);
    app().homeNav().toFinance(3);
    QTRY_VERIFY(find(QStringLiteral("summaryTab")));
    QCOMPARE(app().homeTab().tab(), 3);
    // The summary tab has nothing to add, so the add button must go away.
    QTRY_VERIFY(!find(QStringLiteral("financeAdd")));
    // There is no tab 7: the screen stays on 3, and the request is still used up, so it cannot
    // take effect later.
    app().homeNav().toFinance(7);
    QCOMPARE(tabs->property("current").toInt(), 3);
    QVERIFY(!app().financeTabRequest().value());
    // The tab bar follows and switches too.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("financeTab-2")));
    QTRY_COMPARE(tabs->property("current").toInt(), 2);
    QTRY_VERIFY(find(QStringLiteral("financeAdd")));
    QVERIFY(find(QStringLiteral("expensesEmpty")));
}

// From the search field: Down to the rows, Enter opens the current expense, Delete removes it
// with an undo. A filter that hides every expense shows the no-match state (not the empty one),
// whose button clears the filter.
void TestFinanceScreenUi::expensesByKeyAndTheNoMatchState() {
    start();
    Expense e(testUuid(30));
    e.amount = 450000;
    e.date = day(-1);
    expensesRepoProvider().save(e);
    showTab(2);
    const QString row = QStringLiteral("expense-") + e.uuid;
    QTRY_VERIFY(find(row));
    // The click gives the search field the focus, which is where the Down key has to start from.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("expensesSearch")));
    ui_->key(Qt::Key_Down);
    QTRY_VERIFY(find(QStringLiteral("expensesList"))->hasActiveFocus());
    ui_->key(Qt::Key_Return);
    QTRY_VERIFY(opened(QStringLiteral("expenseFormSheet")));
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!popup(QStringLiteral("expenseFormSheet")));
    // Closing the form must hand the focus back to the list, or the Delete key below would not
    // reach the row.
    QTRY_VERIFY(find(QStringLiteral("expensesList"))->hasActiveFocus());
    ui_->key(Qt::Key_Delete);
    QTRY_VERIFY(!expensesRepoProvider().byUuid(e.uuid));
    QTRY_VERIFY(find(QStringLiteral("toastAction")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("toastAction")));
    // Undo brings the expense back under the same uuid, so the row is found by its old name.
    QTRY_VERIFY(expensesRepoProvider().byUuid(e.uuid));
    QTRY_VERIFY(find(row));

    app().financeFilter().setPeriod(FinancePeriod::custom);
    // The range ends on 16 May and the only expense is from 14 June, so everything is hidden
    // although an expense exists.
    app().financeFilter().setCustomEnd(kToday.addDays(-30));
    QTRY_VERIFY(find(QStringLiteral("expensesNoMatch")));
    QVERIFY(!find(QStringLiteral("expensesEmpty")));
    QVERIFY(!find(row));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("emptyStateAction")));
    QTRY_VERIFY(find(row));
    QCOMPARE(app().financeFilter().activeCount(), 0);
}

void TestFinanceScreenUi::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_FINANCE_SHOTS");
    // QSKIP returns from the test, so an ordinary run builds no screen and writes nothing.
    if (dir.isEmpty()) QSKIP("set ZELVANT_FINANCE_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    // Sends the exported PDFs to the same folder as the pictures.
    dialogs_->folder = dir;
    start(QStringLiteral("fa"), {1280, 860});
    seed();
    // Lets the event loop run before grabbing, so that pending layout and repainting reach the
    // picture.
    const auto shot = [&](const QString& name) {
        QTest::qWait(350);
        QVERIFY(ui_->window()->grabWindow().save(dir + u'/' + name + QStringLiteral(".png")));
    };
    const QStringList tabNames = {"invoices", "incomes", "expenses", "summary", "ledger"};
    // One screen and one set of books serve all passes; only language, theme and size change. Each
    // of the eight combinations gives nine pictures, 72 in all, so every step below must undo what
    // it opened.
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        Localization::instance().setLanguage(lang);
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            app().themeMode().setByName(theme);
            for (const auto& [size, w, h] : {std::tuple{"wide", 1280, 860}, std::tuple{"narrow", 480, 900}}) {
                // For example "-wide-light-fa", which makes the first picture
                // invoices-wide-light-fa.png.
                const QString suffix = QStringLiteral("-%1-%2-%3").arg(QString::fromLatin1(size), theme, lang);
                ui_->window()->resize(w, h);
                app().homeTab().setTab(3);
                QTRY_VERIFY(find(QStringLiteral("financeScreen")));
                for (int t = 0; t < 5; ++t) {
                    showTab(t);
                    shot(tabNames[t] + suffix);
                }
                showTab(3);
                QQuickItem* chart = find(QStringLiteral("chartColumn-4"));
                QVERIFY(chart);
                // The chart sits below the fold of a wide window.
                uitest::ScreenHarness::reveal(chart);
                uitest::ScreenHarness::settle(chart);
                ui_->click(chart);
                shot(QStringLiteral("chart-selected") + suffix);
                // Drops the selected month, so the next pass photographs the summary tab without
                // it.
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("chartClear")));
                showTab(1);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("filterHeader")));
                shot(QStringLiteral("filter") + suffix);
                // The second click folds the filter card again; left open, the next pass would
                // close it instead of opening it.
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("filterHeader")));
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("financeAdd")));
                QTRY_VERIFY(opened(QStringLiteral("incomeFormSheet")));
                shot(QStringLiteral("income-form") + suffix);
                // Leaves the form without saving, so the books stay the same for all pictures.
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!popup(QStringLiteral("incomeFormSheet")));
                showTab(2);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("financeAdd")));
                QTRY_VERIFY(opened(QStringLiteral("expenseFormSheet")));
                shot(QStringLiteral("expense-form") + suffix);
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!popup(QStringLiteral("expenseFormSheet")));
            }
        }
        // Both exports in this language, kept for pdftoppm.
        for (int t : {1, 2}) {
            showTab(t);
            QQuickItem* totals = find(t == 1 ? QStringLiteral("incomesTotals") : QStringLiteral("expensesTotals"));
            QVERIFY(totals);
            ui_->click(uitest::findItem(totals, QStringLiteral("totalsExport")));
            QTRY_VERIFY(opened(QStringLiteral("exportFormatSheet")));
            QVERIFY(ui_->clickWhenSettled(QStringLiteral("exportPdfButton")));
            QTRY_VERIFY(!popup(QStringLiteral("exportFormatSheet")));
            // The sheet closing does not prove that the file is complete, so there is a pause
            // before the renaming below.
            QTest::qWait(500);
        }
        // Both languages export under the same names, so each pass adds its prefix, as in
        // fa-incomes.pdf, before the next could overwrite them. Files that already carry a prefix
        // are left alone, which keeps the fa ones intact during the en pass.
        const QStringList pdfs = QDir(dir).entryList({QStringLiteral("*.pdf")});
        for (const QString& f : pdfs)
            if (!f.startsWith(QLatin1String("en-")) && !f.startsWith(QLatin1String("fa-")))
                QFile::rename(dir + u'/' + f, dir + u'/' + lang + u'-' + f);
    }
}

// Supplies main() and runs the private slots. The moc file is included after it because the
// Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestFinanceScreenUi)
#include "tst_finance_screen_ui.moc"
