// The dashboard's rules: greeting, sync line, headline counts, money and time figures,
// unbilled retainers and the deadline digest; and the model over a wired core.
#include "app_context.h"
#include "dashboard_model.h"
#include "dashboard_rules.h"
#include "repos/repos.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QTest>

namespace {

// A Sunday, in the Jalali month Khordad 1404 (22 May – 21 June 2025).
const QDate kToday(2025, 6, 15);
// Fixed clock for the rule tests, at mid-morning so that "earlier today" and "later today" both
// exist. A task due at 00:00 is already past at 10:30, yet has to count as due today and not as
// overdue.
const QDateTime kNow(kToday, QTime(10, 30));

// Whole days are added to the date and the hour is set afterwards, so day(-1, 23) is 23:00 on 14
// June and day(1, 0) is the first moment of 16 June. Edge cases are written by choosing hour 0 or
// 23.
QDateTime day(int offset, int hour = 9) { return QDateTime(kToday.addDays(offset), QTime(hour, 0)); }

// With no projectN the invoice belongs to no project, and with no due date it has none. The issue
// date defaults to today, which puts it inside the current Jalali month for the retainer rule.
Invoice invoice(int n, InvoiceStatus status, qint64 total, std::optional<int> projectN = {},
                QDateTime issued = day(0), std::optional<QDateTime> due = {}) {
    Invoice i(testUuid(n));
    i.number = QStringLiteral("INV-%1").arg(n);
    i.status = status;
    // A single item with quantity 1 makes the invoice amount equal to total, so the expected
    // figures in the tests can be read straight from the arguments.
    i.items = {InvoiceItem{QStringLiteral("work"), 1, total}};
    if (projectN) i.projectUuid = testUuid(*projectN);
    i.issueDate = issued;
    i.dueDate = due;
    return i;
}

// A negative amount stands for money transferred out. Leaving out invoiceN gives income that is
// tied to no invoice, which must not lower what is owed on one.
PaymentRecord payment(int n, qint64 amount, QDateTime date, std::optional<int> invoiceN = {}) {
    PaymentRecord p(testUuid(n));
    p.amount = amount;
    p.date = date;
    if (invoiceN) p.invoiceUuid = testUuid(*invoiceN);
    return p;
}

// Despite the name, the result is just a project with the retainer budget type. Tests change
// budgetType or dueDate afterwards, or pass a fee of 0 when only the status or the due date
// matters.
Project retainer(int n, ProjectStatus status, qint64 fee) {
    Project p(testUuid(n));
    p.title = QStringLiteral("Retainer %1").arg(n);
    p.status = status;
    p.budgetType = BudgetType::retainer;
    p.monthlyFee = fee;
    return p;
}

// The project is referred to by uuid only, and nothing here creates it. digest() relies on this:
// its milestones point at project 1 while its list of projects is empty.
Milestone milestone(int n, int projectN, QDateTime due, MilestoneStatus status = MilestoneStatus::pending) {
    Milestone m(testUuid(n));
    m.projectUuid = testUuid(projectN);
    m.title = QStringLiteral("M%1").arg(n);
    m.dueDate = due;
    m.status = status;
    return m;
}

// Passing std::nullopt gives a task with no deadline, which belongs in neither the due-today nor
// the overdue count.
TaskItem task(int n, std::optional<QDateTime> due, TaskStatus status = TaskStatus::todo) {
    TaskItem t(testUuid(n));
    t.title = QStringLiteral("T%1").arg(n);
    t.dueAt = due;
    t.status = status;
    return t;
}

// The duration is set on its own and not worked out from an end time, so a sum shows exactly which
// entries were picked by their start.
TimeEntry entry(int n, QDateTime start, qint64 seconds) {
    TimeEntry e(testUuid(n));
    e.projectUuid = testUuid(1);
    e.startedAt = start;
    e.durationSeconds = seconds;
    return e;
}

// Reduces a digest to the uuids of its records, in order, so that one comparison checks the
// selection, the order and the length together.
QStringList sourcesOf(const std::vector<DeadlineItem>& items) {
    QStringList out;
    for (const DeadlineItem& d : items) out << d.sourceUuid;
    return out;
}

// Holds the records of one test by value. A test fills just the vectors it needs, and the empty
// ones show that a rule copes without those records.
struct World {
    std::vector<Project> projects;
    std::vector<Milestone> milestones;
    std::vector<TaskItem> tasks;
    std::vector<TimeEntry> entries;
    std::vector<PaymentRecord> payments;
    std::vector<Invoice> invoices;
    // The braces fill DashboardSources by position, so this order has to follow the order of that
    // type's fields.
    DashboardSources sources() const { return {projects, milestones, tasks, entries, payments, invoices}; }
};

}  // namespace

// Qt Test pairs each slot named with _data with the slot of the same name without it, and runs the
// latter once per row. The rule tests pass the time in as an argument; only the last test uses the
// fixture's clock.
class TestDashboardRules : public QObject {
    Q_OBJECT

private slots:
    // The language is state shared by the whole process. Qt Test calls init() before each row and
    // cleanup() after it, also when the row fails, so a Persian row can't change the texts
    // expected by the next one.
    void init() { Localization::instance().setLanguage(QStringLiteral("en")); }
    void cleanup() { Localization::instance().setLanguage(QStringLiteral("en")); }

    void greeting_data();
    void greeting();
    void syncLine_data();
    void syncLine();
    void unpaid_data();
    void unpaid();
    void taskCounts();
    void incomeAndHours();
    void retainers_data();
    void retainers();
    void digest_data();
    void digest();
    void milestoneOpensItsProject();
    void modelFollowsRecordsAndSyncState();
};

// Rows sit on both sides of the limits: 11 and 12, 16 and 17, 20 and 21. The rule gets the hour
// alone, so 20:59 is passed as 20 and is still evening.
void TestDashboardRules::greeting_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("11: morning") << "en" << 11 << "Sara" << "Good morning, Sara";
    QTest::newRow("12: afternoon") << "en" << 12 << "Sara" << "Good afternoon, Sara";
    QTest::newRow("16: afternoon") << "en" << 16 << "Sara" << "Good afternoon, Sara";
    QTest::newRow("17: evening") << "en" << 17 << "Sara" << "Good evening, Sara";
    QTest::newRow("20:59: evening") << "en" << 20 << "Sara" << "Good evening, Sara";
    QTest::newRow("21:00: night") << "en" << 21 << "Sara" << "Good night, Sara";
    QTest::newRow("name trimmed") << "en" << 8 << "  Sara  " << "Good morning, Sara";
    QTest::newRow("no name: no comma") << "en" << 8 << "" << "Good morning";
    QTest::newRow("blank name: no comma") << "en" << 22 << "   " << "Good night";
    QTest::newRow("fa: no name, no Arabic comma") << "fa" << 18 << "" << "عصر بخیر";
    QTest::newRow("fa: with name") << "fa" << 9 << "سارا" << "صبح بخیر، سارا";
}

void TestDashboardRules::greeting() {
    QFETCH(QString, language);
    QFETCH(int, hour);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    Localization::instance().setLanguage(language);
    QCOMPARE(Dashboard::greeting(hour, name), expected);
}

// The rows fix an order of precedence. Without a failure, progress wins while records are
// arriving, then the pending count, then the last sync time. After a failure the reason comes
// first, the pending count joins it if above zero, and the sync time ends the line. The row tag is
// also input: syncLine() picks the failure from its first word.
void TestDashboardRules::syncLine_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("syncing");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("received");
    QTest::addColumn<bool>("synced");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("pendingTone");
    QTest::newRow("never") << "en" << false << 0 << 0 << false << "Not synced yet" << false;
    QTest::newRow("last time") << "en" << false << 0 << 0 << true << "Last synced at 09:05" << false;
    QTest::newRow("pending replaces the time") << "en" << false << 3 << 0 << true
                                               << "3 changes waiting to be sent" << true;
    QTest::newRow("pending, fa digits") << "fa" << false << 12 << 0 << true << "۱۲ تغییر در انتظار ارسال" << true;
    QTest::newRow("pulling: progress") << "en" << true << 0 << 250 << true << "Receiving… 250 records so far" << false;
    QTest::newRow("pulling, fa digits") << "fa" << true << 0 << 1500 << false << "در حال دریافت… ۱۵۰۰ مورد رسید" << false;
    // Running isn't enough to show progress: with 0 records received the line stays on the last
    // sync time.
    QTest::newRow("syncing, nothing received yet") << "en" << true << 0 << 0 << true << "Last synced at 09:05" << false;
    // A count of 40 left over from a finished run must not be shown as progress.
    QTest::newRow("progress kept only while running") << "en" << false << 0 << 40 << true << "Last synced at 09:05" << false;
    // After a failure (the reason in the last column's place is given by failure below).
    QTest::newRow("offline, pending") << "en" << false << 2 << 0 << true
                                      << "Offline · 2 changes waiting to be sent · Last synced at 09:05" << true;
    // A failure sets the pending tone by itself, even with nothing waiting to be sent.
    QTest::newRow("offline, never synced") << "en" << false << 0 << 0 << false << "Offline · Not synced yet" << true;
    QTest::newRow("server failing, fa") << "fa" << false << 0 << 0 << true << "همگام‌سازی ناموفق: خطای سرور · آخرین همگام‌سازی: ۰۹:۰۵" << true;
    QTest::newRow("certificate") << "en" << false << 1 << 0 << true
                                 << "Sync failing: certificate refused · 1 changes waiting to be sent · Last synced at 09:05" << true;
}

void TestDashboardRules::syncLine() {
    QFETCH(QString, language);
    QFETCH(bool, syncing);
    QFETCH(int, pending);
    QFETCH(int, received);
    QFETCH(bool, synced);
    QFETCH(QString, expected);
    QFETCH(bool, pendingTone);
    Localization::instance().setLanguage(language);
    SyncInfo info;
    info.syncing = syncing;
    info.pendingCount = pending;
    info.received = received;
    // When synced is false, lastSyncAt keeps its default, and that is what yields "Not synced
    // yet".
    if (synced) info.lastSyncAt = QDateTime(kToday, QTime(9, 5));
    // Renaming a row can change what it tests: a tag that doesn't start with one of these three
    // words runs as a sync without failure.
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    if (row.startsWith(QLatin1String("offline"))) info.failure = QStringLiteral("network");
    if (row.startsWith(QLatin1String("server"))) info.failure = QStringLiteral("server");
    if (row.startsWith(QLatin1String("certificate"))) info.failure = QStringLiteral("certificate");
    // lastFailed is derived from the reason, so the two fields can't contradict each other in a
    // row.
    info.lastFailed = !info.failure.isEmpty();
    const SyncLine line = Dashboard::syncLine(info);
    QCOMPARE(line.text, expected);
    QCOMPARE(line.pending, pendingTone);
}

// The expected column covers invoice 1 alone; unpaid() adds the 500 of a second invoice. Statuses
// travel as int and are cast back there.
void TestDashboardRules::unpaid_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QList<qint64>>("payments");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("sent, nothing paid") << int(InvoiceStatus::sent) << qint64(1000) << QList<qint64>{} << qint64(1000);
    QTest::newRow("partial") << int(InvoiceStatus::partial) << qint64(1000) << QList<qint64>{300, 100} << qint64(600);
    // 1000 - 1200 would be -200, but an invoice's remainder stops at 0. Were the excess carried
    // over, the second invoice would bring the sum to 300 instead of 500.
    QTest::newRow("overpaid adds nothing") << int(InvoiceStatus::overdue) << qint64(1000) << QList<qint64>{1200}
                                           << qint64(0);
    // Payments are summed with their sign: 1000 - 250 leaves 750 paid, so 250 is owed again.
    QTest::newRow("transfer out reopens") << int(InvoiceStatus::partial) << qint64(1000) << QList<qint64>{1000, -250}
                                          << qint64(250);
    // Here and in the next two rows the status decides alone: no payment is recorded, yet nothing
    // is owed.
    QTest::newRow("paid") << int(InvoiceStatus::paid) << qint64(1000) << QList<qint64>{} << qint64(0);
    QTest::newRow("voided") << int(InvoiceStatus::voided) << qint64(1000) << QList<qint64>{} << qint64(0);
    QTest::newRow("draft") << int(InvoiceStatus::draft) << qint64(1000) << QList<qint64>{} << qint64(0);
}

void TestDashboardRules::unpaid() {
    QFETCH(int, status);
    QFETCH(qint64, total);
    QFETCH(QList<qint64>, payments);
    QFETCH(qint64, expected);
    // Invoice 2 is sent and unpaid in each row, so the total is never trivially zero and must be a
    // sum over invoices.
    std::vector<Invoice> invoices{invoice(1, InvoiceStatus(status), total),
                                  invoice(2, InvoiceStatus::sent, 500)};
    std::vector<PaymentRecord> paid;
    for (int i = 0; i < payments.size(); ++i) paid.push_back(payment(10 + i, payments[i], day(0), 1));
    // If this 200 were taken off the total, every row would come out 200 short.
    paid.push_back(payment(30, 200, day(0)));  // not on an invoice
    QCOMPARE(Dashboard::unpaidAmount(invoices, paid), expected + 500);
}

void TestDashboardRules::taskCounts() {
    World w;
    // Tasks 1 and 3 mark the two ends of today: midnight today is in, midnight tomorrow is out.
    // Task 4, due at 23:00 yesterday, is overdue although less than a day has passed.
    w.tasks = {task(1, day(0, 0)), task(2, day(0, 23)), task(3, day(1, 0)), task(4, day(-1, 23)),
               task(5, day(-9)), task(6, day(0), TaskStatus::done), task(7, day(-2), TaskStatus::done),
               task(8, std::nullopt), task(9, day(0), TaskStatus::blocked)};
    w.projects = {retainer(20, ProjectStatus::active, 0), retainer(21, ProjectStatus::paused, 0),
                  retainer(22, ProjectStatus::active, 0)};
    const DashboardCounts c = Dashboard::counts(w.sources(), kNow);
    QCOMPARE(c.dueToday, 3);        // 1, 2 and 9: from midnight to before tomorrow, not done
    QCOMPARE(c.overdue, 2);         // 4 and 5
    QCOMPARE(c.activeProjects, 2);
}

void TestDashboardRules::incomeAndHours() {
    // Khordad 1404 runs 22 May – 21 June; the week from Saturday 14 June.
    const std::vector<PaymentRecord> payments{
        payment(1, 5000, QDateTime(QDate(2025, 5, 22), QTime(0, 0))),
        payment(2, 7000, QDateTime(QDate(2025, 6, 21), QTime(23, 59))),
        payment(3, 900, QDateTime(QDate(2025, 5, 21), QTime(23, 59))),   // Ordibehesht
        payment(4, 900, QDateTime(QDate(2025, 6, 22), QTime(0, 0))),     // Tir
        payment(5, -2000, day(-1)), payment(6, 2000, day(-1))};          // a transfer nets out
    // 5000 + 7000 - 2000 + 2000 = 12000. The 7000 is dated after kNow, so the sum covers the whole
    // calendar month and not just the part gone by. Each 900 lies one minute or less outside it.
    QCOMPARE(Dashboard::incomeThisMonth(payments, kNow), qint64(12000));
    const std::vector<TimeEntry> entries{entry(1, QDateTime(QDate(2025, 6, 14), QTime(0, 0)), 600),
                                         entry(2, day(0, 8), 1800), entry(3, day(0, 22), 60),
                                         entry(4, QDateTime(QDate(2025, 6, 13), QTime(23, 59)), 9999),
                                         entry(5, QDateTime(QDate(2025, 6, 21), QTime(0, 0)), 9999)};
    // 600 + 1800 + 60 = 2460. The two entries of 9999 start a minute before the week and at the
    // first moment of the next one, so a wrong limit shows up as a large error.
    QCOMPARE(Dashboard::secondsThisWeek(entries, kNow), qint64(2460));
    // 1800 + 60 = 1860. The entry at 22:00 counts although kNow is 10:30, because the day is taken
    // as a whole.
    QCOMPARE(Dashboard::secondsToday(entries, kNow), qint64(1860));
}

// A retainer is listed when it has a fee, is neither done nor canceled, and has no invoice this
// Jalali month other than a voided one. issuedDaysAgo has no effect in rows whose invoiceStatus is
// -1.
void TestDashboardRules::retainers_data() {
    QTest::addColumn<int>("projectStatus");
    QTest::addColumn<qint64>("fee");
    QTest::addColumn<int>("invoiceStatus");  // -1: no invoice
    QTest::addColumn<int>("issuedDaysAgo");
    QTest::addColumn<bool>("listed");
    QTest::newRow("no invoice") << int(ProjectStatus::active) << qint64(8000) << -1 << 0 << true;
    QTest::newRow("voided this month still owes") << int(ProjectStatus::active) << qint64(8000)
                                                  << int(InvoiceStatus::voided) << 2 << true;
    QTest::newRow("draft this month bills it") << int(ProjectStatus::active) << qint64(8000)
                                               << int(InvoiceStatus::draft) << 2 << false;
    QTest::newRow("paid this month bills it") << int(ProjectStatus::review) << qint64(8000)
                                              << int(InvoiceStatus::paid) << 0 << false;
    // Thirty days before 15 June is 16 May, which falls before 22 May and so in the previous
    // Jalali month.
    QTest::newRow("last month's invoice") << int(ProjectStatus::active) << qint64(8000)
                                          << int(InvoiceStatus::sent) << 30 << true;
    QTest::newRow("lead") << int(ProjectStatus::lead) << qint64(8000) << -1 << 0 << true;
    QTest::newRow("paused") << int(ProjectStatus::paused) << qint64(8000) << -1 << 0 << true;
    QTest::newRow("done") << int(ProjectStatus::done) << qint64(8000) << -1 << 0 << false;
    QTest::newRow("canceled") << int(ProjectStatus::canceled) << qint64(8000) << -1 << 0 << false;
    QTest::newRow("no fee") << int(ProjectStatus::active) << qint64(0) << -1 << 0 << false;
}

void TestDashboardRules::retainers() {
    QFETCH(int, projectStatus);
    QFETCH(qint64, fee);
    QFETCH(int, invoiceStatus);
    QFETCH(int, issuedDaysAgo);
    QFETCH(bool, listed);
    // An active project with the same fee but a fixed budget. It has no invoice either, so a rule
    // that ignored the budget type would return one row too many.
    Project fixed = retainer(2, ProjectStatus::active, 8000);
    fixed.budgetType = BudgetType::fixed;
    const std::vector<Project> projects{retainer(1, ProjectStatus(projectStatus), fee), fixed};
    std::vector<Invoice> invoices;
    if (invoiceStatus >= 0)
        invoices.push_back(invoice(10, InvoiceStatus(invoiceStatus), 8000, 1, day(-issuedDaysAgo)));
    // Issued this month for project 3. It must not make project 1 look billed.
    invoices.push_back(invoice(11, InvoiceStatus::sent, 100, 3, day(0)));  // another project's
    const auto rows = Dashboard::unbilledRetainers(projects, invoices, kNow);
    QCOMPARE(rows.size(), listed ? size_t(1) : size_t(0));
    // QCOMPARE leaves the function when it fails, so front() is reached only with exactly one row
    // present.
    if (listed) QCOMPARE(rows.front().uuid, testUuid(1));
}

// The digest keeps at most two overdue items, the most recent ones, oldest first, then fills up
// with upcoming items to five in all.
void TestDashboardRules::digest_data() {
    QTest::addColumn<QList<int>>("overdueDays");   // milestones, days before today
    QTest::addColumn<QList<int>>("upcomingDays");  // invoices, days from today
    QTest::addColumn<QStringList>("expected");
    // These offsets have to match digest(), which numbers milestones from 100 and invoices from
    // 200 in the order of the lists.
    const auto m = [](int n) { return testUuid(100 + n); };
    const auto i = [](int n) { return testUuid(200 + n); };
    // Of the milestones 9, 7, 5, 3 and 1 days late, those at 3 and 1 remain. The limit of two
    // holds even though a fifth place stays free. Invoice 0 was due at midnight today and counts
    // as upcoming; as overdue it would have pushed out m(3).
    QTest::newRow("five overdue, two upcoming") << QList<int>{9, 7, 5, 3, 1} << QList<int>{0, 2}
                                                << QStringList{m(3), m(4), i(0), i(1)};
    QTest::newRow("two overdue kept") << QList<int>{4, 1} << QList<int>{3} << QStringList{m(0), m(1), i(0)};
    QTest::newRow("first five") << QList<int>{2, 1} << QList<int>{0, 1, 2, 3, 4}
                                << QStringList{m(0), m(1), i(0), i(1), i(2)};
    // Day 6 is the last one shown. An invoice due at midnight on day 7 is already outside.
    QTest::newRow("a week ahead is out") << QList<int>{} << QList<int>{6, 7, 30} << QStringList{i(0)};
    QTest::newRow("nothing") << QList<int>{} << QList<int>{} << QStringList{};
}

void TestDashboardRules::digest() {
    QFETCH(QList<int>, overdueDays);
    QFETCH(QList<int>, upcomingDays);
    QFETCH(QStringList, expected);
    World w;
    for (int n = 0; n < overdueDays.size(); ++n) w.milestones.push_back(milestone(100 + n, 1, day(-overdueDays[n])));
    // A paid milestone from yesterday would be the latest overdue item or tie with it, so it would
    // show up in the result if its status were ignored.
    w.milestones.push_back(milestone(150, 1, day(-1), MilestoneStatus::paid));
    for (int n = 0; n < upcomingDays.size(); ++n)
        w.invoices.push_back(invoice(200 + n, InvoiceStatus::sent, 100, {}, day(-5), day(upcomingDays[n], 0)));
    // The draft and the voided invoice are both due tomorrow, well inside the window. In the
    // "nothing" row they and the paid milestone are the only records, and the digest must still be
    // empty.
    w.invoices.push_back(invoice(250, InvoiceStatus::draft, 100, {}, day(-5), day(1)));
    w.invoices.push_back(invoice(251, InvoiceStatus::voided, 100, {}, day(-5), day(1)));
    QCOMPARE(sourcesOf(Dashboard::deadlines(w.sources(), kNow)), expected);
}

void TestDashboardRules::milestoneOpensItsProject() {
    World w;
    Project p = retainer(1, ProjectStatus::active, 0);
    p.dueDate = day(3);
    // Due tomorrow, ahead of the other upcoming items, but paused: a project's own deadline is
    // left out here, while the active one is kept.
    Project idle = retainer(2, ProjectStatus::paused, 0);
    idle.dueDate = day(1);
    w.projects = {p, idle};
    w.milestones = {milestone(10, 1, day(2))};
    w.invoices = {invoice(20, InvoiceStatus::overdue, 100, 1, day(-30), day(-2))};
    const auto items = Dashboard::deadlines(w.sources(), kNow);
    // Ordered by due date across kinds: invoice at -2 days, milestone at +2, project at +3. The
    // extra parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(sourcesOf(items), (QStringList{testUuid(20), testUuid(10), testUuid(1)}));
    // One invoice: the singular word, and its number isolated so that a Persian line keeps
    // "1405-005" in one left-to-right piece.
    QCOMPARE(items[0].title, QStringLiteral("Invoice \u2066INV-20\u2069"));
    QCOMPARE(items[0].invoiceUuid, testUuid(20));
    // The invoice does belong to project 1, yet its item carries only the invoice uuid, so the
    // target to open is unambiguous.
    QVERIFY(items[0].projectUuid.isEmpty());
    QCOMPARE(items[1].title, QStringLiteral("M10"));
    // The milestone's own uuid is in sourceUuid, while projectUuid names its project. For the
    // project's item below, both hold the same uuid.
    QCOMPARE(items[1].projectUuid, testUuid(1));
    QCOMPARE(items[1].kind, DeadlineItem::MilestoneDue);
    QCOMPARE(items[2].projectUuid, testUuid(1));
}

void TestDashboardRules::modelFollowsRecordsAndSyncState() {
    // One minute before the greeting changes, so the 60 seconds added at the end cross from
    // evening into night.
    CoreFixture fx(QDateTime(kToday, QTime(20, 59)).toMSecsSinceEpoch());
    fx.wire();
    // Built after wiring and before any record is saved. The rows checked later must therefore
    // come from the model following the changes, as refresh() isn't called until the clock has
    // moved.
    DashboardModel model;
    QCOMPARE(model.greeting(), QStringLiteral("Good evening"));
    QCOMPARE(model.syncText(), QStringLiteral("Not synced yet"));
    QVERIFY(model.deadlineRows().isEmpty());
    projectsRepoProvider().save(retainer(1, ProjectStatus::active, 8000));
    milestonesRepoProvider().save(milestone(10, 1, day(-1)));
    // Saving marks the records dirty: the pending count replaces the last-sync line.
    app().sync().noteLocalChange();
    QVERIFY(app().sync().pendingCount() > 0);
    // The expected text is built from the engine's own count, so the test doesn't depend on how
    // many changes two saves produce.
    QCOMPARE(model.syncText(), tr_(QStringLiteral("dashboard.pending_changes"),
                                   {{QStringLiteral("count"), QString::number(app().sync().pendingCount())}}));
    QVERIFY(model.syncPending());
    QCOMPARE(model.retainerRows().size(), 1);
    // value(0) on an empty list gives an invalid QVariant and then an empty map, so a missing row
    // fails the comparison below instead of reading out of bounds.
    const QVariantMap row = model.deadlineRows().value(0).toMap();
    QCOMPARE(row.value(QStringLiteral("projectUuid")).toString(), testUuid(1));
    QVERIFY(row.value(QStringLiteral("overdue")).toBool());
    QVERIFY(model.projectExists(testUuid(1)));
    // The same uuid is a project but not an invoice: existence is checked per kind of record.
    QVERIFY(!model.invoiceExists(testUuid(1)));
    fx.clock().advance(60 * 1000);
    model.refresh();
    QCOMPARE(model.greeting(), QStringLiteral("Good night"));
}

// Supplies main() with an application object. The moc file has to be included below because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestDashboardRules)
#include "tst_dashboard_rules.moc"
