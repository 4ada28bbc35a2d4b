// The finance screen's models, forms, exports and filter over a real store in a temporary
// folder, with the clock stood still on 25 Khordad 1404 (15 June 2025).
#include "app_context.h"
#include "finance/finance_filter.h"
#include "finance/finance_rules.h"
#include "finance/finance_summary.h"
#include "finance/surplus_transfer.h"
#include "finance_actions.h"
#include "finance_exports.h"
#include "finance_filter_bar_model.h"
#include "finance_forms.h"
#include "finance_lists.h"
#include "finance_summary_model.h"
#include "finance_tabs.h"
#include "nav/home_nav.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/messaging.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// The Jalali month 1404/3 (Khordad) runs from 22 May to 21 June 2025.
const QDate kToday(2025, 6, 15);
// Noon lies after the default 10:00 of day(), so day(0) is today but not in the future.
const qint64 kNow = QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch();

// Local time, counted in days from kToday: day(-20) is 26 May 2025, still within Khordad. Due
// dates pass hour 0.
QDateTime day(int offset, int hour = 10) {
    return QDateTime(kToday.addDays(offset), QTime(hour, 0));
}

// n becomes the uuid through testUuid(), so tests can name a record by its number. Numbers need to
// differ only within one kind of record; a project and an invoice may both be 2.
Client client(int n, const QString& name, const QString& phone = {}) {
    Client c(testUuid(n));
    c.name = name;
    c.phone = phone;
    return c;
}

// Without clientN the project belongs to nobody, which makes a filter by client hide its records.
Project project(int n, const QString& title, std::optional<int> clientN = std::nullopt) {
    Project p(testUuid(n));
    p.title = title;
    if (clientN) p.clientUuid = testUuid(*clientN);
    return p;
}

// One line of `amount`, status sent unless told.
Invoice invoice(int n, qint64 amount, InvoiceStatus status = InvoiceStatus::sent) {
    // No due date is set, so such an invoice is not shown overdue by date until a test gives it
    // one.
    Invoice i(testUuid(n));
    i.number = QStringLiteral("INV-%1").arg(n);
    i.items = {InvoiceItem{QStringLiteral("work"), 1, amount}};
    i.status = status;
    i.issueDate = day(-20);
    return i;
}

// Without invoiceN the income stands alone: it counts in the income totals but settles nothing.
PaymentRecord payment(int n, qint64 amount, const QDateTime& date,
                      std::optional<int> invoiceN = std::nullopt) {
    PaymentRecord p(testUuid(n));
    p.amount = amount;
    p.date = date;
    if (invoiceN) p.invoiceUuid = testUuid(*invoiceN);
    return p;
}

Expense expense(int n, qint64 amount, ExpenseCategory category, const QDateTime& date) {
    Expense e(testUuid(n));
    e.amount = amount;
    e.category = category;
    e.date = date;
    return e;
}

// Dereferences the lookup directly, so the invoice has to be in the repository.
InvoiceStatus statusOf(int n) {
    return invoicesRepoProvider().byUuid(testUuid(n))->status;
}

// The filter belongs to the application, not to one model. A change made here reaches the lists
// and the filter bar already built in the test.
FinanceFilterController& filter() {
    return app().financeFilter();
}

// The incomes tab as a reader sees it: "#title (count)" for a month header, the amount text
// for an income.
QStringList incomeRows(const IncomesModel& m) {
    // Header rows and income rows come from one flat model, and KindRole tells them apart. Row
    // numbers used with the model therefore count headers too.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex i = m.index(r);
        if (m.data(i, IncomesModel::KindRole).toString() == QLatin1String("month"))
            out << QStringLiteral("#%1 (%2)").arg(m.data(i, IncomesModel::TitleRole).toString(),
                                                 m.data(i, IncomesModel::CountRole).toString());
        else
            out << m.data(i, IncomesModel::TitleRole).toString();
    }
    return out;
}

}  // namespace

// Every test fills the repositories with small records and then asks either the Finance functions
// or a model. Slots without a _data partner are single stories whose steps depend on the ones
// before them.
class TestFinanceScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Formats::setNumberLocale(QLocale(QLocale::English)); }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    // A new fixture per test and per data row, wired before anything touches app() or a
    // repository. The language is set afterwards so that texts and month names are English.
    void init() {
        fx_.emplace(kNow);
        fx_->wire();
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    void cleanup() { fx_.reset(); }

    void tabRequest_data();
    void tabRequest();
    void receivablesGroupByClient();
    void receivablesWithoutClient();
    void transferInOneMonthLeavesTheMonth();
    void summaryFigures();
    void chartMonths();
    void compactAmount_data();
    void compactAmount();
    void chartColumn_data();
    void chartColumn();

    void incomesInMonthGroups();
    void incomeMovedBetweenInvoicesSettlesBoth();
    void removingPayments();
    void incomeFormPresets();
    void formsRefuseNoAmount();
    void incomesExportFallsBack();
    void expensesExportSummary();

    void customRange_data();
    void customRange();
    void clientAndProjectStayConsistent();
    void statusFilter();
    void searchInvoiceTotal_data();
    void searchInvoiceTotal();
    void clearKeepsQueryAndDescribe();
    void filterBarDropsVanishedClient();
    void internationalDigits_data();
    void internationalDigits();
    void chatLinks();

private:
    Repositories repos_;  // what the models and forms read and write
    // Optional so that init() can build it anew and cleanup() can end it between tests, while the
    // test object itself lives on.
    std::optional<CoreFixture> fx_;
};

// ---------------------------------------------------------------------------------------------
// Screen

void TestFinanceScreen::tabRequest_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("canAdd");
    QTest::newRow("summary") << 3 << int(FinanceTabs::Summary) << false;
    QTest::newRow("incomes") << 1 << int(FinanceTabs::Incomes) << true;
    // A number that matches no tab falls back to the invoices tab instead of being ignored, as
    // does a negative one.
    QTest::newRow("out of range") << 7 << int(FinanceTabs::Invoices) << true;
    QTest::newRow("negative") << -2 << int(FinanceTabs::Invoices) << true;
}

// A request left before the screen exists and one made while it shows act alike, and either
// way the request is cleared.
void TestFinanceScreen::tabRequest() {
    QFETCH(int, request);
    QFETCH(int, tab);
    QFETCH(bool, canAdd);
    // First case: the request waits before any FinanceTabs exists, and the constructor has to pick
    // it up.
    app().financeTabRequest().set(request);
    {
        // The inner scope ends this object before the second case, so it cannot take the request
        // meant for the next one.
        FinanceTabs early;
        QCOMPARE(early.current(), tab);
        QCOMPARE(early.canAdd(), canAdd);
        QVERIFY(!app().financeTabRequest().value());
    }

    // The first request was cleared, so this object starts on the invoices tab, and the signal
    // count below relies on that.
    FinanceTabs shown;
    QSignalSpy changed(&shown, &FinanceTabs::currentChanged);
    app().homeNav().toFinance(request);
    QCOMPARE(shown.current(), tab);
    // The signal is sent only when the tab really changes. Requests 7 and -2 end on the invoices
    // tab, which is already showing, so none is expected.
    QCOMPARE(changed.size(), tab == int(FinanceTabs::Invoices) ? 0 : 1);
    QCOMPARE(app().homeTab().tab(), int(HomeTabController::kFinance));
    QVERIFY(!app().financeTabRequest().value());
}

void TestFinanceScreen::receivablesGroupByClient() {
    clientsRepoProvider().save(client(1, QStringLiteral("Negar"), QStringLiteral("09123456789")));
    // The invoice is due on 5 June and the other on 20 June, so one is ten days late and one is
    // not due yet.
    Invoice late = invoice(10, 300000);
    late.clientUuid = testUuid(1);
    late.dueDate = day(-10, 0);  // due dates are days
    invoicesRepoProvider().save(late);
    Invoice notDue = invoice(11, 50000);
    notDue.clientUuid = testUuid(1);
    notDue.dueDate = day(5, 0);
    invoicesRepoProvider().save(notDue);
    // Part payment on the late invoice: 300,000 - 100,000 leaves 200,000 open there.
    paymentRecordsRepoProvider().save(payment(20, 100000, day(-3), 10));
    // Settled, draft and voided invoices owe nothing.
    Invoice paid = invoice(12, 70000, InvoiceStatus::paid);
    paid.clientUuid = testUuid(1);
    invoicesRepoProvider().save(paid);
    Invoice draft = invoice(13, 70000, InvoiceStatus::draft);
    draft.clientUuid = testUuid(1);
    invoicesRepoProvider().save(draft);

    const auto all = Finance::receivables(*invoicesRepoProvider().items(),
                                          *paymentRecordsRepoProvider().items(),
                                          *clientsRepoProvider().items(), kToday);
    // Both open invoices fall into one entry because they share the client, and the paid and the
    // draft one add nothing.
    QCOMPARE(all.size(), std::size_t(1));
    QCOMPARE(all[0].name, QStringLiteral("Negar"));
    // 200,000 still open on INV-10 plus 50,000 on INV-11.
    QCOMPARE(all[0].amount, qint64(250000));
    // The entry takes the lateness of its latest invoice. The one not due yet does not lower it.
    QCOMPARE(all[0].daysLate, qint64(10));
    QCOMPARE(all[0].invoiceNumbers, (QStringList{QStringLiteral("INV-10"), QStringLiteral("INV-11")}));

    // The model turns the same entry into a row of ready-made texts: formatted amount, flags and
    // the reminder to send.
    FinanceSummaryModel model(repos_);
    const QVariantMap row = model.receivables().value(0).toMap();
    QCOMPARE(row.value("amountText").toString(), QStringLiteral("250,000 ") + tr_("common.toman"));
    QVERIFY(row.value("late").toBool());
    // Follows from the client's phone number. Messaging refuses numbers with too few digits.
    QVERIFY(row.value("canMessage").toBool());
    const QString reminder = row.value("reminder").toString();
    QVERIFY2(reminder.contains(QStringLiteral("INV-10")) && reminder.contains(QStringLiteral("INV-11")),
             qPrintable(reminder));
    QVERIFY(reminder.contains(QStringLiteral("250,000")));
}

void TestFinanceScreen::receivablesWithoutClient() {
    // Saves an invoice without a client uuid, with only the name written on it and a due day
    // counted from today.
    const auto add = [](int n, qint64 amount, const QString& name, int dueIn) {
        Invoice i = invoice(n, amount);
        i.clientName = name;
        i.dueDate = day(dueIn, 0);
        invoicesRepoProvider().save(i);
    };
    add(1, 1000, QStringLiteral("Studio Kaj"), -2);
    add(2, 2000, QStringLiteral("Studio Kaj"), 3);
    add(3, 500, QString(), -30);
    add(4, 700, QString(), 1);
    // A client that has gone keeps the stored name.
    Invoice gone = invoice(5, 900);
    // No client with this uuid is ever saved, which is how an invoice looks after its client was
    // deleted.
    gone.clientUuid = testUuid(99);
    gone.clientName = QStringLiteral("Studio Kaj");
    invoicesRepoProvider().save(gone);

    const auto all = Finance::receivables(*invoicesRepoProvider().items(),
                                          *paymentRecordsRepoProvider().items(),
                                          *clientsRepoProvider().items(), kToday);
    // Invoices without a client are grouped by name, so the two for Studio Kaj join and the two
    // without a name join. The third for Studio Kaj stays apart because it still carries a client
    // uuid.
    QCOMPARE(all.size(), std::size_t(3));
    // Most days late first.
    QCOMPARE(all[0].name, Formats::kNone);
    // 500 + 700, shown under the placeholder for a missing name and first because one of them is
    // 30 days late.
    QCOMPARE(all[0].amount, qint64(1200));
    QCOMPARE(all[0].daysLate, qint64(30));
    QCOMPARE(all[1].name, QStringLiteral("Studio Kaj"));
    QCOMPARE(all[1].amount, qint64(3000));
    // One invoice is two days late and the other is due in three days, so the larger lateness
    // counts.
    QCOMPARE(all[1].daysLate, qint64(2));
    QCOMPARE(all[1].phone, QString());
    // The key is the client uuid although the client is gone, which keeps this entry distinct from
    // the one with the same name.
    QCOMPARE(all[2].key, testUuid(99));
    // It has no due date, so it is never late and sorts last.
    QCOMPARE(all[2].daysLate, qint64(0));
}

void TestFinanceScreen::transferInOneMonthLeavesTheMonth() {
    invoicesRepoProvider().save(invoice(1, 1000000));
    invoicesRepoProvider().save(invoice(2, 800000));
    // 300,000 more than the first invoice asks for; this surplus is what gets moved.
    paymentRecordsRepoProvider().save(payment(10, 1300000, day(-5), 1));
    // Taken before the transfer, so the two sets of figures can be compared.
    const auto before = Finance::summaryFigures(*paymentRecordsRepoProvider().items(),
                                                *invoicesRepoProvider().items(),
                                                *expensesRepoProvider().items(), kToday);
    QVERIFY(Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(), 300000,
                                     *invoicesRepoProvider().byUuid(testUuid(1)),
                                     *invoicesRepoProvider().byUuid(testUuid(2))));
    const auto after = Finance::summaryFigures(*paymentRecordsRepoProvider().items(),
                                               *invoicesRepoProvider().items(),
                                               *expensesRepoProvider().items(), kToday);
    QCOMPARE(before.thisMonth, qint64(1300000));
    // A transfer writes a negative and a positive record. Both fall in the same month and cancel
    // out, so -300,000 and +300,000 change no income figure.
    QCOMPARE(after.thisMonth, before.thisMonth);
    QCOMPARE(after.totalIncome, before.totalIncome);
    // The surplus now lowers what the second invoice still owes.
    QCOMPARE(before.outstanding, qint64(800000));
    // 800,000 - 300,000. The first invoice owes nothing before or after, since 1,300,000 - 300,000
    // still covers its 1,000,000.
    QCOMPARE(after.outstanding, qint64(500000));
    // Transfers are no receipts.
    const auto months = Finance::monthFigures(*paymentRecordsRepoProvider().items(),
                                              *expensesRepoProvider().items(), kToday);
    // Index 5 is the current month, the last of six. Three records are dated in it or moved
    // through it, yet only the real payment counts as a receipt.
    QCOMPARE(months[5].receipts, 1);
    QCOMPARE(months[5].income, qint64(1300000));
}

void TestFinanceScreen::summaryFigures() {
    // Three incomes in three Jalali months: this one, the one before, and one in the year before.
    // Each figure below has to pick a different subset.
    paymentRecordsRepoProvider().save(payment(1, 500, day(-1)));
    paymentRecordsRepoProvider().save(payment(2, 300, QDateTime(QDate(2025, 5, 1), QTime(9, 0))));  // Ordibehesht
    paymentRecordsRepoProvider().save(payment(3, 200, QDateTime(QDate(2025, 1, 1), QTime(9, 0))));  // Dey 1403
    expensesRepoProvider().save(expense(4, 900, ExpenseCategory::tax, day(-2)));
    expensesRepoProvider().save(expense(5, 100, ExpenseCategory::tax, QDateTime(QDate(2025, 4, 1), QTime(9, 0))));
    const auto f = Finance::summaryFigures(*paymentRecordsRepoProvider().items(),
                                           *invoicesRepoProvider().items(),
                                           *expensesRepoProvider().items(), kToday);
    QCOMPARE(f.thisMonth, qint64(500));
    QCOMPARE(f.lastMonth, qint64(300));
    QCOMPARE(f.totalIncome, qint64(1000));
    QCOMPARE(f.expensesThisMonth, qint64(900));
    // 500 received less 900 spent this month.
    QCOMPARE(f.netThisMonth, qint64(-400));
    // 1404 began on 21 March 2025.
    QCOMPARE(f.netThisYear, qint64(800 - 1000));

    FinanceSummaryModel model(repos_);
    // Figures are read by position, so a new figure placed before this one shifts the index; the
    // key check below would show it.
    const QVariantMap net = model.figures().value(5).toMap();
    QCOMPARE(net.value("key").toString(), QStringLiteral("finance.net_this_month"));
    QCOMPARE(net.value("color").toString(), QStringLiteral("#c2410c"));
    QCOMPARE(model.figures().value(6).toMap().value("color").toString(), QStringLiteral("#c2410c"));
    // Brings the month to 900 received against 900 spent. A net of exactly 0 takes the green
    // colour, and the model picks up the new payment without being rebuilt.
    paymentRecordsRepoProvider().save(payment(6, 400, day(0)));
    QCOMPARE(model.figures().value(5).toMap().value("color").toString(), QStringLiteral("#15803d"));
}

void TestFinanceScreen::chartMonths() {
    // The amounts are far apart on purpose: the largest sets the scale, and 999 against 1,000,000
    // would be a bar too small to see.
    paymentRecordsRepoProvider().save(payment(1, 1500, day(-1)));
    paymentRecordsRepoProvider().save(payment(2, 1000000, QDateTime(QDate(2025, 5, 1), QTime(9, 0))));
    paymentRecordsRepoProvider().save(payment(3, 999, QDateTime(QDate(2025, 1, 1), QTime(9, 0))));
    FinanceSummaryModel model(repos_);
    const QVariantList months = model.months();
    QCOMPARE(months.size(), 6);
    QStringList labels, captions;
    QList<double> fractions;
    for (const QVariant& v : months) {
        labels << v.toMap().value("label").toString();
        captions << v.toMap().value("caption").toString();
        fractions << v.toMap().value("fraction").toDouble();
    }
    // Six months, oldest first, ending with the current one and crossing the Jalali new year
    // between Esfand and Farvardin.
    QCOMPARE(labels, (QStringList{"Dey", "Bahman", "Esfand", "Farvardin", "Ordibehesht", "Khordad"}));
    // A month without income has an empty caption, not a "0".
    QCOMPARE(captions, (QStringList{"999", "", "", "", "1M", "1.5K"}));
    // A month without income is a stub; a small one is raised to the least visible bar.
    QCOMPARE(fractions[1], 0.02);
    // 999 / 1,000,000 is about 0.001 and is raised to 0.04, above the 0.02 of an empty month, so a
    // little income still looks different from none.
    QCOMPARE(fractions[0], 0.04);
    QCOMPARE(fractions[4], 1.0);
}

// Below ten units one decimal is kept, and dropped when it is 0; from ten units on the number is
// whole. So 1500 is "1.5K", 2,000,000 is "2M" and 12,345,678 is "12M".
void TestFinanceScreen::compactAmount_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("persian");
    QTest::addColumn<QString>("text");
    QTest::newRow("million") << qint64(1000000) << false << "1M";
    QTest::newRow("thousand and a half") << qint64(1500) << false << "1.5K";
    QTest::newRow("below a thousand") << qint64(999) << false << "999";
    QTest::newRow("twelve million") << qint64(12345678) << false << "12M";
    QTest::newRow("two million") << qint64(2000000) << false << "2M";
    // 10.5 rounds up to 11. Rounding halves to the even digit would give 10, and 1.25 in the row
    // below would become 1.2 instead of 1.3.
    QTest::newRow("ten thousand and more") << qint64(10500) << false << "11K";
    QTest::newRow("one decimal") << qint64(1250000) << false << "1.3M";
    // Persian uses its own digits, its own decimal separator and a letter from the language for
    // the unit, without a blank.
    QTest::newRow("persian") << qint64(1500) << true << "۱٫۵ه";
    QTest::newRow("persian million") << qint64(3000000) << true << "۳م";
    QTest::newRow("persian small") << qint64(450) << true << "۴۵۰";
}

void TestFinanceScreen::compactAmount() {
    QFETCH(qint64, value);
    QFETCH(bool, persian);
    QFETCH(QString, text);
    QCOMPARE(Finance::compactAmount(value, persian), text);
}

void TestFinanceScreen::chartColumn_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<int>("column");
    // 636 wide: 600 inside the padding, 100 per column.
    QTest::newRow("start padding") << 5.0 << false << 0;
    QTest::newRow("second") << 130.0 << false << 1;
    // 700 lies beyond the width of 636. Positions outside the columns are held at the nearest one,
    // so the result always is a valid month index.
    QTest::newRow("end") << 700.0 << false << 5;
    QTest::newRow("rtl start is the newest") << 5.0 << true << 5;
    // Right to left mirrors the columns: 130 is column 1 from the left, and 5 - 1 = 4.
    QTest::newRow("rtl second from the end") << 130.0 << true << 4;
    QTest::newRow("rtl end") << 636.0 << true << 0;
}

void TestFinanceScreen::chartColumn() {
    QFETCH(double, x);
    QFETCH(bool, rtl);
    QFETCH(int, column);
    QCOMPARE(Finance::chartColumnAt(x, 636, rtl), column);
}

// ---------------------------------------------------------------------------------------------
// Incomes and expenses

void TestFinanceScreen::incomesInMonthGroups() {
    // The project gives the first income a title for its subtitle and something for the query to
    // find.
    projectsRepoProvider().save(project(2, QStringLiteral("Shop")));
    PaymentRecord a = payment(10, 120000, day(-1));
    a.projectUuid = testUuid(2);
    a.note = QStringLiteral("advance");
    paymentRecordsRepoProvider().save(a);
    paymentRecordsRepoProvider().save(payment(11, 30000, QDateTime(QDate(2025, 5, 1), QTime(9, 0))));
    // Saved last but dated 12 June, before the first income of 14 June. The expected order shows
    // that rows follow the date, not the order of saving.
    paymentRecordsRepoProvider().save(payment(12, 5000, day(-3)));

    IncomesModel model(repos_);
    // Watches the model's signals and indexes for the rest of the test and reports a breach as a
    // test failure, so the filter changes and saves below are checked as well.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Five rows for three records: each month adds a header with the number of its incomes.
    QCOMPARE(incomeRows(model),
             (QStringList{"#Khordad 1404 (2)", "120,000 " + tr_("common.toman"),
                          "5,000 " + tr_("common.toman"), "#Ordibehesht 1404 (1)",
                          "30,000 " + tr_("common.toman")}));
    // Row 1, because row 0 is the month header. Method, project title and note are joined in this
    // order.
    QCOMPARE(model.data(model.index(1), IncomesModel::SubtitleRole).toString(),
             tr_("finance.method_card") + QStringLiteral(" · Shop · advance"));
    QVERIFY(model.data(model.index(0), IncomesModel::FirstRole).toBool());
    // Row 3 is the second month header. Only the topmost one is marked as first.
    QVERIFY(!model.data(model.index(3), IncomesModel::FirstRole).toBool());
    // A header carries the sum of its own month, 120,000 + 5,000, while the total below covers all
    // months.
    QCOMPARE(model.data(model.index(0), IncomesModel::SumRole).toString(), "125,000 " + tr_("common.toman"));
    QCOMPARE(model.totalText(), QStringLiteral("155,000"));
    QCOMPARE(model.countText(), QStringLiteral("3"));
    QVERIFY(!model.filterActive());

    // The filter follows at once; the query finds the project's title.
    filter().setQuery(QStringLiteral("shop"));
    QCOMPARE(model.recordCount(), 1);
    QVERIFY(model.filterActive());
    filter().setQuery({});
    filter().setPeriod(FinancePeriod::thisMonth);
    // The header of Khordad and its two incomes; the May income of Ordibehesht is filtered out
    // together with its header.
    QCOMPARE(incomeRows(model).size(), 3);
    filter().setPeriod(FinancePeriod::all);

    // A transfer half reads with its sign.
    invoicesRepoProvider().save(invoice(1, 100000));
    invoicesRepoProvider().save(invoice(2, 100000));
    // 50,000 above the invoice's total, which makes the transfer below possible.
    paymentRecordsRepoProvider().save(payment(13, 150000, day(0), 1));
    QVERIFY(Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(), 50000,
                                     *invoicesRepoProvider().byUuid(testUuid(1)),
                                     *invoicesRepoProvider().byUuid(testUuid(2))));
    QStringList titles = incomeRows(model);
    // The outgoing half is written with a real minus sign rather than a hyphen, and the incoming
    // one with a plus. Ordinary incomes carry no sign.
    QVERIFY2(titles.contains("−50,000 " + tr_("common.toman")), qPrintable(titles.join('|')));
    QVERIFY(titles.contains("+50,000 " + tr_("common.toman")));
    // 155,000 before plus the new 150,000. The halves cancel out.
    QCOMPARE(model.totalText(), QStringLiteral("305,000"));
}

// An edited income can leave one invoice and join another, and both have to be settled. Settling
// only the new one would leave the old one marked paid.
void TestFinanceScreen::incomeMovedBetweenInvoicesSettlesBoth() {
    invoicesRepoProvider().save(invoice(1, 1000));
    invoicesRepoProvider().save(invoice(2, 1000));
    IncomeForm form(repos_);
    form.setAmount(1000);
    form.setInvoiceUuid(testUuid(1));
    // Has to exist before save(), or the signal carrying the uuid would be missed.
    QSignalSpy saved(&form, &RecordForm::saved);
    form.save();
    // Runs the event loop until the signal arrives, since the form may finish saving after save()
    // returns.
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(statusOf(1), InvoiceStatus::paid);
    const QString uuid = saved[0][0].toString();
    // A second small payment on A, then the first moves to B.
    paymentRecordsRepoProvider().save(payment(30, 400, day(0), 1));
    IncomeForm edit(repos_);
    // Giving the form a uuid loads the stored income and turns the form from adding to editing.
    edit.setUuid(uuid);
    QVERIFY(!edit.isNew());
    QCOMPARE(edit.invoiceUuid().toString(), testUuid(1));
    edit.setInvoiceUuid(testUuid(2));
    QSignalSpy editSaved(&edit, &RecordForm::saved);
    edit.save();
    QTRY_COMPARE(editSaved.size(), 1);
    // The first invoice is left with 400 of 1000, and the second now has the full 1000.
    QCOMPARE(statusOf(1), InvoiceStatus::partial);
    QCOMPARE(statusOf(2), InvoiceStatus::paid);
    // Still two records: the edit replaced the stored income instead of adding one.
    QCOMPARE(paymentRecordsRepoProvider().items()->size(), 2);
}

void TestFinanceScreen::removingPayments() {
    invoicesRepoProvider().save(invoice(1, 1000, InvoiceStatus::partial));
    paymentRecordsRepoProvider().save(payment(10, 400, day(0), 1));
    FinanceActions actions(repos_);
    // Removing an income also settles its invoice, so callers of FinanceActions need no further
    // step.
    QVERIFY(actions.removeIncome(testUuid(10)));
    // No payment left: the status stays.
    QCOMPARE(statusOf(1), InvoiceStatus::partial);
    // The record is gone by now, and removing it again reports false.
    QVERIFY(!actions.removeIncome(testUuid(10)));

    invoicesRepoProvider().save(invoice(2, 1000, InvoiceStatus::sent));
    paymentRecordsRepoProvider().save(payment(20, 1000, day(0), 2));
    paymentRecordsRepoProvider().save(payment(21, 300, day(0), 2));
    // The payments went straight into the repository, so the test settles the invoice itself: 1300
    // against 1000 is paid.
    Finance::resettle(paymentRecordsRepoProvider(), invoicesRepoProvider(), testUuid(2));
    QCOMPARE(statusOf(2), InvoiceStatus::paid);
    QVERIFY(actions.removeIncome(testUuid(20)));
    // Without the 1000 only 300 is left, which is a part payment.
    QCOMPARE(statusOf(2), InvoiceStatus::partial);

    // A transfer half undoes both halves.
    invoicesRepoProvider().save(invoice(3, 100, InvoiceStatus::sent));
    // Raises the second invoice to 300 + 1000 = 1300, so it has 300 to spare and 100 can go to the
    // third.
    paymentRecordsRepoProvider().save(payment(22, 1000, day(0), 2));
    QVERIFY(Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(), 100,
                                     *invoicesRepoProvider().byUuid(testUuid(2)),
                                     *invoicesRepoProvider().byUuid(testUuid(3))));
    QCOMPARE(statusOf(3), InvoiceStatus::paid);
    QString half;
    // Finds a transfer record by its flag; it does not matter which half, because undoing starts
    // from either.
    for (const PaymentRecord& p : *paymentRecordsRepoProvider().items())
        if (p.isTransfer()) half = p.uuid;
    QVERIFY(actions.isTransfer(half));
    QVERIFY(actions.undoTransfer(half));
    // Both halves have to go. One left alone would move money that no other record balances.
    for (const PaymentRecord& p : *paymentRecordsRepoProvider().items()) QVERIFY(!p.isTransfer());
    QCOMPARE(statusOf(3), InvoiceStatus::paid);  // no payment left: kept
}

void TestFinanceScreen::incomeFormPresets() {
    projectsRepoProvider().save(project(2, QStringLiteral("Shop")));
    invoicesRepoProvider().save(invoice(1, 1000));
    IncomeForm form(repos_);
    // Presets come from the place the form is opened from, such as a project or an invoice, and
    // only fill the first choice.
    form.setPresetProjectUuid(testUuid(2));
    form.setPresetInvoiceUuid(testUuid(1));
    QCOMPARE(form.projectUuid().toString(), testUuid(2));
    QCOMPARE(form.invoiceUuid().toString(), testUuid(1));
    QCOMPARE(form.method(), QStringLiteral("card"));
    // Equality is exact because the clock stands still.
    QCOMPARE(form.date(), Clock::now());
    // A preset invoice deleted meanwhile is not chosen.
    invoicesRepoProvider().remove(testUuid(1));
    // A new form is needed: the first one had already taken the invoice before it was removed.
    IncomeForm late(repos_);
    late.setPresetInvoiceUuid(testUuid(1));
    QVERIFY(late.invoiceUuid().isNull());
    QCOMPARE(late.invoiceOptions().size(), 1);  // only "no invoice"
}

void TestFinanceScreen::formsRefuseNoAmount() {
    IncomeForm income(repos_);
    // With no amount the form stops at validation, sets a translation key as its error and stores
    // nothing.
    income.save();
    QCOMPARE(income.error(), QStringLiteral("validation.amount_invalid"));
    ExpenseForm form(repos_);
    form.setNote(QStringLiteral("  fuel  "));
    form.save();
    QCOMPARE(form.error(), QStringLiteral("validation.amount_invalid"));
    QCOMPARE(expensesRepoProvider().items()->size(), 0);
    // The same form is used again after the refusal, so an error must not block a later save.
    form.setAmount(2500);
    form.setCategory(QStringLiteral("transport"));
    QSignalSpy saved(&form, &RecordForm::saved);
    form.save();
    QTRY_COMPARE(saved.size(), 1);
    const auto e = expensesRepoProvider().byUuid(saved[0][0].toString());
    QVERIFY(e);
    // The blanks around the note were trimmed on saving.
    QCOMPARE(e->note, QStringLiteral("fuel"));
    QCOMPARE(e->category, ExpenseCategory::transport);
    QCOMPARE(e->amount, qint64(2500));
}

void TestFinanceScreen::incomesExportFallsBack() {
    clientsRepoProvider().save(client(1, QStringLiteral("Negar")));
    clientsRepoProvider().save(client(3, QStringLiteral("Arash")));
    // The project belongs to Arash while the invoice below names Negar, so the rows can show which
    // of the two is used.
    projectsRepoProvider().save(project(2, QStringLiteral("Shop"), 3));
    Invoice i = invoice(5, 1000);
    i.projectUuid = testUuid(2);
    i.clientUuid = testUuid(1);
    invoicesRepoProvider().save(i);
    PaymentRecord bare = payment(10, 1500, day(-1));
    bare.method = PayMethod::cash;
    paymentRecordsRepoProvider().save(bare);
    // Carries only an invoice; project and client have to be looked up through it.
    paymentRecordsRepoProvider().save(payment(11, 700, day(0), 5));
    PaymentRecord byProject = payment(12, 300, day(-2));
    byProject.projectUuid = testUuid(2);
    byProject.note = QStringLiteral("deposit");
    paymentRecordsRepoProvider().save(byProject);

    IncomesModel model(repos_);
    const FinanceExportContents c = model.exportContents();
    // mid(1) in the checks below skips the date cell. The rest is description, project, client and
    // amount.
    QCOMPARE(c.rows.size(), 3);
    // Newest first: the invoice's income, the bare one, the project's.
    QCOMPARE(c.rows[0].mid(1), (QStringList{tr_("finance.method_card"), "Shop", "Negar", "700"}));
    // An income with neither invoice nor project shows the placeholder in both cells, and its
    // method serves as the description.
    QCOMPARE(c.rows[1].mid(1), (QStringList{tr_("finance.method_cash"), "—", "—", "1,500"}));
    // A note takes the place of the method, and the client comes from the project because there is
    // no invoice.
    QCOMPARE(c.rows[2].mid(1), (QStringList{"deposit", "Shop", "Arash", "300"}));
    QCOMPARE(c.summary.value(0).second, QStringLiteral("3"));
    // 700 + 1500 + 300.
    QCOMPARE(c.summary.value(1).second, "2,500 " + tr_("common.toman"));
    QCOMPARE(c.fileBase, QStringLiteral("incomes"));
    // The subtitle names period, client and project even when none is chosen, so a printed list
    // says what it covers.
    QCOMPARE(c.subtitle, tr_("finance.filter_all_time") + "   ·   " + tr_("reports.all_clients") +
                             "   ·   " + tr_("reports.all_projects"));
    const QString csv = CsvKit::encode(c.csv);
    QVERIFY(csv.startsWith(tr_("finance.incomes_pdf_title") + "\r\n"));
    // The CSV holds the plain number, not the grouped "1,500" of the printed rows, where the comma
    // would clash with the separator.
    QVERIFY(csv.contains(QStringLiteral(",1500\r\n")));
    // For spreadsheets: ISO dates and no "—" in empty project and client cells.
    const QString sheet = CsvKit::encode(c.csv, CsvStyle{true, QLatin1Char(';')});
    QVERIFY2(sheet.contains(day(-1).toLocalTime().date().toString(Qt::ISODate) + ";" +
                            tr_("finance.method_cash") + ";;;1500\r\n"),
             qPrintable(sheet));

    // The same model answers in the new language at once: texts are looked up when the export is
    // asked for, not when the model is built.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    QCOMPARE(model.exportContents().fileBase, QStringLiteral("دریافتی-ها"));
}

void TestFinanceScreen::expensesExportSummary() {
    // Two tax expenses with others dated between them, so the summary has to gather a category
    // from separate places.
    expensesRepoProvider().save(expense(1, 100, ExpenseCategory::tax, day(-5)));
    expensesRepoProvider().save(expense(2, 2000, ExpenseCategory::software, day(-1)));
    expensesRepoProvider().save(expense(3, 300, ExpenseCategory::tax, day(0)));
    expensesRepoProvider().save(expense(4, 40, ExpenseCategory::office, day(-3)));
    ExpensesModel model(repos_);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const FinanceExportContents c = model.exportContents();
    const QString toman = tr_("common.toman");
    // 100 + 300 = 400 for tax. Tax stands before the larger software sum, so the lines are not
    // ordered by amount; the total of 2,440 closes the list.
    QCOMPARE(c.summary,
             (QList<std::pair<QString, QString>>{{tr_("finance.category_tax"), "400 " + toman},
                                                 {tr_("finance.category_software"), "2,000 " + toman},
                                                 {tr_("finance.category_office"), "40 " + toman},
                                                 {tr_("finance.total_expenses"), "2,440 " + toman}}));
    QCOMPARE(c.rows[0][2], Formats::kNone);  // no note
    // Two tables: the expenses themselves, then the summary with three categories and the total.
    QCOMPARE(c.csv.size(), 2);
    QCOMPARE(c.csv[1].rows.size(), 4);
    QCOMPARE(c.csv[1].sheetRows.last(), (QStringList{tr_("finance.total_expenses"), "2440"}));
    QCOMPARE(c.csv[0].sheetRows.first().last(), QStringLiteral("300"));
    // The text for an empty table is absent while there are rows.
    QVERIFY(!c.csv[0].emptyText);
    // A status filter hides no expense; a client hides those without a project.
    filter().toggleStatus(InvoiceStatus::paid);
    // An expense has no invoice status, so the filter must not treat it as a mismatch.
    QCOMPARE(model.recordCount(), 4);
    // This client has no project and the expenses have none either, so nothing links them and all
    // four disappear.
    clientsRepoProvider().save(client(9, QStringLiteral("Negar")));
    filter().setClientUuid(testUuid(9), *projectsRepoProvider().items());
    QCOMPARE(model.recordCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// Filter

void TestFinanceScreen::customRange_data() {
    // The range is half open: from is the first moment inside and until the first moment after it,
    // so the end day itself is fully covered.
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("until");
    // 1 Tir 1404 is 22 June 2025; 11 Tir is 2 July.
    QTest::newRow("start only") << QDate(2025, 6, 22) << QDate() << QDateTime(QDate(2025, 6, 22), QTime(0, 0))
                                << QDateTime(QDate(2025, 6, 23), QTime(0, 0));
    // One date alone, whichever it is, means that single day.
    QTest::newRow("end only") << QDate() << QDate(2025, 6, 22) << QDateTime(QDate(2025, 6, 22), QTime(0, 0))
                              << QDateTime(QDate(2025, 6, 23), QTime(0, 0));
    QTest::newRow("1 to 10 Tir") << QDate(2025, 6, 22) << QDate(2025, 7, 1)
                                 << QDateTime(QDate(2025, 6, 22), QTime(0, 0))
                                 << QDateTime(QDate(2025, 7, 2), QTime(0, 0));
}

void TestFinanceScreen::customRange() {
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, until);
    // Only the given side is set, and setting either one switches the period to custom by itself.
    if (start.isValid()) filter().setCustomStart(start);
    if (end.isValid()) filter().setCustomEnd(end);
    const FinanceFilter& f = filter().value();
    QCOMPARE(f.period, FinancePeriod::custom);
    // Start and end belong to the period and count as one active filter.
    QCOMPARE(f.activeCount(), 1);
    const auto range = f.range(kToday);
    QVERIFY(range);
    QCOMPARE(range->start, from);
    QCOMPARE(range->end, until);

    const FinanceScope scope = FinanceScope::watch(f);
    // The last second of the end day is inside, until itself is outside, and so is the second
    // before from.
    QVERIFY(scope.matchesExpense(expense(1, 10, ExpenseCategory::other, until.addSecs(-1))));
    QVERIFY(!scope.matchesExpense(expense(1, 10, ExpenseCategory::other, until)));
    QVERIFY(!scope.matchesExpense(expense(1, 10, ExpenseCategory::other, from.addSecs(-1))));
    // The reader is shown the last day included, hence one day less than until: for 1 to 10 Tir
    // that is 1 July, not 2 July.
    QVERIFY(scope.describe().startsWith(Formats::date(from) + " — " + Formats::date(until.addDays(-1))));
    // Without dates a custom period limits nothing.
    QVERIFY(!FinanceFilter{.period = FinancePeriod::custom}.range(kToday));
}

void TestFinanceScreen::clientAndProjectStayConsistent() {
    clientsRepoProvider().save(client(1, QStringLiteral("Negar")));
    clientsRepoProvider().save(client(2, QStringLiteral("Arash")));
    projectsRepoProvider().save(project(11, QStringLiteral("Shop"), 1));
    const auto& projects = *projectsRepoProvider().items();
    // The project belongs to client 1. Choosing that client keeps it, and choosing client 2 has to
    // drop it, or the filter could match nothing.
    filter().setProjectUuid(testUuid(11));
    filter().setClientUuid(testUuid(1), projects);
    QCOMPARE(filter().value().projectUuid, testUuid(11));
    // The project list is passed along so that the controller can tell whose project is chosen.
    filter().setClientUuid(std::nullopt, projects);  // all clients keeps the project
    QCOMPARE(filter().value().projectUuid, testUuid(11));
    filter().setClientUuid(testUuid(2), projects);
    QVERIFY(!filter().value().projectUuid);
    QCOMPARE(filter().value().clientUuid, testUuid(2));
    QCOMPARE(filter().value().activeCount(), 1);

    // The bar offers only the chosen client's projects.
    FinanceFilterBarModel bar(repos_);
    // Only the entry for all projects, since Arash has none. Going back to Negar adds the shop,
    // and the bar follows without being rebuilt.
    QCOMPARE(bar.projectOptions().size(), 1);
    filter().setClientUuid(testUuid(1), projects);
    QCOMPARE(bar.projectOptions().size(), 2);
}

void TestFinanceScreen::statusFilter() {
    Invoice pastDue = invoice(1, 1000);
    // Stored as sent but a day past due, so it is overdue only when shown. The second invoice is
    // stored as overdue and has no due date; both have to match.
    pastDue.dueDate = day(-1);
    invoicesRepoProvider().save(pastDue);
    Invoice markedOverdue = invoice(2, 1000, InvoiceStatus::overdue);
    invoicesRepoProvider().save(markedOverdue);
    invoicesRepoProvider().save(invoice(3, 1000, InvoiceStatus::sent));
    paymentRecordsRepoProvider().save(payment(10, 100, day(0), 1));
    paymentRecordsRepoProvider().save(payment(11, 100, day(0), 2));
    paymentRecordsRepoProvider().save(payment(12, 100, day(0), 3));
    // Belongs to no invoice, so no status can match it. It appears only once the status filter is
    // off.
    paymentRecordsRepoProvider().save(payment(13, 100, day(0)));

    filter().toggleStatus(QStringLiteral("overdue"));
    const FinanceScope scope = FinanceScope::watch(filter().value());
    QVERIFY(scope.matchesInvoice(pastDue));
    QVERIFY(scope.matchesInvoice(markedOverdue));
    QVERIFY(!scope.matchesInvoice(*invoicesRepoProvider().byUuid(testUuid(3))));

    // Only the incomes of invoices displayed overdue (past due, or marked so).
    IncomesModel incomes(repos_);
    // Incomes are judged by the displayed status of their invoice, which leaves the payments on
    // invoices 1 and 2.
    QCOMPARE(incomes.recordCount(), 2);
    QCOMPARE(incomes.listed()[0].uuid, testUuid(10));
    QCOMPARE(incomes.listed()[1].uuid, testUuid(11));
    // A second toggle takes the status out again, and an empty set of statuses restricts nothing.
    filter().toggleStatus(QStringLiteral("overdue"));
    QCOMPARE(incomes.recordCount(), 4);
    QVERIFY(filter().value().statuses.isEmpty());
}

// Totals are found however the digits are typed: grouped or not, in Latin, Persian or Arabic-Indic
// form. Rows differ from the stored total of 1250000 only in writing, except the last two.
void TestFinanceScreen::searchInvoiceTotal_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("plain") << "1250000" << true;
    QTest::newRow("grouped") << "1,250,000" << true;
    QTest::newRow("persian") << "۱۲۵۰۰۰۰" << true;
    QTest::newRow("persian grouped") << "۱٬۲۵۰٬۰۰۰" << true;
    QTest::newRow("arabic-indic") << "١٢٥٠٠٠٠" << true;
    // Each word may be found in a different field, here the item title and the client name, and
    // case does not matter.
    QTest::newRow("item and client") << "logo negar" << true;
    QTest::newRow("other amount") << "1350000" << false;
}

void TestFinanceScreen::searchInvoiceTotal() {
    QFETCH(QString, query);
    QFETCH(bool, found);
    clientsRepoProvider().save(client(1, QStringLiteral("Negar")));
    Invoice i = invoice(5, 1250000);
    i.items[0].title = QStringLiteral("Logo design");
    i.clientUuid = testUuid(1);
    invoicesRepoProvider().save(i);
    filter().setQuery(query);
    QCOMPARE(FinanceScope::watch(filter().value()).matchesInvoice(i), found);
    // A query makes the filter active but is not counted among the active filters, so the count
    // covers only the choices beside it.
    QVERIFY(filter().value().isActive());
    QCOMPARE(filter().value().activeCount(), 0);
}

void TestFinanceScreen::clearKeepsQueryAndDescribe() {
    clientsRepoProvider().save(client(1, QStringLiteral("Negar")));
    // The query is kept as typed, blanks included, and trimmed only where it is described.
    filter().setQuery(QStringLiteral("  logo "));
    filter().setPeriod(FinancePeriod::thisYear);
    filter().toggleStatus(InvoiceStatus::paid);
    filter().toggleStatus(InvoiceStatus::draft);
    filter().setClientUuid(testUuid(1), *projectsRepoProvider().items());
    // Period, statuses and client. Two chosen statuses count as one filter.
    QCOMPARE(filter().value().activeCount(), 3);
    // Parts without a choice are named too, as with all projects at the end. The statuses come in
    // the order they were toggled, paid before draft.
    QCOMPARE(FinanceScope::watch(filter().value()).describe(),
             tr_("common.search") + ": logo   ·   " + tr_("reports.this_year") + "   ·   " +
                 tr_("projects.status") + ": " + tr_("finance.status_paid") + ", " +
                 tr_("finance.status_draft") + "   ·   " + tr_("reports.client") + ": Negar   ·   " +
                 tr_("reports.all_projects"));
    // A client that no longer exists is left out rather than named wrongly.
    clientsRepoProvider().remove(testUuid(1));
    QVERIFY(!FinanceScope::watch(filter().value()).describe().contains(tr_("reports.client")));

    // Clears the choices but leaves the query, so isActive() remains true.
    filter().clear();
    QCOMPARE(filter().value().activeCount(), 0);
    QCOMPARE(filter().value().query, QStringLiteral("  logo "));
    QVERIFY(filter().value().isActive());
}

void TestFinanceScreen::filterBarDropsVanishedClient() {
    clientsRepoProvider().save(client(1, QStringLiteral("Negar")));
    projectsRepoProvider().save(project(11, QStringLiteral("Shop"), 1));
    filter().setClientUuid(testUuid(1), *projectsRepoProvider().items());
    filter().setProjectUuid(testUuid(11));
    FinanceFilterBarModel bar(repos_);
    QVERIFY(!bar.needsCorrection());
    QCOMPARE(bar.selectedClient().toString(), testUuid(1));
    // The filter still holds the uuid of the deleted client. The bar shows no client for it and
    // reports that the two disagree.
    clientsRepoProvider().remove(testUuid(1));
    QVERIFY(bar.selectedClient().isNull());
    // The project is still offered once no client narrows the choices.
    QCOMPARE(bar.selectedProject().toString(), testUuid(11));
    QVERIFY(bar.needsCorrection());
    // Writes what the bar shows back into the filter: the client is dropped, the project stays.
    // Until this call the filter itself is unchanged.
    bar.correct();
    QVERIFY(!filter().value().clientUuid);
    QCOMPARE(filter().value().projectUuid, testUuid(11));
    QVERIFY(!bar.needsCorrection());
}

// An eleven-digit number with a leading 0 gets the country code 98 in place of the 0; a leading 00
// or + is dropped. An empty expectation stands for no usable number.
void TestFinanceScreen::internationalDigits_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("digits");
    QTest::newRow("persian mobile") << "۰۹۱۲۳۴۵۶۷۸۹" << "989123456789";
    QTest::newRow("double zero") << "0098 912 345 6789" << "989123456789";
    QTest::newRow("plus, spaces, dashes") << "+98 912-345-6789" << "989123456789";
    // Ten digits do not form such a mobile number, so the leading 0 is kept.
    QTest::newRow("ten digits kept") << "0912345678" << "0912345678";
    // Eight digits are the least accepted; seven give nothing.
    QTest::newRow("seven digits") << "1234567" << "";
    QTest::newRow("eight digits") << "12345678" << "12345678";
    QTest::newRow("none") << "call me" << "";
}

void TestFinanceScreen::internationalDigits() {
    QFETCH(QString, phone);
    QFETCH(QString, digits);
    QCOMPARE(Messaging::internationalDigits(phone).value_or(QString()), digits);
    // canMessage() has to agree with the conversion, since it decides whether a message is offered
    // at all.
    QCOMPARE(Messaging::canMessage(phone), !digits.isEmpty());
}

void TestFinanceScreen::chatLinks() {
    QCOMPARE(Messaging::telegram(QStringLiteral("09123456789"))->toString(),
             Messaging::kTelegramBase + "/+989123456789");
    // The text holds characters with a meaning in a link: "#" would end the query, "&" would start
    // another parameter and "+" could be read as a blank. All have to arrive encoded.
    const QUrl wa = *Messaging::whatsapp(QStringLiteral("09123456789"), QStringLiteral("Pay #12 & thanks+"));
    QCOMPARE(wa.toString(QUrl::FullyEncoded),
             Messaging::kWhatsappBase + "/989123456789?text=Pay%20%2312%20%26%20thanks%2B");
    // Without a text the link carries no query at all.
    QCOMPARE(Messaging::whatsapp(QStringLiteral("09123456789"))->query(), QString());
    QVERIFY(!Messaging::whatsapp(QStringLiteral("123")));
    QList<QUrl> opened;
    // Replaces the real opener, so no browser starts. The lambda holds a reference to the local
    // list and must be taken out again before the list goes out of scope.
    Messaging::setLinkOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QVERIFY(Messaging::openLink(wa));
    Messaging::setLinkOpener(nullptr);
    QCOMPARE(opened, QList<QUrl>{wa});
}

// Starts the kind of application that fits the linked Qt modules, unlike the guiless mains, which
// always use QCoreApplication.
QTEST_MAIN(TestFinanceScreen)
#include "tst_finance_screen.moc"
