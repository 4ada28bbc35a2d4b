// The projects tab's model, the project form, the client form and the template sheets' forms,
// over a real store in a temporary folder with the clock stood still.
#include "app_context.h"
#include "client_form.h"
#include "project_form.h"
#include "project_templates_model.h"
#include "project_vocabulary.h"
#include "projects_model.h"
#include "repos/repos.h"
#include "test_support.h"
#include "timer/timer_controller.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// 2025-06-15 12:00 local time: the Jalali month 1404/3 runs from 22 May to 21 June.
const qint64 kNow = QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();
// The same calendar day as kNow. Offsets passed to day() and the clock the models read must count
// from one midnight, so change both constants together.
const QDate kToday(2025, 6, 15);

// Local midnight of a day counted from kToday: day(-3) is 12 June, day(7) is 22 June. Tests that
// compare dates rely on there being no time of day in them.
QDateTime day(int offset) {
    return QDateTime(kToday.addDays(offset), QTime(0, 0));
}

// The number fixes the uuid, so testUuid(n) finds the record again and a second save with the same
// n replaces the first. dueIn is optional because 0 already means due today; leaving it out gives
// a project with no due date.
Project project(int n, const QString& title, ProjectStatus status = ProjectStatus::active,
                std::optional<int> dueIn = std::nullopt) {
    Project p(testUuid(n));
    p.title = title;
    p.status = status;
    if (dueIn) p.dueDate = day(*dueIn);
    return p;
}

// Building client 10 twice gives two versions of one record. cardsFollowRenamesAndTheDay() uses
// this to rename a client simply by saving it again.
Client client(int n, const QString& name, const QString& company = {}) {
    Client c(testUuid(n));
    c.name = name;
    c.company = company;
    return c;
}

// The project is passed as a uuid and need not be a record the caller still holds. As with the
// other builders, saving the same n again with another status moves the task on instead of adding
// one.
TaskItem task(int n, const QString& projectUuid, TaskStatus status) {
    TaskItem t(testUuid(n));
    t.title = QStringLiteral("task %1").arg(n);
    t.projectUuid = projectUuid;
    t.status = status;
    return t;
}

// Only the length and the billable mark are set, since these are what the contract sum of an
// hourly project is worked out from.
TimeEntry entry(int n, const QString& projectUuid, qint64 seconds, bool billable) {
    TimeEntry e(testUuid(n));
    e.projectUuid = projectUuid;
    e.durationSeconds = seconds;
    e.billable = billable;
    return e;
}

// The date matters for retainers, where a payment counts only in the current Jalali month; for a
// fixed budget it makes no difference.
PaymentRecord payment(int n, const QString& projectUuid, qint64 amount, const QDateTime& date) {
    PaymentRecord p(testUuid(n));
    p.projectUuid = projectUuid;
    p.amount = amount;
    p.date = date;
    return p;
}

// The number is built from n only to give each invoice its own; the closing question looks at the
// project and the status.
Invoice invoice(int n, const QString& projectUuid, InvoiceStatus status) {
    Invoice i(testUuid(n));
    i.projectUuid = projectUuid;
    i.status = status;
    i.number = QStringLiteral("INV-%1").arg(n);
    return i;
}

// The page as a reader sees it: card titles per row ("a|b" for a pair), "#header" for the
// finished header.
QStringList layout(const ProjectsModel& m) {
    // Reads the model through rowCount() and data() alone, as a view would, so a wrong role or row
    // order shows up in the compared list.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex i = m.index(r);
        if (m.data(i, ProjectsModel::KindRole).toString() == QLatin1String("finishedHeader")) {
            out << QStringLiteral("#") + m.data(i, ProjectsModel::HeaderTextRole).toString();
            continue;
        }
        // Each cards row holds a list of one or two maps. A lone card gives its bare title and a
        // pair gives "A|B", so the list shows the column layout as well as the order.
        QStringList titles;
        for (const QVariant& c : m.data(i, ProjectsModel::CardsRole).toList())
            titles << c.toMap().value(QStringLiteral("title")).toString();
        out << titles.join(u'|');
    }
    return out;
}

// Looks only at rows the model shows at the moment, and the first match wins, so titles must be
// unique within a test. A project hidden by a filter or under the collapsed header gives an empty
// map, whose values read as empty text, false or 0.
QVariantMap cardOf(const ProjectsModel& m, const QString& title) {
    for (int r = 0; r < m.rowCount(); ++r)
        for (const QVariant& c : m.data(m.index(r), ProjectsModel::CardsRole).toList())
            if (c.toMap().value(QStringLiteral("title")).toString() == title) return c.toMap();
    return {};
}

}  // namespace

// Every slot, and every data row of it, starts from a new fixture, so no test may lean on records
// left by another. Qt Test pairs a slot with its rows by name: the function that fills the table
// must be called exactly like the test plus "_data".
class TestProjectsModel : public QObject {
    Q_OBJECT

private slots:
    // The number locale is shared by the whole process. Fixing it to US English makes texts such
    // as "5,000,000" come out the same whatever the machine is set to.
    void initTestCase() {
        Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    // Runs before each test and each data row. The language is set every time because some tests
    // switch to Persian, and the singleton would carry that into the next one.
    void init() {
        fx_.emplace(kNow);
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    // Runs after the test function has returned, so the models, forms and spies on its stack are
    // already gone when the fixture goes.
    void cleanup() { fx_.reset(); }

    void ordersOpenFirstThenByDueDateUndatedLast();
    void finishedWaitUnderTheirHeaderUnlessFiltering();
    void searchLooksAtSixTexts_data();
    void searchLooksAtSixTexts();
    void cardsFollowRenamesAndTheDay();
    void aDeletedClientsFilterIsCleared();
    void clearFiltersClearsAllThree();
    void twoColumnsFrom680Pixels_data();
    void twoColumnsFrom680Pixels();
    void deadlineTextAndTone_data();
    void deadlineTextAndTone();
    void moneyByBudgetType();
    void tasksRingAndCount();
    void statusPickerSavesOnlyAChange();

    void budgetTypeDecidesWhatIsSaved_data();
    void budgetTypeDecidesWhatIsSaved();
    void prepaymentRange_data();
    void prepaymentRange();
    void emptyTitleIsRefusedAndMarked();
    void persianDigitsInTheWholeNumberFields();
    void closingWarningsInOneQuestion_data();
    void closingWarningsInOneQuestion();
    void aClientDeletedMeanwhileIsSavedAsNone();
    void newClientJoinsTheOptions();
    void templateKeepsATypedDescription();
    void editKeepsTheStoredValues();

    void clientFormRules_data();
    void clientFormRules();
    void clientFormEditsInPlace();
    void templateNamesReplaceByExactName();
    void templatePickerFollowsTheRepository();

private:
    // Built once with the test object, while fx_ is rebuilt for each test. Tests mostly save
    // through the provider functions and expect a form given repos_ to read and write those same
    // records.
    Repositories repos_;  // what the models and forms read and write
    // Optional so that init() can build it anew with the clock back at kNow; it is empty between
    // tests.
    std::optional<CoreFixture> fx_;
};

void TestProjectsModel::ordersOpenFirstThenByDueDateUndatedLast() {
    // The input is mixed on purpose. Lead and review count as open, so "open late", due in 30
    // days, must still come before "done soon", due tomorrow. The undated ones end their own
    // group, and A stays ahead of B.
    const std::vector<Project> in{project(1, "open undated A"),
                                  project(2, "done soon", ProjectStatus::done, 1),
                                  project(3, "open late", ProjectStatus::lead, 30),
                                  project(4, "open undated B"),
                                  project(5, "open early", ProjectStatus::review, -2),
                                  project(6, "canceled undated", ProjectStatus::canceled),
                                  project(7, "done later", ProjectStatus::done, 9)};
    QStringList titles;
    // ordered() is static and takes plain records, so the order is checked here without a model or
    // the store.
    for (const Project& p : ProjectsModel::ordered(in)) titles << p.title;
    QCOMPARE(titles, QStringList({"open early", "open late", "open undated A", "open undated B",
                                  "done soon", "done later", "canceled undated"}));
}

void TestProjectsModel::finishedWaitUnderTheirHeaderUnlessFiltering() {
    auto& repo = projectsRepoProvider();
    repo.save(project(1, "Alpha", ProjectStatus::done, 2));
    repo.save(project(2, "Beta", ProjectStatus::canceled));
    ProjectsModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Narrow enough for one column, so each title below stands on a row of its own.
    m.setAvailableWidth(400);

    // Every project finished: only the collapsed header with its count.
    QCOMPARE(layout(m), QStringList({"#Finished projects (2)"}));
    // The count covers the finished projects whether or not their rows are shown; here the model
    // has a single row and still counts two.
    QCOMPARE(m.finishedCount(), 2);
    // A page showing nothing but the header is neither "no projects yet" nor "nothing matches";
    // those two states are kept for other cases.
    QVERIFY(!m.empty() && !m.noMatch());
    m.toggleFinished();
    QCOMPARE(layout(m), QStringList({"#Finished projects (2)", "Alpha", "Beta"}));

    // The model picks up the save by itself, and the group stays expanded. Alpha stands before
    // Beta because it has a due date and Beta has none.
    repo.save(project(3, "Gamma"));
    QCOMPARE(layout(m), QStringList({"Gamma", "#Finished projects (2)", "Alpha", "Beta"}));

    // Narrowed in any way: no header, finished matches inline after the open ones.
    m.setSearchText(QStringLiteral("a"));
    QVERIFY(m.filtering());
    // All three titles contain an "a", so the search leaves nothing out. That the header is gone
    // comes from the filtering state itself, not from fewer matches.
    QCOMPARE(layout(m), QStringList({"Gamma", "Alpha", "Beta"}));
    m.setSearchText({});
    // "done" takes Alpha alone. Beta is canceled, which is finished too, but the filter compares
    // the exact status and not the group.
    m.setStatusFilter(QStringLiteral("done"));
    QCOMPARE(layout(m), QStringList({"Alpha"}));
    // No project is paused, so now the page is without rows because of the filter, which is what
    // noMatch() reports.
    m.setStatusFilter(QStringLiteral("paused"));
    QVERIFY(m.noMatch());
    // A null from QML arrives as a variant holding nullptr, and it must clear the filter just as
    // an invalid variant would. The header returns with its group still expanded, so filtering
    // does not reset that choice.
    m.setStatusFilter(QVariant::fromValue(nullptr));
    QVERIFY(!m.filtering());
    QCOMPARE(layout(m), QStringList({"Gamma", "#Finished projects (2)", "Alpha", "Beta"}));
}

// The rows name one searched text each. "sara brochure" takes one word from the client's name and
// one from the description, so words are looked up separately and need not stand together or in
// one text.
void TestProjectsModel::searchLooksAtSixTexts_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("found");
    QTest::newRow("title") << "lighthouse" << true;
    QTest::newRow("description") << "brochure" << true;
    QTest::newRow("scope") << "three pages" << true;
    QTest::newRow("status label") << "review" << true;
    QTest::newRow("client name") << "Sara" << true;
    QTest::newRow("client company") << "Nilgoon" << true;
    QTest::newRow("words from two texts") << "sara brochure" << true;
    QTest::newRow("client's phone is not searched") << "0912" << false;
    QTest::newRow("nothing") << "zebra" << false;
}

void TestProjectsModel::searchLooksAtSixTexts() {
    QFETCH(QString, query);
    QFETCH(bool, found);
    Client c = client(10, QStringLiteral("Sara"), QStringLiteral("Nilgoon Studio"));
    c.phone = QStringLiteral("09121234567");
    clientsRepoProvider().save(c);
    // Each searched word occurs in just one text of this project, so a hit proves that very text
    // is looked at. "review" comes only from the status. The queries differ from the records in
    // letter case, which must not matter.
    Project p = project(1, QStringLiteral("Lighthouse"), ProjectStatus::review);
    p.description = QStringLiteral("A brochure");
    p.scope = QStringLiteral("Three pages and a cover");
    p.clientUuid = c.uuid;
    projectsRepoProvider().save(p);
    // Matches none of the queries. Without it a search that let everything through would give the
    // same list as a right one.
    projectsRepoProvider().save(project(2, QStringLiteral("Other")));
    ProjectsModel m;
    m.setSearchText(query);
    QCOMPARE(layout(m), found ? QStringList({"Lighthouse"}) : QStringList());
    QCOMPARE(m.noMatch(), !found);
}

// What a card shows is kept between keystrokes; it must still follow the records and the day.
void TestProjectsModel::cardsFollowRenamesAndTheDay() {
    clientsRepoProvider().save(client(10, QStringLiteral("Sara")));
    Project p = project(1, QStringLiteral("Site"), ProjectStatus::active, 1);
    p.clientUuid = testUuid(10);
    projectsRepoProvider().save(p);
    ProjectsModel m;
    m.setSearchText(QStringLiteral("sara"));
    QCOMPARE(layout(m), QStringList({"Site"}));
    // The same uuid with a new name. The project record itself is untouched, so the list empties
    // only if a change of a client also renews the texts kept for its projects.
    clientsRepoProvider().save(client(10, QStringLiteral("Mina")));
    QCOMPARE(layout(m), QStringList());
    m.setSearchText(QStringLiteral("mina"));
    QCOMPARE(cardOf(m, QStringLiteral("Site")).value(QStringLiteral("clientName")).toString(),
             QStringLiteral("Mina"));
    QCOMPARE(cardOf(m, QStringLiteral("Site")).value(QStringLiteral("deadlineText")).toString(),
             QStringLiteral("1 days left"));
    // Two days in milliseconds. The project was due on 16 June and the clock now stands at noon on
    // 17 June, so "1 days left" turns into "1 days overdue".
    fx_->clock().advance(2 * 24 * 3600 * 1000);
    // Moving the clock changes no record and so sends no notice; the test has to ask for the new
    // day itself.
    m.refresh();
    QCOMPARE(cardOf(m, QStringLiteral("Site")).value(QStringLiteral("deadlineText")).toString(),
             QStringLiteral("1 days overdue"));
}

void TestProjectsModel::aDeletedClientsFilterIsCleared() {
    clientsRepoProvider().save(client(10, QStringLiteral("Sara")));
    clientsRepoProvider().save(client(11, QStringLiteral("Omid")));
    Project a = project(1, QStringLiteral("A"));
    a.clientUuid = testUuid(10);
    Project b = project(2, QStringLiteral("B"));
    b.clientUuid = testUuid(11);
    projectsRepoProvider().save(a);
    projectsRepoProvider().save(b);
    ProjectsModel m;
    // Made before the first filter is set, so it counts both changes: the one made by the test and
    // the one the model makes when the client goes.
    QSignalSpy filters(&m, &ProjectsModel::filtersChanged);
    m.setClientFilter(testUuid(10));
    QCOMPARE(layout(m), QStringList({"A"}));
    // The two clients and one entry that stands for no particular client; after the removal below
    // one client and that entry are left.
    QCOMPARE(m.clientOptions().size(), 3);

    // With the filter left on a client that no longer exists, the page would stay narrowed by
    // something the user cannot see among the options. The model drops it and says so through
    // filtersChanged.
    clientsRepoProvider().remove(testUuid(10));
    QVERIFY(m.clientFilter().isNull());
    QVERIFY(!m.filtering());
    QCOMPARE(filters.count(), 2);
    // Project A is still listed: removing a client does not remove its projects.
    QCOMPARE(layout(m), QStringList({"A", "B"}));
    QCOMPARE(m.clientOptions().size(), 2);
}

void TestProjectsModel::clearFiltersClearsAllThree() {
    clientsRepoProvider().save(client(10, QStringLiteral("Sara")));
    projectsRepoProvider().save(project(1, QStringLiteral("A")));
    ProjectsModel m;
    // Each of the three filters alone already hides project A: its title has no "zzz", it is
    // active and it has no client. It can therefore come back only when all three are cleared.
    m.setSearchText(QStringLiteral("zzz"));
    m.setStatusFilter(QStringLiteral("lead"));
    m.setClientFilter(testUuid(10));
    QVERIFY(m.noMatch());
    m.clearFilters();
    QVERIFY(!m.filtering());
    QVERIFY(m.searchText().isEmpty() && m.statusFilter().isNull() && m.clientFilter().isNull());
    QCOMPARE(layout(m), QStringList({"A"}));
}

// The two widths lie on either side of the limit, so the first row fails if 679 already gives
// pairs and the second if 680 does not yet.
void TestProjectsModel::twoColumnsFrom680Pixels_data() {
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("679: one a row")
        << 679.0 << QStringList({"A", "B", "C", "#Finished projects (1)", "D"});
    // Pairing stops at the end of the open group. C stays alone although D follows, since the
    // header takes a row of its own between them.
    QTest::newRow("680: pairs, odd last alone")
        << 680.0 << QStringList({"A|B", "C", "#Finished projects (1)", "D"});
}

void TestProjectsModel::twoColumnsFrom680Pixels() {
    QFETCH(qreal, width);
    QFETCH(QStringList, rows);
    // Due dates one, two and three days ahead fix the order as A, B, C, so the pairs do not depend
    // on how undated projects are sorted.
    for (int n = 1; n <= 3; ++n)
        projectsRepoProvider().save(
            project(n, QString(QChar('A' + n - 1)), ProjectStatus::active, n));
    projectsRepoProvider().save(project(4, QStringLiteral("D"), ProjectStatus::done));
    ProjectsModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The finished group starts collapsed; unless it is opened, D would have no row to check.
    m.setFinishedExpanded(true);
    m.setAvailableWidth(width);
    QCOMPARE(layout(m), rows);
    QCOMPARE(m.columns(), width >= 680 ? 2 : 1);
}

// The rows cover both edges of the tones: 0 to 3 days left is "soon", 4 is already "muted", and
// anything before today is "overdue" with the days shown without a sign. Done and canceled
// projects show nothing, however their date lies.
void TestProjectsModel::deadlineTextAndTone_data() {
    QTest::addColumn<int>("dueIn");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tone");
    const int active = int(ProjectStatus::active);
    QTest::newRow("today") << 0 << active << "0 days left"
                           << "soon";
    QTest::newRow("in three days") << 3 << active << "3 days left"
                                   << "soon";
    QTest::newRow("in four days") << 4 << active << "4 days left"
                                  << "muted";
    QTest::newRow("yesterday") << -1 << active << "1 days overdue"
                               << "overdue";
    QTest::newRow("a paused one counts") << -5 << int(ProjectStatus::paused) << "5 days overdue"
                                         << "overdue";
    QTest::newRow("finished: nothing") << -1 << int(ProjectStatus::done) << ""
                                       << "";
    QTest::newRow("canceled: nothing") << 2 << int(ProjectStatus::canceled) << ""
                                       << "";
}

void TestProjectsModel::deadlineTextAndTone() {
    QFETCH(int, dueIn);
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(QString, tone);
    projectsRepoProvider().save(project(1, QStringLiteral("P"), ProjectStatus(status), dueIn));
    ProjectsModel m;
    // Filtering by the project's own status gives it a card in every row of the table. Behind the
    // collapsed header cardOf() would return an empty map for the finished ones, and their
    // expected empty texts would match without any card being read.
    m.setStatusFilter(ProjectWords::statusName(ProjectStatus(status)));  // finished ones inline
    const QVariantMap card = cardOf(m, QStringLiteral("P"));
    QCOMPARE(card.value(QStringLiteral("deadlineText")).toString(), text);
    QCOMPARE(card.value(QStringLiteral("deadlineTone")).toString(), tone);
    // A due time later in the day is still whole days from midnight, truncated.
    Project late = project(2, QStringLiteral("late"), ProjectStatus::active);
    // 18:00 yesterday is six hours before today's midnight, a quarter of a day. Cut towards zero
    // that is 0, so the text says "0 days left"; rounding down would give one day overdue.
    late.dueDate = QDateTime(kToday.addDays(-1), QTime(18, 0));
    QCOMPARE(ProjectsModel::deadline(late, kToday).text, QStringLiteral("0 days left"));
}

void TestProjectsModel::moneyByBudgetType() {
    Project hourly = project(1, QStringLiteral("Hourly"));
    hourly.budgetType = BudgetType::hourly;
    hourly.hourlyRate = 100000;
    Project retainer = project(2, QStringLiteral("Retainer"));
    retainer.budgetType = BudgetType::retainer;
    retainer.monthlyFee = 2000000;
    Project fixed = project(3, QStringLiteral("Fixed"));
    // The budget type is left at its default, which is fixed, so budgetAmount is the sum agreed.
    // The fourth project has the same type but no amount, and so no contract.
    fixed.budgetAmount = 5000000;
    Project nothing = project(4, QStringLiteral("Nothing"));
    // The list in braces holds copies, and those are what is saved. Changing the local hourly
    // project later in this test does not touch the store.
    for (const Project& p : {hourly, retainer, fixed, nothing}) projectsRepoProvider().save(p);
    auto& time = timeEntriesRepoProvider();
    // Billable time is 3,600 + 1,800 = 5,400 s, or 1.5 hours, which at 100,000 an hour makes
    // 150,000. The two hours that are not billable must stay out; with them the sum would be
    // 350,000.
    time.save(entry(20, hourly.uuid, 3600, true));
    time.save(entry(21, hourly.uuid, 1800, true));
    time.save(entry(22, hourly.uuid, 7200, false));
    auto& pay = paymentRecordsRepoProvider();
    // Three days back is 12 June, inside the month that began on 22 May. Thirty days back is 16
    // May, so the next payment falls outside and only 700,000 is counted against the monthly fee.
    pay.save(payment(30, retainer.uuid, 700000, day(-3)));   // this Jalali month
    pay.save(payment(31, retainer.uuid, 900000, day(-30)));  // the one before
    // Two months old and still counted: a fixed budget adds up all its payments, 1,000,000 +
    // 500,000, whatever their dates.
    pay.save(payment(32, fixed.uuid, 1000000, day(-60)));
    pay.save(payment(33, fixed.uuid, 500000, day(-1)));
    ProjectsModel m;
    // Asks the model again on each call, so the last check below sees the payment saved after the
    // first four.
    const auto money = [&](const QString& title) {
        return cardOf(m, title).value(QStringLiteral("moneyText")).toString();
    };
    QCOMPARE(money("Hourly"), QStringLiteral("Received: 0 of 150,000"));
    QCOMPARE(money("Retainer"), QStringLiteral("Received: 700,000 of 2,000,000"));
    QCOMPARE(money("Fixed"), QStringLiteral("Received: 1,500,000 of 5,000,000"));
    // No contract and nothing received gives an empty text, not "0 of 0".
    QCOMPARE(money("Nothing"), QString());

    // Half away from zero: 1,800 s at 1,001 toman an hour is 500.5.
    hourly.hourlyRate = 1001;
    // Filled by hand, so the rounding is checked on contract() alone, with no time entries in the
    // store.
    ProjectsModel::Stats s;
    s.billableSeconds = 1800;
    QCOMPARE(ProjectsModel::contract(hourly, s), 501);
    // Received without a contract still shows, alone.
    pay.save(payment(34, nothing.uuid, 250000, day(-2)));
    QCOMPARE(money("Nothing"), QStringLiteral("Received: 250,000"));
}

void TestProjectsModel::tasksRingAndCount() {
    projectsRepoProvider().save(project(1, QStringLiteral("Empty")));
    projectsRepoProvider().save(project(2, QStringLiteral("Busy")));
    auto& tasks = tasksRepoProvider();
    // One done out of three. A task being worked on counts as not done, just like one not begun,
    // so the share is 33.3 %, shown as "33%".
    tasks.save(task(10, testUuid(2), TaskStatus::done));
    tasks.save(task(11, testUuid(2), TaskStatus::doing));
    tasks.save(task(12, testUuid(2), TaskStatus::todo));
    ProjectsModel m;
    const QVariantMap empty = cardOf(m, QStringLiteral("Empty"));
    // With no tasks there is no share to show, so the text is a dash, while the progress number
    // stays a plain 0 the ring can use.
    QCOMPARE(empty.value(QStringLiteral("percentText")).toString(), QStringLiteral("—"));
    QCOMPARE(empty.value(QStringLiteral("hasTasks")).toBool(), false);
    QCOMPARE(empty.value(QStringLiteral("tasksText")).toString(), QString());
    QCOMPARE(empty.value(QStringLiteral("progress")).toDouble(), 0.0);
    const QVariantMap busy = cardOf(m, QStringLiteral("Busy"));
    QCOMPARE(busy.value(QStringLiteral("percentText")).toString(), QStringLiteral("33%"));
    QCOMPARE(busy.value(QStringLiteral("tasksText")).toString(), QStringLiteral("1/3"));
    // The count follows the tasks, and Persian shows Persian digits.
    tasks.save(task(11, testUuid(2), TaskStatus::done));
    // Switched while the model is alive: the next card read must already be in the new language,
    // without a new model.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    QCOMPARE(cardOf(m, QStringLiteral("Busy")).value(QStringLiteral("tasksText")).toString(),
             QStringLiteral("۲/۳"));
}

void TestProjectsModel::statusPickerSavesOnlyAChange() {
    projectsRepoProvider().save(project(1, QStringLiteral("P"), ProjectStatus::review));
    // Made after the project is saved, so that save is not counted and zero below means the picker
    // wrote nothing.
    QSignalSpy changes(projectsRepoProvider().notifier(), &RepoNotifier::changed);
    ProjectVocabulary words;
    // The three refusals: the status it already has, a name that is no status, and a project that
    // does not exist. Each returns false and leaves the store alone, so listeners are not woken
    // for nothing.
    QVERIFY(!words.setStatus(testUuid(1), QStringLiteral("review")));
    QVERIFY(!words.setStatus(testUuid(1), QStringLiteral("nonsense")));
    QVERIFY(!words.setStatus(testUuid(99), QStringLiteral("done")));
    QCOMPARE(changes.count(), 0);
    QVERIFY(words.setStatus(testUuid(1), QStringLiteral("done")));
    const auto saved = projectsRepoProvider().byUuid(testUuid(1));
    QCOMPARE(saved->status, ProjectStatus::done);
    // The change is written on top of the stored record; a title lost here would mean the project
    // had been built anew.
    QCOMPARE(saved->title, QStringLiteral("P"));
    QCOMPARE(words.statuses().size(), 6);
    QCOMPARE(words.statusColor(QStringLiteral("canceled")), QColor(0xC2410C));
}

// ---- the project form ----

void TestProjectsModel::budgetTypeDecidesWhatIsSaved_data() {
    // The type is what the user picks; the other columns are what must be in the store afterwards,
    // not what is typed. The typed texts are the same for all rows.
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("budget");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<qint64>("fee");
    QTest::addColumn<bool>("due");
    QTest::addColumn<qint64>("revisions");
    QTest::addColumn<qint64>("extra");
    QTest::addColumn<qint64>("prepayment");
    QTest::newRow("fixed") << "fixed" << qint64(5000000) << qint64(0) << qint64(0) << true
                           << qint64(3) << qint64(200000) << qint64(40);
    // The project was stored with a budget of 5,000,000. Switching to hourly must save 0 there, or
    // the old amount would linger in a field this type does not use.
    QTest::newRow("switched to hourly") << "hourly" << qint64(0) << qint64(350000) << qint64(0)
                                        << true << qint64(3) << qint64(200000) << qint64(40);
    // A retainer has no end and no agreed number of revisions, so the due date, the revisions,
    // their fee and the prepayment all go. The start date is kept for every type.
    QTest::newRow("retainer drops the rest")
        << "retainer" << qint64(0) << qint64(0) << qint64(1200000) << false << qint64(0)
        << qint64(0) << qint64(0);
}

void TestProjectsModel::budgetTypeDecidesWhatIsSaved() {
    QFETCH(QString, type);
    QFETCH(qint64, budget);
    QFETCH(qint64, rate);
    QFETCH(qint64, fee);
    QFETCH(bool, due);
    QFETCH(qint64, revisions);
    QFETCH(qint64, extra);
    QFETCH(qint64, prepayment);
    Project stored = project(1, QStringLiteral("Site"), ProjectStatus::active, 10);
    stored.budgetAmount = 5000000;
    projectsRepoProvider().save(stored);
    ProjectForm form(repos_);
    form.setUuid(stored.uuid);
    QVERIFY(!form.isNew());
    QCOMPARE(form.budgetAmountText(), QStringLiteral("5,000,000"));
    // Every field holds something; only the chosen type's are kept.
    form.setHourlyRateText(QStringLiteral("350,000"));
    form.setMonthlyFeeText(QStringLiteral("1,200,000"));
    form.setRevisionsText(QStringLiteral(" 3 "));
    form.setExtraRevisionFeeText(QStringLiteral("200,000"));
    form.setPrepaymentText(QStringLiteral("40"));
    form.setStartDate(day(-5));
    // Chosen last, with all the fields already filled in, so what does not belong to the type has
    // to be dropped on saving.
    form.setBudgetType(type);
    QSignalSpy saved(&form, &RecordForm::saved);
    // The status stays open, so there is nothing to ask and submit() saves at once.
    form.submit();
    QCOMPARE(form.error(), QString());
    QCOMPARE(saved.count(), 1);
    // Read back from the store and not from the form, whose texts may still hold what was typed
    // for the other types.
    const auto p = projectsRepoProvider().byUuid(stored.uuid);
    QCOMPARE(ProjectWords::budgetTypeName(p->budgetType), type);
    QCOMPARE(p->budgetAmount, budget);
    QCOMPARE(p->hourlyRate, rate);
    QCOMPARE(p->monthlyFee, fee);
    QCOMPARE(p->dueDate.has_value(), due);
    QCOMPARE(p->startDate, std::optional<QDateTime>(day(-5)));
    QCOMPARE(p->revisionsIncluded, revisions);
    QCOMPARE(p->extraRevisionFee, extra);
    QCOMPARE(p->prepaymentPercent, prepayment);
}

// In the last column -1 means that nothing is stored. It cannot be 0, because 0 is a valid
// percentage and is what an empty field gives.
void TestProjectsModel::prepaymentRange_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    QTest::addColumn<qint64>("saved");
    QTest::newRow("101 refused") << "fixed"
                                 << "101"
                                 << "validation.percent_range" << qint64(-1);
    QTest::newRow("100 accepted") << "fixed"
                                  << "100"
                                  << "" << qint64(100);
    QTest::newRow("0 accepted") << "hourly"
                                << "0"
                                << "" << qint64(0);
    QTest::newRow("empty is 0") << "fixed"
                                << "  "
                                << "" << qint64(0);
    QTest::newRow("Persian digits") << "fixed"
                                    << "۵۰"
                                    << "" << qint64(50);
    // 250 is far out of range, yet no error comes: a retainer does not use the field, so it is
    // neither checked nor kept.
    QTest::newRow("a retainer ignores it") << "retainer"
                                           << "250"
                                           << "" << qint64(0);
}

void TestProjectsModel::prepaymentRange() {
    QFETCH(QString, type);
    QFETCH(QString, text);
    QFETCH(QString, error);
    QFETCH(qint64, saved);
    ProjectForm form(repos_);
    form.setTitle(QStringLiteral("New one"));
    form.setBudgetType(type);
    form.setPrepaymentText(text);
    form.submit();
    QCOMPARE(form.error(), error);
    const auto list = projectsRepoProvider().items();
    // The store starts empty in each row, so the size alone tells a refused save from an accepted
    // one.
    QCOMPARE(list->size(), saved < 0 ? 0 : 1);
    if (saved >= 0) QCOMPARE((*list)[0].prepaymentPercent, saved);
}

void TestProjectsModel::emptyTitleIsRefusedAndMarked() {
    // A form without a uuid is a new project, and its fields start from defaults: active, 2
    // revisions, 30 % prepayment. The same values are checked in the saved record further down.
    ProjectForm form(repos_);
    QVERIFY(form.isNew());
    QCOMPARE(form.status(), QStringLiteral("active"));
    QCOMPARE(form.revisionsText(), QStringLiteral("2"));
    QCOMPARE(form.prepaymentText(), QStringLiteral("30"));
    QCOMPARE(form.titleError(), QString());  // not before a save was tried
    // Blanks alone count as no title, because the text is trimmed before it is checked.
    form.setTitle(QStringLiteral("   "));
    form.submit();
    // Two different messages: error() says why the save was refused, titleError() marks the field.
    // The mark appears only after a try, and goes as soon as a title is typed, without waiting for
    // the next submit.
    QCOMPARE(form.error(), QStringLiteral("validation.title_required"));
    QCOMPARE(form.titleError(), QStringLiteral("common.required_field"));
    QVERIFY(projectsRepoProvider().items()->empty());
    form.setTitle(QStringLiteral("  Logo  "));
    QCOMPARE(form.titleError(), QString());
    form.submit();
    const auto list = projectsRepoProvider().items();
    QCOMPARE(list->size(), 1);
    const Project& p = (*list)[0];
    QCOMPARE(p.title, QStringLiteral("Logo"));
    QCOMPARE(p.status, ProjectStatus::active);
    QCOMPARE(p.revisionsIncluded, 2);
    QCOMPARE(p.prepaymentPercent, 30);
    QVERIFY(!p.clientUuid);
    QVERIFY(!p.dueDate);
}

void TestProjectsModel::persianDigitsInTheWholeNumberFields() {
    // Set before the form is built, because the form writes its default numbers as text in the
    // digits of the current language.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    ProjectForm form(repos_);
    QCOMPARE(form.revisionsText(), QStringLiteral("۲"));
    QCOMPARE(form.prepaymentText(), QStringLiteral("۳۰"));
    form.setTitle(QStringLiteral("لوگو"));
    form.setRevisionsText(QStringLiteral("۱۲"));
    form.submit();
    QCOMPARE(form.error(), QString());
    const Project saved = (*projectsRepoProvider().items())[0];
    QCOMPARE(saved.revisionsIncluded, 12);
    // This field was never touched. Its default stands there as "۳۰", so the form must be able to
    // read back the digits it wrote itself.
    QCOMPARE(saved.prepaymentPercent, 30);
}

// The timer column tells whose timer runs: true is this project's, false the other one's. The
// question comes only when an open project is being closed, so going from canceled to done asks
// nothing even with the timer running.
void TestProjectsModel::closingWarningsInOneQuestion_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("timer");
    QTest::addColumn<QString>("message");
    const int active = int(ProjectStatus::active);
    QTest::newRow("done from active: all three")
        << active << "done" << true
        << "This project is being closed, but: its timer is running · 2 open tasks · 1 unpaid "
           "invoices. Save anyway?";
    QTest::newRow("canceled from paused, no timer")
        << int(ProjectStatus::paused) << "canceled" << false
        << "This project is being closed, but: 2 open tasks · 1 unpaid invoices. Save anyway?";
    QTest::newRow("done from canceled: nothing")
        << int(ProjectStatus::canceled) << "done" << true << "";
    QTest::newRow("staying open: nothing") << active << "review" << true << "";
}

void TestProjectsModel::closingWarningsInOneQuestion() {
    QFETCH(int, stored);
    QFETCH(QString, chosen);
    QFETCH(bool, timer);
    QFETCH(QString, message);
    AppContext& context = fx_->wire();
    const Project p = project(1, QStringLiteral("P"), ProjectStatus(stored));
    projectsRepoProvider().save(p);
    projectsRepoProvider().save(project(2, QStringLiteral("Other")));
    auto& tasks = tasksRepoProvider();
    tasks.save(task(10, p.uuid, TaskStatus::todo));
    tasks.save(task(11, p.uuid, TaskStatus::blocked));
    tasks.save(task(12, p.uuid, TaskStatus::done));
    tasks.save(task(13, testUuid(2), TaskStatus::todo));
    auto& invoices = invoicesRepoProvider();
    // Only the partly paid invoice counts as unpaid: one is paid, one is still a draft, and the
    // sent one belongs to the other project.
    invoices.save(invoice(20, p.uuid, InvoiceStatus::partial));
    invoices.save(invoice(21, p.uuid, InvoiceStatus::paid));
    invoices.save(invoice(22, p.uuid, InvoiceStatus::draft));
    invoices.save(invoice(23, testUuid(2), InvoiceStatus::sent));
    // The timer runs in every row, only on different projects. The rows with false therefore show
    // that another project's timer is left out of the question.
    context.timer().start(timer ? p.uuid : testUuid(2));

    ProjectForm form(repos_);
    form.setUuid(p.uuid);
    form.setStatus(chosen);
    QSignalSpy asked(&form, &ProjectForm::closingConfirmationNeeded);
    QSignalSpy saved(&form, &RecordForm::saved);
    // submit() checks and may stop to ask; save() further down is the step after the user's yes
    // and does not ask again. A caller that went straight to save() would skip the question.
    form.submit();
    if (message.isEmpty()) {
        QCOMPARE(asked.count(), 0);
        QCOMPARE(saved.count(), 1);
        return;
    }
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), message);
    QCOMPARE(saved.count(), 0);  // nothing saved until the user agrees
    // While the question is open the store must still hold the old status, so that saying no needs
    // nothing undone.
    QCOMPARE(projectsRepoProvider().byUuid(p.uuid)->status, ProjectStatus(stored));
    form.save();
    QCOMPARE(saved.count(), 1);
    QCOMPARE(ProjectWords::statusName(projectsRepoProvider().byUuid(p.uuid)->status), chosen);
    // It only warns: the timer and the tasks are as they were.
    QCOMPARE(context.timer().active(), true);
    // Closing a project does not finish its tasks: the open one is still open after the save.
    QCOMPARE(tasks.byUuid(testUuid(10))->status, TaskStatus::todo);
}

void TestProjectsModel::aClientDeletedMeanwhileIsSavedAsNone() {
    clientsRepoProvider().save(client(10, QStringLiteral("Sara")));
    // The form picks the client while it still exists, and the client is removed before the save.
    // The form must look at the clients again when saving, or the project would point to nobody.
    ProjectForm form(repos_);
    form.setTitle(QStringLiteral("P"));
    form.setClientUuid(testUuid(10));
    clientsRepoProvider().remove(testUuid(10));
    QCOMPARE(form.clientOptions().size(), 1);  // only "no client" left
    form.submit();
    const auto list = projectsRepoProvider().items();
    QCOMPARE(list->size(), 1);
    // The rest of the project is saved as usual; a vanished client is no error and only leaves the
    // field unset.
    QVERIFY(!(*list)[0].clientUuid);
}

void TestProjectsModel::newClientJoinsTheOptions() {
    // Built before the client exists, so the second option further down shows that the form
    // follows the clients and does not keep the list it started with.
    ProjectForm projectForm(repos_);
    QCOMPARE(projectForm.clientOptions().size(), 1);
    ClientForm clientForm;
    QSignalSpy saved(&clientForm, &RecordForm::saved);
    clientForm.setName(QStringLiteral(" Sara "));
    clientForm.setCompany(QStringLiteral("Nilgoon"));
    clientForm.save();
    QCOMPARE(saved.count(), 1);
    // The first argument of saved is the uuid of the record. This is how a caller learns which
    // client was just made and can select it.
    const QString uuid = saved.at(0).at(0).toString();
    QVERIFY(clientsRepoProvider().byUuid(uuid));
    projectForm.setClientUuid(uuid);
    QCOMPARE(projectForm.clientOptions().size(), 2);
    // Position 0 is the "no client" entry, so the first real client is at 1.
    const QVariantMap added = projectForm.clientOptions().at(1).toMap();
    QCOMPARE(added.value(QStringLiteral("value")).toString(), uuid);
    QCOMPARE(added.value(QStringLiteral("label")).toString(), QStringLiteral("Sara"));
    QCOMPARE(added.value(QStringLiteral("subtitle")).toString(), QStringLiteral("Nilgoon"));
}

void TestProjectsModel::templateKeepsATypedDescription() {
    // A value is set for each kind of field, so the checks below can tell which ones the template
    // overwrites and which it leaves.
    ProjectTemplate t(testUuid(50));
    t.name = QStringLiteral("Logo pack");
    t.description = QStringLiteral("from the template");
    t.budgetType = BudgetType::hourly;
    t.hourlyRate = 400000;
    t.scope = QStringLiteral("template scope");
    t.revisionsIncluded = 4;
    t.prepaymentPercent = 50;
    projectTemplatesRepoProvider().save(t);

    ProjectForm form(repos_);
    form.setTitle(QStringLiteral("Mine"));
    form.setDescription(QStringLiteral("typed by me"));
    form.setScope(QStringLiteral("typed scope"));
    form.setStatus(QStringLiteral("lead"));
    form.setBudgetAmountText(QStringLiteral("9,000"));
    QSignalSpy applied(&form, &ProjectForm::templateApplied);
    QVERIFY(form.applyTemplate(t.uuid));
    QCOMPARE(applied.at(0).at(0).toString(), QStringLiteral("Logo pack"));
    // The description is the one text that yields to what the user typed. The scope, typed as
    // well, is replaced by the template's, and title and status are not part of a template.
    QCOMPARE(form.description(), QStringLiteral("typed by me"));
    QCOMPARE(form.scope(), QStringLiteral("template scope"));
    QCOMPARE(form.budgetType(), QStringLiteral("hourly"));
    QCOMPARE(form.hourlyRateText(), QStringLiteral("400,000"));
    QCOMPARE(form.budgetAmountText(), QString());  // 0 leaves the field empty
    QCOMPARE(form.revisionsText(), QStringLiteral("4"));
    QCOMPARE(form.prepaymentText(), QStringLiteral("50"));
    QCOMPARE(form.title(), QStringLiteral("Mine"));
    QCOMPARE(form.status(), QStringLiteral("lead"));
    // An empty (blank) description takes the template's.
    form.setDescription(QStringLiteral("  "));
    form.applyTemplate(t.uuid);
    QCOMPARE(form.description(), QStringLiteral("from the template"));

    // An existing project takes no template.
    projectsRepoProvider().save(project(1, QStringLiteral("Old")));
    ProjectForm edit(repos_);
    edit.setUuid(testUuid(1));
    // Refused with false before anything is changed: the type is still fixed, although the
    // template is hourly.
    QVERIFY(!edit.applyTemplate(t.uuid));
    QCOMPARE(edit.budgetType(), QStringLiteral("fixed"));
}

void TestProjectsModel::editKeepsTheStoredValues() {
    Project p = project(1, QStringLiteral("Site"), ProjectStatus::review, 7);
    p.clientUuid = testUuid(10);
    p.budgetType = BudgetType::hourly;
    p.hourlyRate = 250000;
    // Zeros on purpose. They are stored choices and must show as "0", not turn into the 2 and 30 a
    // new form starts with. Money fields differ: an amount of 0 leaves the field empty.
    p.revisionsIncluded = 0;
    p.prepaymentPercent = 0;
    // The client has to be there before the form is submitted; a project whose client cannot be
    // found is saved without one, and the comparison below would fail.
    clientsRepoProvider().save(client(10, QStringLiteral("Sara")));
    projectsRepoProvider().save(p);
    ProjectForm form(repos_);
    form.setUuid(p.uuid);
    QCOMPARE(form.hourlyRateText(), QStringLiteral("250,000"));
    QCOMPARE(form.budgetAmountText(), QString());
    QCOMPARE(form.revisionsText(), QStringLiteral("0"));
    QCOMPARE(form.dueDateText(), Formats::date(day(7)));
    QCOMPARE(form.startDateText(), QStringLiteral("Select"));
    // Submitted without a single edit. Each value goes from the record to text and back, so this
    // catches anything lost on the way.
    form.submit();
    QCOMPARE(form.error(), QString());
    const auto again = projectsRepoProvider().byUuid(p.uuid);
    QCOMPARE(again->clientUuid, p.clientUuid);
    QCOMPARE(again->hourlyRate, 250000);
    QCOMPARE(again->dueDate, p.dueDate);
    QCOMPARE(again->status, ProjectStatus::review);
}

// ---- the client form ----

void TestProjectsModel::clientFormRules_data() {
    // Every row that breaks the e-mail rule breaks it in one way, so each rule is checked alone:
    // one at-sign, a dot after it and no space inside. An empty address passes, since only the
    // name is required.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("error");
    QTest::newRow("name required") << "  "
                                   << ""
                                   << "validation.name_required";
    QTest::newRow("empty e-mail accepted") << "Sara"
                                           << ""
                                           << "";
    QTest::newRow("plain e-mail") << "Sara"
                                  << " sara@example.ir "
                                  << "";
    QTest::newRow("no dot after the at-sign") << "Sara"
                                              << "sara@example"
                                              << "validation.email_invalid";
    QTest::newRow("two at-signs") << "Sara"
                                  << "sa@ra@example.ir"
                                  << "validation.email_invalid";
    QTest::newRow("a space inside") << "Sara"
                                    << "sa ra@example.ir"
                                    << "validation.email_invalid";
    QTest::newRow("dot only before the at-sign") << "Sara"
                                                 << "s.ara@example"
                                                 << "validation.email_invalid";
}

void TestProjectsModel::clientFormRules() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, error);
    ClientForm form(repos_);
    form.setName(name);
    form.setEmail(email);
    // Only the blanks at the ends go; the spaces between the groups of digits are kept as typed.
    form.setPhone(QStringLiteral(" 0912 123 4567 "));
    form.save();
    QCOMPARE(form.error(), error);
    const auto list = clientsRepoProvider().items();
    // The name and e-mail errors both stop the save completely, so there is no record to look at
    // and the test ends here for those rows.
    QCOMPARE(list->size(), error.isEmpty() ? 1 : 0);
    if (!error.isEmpty()) return;
    QCOMPARE((*list)[0].email, email.trimmed());
    QCOMPARE((*list)[0].phone, QStringLiteral("0912 123 4567"));
}

void TestProjectsModel::clientFormEditsInPlace() {
    Client c = client(10, QStringLiteral("Sara"), QStringLiteral("Old"));
    // Not edited below. It is here to see that the form loads the whole record, not only the
    // fields the test changes.
    c.notes = QStringLiteral("kept");
    clientsRepoProvider().save(c);
    ClientForm form(repos_);
    form.setUuid(c.uuid);
    QVERIFY(!form.isNew());
    QCOMPARE(form.notes(), QStringLiteral("kept"));
    form.setCompany(QStringLiteral("New"));
    QSignalSpy saved(&form, &RecordForm::saved);
    form.save();
    // The same uuid and still one record: saving a loaded client replaces it. A new uuid here
    // would mean a second client beside the old one.
    QCOMPARE(saved.at(0).at(0).toString(), c.uuid);
    QCOMPARE(clientsRepoProvider().items()->size(), 1);
    QCOMPARE(clientsRepoProvider().byUuid(c.uuid)->company, QStringLiteral("New"));
}

// ---- the template sheets ----

void TestProjectsModel::templateNamesReplaceByExactName() {
    Project p = project(1, QStringLiteral("Website"));
    p.budgetAmount = 100;
    projectsRepoProvider().save(p);
    ProjectTemplateForm form(repos_);
    form.setProjectUuid(p.uuid);
    QCOMPARE(form.name(), QStringLiteral("Website"));  // prefilled with the title
    // The prefilled title does not step in when the user empties the name; the save is refused and
    // no template is stored.
    form.setName(QStringLiteral("  "));
    form.save();
    QCOMPARE(form.error(), QStringLiteral("validation.name_required"));
    QVERIFY(projectTemplatesRepoProvider().items()->empty());

    // Each call stores a new amount in the project and opens a fresh form on it, so the amount
    // found in a template tells which call wrote it. A save that did not happen gives an empty
    // text instead of a uuid.
    const auto saveAs = [&](const QString& name, qint64 amount) {
        p.budgetAmount = amount;
        projectsRepoProvider().save(p);
        ProjectTemplateForm f(repos_);
        f.setProjectUuid(p.uuid);
        f.setName(name);
        QSignalSpy saved(&f, &RecordForm::saved);
        f.save();
        return saved.isEmpty() ? QString() : saved.at(0).at(0).toString();
    };
    const QString first = saveAs(QStringLiteral("Site"), 100);
    QCOMPARE(saveAs(QStringLiteral(" Site "), 200), first);  // replaced, same uuid
    QVERIFY(saveAs(QStringLiteral("site"), 300) != first);   // letter case matters
    const auto list = projectTemplatesRepoProvider().items();
    QCOMPARE(list->size(), 2);
    // 200 and not 100 shows that the second save replaced the contents under the first uuid; 300
    // would mean that "site" had been taken for the same name.
    QCOMPARE(projectTemplatesRepoProvider().byUuid(first)->budgetAmount, 200);
}

void TestProjectsModel::templatePickerFollowsTheRepository() {
    ProjectTemplatesModel m(repos_);
    // Watches the model through all the saves and the removal below and fails the test if its row
    // signals and its rows do not agree.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(m.empty());
    ProjectTemplate b(testUuid(2));
    b.name = QStringLiteral("beta");
    b.budgetType = BudgetType::hourly;
    b.hourlyRate = 500000;
    b.revisionsIncluded = 3;
    ProjectTemplate a(testUuid(1));
    a.name = QStringLiteral("Alpha");
    a.budgetType = BudgetType::retainer;
    a.monthlyFee = 2000000;
    // Saved in the opposite order to the one expected, so the rows must be sorted and not merely
    // listed as they came.
    projectTemplatesRepoProvider().save(b);
    projectTemplatesRepoProvider().save(a);
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.data(m.index(0), ProjectTemplatesModel::NameRole).toString(),
             QStringLiteral("Alpha"));
    // The summary shows only the amount that belongs to the type: a monthly fee here, a rate with
    // "/h" for the hourly one. The retainer's line has no revisions, as it does not use them.
    QCOMPARE(m.data(m.index(0), ProjectTemplatesModel::SummaryRole).toString(),
             QStringLiteral("Monthly retainer · 2,000,000 toman"));
    QCOMPARE(m.data(m.index(1), ProjectTemplatesModel::SummaryRole).toString(),
             QStringLiteral("Hourly · 500,000 toman/h · 3 revisions included"));
    projectTemplatesRepoProvider().remove(a.uuid);
    QCOMPARE(m.rowCount(), 1);
}

// Gives the program its main(), with an application object made before the tests run. The moc file
// included after it is needed because a class with Q_OBJECT is declared in this source and not in
// a header.
QTEST_MAIN(TestProjectsModel)
#include "tst_projects_model.moc"
