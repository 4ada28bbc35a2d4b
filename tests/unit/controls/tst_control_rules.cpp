// Sizing and scrolling rules of the shared controls.
#include "utils/control_rules.h"

#include <QTest>

#include <limits>

using namespace ControlRules;

// Qt Test runs the private slots and feeds a test the rows built by the slot of the same name plus
// _data, so the two names of a pair must stay in step. Expected figures are written as literals,
// so a changed constant in the rules shows up as a failing row.
class TestControlRules : public QObject {
    Q_OBJECT

private slots:
    void figureRow_data();
    void figureRow();
    void figureRowWeights();
    void optionSheetOffset_data();
    void optionSheetOffset();
    void yearRange_data();
    void yearRange();
    void yearGridOffset_data();
    void yearGridOffset();
    void jalaliMonthGrid_data();
    void jalaliMonthGrid();
    void sizes();
};

// Streamed values must match the columns in type and order, hence qreal() around whole numbers. A
// gap takes 14, so three figures lose 28 and two lose 14. Natural sizes are 14 for values and 11
// for labels, and they shrink with the scale down to 10.5 and 9.5.
void TestControlRules::figureRow_data() {
    QTest::addColumn<QList<qreal>>("widths");
    QTest::addColumn<qreal>("available");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("valueSize");
    QTest::addColumn<qreal>("labelSize");

    // Room to spare: nothing grows beyond the natural sizes.
    QTest::newRow("fits") << QList<qreal>{50, 50, 50} << qreal(400) << qreal(1) << qreal(14)
                          << qreal(11);
    // (228 - 28) * 0.99 / 300 = 0.66: value 9.24 and label 7.26 are held at their floors.
    QTest::newRow("floors") << QList<qreal>{100, 100, 100} << qreal(228) << qreal(0.66)
                            << qreal(10.5) << qreal(9.5);
    // (214 - 14) * 0.99 / 220 = 0.9: above the floors.
    QTest::newRow("shrinks") << QList<qreal>{120, 100} << qreal(214) << qreal(0.9) << qreal(12.6)
                             << qreal(9.9);
    // Gaps alone eat the row: the scale stays at zero, sizes at their floors.
    QTest::newRow("no room") << QList<qreal>{40, 40, 40} << qreal(20) << qreal(0) << qreal(10.5)
                             << qreal(9.5);
    // An unbounded width keeps the natural sizes.
    QTest::newRow("infinite") << QList<qreal>{40, 40} << std::numeric_limits<qreal>::infinity()
                              << qreal(1) << qreal(14) << qreal(11);
}

void TestControlRules::figureRow() {
    QFETCH(QList<qreal>, widths);
    QFETCH(qreal, available);
    QFETCH(qreal, scale);
    QFETCH(qreal, valueSize);
    QFETCH(qreal, labelSize);
    const FigureRowLayout l = ControlRules::figureRow(widths, available);
    // An absolute tolerance is used because Qt's own fuzzy comparison of doubles is relative and
    // has no slack at zero, which is the expected scale of the "no room" row.
    QVERIFY2(qAbs(l.scale - scale) < 1e-9, qPrintable(QString::number(l.scale)));
    QVERIFY2(qAbs(l.valueSize - valueSize) < 1e-9, qPrintable(QString::number(l.valueSize)));
    QVERIFY2(qAbs(l.labelSize - labelSize) < 1e-9, qPrintable(QString::number(l.labelSize)));
}

void TestControlRules::figureRowWeights() {
    // Width x 10, rounded, never below 1 (an empty figure still gets a sliver).
    const auto l = ControlRules::figureRow({12.34, 0.0, 7.96}, 300);
    // 123.4 rounds down and 79.6 rounds up. The parentheses keep the commas of the braced list
    // from splitting the macro's arguments.
    QCOMPARE(l.weights, (QList<int>{123, 1, 80}));
}

// The offsets fit (index - 2) x 48, held at zero: index 9 gives 7 x 48 = 336, while index 2 and
// the "nothing selected" value -1 both stay at the top.
void TestControlRules::optionSheetOffset_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<qreal>("offset");
    QTest::newRow("none") << -1 << qreal(0);
    QTest::newRow("first") << 0 << qreal(0);
    QTest::newRow("third") << 2 << qreal(0);
    QTest::newRow("fourth") << 3 << qreal(48);
    QTest::newRow("tenth") << 9 << qreal(336);
}

void TestControlRules::optionSheetOffset() {
    QFETCH(int, index);
    QFETCH(qreal, offset);
    QCOMPARE(ControlRules::optionSheetOffset(index), offset);
}

// The default ranges are 1393 to 1420 and 2015 to 2040. A given year outside them moves just the
// nearer end, so 1425 yields 1393 to 1425.
void TestControlRules::yearRange_data() {
    QTest::addColumn<bool>("jalali");
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::newRow("jalali inside") << true << 1403 << 1393 << 1420;
    QTest::newRow("jalali widened down") << true << 1390 << 1390 << 1420;
    QTest::newRow("jalali widened up") << true << 1425 << 1393 << 1425;
    QTest::newRow("gregorian inside") << false << 2025 << 2015 << 2040;
    QTest::newRow("gregorian widened") << false << 2010 << 2010 << 2040;
}

void TestControlRules::yearRange() {
    QFETCH(bool, jalali);
    QFETCH(int, given);
    QFETCH(int, first);
    QFETCH(int, last);
    const YearRange r = ControlRules::yearRange(jalali, given);
    QCOMPARE(r.first, first);
    QCOMPARE(r.last, last);
}

// Four years share a row of height 52. The result is clamped at both ends: for year 3000 from
// 1000, 2000 / 4 = 500 rows would give 25940, which is cut to 4000.
void TestControlRules::yearGridOffset_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("first");
    QTest::addColumn<qreal>("offset");
    QTest::newRow("first row") << 1393 << 1393 << qreal(0);
    QTest::newRow("second row clamped") << 1398 << 1393 << qreal(0);  // 1 x 52 - 60 < 0
    QTest::newRow("third row") << 1401 << 1393 << qreal(44);          // 2 x 52 - 60
    QTest::newRow("truncated") << 1404 << 1393 << qreal(44);          // 11 / 4 = 2
    QTest::newRow("far") << 3000 << 1000 << qreal(4000);              // clamped
}

void TestControlRules::yearGridOffset() {
    QFETCH(int, year);
    QFETCH(int, first);
    QFETCH(qreal, offset);
    QCOMPARE(ControlRules::yearGridOffset(year, first), offset);
}

// The week starts on Saturday, so the blanks count the days from Saturday to the first of the
// month: Sunday 1, Tuesday 3, Wednesday 4, Friday 6. The two Esfand rows cover a leap and a common
// year.
void TestControlRules::jalaliMonthGrid_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<int>("days");
    // 1 Esfand 1403 is Wednesday 19 February 2025; 1403 is a leap year.
    QTest::newRow("esfand 1403") << 1403 << 12 << 4 << 30;
    // 1 Esfand 1402 is Tuesday 20 February 2024.
    QTest::newRow("esfand 1402") << 1402 << 12 << 3 << 29;
    // 1 Farvardin 1404 is Friday 21 March 2025.
    QTest::newRow("farvardin 1404") << 1404 << 1 << 6 << 31;
    // 1 Mehr 1403 is Sunday 22 September 2024.
    QTest::newRow("mehr 1403") << 1403 << 7 << 1 << 30;
}

void TestControlRules::jalaliMonthGrid() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, blanks);
    QFETCH(int, days);
    QCOMPARE(jalaliLeadingBlanks(year, month), blanks);
    QCOMPARE(jalaliMonthDays(year, month), days);
}

// The padding cases fit a minimum of 20: 8 is raised to it and 24 passes unchanged.
void TestControlRules::sizes() {
    QCOMPARE(copyTargetSize(20), qreal(44));
    QCOMPARE(copyTargetSize(17), qreal(38));
    QCOMPARE(sheetHeaderStartPadding(8), qreal(20));
    QCOMPARE(sheetHeaderStartPadding(24), qreal(24));
}

// No application object is created, so rules tested here must work without one. The moc include is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestControlRules)
#include "tst_control_rules.moc"
