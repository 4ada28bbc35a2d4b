// The reports page's rules: periods, filters, figures, the copied summary and the exported
// contents, over a real store in a temporary folder.
#include "pdf/pdf_kit.h"
#include "report_data.h"
#include "reports_model.h"
#include "repos/repositories.h"
#include "test_support.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// The Today period only finds records dated on the day the fixture's clock shows, so this must
// stay equal to that day; otherwise every test that picks Today would see an empty report.
const QDate kToday(2025, 6, 15);  // CoreFixture's day

// Gives a local time, with the seconds left at zero. Both parts must be in range, so loops that
// use their index as the minute have to stay below 60.
QDateTime at(const QDate& day, int hour, int minute = 0) {
    return QDateTime(day, QTime(hour, minute));
}

// The number stands for the record throughout a test: testUuid(n) gives the same uuid wherever it
// is called, so records can be linked by number without keeping the objects.
Client client(int n, const QString& name) {
    Client c(testUuid(n));
    c.name = name;
    return c;
}

// Without a client number the link is left as the constructor made it, which is how project 13
// comes to belong to nobody.
Project project(int n, const QString& title, std::optional<int> clientN) {
    Project p(testUuid(n));
    p.title = title;
    if (clientN) p.clientUuid = testUuid(*clientN);
    return p;
}

// Creation is put three days before completion, so a task done today was created outside the Today
// period. The reports therefore find it only if they go by doneAt.
TaskItem doneTask(int n, const QString& title, std::optional<int> projectN, const QDateTime& doneAt) {
    TaskItem t(testUuid(n));
    t.title = title;
    if (projectN) t.projectUuid = testUuid(*projectN);
    t.status = TaskStatus::done;
    t.createdAt = doneAt.addDays(-3);
    t.doneAt = doneAt;
    return t;
}

// A project is required here and a task is not. The length is stored as given, not worked out from
// an end time, so an entry is counted in full by its start.
TimeEntry entry(int n, int projectN, std::optional<int> taskN, const QDateTime& start, qint64 seconds,
                const QString& note = {}) {
    TimeEntry e(testUuid(n));
    e.projectUuid = testUuid(projectN);
    if (taskN) e.taskUuid = testUuid(*taskN);
    e.startedAt = start;
    e.durationSeconds = seconds;
    e.note = note;
    return e;
}

// The three links are independent, so a payment can reach a project directly, through its invoice
// alone, or not at all. The amount may be negative, as for money moved to another invoice.
PaymentRecord payment(int n, qint64 amount, const QDateTime& date, std::optional<int> projectN = {},
                      std::optional<int> clientN = {}, std::optional<int> invoiceN = {}) {
    PaymentRecord p(testUuid(n));
    p.amount = amount;
    p.date = date;
    if (projectN) p.projectUuid = testUuid(*projectN);
    if (clientN) p.clientUuid = testUuid(*clientN);
    if (invoiceN) p.invoiceUuid = testUuid(*invoiceN);
    return p;
}

// The number is built from n, so invoice 91 reads INV-91; the transfer label expected in
// contentsTables() depends on that.
Invoice invoice(int n, std::optional<int> projectN, std::optional<int> clientN) {
    Invoice i(testUuid(n));
    i.number = QStringLiteral("INV-%1").arg(n);
    if (projectN) i.projectUuid = testUuid(*projectN);
    if (clientN) i.clientUuid = testUuid(*clientN);
    return i;
}

Expense expense(int n, qint64 amount, const QDateTime& date, std::optional<int> projectN = {}) {
    Expense x(testUuid(n));
    x.amount = amount;
    x.date = date;
    if (projectN) x.projectUuid = testUuid(*projectN);
    return x;
}

// Keeps the order of the rows, so comparing the result checks sorting as well as content. A row
// without a uuid adds an empty string and so still makes the comparison fail.
QStringList uuidsOf(const QVariantList& rows) {
    QStringList out;
    for (const QVariant& r : rows) out << r.toMap().value(QStringLiteral("uuid")).toString();
    return out;
}

// Takes the first half of each pair, the label, and drops the figure, so a test can ask which
// lines a summary has whatever their values.
QStringList labels(const QList<std::pair<QString, QString>>& pairs) {
    QStringList out;
    for (const auto& p : pairs) out << p.first;
    return out;
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function, and again around every row of its
// _data() table, so each row starts from an empty store. Tests save records first and then build a
// model over repos_; the expected texts come from the same tr_() and Formats calls as the page, so
// they follow the language.
class TestReportsModel : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Set again before every test, because documentsInBothDirections() changes the language
        // and texts such as "Transfer to invoice INV-91" are expected in English.
        Localization::instance().setLanguage(QStringLiteral("en"));
        fx_.emplace();
    }
    // Ends the fixture inside the test run, also after a failed check, so nothing saved by one row
    // is there for the next.
    void cleanup() { fx_.reset(); }

    void customRange_data();
    void customRange();
    void filters_data();
    void filters();
    void hourlyValue_data();
    void hourlyValue();
    void staleFiltersAreCleared();
    void choosingAClientDropsAnotherClientsProject();
    void incomeOptionLeavesTheCard();
    void taskTimeOfThePeriodOnly();
    void summaryText();
    void contentsTables();
    void documentsInBothDirections_data();
    void documentsInBothDirections();

private:
    // Two clients with a project each, plus a project without client.
    void seedClients() {
        // Projects name their clients by number: 11 belongs to client 1 and 12 to client 2. The
        // tests number their other records from 30 up, clear of these.
        clientsRepoProvider().save(client(1, QStringLiteral("Ava")));
        clientsRepoProvider().save(client(2, QStringLiteral("Bita")));
        projectsRepoProvider().save(project(11, QStringLiteral("Site"), 1));
        projectsRepoProvider().save(project(12, QStringLiteral("App"), 2));
        projectsRepoProvider().save(project(13, QStringLiteral("Own"), std::nullopt));
    }

    // Optional so that it can be built and destroyed once per test, while the test object itself
    // lives through all of them.
    std::optional<CoreFixture> fx_;
    Repositories repos_;  // what the models and forms read and write
};

// An invalid QDate means that end is not set at all. The expected uuids are in the order the page
// lists them, so the rows also fix the sorting.
void TestReportsModel::customRange_data() {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("tasks");    // uuids of the tasks done, newest first
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<qint64>("income");

    const QDate d10(2025, 6, 10), d11(2025, 6, 11), d12(2025, 6, 12);
    // The ends are not swapped when they are reversed: 12 to 10 June finds nothing, though all
    // three days hold records.
    QTest::newRow("to before from: nothing") << d12 << d10 << QStringList{} << QStringList{}
                                             << qint64(0);
    QTest::newRow("from alone: that day, to its last minute")
        << d11 << QDate() << QStringList{testUuid(31)} << QStringList{testUuid(42)} << qint64(200);
    // Income is 100 + 200 = 300. The amounts 100, 200 and 400 give a different sum for each
    // combination, so the total alone tells which payments were counted.
    QTest::newRow("from and to: both ends included")
        << d10 << d11 << QStringList{testUuid(31), testUuid(30)}
        << QStringList{testUuid(42), testUuid(41)} << qint64(300);
    // A missing start counts as today, 15 June, which is after 12 June, so the range is reversed
    // and empty.
    QTest::newRow("to alone: today up to that day (before today): nothing")
        << QDate() << d12 << QStringList{} << QStringList{} << qint64(0);
}

void TestReportsModel::customRange() {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, entries);
    QFETCH(qint64, income);
    seedClients();
    const QDate d10(2025, 6, 10), d11(2025, 6, 11), d12(2025, 6, 12);
    // The times sit on the edges of the days: midnight opening the 10th, 23:59 on the 11th and
    // midnight opening the 12th. A range ending on the 11th must take the second and leave the
    // third, which is one minute later.
    tasksRepoProvider().save(doneTask(30, QStringLiteral("A"), 11, at(d10, 0, 0)));
    tasksRepoProvider().save(doneTask(31, QStringLiteral("B"), 11, at(d11, 23, 59)));
    tasksRepoProvider().save(doneTask(32, QStringLiteral("C"), 11, at(d12, 0, 0)));
    timeEntriesRepoProvider().save(entry(41, 11, std::nullopt, at(d10, 9), 3600));
    timeEntriesRepoProvider().save(entry(42, 11, std::nullopt, at(d11, 23, 30), 1800));
    timeEntriesRepoProvider().save(entry(43, 11, std::nullopt, at(d12, 0, 0), 600));
    paymentRecordsRepoProvider().save(payment(51, 100, at(d10, 12), 11));
    paymentRecordsRepoProvider().save(payment(52, 200, at(d11, 12), 11));
    paymentRecordsRepoProvider().save(payment(53, 400, at(d12, 12), 11));

    ReportsModel m(repos_);
    m.setPeriod(ReportsModel::Custom);
    // The setters are skipped for an unset end, so the model's own handling of a missing date is
    // what gets tested.
    if (from.isValid()) m.setFromDate(from);
    if (to.isValid()) m.setToDate(to);
    QCOMPARE(uuidsOf(m.taskRows()), tasks);
    QCOMPARE(uuidsOf(m.entryRows()), entries);
    QCOMPARE(m.data().income, income);
    // An empty range still shows figures: a zero count and a zero duration, not blank texts.
    if (tasks.isEmpty()) {
        QCOMPARE(m.tasksDoneText(), QStringLiteral("0"));
        QCOMPARE(m.trackedText(), Formats::duration(0));
        QVERIFY(m.paymentRows().isEmpty());
    }
}

// Zero can stand for no filter because no record has that number. The expenses are listed by uuid,
// the other two columns newest first.
void TestReportsModel::filters_data() {
    QTest::addColumn<int>("clientN");   // 0: none
    QTest::addColumn<int>("projectN");  // 0: none
    QTest::addColumn<QStringList>("payments");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QStringList>("expenses");

    // Payments (newest first): 64 own project 11; 63 only an invoice of project 11;
    // 62 no project, no invoice, client 1; 61 nothing at all; 60 project 12.
    const QStringList all{testUuid(64), testUuid(63), testUuid(62), testUuid(61), testUuid(60)};
    QTest::newRow("no filter: everything") << 0 << 0 << all
                                           << QStringList{testUuid(72), testUuid(71), testUuid(70)}
                                           << QStringList{testUuid(80), testUuid(81)};
    // Task 70 and expense 81 have no project, so nothing ties them to a client and they drop out.
    // Payment 62 stays because it names client 1 itself.
    QTest::newRow("client: its project, its invoice, its own projectless payment")
        << 1 << 0 << QStringList{testUuid(64), testUuid(63), testUuid(62)}
        << QStringList{testUuid(71)} << QStringList{testUuid(80)};
    // Payment 62 belongs to the project's client but to no project, so a project filter leaves it
    // out even though the client filter alone keeps it.
    QTest::newRow("project: the invoice-linked payment counts, the projectless one not")
        << 0 << 11 << QStringList{testUuid(64), testUuid(63)} << QStringList{testUuid(71)}
        << QStringList{testUuid(80)};
    QTest::newRow("client and its project: the projectless payment not")
        << 1 << 11 << QStringList{testUuid(64), testUuid(63)} << QStringList{testUuid(71)}
        << QStringList{testUuid(80)};
    QTest::newRow("other client") << 2 << 0 << QStringList{testUuid(60)} << QStringList{testUuid(72)}
                                  << QStringList{};
}

void TestReportsModel::filters() {
    QFETCH(int, clientN);
    QFETCH(int, projectN);
    QFETCH(QStringList, payments);
    QFETCH(QStringList, tasks);
    QFETCH(QStringList, expenses);
    seedClients();
    // The invoice has a project but no client, so payment 63 reaches client 1 only by the whole
    // chain: invoice 90, project 11, client 1.
    invoicesRepoProvider().save(invoice(90, 11, std::nullopt));
    const QDate day(2025, 6, 10);
    // The hours rise with the numbers, so newest first means descending numbers: 64 at noon down
    // to 60 at eight. No period is set below, so the model's initial one has to cover 10 June.
    paymentRecordsRepoProvider().save(payment(60, 10, at(day, 8), 12));
    paymentRecordsRepoProvider().save(payment(61, 20, at(day, 9)));
    paymentRecordsRepoProvider().save(payment(62, 30, at(day, 10), std::nullopt, 1));
    paymentRecordsRepoProvider().save(payment(63, 40, at(day, 11), std::nullopt, std::nullopt, 90));
    paymentRecordsRepoProvider().save(payment(64, 50, at(day, 12), 11));
    tasksRepoProvider().save(doneTask(70, QStringLiteral("No project"), std::nullopt, at(day, 8)));
    tasksRepoProvider().save(doneTask(71, QStringLiteral("Site task"), 11, at(day, 9)));
    tasksRepoProvider().save(doneTask(72, QStringLiteral("App task"), 12, at(day, 10)));
    expensesRepoProvider().save(expense(80, 5, at(day, 8), 11));
    expensesRepoProvider().save(expense(81, 7, at(day, 9)));

    ReportsModel m(repos_);
    // The client goes first because choosing a client can drop a project chosen earlier.
    if (clientN) m.setClient(testUuid(clientN));
    if (projectN) m.setProject(testUuid(projectN));
    QCOMPARE(uuidsOf(m.paymentRows()), payments);
    QCOMPARE(uuidsOf(m.taskRows()), tasks);
    QStringList gotExpenses;
    for (const Expense& x : m.data().expenses) gotExpenses << x.uuid;
    // Sorted by uuid because this test is about which expenses are counted, not about their order
    // in the data.
    gotExpenses.sort();
    QCOMPARE(gotExpenses, expenses);
}

// The value is income × 3600 / tracked seconds, rounded to whole units. It exists only when both
// time and income are above zero.
void TestReportsModel::hourlyValue_data() {
    QTest::addColumn<qint64>("tracked");
    QTest::addColumn<qint64>("income");
    QTest::addColumn<qint64>("hourly");  // -1: hidden

    QTest::newRow("no time") << qint64(0) << qint64(500000) << qint64(-1);
    QTest::newRow("no income") << qint64(3600) << qint64(0) << qint64(-1);
    QTest::newRow("negative income") << qint64(3600) << qint64(-100) << qint64(-1);
    QTest::newRow("two hours") << qint64(7200) << qint64(1000) << qint64(500);
    // 1 × 3600 / 7200 is exactly 0.5 and becomes 1, while the next row's 3600 / 10800 is a third
    // and becomes 0.
    QTest::newRow("half rounds away from zero") << qint64(7200) << qint64(1) << qint64(1);
    // Zero here is a real value and the card is shown, unlike the -1 rows where there is nothing
    // to show.
    QTest::newRow("below half rounds down") << qint64(10800) << qint64(1) << qint64(0);
    QTest::newRow("forty minutes") << qint64(2400) << qint64(1000) << qint64(1500);
    // 2×10^15 × 3600 is 7.2×10^18, still below the qint64 limit of about 9.22×10^18, and every
    // digit of it has to come out right.
    QTest::newRow("large amounts stay exact")
        << qint64(1) << qint64(2000000000000000) << qint64(7200000000000000000);
}

// Checks the bare calculation first and then the same numbers through the store and the model, so
// a failure shows which of the two went wrong.
void TestReportsModel::hourlyValue() {
    QFETCH(qint64, tracked);
    QFETCH(qint64, income);
    QFETCH(qint64, hourly);
    ReportData d;
    d.tracked = tracked;
    d.income = income;
    // A missing value is turned into -1 to match the table. That is unambiguous, since a negative
    // income gives no value at all.
    QCOMPARE(d.hourlyValue().value_or(-1), hourly);

    // The same through the page: the card shows only with both time and income.
    seedClients();
    // A row without time saves no entry, so the model meets an empty log and not an entry of zero
    // length. A negative income is saved, to show that it hides the card too.
    if (tracked > 0)
        timeEntriesRepoProvider().save(entry(41, 11, std::nullopt, at(kToday, 1), tracked));
    if (income != 0) paymentRecordsRepoProvider().save(payment(51, income, at(kToday, 2), 11));
    ReportsModel m(repos_);
    m.setPeriod(ReportsModel::Today);
    // Visibility and text must agree: a hidden card has an empty text and a shown one never does,
    // even when the value is 0.
    QCOMPARE(m.showHourly(), hourly >= 0);
    QCOMPARE(m.hourlyText().isEmpty(), hourly < 0);
}

// The records are removed straight from the repositories and nothing is called on the model in
// between, so it has to notice by itself that a chosen record is gone.
void TestReportsModel::staleFiltersAreCleared() {
    seedClients();
    ReportsModel m(repos_);
    m.setClient(testUuid(1));
    m.setProject(testUuid(11));
    QCOMPARE(m.activeFilters(), 2);
    // The project goes first, to show that losing it clears only its own filter and the client
    // stays chosen.
    projectsRepoProvider().remove(testUuid(11));
    // A cleared filter reads as an invalid QVariant, not as an empty string.
    QCOMPARE(m.projectUuid(), QVariant());
    QCOMPARE(m.clientUuid().toString(), testUuid(1));
    clientsRepoProvider().remove(testUuid(1));
    QCOMPARE(m.clientUuid(), QVariant());
    QCOMPARE(m.activeFilters(), 0);
}

void TestReportsModel::choosingAClientDropsAnotherClientsProject() {
    seedClients();
    ReportsModel m(repos_);
    m.setProject(testUuid(11));
    m.setClient(testUuid(1));  // the project's own client: kept
    QCOMPARE(m.projectUuid().toString(), testUuid(11));
    // Client 2 does not own project 11, and the later choice wins: the project is dropped and the
    // client stays.
    m.setClient(testUuid(2));
    QCOMPARE(m.projectUuid(), QVariant());
    // The project choice then offers only that client's projects.
    QStringList offered;
    for (const QVariant& o : m.projectOptions()) offered << o.toMap().value("value").toString();
    // The first option has an empty value, for no project chosen. Project 13, which has no client,
    // is not offered either.
    QCOMPARE(offered, (QStringList{QString(), testUuid(12)}));
}

// Switching the option off takes income out of everything that leaves the page: the summary
// figures, the table, the copied text and the CSV sections. The page's own figure stays.
void TestReportsModel::incomeOptionLeavesTheCard() {
    seedClients();
    paymentRecordsRepoProvider().save(payment(51, 2500, at(kToday, 2), 11));
    ReportsModel m(repos_);
    // setProperty() finds the property by name at run time. A misspelt name would still compile
    // and only add a dynamic property, leaving the option as it was.
    m.setProperty("optIncome", false);
    const ReportContents c = m.contents();
    QVERIFY(!labels(c.summary).contains(tr_("reports.income")));
    QVERIFY(!c.incomeTable);
    QVERIFY(!m.summaryText().contains(tr_("reports.income")));
    for (const CsvSection& s : Reports::csvSections(c)) QVERIFY(s.title != tr_("reports.income"));
    QCOMPARE(m.incomeText(), Formats::money(2500) + " " + tr_("common.toman"));

    m.setProperty("optIncome", true);
    QVERIFY(labels(m.contents().summary).contains(tr_("reports.income")));
    QVERIFY(m.contents().incomeTable);
    QVERIFY(m.summaryText().contains(tr_("reports.income")));
}

// Both tasks were done today, but the time of the second was logged yesterday. It must be listed,
// since it was done in the period, with its time cell empty because none of that time falls in the
// period.
void TestReportsModel::taskTimeOfThePeriodOnly() {
    seedClients();
    tasksRepoProvider().save(doneTask(30, QStringLiteral("Timed"), 11, at(kToday, 10)));
    tasksRepoProvider().save(doneTask(31, QStringLiteral("Timed before"), 11, at(kToday, 11)));
    timeEntriesRepoProvider().save(entry(41, 11, 30, at(kToday, 8), 5400));
    timeEntriesRepoProvider().save(entry(42, 11, 31, at(kToday.addDays(-1), 8), 3600));
    ReportsModel m(repos_);
    m.setPeriod(ReportsModel::Today);
    const ReportContents c = m.contents();
    QCOMPARE(c.tasks.rows.size(), 2);
    // Newest first: task 31, done at 11, comes before task 30, done at 10.
    QCOMPARE(c.tasks.rows[0].value(0), QStringLiteral("Timed before"));
    QCOMPARE(c.tasks.rows[0].value(3), QString());
    QCOMPARE(c.tasks.rows[1].value(3), Formats::duration(5400));

    // The time column is the fourth, so without it three headers remain, in the task table and in
    // the work log alike.
    m.setProperty("optTaskTime", false);
    QCOMPARE(m.contents().tasks.headers.size(), 3);
    QCOMPARE(m.contents().workLog.headers.size(), 3);
}

// Compares the whole text line by line, so the order of the figures, the blank line before the
// list and the form of each task line are all fixed. A task without a project has no brackets
// after its title.
void TestReportsModel::summaryText() {
    seedClients();
    tasksRepoProvider().save(doneTask(30, QStringLiteral("Logo"), 11, at(kToday, 10)));
    tasksRepoProvider().save(doneTask(31, QStringLiteral("Loose"), std::nullopt, at(kToday, 9)));
    timeEntriesRepoProvider().save(entry(41, 11, 30, at(kToday, 8), 5400));
    paymentRecordsRepoProvider().save(payment(51, 1200000, at(kToday, 2), 11));
    ReportsModel m(repos_);
    m.setPeriod(ReportsModel::Today);
    const QString day = Formats::date(kToday);
    // A period of one day still names both ends, so the same date appears twice in the range line.
    QCOMPARE(m.summaryText().split('\n'),
             (QStringList{tr_("reports.export_title"),
                          tr_("reports.export_range") + ": " + day + " — " + day,
                          tr_("reports.tasks_done") + ": 2",
                          tr_("reports.tracked_time") + ": " + Formats::duration(5400),
                          tr_("reports.income") + ": " + Formats::money(1200000) + " " + tr_("common.toman"),
                          QString(), tr_("reports.tasks_done") + ":",
                          "• Logo (Site) — " + day, "• Loose — " + day}));
    m.setProperty("optTotalTime", false);
    QVERIFY(!m.summaryText().contains(tr_("reports.tracked_time")));
}

void TestReportsModel::contentsTables() {
    seedClients();
    TaskItem t = doneTask(30, QStringLiteral("Logo"), 11, at(kToday, 10));
    // The spaces around the note are there to be trimmed: the details expect only the word itself.
    t.note = QStringLiteral("  colours  ");
    t.checklist = {{QStringLiteral("draft"), true}, {QStringLiteral("final"), false}};
    // 1536 bytes are 1.5 KB and are shown as 2 KB. The other file's 1023 bytes are one short of a
    // kilobyte and stay in bytes.
    t.attachments = {TaskAttachment{testUuid(99), QStringLiteral("logo.png"), QStringLiteral("image/png"), 1536}};
    tasksRepoProvider().save(t);
    TaskItem open(testUuid(33));
    open.title = QStringLiteral("Banner");  // timed, not done: its files still listed
    open.projectUuid = testUuid(11);
    open.createdAt = at(kToday, 1);
    open.attachments = {TaskAttachment{testUuid(98), QStringLiteral("b.pdf"), QStringLiteral("application/pdf"), 1023}};
    tasksRepoProvider().save(open);
    // This entry is the only thing that brings the unfinished Banner into the report: it puts the
    // task in the work log and its file among the attachments.
    timeEntriesRepoProvider().save(entry(41, 11, 33, at(kToday, 8), 600));
    invoicesRepoProvider().save(invoice(90, 11, 1));
    invoicesRepoProvider().save(invoice(91, 11, 1));
    // A transfer out: a negative payment on invoice 90 that names invoice 91 as its target. It is
    // an hour later than the ordinary payment, so it becomes row 0 of the income table.
    PaymentRecord out = payment(52, -300, at(kToday, 3), 11, 1, 90);
    out.transferGroupUuid = testUuid(77);
    out.transferInvoiceUuid = testUuid(91);
    paymentRecordsRepoProvider().save(out);
    paymentRecordsRepoProvider().save(payment(51, 1000, at(kToday, 2), 11));

    ReportsModel m(repos_);
    m.setPeriod(ReportsModel::Today);
    m.setClient(testUuid(1));
    const ReportContents c = m.contents();
    QCOMPARE(c.filterLine, tr_("reports.client") + ": Ava   ·   " + tr_("reports.project") + ": " +
                               tr_("reports.all_projects"));
    // Only Logo has details: Banner is not done and has neither a note nor a checklist.
    QCOMPARE(c.details.size(), 1);
    QCOMPARE(c.details[0].note, QStringLiteral("colours"));
    QCOMPARE(c.details[0].checklist, (QStringList{"[×] draft", "[  ] final"}));
    QCOMPARE(c.workLog.rows, (QList<QStringList>{{"Site", "Banner", Formats::date(kToday), Formats::duration(600)}}));
    // Involved tasks by title: Banner before Logo.
    QCOMPARE(c.attachments.rows, (QList<QStringList>{{"b.pdf", "Banner", "Site", "1023 B"},
                                                    {"logo.png", "Logo", "Site", "2 KB"}}));
    // Must hold before the lines below look inside, as the table is absent when the income option
    // is off.
    QVERIFY(c.incomeTable);
    QCOMPARE(c.incomeTable->rows.size(), 2);
    QCOMPARE(c.incomeTable->rows[0].value(0), QStringLiteral("Transfer to invoice INV-91"));
    // The sign is the typographic minus (U+2212) in front of the formatted absolute amount, not
    // the hyphen of a plain number.
    QCOMPARE(c.incomeTable->rows[0].value(2), "−" + Formats::money(300) + " " + tr_("common.toman"));
    QCOMPARE(c.incomeTable->rows[1].value(0), QStringLiteral("Site"));
    QCOMPARE(m.paymentRows()[0].toMap().value("negative").toBool(), true);

    const QList<CsvSection> csv = Reports::csvSections(c);
    QStringList titles;
    for (const CsvSection& s : csv) titles << s.title;
    QCOMPARE(titles, (QStringList{tr_("reports.pdf_title") + " — " + c.rangeLine, tr_("reports.tasks_done"),
                                  tr_("reports.work_log"), tr_("tasks.attachments"), tr_("reports.income")}));
    // The summary is laid out sideways, with its labels as column headers. That is also why the
    // loop below starts at 1: only the tables after it are checked for a text to show when empty.
    QCOMPARE(csv[0].headers, labels(c.summary));
    for (int i = 1; i < csv.size(); ++i) QCOMPARE(csv[i].emptyText.value_or(""), tr_("reports.pdf_empty"));
}

void TestReportsModel::documentsInBothDirections_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("fa") << QStringLiteral("fa");
    QTest::newRow("en") << QStringLiteral("en");
}

// The document is built in either direction, with and without rows; ZELVANT_REPORT_SAMPLES names
// a folder to keep the files for a look.
void TestReportsModel::documentsInBothDirections() {
    QFETCH(QString, language);
    Localization::instance().setLanguage(language);
    QCOMPARE(Reports::fileName("pdf"), language == "fa" ? QStringLiteral("گزارش-کارها.pdf")
                                                       : QStringLiteral("work-report.pdf"));
    // A model built without repositories must still give usable contents: the document has a page
    // even with no rows.
    ReportsModel empty;
    QVERIFY(Reports::document(empty.contents(), PdfKit::load(language == "fa")).pageCount() >= 1);

    seedClients();
    // Forty rows are enough to run past one page. The projects cycle through 11, 12 and 13, and
    // notes, checklists and files fall on different multiples, so rows with and without them mix.
    // Each kind has its own hundred of numbers, so no uuids meet.
    for (int i = 0; i < 40; ++i) {
        TaskItem t = doneTask(100 + i, QStringLiteral("کار شماره %1 task").arg(i), 11 + i % 3,
                              at(kToday, 0, i));
        if (i % 7 == 0) {
            t.note = QStringLiteral("یادداشت note %1").arg(i);
            t.checklist = {{QStringLiteral("گام اول"), true}, {QStringLiteral("step two"), false}};
        }
        if (i % 5 == 0) t.attachments = {TaskAttachment{testUuid(300 + i), QStringLiteral("file%1.png").arg(i), "image/png", 4000 * i + 10}};
        tasksRepoProvider().save(t);
        timeEntriesRepoProvider().save(entry(200 + i, 11 + i % 3, 100 + i, at(kToday, 1, i), 900 + 60 * i,
                                             i % 2 ? QStringLiteral("طراحی") : QString()));
        paymentRecordsRepoProvider().save(payment(400 + i, 1500000 + i * 1000, at(kToday, 2, i), 11 + i % 3));
    }
    expensesRepoProvider().save(expense(500, 700000, at(kToday, 3), 11));
    ReportsModel m(repos_);
    m.setPeriod(ReportsModel::Today);
    const PdfDocument doc = Reports::document(m.contents(), PdfKit::load(language == "fa"));
    QVERIFY(doc.pageCount() >= 2);
    // For spreadsheets every row of each table has its plain form: ISO dates, minutes, bytes
    // and whole toman, whatever the language.
    const ReportContents c = m.contents();
    const QList<CsvSection> sections = Reports::csvSections(c);
    // The summary section is included: wherever there is a displayed row there must be exactly one
    // plain row beside it.
    for (const CsvSection& s : sections) QCOMPARE(s.sheetRows.size(), s.rows.size());
    const QString iso = kToday.toString(Qt::ISODate);
    QCOMPARE(c.workLog.sheetRows.size(), 40);
    int minutes = 0;
    for (const QStringList& row : c.workLog.sheetRows) {
        QCOMPARE(row.at(2), iso);
        // The time column is optional, so it is read only when the row has it, and the total below
        // is checked under the same condition.
        if (row.size() > 3) minutes += row.at(3).toInt();
    }
    // 900 + 60 i seconds for i below 40: the column sums to 15 + i minutes each.
    if (c.workLog.headers.size() > 3) QCOMPARE(minutes, 1380);
    // File 5 belongs to the task with i = 5, so its size is 4000 × 5 + 10 = 20010 bytes.
    const auto file5 = std::find_if(c.attachments.sheetRows.begin(), c.attachments.sheetRows.end(),
                                    [](const QStringList& row) { return row.at(0) == "file5.png"; });
    QVERIFY(file5 != c.attachments.sheetRows.end());
    QCOMPARE(file5->last(), QStringLiteral("20010"));  // bytes, not "19.5 KB"
    if (c.incomeTable) {
        qint64 income = 0;
        // toLongLong() gives 0 for a text with separators or a currency word, so the sum is right
        // only if the cells are bare numbers.
        for (const QStringList& row : c.incomeTable->sheetRows) income += row.at(2).toLongLong();
        // 780 is 0 + 1 + … + 39, the sum of the loop's index, so the total is 60,780,000.
        QCOMPARE(income, qint64(40 * 1500000 + 780 * 1000));
    }
    const QString sheet = CsvKit::encode(sections, CsvStyle{true, QLatin1Char(';')});
    // An unset variable reads as empty, and then no file is written. The names carry the language,
    // so the two rows of the test do not overwrite each other's files.
    const QString folder = qEnvironmentVariable("ZELVANT_REPORT_SAMPLES");
    if (!folder.isEmpty()) {
        doc.save(folder + "/report-" + language + ".pdf");
        CsvKit::save(CsvKit::encode(Reports::csvSections(m.contents())), folder + "/report-" + language + ".csv");
        CsvKit::save(sheet, folder + "/report-sheet-" + language + ".csv");
    }
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is declared in a
// .cpp file.
QTEST_MAIN(TestReportsModel)
#include "tst_reports_model.moc"
