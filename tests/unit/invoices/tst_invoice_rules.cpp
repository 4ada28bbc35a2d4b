// The invoice rules as pure functions: numbering, the add-item and save checks, the hourly
// value, the quick-add suggestions and the invoice as text.
#include "finance/invoice_rules.h"
#include "test_support.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QTest>

#include <limits>
#include <optional>

namespace {

// Built in local time, as are the dates derived from it, so the printed date stays the same in
// every time zone. In the Jalali calendar it falls on 25 Khordad 1404, which is where the year
// 1404 and the month 3 passed to the rules below come from.
const QDateTime kNoon(QDate(2025, 6, 15), QTime(12, 0));

// Sets no issue date, so tests that depend on billing order must set one themselves. The uuid
// follows from n, which lets validate() tell an invoice from its own stored copy.
Invoice numbered(int n, const QString& number) {
    Invoice i(testUuid(n));
    i.number = number;
    i.items = {InvoiceItem{QStringLiteral("work"), 1, 1000}};
    return i;
}

// Calls with a braced list must name T, as in listOf<Invoice>({...}), because a template argument
// cannot be deduced from braces. A ready vector needs no argument and is moved in.
template <typename T>
RecordList<T> listOf(std::vector<T> items) {
    return RecordList<T>(std::move(items));
}

TimeEntry entry(int n, const QString& project, const QDateTime& at, qint64 seconds, bool billable = true) {
    TimeEntry e(testUuid(n));
    e.projectUuid = project;
    e.startedAt = at;
    e.durationSeconds = seconds;
    e.billable = billable;
    return e;
}

// The sort value is what decides the order of the milestone chips, not the place in the list.
Milestone milestone(int n, const QString& project, const QString& title, qint64 amount,
                    MilestoneStatus status, qint64 sort) {
    Milestone m(testUuid(n));
    m.projectUuid = project;
    m.title = title;
    m.amount = amount;
    m.status = status;
    m.sort = sort;
    return m;
}

}  // namespace

// QTest runs each _data function first, then calls init(), the test and cleanup() once per row.
// The data functions therefore cannot count on fx_ or on the language set in init().
class TestInvoiceRules : public QObject {
    Q_OBJECT

private slots:
    // The override is static state, so it is set once for the whole run and lifted at the end.
    // With it, "1,500" parses and 3,000,000 prints the same way on a machine with any regional
    // settings.
    void initTestCase() { Formats::setNumberLocale(QLocale(QLocale::English)); }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    // Runs before each row: the clock goes back to kNoon and the language to English, which undoes
    // the switch to Persian made by textInPersian().
    void init() {
        fx_.emplace(kNoon.toMSecsSinceEpoch());
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    // Also runs when a check has failed and left the test early, so a failing row does not hand
    // its fixture to the next one.
    void cleanup() { fx_.reset(); }

    // The expected numbers are for the year 1404, which nextNumber() passes in. Where shapes
    // differ, the last usable number in the list gives the prefix, the digit script and the width,
    // while the largest matching counter gives the value.
    void nextNumber_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << "1404-0001";
        // The last number is from 1403, so its year moves to 1404 and only 1404 counters are
        // compared: 9 is the largest, giving 0010. The 100 belongs to the old year and is left
        // out.
        QTest::newRow("skips text and other years")
            << QStringList{"1404-0009", "1404-abc", "1403-0100"} << "1404-0010";
        QTest::newRow("largest, not last") << QStringList{"1404-0012", "1404-0003"} << "1404-0013";
        // The width is a minimum, not a limit: 9999 grows to five digits instead of being cut or
        // starting over.
        QTest::newRow("past four digits") << QStringList{"1404-9999"} << "1404-10000";
        // Value and width can come from different invoices: 7 is the largest counter, and the four
        // digits come from the last number, 0002.
        QTest::newRow("unpadded counts") << QStringList{"1404-7", "1404-0002"} << "1404-0008";
        QTest::newRow("bare prefix skipped") << QStringList{"1404-"} << "1404-0001";
        // The user's own pattern: the last number's shape, one above the largest counter.
        QTest::newRow("own prefix kept") << QStringList{"A1404-0050"} << "A1404-0051";
        QTest::newRow("three digits kept") << QStringList{"1404-006", "1404-007"} << "1404-008";
        QTest::newRow("counter overflows its width") << QStringList{"1404-999"} << "1404-1000";
        QTest::newRow("persian digits")
            << QStringList{QStringLiteral("۱۴۰۴-۰۰۷")} << QStringLiteral("۱۴۰۴-۰۰۸");
        // The Latin 012 and the Persian 007 count as one series, so the next value is 13. It is
        // written in Persian digits because the last number is.
        QTest::newRow("persian and latin counted together")
            << QStringList{"1404-012", QStringLiteral("۱۴۰۴-۰۰۷")} << QStringLiteral("۱۴۰۴-۰۱۳");
        QTest::newRow("letters then digits") << QStringList{"INV7"} << "INV8";
        // The counter is the last run of digits, and the text after it is kept. 09 becomes 10 with
        // its width of two, and "-B" stays.
        QTest::newRow("letters after the counter") << QStringList{"F-09-B"} << "F-10-B";
        QTest::newRow("slash separators") << QStringList{"1404/12/0042"} << "1404/12/0043";
        QTest::newRow("no digits falls back") << QStringList{"draft", "abc"} << "1404-0001";
        QTest::newRow("no digits skipped for the last pattern")
            << QStringList{"C-0041", "draft"} << "C-0042";
        // The last number sets the shape to "C-", so INV-0041 is ignored and 900 beats 5.
        QTest::newRow("other shapes not counted")
            << QStringList{"C-0900", "INV-0041", "C-0005"} << "C-0901";
        QTest::newRow("last year carries on from 1")
            << QStringList{"1403-0120"} << "1404-0001";
        // Moving 1403 to 1404 must not restart at 1 when 1404 already has numbers, or 0001 could
        // be handed out a second time. Here 3 is the largest of this year, so 4 follows, and last
        // year's 120 plays no part.
        QTest::newRow("last year joins this year's count")
            << QStringList{"1404-0003", "1403-0120"} << "1404-0004";
        // The year is recognised in Persian digits and in the middle of the number. The prefix
        // letter and the two-digit width survive the change of year.
        QTest::newRow("persian year carries on")
            << QStringList{QStringLiteral("ف-۱۴۰۳-۰۹")} << QStringLiteral("ف-۱۴۰۴-۰۱");
        // 1390 lies 14 years before 1404, so it is read as a fixed prefix: it stays as it is and
        // the counter goes on from 5 to 6.
        QTest::newRow("old year beyond ten is not a year") << QStringList{"1390-0005"} << "1390-0006";
        // Twenty nines do not fit in a 64-bit integer, so the counter cannot be raised by
        // converting it to qint64. The carry runs through all digits and adds a twenty-first.
        QTest::newRow("long counter beyond 64 bits")
            << QStringList{"N-99999999999999999999"} << "N-100000000000000000000";
        QTest::newRow("blank around the number") << QStringList{" 1404-041 "} << "1404-042";
    }
    void nextNumberFollowsNewestIssued() {
        // The pattern is the newest by issue date, not the last in the list.
        Invoice recent = numbered(1, QStringLiteral("INV-0007"));
        recent.issueDate = kNoon;
        Invoice older = numbered(2, QStringLiteral("C-12"));
        older.issueDate = kNoon.addDays(-30);
        QCOMPARE(InvoiceRules::nextNumber(listOf<Invoice>({recent, older}), 1404),
                 QStringLiteral("INV-0008"));
    }
    void nextNumber() {
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        std::vector<Invoice> invoices;
        // numbered() leaves the issue dates alone, so in these rows it is the position in the list
        // that makes an invoice the last one.
        for (int i = 0; i < existing.size(); ++i) invoices.push_back(numbered(i + 1, existing[i]));
        QCOMPARE(InvoiceRules::nextNumber(listOf(std::move(invoices)), 1404), expected);
    }

    // Errors are translation keys, and an empty one means the item was accepted. The zeros in the
    // failing rows are fillers that newItem() does not compare.
    void newItem_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("expectedQty");
        QTest::addColumn<qint64>("expectedPrice");
        QTest::newRow("plain") << " Logo " << "2" << "1,500" << "" << qint64(2) << qint64(1500);
        QTest::newRow("blank title") << "   " << "1" << "10" << "validation.title_required" << qint64(0) << qint64(0);
        QTest::newRow("zero qty") << "Logo" << "0" << "10" << "validation.qty_invalid" << qint64(0) << qint64(0);
        QTest::newRow("negative qty") << "Logo" << "-2" << "10" << "validation.qty_invalid" << qint64(0) << qint64(0);
        // An empty quantity falls back to 1, while a typed 0 or -2 is refused. The fallback must
        // therefore not swallow numbers that did parse.
        QTest::newRow("unparsed qty is one") << "Logo" << "" << "10" << "" << qint64(1) << qint64(10);
        QTest::newRow("persian digits") << "Logo" << "۳" << "۲٬۰۰۰" << "" << qint64(3) << qint64(2000);
        QTest::newRow("no price is free") << "Logo" << "1" << "" << "" << qint64(1) << qint64(0);
        QTest::newRow("line at the bound") << "Logo" << "1000" << "1,000,000,000,000" << "" << qint64(1000) << qint64(1000000000000);
        QTest::newRow("line one toman over per unit") << "Logo" << "1000" << "1,000,000,000,001" << "validation.amount_too_big" << qint64(0) << qint64(0);
        // The product is about 10^21, while qint64 ends near 9.2 × 10^18. The bound has to be
        // tested without relying on the plain product, which could wrap to a small number and
        // pass.
        QTest::newRow("line far beyond 64 bits") << "Logo" << "999999" << "999,999,999,999,999" << "validation.amount_too_big" << qint64(0) << qint64(0);
    }
    void newItem() {
        QFETCH(QString, title);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(QString, error);
        const InvoiceRules::NewItem n = InvoiceRules::newItem(title, qty, price);
        QCOMPARE(n.error, error);
        // A refused item has no agreed content, so its fields are checked only on success.
        if (!error.isEmpty()) return;
        QCOMPARE(n.item.title, title.trimmed());
        QTEST(n.item.qty, "expectedQty");
        QTEST(n.item.unitPrice, "expectedPrice");
    }

    // The invoice under test has the uuid of the stored 1404-0003, and the other stored numbers
    // are 1404-0001 and INV-7.
    void validate_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<int>("items");  // lines of 500,000 each
        QTest::addColumn<qint64>("discount");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("error");
        QTest::newRow("fine") << "1404-0002" << 2 << qint64(0) << "" << "";
        QTest::newRow("no number") << "  " << 1 << qint64(0) << "" << "common.required_field";
        QTest::newRow("no items") << "1404-0002" << 0 << qint64(0) << "" << "common.required_field";
        // The parser has to let 150 through unchanged, since clamping it to 100 would hide this
        // error. 100 itself is still allowed, as the next row shows.
        QTest::newRow("tax 150") << "1404-0002" << 1 << qint64(0) << "150" << "validation.percent_range";
        QTest::newRow("tax 100") << "1404-0002" << 1 << qint64(0) << "100" << "";
        QTest::newRow("tax unparsed is 0") << "1404-0002" << 1 << qint64(0) << "abc" << "";
        // Two lines of 500,000 make a subtotal of 1,000,000. A discount may use up all of it and
        // bring the total to zero, but may not go one toman beyond.
        QTest::newRow("discount equals subtotal") << "1404-0002" << 2 << qint64(1000000) << "" << "";
        QTest::newRow("discount one more") << "1404-0002" << 2 << qint64(1000001) << "" << "validation.discount_too_big";
        QTest::newRow("taken after trimming") << " 1404-0001  " << 1 << qint64(0) << "" << "validation.invoice_number_taken";
        // Numbers are compared with their case, so "inv-7" is free although INV-7 is stored.
        QTest::newRow("case differs") << "inv-7" << 1 << qint64(0) << "" << "";
        // An invoice does not clash with its own stored copy. Without the uuid comparison, an
        // existing invoice could not be saved again under its own number.
        QTest::newRow("own number") << "1404-0003" << 1 << qint64(0) << "" << "";
    }
    void validate() {
        QFETCH(QString, number);
        QFETCH(int, items);
        QFETCH(qint64, discount);
        QFETCH(QString, tax);
        Invoice v(testUuid(3));
        v.number = number;
        for (int i = 0; i < items; ++i) v.items << InvoiceItem{QStringLiteral("line"), 1, 500000};
        v.discount = discount;
        // The tax goes through the text parser as typed input would, so these rows cover parsing
        // and range check together.
        v.taxPercent = InvoiceRules::taxPercentOf(tax);
        const auto others = listOf<Invoice>({numbered(1, QStringLiteral("1404-0001")),
                                             numbered(2, QStringLiteral("INV-7")), numbered(3, QStringLiteral("1404-0003"))});
        QTEST(InvoiceRules::validate(v, others), "error");
    }

    // No line, subtotal or total beyond 10^15 toman can be saved; the getters never wrap.
    void moneyBound_data() {
        // The expected total is compared in the refused rows too, because the getter must give a
        // sensible figure for an invoice that cannot be saved.
        QTest::addColumn<QList<qint64>>("lines");  // qty, unit price, qty, unit price, …
        QTest::addColumn<qint64>("discount");
        QTest::addColumn<qint64>("tax");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("total");
        const qint64 limit = 1'000'000'000'000'000LL;
        QTest::newRow("subtotal at the bound")
            << QList<qint64>{1, limit - 1, 1, 1} << qint64(0) << qint64(0) << "" << limit;
        QTest::newRow("subtotal one over") << QList<qint64>{1, limit - 1, 2, 1} << qint64(0)
                                           << qint64(0) << "validation.amount_too_big" << limit + 1;
        QTest::newRow("tax lifts the total to the bound")
            << QList<qint64>{1, limit / 2} << qint64(0) << qint64(100) << "" << limit;
        // The discount comes off before the tax: (limit / 2 + 1 − 1) doubled by 100 percent tax is
        // exactly the limit. Without the discount, the next row ends two over.
        QTest::newRow("a discount brings it back")
            << QList<qint64>{1, limit / 2 + 1} << qint64(1) << qint64(100) << "" << limit;
        QTest::newRow("tax lifts the total over")
            << QList<qint64>{1, limit / 2 + 1} << qint64(0) << qint64(100)
            << "validation.amount_too_big" << limit + 2;
        // The line alone is about 10^21, so the total stops at the largest qint64 instead of
        // wrapping.
        QTest::newRow("the wrapping line")
            << QList<qint64>{999999, 999999999999999} << qint64(0) << qint64(9)
            << "validation.amount_too_big" << std::numeric_limits<qint64>::max();
        // Each line fits in 64 bits and only their sum does not, so the addition needs its own
        // guard besides the one on the multiplication.
        QTest::newRow("two lines of 64 bits each")
            << QList<qint64>{std::numeric_limits<qint64>::max(), 1, 1,
                             std::numeric_limits<qint64>::max()}
            << qint64(0) << qint64(0) << "validation.amount_too_big"
            << std::numeric_limits<qint64>::max();
    }
    void moneyBound() {
        QFETCH(QList<qint64>, lines);
        QFETCH(qint64, discount);
        QFETCH(qint64, tax);
        Invoice v(testUuid(3));
        v.number = QStringLiteral("1404-0003");
        // Reads the flat list in pairs; the i + 1 in the condition keeps the second read inside
        // the list.
        for (qsizetype i = 0; i + 1 < lines.size(); i += 2)
            v.items << InvoiceItem{QStringLiteral("line"), lines[i], lines[i + 1]};
        v.discount = discount;
        v.taxPercent = tax;
        QTEST(InvoiceRules::validate(v, listOf<Invoice>({})), "error");
        QTEST(v.total(), "total");
        QVERIFY(v.total() >= v.subtotal() - v.discount);  // tax never makes it smaller
    }

    void taxPercent_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        // Empty or unreadable tax text means 0 percent, unlike an empty quantity, which counts as
        // 1.
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("spaces") << " 9 " << qint64(9);
        QTest::newRow("persian") << "۱۵" << qint64(15);
        QTest::newRow("text") << "x" << qint64(0);
    }
    void taxPercent() {
        QFETCH(QString, text);
        QTEST(InvoiceRules::taxPercentOf(text), "expected");
    }

    // The value is seconds × rate / 3600, rounded to the nearest toman with halves going up. 1800
    // seconds at rate 1 is 0.5 and gives 1, while 1799 seconds stays just below and gives 0.
    void hourlyValue_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("an hour and a half") << qint64(5400) << qint64(100000) << qint64(150000);
        QTest::newRow("half rounds up") << qint64(1800) << qint64(1) << qint64(1);
        QTest::newRow("below half rounds down") << qint64(1799) << qint64(1) << qint64(0);
        // A million hours at 10^12 gives 10^18, which fits in qint64, but seconds × rate on the
        // way there would be 3.6 × 10^21.
        QTest::newRow("large hours") << qint64(3600000000) << qint64(1000000000000) << qint64(1000000000000000000);
        // Ten hours and a second at the largest rate: the plain product would not fit.
        QTest::newRow("large rate") << qint64(36001) << qint64(999999999999999) << qint64(10000277777777768);
    }
    void hourlyValue() {
        QFETCH(qint64, seconds);
        QFETCH(qint64, rate);
        QTEST(InvoiceRules::hourlyValue(seconds, rate), "expected");
    }

    // The chips of one project: the retainer of the month, the billable time since the last
    // invoice that is not voided, and the open milestones by their order.
    void quickAdds_data() {
        QTest::addColumn<int>("budget");
        QTest::addColumn<QStringList>("onInvoice");
        QTest::addColumn<QString>("editing");
        QTest::addColumn<QStringList>("expected");  // "label=price" and "!" when disabled
        const QString p = testUuid(50);
        // Month 3 puts Khordad in the title, and the price is the monthly fee. Design comes before
        // Launch because its sort value is 1 against 2.
        QTest::newRow("retainer") << int(BudgetType::retainer) << QStringList{} << QString()
                                  << QStringList{"Retainer for Khordad=30000000", "Design=2000000", "Launch=5000000"};
        // A chip whose item is already on the invoice stays in the list but is disabled.
        QTest::newRow("retainer already on") << int(BudgetType::retainer) << QStringList{"Retainer for Khordad"} << QString()
                                  << QStringList{"!Retainer for Khordad=30000000", "Design=2000000", "Launch=5000000"};
        // Counting starts at the last invoice, ten days back: 1800 + 3600 seconds are 1h 30m, and
        // at 100,000 an hour that is 150,000.
        QTest::newRow("hourly since the last invoice")
            << int(BudgetType::hourly) << QStringList{} << QString()
            << QStringList{"Tracked time: 1h 30m=150000", "Design=2000000", "Launch=5000000"};
        // Editing the last invoice itself: its own date does not count.
        QTest::newRow("hourly editing the last invoice")
            << int(BudgetType::hourly) << QStringList{} << testUuid(61)
            << QStringList{"Tracked time: 2h 30m=250000", "Design=2000000", "Launch=5000000"};
        QTest::newRow("fixed has milestones only") << int(BudgetType::fixed) << QStringList{"Design"} << QString()
                                                   << QStringList{"!Design=2000000", "Launch=5000000"};
    }
    void quickAdds() {
        QFETCH(int, budget);
        QFETCH(QStringList, onInvoice);
        QFETCH(QString, editing);
        QFETCH(QStringList, expected);
        const QString p = testUuid(50);
        Project project(p);
        project.title = QStringLiteral("Shop");
        project.budgetType = BudgetType(budget);
        project.monthlyFee = 30000000;
        project.hourlyRate = 100000;
        const QDateTime lastBilled = kNoon.addDays(-10);
        Invoice older = numbered(60, QStringLiteral("A"));
        older.projectUuid = p;
        older.issueDate = kNoon.addDays(-30);
        Invoice last = numbered(61, QStringLiteral("B"));
        last.projectUuid = p;
        last.issueDate = lastBilled;
        // Issued after every entry below. If voided invoices moved the cut-off, the hourly rows
        // would have no time left to offer.
        Invoice voided = numbered(62, QStringLiteral("C"));
        voided.projectUuid = p;
        voided.issueDate = kNoon.addDays(-2);
        voided.status = InvoiceStatus::voided;
        // Newer still, but for another project, so it must not move this project's cut-off either.
        Invoice elsewhere = numbered(63, QStringLiteral("D"));
        elsewhere.projectUuid = testUuid(51);
        elsewhere.issueDate = kNoon.addDays(-1);
        const auto invoices = listOf<Invoice>({older, last, voided, elsewhere});
        const auto entries = listOf<TimeEntry>({
            entry(70, p, lastBilled.addSecs(-3600), 3600),         // before the last invoice
            entry(71, p, lastBilled, 1800),                         // at its moment: counts
            entry(72, p, lastBilled.addDays(3), 3600),
            entry(73, p, lastBilled.addDays(4), 7200, false),       // not billable
            entry(74, testUuid(51), lastBilled.addDays(4), 7200),   // another project
        });
        // Launch and Design are stored against their sort order to prove the sorting. Kickoff is
        // already paid, Free call has no amount and Other belongs to another project, so none of
        // the three becomes a chip.
        const auto milestones = listOf<Milestone>({
            milestone(80, p, QStringLiteral("Launch"), 5000000, MilestoneStatus::approved, 2),
            milestone(81, p, QStringLiteral("Design"), 2000000, MilestoneStatus::pending, 1),
            milestone(82, p, QStringLiteral("Kickoff"), 1000000, MilestoneStatus::paid, 0),
            milestone(83, p, QStringLiteral("Free call"), 0, MilestoneStatus::pending, 3),
            milestone(84, testUuid(51), QStringLiteral("Other"), 9, MilestoneStatus::pending, 0),
        });
        QList<InvoiceItem> items;
        // The price of 1 differs from every chip's price, so a chip is disabled by its title and
        // not by its amount.
        for (const QString& t : onInvoice) items << InvoiceItem{t, 1, 1};
        QStringList got;
        for (const auto& q : InvoiceRules::quickAdds(&project, editing, items,
                                                     {invoices, entries, milestones}, 3)) {
            QCOMPARE(q.item.qty, qint64(1));
            // The time chip shows the duration in its label but gives the item a different title.
            // For the other kinds the two texts are the same.
            QCOMPARE(q.label == q.item.title, q.kind != InvoiceRules::QuickKind::time);
            got << (q.enabled ? QString() : QStringLiteral("!")) + q.label + QLatin1Char('=') +
                       QString::number(q.item.unitPrice);
        }
        QCOMPARE(got, expected);
    }

    void quickAddsWithoutRateOrProject() {
        Project project(testUuid(50));
        project.budgetType = BudgetType::hourly;
        // An hour of billable time exists, but at rate 0 it would be worth nothing, so no chip is
        // offered. A null project must also give an empty list rather than crash.
        project.hourlyRate = 0;
        const auto none = listOf<Invoice>({});
        const auto entries = listOf<TimeEntry>({entry(70, project.uuid, kNoon, 3600)});
        const auto milestones = listOf<Milestone>({});
        QVERIFY(InvoiceRules::quickAdds(&project, {}, {}, {none, entries, milestones}, 3).empty());
        QVERIFY(InvoiceRules::quickAdds(nullptr, {}, {}, {none, entries, milestones}, 3).empty());
    }

    void text_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        const QString rule = QString(10, QChar(0x2500));
        // Each line shows quantity × unit price, so Logo is 2 × 1,500,000 = 3,000,000. With Cards
        // the subtotal is 3,500,000, and the discount of 500,000 brings the total to 3,000,000.
        QTest::newRow("en") << "en"
            << QStringList{"Invoice number: 1404-0007", "Issue date: Jun 15, 2025", "Name: Sara", rule,
                           "Logo ×2 — 3,000,000 toman", "Cards ×1 — 500,000 toman", rule,
                           "Discount: 500,000", "Total: 3,000,000 toman",
                           "In words: three million toman", rule, "Pay to:",
                           "Account holder: Sara R", "Card number: 6037-9911-2233-4455"}
                   .join('\n');
    }
    void text() {
        QFETCH(QString, language);
        Localization::instance().setLanguage(language);
        Invoice v(testUuid(1));
        v.number = QStringLiteral("1404-0007");
        v.issueDate = kNoon;
        v.items = {InvoiceItem{QStringLiteral("Logo"), 2, 1500000}, InvoiceItem{QStringLiteral("Cards"), 1, 500000}};
        v.discount = 500000;
        v.taxPercent = 20;  // not written
        // Pairs of a translation key and a value: the key is looked up in the current language, so
        // settings.pay_holder is printed as "Account holder".
        const QList<QPair<QString, QString>> payee{{QStringLiteral("settings.pay_holder"), QStringLiteral("Sara R")},
                                                   {QStringLiteral("settings.pay_card"), QStringLiteral("6037-9911-2233-4455")}};
        v.taxPercent = 0;
        const QString got = InvoiceRules::text(v, QStringLiteral("Sara"), payee);
        QTEST(got, "expected");
    }

    // In Persian the lines carry Persian digits and a Jalali date, but the quantity stays Latin.
    void textInPersian() {
        Localization::instance().setLanguage(QStringLiteral("fa"));
        Invoice v(testUuid(1));
        v.number = QStringLiteral("1404-0007");
        v.issueDate = kNoon;
        v.items = {InvoiceItem{QStringLiteral("لوگو"), 2, 1500000}};
        const QStringList lines = InvoiceRules::text(v, {}, {}).split('\n');
        QVERIFY(lines.at(1).contains(QStringLiteral("۱۴۰۴")));
        // 2 × 1,500,000 is three million, so the amount starts with a Persian 3 right after the
        // Latin quantity.
        QVERIFY2(lines.at(3).startsWith(QStringLiteral("لوگو ×2 — ۳")), qPrintable(lines.at(3)));
        QVERIFY(!lines.join(' ').contains(QStringLiteral("Name")));
        QVERIFY(lines.last().startsWith(QStringLiteral("به حروف: سه میلیون")));
    }

private:
    // Optional, so that init() can build a new fixture for each row and cleanup() can destroy it.
    std::optional<CoreFixture> fx_;
};

QTEST_GUILESS_MAIN(TestInvoiceRules)
#include "tst_invoice_rules.moc"
