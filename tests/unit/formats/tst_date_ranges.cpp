/*
 * Checks the half-open ranges DateRanges gives for a day, a week starting on Saturday, and the
 * Jalali month and year, with a FakeClock standing at a chosen local instant. Expected bounds are
 * written as plain Gregorian dates, so the Jalali boundaries are stated apart from the code under
 * test. initTestCase sets the zone and language first, because local() builds its instants in the
 * process's zone. Where a slot has a _data twin, the twin fills a table and the slot runs once per
 * row. The language is shared as well, so the slot that changes it ends by setting Persian again.
 */
#include "test_support.h"
#include "utils/date_ranges.h"
#include "utils/localization.h"

#include <QtTest>

#include <ctime>

// The periods of filters and summaries. The tests run in Tehran time so that they do not
// depend on the machine, and because Tehran once skipped its midnight at Nowruz.
class TestDateRanges : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void today();
    void thisWeek_data();
    void thisWeek();
    void thisMonth_data();
    void thisMonth();
    void thisYear();
    void monthsAgo_data();
    void monthsAgo();
    void sameInEveryLanguage();
    void inRange();
    void midnightThatDidNotExist();
};

namespace {
// Without a zone argument QDateTime takes local time, so the same numbers mean another instant if
// TZ changes.
QDateTime local(int y, int m, int d, int h = 0, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}
qint64 ms(const QDateTime& t) {
    return t.toMSecsSinceEpoch();
}
}  // namespace

void TestDateRanges::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
#ifndef Q_OS_WIN
    // Windows' C runtime reads TZ only in its own "EST5EDT" form, which cannot say Tehran's
    // rules: there the runner's zone stays and the one Tehran-only case is skipped.
    qputenv("TZ", "Asia/Tehran");
    // Makes the C library read TZ again. It has to come before the first local() call, or that
    // call could still use the machine's zone.
    tzset();
#endif
    Localization::instance().setLanguage(QStringLiteral("fa"));
}

void TestDateRanges::today() {
    // The last minute of the day: the range must still be the 21st, with the next midnight as its
    // exclusive end.
    FakeClock clock(ms(local(2025, 3, 21, 23, 59)));
    const DateRange r = DateRanges::today();
    QCOMPARE(r.start, local(2025, 3, 21));
    QCOMPARE(r.end, local(2025, 3, 22));
}

void TestDateRanges::thisWeek_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("saturday");
    // Friday closes the week, so the start lies six days back, on the 15th.
    QTest::newRow("Friday") << local(2025, 3, 21, 12) << QDate(2025, 3, 15);
    QTest::newRow("Saturday morning") << local(2025, 3, 22, 0, 1) << QDate(2025, 3, 22);
    QTest::newRow("Saturday night") << local(2025, 3, 22, 23, 59) << QDate(2025, 3, 22);
    QTest::newRow("Sunday") << local(2025, 3, 23, 8) << QDate(2025, 3, 22);
    // 2 January 2025 is a Thursday; five days back is Saturday 28 December of the year before.
    QTest::newRow("across a year") << local(2025, 1, 2, 8) << QDate(2024, 12, 28);
}

void TestDateRanges::thisWeek() {
    QFETCH(QDateTime, now);
    QFETCH(QDate, saturday);
    FakeClock clock(ms(now));
    const DateRange r = DateRanges::thisWeek();
    QCOMPARE(r.start, QDateTime(saturday, QTime(0, 0)));
    // Seven calendar days, not 168 hours, so a clock change inside the week would not move the end
    // off midnight.
    QCOMPARE(r.end, QDateTime(saturday.addDays(7), QTime(0, 0)));
    QVERIFY(r.contains(now));
}

void TestDateRanges::thisMonth_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("next");
    QTest::newRow("1 Farvardin 1404")
        << local(2025, 3, 21, 9) << QDate(2025, 3, 21) << QDate(2025, 4, 21);
    // One minute before the new year. The leap Esfand has 30 days: 10 in February and 20 in March.
    QTest::newRow("30 Esfand 1403 (leap)")
        << local(2025, 3, 20, 23, 59) << QDate(2025, 2, 19) << QDate(2025, 3, 21);
    // February 2024 has 29 days, so 20 February to 20 March is 29 days.
    QTest::newRow("Esfand 1402 (29 days)")
        << local(2024, 3, 1, 12) << QDate(2024, 2, 20) << QDate(2024, 3, 20);
    QTest::newRow("Mehr 1404 (30 days)")
        << local(2025, 10, 1) << QDate(2025, 9, 23) << QDate(2025, 10, 23);
}

void TestDateRanges::thisMonth() {
    QFETCH(QDateTime, now);
    QFETCH(QDate, first);
    QFETCH(QDate, next);
    FakeClock clock(ms(now));
    const DateRange r = DateRanges::thisMonth();
    QCOMPARE(r.start, QDateTime(first, QTime(0, 0)));
    QCOMPARE(r.end, QDateTime(next, QTime(0, 0)));
}

void TestDateRanges::thisYear() {
    // The last day of 1403, a leap year of 366 days, which is why the year starts on 20 March but
    // ends on 21 March.
    FakeClock clock(ms(local(2025, 3, 20, 12)));
    DateRange r = DateRanges::thisYear();
    QCOMPARE(r.start, local(2024, 3, 20));
    QCOMPARE(r.end, local(2025, 3, 21));
    // The exact instant that ended the previous range now starts the new one, so no instant
    // belongs to both years.
    clock.set(ms(local(2025, 3, 21)));
    r = DateRanges::thisYear();
    QCOMPARE(r.start, local(2025, 3, 21));
    QCOMPARE(r.end, local(2026, 3, 21));
}

void TestDateRanges::monthsAgo_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("next");
    // Today is 12 Farvardin 1404.
    QTest::newRow("0: this month") << 0 << 1 << 1404 << QDate(2025, 3, 21) << QDate(2025, 4, 21);
    // Going back from month 1 must wrap to month 12 and also lower the year.
    QTest::newRow("1: Esfand") << 1 << 12 << 1403 << QDate(2025, 2, 19) << QDate(2025, 3, 21);
    QTest::newRow("2: Bahman") << 2 << 11 << 1403 << QDate(2025, 1, 20) << QDate(2025, 2, 19);
    QTest::newRow("12: a year back") << 12 << 1 << 1403 << QDate(2024, 3, 20) << QDate(2024, 4, 20);
    QTest::newRow("13: Esfand 1402")
        << 13 << 12 << 1402 << QDate(2024, 2, 20) << QDate(2024, 3, 20);
    // 25 is two years and one month: 1 of 1404 goes to 1 of 1402, then to 12 of 1401.
    QTest::newRow("25: two years back")
        << 25 << 12 << 1401 << QDate(2023, 2, 20) << QDate(2023, 3, 21);
}

void TestDateRanges::monthsAgo() {
    QFETCH(int, n);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QDate, first);
    QFETCH(QDate, next);
    FakeClock clock(ms(local(2025, 4, 1, 15)));
    const JalaliMonthRange r = DateRanges::monthsAgo(n);
    QCOMPARE(r.month, month);
    QCOMPARE(r.year, year);
    QCOMPARE(r.start, QDateTime(first, QTime(0, 0)));
    QCOMPARE(r.end, QDateTime(next, QTime(0, 0)));
}

void TestDateRanges::sameInEveryLanguage() {
    FakeClock clock(ms(local(2025, 3, 21, 12)));
    Localization::instance().setLanguage(QStringLiteral("fa"));
    const DateRange week = DateRanges::thisWeek();
    const DateRange month = DateRanges::thisMonth();
    const DateRange year = DateRanges::thisYear();
    for (const char* lang : {"en", "tr", "fr"}) {
        Localization::instance().setLanguage(QString::fromLatin1(lang));
        QCOMPARE(DateRanges::thisWeek().start, week.start);
        QCOMPARE(DateRanges::thisMonth().start, month.start);
        QCOMPARE(DateRanges::thisMonth().end, month.end);
        QCOMPARE(DateRanges::thisYear().start, year.start);
    }
    // The Localization instance outlives this slot, and the slots after it expect Persian.
    Localization::instance().setLanguage(QStringLiteral("fa"));
}

void TestDateRanges::inRange() {
    const QDateTime start = local(2025, 3, 21);
    const QDateTime end = local(2025, 3, 22);
    QVERIFY(DateRanges::inRange(start, start, end));
    // The last millisecond before the end still counts, while the end itself does not.
    QVERIFY(DateRanges::inRange(end.addMSecs(-1), start, end));
    QVERIFY(!DateRanges::inRange(end, start, end));
    QVERIFY(!DateRanges::inRange(start.addMSecs(-1), start, end));
    // An invalid time, such as a missing date, lies in no range.
    QVERIFY(!DateRanges::inRange(QDateTime(), start, end));
    // The same instant in UTC is the same instant.
    QVERIFY(DateRanges::inRange(start.toUTC(), start, end));
}

// Tehran moved its clocks from 00:00 to 01:00 on 21 March 2020, a Saturday: that day, and
// the week it opens, start at 01:00, and no instant falls between two days.
void TestDateRanges::midnightThatDidNotExist() {
#ifdef Q_OS_WIN
    QSKIP("needs the Asia/Tehran zone, which TZ cannot select on Windows");
#endif
    // Noon is well past the skipped hour, so the clock itself stands at a time that exists.
    FakeClock clock(ms(local(2020, 3, 21, 12)));
    const DateRange day = DateRanges::today();
    QVERIFY(day.start.isValid());
    QCOMPARE(day.start.time(), QTime(1, 0));
    QCOMPARE(day.start.date(), QDate(2020, 3, 21));
    QCOMPARE(DateRanges::thisWeek().start, day.start);
    // The day before must end where this one starts; a separately computed midnight would leave a
    // gap or an overlap.
    QCOMPARE(DateRanges::dayOf(QDate(2020, 3, 20)).end, day.start);
    // The month opened a day earlier, on a Friday, so its start is an ordinary midnight.
    QCOMPARE(DateRanges::thisMonth().start, local(2020, 3, 20));  // 1 Farvardin 1399
}

QTEST_GUILESS_MAIN(TestDateRanges)
#include "tst_date_ranges.moc"
