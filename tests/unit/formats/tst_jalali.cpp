/*
 * Checks the Jalali calendar functions against known Gregorian dates, at both ends of the
 * supported range, and over long unbroken runs of days. Qt Test calls each private slot in turn; a
 * slot with a partner named with _data runs once per row that the partner adds. The table tests
 * pin single facts by hand, while everyDayRoundTrips and yearLengthsAgree compare the functions
 * with one another, so a change to one of them that leaves the others behind shows up there. Bad
 * input is expected to throw JalaliRangeError, except in isValid and tryFromGregorian, which
 * report it through their result.
 */
#include "utils/jalali.h"

#include <QtTest>

using Jalali::JalaliRangeError;

// Registers the type with Qt's meta-type system, since addColumn and QFETCH carry table cells by
// meta type.
Q_DECLARE_METATYPE(Jalali::Date)

namespace {
// Wrapped in a function because the preprocessor would split a braced {y, m, d} at its commas when
// written straight into QCOMPARE; commas inside call parentheses are left alone.
Jalali::Date jd(int y, int m, int d) {
    return {y, m, d};
}
}  // namespace

class TestJalali : public QObject {
    Q_OBJECT

private slots:
    void newYearDays_data();
    void newYearDays();
    void conversions_data();
    void conversions();
    void monthLengths_data();
    void monthLengths();
    void leapYears_data();
    void leapYears();
    void rangeLimits();
    void invalidInput();
    void saturdayFirstWeek_data();
    void saturdayFirstWeek();
    void everyDayRoundTrips_data();
    void everyDayRoundTrips();
    void yearLengthsAgree();
};

// Neighbouring rows also fix year lengths: 1403 starts on 20 March 2024 and 1404 on 21 March 2025,
// 366 days later, so 1403 must be leap. From 1402 to 1403 it is 365 days.
void TestJalali::newYearDays_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("gregorian");
    // Derived from the break-year arithmetic by hand; the modern ones agree with the
    // published Iranian calendar.
    QTest::newRow("-61") << -61 << QDate(560, 3, 20);
    QTest::newRow("0") << 0 << QDate(621, 3, 21);
    QTest::newRow("1 (epoch)") << 1 << QDate(622, 3, 22);
    QTest::newRow("1000") << 1000 << QDate(1621, 3, 21);
    QTest::newRow("1078") << 1078 << QDate(1699, 3, 21);
    QTest::newRow("1200") << 1200 << QDate(1821, 3, 21);
    QTest::newRow("1300") << 1300 << QDate(1921, 3, 21);
    QTest::newRow("1354") << 1354 << QDate(1975, 3, 21);
    QTest::newRow("1375") << 1375 << QDate(1996, 3, 20);
    QTest::newRow("1399") << 1399 << QDate(2020, 3, 20);
    QTest::newRow("1400") << 1400 << QDate(2021, 3, 21);
    QTest::newRow("1402") << 1402 << QDate(2023, 3, 21);
    QTest::newRow("1403") << 1403 << QDate(2024, 3, 20);
    QTest::newRow("1404") << 1404 << QDate(2025, 3, 21);
    QTest::newRow("1407") << 1407 << QDate(2028, 3, 20);
    QTest::newRow("1600") << 1600 << QDate(2221, 3, 21);
    QTest::newRow("1800") << 1800 << QDate(2421, 3, 20);
    QTest::newRow("3177") << 3177 << QDate(3798, 3, 20);
}

// Holds three functions to the same new year: both conversions and newYearJulianDay.
void TestJalali::newYearDays() {
    QFETCH(int, year);
    QFETCH(QDate, gregorian);
    QCOMPARE(Jalali::toGregorian(year, 1, 1), gregorian);
    QCOMPARE(Jalali::fromGregorian(gregorian), jd(year, 1, 1));
    QCOMPARE(Jalali::newYearJulianDay(year), gregorian.toJulianDay());
    // The day before a new year must fall in month 12 of the year before. The first supported year
    // is left out because its previous day is outside the range and would throw.
    if (year > Jalali::kMinYear) QCOMPARE(Jalali::fromGregorian(gregorian.addDays(-1)).month, 12);
}

// The rows sit on month and year edges, where an error of one day shows. The first six months have
// 31 days, so month 7 starts 186 days after new year: 21 March 2023 plus 186 is 23 September 2023.
void TestJalali::conversions_data() {
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<Jalali::Date>("jalali");
    QTest::newRow("last day of leap 1403") << QDate(2025, 3, 20) << jd(1403, 12, 30);
    QTest::newRow("last day of common 1402") << QDate(2024, 3, 19) << jd(1402, 12, 29);
    QTest::newRow("last day of month 6") << QDate(2024, 9, 21) << jd(1403, 6, 31);
    QTest::newRow("first day of month 7") << QDate(2023, 9, 23) << jd(1402, 7, 1);
    QTest::newRow("22 Bahman 1357") << QDate(1979, 2, 11) << jd(1357, 11, 22);
    QTest::newRow("1 Dey 1404") << QDate(2025, 12, 22) << jd(1404, 10, 1);
    QTest::newRow("1 Esfand 1403") << QDate(2025, 2, 19) << jd(1403, 12, 1);
    QTest::newRow("1 Bahman 1403") << QDate(2025, 1, 20) << jd(1403, 11, 1);
}

// Each pair is checked in both directions, so two errors that cancel out in a round trip are still
// caught.
void TestJalali::conversions() {
    QFETCH(QDate, gregorian);
    QFETCH(Jalali::Date, jalali);
    QCOMPARE(Jalali::fromGregorian(gregorian), jalali);
    QCOMPARE(Jalali::toGregorian(jalali), gregorian);
}

void TestJalali::monthLengths_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("length");
    QTest::newRow("Esfand 1403 (leap)") << 1403 << 12 << 30;
    QTest::newRow("Esfand 1402") << 1402 << 12 << 29;
    QTest::newRow("Farvardin") << 1404 << 1 << 31;
    QTest::newRow("Shahrivar") << 1404 << 6 << 31;
    QTest::newRow("Mehr") << 1404 << 7 << 30;
    QTest::newRow("Bahman") << 1404 << 11 << 30;
}

// Testing the last day as valid and the next one as invalid ties isValid to monthLength: for month
// 12 of 1402, day 29 passes and day 30 fails.
void TestJalali::monthLengths() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, length);
    QCOMPARE(Jalali::monthLength(year, month), length);
    QVERIFY(Jalali::isValid(year, month, length));
    QVERIFY(!Jalali::isValid(year, month, length + 1));
}

// The span holds a five-year gap, from 1403 to 1408, among four-year ones. A rule of one leap year
// in four would wrongly pick 1407.
void TestJalali::leapYears_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<bool>("leap");
    for (int y = 1395; y <= 1412; ++y)
        QTest::addRow("%d", y) << y
                               << (y == 1395 || y == 1399 || y == 1403 || y == 1408 || y == 1412);
}

void TestJalali::leapYears() {
    QFETCH(int, year);
    QFETCH(bool, leap);
    QCOMPARE(Jalali::isLeap(year), leap);
    QCOMPARE(Jalali::yearLength(year), leap ? 366 : 365);
}

// Tests the last day inside and the first day outside at each end. Year 3177 is common, so the
// range closes on 29 Esfand, which is 364 days after its new year on 20 March 3798.
void TestJalali::rangeLimits() {
    QCOMPARE(Jalali::fromGregorian(QDate(560, 3, 20)), jd(-61, 1, 1));
    QCOMPARE(Jalali::fromGregorian(QDate(3799, 3, 19)), jd(3177, 12, 29));
    QCOMPARE(Jalali::toGregorian(3177, 12, 29), QDate(3799, 3, 19));
    QCOMPARE(Jalali::firstJulianDay(), QDate(560, 3, 20).toJulianDay());
    QCOMPARE(Jalali::lastJulianDay(), QDate(3799, 3, 19).toJulianDay());

    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::fromGregorian(QDate(560, 3, 19)));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::fromGregorian(QDate(3799, 3, 20)));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::fromGregorian(QDate(9999, 1, 1)));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::toGregorian(3178, 1, 1));
    // This would be the day right before the first supported one if year -62 were accepted, so it
    // tests the lower edge by year rather than by day.
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::toGregorian(-62, 12, 29));
    // Year questions throw outside the range too, so callers that loop over years have to stay
    // between kMinYear and kMaxYear.
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::isLeap(3178));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::isLeap(-62));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::monthLength(5000, 1));
    // The non-throwing functions give a false result for the same kind of input, which suits
    // callers that can't rule it out beforehand.
    QVERIFY(!Jalali::tryFromGregorian(QDate(3800, 1, 1)));
    QVERIFY(!Jalali::isValid(3178, 1, 1));
    QVERIFY(Jalali::isValid(-61, 1, 1));
}

// Covers a null QDate and day or month numbers that don't exist in a supported year. 1402/12/30 is
// refused because 1402 is common, and 1404/7/31 because month 7 has 30 days.
void TestJalali::invalidInput() {
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::fromGregorian(QDate()));
    QVERIFY(!Jalali::tryFromGregorian(QDate()));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::toGregorian(1402, 12, 30));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::toGregorian(1404, 13, 1));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::toGregorian(1404, 0, 1));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::toGregorian(1404, 7, 31));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::toGregorian(1404, 1, 0));
    QVERIFY_THROWS_EXCEPTION(JalaliRangeError, Jalali::monthLength(1404, 13));
}

// The index runs from 0 for Saturday to 6 for Friday, and the week start is the day minus its
// index: Friday 21 March 2025 has index 6, so its week began on 15 March.
void TestJalali::saturdayFirstWeek_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("index");
    QTest::addColumn<QDate>("start");
    QTest::newRow("Saturday") << QDate(2025, 3, 22) << 0 << QDate(2025, 3, 22);
    QTest::newRow("Sunday") << QDate(2025, 3, 23) << 1 << QDate(2025, 3, 22);
    QTest::newRow("Monday") << QDate(2025, 3, 24) << 2 << QDate(2025, 3, 22);
    QTest::newRow("Friday") << QDate(2025, 3, 21) << 6 << QDate(2025, 3, 15);
}

void TestJalali::saturdayFirstWeek() {
    QFETCH(QDate, day);
    QFETCH(int, index);
    QFETCH(QDate, start);
    QCOMPARE(Jalali::weekdayIndex(day), index);
    QCOMPARE(Jalali::weekStart(day), start);
}

// Every day of six centuries goes there and back, and the days follow one another without
// gaps or repeats. Plain checks in the loop: QCOMPARE per day would drown a failure in noise.
void TestJalali::everyDayRoundTrips_data() {
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::newRow("1700-2300") << QDate(1700, 1, 1).toJulianDay()
                               << QDate(2300, 12, 31).toJulianDay();
    // Takes its bounds from the functions under test; rangeLimits pins those two bounds to fixed
    // dates.
    QTest::newRow("whole range") << Jalali::firstJulianDay() << Jalali::lastJulianDay();
}

void TestJalali::everyDayRoundTrips() {
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    // Seeds prev, so that the loop can begin with a day that has a predecessor to be compared
    // with.
    Jalali::Date prev = Jalali::fromJulianDay(first);
    for (qint64 day = first + 1; day <= last; ++day) {
        const Jalali::Date j = Jalali::fromJulianDay(day);
        if (Jalali::toJulianDay(j.year, j.month, j.day) != day)
            QFAIL(qPrintable(QStringLiteral("%1 does not round-trip (%2/%3/%4)")
                                 .arg(QDate::fromJulianDay(day).toString(Qt::ISODate))
                                 .arg(j.year)
                                 .arg(j.month)
                                 .arg(j.day)));
        // Works out the date after prev from monthLength alone, which sets the month lengths
        // against the conversion: after 1402/12/29 comes 1403/1/1, but after 1403/12/29 comes
        // 1403/12/30.
        Jalali::Date expected = prev;
        if (prev.day < Jalali::monthLength(prev.year, prev.month)) {
            ++expected.day;
        } else if (prev.month < 12) {
            expected = {prev.year, prev.month + 1, 1};
        } else {
            expected = {prev.year + 1, 1, 1};
        }
        if (!(j == expected))
            QFAIL(qPrintable(QStringLiteral("%1 is %2/%3/%4, not the day after %5/%6/%7")
                                 .arg(QDate::fromJulianDay(day).toString(Qt::ISODate))
                                 .arg(j.year)
                                 .arg(j.month)
                                 .arg(j.day)
                                 .arg(prev.year)
                                 .arg(prev.month)
                                 .arg(prev.day)));
        prev = j;
    }
}

// Compares three sources for the length of a year: the sum of its months, isLeap, and the distance
// between two new years.
void TestJalali::yearLengthsAgree() {
    for (int y = Jalali::kMinYear; y <= Jalali::kMaxYear; ++y) {
        int sum = 0;
        for (int m = 1; m <= 12; ++m) sum += Jalali::monthLength(y, m);
        if (sum != (Jalali::isLeap(y) ? 366 : 365))
            QFAIL(qPrintable(QStringLiteral("year %1 has %2 days").arg(y).arg(sum)));
        // The year after kMaxYear is out of range, so the day after the last supported one serves
        // as its new year.
        const qint64 next =
            y < Jalali::kMaxYear ? Jalali::newYearJulianDay(y + 1) : Jalali::lastJulianDay() + 1;
        if (next - Jalali::newYearJulianDay(y) != sum)
            QFAIL(qPrintable(QStringLiteral("year %1: months add up to %2, new years are %3 apart")
                                 .arg(y)
                                 .arg(sum)
                                 .arg(next - Jalali::newYearJulianDay(y))));
    }
}

// A QCoreApplication is enough here, as no test touches the GUI.
QTEST_GUILESS_MAIN(TestJalali)
#include "tst_jalali.moc"
