// The calendar's rules: month grids in both calendars, month moves, events of a day, worked-time
// intensity and days off; and the page model's month setting and selection over a real store.
#include "calendar_model.h"
#include "calendar_rules.h"
#include "days_off.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QTest>

namespace {

const QDate kToday(2025, 6, 15);  // 25 Khordad 1404

// The time is local. The hour lets a test place a record at the first or last hour of a day, where
// a wrong day boundary would show.
QDateTime at(const QDate& d, int hour = 10) { return QDateTime(d, QTime(hour, 0)); }

// Tasks fall due at midnight, the first moment of the day, while the other due dates below are at
// 10:00. The start of a day must therefore count as part of it.
TaskItem task(int n, const QDate& due, TaskStatus status = TaskStatus::todo) {
    TaskItem t(testUuid(n));
    t.title = QStringLiteral("T%1").arg(n);
    t.dueAt = at(due, 0);
    t.status = status;
    return t;
}

Project project(int n, const QDate& due, ProjectStatus status) {
    Project p(testUuid(n));
    p.title = QStringLiteral("P%1").arg(n);
    p.dueDate = at(due);
    p.status = status;
    return p;
}

// The milestone always belongs to project testUuid(1), whatever n is. The tests that use it don't
// need that project to exist.
Milestone milestone(int n, const QDate& due, MilestoneStatus status) {
    Milestone m(testUuid(n));
    m.projectUuid = testUuid(1);
    m.title = QStringLiteral("M%1").arg(n);
    m.dueDate = at(due);
    m.status = status;
    return m;
}

Invoice invoice(int n, const QDate& due, InvoiceStatus status) {
    Invoice i(testUuid(n));
    i.number = QStringLiteral("INV-%1").arg(n);
    i.dueDate = at(due);
    i.status = status;
    return i;
}

// Only the start and the duration are given; the tests expect the time to be credited by these
// two.
TimeEntry entry(int n, const QDateTime& start, qint64 seconds) {
    TimeEntry e(testUuid(n));
    e.projectUuid = testUuid(1);
    e.startedAt = start;
    e.durationSeconds = seconds;
    return e;
}

// Days count from 1 and the list from 0, and the leading blanks are not part of cells(). A day
// outside the list gives an empty map, whose fields read as false, 0 or an empty string.
QVariantMap cell(const CalendarModel& m, int day) { return m.cells().value(day - 1).toMap(); }

}  // namespace

// Most slots pass plain values to the rules. The last three build a CalendarModel over
// repositories and so need a CoreFixture alive first.
class TestCalendarRules : public QObject {
    Q_OBJECT

private slots:
    // The language is shared by the whole process and one test switches it to Persian. Setting it
    // before and after every test and data row keeps that from reaching the next one, even when a
    // check fails midway.
    void init() { Localization::instance().setLanguage(QStringLiteral("en")); }
    void cleanup() { Localization::instance().setLanguage(QStringLiteral("en")); }

    void monthGrid_data();
    void monthGrid();
    void shifted_data();
    void shifted();
    void eventsOfADay();
    void intensity_data();
    void intensity();
    void workedByDayStaysInTheMonth();
    void daysOff_data();
    void daysOff();
    void languageSetsTheCurrentMonth();
    void nextMonthSelectsDayOne();
    void cellsCarryDotsTintAndToday();
};

// The blanks depend on the first day of the week: Saturday in the Jalali view, Sunday in the
// Gregorian one. 19 February 2025 is a Wednesday, so Esfand 1403 has 4 blanks, Saturday to
// Tuesday. A month that starts on a Saturday has 0 in the first view and 6 in the second.
void TestCalendarRules::monthGrid_data() {
    QTest::addColumn<bool>("jalali");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("blanks");
    QTest::addColumn<QDate>("first");
    QTest::newRow("Esfand 1403 (leap): 30") << true << 1403 << 12 << 30 << 4 << QDate(2025, 2, 19);
    QTest::newRow("Esfand 1402: 29") << true << 1402 << 12 << 29 << 3 << QDate(2024, 2, 20);
    QTest::newRow("Dey 1403 starts on Saturday") << true << 1403 << 10 << 30 << 0 << QDate(2024, 12, 21);
    QTest::newRow("Farvardin 1404") << true << 1404 << 1 << 31 << 6 << QDate(2025, 3, 21);
    QTest::newRow("February 2024: 29") << false << 2024 << 2 << 29 << 4 << QDate(2024, 2, 1);
    QTest::newRow("February 2025: 28") << false << 2025 << 2 << 28 << 6 << QDate(2025, 2, 1);
    QTest::newRow("June 2024 starts on Saturday: six blanks") << false << 2024 << 6 << 30 << 6 << QDate(2024, 6, 1);
    QTest::newRow("September 2024 starts on Sunday") << false << 2024 << 9 << 30 << 0 << QDate(2024, 9, 1);
}

void TestCalendarRules::monthGrid() {
    QFETCH(bool, jalali);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, days);
    QFETCH(int, blanks);
    QFETCH(QDate, first);
    const MonthGrid g = CalendarRules::grid({year, month}, jalali);
    QCOMPARE(g.days, days);
    QCOMPARE(g.leadingBlanks, blanks);
    QCOMPARE(g.firstDay, first);
    // Months must join without a gap or overlap: the day after the last one is the first day of
    // the next month. For Esfand 1403 that is 20 March 2025 plus one day, 21 March, which is 1
    // Farvardin 1404. For the twelfth month this also crosses the year.
    QCOMPARE(g.dateOf(days).addDays(1), CalendarRules::grid(CalendarRules::shifted({year, month}, 1), jalali).firstDay);
}

// Months run from 1 to 12, so a move has to carry into the year without ever giving month 0. No
// calendar is passed, since both have twelve months.
void TestCalendarRules::shifted_data() {
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("by");
    QTest::addColumn<int>("toYear");
    QTest::addColumn<int>("toMonth");
    QTest::newRow("Esfand to Farvardin") << 1403 << 12 << 1 << 1404 << 1;
    QTest::newRow("January back to December") << 2025 << 1 << -1 << 2024 << 12;
    QTest::newRow("within the year") << 2025 << 5 << 1 << 2025 << 6;
    QTest::newRow("two years back") << 1404 << 3 << -24 << 1402 << 3;
}

void TestCalendarRules::shifted() {
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, by);
    QFETCH(int, toYear);
    QFETCH(int, toMonth);
    // The parentheses around the braces keep their comma from splitting the macro's arguments.
    QCOMPARE(CalendarRules::shifted({year, month}, by), (YearMonth{toYear, toMonth}));
}

// Done tasks count; paid milestones, voided, draft and paid invoices and closed projects never
// do; the order is tasks, projects, milestones, invoices.
void TestCalendarRules::eventsOfADay() {
    const QDate d(2025, 6, 17);
    const std::vector<TaskItem> tasks{task(1, d, TaskStatus::done), task(2, d.addDays(1)), task(3, d)};
    const std::vector<Project> projects{project(10, d, ProjectStatus::paused), project(11, d, ProjectStatus::done),
                                        project(12, d, ProjectStatus::lead)};
    const std::vector<Milestone> milestones{milestone(20, d, MilestoneStatus::paid),
                                            milestone(21, d, MilestoneStatus::approved)};
    const std::vector<Invoice> invoices{invoice(30, d, InvoiceStatus::voided), invoice(31, d, InvoiceStatus::draft),
                                        invoice(32, d, InvoiceStatus::paid), invoice(33, d, InvoiceStatus::overdue)};
    const std::vector<TimeEntry> entries;
    const CalendarSources s{tasks, projects, milestones, invoices, entries};
    QStringList got;
    // Each event becomes its kind number and uuid, so one comparison checks the choice of records,
    // their kinds and their order.
    for (const DayEvent& e : CalendarRules::eventsOn(d, s)) got << QString::number(e.kind) + QLatin1Char(':') + e.uuid;
    QCOMPARE(got, (QStringList{QStringLiteral("0:") + testUuid(1), QStringLiteral("0:") + testUuid(3),
                               QStringLiteral("1:") + testUuid(10), QStringLiteral("1:") + testUuid(12),
                               QStringLiteral("2:") + testUuid(21), QStringLiteral("3:") + testUuid(33)}));
    const MonthGrid g = CalendarRules::grid({2025, 6}, false);
    // The keys are days of the month. The 17th has two tasks, two projects, one milestone and one
    // invoice, 6 in all; the 18th has the task due a day later. Days without events must have no
    // key, or the comparison fails.
    QCOMPARE(CalendarRules::eventCounts(g, s), (QHash<int, int>{{17, 6}, {18, 1}}));
    const std::vector<TaskItem> noTasks;
    const std::vector<Project> noProjects;
    const std::vector<Milestone> paid{milestone(20, d, MilestoneStatus::paid)};
    const std::vector<Invoice> voided{invoice(30, d, InvoiceStatus::voided)};
    const CalendarSources closed{noTasks, noProjects, paid, voided, entries};
    // Records that don't count must leave no entry at all, not even one with a count of 0.
    QVERIFY(CalendarRules::eventCounts(g, closed).isEmpty());
}

// The rows fit 0.25 + 0.75 × share for the intensity and 0.1 + 0.32 × intensity for the opacity: a
// tenth of the busiest day gives 0.325 and then 0.204. Zero seconds give 0, not 0.25, and a
// maximum of 0 gives 0 instead of a division by zero.
void TestCalendarRules::intensity_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("opacity");
    // The casts are needed because Qt Test checks the type of each value against its column, and a
    // plain int is not a qint64.
    QTest::newRow("the busiest day") << qint64(36000) << qint64(36000) << 1.0 << 0.42;
    QTest::newRow("a tenth of it") << qint64(3600) << qint64(36000) << 0.325 << 0.204;
    QTest::newRow("nothing tracked") << qint64(0) << qint64(36000) << 0.0 << 0.1;
    QTest::newRow("no maximum") << qint64(60) << qint64(0) << 0.0 << 0.1;
}

void TestCalendarRules::intensity() {
    QFETCH(qint64, seconds);
    QFETCH(qint64, max);
    QFETCH(double, expected);
    QFETCH(double, opacity);
    const double i = CalendarRules::intensity(seconds, max);
    QVERIFY2(qAbs(i - expected) < 1e-9, qPrintable(QString::number(i)));
    QVERIFY(qAbs(CalendarRules::tintOpacity(i) - opacity) < 1e-9);
}

void TestCalendarRules::workedByDayStaysInTheMonth() {
    // Esfand 1403 = 19 February – 20 March 2025.
    const MonthGrid g = CalendarRules::grid({1403, 12}, true);
    // The first three entries lie on the first and last day of the month, the other two just
    // outside. The entry of 18 February starts at 23:00 and its 9999 seconds run past midnight
    // into 1 Esfand, yet day 1 is expected to hold only 600 + 60 = 660. An entry counts in full on
    // the day it starts and is not split.
    const std::vector<TimeEntry> entries{entry(1, at(QDate(2025, 2, 19), 0), 600), entry(2, at(QDate(2025, 2, 19), 23), 60),
                                         entry(3, at(QDate(2025, 3, 20), 23), 120),
                                         entry(4, at(QDate(2025, 3, 21), 0), 9999),
                                         entry(5, at(QDate(2025, 2, 18), 23), 9999)};
    const QHash<int, qint64> worked = CalendarRules::workedByDay(g, entries);
    QCOMPARE(worked.value(1), qint64(660));
    QCOMPARE(worked.value(30), qint64(120));
    // Days without work have no key, and a stray key for a day outside the month would show here.
    QCOMPARE(worked.size(), 2);
    QCOMPARE(CalendarRules::workedOn(QDate(2025, 2, 19), entries), qint64(660));
}

void TestCalendarRules::daysOff_data() {
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("off");
    QTest::newRow("a Friday") << QDate(2025, 6, 13) << true;
    QTest::newRow("a Saturday") << QDate(2025, 6, 14) << false;
    // This day is a Friday too, so the row can't tell the holiday from the weekend. The row for 4
    // Farvardin, a Monday, does test the holiday rule.
    QTest::newRow("1 Farvardin 1404") << QDate(2025, 3, 21) << true;
    QTest::newRow("4 Farvardin 1404") << QDate(2025, 3, 24) << true;
    QTest::newRow("5 Farvardin 1404") << QDate(2025, 3, 25) << false;
    QTest::newRow("12 Farvardin 1404") << QDate(2025, 4, 1) << true;
    QTest::newRow("13 Farvardin 1404") << QDate(2025, 4, 2) << true;
    QTest::newRow("14 Khordad 1404") << QDate(2025, 6, 4) << true;
    QTest::newRow("15 Khordad 1404") << QDate(2025, 6, 5) << true;
    QTest::newRow("16 Khordad 1404") << QDate(2025, 6, 6) << true;  // a Friday
    QTest::newRow("17 Khordad 1404") << QDate(2025, 6, 7) << false;
    QTest::newRow("22 Bahman 1403") << QDate(2025, 2, 10) << true;
    QTest::newRow("29 Esfand 1403") << QDate(2025, 3, 19) << true;
    // The day between two days off: 29 Esfand is a holiday and the next day is Friday 1 Farvardin,
    // but this Thursday is a working day.
    QTest::newRow("30 Esfand 1403") << QDate(2025, 3, 20) << false;
    // An invalid date must give false, so callers may pass one.
    QTest::newRow("no date") << QDate() << false;
}

void TestCalendarRules::daysOff() {
    QFETCH(QDate, day);
    QFETCH(bool, off);
    QCOMPARE(DaysOff::isDayOff(day), off);
}

// The month follows the language: Jalali for fa, the current Gregorian month after a switch to
// en, with its own weekday initials; the selection returns to today.
void TestCalendarRules::languageSetsTheCurrentMonth() {
    Localization::instance().setLanguage(QStringLiteral("fa"));
    // The fixture gets noon of kToday as its time, and the expectations below take that day as
    // today. It is declared before the repositories and the model, so it also outlives them.
    CoreFixture fx(QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch());
    Repositories repos;  // what the model reads
    CalendarModel m(repos);
    QVERIFY(m.jalali());
    QCOMPARE(m.year(), 1404);
    QCOMPARE(m.month(), 3);
    QCOMPARE(m.monthLabel(), QStringLiteral("خرداد ۱۴۰۴"));
    QCOMPARE(m.weekdays().first(), QStringLiteral("ش"));
    QCOMPARE(m.selectedDay(), 25);
    QCOMPARE(cell(m, 25).value(QStringLiteral("label")).toString(), QStringLiteral("۲۵"));
    // 23 Khordad is a Friday, 24 a Saturday: the day off is marked and announced.
    QVERIFY(cell(m, 23).value(QStringLiteral("dayOff")).toBool());
    QCOMPARE(cell(m, 23).value(QStringLiteral("a11yValue")).toString(), tr_(QStringLiteral("calendar.day_off")));
    QVERIFY(!cell(m, 24).value(QStringLiteral("dayOff")).toBool());
    // Moves away from the current month, to Farvardin, so that the language switch has something
    // to undo. Without this, June 2025 below could also come from converting the shown month.
    m.previousMonth();
    m.previousMonth();
    QCOMPARE(m.month(), 1);
    Localization::instance().setLanguage(QStringLiteral("en"));
    QVERIFY(!m.jalali());
    QCOMPARE(m.year(), 2025);
    QCOMPARE(m.month(), 6);
    // With a week starting on Saturday this would be 1. The check is needed because the initial
    // "S" below fits both Saturday and Sunday.
    QCOMPARE(m.leadingBlanks(), 0);  // 1 June 2025 is a Sunday
    QCOMPARE(m.weekdays().first(), QStringLiteral("S"));
    QCOMPARE(m.selected(), kToday);
    QCOMPARE(m.selectedDay(), 15);
    // 13 June is the same Friday that was marked above as 23 Khordad.
    QVERIFY(!cell(m, 13).value(QStringLiteral("dayOff")).toBool());  // days off belong to the Jalali view
}

void TestCalendarRules::nextMonthSelectsDayOne() {
    CoreFixture fx(QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch());
    Repositories repos;  // what the model reads
    CalendarModel m(repos);
    m.selectDay(20);
    QCOMPARE(m.selected(), QDate(2025, 6, 20));
    m.nextMonth();
    QCOMPARE(m.month(), 7);
    // The selected day 20 isn't carried into the new month; setMonth below also goes to day 1.
    QCOMPARE(m.selectedDay(), 1);
    QCOMPARE(m.selectedDate(), QDateTime(QDate(2025, 7, 1), QTime(0, 0)));
    m.setMonth(2024, 2);
    QCOMPARE(m.cells().size(), 29);
    QCOMPARE(m.selectedDate(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    m.selectDay(31);  // not in February: ignored
    QCOMPARE(m.selectedDay(), 1);
    // Month 13 is refused as a whole: the view stays in February and doesn't roll over into the
    // next year.
    m.setMonth(2024, 13);
    QCOMPARE(m.month(), 2);
}

void TestCalendarRules::cellsCarryDotsTintAndToday() {
    CoreFixture fx(QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch());
    // These records are saved before the model exists, so they test its first load. The project at
    // the end tests a later change.
    tasksRepoProvider().save(task(1, QDate(2025, 6, 10), TaskStatus::done));
    invoicesRepoProvider().save(invoice(2, QDate(2025, 6, 11), InvoiceStatus::voided));
    timeEntriesRepoProvider().save(entry(3, at(QDate(2025, 6, 3)), 36000));
    timeEntriesRepoProvider().save(entry(4, at(QDate(2025, 6, 4)), 3600));
    Repositories repos;  // what the model reads
    CalendarModel m(repos);
    QVERIFY(cell(m, 10).value(QStringLiteral("dot")).toBool());
    // The voided invoice is stored but gives no dot, while the finished task on the 10th does.
    QVERIFY(!cell(m, 11).value(QStringLiteral("dot")).toBool());
    // 36000 seconds is the month's maximum, so this day gets the full 0.42, and the 4th with a
    // tenth of it gets 0.204.
    QCOMPARE(cell(m, 3).value(QStringLiteral("tint")).toDouble(), 0.42);
    QVERIFY(qAbs(cell(m, 4).value(QStringLiteral("tint")).toDouble() - 0.204) < 1e-9);
    // A day without work has no tint at all, although tintOpacity(0) is 0.1. The cell must not
    // simply pass that value on.
    QCOMPARE(cell(m, 5).value(QStringLiteral("tint")).toDouble(), 0.0);
    QVERIFY(cell(m, 15).value(QStringLiteral("today")).toBool());
    QVERIFY(cell(m, 15).value(QStringLiteral("selected")).toBool());
    QCOMPARE(cell(m, 10).value(QStringLiteral("a11yValue")).toString(), QStringLiteral("1 due"));
    QCOMPARE(cell(m, 3).value(QStringLiteral("a11yValue")).toString(), QStringLiteral("Time tracked"));
    // Today, the 15th, is selected at the start and has no records.
    QVERIFY(m.dayEmpty());
    m.selectDay(10);
    QCOMPARE(m.taskUuids(), QStringList{testUuid(1)});
    // Tasks are listed through taskUuids and not in dueRows, so a day with just a task isn't empty
    // although dueRows is.
    QVERIFY(m.dueRows().isEmpty());
    QVERIFY(!m.dayEmpty());
    m.selectDay(3);
    QCOMPARE(m.workedText(), QStringLiteral("10h 0m"));
    // A new record shows at once.
    projectsRepoProvider().save(project(5, QDate(2025, 6, 3), ProjectStatus::active));
    // The 3rd is still selected and nothing is called on the model between the save and this
    // check, so it must follow the store by itself.
    QCOMPARE(m.dueRows().size(), 1);
    QCOMPARE(m.dueRows().first().toMap().value(QStringLiteral("projectUuid")).toString(), testUuid(5));
}

QTEST_MAIN(TestCalendarRules)
#include "tst_calendar_rules.moc"
