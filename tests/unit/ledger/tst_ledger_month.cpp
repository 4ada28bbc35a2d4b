// The ledger month's figures, group rows, change labels, break-even and export contents, over a
// real store in a temporary folder with the clock stood in Tir 1404.
#include "ledger_export.h"
#include "ledger_month.h"
#include "ledger_month_model.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/formats.h"
#include "utils/jalali.h"
#include "utils/localization.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// Turns a Jalali date into a local date-time through its Gregorian day. The hour defaults to
// midnight, so an entry dated the 1st stands at the very first instant of its month, which is the
// edge the month figures are tested on.
QDateTime jalali(int y, int m, int d, int hour = 0) {
    return QDateTime(Jalali::toGregorian(y, m, d), QTime(hour, 0));
}

// Noon on the 15th puts entries dated 5 Tir in the past and one dated 20 Tir in the future. The
// overdue and unpaid expectations below rest on that, so moving this date changes them.
const QDateTime kNow = jalali(1404, 4, 15, 12);  // 15 Tir 1404
// The month number that compute() takes and that a new LedgerMonthModel is expected to start on.
const int kTir = LedgerMonths::index(1404, 4);

// Amounts are passed positive for income and expense alike; the sign seen in the expected texts
// comes from the kind. An entry is paid and made by hand unless told otherwise, so the unpaid and
// rule-made cases stand out at the call.
LedgerEntry entry(int n, LedgerKind kind, LedgerCategory category, qint64 amount,
                  const QDateTime& date, bool paid = true,
                  const std::optional<QString>& rule = std::nullopt) {
    LedgerEntry e(testUuid(n));
    e.kind = kind;
    e.category = category;
    e.amount = amount;
    e.date = date;
    e.paid = paid;
    // Only the uuid is recorded here. No rule has to exist under it, and several tests depend on
    // an entry naming a rule that was never saved.
    e.ruleUuid = rule;
    e.title = QStringLiteral("Entry %1").arg(n);
    return e;
}

// Builds a monthly rule whose category follows from its kind: salary for income, loan for anything
// else. The exported rule rows read "Salary" and "Loan" for that reason.
LedgerRule rule(int n, LedgerKind kind, qint64 amount, bool active = true,
                const std::optional<QDateTime>& end = std::nullopt) {
    LedgerRule r(testUuid(n));
    r.kind = kind;
    r.title = QStringLiteral("Rule %1").arg(n);
    r.amount = amount;
    r.category = kind == LedgerKind::income ? LedgerCategory::salary : LedgerCategory::loan;
    // The start in month 1 fixes the instalment numbers: Tir is month 4, so its instalment is the
    // 4th. With an end on 1 Esfand the tests expect 12 instalments, although day 5 of that month
    // falls after the end date; the count goes by months.
    r.startDate = jalali(1404, 1, 1);
    r.endDate = end;
    r.dayOfMonth = 5;
    r.active = active;
    return r;
}

// Every payment marked as a transfer gets the same group uuid, so two of them in one test form the
// two halves of one transfer. The amount may be negative, as the outgoing half is.
PaymentRecord payment(int n, qint64 amount, const QDateTime& date, bool transfer = false) {
    PaymentRecord p(testUuid(n));
    p.amount = amount;
    p.date = date;
    if (transfer) p.transferGroupUuid = testUuid(999);
    return p;
}

QString rowValue(const LedgerMonthModel& m, const QString& uuid, int role) {
    const int row = m.rowOf(uuid);
    return row < 0 ? QStringLiteral("<none>") : m.data(m.index(row), role).toString();
}

}  // namespace

// Tests the ledger month at three levels: the figures computed from plain vectors, the list model
// that reads the repositories, and the export tables built from the figures. Qt Test uses one
// object of this class for the whole run and calls init() and cleanup() around each test and each
// data row, so every row starts with a new fixture. Models are locals of the test functions and
// are gone before cleanup() drops the fixture.
class TestLedgerMonth : public QObject {
    Q_OBJECT

private slots:
    // The expected texts contain "250,000" and the like. Pinning the number locale keeps them from
    // depending on the regional settings of the machine that runs the tests.
    void initTestCase() {
        Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    void init() {
        // Set again before each test because changeLabel() and navigationAndAnchor() switch to
        // Persian and leave it so.
        Localization::instance().setLanguage(QStringLiteral("en"));
        // The fixture takes the clock's time in milliseconds. It must stand before a test saves a
        // record or builds a model, since both work on the store and the current month.
        fx_.emplace(kNow.toMSecsSinceEpoch());
    }
    void cleanup() { fx_.reset(); }

    void figuresOfTheMonth();
    void changeLabel_data();
    void changeLabel();
    void groupRowsCarryTheChange();
    void breakEven_data();
    void breakEven();
    void navigationAndAnchor();
    void togglePaidChangesOnlyThePaidMark();
    void instalmentLineFollowsTheRule();
    void exportSections_data();
    void exportSections();
    void exportRows();

private:
    Repositories repos_;  // what the models and forms read and write
    // Optional so that the fixture can be built and destroyed around each test while the test
    // object itself lives on.
    std::optional<CoreFixture> fx_;
};

// Entries on the month's edges, income and expense, paid and not, from a rule or by hand;
// payments of the month including both halves of a transfer, and one of the month before.
void TestLedgerMonth::figuresOfTheMonth() {
    // The list is out of date order, so the expected order 2, 3, 4, 1 shows that compute() sorts
    // by date. Entries 2 and 1 lie on the first and last day of Tir; 5 and 7 lie one day outside
    // it on either side.
    std::vector<LedgerEntry> entries{
        entry(1, LedgerKind::expense, LedgerCategory::rent, 9'000'000, jalali(1404, 4, 31), false,
              testUuid(90)),
        entry(2, LedgerKind::income, LedgerCategory::salary, 20'000'000, jalali(1404, 4, 1)),
        entry(3, LedgerKind::expense, LedgerCategory::bills, 400'000, jalali(1404, 4, 10), true,
              testUuid(91)),
        entry(4, LedgerKind::expense, LedgerCategory::food, 150'000, jalali(1404, 4, 12), false),
        entry(5, LedgerKind::expense, LedgerCategory::rent, 8'000'000, jalali(1404, 3, 31)),
        entry(6, LedgerKind::expense, LedgerCategory::rent, 1'000, jalali(1404, 3, 2)),
        entry(7, LedgerKind::expense, LedgerCategory::rent, 7'000'000, jalali(1404, 5, 1)),
    };
    // Rule 91 is paused, which leaves two active rules, and just one of those, rule 90, is an
    // expense. Entry 3 still names the paused rule.
    std::vector<LedgerRule> rules{rule(90, LedgerKind::expense, 9'000'000),
                                  rule(91, LedgerKind::expense, 400'000, false),
                                  rule(92, LedgerKind::income, 20'000'000)};
    // Earned is 3,000,000 + 500,000 − 500,000 = 3,000,000. The last payment, dated 30 Khordad,
    // would make it 3,009,999 if the month's start were not respected.
    std::vector<PaymentRecord> payments{payment(50, 3'000'000, jalali(1404, 4, 3)),
                                        payment(51, 500'000, jalali(1404, 4, 4), true),
                                        payment(52, -500'000, jalali(1404, 4, 4), true),
                                        payment(53, 9'999, jalali(1404, 3, 30))};
    const LedgerMonthFigures f = LedgerView::compute(kTir, entries, rules, payments);

    QStringList order;
    for (const LedgerEntry& e : f.entries) order << e.uuid;
    // The extra parentheses keep the commas inside the braces from splitting the arguments of the
    // QCOMPARE macro.
    QCOMPARE(order, (QStringList{testUuid(2), testUuid(3), testUuid(4), testUuid(1)}));
    QCOMPARE(f.income, 20'000'000);
    // Unpaid expenses count as well: 9,000,000 + 400,000 + 150,000 = 9,550,000.
    QCOMPARE(f.expense, 9'550'000);
    QCOMPARE(f.balance(), 10'450'000);
    QCOMPARE(f.unpaidCount, 2);
    // Entries 1 and 4 are unpaid: 9,000,000 + 150,000.
    QCOMPARE(f.unpaidSum, 9'150'000);
    // 9,000,000 + 400,000: entry 3 counts although its rule is paused, because having a rule uuid
    // is what matters. The food entry, made by hand, stays out.
    QCOMPARE(f.committed, 9'400'000);  // rule-made expenses, paid or not
    QCOMPARE(f.earned, 3'000'000);     // the transfer halves cancel out
    // Both Khordad rents add up, 8,000,000 + 1,000. A category without entries last month gives 0,
    // as the next check shows.
    QCOMPARE(f.lastMonthSum(LedgerKind::expense, LedgerCategory::rent), 8'001'000);
    QCOMPARE(f.lastMonthSum(LedgerKind::expense, LedgerCategory::food), 0);
    QCOMPARE(f.activeRules, 2);
    QCOMPARE(f.activeExpenseRules, 9'000'000);
}

void TestLedgerMonth::changeLabel_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QString>("label");
    QTest::newRow("+25") << "en" << qint64(200'000) << qint64(250'000) << "+25%";
    // One less in 200,000 is −0.0005 percent. It rounds to zero, and a zero change is expected as
    // an empty label, not as "−0%".
    QTest::newRow("-0.0005 shows none") << "en" << qint64(200'000) << qint64(199'999) << "";
    // With nothing last month there is no base to divide by, so the label is empty.
    QTest::newRow("no last month") << "en" << qint64(0) << qint64(250'000) << "";
    // The minus is the typographic sign U+2212, not the ASCII hyphen; a text typed with a hyphen
    // would not match.
    QTest::newRow("drop") << "en" << qint64(200'000) << qint64(150'000) << "−25%";
    // −1/200 is exactly −0.5 percent, the case where rounding towards zero or to even would give 0
    // and an empty label.
    QTest::newRow("half rounds away from zero") << "en" << qint64(200) << qint64(199) << "−1%";
    QTest::newRow("fa digits") << "fa" << qint64(200'000) << qint64(250'000) << "+۲۵٪";
}

void TestLedgerMonth::changeLabel() {
    QFETCH(QString, language);
    QFETCH(qint64, last);
    QFETCH(qint64, now);
    QFETCH(QString, label);
    Localization::instance().setLanguage(language);
    QCOMPARE(LedgerView::changeLabel(last, now), label);
}

// The model's header rows: the change against the same (kind, category) last month, none
// without one; income groups first; the first header marked.
void TestLedgerMonth::groupRowsCarryTheChange() {
    // Rent goes from 200,000 to 250,000, bills from 200,000 to 199,999, and food has no entry in
    // Khordad. These are the rise, the rounded-away change and the missing base, now taken through
    // the model.
    auto& repo = ledgerEntriesRepoProvider();
    repo.save(entry(1, LedgerKind::expense, LedgerCategory::rent, 200'000, jalali(1404, 3, 5)));
    repo.save(entry(2, LedgerKind::expense, LedgerCategory::rent, 250'000, jalali(1404, 4, 5)));
    repo.save(entry(3, LedgerKind::expense, LedgerCategory::bills, 200'000, jalali(1404, 3, 6)));
    repo.save(entry(4, LedgerKind::expense, LedgerCategory::bills, 199'999, jalali(1404, 4, 6)));
    repo.save(entry(5, LedgerKind::expense, LedgerCategory::food, 90'000, jalali(1404, 4, 7)));
    repo.save(entry(6, LedgerKind::income, LedgerCategory::salary, 100, jalali(1404, 4, 8)));

    LedgerMonthModel m(repos_);
    // Runs Qt's own consistency checks on the model, in addition to the comparisons below.
    QAbstractItemModelTester tester(&m);
    QStringList uuids;
    for (int r = 0; r < m.rowCount(); ++r) uuids << m.uuidAt(r);
    // Each group is a header row, identified by "group-", the kind and the category, followed by
    // its entries. The Khordad entries have no rows; they serve only as the base of the change.
    QCOMPARE(uuids, (QStringList{"group-income-salary", testUuid(6), "group-expense-rent",
                                 testUuid(2), "group-expense-bills", testUuid(4),
                                 "group-expense-food", testUuid(5)}));
    QCOMPARE(rowValue(m, "group-expense-rent", LedgerMonthModel::ChangeRole), "+25%");
    QCOMPARE(rowValue(m, "group-expense-bills", LedgerMonthModel::ChangeRole), "");
    QCOMPARE(rowValue(m, "group-expense-food", LedgerMonthModel::ChangeRole), "");
    QCOMPARE(rowValue(m, "group-expense-rent", LedgerMonthModel::AmountRole), "−250,000");
    QCOMPARE(rowValue(m, "group-income-salary", LedgerMonthModel::AmountRole), "+100");
    QCOMPARE(rowValue(m, "group-income-salary", LedgerMonthModel::FirstRole), "true");
    QCOMPARE(rowValue(m, "group-expense-rent", LedgerMonthModel::FirstRole), "false");
    // Eight rows are shown, but the total is 4: it covers the entries of Tir without the headers
    // and without the two from Khordad.
    QCOMPARE(m.totalCount(), 4);
}

void TestLedgerMonth::breakEven_data() {
    QTest::addColumn<qint64>("committed");
    QTest::addColumn<qint64>("earned");
    QTest::addColumn<bool>("covered");
    QTest::addColumn<qint64>("amount");
    // Equal sums count as covered with nothing left over. In the other rows the amount is the
    // distance between the two, given as a positive number, and the flag tells which side it falls
    // on.
    QTest::newRow("exactly covered") << qint64(5'000'000) << qint64(5'000'000) << true << qint64(0);
    QTest::newRow("shortfall") << qint64(5'000'000) << qint64(4'000'000) << false << qint64(1'000'000);
    QTest::newRow("surplus") << qint64(5'000'000) << qint64(6'500'000) << true << qint64(1'500'000);
}

// The rule, and the card's figures from the records behind them.
void TestLedgerMonth::breakEven() {
    QFETCH(qint64, committed);
    QFETCH(qint64, earned);
    QFETCH(bool, covered);
    QFETCH(qint64, amount);
    QCOMPARE(LedgerView::breakEven(committed, earned), (LedgerBreakEven{covered, amount}));

    // The entry names rule 90, which is never saved here. Its rule uuid alone makes it a
    // commitment, and being unpaid doesn't take it out.
    ledgerEntriesRepoProvider().save(entry(1, LedgerKind::expense, LedgerCategory::loan, committed,
                                           jalali(1404, 4, 5), false, testUuid(90)));
    paymentRecordsRepoProvider().save(payment(50, earned, jalali(1404, 4, 9)));
    LedgerMonthModel m(repos_);
    QVERIFY(m.showBreakEven());
    QCOMPARE(m.covered(), covered);
    // A surplus uses the same "covered" label as an exact match; the amount beside it tells them
    // apart.
    QCOMPARE(m.breakEvenLabel(), tr_(covered ? "ledger.covered" : "ledger.shortfall"));
    QCOMPARE(m.breakEvenText(), Formats::money(amount));
}

void TestLedgerMonth::navigationAndAnchor() {
    LedgerMonthModel m(repos_);
    QCOMPARE(m.monthIndex(), kTir);
    QVERIFY(m.isCurrentMonth());
    // For the current month the anchor is the present moment; for another month it is midnight on
    // the 1st, as checked after the steps back.
    QCOMPARE(m.monthAnchor(), kNow);
    QCOMPARE(m.monthLabel(), Formats::monthName(4, true) + QStringLiteral(" 1404"));
    // From month 4 the steps lead to 3, 2, 1 and then to month 12 of 1403, so the year must change
    // along with the month.
    for (int i = 0; i < 4; ++i) m.previousMonth();  // across the new year
    QCOMPARE(LedgerMonths::fromIndex(m.monthIndex()), (LedgerMonths::YearMonth{1403, 12}));
    QVERIFY(!m.isCurrentMonth());
    QCOMPARE(m.monthAnchor(), jalali(1403, 12, 1));
    m.nextMonth();
    QCOMPARE(LedgerMonths::fromIndex(m.monthIndex()), (LedgerMonths::YearMonth{1404, 1}));
    m.thisMonth();
    QCOMPARE(m.monthIndex(), kTir);
    // The model already exists when the language changes, so its label has to follow without a new
    // model.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    QCOMPARE(m.monthLabel(), QStringLiteral("تیر ۱۴۰۴"));
}

void TestLedgerMonth::togglePaidChangesOnlyThePaidMark() {
    LedgerEntry e = entry(1, LedgerKind::expense, LedgerCategory::loan, 3'000'000,
                          jalali(1404, 4, 5), false, testUuid(90));
    // Fields that togglePaid() has no business with are given values, so the comparison of the
    // whole record below would notice if one were lost.
    e.remindDaysBefore = 3;
    e.note = QStringLiteral("n");
    ledgerEntriesRepoProvider().save(e);
    LedgerMonthModel m(repos_);
    // Due on 5 Tir and unpaid on 15 Tir means overdue. Once paid, the state is empty whatever the
    // date.
    QCOMPARE(rowValue(m, testUuid(1), LedgerMonthModel::StateRole), "overdue");
    QVERIFY(m.hasUnpaid());
    // The change goes through the model into the repository, and the same model must then show the
    // new state without being rebuilt.
    m.togglePaid(testUuid(1));
    LedgerEntry expected = e;
    expected.paid = true;
    QCOMPARE(*ledgerEntriesRepoProvider().byUuid(testUuid(1)), expected);
    QCOMPARE(rowValue(m, testUuid(1), LedgerMonthModel::StateRole), "");
    QVERIFY(!m.hasUnpaid());
}

// The line shows while the rule exists and has an end; it counts at the entry's own date.
void TestLedgerMonth::instalmentLineFollowsTheRule() {
    ledgerRulesRepoProvider().save(
        rule(90, LedgerKind::expense, 1'000'000, true, jalali(1404, 12, 1)));
    ledgerEntriesRepoProvider().save(entry(1, LedgerKind::expense, LedgerCategory::loan,
                                           1'000'000, jalali(1404, 4, 5), false, testUuid(90)));
    // Entry 2 names rule 77, which is not stored, so there is no end date to count towards and its
    // line stays empty.
    ledgerEntriesRepoProvider().save(entry(2, LedgerKind::expense, LedgerCategory::loan,
                                           1'000'000, jalali(1404, 4, 6), false, testUuid(77)));
    LedgerMonthModel m(repos_);
    // Farvardin to Esfand makes 12 instalments; Tir is the 4th, and 12 − 4 = 8 months remain.
    QCOMPARE(rowValue(m, testUuid(1), LedgerMonthModel::InstalmentRole),
             "Instalment 4 of 12 · 8 months left");
    QCOMPARE(rowValue(m, testUuid(2), LedgerMonthModel::InstalmentRole), "");
    // The entry keeps its rule uuid after the rule is removed, yet the line must disappear from
    // the model that is already open.
    ledgerRulesRepoProvider().remove(testUuid(90));
    QCOMPARE(rowValue(m, testUuid(1), LedgerMonthModel::InstalmentRole), "");
}

void TestLedgerMonth::exportSections_data() {
    QTest::addColumn<bool>("activeRule");
    QTest::newRow("only a paused rule") << false;
    QTest::newRow("an active rule") << true;
}

// Without an active rule the rules section is left out; with one it comes last.
void TestLedgerMonth::exportSections() {
    QFETCH(bool, activeRule);
    std::vector<LedgerRule> rules{rule(90, LedgerKind::expense, 1'000'000, activeRule)};
    const LedgerMonthFigures f = LedgerView::compute(
        kTir, {entry(1, LedgerKind::expense, LedgerCategory::rent, 5, jalali(1404, 4, 2))}, rules,
        {});
    const LedgerExportContents c = LedgerExport::contents(f, rules, kNow);
    // The optional holds a table exactly when a rule is active; a paused rule alone is not enough.
    QCOMPARE(c.rules.has_value(), activeRule);
    QStringList titles;
    for (const CsvSection& s : LedgerExport::csvSections(c)) titles << s.title;
    QStringList expected{tr_("ledger.export_title") + " — " + LedgerView::monthLabel(kTir),
                         tr_("ledger.export_by_category"), tr_("ledger.export_entries")};
    if (activeRule) expected << tr_("ledger.rules_title");
    QCOMPARE(titles, expected);
    // Checks the encoded text too, so a left-out section leaves no title behind in the exported
    // file.
    QCOMPARE(CsvKit::encode(LedgerExport::csvSections(c)).contains(tr_("ledger.rules_title")),
             activeRule);
}

// The tables' rows: group order, instalment notes, status by paid and overdue, signed
// amounts, the summary's committed pair only with commitments.
void TestLedgerMonth::exportRows() {
    // Rule 90 has an end and so a progress to show. Rule 91 is open-ended, which leaves the last
    // two columns of its exported row empty.
    std::vector<LedgerRule> rules{
        rule(90, LedgerKind::expense, 1'000'000, true, jalali(1404, 12, 1)),
        rule(91, LedgerKind::income, 20'000'000)};
    std::vector<LedgerEntry> entries{
        entry(1, LedgerKind::expense, LedgerCategory::loan, 1'000'000, jalali(1404, 4, 5), false,
              testUuid(90)),
        entry(2, LedgerKind::income, LedgerCategory::salary, 20'000'000, jalali(1404, 4, 1)),
        entry(3, LedgerKind::expense, LedgerCategory::food, 120'000, jalali(1404, 4, 20), false),
        entry(4, LedgerKind::expense, LedgerCategory::food, 30'000, jalali(1404, 4, 2), true)};
    // Index 3 is entry 4, the paid food entry. It comes out as row 2, where the blank title gives
    // way to the category name.
    entries[3].title = QStringLiteral("  ");
    const LedgerMonthFigures f = LedgerView::compute(kTir, entries, rules, {});
    const LedgerExportContents c = LedgerExport::contents(f, rules, kNow);

    // Three lines up to the balance, plus the two for commitments that entry 1 brings in through
    // its rule.
    QCOMPARE(c.summary.size(), 5);
    // 20,000,000 − 1,000,000 − 120,000 − 30,000 = 18,850,000. A positive balance carries no plus
    // sign, unlike the amounts in the tables.
    QCOMPARE(c.summary[2].second, QStringLiteral("18,850,000 toman"));
    QCOMPARE(c.summary[3].first, tr_("ledger.committed"));
    QCOMPARE(c.byCategory.rows,
             (QList<QStringList>{{"Salary", "1", "+20,000,000"},
                                 {"Loan", "1", "−1,000,000"},
                                 {"Food", "2", "−150,000"}}));
    // Runs parallel to the category rows: one flag per row, true for income.
    QCOMPARE(c.byCategory.incomeRows, (QList<bool>{true, false, false}));
    QCOMPARE(c.entries.rows.size(), 4);
    // Row 0 is the salary, since the income group comes first. Within the food group the entry of
    // 2 Tir precedes the one of 20 Tir.
    QCOMPARE(c.entries.rows[1][0], QStringLiteral("Entry 1 (Instalment 4 of 12)"));
    QCOMPARE(c.entries.rows[1][3], tr_("ledger.overdue"));
    QCOMPARE(c.entries.rows[2][0], QStringLiteral("Food"));  // blank title
    QCOMPARE(c.entries.rows[2][3], tr_("ledger.status_paid"));
    QCOMPARE(c.entries.rows[3][3], tr_("ledger.unpaid"));  // due later this month
    QCOMPARE(c.entries.rows[3][4], QStringLiteral("−120,000"));
    QVERIFY(c.rules);
    // "4/12" is the instalment reached in Tir, and 8,000,000 is what remains: 8 instalments of
    // 1,000,000.
    QCOMPARE(c.rules->rows,
             (QList<QStringList>{{"Rule 90", "Loan", "5", "−1,000,000", "4/12", "8,000,000"},
                                 {"Rule 91", "Salary", "5", "+20,000,000", "", ""}}));

    // No commitments: the summary stops at the balance, which shows its sign.
    const LedgerMonthFigures plain = LedgerView::compute(
        kTir, {entry(5, LedgerKind::expense, LedgerCategory::food, 70, jalali(1404, 4, 2))}, {},
        {});
    // The single entry has no rule uuid, so nothing is committed and the summary keeps its first
    // three lines.
    const LedgerExportContents p = LedgerExport::contents(plain, {}, kNow);
    QCOMPARE(p.summary.size(), 3);
    QCOMPARE(p.summary[2].second, QStringLiteral("−70 toman"));
}

QTEST_MAIN(TestLedgerMonth)
#include "tst_ledger_month.moc"
