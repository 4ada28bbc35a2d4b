/*
 * Takes CSV bytes through the whole import: parsing the table, reading single cells, detecting the
 * tracker, building a plan, applying it and undoing it. Most file tests go through planFor(),
 * which chains those steps up to the plan and matches names against the records stored at that
 * moment. A plan only describes new records, totals and refused rows; apply() writes it and
 * returns the Batch that can take it back. Expected money is in whole toman, worked out by hand
 * from the hours and rates in the rows. Every slot gets its own CoreFixture, so records saved by
 * one test do not reach the next.
 */
#include "import/import_plan.h"
#include "repos/repos.h"
#include "test_support.h"

#include <QtTest>

using namespace Import;

// Lets QTest keep this type in a data column and QFETCH read it back; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Writes a CSV the way the trackers do: a byte order mark, CRLF, every field quoted when it
// needs to be.
QByteArray csv(const QList<QStringList>& rows) {
    // The parser has to drop these three bytes, or they would become part of the first header cell
    // and "User" would no longer match.
    QByteArray out("\xEF\xBB\xBF");
    for (const QStringList& row : rows) {
        QStringList cells;
        for (QString cell : row) {
            if (cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n')) {
                // Inner quotes are doubled before the cell is wrapped, or the outer pair would be
                // doubled too. Call "kick-off" becomes "Call ""kick-off""".
                cell.replace(QStringLiteral("\""), QStringLiteral("\"\""));
                cell = u'"' + cell + u'"';
            }
            cells << cell;
        }
        out += cells.join(u',').toUtf8() + "\r\n";
    }
    return out;
}

// Runs the bytes through to a plan. An empty format means detection from the header. Decimal holds
// its digits and the number of decimals, so {1, 0} is 1 and {580005, 1} is 58000.5; passing
// nullopt for toman means no exchange rate is known.
Plan planFor(const QByteArray& bytes, std::optional<Format> format = {},
             std::optional<Decimal> toman = Decimal{1, 0}) {
    const CsvTable t = CsvTable::parse(bytes);
    Settings s;
    s.format = format.value_or(detectFormat(t.header));
    s.mapping = mappingFor(s.format, t.header);
    s.tomanPerUnit = toman;
    // Existing::current() is taken here, so records a test wants matched must be saved before
    // planFor() is called.
    return buildPlan(t, s, Existing::current());
}

// Fourteen columns, in the order toggl() fills them. They hold an amount but no hourly rate, so
// the rate has to be worked out from amount and duration.
const QStringList kTogglHeader = {
    "User",       "Email",      "Client",   "Project",  "Task",     "Description", "Billable",
    "Start date", "Start time", "End date", "End time", "Duration", "Tags",        "Amount (USD)"};
// The order counts: formatDetection() expects the columns by index, and the row lambda in
// clockifyFile() fills them by position.
const QStringList kClockifyHeader = {"Project",
                                     "Client",
                                     "Description",
                                     "Task",
                                     "User",
                                     "Group",
                                     "Email",
                                     "Tags",
                                     "Billable",
                                     "Start Date",
                                     "Start Time",
                                     "End Date",
                                     "End Time",
                                     "Duration (h)",
                                     "Duration (decimal)",
                                     "Billable Rate (USD)",
                                     "Billable Amount (USD)"};
// There is a date but no start time, and hours come as a decimal number. The row lambda in
// harvestFile() fills these 21 columns by position.
const QStringList kHarvestHeader = {"Date",
                                    "Client",
                                    "Project",
                                    "Project Code",
                                    "Task",
                                    "Notes",
                                    "Hours",
                                    "Hours Rounded",
                                    "Billable?",
                                    "Invoiced?",
                                    "Approved?",
                                    "First Name",
                                    "Last Name",
                                    "Roles",
                                    "Employee?",
                                    "Billable Rate",
                                    "Billable Amount",
                                    "Cost Rate",
                                    "Cost Amount",
                                    "Currency",
                                    "External Reference URL"};

// The end is fixed at 23:59:00 on the same day and does not agree with the durations passed in, so
// a plan that took its length from the end time instead of the Duration column would fail on the
// totals.
QStringList toggl(const QString& client, const QString& project, const QString& task,
                  const QString& desc, const QString& billable, const QString& date,
                  const QString& start, const QString& duration, const QString& amount) {
    return {"Sam", "sam@example.com", client,   project, task,  desc, billable, date, start,
            date,  "23:59:00",        duration, "",      amount};
}

}  // namespace

class TestImport : public QObject {
    Q_OBJECT

private slots:
    // QTest calls init() before and cleanup() after every test function, and for every row of a
    // data table.
    void init() { fx_.emplace(); }
    void cleanup() { fx_.reset(); }

    void csvTable();
    void csvUnterminatedQuoteAndSemicolons();
    void decimals_data();
    void decimals();
    void durations_data();
    void durations();
    void datesAndTimes();
    void formatDetection();
    void togglFile();
    void clockifyFile();
    void harvestFile();
    void mappedFile();
    void namesMatchAcrossCaseAndScript();
    void planWritesNothingApplyWritesAllUndoRemovesAll();
    void stalePlanIsNotCurrent();

private:
    // Optional, so that the fixture can be destroyed and built anew between tests while the test
    // object lives on.
    std::optional<CoreFixture> fx_;
};

void TestImport::csvTable() {
    // One input with the awkward cases together: a quoted comma, a blank line, doubled quotes, a
    // line break inside quotes, an empty last field and a last row without a line end.
    const QByteArray bytes =
        "\xEF\xBB\xBF"
        "A,B,C\r\n"
        "1,\"two, with comma\",3\r\n"
        "\r\n"
        "\"say \"\"hi\"\"\",\"line\r\nbreak\",\r\n"
        "last,row,here";
    const CsvTable t = CsvTable::parse(bytes);
    QCOMPARE(t.header, QStringList({"A", "B", "C"}));
    // The blank line gives no row, though it still counts in the line numbers below.
    QCOMPARE(t.rows.size(), std::size_t(3));
    QCOMPARE(t.rows[0].fields, QStringList({"1", "two, with comma", "3"}));
    QCOMPARE(t.rows[0].line, 2);
    // The break inside the quotes stays as CRLF, and the comma at the end of the row yields a
    // third, empty field.
    QCOMPARE(t.rows[1].fields, QStringList({"say \"hi\"", "line\r\nbreak", ""}));
    QCOMPARE(t.rows[1].line, 4);
    QCOMPARE(t.rows[2].fields, QStringList({"last", "row", "here"}));
    QCOMPARE(t.rows[2].line, 6);
}

void TestImport::csvUnterminatedQuoteAndSemicolons() {
    // The header has semicolons and no commas, which is what the separator is chosen from here.
    const CsvTable t = CsvTable::parse("x;y\n1;\"open\n2;3\n");
    QCOMPARE(t.separator, QChar(u';'));
    // The open quote takes the rest of the file: one row, marked.
    QCOMPARE(t.rows.size(), std::size_t(1));
    QVERIFY(t.rows[0].unterminated);
    QCOMPARE(t.rows[0].fields, QStringList({"1", "open\n2;3\n"}));
}

void TestImport::decimals_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<std::optional<qint64>>("product");
    using O = std::optional<qint64>;
    QTest::newRow("whole") << "45"
                           << "60000" << O(2'700'000);
    QTest::newRow("cents") << "45.50"
                           << "60000" << O(2'730'000);
    QTest::newRow("half rounds up") << "0.5"
                                    << "1" << O(1);
    // Halves move away from zero on both sides, so -2.5 gives -3 and not -2.
    QTest::newRow("half away from zero, negative") << "-2.5"
                                                   << "1" << O(-3);
    QTest::newRow("just under half") << "0.49"
                                     << "1" << O(0);
    // The exact product is 716,306.175. Rounding happens once, on the product, not on the factors.
    QTest::newRow("toman rate with a fraction") << "12.35"
                                                << "58000.5" << O(716'306);
    // With a point later in the text the comma only groups digits: 1250.75 times 2 is 2501.5,
    // rounded to 2502. In the next case the lone comma, with one digit after it, is the decimal
    // mark.
    QTest::newRow("grouping commas") << "1,250.75"
                                     << "2" << O(2'502);
    QTest::newRow("decimal comma") << "12,5"
                                   << "2" << O(25);
    QTest::newRow("Persian digits and separator") << "۱۲٫۵"
                                                  << "۲" << O(25);
    QTest::newRow("not a number") << "12a"
                                  << "1" << O();
    QTest::newRow("empty") << ""
                           << "1" << O();
    QTest::newRow("two points") << "1.2.3"
                                << "1" << O();
    // The first factor still fits in a signed 64-bit integer, but ten times it does not; the
    // result must be empty, not a wrapped number.
    QTest::newRow("overflow") << "9000000000000000000"
                              << "10" << O();
}

void TestImport::decimals() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(std::optional<qint64>, product);
    const auto da = Decimal::parse(a);
    const auto db = Decimal::parse(b);
    // An unreadable factor and an overflowing product both end as nullopt, so the table does not
    // tell which step refused.
    const auto got = da && db ? roundedProduct(*da, *db) : std::nullopt;
    QCOMPARE(got, product);
}

void TestImport::durations_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("seconds");
    using O = std::optional<qint64>;
    QTest::newRow("h:mm:ss") << "01:30:15" << O(5415);
    // Hours are a length, not a time of day, so they may pass 24: 27 times 3600 is 97,200.
    QTest::newRow("over a day") << "27:00:00" << O(97'200);
    // Two parts are hours and minutes, never minutes and seconds: 7200 + 300.
    QTest::newRow("h:mm") << "2:05" << O(7500);
    QTest::newRow("decimal hours") << "1.25" << O(4500);
    QTest::newRow("hundredth of an hour") << "0.01" << O(36);
    // 0.36 seconds rounds to 0. Zero is a value that was read, unlike nullopt; buildPlan refuses
    // it later with a reason of its own, as harvestFile() shows.
    QTest::newRow("rounded to the second") << "0.0001" << O(0);
    // All three decimals count: cut to 0.12 the result would be 432, rounded to 0.13 it would be
    // 468.
    QTest::newRow("three decimals half up") << "0.125" << O(450);
    QTest::newRow("Persian digits") << "۰۱:۰۰:۰۰" << O(3600);
    // Refused, not carried over into 2:15.
    QTest::newRow("minutes over 59") << "1:75" << O();
    QTest::newRow("negative") << "-1.5" << O();
    QTest::newRow("text") << "one hour" << O();
}

void TestImport::durations() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, seconds);
    QCOMPARE(parseDuration(text), seconds);
}

void TestImport::datesAndTimes() {
    QCOMPARE(parseDate("2024-01-15", DayOrder::MonthFirst), QDate(2024, 1, 15));
    // The same text gives 2 January or 1 February, depending only on the day order passed in.
    QCOMPARE(parseDate("01/02/2024", DayOrder::MonthFirst), QDate(2024, 1, 2));
    QCOMPARE(parseDate("01/02/2024", DayOrder::DayFirst), QDate(2024, 2, 1));
    // Read day first although MonthFirst is asked for; 15 could not be a month.
    QCOMPARE(parseDate("15.01.2024", DayOrder::MonthFirst), QDate(2024, 1, 15));
    QCOMPARE(parseDate("20240229", DayOrder::MonthFirst), QDate(2024, 2, 29));
    QCOMPARE(parseDate("2023-02-29", DayOrder::MonthFirst), std::nullopt);
    // A year of two digits is refused instead of being placed in some century.
    QCOMPARE(parseDate("15/01/24", DayOrder::DayFirst), std::nullopt);
    QCOMPARE(parseTime("13:05"), QTime(13, 5));
    QCOMPARE(parseTime("01:26:00 PM"), QTime(13, 26));
    // On the 12-hour clock 12 AM is hour 0 while 12 PM stays 12, so adding 12 for every PM would
    // break the next case.
    QCOMPARE(parseTime("12:10:00 AM"), QTime(0, 10));
    QCOMPARE(parseTime("12:00 pm"), QTime(12, 0));
    // An hour above 12 contradicts the PM, so the text is refused even though 13:00 alone would be
    // valid.
    QCOMPARE(parseTime("13:00 PM"), std::nullopt);
    QCOMPARE(parseTime("25:00"), std::nullopt);
    QCOMPARE(parseBillable("Yes"), std::optional(true));
    QCOMPARE(parseBillable("no"), std::optional(false));
    // An empty cell counts as billable, while an unknown word is an error. mappedFile(), which has
    // no such column, also ends with billable time.
    QCOMPARE(parseBillable(""), std::optional(true));
    QCOMPARE(parseBillable("maybe"), std::nullopt);
}

void TestImport::formatDetection() {
    QCOMPARE(detectFormat(kTogglHeader), Format::Toggl);
    QCOMPARE(detectFormat(kClockifyHeader), Format::Clockify);
    QCOMPARE(detectFormat(kHarvestHeader), Format::Harvest);
    // Headers that fit no known tracker fall back to Mapped, where the columns have to be assigned
    // by hand.
    QCOMPARE(detectFormat({"When", "What", "Length"}), Format::Mapped);
    const Mapping c = mappingFor(Format::Clockify, kClockifyHeader);
    // Index 13 is "Duration (h)", not the decimal column beside it, and 15 is the rate, not the
    // amount that follows.
    QCOMPARE(c[Field::Duration], 13);
    QCOMPARE(c[Field::Rate], 15);
    // An empty string means the mapping can be used; otherwise the result is a translation key,
    // not text to show.
    QCOMPARE(mappingProblem(c), QString());
    QCOMPARE(mappingProblem(mappingFor(Format::Mapped, {"What", "Length"})),
             QStringLiteral("import.error_mapping_date"));
}

void TestImport::togglFile() {
    const QByteArray bytes = csv({
        kTogglHeader,
        toggl("Acme", "Website", "Design", "Home page, hero", "Yes", "2024-03-01", "09:00:00",
              "01:30:00", "67.50"),
        toggl("Acme", "Website", "Design", "Footer", "Yes", "2024-03-02", "10:15:00", "00:45:00",
              "33.75"),
        toggl("Acme", "Website", "", "Call \"kick-off\"", "No", "2024-03-02", "14:00:00",
              "00:20:00", "0.00"),
        toggl("", "Internal", "", "Bookkeeping", "No", "2024-03-03", "08:00:00", "02:00:00", ""),
        toggl("Acme", "", "", "no project", "Yes", "2024-03-03", "08:00:00", "01:00:00", ""),
        toggl("Acme", "Website", "", "bad date", "Yes", "2024-13-03", "08:00:00", "01:00:00", ""),
        toggl("Acme", "Website", "", "bad length", "Yes", "2024-03-03", "08:00:00", "1h", ""),
        toggl("Acme", "Website", "", "bad flag", "Perhaps", "2024-03-03", "08:00:00", "01:00:00",
              ""),
    });
    const Plan p = planFor(bytes, {}, Decimal{580005, 1});  // 58,000.5 toman a dollar
    QCOMPARE(p.format, Format::Toggl);
    QCOMPARE(p.problem, QString());
    // Refused rows leave nothing behind, and the row without a client still makes its project:
    // "Website" and "Internal" are the two.
    QCOMPARE(p.clients.created, 1);
    QCOMPARE(p.projects.created, 2);
    QCOMPARE(p.tasks.created, 1);
    QCOMPARE(p.timeEntries, 4);
    QCOMPARE(p.totalSeconds, qint64(5400 + 2700 + 1200 + 7200));
    QCOMPARE(p.billableSeconds, qint64(5400 + 2700));
    // 67.50 over 1.5 h is 45 dollars an hour: 2,610,022.5 toman, rounded half away from zero.
    const auto website = std::find_if(p.newProjects.begin(), p.newProjects.end(),
                                      [](const Project& x) { return x.title == "Website"; });
    // Has to come before the lines that dereference the iterator, as find_if returns end() when
    // nothing matches.
    QVERIFY(website != p.newProjects.end());
    QCOMPARE(website->hourlyRate, qint64(2'610'023));
    // The project has a rate, so it is billed by the hour; a project without one becomes fixed, as
    // clockifyFile() checks.
    QCOMPARE(website->budgetType, BudgetType::hourly);
    QCOMPARE(website->clientUuid, std::optional(p.newClients.front().uuid));
    // Hours times that rate: 3,915,034.5 and 1,957,517.25.
    QCOMPARE(p.billableAmount, qint64(3'915'035 + 1'957'517));
    QCOMPARE(p.newEntries[0].startedAt, QDateTime(QDate(2024, 3, 1), QTime(9, 0)));
    QCOMPARE(p.newEntries[0].note, QStringLiteral("Home page, hero"));
    QCOMPARE(p.newEntries[2].note, QStringLiteral("Call \"kick-off\""));
    QVERIFY(!p.newEntries[2].billable);
    QCOMPARE(p.newEntries[0].taskUuid, std::optional(p.newTasks.front().uuid));
    // Both rows name "Design" in the same project, so they share one new task.
    QCOMPARE(p.newEntries[1].taskUuid, p.newEntries[0].taskUuid);
    QCOMPARE(p.newEntries[2].taskUuid, std::nullopt);
    QCOMPARE(p.badRows.size(), std::size_t(4));
    QCOMPARE(p.badRows[0].line, 6);
    QCOMPARE(p.badRows[0].reason, QStringLiteral("import.error_no_project"));
    QCOMPARE(p.badRows[1].reason, QStringLiteral("import.error_date"));
    // The refused cell is kept as it was written, so the user can find it in the file.
    QCOMPARE(p.badRows[1].value, QStringLiteral("2024-13-03"));
    QCOMPARE(p.badRows[2].reason, QStringLiteral("import.error_duration"));
    QCOMPARE(p.badRows[3].reason, QStringLiteral("import.error_billable"));
    QCOMPARE(p.badRows[3].line, 9);
}

void TestImport::clockifyFile() {
    // The end date repeats the start date, even for the row below that runs past midnight.
    auto row = [](const QString& project, const QString& billable, const QString& date,
                  const QString& start, const QString& end, const QString& dur,
                  const QString& rate) {
        return QStringList{project, "Globex", "Work", "",    "Sam", "",  "sam@example.com",
                           "",      billable, date,   start, date,  end, dur,
                           "",      rate,     ""};
    };
    // 01/07/2021 could be read two ways; planFor() sets no day order, and the first entry is
    // expected on 7 January. The third row ends at 12:30 AM with the start's date, so only its
    // Duration column gives the right length.
    const QByteArray bytes = csv({
        kClockifyHeader,
        row("API", "Yes", "01/07/2021", "01:26:00 PM", "02:43:00 PM", "01:17:00", "40.00"),
        row("API", "Yes", "01/13/2021", "10:11:00 AM", "01:26:00 PM", "03:15:00", "40.00"),
        row("Docs", "No", "01/13/2021", "11:00:00 PM", "12:30:00 AM", "01:30:00", "0.00"),
        row("Docs", "Yes", "01/14/2021", "9:00", "", "", ""),
    });
    const Plan p = planFor(bytes, {}, Decimal{1000, 0});
    QCOMPARE(p.format, Format::Clockify);
    QCOMPARE(p.timeEntries, 3);
    QCOMPARE(p.clients.created, 1);
    QCOMPARE(p.projects.created, 2);
    QCOMPARE(p.newEntries[0].startedAt, QDateTime(QDate(2021, 1, 7), QTime(13, 26)));
    QCOMPARE(p.newEntries[1].startedAt, QDateTime(QDate(2021, 1, 13), QTime(10, 11)));
    // 1:17, 3:15 and 1:30 in seconds; the row past midnight counts in full.
    QCOMPARE(p.totalSeconds, qint64(4620 + 11700 + 5400));
    QCOMPARE(p.newProjects[0].hourlyRate, qint64(40'000));
    QCOMPARE(p.newProjects[1].hourlyRate, qint64(0));
    QCOMPARE(p.newProjects[1].budgetType, BudgetType::fixed);
    // 4620 seconds at 40,000 an hour is 51,333.33, rounded to 51,333; 3.25 hours give 130,000.
    QCOMPARE(p.billableAmount, qint64(51'333 + 130'000));
    // No length and no end time: the row cannot be read.
    QCOMPARE(p.badRows.size(), std::size_t(1));
    QCOMPARE(p.badRows[0].reason, QStringLiteral("import.error_duration"));
    QCOMPARE(p.badRows[0].line, 5);
}

void TestImport::harvestFile() {
    // Hours go into both the plain and the rounded column, so these rows cannot tell which of the
    // two is read.
    auto row = [](const QString& date, const QString& client, const QString& project,
                  const QString& task, const QString& notes, const QString& hours,
                  const QString& billable, const QString& rate) {
        return QStringList{date,  client,   project, "",    task,  notes, hours,
                           hours, billable, "No",    "Yes", "Sam", "Lee", "",
                           "Yes", rate,     "",      "",    "",    "EUR", ""};
    };
    const QByteArray bytes = csv({
        kHarvestHeader,
        row("2024-05-02", "Initech", "TPS", "Development", "Cover sheets\nand more", "1.25", "Yes",
            "100.00"),
        row("2024-05-03", "Initech", "TPS", "Meetings", "", "0.5", "No", "100"),
        row("2024-05-03", "Initech", "TPS", "Development", "", "0.00", "Yes", "100"),
        row("2024-05-04", "Initech", "TPS", "Development", "", "2", "Yes", "abc"),
        // Beyond the largest amount money may hold, once in toman.
        row("2024-05-05", "Initech", "TPS", "Development", "", "2", "Yes", "100000000000000"),
    });
    const Plan p = planFor(bytes, {}, Decimal{65000, 0});
    QCOMPARE(p.format, Format::Harvest);
    QCOMPARE(p.timeEntries, 2);
    QCOMPARE(p.tasks.created, 2);
    QCOMPARE(p.newEntries[0].durationSeconds, qint64(4500));
    // The file gives no time of day, so the entry starts at midnight of its date.
    QCOMPARE(p.newEntries[0].startedAt, QDateTime(QDate(2024, 5, 2), QTime(0, 0)));
    QCOMPARE(p.newEntries[0].note, QStringLiteral("Cover sheets\nand more"));
    QCOMPARE(p.newProjects[0].hourlyRate, qint64(6'500'000));
    // Only the 1.25 hours of the first row count: 1.25 times 6,500,000. The meeting has a rate but
    // is not billable.
    QCOMPARE(p.billableAmount, qint64(8'125'000));
    QCOMPARE(p.badRows.size(), std::size_t(3));
    // 100,000,000,000,000 times 65,000 is 6.5e18, which a signed 64-bit integer could still hold;
    // it is the lower limit on money that refuses the row.
    QCOMPARE(p.badRows[2].reason, QStringLiteral("import.error_rate"));
    QCOMPARE(p.badRows[0].reason, QStringLiteral("import.error_duration_zero"));
    QCOMPARE(p.badRows[1].reason, QStringLiteral("import.error_rate"));
    QCOMPARE(p.badRows[1].value, QStringLiteral("abc"));
    // Lines count the line break inside the first row's notes.
    QCOMPARE(p.badRows[1].line, 6);

    // Without a toman rate the rates are left out and the plan says so.
    const Plan noRate = planFor(bytes, {}, std::nullopt);
    QVERIFY(noRate.ratesWithoutToman);
    QCOMPARE(noRate.newProjects[0].hourlyRate, qint64(0));
    QCOMPARE(noRate.billableAmount, qint64(0));
}

void TestImport::mappedFile() {
    // No duration, billable or description column, so the length has to come from the start and
    // end times.
    const QByteArray bytes = csv({{"Kunde", "Vorhaben", "Tag", "Von", "Bis", "Satz"},
                                  {"Hooli", "Search", "14.02.2024", "08:00", "09:40", "80"},
                                  {"Hooli", "Search", "15.02.2024", "18:00", "17:00", "80"}});
    const CsvTable t = CsvTable::parse(bytes);
    QCOMPARE(detectFormat(t.header), Format::Mapped);
    Settings s;
    s.format = Format::Mapped;
    // The values are column indexes counted from 0; fields that are not set here have no column.
    s.mapping[Field::Client] = 0;
    s.mapping[Field::Project] = 1;
    s.mapping[Field::StartDate] = 2;
    s.mapping[Field::StartTime] = 3;
    s.mapping[Field::EndTime] = 4;
    s.mapping[Field::Rate] = 5;
    s.tomanPerUnit = Decimal::parse("70000");
    const Plan p = buildPlan(t, s, Existing::current());
    QCOMPARE(p.timeEntries, 1);
    // 08:00 to 09:40 is 100 minutes.
    QCOMPARE(p.newEntries[0].durationSeconds, qint64(6000));
    QCOMPARE(p.newEntries[0].startedAt, QDateTime(QDate(2024, 2, 14), QTime(8, 0)));
    // 80 times 70,000 is 5,600,000 an hour; 6000 seconds of it are 9,333,333.33.
    QCOMPARE(p.billableAmount, qint64(9'333'333));
    QCOMPARE(p.badRows.size(), std::size_t(1));
    // 18:00 to 17:00 is an error, not 23 hours into the next day: without a duration or an end
    // date nothing shows that midnight was passed.
    QCOMPARE(p.badRows[0].reason, QStringLiteral("import.error_duration"));
}

void TestImport::namesMatchAcrossCaseAndScript() {
    Client acme(newUuid());
    acme.name = QStringLiteral("Ali");
    // The file will name this client by its company, not by the name above.
    acme.company = QStringLiteral("ACME Ltd");
    clientsRepoProvider().save(acme);
    Client kitab(newUuid());
    kitab.name = QStringLiteral("نشر کتاب");  // Persian kaf and yeh
    clientsRepoProvider().save(kitab);
    Project site(newUuid());
    site.title = QStringLiteral("Web Site");
    site.clientUuid = acme.uuid;
    site.hourlyRate = 5;
    projectsRepoProvider().save(site);
    TaskItem design(newUuid());
    design.title = QStringLiteral("Design");
    design.projectUuid = site.uuid;
    tasksRepoProvider().save(design);

    // The first row differs from the records in letter case and by a doubled space; the second
    // spells its client with the Arabic kaf where the record has the Persian one.
    const QByteArray bytes = csv({
        kTogglHeader,
        toggl("acme ltd", "web  site", "DESIGN", "", "Yes", "2024-03-01", "09:00:00", "01:00:00",
              "10"),
        toggl("نشر كتاب", "Web Site", "", "", "Yes", "2024-03-01", "09:00:00", "01:00:00", ""),
        toggl("ACME LTD", "Other", "Design", "", "Yes", "2024-03-01", "09:00:00", "01:00:00", ""),
    });
    const Plan p = planFor(bytes);
    QCOMPARE(p.clients.existing, 2);
    QCOMPARE(p.clients.created, 0);
    // The same title under another client is another project.
    QCOMPARE(p.projects.existing, 1);
    // "Web Site" under the second client and "Other" under the first.
    QCOMPARE(p.projects.created, 2);
    QCOMPARE(p.tasks.existing, 1);
    // Tasks belong to their project, so "Design" under "Other" is not the stored one.
    QCOMPARE(p.tasks.created, 1);
    QCOMPARE(p.newEntries[0].projectUuid, site.uuid);
    QCOMPARE(p.newEntries[0].taskUuid, std::optional(design.uuid));
    // The names are listed as they are stored, not as the file spells them.
    QVERIFY(p.existingNames.contains(QStringLiteral("ACME Ltd")));
    QVERIFY(p.existingNames.contains(QStringLiteral("نشر کتاب")));
}

void TestImport::planWritesNothingApplyWritesAllUndoRemovesAll() {
    Client old(newUuid());
    old.name = QStringLiteral("Acme");
    clientsRepoProvider().save(old);
    // The baseline is taken after the client is saved, so any later difference can only come from
    // planning.
    const int storedBefore = LocalStore::syncCounts();

    const QByteArray bytes = csv({
        kTogglHeader,
        toggl("Acme", "Website", "Design", "a", "Yes", "2024-03-01", "09:00:00", "01:30:00", ""),
        toggl("Beta", "Shop", "", "b", "No", "2024-03-02", "10:00:00", "00:30:00", ""),
    });
    const Plan p = planFor(bytes);
    QCOMPARE(LocalStore::syncCounts(), storedBefore);
    QCOMPARE(timeEntriesRepoProvider().count(), 0);
    QVERIFY(isCurrent(p));

    const Batch b = apply(p);
    // "Acme" is matched to the stored client and only "Beta" is added.
    QCOMPARE(clientsRepoProvider().count(), 2);
    QCOMPARE(projectsRepoProvider().count(), 2);
    QCOMPARE(tasksRepoProvider().count(), 1);
    QCOMPARE(timeEntriesRepoProvider().count(), 2);
    QCOMPARE(LocalStore::records(Collection::TimeEntries).size(), std::size_t(2));
    const auto entry = timeEntriesRepoProvider().byUuid(p.newEntries[0].uuid);
    QVERIFY(entry);
    // The uuid was given when the plan was built, so the written entry can be found by it and must
    // equal the planned one in every compared field.
    QCOMPARE(*entry, p.newEntries[0]);
    const auto website =
        std::find_if(projectsRepoProvider().items()->begin(), projectsRepoProvider().items()->end(),
                     [](const Project& x) { return x.title == QLatin1String("Website"); });
    QCOMPARE(entry->projectUuid, website->uuid);
    // Reopening reads the same records back from disk.
    fx_->store().reopen();
    // Drops the lists the repos hold in memory, so the counts below have to come from the reopened
    // store.
    Repos::resetAll();
    QCOMPARE(timeEntriesRepoProvider().count(), 2);
    QCOMPARE(projectsRepoProvider().count(), 2);

    // The batch still works after the reopening, so it does not depend on the lists that were
    // dropped.
    b.undo();
    QCOMPARE(clientsRepoProvider().count(), 1);
    // The client that was only matched must survive the undo unchanged, since the import did not
    // create it.
    QCOMPARE(clientsRepoProvider().items()->items()[0], old);
    QCOMPARE(projectsRepoProvider().count(), 0);
    QCOMPARE(tasksRepoProvider().count(), 0);
    QCOMPARE(timeEntriesRepoProvider().count(), 0);
    // Tombstones, so the removal reaches the server too.
    QCOMPARE(LocalStore::records(Collection::TimeEntries, true).size(), std::size_t(2));
    // Without the flag deleted records are left out, so both checks together show that the entries
    // are gone but their tombstones remain.
    QVERIFY(LocalStore::records(Collection::TimeEntries).empty());
}

void TestImport::stalePlanIsNotCurrent() {
    const QByteArray bytes = csv({
        kTogglHeader,
        toggl("Acme", "Website", "", "", "Yes", "2024-03-01", "09:00:00", "01:00:00", ""),
    });
    // Planned while the store is empty, so this plan means to create "Acme".
    const Plan p = planFor(bytes);
    Client c(newUuid());
    c.name = QStringLiteral("Acme");
    clientsRepoProvider().save(c);
    // Applying the old plan now would add a second "Acme"; isCurrent() is how a caller finds that
    // out before writing.
    QVERIFY(!isCurrent(p));
    // Planning again from the same bytes is enough: the client is now matched and no longer
    // created.
    const Plan again = planFor(bytes);
    QCOMPARE(again.clients.existing, 1);
    QCOMPARE(again.clients.created, 0);
}

QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
