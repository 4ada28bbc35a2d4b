// The project page's rules and models (figures by budget type, scope changes, milestones, files,
// time) and the project dossier, over a real store in a temporary folder with the clock still.
#include "app_context.h"
#include "attachments/attachment_service.h"
#include "db/local_store.h"
#include "project_detail.h"
#include "project_detail_models.h"
#include "project_dossier.h"
#include "project_vocabulary.h"
#include "repos/repos.h"
#include "test_support.h"
#include "ui_context.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// 2025-06-15 12:00 local time: the Jalali month 1404/3 runs from 22 May to 21 June.
const qint64 kNow = QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();
// The calendar day of kNow. The helpers date records relative to it, so moving one without the
// other would put "today" and "this month" out of step with the still clock.
const QDate kToday(2025, 6, 15);
// The project under test. Records meant to stay out of its lists and totals carry testUuid(2) or
// no project at all.
const QString kP = testUuid(1);

// Local time, like kNow. The default hour 9 puts a record dated kToday three hours before the
// still clock's noon.
QDateTime at(const QDate& d, int hour = 9) { return QDateTime(d, QTime(hour, 0)); }

// Sets a title and a budget type and leaves amounts, terms, dates and client to the test. The
// project is not saved here, so a test that reads it through a model or the dossier has to save it
// first.
Project project(BudgetType type) {
    Project p(kP);
    p.title = QStringLiteral("Site");
    p.budgetType = type;
    return p;
}

// The number n gives both the uuid and the title, so a test can find change 10 as testUuid(10) or
// as "change 10". A negative dayOffset makes the change older, which the ordering test relies on.
ScopeChange change(int n, qint64 cost, ScopeStatus status, qint64 days = 0, int dayOffset = 0) {
    ScopeChange c(testUuid(n));
    c.projectUuid = kP;
    c.title = QStringLiteral("change %1").arg(n);
    c.extraCost = cost;
    c.extraDays = days;
    c.status = status;
    c.createdAt = at(kToday.addDays(dayOffset));
    return c;
}

// Belongs to kP unless told otherwise. Passing std::nullopt makes a payment without a project,
// which is different from leaving the argument out.
PaymentRecord payment(int n, qint64 amount, const QDate& date,
                      std::optional<QString> projectUuid = kP) {
    PaymentRecord p(testUuid(n));
    p.projectUuid = projectUuid;
    p.amount = amount;
    p.date = at(date);
    return p;
}

// A note left empty and a task left unset are cases of their own: the time tab then titles the row
// with its date, and the dossier leaves the task column blank.
TimeEntry entry(int n, qint64 seconds, bool billable, std::optional<QString> taskUuid = {},
                const QString& note = {}, int dayOffset = 0) {
    TimeEntry e(testUuid(n));
    e.projectUuid = kP;
    e.durationSeconds = seconds;
    e.billable = billable;
    e.taskUuid = taskUuid;
    e.note = note;
    e.startedAt = at(kToday.addDays(dayOffset));
    return e;
}

// The title "m10" goes with testUuid(10), so the reorder test can compare titles and still look up
// the stored record of each one.
Milestone milestone(int n, qint64 sort, qint64 amount = 0,
                    MilestoneStatus status = MilestoneStatus::pending) {
    Milestone m(testUuid(n));
    m.projectUuid = kP;
    m.title = QStringLiteral("m%1").arg(n);
    m.sort = sort;
    m.amount = amount;
    m.status = status;
    return m;
}

// Only the attachment's data is filled in. No file is written to disk, which is enough for lists,
// sizes and the dossier.
TaskAttachment file(int n, const QString& name, qint64 size) {
    TaskAttachment a;
    a.uuid = testUuid(n);
    a.name = name;
    a.size = size;
    return a;
}

// The files keep the order they are given in, and the files test expects to see that same order
// within a task.
TaskItem task(int n, const QString& title, TaskStatus status, QList<TaskAttachment> files = {}) {
    TaskItem t(testUuid(n));
    t.projectUuid = kP;
    t.title = title;
    t.status = status;
    t.attachments = files;
    t.createdAt = at(kToday);
    return t;
}

// "key=value" per summary row.
QStringList rowsOf(const Project& p) {
    // The whole stored lists go in, other projects' records included, so picking out this
    // project's records is part of what is tested. The month is passed in as a range: for kToday
    // it runs from 22 May to 21 June.
    const ProjectDetail::Figures f = ProjectDetail::figures(
        p.uuid, tasksRepoProvider().items()->items(), paymentRecordsRepoProvider().items()->items(),
        timeEntriesRepoProvider().items()->items(), scopeChangesRepoProvider().items()->items(),
        DateRanges::jalaliMonthOf(kToday));
    QStringList out;
    // Cuts the key at its first dot and keeps the rest, so a key like "projects.received" with the
    // value "4,000,000 toman" becomes "received=4,000,000 toman". The order of the rows is
    // compared too.
    for (const ProjectDetail::SummaryRow& r : ProjectDetail::summaryRows(p, f))
        out << r.key.section(u'.', 1) + u'=' + r.value;
    return out;
}

// Reads one role of each row from top to bottom as text, so a single comparison checks both the
// order and the number of rows.
QStringList column(const RecordListModel& m, int role) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.data(m.index(r), role).toString();
    return out;
}

// The time of the record's last write as the store holds it, or -1 when there is no such record.
// Comparing it before and after an action shows whether the record was saved again.
qint64 stamp(Collection c, const QString& uuid) {
    const auto r = LocalStore::record(c, uuid);
    return r ? r->updatedMs : -1;
}

// A save dialog that answers only after a moment, so a second tap arrives while it is open.
class SlowDialogs : public FileDialogs {
public:
    // Counts how often the save dialog was opened. The export test reads it to prove that the
    // second tap opened none.
    int asked = 0;
    // The answer the dialog will give. Left unset it stands for a cancelled dialog.
    std::optional<QString> path;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override {
        // Counted before the wait, so a dialog that is still open is already included.
        ++asked;
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50);
        // Suspends here and lets the event loop run, so the caller gets control back while the
        // dialog counts as open. An immediate answer would let the first export finish before the
        // second began, and the test would prove nothing.
        co_await timer;
        co_return std::optional<QString>(path);
    }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString&) override {}
};

// Gathers the records from the store and turns them into texts in the language set at that moment.
// Save the records and set the language before calling it, and call it again after a change. If
// nothing is gathered the result is an empty Contents.
Dossier::Contents dossier() {
    const auto in = Dossier::gather(kP, QStringLiteral("Sara"), kToday);
    return in ? Dossier::contents(*in) : Dossier::Contents{};
}

// Finds a table by its translated title, so the language must still be the one the contents were
// built in. The pointer leads into c and is good only as long as c lives; null means no table has
// that title.
const Dossier::Table* tableOf(const Dossier::Contents& c, const QString& titleKey) {
    const QString title = tr_(titleKey);
    for (const Dossier::Table& t : c.tables)
        if (t.title == title) return &t;
    return nullptr;
}

// Joins each label and value as "label=value", so terms and summary can be compared as plain
// lists, order included.
QStringList pairs(const Dossier::Pairs& list) {
    QStringList out;
    for (const auto& [label, value] : list) out << label + u'=' + value;
    return out;
}

}  // namespace

// Qt Test runs each private slot as a test and finds its rows in the slot of the same name with
// _data added, so the two must be renamed together. init() and cleanup() run around each row, not
// just around each function, so no row sees the records of the one before.
class TestProjectDetail : public QObject {
    Q_OBJECT

private slots:
    // Fixes the number format for the whole run, so expected texts such as "12,000,000" do not
    // depend on the machine's own locale. cleanupTestCase gives the setting back.
    void initTestCase() { Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    void init() {
        // A new fixture for each row, with the clock standing at kNow. Times the code takes from
        // the clock can therefore be compared exactly.
        fx_.emplace(kNow);
        // Set each time, because some tests switch to Persian and end there.
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    void cleanup() {
        setFileDialogs(nullptr);
        fx_.reset();
    }

    void summaryByBudgetType_data();
    void summaryByBudgetType();
    void timeValueRoundsHalfAwayFromZero_data();
    void timeValueRoundsHalfAwayFromZero();
    void termsCard_data();
    void termsCard();
    void approvingOffersTheDueDatePush_data();
    void approvingOffersTheDueDatePush();
    void rejectingKeepsTheDueDate();
    void scopeChangesNewestFirstWithChips();
    void scopeFormRules_data();
    void scopeFormRules();
    void emptyNamesAreRefused_data();
    void emptyNamesAreRefused();
    void markNextAsksForThePaymentOnlyWithAnAmount_data();
    void markNextAsksForThePaymentOnlyWithAnAmount();
    void reorderSavesOnlyChangedSorts_data();
    void reorderSavesOnlyChangedSorts();
    void newMilestoneGoesAfterTheLargestSort_data();
    void newMilestoneGoesAfterTheLargestSort();
    void sumCheckCountsApprovedExtras_data();
    void sumCheckCountsApprovedExtras();
    void filesOpenTasksFirstThenByTitle();
    void removingAFileKeepsTheTasksOtherFiles();
    void tasksOpenBeforeDone();
    void timeTabKeepsAnEntryOfADeletedTask();
    void paymentsOfTheProjectOnlyNewestFirst();

    void dossierCountsPaymentsLinkedThroughAnInvoice();
    void dossierTermsAndSummaryByBudgetType_data();
    void dossierTermsAndSummaryByBudgetType();
    void dossierEmptyTablesAndDash();
    void dossierTimeDescriptions();
    void dossierRendersInBothDirections_data();
    void dossierRendersInBothDirections();
    void dossierSecondExportIsIgnoredWhileOneRuns();

private:
    // Optional so that it can be built in init() and destroyed in cleanup(). It holds a value for
    // the whole of each test body.
    std::optional<CoreFixture> fx_;
};

// Fixed: 10,000,000 + 2,000,000 approved = 12,000,000, less 3,000,000 + 1,000,000 received leaves
// 8,000,000. The tracked time is 7,200 + 3,600 seconds, or 3 h.
void TestProjectDetail::summaryByBudgetType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("expected");
    // Every case has the same records: an approved change of 2,000,000, a proposed one of
    // 500,000, 3,000,000 received this month and 1,000,000 last month, 2 h billable and 1 h not.
    QTest::newRow("fixed: approved extras count, proposed ones not")
        << int(BudgetType::fixed)
        << QStringList{"contract_total=12,000,000 toman", "received=4,000,000 toman",
                       "remaining=8,000,000 toman", "tracked_time=3h 0m"};
    // The total is 2 h at 500,000 plus the approved 2,000,000, so 3,000,000. With 4,000,000
    // received the remainder would be -1,000,000 and is shown as 0. The billable value row stays
    // at 1,000,000, without the extra.
    QTest::newRow("hourly: billable time differs, so it is shown; value without extras")
        << int(BudgetType::hourly)
        << QStringList{"contract_total=3,000,000 toman", "received=4,000,000 toman",
                       "remaining=0 toman", "tracked_time=3h 0m", "billable_time=2h 0m",
                       "billable_value=1,000,000 toman"};
    // The fee of 5,000,000 less the 3,000,000 received this month leaves 2,000,000. The older
    // 1,000,000 appears only in the overall total, and the approved change in none of the rows.
    QTest::newRow("retainer: monthly rows, extras never count")
        << int(BudgetType::retainer)
        << QStringList{"monthly_fee=5,000,000 toman", "received_this_month=3,000,000 toman",
                       "remaining_this_month=2,000,000 toman", "received_total=4,000,000 toman",
                       "tracked_time=3h 0m"};
}

void TestProjectDetail::summaryByBudgetType() {
    QFETCH(int, type);
    QFETCH(QStringList, expected);
    Project p = project(BudgetType(type));
    // All three kinds of amount are set for each budget type, so a row that used the wrong one
    // would show a wrong figure.
    p.budgetAmount = 10000000;
    p.hourlyRate = 500000;
    p.monthlyFee = 5000000;
    projectsRepoProvider().save(p);
    scopeChangesRepoProvider().save(change(10, 2000000, ScopeStatus::approved));
    scopeChangesRepoProvider().save(change(11, 500000, ScopeStatus::proposed));
    paymentRecordsRepoProvider().save(payment(20, 3000000, kToday));
    // 15 May lies before 22 May, the first day of the current Jalali month, so this payment counts
    // as received but not as received this month.
    paymentRecordsRepoProvider().save(payment(21, 1000000, kToday.addMonths(-1)));
    paymentRecordsRepoProvider().save(payment(22, 9000000, kToday, std::nullopt));  // no project
    timeEntriesRepoProvider().save(entry(30, 7200, true));
    timeEntriesRepoProvider().save(entry(31, 3600, false));
    QCOMPARE(rowsOf(p), expected);

    // The overview model shows the same rows.
    ProjectOverview overview;
    // The model takes the project from the store by its uuid, so exists() is true only because the
    // project was saved above.
    overview.setProjectUuid(kP);
    QVERIFY(overview.exists());
    // Compares the number of rows alone; their texts were checked by rowsOf.
    QCOMPARE(overview.summaryRows().size(), expected.size());
}

// The value is seconds × rate / 3600, rounded to a whole toman. 1,800 s at 3 gives 1.5 and so 2, 1
// s at 1,799 gives just under 0.5 and so 0, and -1,800 s at 3 gives -1.5 and so -2, not -1.
void TestProjectDetail::timeValueRoundsHalfAwayFromZero_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("rate");
    QTest::addColumn<qint64>("value");
    QTest::newRow("whole hours") << qint64(7200) << qint64(350000) << qint64(700000);
    QTest::newRow("half toman rounds up") << qint64(1800) << qint64(3) << qint64(2);
    QTest::newRow("below half rounds down") << qint64(1) << qint64(1799) << qint64(0);
    QTest::newRow("exactly half") << qint64(1) << qint64(1800) << qint64(1);
    QTest::newRow("negative half away from zero") << qint64(-1800) << qint64(3) << qint64(-2);
    // Ten years of seconds (315,360,000) times 50,000,000,000 is about 1.58e19, more than the
    // 9.22e18 a signed 64-bit number can hold. The result, 87,600 h × 50,000,000,000, fits easily,
    // so the multiplication must not be done plainly in qint64.
    QTest::newRow("large amounts stay exact")
        << qint64(3600LL * 24 * 365 * 10) << qint64(50000000000LL) << qint64(4380000000000000LL);
}

void TestProjectDetail::timeValueRoundsHalfAwayFromZero() {
    QFETCH(qint64, seconds);
    QFETCH(qint64, rate);
    QFETCH(qint64, value);
    QCOMPARE(ProjectDetail::timeValue(seconds, rate), value);
}

// Each row has the same fee and prepayment, and the first one is still hidden, so these two alone
// do not bring the card up. A scope does for the types listed with one; included revisions do for
// a fixed budget but not for a retainer.
void TestProjectDetail::termsCard_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("scope");
    QTest::addColumn<int>("revisions");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("chips");
    QTest::newRow("fixed with nothing") << int(BudgetType::fixed) << "" << 0 << false << QStringList{};
    QTest::newRow("fixed with revisions only")
        << int(BudgetType::fixed) << "" << 2 << true
        << QStringList{"Revisions included: 2", "Extra revision fee: 300,000",
                       "Prepayment: 30%"};
    QTest::newRow("hourly with a scope")
        << int(BudgetType::hourly) << "Logo" << 0 << true
        << QStringList{"Revisions included: 0", "Extra revision fee: 300,000",
                       "Prepayment: 30%"};
    // A retainer has no revision or prepayment chips, so with an empty scope the card would have
    // nothing to show.
    QTest::newRow("retainer: revisions alone do not show it")
        << int(BudgetType::retainer) << "" << 3 << false << QStringList{};
    QTest::newRow("retainer with a scope: no chips")
        << int(BudgetType::retainer) << "Support" << 3 << true << QStringList{};
}

void TestProjectDetail::termsCard() {
    QFETCH(int, type);
    QFETCH(QString, scope);
    QFETCH(int, revisions);
    QFETCH(bool, shown);
    QFETCH(QStringList, chips);
    Project p = project(BudgetType(type));
    p.scope = scope;
    p.revisionsIncluded = revisions;
    p.extraRevisionFee = 300000;
    p.prepaymentPercent = 30;
    QCOMPARE(ProjectDetail::showsTerms(p), shown);
    // A hidden card has no chips to compare, so the row ends here.
    if (!shown) return;
    QStringList texts;
    for (const ProjectDetail::Chip& c : ProjectDetail::termChips(p)) texts << c.text;
    // Labels as the English file words them.
    QStringList expected;
    // The rows are written with plain English labels, which are swapped here for the translated
    // ones. Rewording a label in the language file therefore does not break the comparison.
    for (QString c : chips) {
        c.replace(QStringLiteral("Revisions included"), tr_(QStringLiteral("projects.revisions_included_label")));
        c.replace(QStringLiteral("Extra revision fee"), tr_(QStringLiteral("projects.extra_revision_fee")));
        c.replace(QStringLiteral("Prepayment"), tr_(QStringLiteral("projects.prepayment")));
        // The percent is taken from Formats as well, so its digits and sign are those the chip
        // uses.
        c.replace(QStringLiteral("30%"), Formats::percent(30));
        expected << c;
    }
    QCOMPARE(texts, expected);
    // Each chip's label in the case of its neighbours ("revisions included: 3" was not).
    for (const QString& text : texts) QVERIFY2(text.at(0).isUpper(), qPrintable(text));
    // The percent sign once, in Persian as in English ("پیش‌پرداخت (٪): ۳۰٪" said it twice).
    for (const char* language : {"fa", "en"}) {
        // The chips are built again for each language, since their text is fixed when termChips()
        // is called. U+066A is the Arabic percent sign, so both forms of the sign are counted
        // together.
        Localization::instance().setLanguage(QString::fromLatin1(language));
        for (const ProjectDetail::Chip& c : ProjectDetail::termChips(p))
            QVERIFY2(c.text.count(u'%') + c.text.count(QChar(0x066A)) <= 1, qPrintable(c.text));
    }
    // Puts English back for whatever follows in this test. If a check above fails this line is not
    // reached, and init() sets the language for the next row.
    Localization::instance().setLanguage(QStringLiteral("en"));
}

// March has 31 days, so 25 March plus 10 days is 4 April and plus 7 days is 1 April. A result of 0
// means there is nothing to ask, either because the change adds no days or because there is no due
// date to move.
void TestProjectDetail::approvingOffersTheDueDatePush_data() {
    QTest::addColumn<qint64>("days");
    QTest::addColumn<bool>("hasDue");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QDate>("pushedTo");
    QTest::newRow("10 days from 25 March") << qint64(10) << true << 10 << QDate(2025, 4, 4);
    QTest::newRow("over the month's end") << qint64(7) << true << 7 << QDate(2025, 4, 1);
    QTest::newRow("no extra days: nothing asked") << qint64(0) << true << 0 << QDate();
    QTest::newRow("no due date: nothing asked") << qint64(10) << false << 0 << QDate();
}

void TestProjectDetail::approvingOffersTheDueDatePush() {
    QFETCH(qint64, days);
    QFETCH(bool, hasDue);
    QFETCH(int, asked);
    QFETCH(QDate, pushedTo);
    Project p = project(BudgetType::fixed);
    const QDate due(2025, 3, 25);
    // An afternoon time on purpose: after the push the due date is expected at midnight, which a
    // due date already at midnight could not show.
    if (hasDue) p.dueDate = QDateTime(due, QTime(17, 30));
    projectsRepoProvider().save(p);
    scopeChangesRepoProvider().save(change(10, 0, ScopeStatus::proposed, days));

    ProjectOverview overview;
    overview.setProjectUuid(kP);
    // Approving saves the status in each of these cases. The number returned is how many days the
    // user should be asked about, and moving the date is a separate step, pushDue().
    QCOMPARE(overview.approveScope(testUuid(10)), asked);
    QCOMPARE(scopeChangesRepoProvider().byUuid(testUuid(10))->status, ScopeStatus::approved);
    // Without a question there is no push, so the rest does not apply.
    if (asked == 0) return;
    QVERIFY(overview.pushDue(asked));
    // Read back from the store, not from the model, so it shows that the push was saved.
    const QDateTime moved = *projectsRepoProvider().byUuid(kP)->dueDate;
    QCOMPARE(moved.date(), pushedTo);
    QCOMPARE(moved.time(), QTime(0, 0));
    // The overview follows the saved project without setProjectUuid() being called again.
    QCOMPARE(overview.dueText(), Formats::date(moved));
}

// The change carries 5 extra days, so a rejection that handled days as an approval does would show
// up in the due date.
void TestProjectDetail::rejectingKeepsTheDueDate() {
    Project p = project(BudgetType::fixed);
    p.dueDate = at(QDate(2025, 3, 25), 0);
    projectsRepoProvider().save(p);
    scopeChangesRepoProvider().save(change(10, 700000, ScopeStatus::proposed, 5));
    ProjectOverview overview;
    overview.setProjectUuid(kP);
    QVERIFY(overview.rejectScope(testUuid(10)));
    QCOMPARE(scopeChangesRepoProvider().byUuid(testUuid(10))->status, ScopeStatus::rejected);
    // The whole date and time is compared, so a change to the time of day would fail as well.
    QCOMPARE(projectsRepoProvider().byUuid(kP)->dueDate, p.dueDate);
    // A change that went away (synced removal) is neither approved nor asked about.
    QCOMPARE(overview.approveScope(testUuid(99)), -1);
}

// The changes are saved in the order 3 days, 1 day and 2 days ago, which is neither newest nor
// oldest first. The expected order 11, 12, 10 can therefore come only from sorting by creation
// time.
void TestProjectDetail::scopeChangesNewestFirstWithChips() {
    projectsRepoProvider().save(project(BudgetType::fixed));
    scopeChangesRepoProvider().save(change(10, 2000000, ScopeStatus::approved, 0, -3));
    scopeChangesRepoProvider().save(change(11, 0, ScopeStatus::proposed, 4, -1));
    scopeChangesRepoProvider().save(change(12, 500, ScopeStatus::rejected, 0, -2));
    ScopeChange other = change(13, 1, ScopeStatus::proposed);
    // Another project's change. It is newer than the others, so it would head the list if it were
    // let in.
    other.projectUuid = testUuid(2);
    scopeChangesRepoProvider().save(other);
    ScopeChangesModel model;
    // Attached before the project is set, so it also watches the model fill and fails the test if
    // row counts, indexes or signals contradict each other.
    QAbstractItemModelTester tester(&model);
    model.setProjectUuid(kP);
    QCOMPARE(column(model, ScopeChangesModel::TitleRole),
             (QStringList{"change 11", "change 12", "change 10"}));
    QVERIFY(model.hasProposed());
    // Takes the text of each chip in a row; the other values in the chip's map are not looked at.
    const auto chips = [&](int row) {
        QStringList out;
        for (const QVariant& c : model.data(model.index(row), ScopeChangesModel::ChipsRole).toList())
            out << c.toMap().value(QStringLiteral("text")).toString();
        return out;
    };
    // Change 11 has cost 0 and 4 days and shows one chip, so a zero gives no chip. The same holds
    // for the zero days of the other two.
    QCOMPARE(chips(0), QStringList{QStringLiteral("+4 days")});
    QCOMPARE(chips(1), QStringList{QStringLiteral("+500 toman")});
    QCOMPARE(chips(2), QStringList{QStringLiteral("+2,000,000 toman")});

    ProjectOverview overview;
    overview.setProjectUuid(kP);
    // Goes through a different object. The list hears of it through the store, and its proposed
    // mark clears although the other project's change is still proposed.
    overview.approveScope(testUuid(11));
    QVERIFY(!model.hasProposed());
}

// The days are typed as text. Persian digits are read like Latin ones, spaces around the number
// are dropped, and text that is no number saves as 0 instead of refusing the form.
void TestProjectDetail::scopeFormRules_data() {
    QTest::addColumn<QString>("days");
    QTest::addColumn<qint64>("savedDays");
    QTest::newRow("plain") << "10" << qint64(10);
    QTest::newRow("Persian digits") << QStringLiteral("۱۲") << qint64(12);
    QTest::newRow("spaces around") << " 3 " << qint64(3);
    QTest::newRow("unreadable is 0") << "x" << qint64(0);
    QTest::newRow("empty is 0") << "" << qint64(0);
}

void TestProjectDetail::scopeFormRules() {
    QFETCH(QString, days);
    QFETCH(qint64, savedDays);
    projectsRepoProvider().save(project(BudgetType::fixed));
    ScopeChangeForm form;
    // Set by property name, as a page binding would do. A misspelt name would not fail to compile;
    // QObject would just store it as a new dynamic property and the form would not see it.
    form.setProperty("projectUuid", kP);
    form.setProperty("title", QStringLiteral("  Extra page "));
    form.setProperty("description", QStringLiteral(" more "));
    form.setExtraCost(250000);
    form.setProperty("extraDays", days);
    // The spy must exist before save(), because it records only signals sent after it was made.
    QSignalSpy saved(&form, &RecordForm::saved);
    form.save();
    // Runs the event loop until the signal arrives or the wait times out, so the test does not
    // depend on save() being finished when it returns.
    QTRY_COMPARE(saved.size(), 1);
    // The signal's first argument is the uuid of the saved record, which is the only way to find a
    // record the form has just created.
    const auto c = scopeChangesRepoProvider().byUuid(saved.at(0).at(0).toString());
    QVERIFY(c);
    QCOMPARE(c->title, QStringLiteral("Extra page"));
    QCOMPARE(c->description, QStringLiteral("more"));
    QCOMPARE(c->extraCost, 250000);
    QCOMPARE(c->extraDays, savedDays);
    // The form was given no status, so this is the one a new change starts with.
    QCOMPARE(c->status, ScopeStatus::proposed);
    QCOMPARE(c->projectUuid, kP);
    // The clock stands still, so the creation time can be compared to the millisecond.
    QCOMPARE(c->createdAt.toMSecsSinceEpoch(), kNow);

    // Edited: the status stays.
    ScopeChange approved = *c;
    // Approved outside the form, so that the edit below starts from a status that differs from a
    // new record's.
    approved.status = ScopeStatus::approved;
    scopeChangesRepoProvider().save(approved);
    ScopeChangeForm edit;
    // With a uuid the form loads the stored record and edits it in place; without one, as above,
    // it creates a record.
    edit.setUuid(c->uuid);
    QCOMPARE(edit.property("title").toString(), QStringLiteral("Extra page"));
    edit.setProperty("title", QStringLiteral("Two pages"));
    QSignalSpy again(&edit, &RecordForm::saved);
    edit.save();
    QTRY_COMPARE(again.size(), 1);
    // Saving a new title must not send an approved change back to proposed, since its cost already
    // counts in the project's total.
    QCOMPARE(scopeChangesRepoProvider().byUuid(c->uuid)->status, ScopeStatus::approved);
    QCOMPARE(scopeChangesRepoProvider().byUuid(c->uuid)->title, QStringLiteral("Two pages"));
}

// A title of only spaces or tabs is treated like an empty one, because forms trim the title before
// using it.
void TestProjectDetail::emptyNamesAreRefused_data() {
    QTest::addColumn<bool>("milestoneForm");
    QTest::addColumn<QString>("name");
    QTest::newRow("scope change, empty") << false << "";
    QTest::newRow("scope change, spaces") << false << "   ";
    QTest::newRow("milestone, empty") << true << "";
    QTest::newRow("milestone, spaces") << true << " \t";
}

void TestProjectDetail::emptyNamesAreRefused() {
    QFETCH(bool, milestoneForm);
    QFETCH(QString, name);
    // Held through the base class, so the same steps check the shared title rule for both forms.
    std::unique_ptr<RecordForm> form;
    if (milestoneForm) form = std::make_unique<MilestoneForm>();
    else form = std::make_unique<ScopeChangeForm>();
    form->setProperty("projectUuid", kP);
    form->setProperty("title", name);
    form->save();
    // The error is a translation key, not a sentence, so it is the same in each language.
    QTRY_COMPARE(form->error(), QStringLiteral("validation.title_required"));
    // The form must be free again after a refusal, or the user could not correct the title and
    // save.
    QVERIFY(!form->busy());
    // Both stores are checked, so a refused form that still wrote its record would be noticed.
    QCOMPARE(milestonesRepoProvider().items()->size(), 0);
    QCOMPARE(scopeChangesRepoProvider().items()->size(), 0);
}

// The result says whether to ask for recording the payment. It is true when this step makes a
// milestone paid and its amount is above 0: approved with 500 asks, approved with 0 does not. A
// milestone already paid stays as it is and does not ask again.
void TestProjectDetail::markNextAsksForThePaymentOnlyWithAnAmount_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("asks");
    QTest::newRow("pending to in progress") << int(MilestoneStatus::pending) << qint64(500) << int(MilestoneStatus::inProgress) << false;
    QTest::newRow("delivered to approved") << int(MilestoneStatus::delivered) << qint64(500) << int(MilestoneStatus::approved) << false;
    QTest::newRow("paid with an amount asks") << int(MilestoneStatus::approved) << qint64(500) << int(MilestoneStatus::paid) << true;
    QTest::newRow("paid with amount 0 asks nothing") << int(MilestoneStatus::approved) << qint64(0) << int(MilestoneStatus::paid) << false;
    QTest::newRow("paid stays paid") << int(MilestoneStatus::paid) << qint64(500) << int(MilestoneStatus::paid) << false;
}

void TestProjectDetail::markNextAsksForThePaymentOnlyWithAnAmount() {
    QFETCH(int, from);
    QFETCH(qint64, amount);
    QFETCH(int, to);
    QFETCH(bool, asks);
    milestonesRepoProvider().save(milestone(10, 0, amount, MilestoneStatus(from)));
    MilestonesModel model;
    model.setProjectUuid(kP);
    // The status is checked afterwards even where the answer is true, so the milestone is paid
    // before the question is put and does not wait for the reply.
    QCOMPARE(model.markNext(testUuid(10)), asks);
    QCOMPARE(int(milestonesRepoProvider().byUuid(testUuid(10))->status), to);
}

// from and to are positions in the list, and to is where the row ends up. Moving 0 to 2 in m10,
// m11, m12 gives m11, m12, m10, so the sorts become 0, 1, 2 in that order and all three records
// differ from before.
void TestProjectDetail::reorderSavesOnlyChangedSorts_data() {
    QTest::addColumn<QList<qint64>>("sorts");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("written");
    QTest::newRow("first of three to the end: all three")
        << QList<qint64>{0, 1, 2} << 0 << 2 << QStringList{"m11", "m12", "m10"}
        << QStringList{"m10", "m11", "m12"};
    // m12 goes from sort 2 to 1 and m11 from 1 to 2. m10 keeps 0 and is not saved, so its
    // modification time stays.
    QTest::newRow("last two swap: the first is not written")
        << QList<qint64>{0, 1, 2} << 2 << 1 << QStringList{"m10", "m12", "m11"}
        << QStringList{"m11", "m12"};
    // The sorts 0, 4, 9 become m11 = 0, m10 = 1, m12 = 2. m12 is written although its place did
    // not change, because its number did.
    QTest::newRow("gapped sorts close up")
        << QList<qint64>{0, 4, 9} << 0 << 1 << QStringList{"m11", "m10", "m12"}
        << QStringList{"m10", "m11", "m12"};
    QTest::newRow("dropped where it was: nothing written")
        << QList<qint64>{0, 1, 2} << 1 << 1 << QStringList{"m10", "m11", "m12"} << QStringList{};
    // With three rows the last position is 2, so a target of 3 leaves both order and records as
    // they are.
    QTest::newRow("out of range: nothing written")
        << QList<qint64>{0, 1, 2} << 0 << 3 << QStringList{"m10", "m11", "m12"} << QStringList{};
}

void TestProjectDetail::reorderSavesOnlyChangedSorts() {
    QFETCH(QList<qint64>, sorts);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    QFETCH(QStringList, written);
    for (int i = 0; i < sorts.size(); ++i) milestonesRepoProvider().save(milestone(10 + i, sorts[i]));
    // The time of each record's last write before the move, by title.
    QHash<QString, qint64> before;
    for (int i = 0; i < sorts.size(); ++i)
        before[QStringLiteral("m%1").arg(10 + i)] = stamp(Collection::Milestones, testUuid(10 + i));
    // The clock does not run by itself. Without this step a record saved by the move would get the
    // same time as before, and no write could be detected.
    fx_->clock().advance(60000);

    MilestonesModel model;
    QAbstractItemModelTester tester(&model);
    model.setProjectUuid(kP);
    // True is expected in each row, also where nothing is written, so the result does not tell
    // whether the order changed.
    QVERIFY(model.move(from, to));
    QCOMPARE(column(model, MilestonesModel::TitleRole), order);
    QStringList changed;
    for (int i = 0; i < sorts.size(); ++i) {
        const QString name = QStringLiteral("m%1").arg(10 + i);
        // A different time means the record was saved, whether or not its values changed, so a
        // needless save fails the test too.
        if (stamp(Collection::Milestones, testUuid(10 + i)) != before[name]) changed << name;
    }
    QCOMPARE(changed, written);
    if (!written.isEmpty()) {
        const auto list = ProjectDetail::milestonesOf(kP, milestonesRepoProvider().items()->items());
        // After a move that wrote something, the sorts run 0, 1, 2 without gaps and match the
        // positions.
        for (int i = 0; i < int(list.size()); ++i) QCOMPARE(list[std::size_t(i)].sort, qint64(i));
    }
    // The position shown to the user counts from 1, while the stored sort counts from 0.
    QCOMPARE(column(model, MilestonesModel::PositionRole), (QStringList{"1", "2", "3"}));
}

// The new sort is the project's largest plus 1, or 0 when it has no milestones. For 7 and 2 that
// is 8: the largest value counts, not the last one saved and not the number of records, which
// would give 2 and clash with an existing sort.
void TestProjectDetail::newMilestoneGoesAfterTheLargestSort_data() {
    QTest::addColumn<QList<qint64>>("sorts");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("none") << QList<qint64>{} << qint64(0);
    QTest::newRow("0, 1, 5") << QList<qint64>{0, 1, 5} << qint64(6);
    QTest::newRow("unordered") << QList<qint64>{7, 2} << qint64(8);
}

void TestProjectDetail::newMilestoneGoesAfterTheLargestSort() {
    QFETCH(QList<qint64>, sorts);
    QFETCH(qint64, expected);
    for (int i = 0; i < sorts.size(); ++i) milestonesRepoProvider().save(milestone(10 + i, sorts[i]));
    // Another project's larger sort does not count.
    Milestone other = milestone(30, 40);
    // If this one counted, the new milestone would get sort 41.
    other.projectUuid = testUuid(2);
    milestonesRepoProvider().save(other);
    MilestoneForm form;
    // Set before save(), since the next sort depends on which project the milestone belongs to.
    form.setProperty("projectUuid", kP);
    form.setProperty("title", QStringLiteral(" Design "));
    form.setAmount(4000000);
    form.setDue(at(QDate(2025, 7, 1), 0));
    QSignalSpy saved(&form, &RecordForm::saved);
    form.save();
    QTRY_COMPARE(saved.size(), 1);
    const auto m = milestonesRepoProvider().byUuid(saved.at(0).at(0).toString());
    // The milestone is read back from the store, so the sort is the one saved.
    QCOMPARE(m->sort, expected);
    QCOMPARE(m->title, QStringLiteral("Design"));
    QCOMPARE(m->amount, 4000000);
    QCOMPARE(m->status, MilestoneStatus::pending);
    QCOMPARE(m->dueDate->date(), QDate(2025, 7, 1));
}

// The milestones are compared with the budget plus approved changes: 7,000,000 + 5,000,000 equals
// 10,000,000 + 2,000,000. A single 10,000,000 falls short of 12,000,000, and the message names
// both figures. Counting the proposed 500,000 would make the total 12,500,000.
void TestProjectDetail::sumCheckCountsApprovedExtras_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<qint64>>("amounts");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("fixed, sum equals budget + approved")
        << int(BudgetType::fixed) << QList<qint64>{7000000, 5000000} << true
        << tr_(QStringLiteral("milestones.sum_ok"));
    QTest::newRow("fixed, proposed change makes no difference")
        << int(BudgetType::fixed) << QList<qint64>{10000000} << true
        << tr_(QStringLiteral("milestones.sum_mismatch"),
               {{QStringLiteral("sum"), QStringLiteral("10,000,000")},
                {QStringLiteral("total"), QStringLiteral("12,000,000")}});
    // An hourly project has no agreed sum to divide into milestones, so there is no check, and the
    // text stays empty as well.
    QTest::newRow("hourly: no check") << int(BudgetType::hourly) << QList<qint64>{1} << false << QString();
    QTest::newRow("retainer: no check") << int(BudgetType::retainer) << QList<qint64>{1} << false << QString();
}

void TestProjectDetail::sumCheckCountsApprovedExtras() {
    QFETCH(int, type);
    QFETCH(QList<qint64>, amounts);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    Project p = project(BudgetType(type));
    p.budgetAmount = 10000000;
    projectsRepoProvider().save(p);
    scopeChangesRepoProvider().save(change(20, 2000000, ScopeStatus::approved));
    scopeChangesRepoProvider().save(change(21, 500000, ScopeStatus::proposed));
    for (int i = 0; i < amounts.size(); ++i) milestonesRepoProvider().save(milestone(10 + i, i, amounts[i]));
    MilestonesModel model;
    model.setProjectUuid(kP);
    QCOMPARE(model.sumShown(), shown);
    QCOMPARE(model.sumText(), text);
}

// The tasks are saved with the finished one first, so the expected order cannot come from the
// order of saving. Brand would also come first by title alone, and is last because it is done.
void TestProjectDetail::filesOpenTasksFirstThenByTitle() {
    tasksRepoProvider().save(task(10, QStringLiteral("Brand"), TaskStatus::done,
                                  {file(50, QStringLiteral("old.pdf"), 1024), file(51, QStringLiteral("b.png"), 2048)}));
    tasksRepoProvider().save(task(11, QStringLiteral("Zine"), TaskStatus::doing,
                                  {file(52, QStringLiteral("z1.doc"), 512), file(53, QStringLiteral("z2.doc"), 512)}));
    // An open task without files. It adds no row to the list.
    tasksRepoProvider().save(task(12, QStringLiteral("Alpha"), TaskStatus::todo));
    // "a" sorts after "Z" in code units.
    tasksRepoProvider().save(task(13, QStringLiteral("alpha"), TaskStatus::todo,
                                  {file(54, QStringLiteral("lower.txt"), 0)}));
    ProjectFilesModel model;
    QAbstractItemModelTester tester(&model);
    model.setProjectUuid(kP);
    QStringList names;
    for (int r = 0; r < model.rowCount(); ++r)
        names << model.data(model.index(r), ProjectFilesModel::AttachmentRole).toMap().value("name").toString();
    // Within a task the files stay as they were attached: "old.pdf" comes before "b.png", which
    // sorting by name would turn round.
    QCOMPARE(names, (QStringList{"z1.doc", "z2.doc", "lower.txt", "old.pdf", "b.png"}));
    QCOMPARE(column(model, ProjectFilesModel::TaskTitleRole),
             (QStringList{"Zine", "Zine", "alpha", "Brand", "Brand"}));
    // Five files: 512 + 512 + 0 + 1,024 + 2,048 = 4,096 bytes. The empty file counts as a file.
    QCOMPARE(model.summaryText(),
             tr_(QStringLiteral("projects.files_summary"),
                 {{QStringLiteral("count"), QStringLiteral("5")},
                  {QStringLiteral("size"), AttachmentService::humanSize(4096)}}));

    // In Persian the figures are Persian.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    // The text is put together in the language now set, so the model needs no reload to give "۵"
    // where it gave "5".
    QVERIFY(model.summaryText().contains(QStringLiteral("۵")));
    QVERIFY(!model.summaryText().contains(u'5'));
}

// The file taken out is the middle one of three, so a wrong index or a cleared list would show in
// what is left.
void TestProjectDetail::removingAFileKeepsTheTasksOtherFiles() {
    tasksRepoProvider().save(task(10, QStringLiteral("Brand"), TaskStatus::todo,
                                  {file(50, QStringLiteral("a.pdf"), 10), file(51, QStringLiteral("b.pdf"), 20),
                                   file(52, QStringLiteral("c.pdf"), 30)}));
    TaskAttachment removed;
    // Needs no model object, just the task and the file. The removed attachment is handed back
    // through the pointer, which may be left out, as the calls below do.
    QVERIFY(ProjectFilesModel::detach(testUuid(10), testUuid(51), &removed));
    QCOMPARE(removed.name, QStringLiteral("b.pdf"));
    QList<QString> left;
    // Read from the store again, so this checks the saved task and that the remaining files kept
    // their order.
    for (const TaskAttachment& a : tasksRepoProvider().byUuid(testUuid(10))->attachments) left << a.name;
    QCOMPARE(left, (QList<QString>{"a.pdf", "c.pdf"}));
    // Gone already (a second tap, a sync): nothing happens.
    QVERIFY(!ProjectFilesModel::detach(testUuid(10), testUuid(51)));
    // Here the task itself is unknown, while the call before had a task without that file. Both
    // give false.
    QVERIFY(!ProjectFilesModel::detach(testUuid(99), testUuid(50)));
}

// A blocked task counts as open. The done task has the first title, so it would lead if titles
// alone decided.
void TestProjectDetail::tasksOpenBeforeDone() {
    tasksRepoProvider().save(task(10, QStringLiteral("a"), TaskStatus::done));
    tasksRepoProvider().save(task(11, QStringLiteral("b"), TaskStatus::todo));
    tasksRepoProvider().save(task(12, QStringLiteral("c"), TaskStatus::blocked));
    TaskItem other = task(13, QStringLiteral("d"), TaskStatus::todo);
    other.projectUuid = testUuid(2);
    tasksRepoProvider().save(other);
    ProjectTasksModel model;
    model.setProjectUuid(kP);
    // Compared by uuid, so the other project's task would show up as an extra entry.
    QCOMPARE(column(model, RecordListModel::UuidRole), (QStringList{testUuid(11), testUuid(12), testUuid(10)}));
    // The only task deleted: the tab is empty.
    for (int n : {10, 11, 12}) tasksRepoProvider().remove(testUuid(n));
    QVERIFY(model.empty());
}

// The time spent outlives its task: the entry stays in the list and only the task's title goes
// from its subtitle.
void TestProjectDetail::timeTabKeepsAnEntryOfADeletedTask() {
    tasksRepoProvider().save(task(10, QStringLiteral("Logo"), TaskStatus::todo));
    timeEntriesRepoProvider().save(entry(20, 5400, true, testUuid(10), QStringLiteral("sketches"), -1));
    // No note, so this row is titled with its date. It is the newer of the two and comes first.
    timeEntriesRepoProvider().save(entry(21, 600, false, testUuid(10), {}, 0));
    ProjectTimeModel model;
    QAbstractItemModelTester tester(&model);
    model.setProjectUuid(kP);
    // 5,400 + 600 seconds. Time that is not billable counts in the total as well.
    QCOMPARE(model.totalText(), Formats::duration(6000));
    const QString when = Formats::shortDate(at(kToday)) + QStringLiteral(" · ") + Formats::time(at(kToday));
    QCOMPARE(column(model, ProjectTimeModel::TitleRole),
             (QStringList{Formats::date(at(kToday)), QStringLiteral("sketches")}));
    QCOMPARE(model.data(model.index(0), ProjectTimeModel::SubtitleRole).toString(),
             QStringLiteral("Logo · ") + when);
    tasksRepoProvider().remove(testUuid(10));
    // The model has followed the removal without a reload, and both entries are still there.
    QCOMPARE(model.rowCount(), 2);
    // With the task gone its title is dropped together with the separator after it, leaving just
    // date and time.
    QCOMPARE(model.data(model.index(0), ProjectTimeModel::SubtitleRole).toString(), when);
}

// The newer payment is saved second and must come first. The payment without a project is as new
// as that one, so it would be near the top if it were let in.
void TestProjectDetail::paymentsOfTheProjectOnlyNewestFirst() {
    paymentRecordsRepoProvider().save(payment(20, 1000, kToday.addDays(-5)));
    paymentRecordsRepoProvider().save(payment(21, 2000, kToday));
    paymentRecordsRepoProvider().save(payment(22, 3000, kToday, std::nullopt));
    ProjectPaymentsModel model;
    model.setProjectUuid(kP);
    QCOMPARE(column(model, RecordListModel::UuidRole), (QStringList{testUuid(21), testUuid(20)}));
}

// The dossier counts 2,500,000 through the invoice and 1,000,000 through the project, 3,500,000 in
// all, and leaves 6,500,000 of the 10,000,000 budget. The page's overview counts just the
// 1,000,000, so the two may differ for the same project.
void TestProjectDetail::dossierCountsPaymentsLinkedThroughAnInvoice() {
    Project p = project(BudgetType::fixed);
    p.budgetAmount = 10000000;
    projectsRepoProvider().save(p);
    Invoice inv(testUuid(40));
    inv.projectUuid = kP;
    inv.number = QStringLiteral("INV-7");
    inv.issueDate = at(kToday.addDays(-10));
    inv.items = {InvoiceItem{QStringLiteral("Design"), 1, 6000000}};
    inv.status = InvoiceStatus::sent;
    invoicesRepoProvider().save(inv);
    // Has no project of its own; the invoice set on the next line is its only tie to kP.
    PaymentRecord viaInvoice = payment(20, 2500000, kToday.addDays(-2), std::nullopt);
    viaInvoice.invoiceUuid = inv.uuid;
    paymentRecordsRepoProvider().save(viaInvoice);
    paymentRecordsRepoProvider().save(payment(21, 1000000, kToday.addDays(-1)));
    paymentRecordsRepoProvider().save(payment(22, 9999, kToday, std::nullopt));  // elsewhere

    const Dossier::Contents c = dossier();
    QCOMPARE(c.cards.at(2).second, QStringLiteral("3,500,000 toman"));
    const Dossier::Table* invoices = tableOf(c, QStringLiteral("finance.tab_invoices"));
    QVERIFY(invoices);
    QCOMPARE(invoices->rows.size(), 1);
    // Columns 2 and 3 hold the invoice's total and what was paid on it. The 1,000,000 paid to the
    // project without an invoice is not added here.
    QCOMPARE(invoices->rows[0].mid(2, 2), (QStringList{"6,000,000", "2,500,000"}));
    const Dossier::Table* payments = tableOf(c, QStringLiteral("finance.payments_section"));
    QCOMPARE(payments->rows.size(), 2);
    // The payment of two days ago comes before yesterday's, the other way round from the page's
    // payment list.
    QCOMPARE(payments->rows[0].last(), QStringLiteral("2,500,000"));
    QVERIFY(pairs(c.summary).contains(tr_(QStringLiteral("finance.remaining")) +
                                      QStringLiteral("=6,500,000 toman")));
    // The page's overview counts only the payment with the project.
    ProjectOverview overview;
    overview.setProjectUuid(kP);
    // Row 1 is the amount received; for a fixed budget it follows the contract total.
    QCOMPARE(overview.summaryRows().at(1).toMap().value("value").toString(),
             QStringLiteral("1,000,000 toman"));
}

// The terms repeat what was agreed and the summary works out what is owed. Fixed: 10,000,000 +
// 2,000,000 = 12,000,000, and with 13,000,000 received the remainder is 0, not -1,000,000. Of the
// extra days only the approved 6 count, not the proposed 3.
void TestProjectDetail::dossierTermsAndSummaryByBudgetType_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("summary");
    const auto k = [](const char* key) { return tr_(QString::fromLatin1(key)); };
    QTest::newRow("fixed")
        << int(BudgetType::fixed)
        << QStringList{k("projects.budget") + "=" + ProjectWords::budgetTypeLabel(BudgetType::fixed),
                       k("projects.budget_amount") + "=10,000,000 toman",
                       k("projects.prepayment") + "=30%",
                       k("projects.revisions_included_label") + "=2",
                       k("projects.extra_revision_fee") + "=400,000 toman"}
        << QStringList{k("projects.dossier_base_amount") + "=10,000,000 toman",
                       k("projects.dossier_approved_extra") + "=2,000,000 toman",
                       k("projects.dossier_approved_days") + "=6",
                       k("projects.dossier_final_total") + "=12,000,000 toman",
                       k("projects.received") + "=13,000,000 toman",
                       k("finance.remaining") + "=0 toman"};
    // The base amount is 2 h of billable time at 500,000; the half hour that is not billable adds
    // nothing. With the approved extra the total is 3,000,000.
    QTest::newRow("hourly")
        << int(BudgetType::hourly)
        << QStringList{k("projects.budget") + "=" + ProjectWords::budgetTypeLabel(BudgetType::hourly),
                       k("projects.hourly_rate") + "=500,000 toman",
                       k("projects.billable_time") + "=2h 0m",
                       k("projects.billable_value") + "=1,000,000 toman",
                       k("projects.prepayment") + "=30%",
                       k("projects.revisions_included_label") + "=2",
                       k("projects.extra_revision_fee") + "=400,000 toman"}
        << QStringList{k("projects.dossier_base_amount") + "=1,000,000 toman",
                       k("projects.dossier_approved_extra") + "=2,000,000 toman",
                       k("projects.dossier_approved_days") + "=6",
                       k("projects.dossier_final_total") + "=3,000,000 toman",
                       k("projects.received") + "=13,000,000 toman",
                       k("finance.remaining") + "=0 toman"};
    // The 12,000,000 received this month exceeds the fee of 5,000,000, so the remainder is 0. The
    // approved change and its days do not appear, and neither do prepayment and revisions,
    // although the project has them set.
    QTest::newRow("retainer: monthly rows only")
        << int(BudgetType::retainer)
        << QStringList{k("projects.budget") + "=" + ProjectWords::budgetTypeLabel(BudgetType::retainer),
                       k("projects.monthly_fee") + "=5,000,000 toman"}
        << QStringList{k("projects.monthly_fee") + "=5,000,000 toman",
                       k("projects.received_this_month") + "=12,000,000 toman",
                       k("projects.remaining_this_month") + "=0 toman",
                       k("projects.received_total") + "=13,000,000 toman"};
}

void TestProjectDetail::dossierTermsAndSummaryByBudgetType() {
    QFETCH(int, type);
    QFETCH(QStringList, terms);
    QFETCH(QStringList, summary);
    Project p = project(BudgetType(type));
    p.budgetAmount = 10000000;
    p.hourlyRate = 500000;
    p.monthlyFee = 5000000;
    p.prepaymentPercent = 30;
    p.revisionsIncluded = 2;
    p.extraRevisionFee = 400000;
    projectsRepoProvider().save(p);
    scopeChangesRepoProvider().save(change(10, 2000000, ScopeStatus::approved, 6));
    scopeChangesRepoProvider().save(change(11, 700000, ScopeStatus::proposed, 3));
    paymentRecordsRepoProvider().save(payment(20, 12000000, kToday));
    // 15 April is outside the current Jalali month, so this payment is part of the 13,000,000
    // received in all but not of the 12,000,000 this month.
    paymentRecordsRepoProvider().save(payment(21, 1000000, kToday.addMonths(-2)));
    timeEntriesRepoProvider().save(entry(30, 7200, true));
    timeEntriesRepoProvider().save(entry(31, 1800, false));
    const Dossier::Contents c = dossier();
    QCOMPARE(pairs(c.terms), terms);
    QCOMPARE(pairs(c.summary), summary);
}

// A project with no records still gets the full dossier: each table is there with its headings and
// a line saying it is empty.
void TestProjectDetail::dossierEmptyTablesAndDash() {
    Project p = project(BudgetType::fixed);
    p.dueDate = at(QDate(2025, 7, 1), 0);
    projectsRepoProvider().save(p);
    const Dossier::Contents c = dossier();
    QCOMPARE(c.title, tr_(QStringLiteral("projects.dossier_title")) + QStringLiteral(" — Site"));
    // No client line; no start date gives "—", the due date follows.
    QCOMPARE(c.headerLines.at(1), tr_(QStringLiteral("projects.start_date")) + QStringLiteral(": —   ·   ") +
                                      tr_(QStringLiteral("projects.due_date")) + QStringLiteral(": ") +
                                      Formats::date(*p.dueDate));
    QCOMPARE(c.scope, tr_(QStringLiteral("projects.dossier_no_scope")));
    // Seven tables also when all are empty, so a reader can tell "none" from "left out".
    QCOMPARE(c.tables.size(), 7);
    for (const Dossier::Table& t : c.tables) {
        QVERIFY2(t.rows.isEmpty(), qPrintable(t.title));
        // The table of scope changes has a wording of its own for the empty case; the others share
        // one.
        const bool changes = t.title == tr_(QStringLiteral("projects.tab_scope"));
        QCOMPARE(t.emptyText, tr_(changes ? QStringLiteral("projects.dossier_no_changes")
                                          : QStringLiteral("projects.dossier_empty")));
        // One width for each heading. A column added to one list must be added to the other.
        QCOMPARE(t.headers.size(), t.widths.size());
    }
    QCOMPARE(c.fileName, QStringLiteral("project-Site.pdf"));
    // The first party is the name handed to gather(), the second the client, which is empty here
    // because the project has none.
    QCOMPARE(c.parties.at(0).second, QStringLiteral("Sara"));
    QCOMPARE(c.parties.at(1).second, QString());

    // With a client, its line comes first; Persian gets the Persian file name.
    Client client(testUuid(3));
    client.name = QStringLiteral("Omid");
    client.company = QStringLiteral("Nilgoon");
    clientsRepoProvider().save(client);
    p.clientUuid = client.uuid;
    // A slash would split the file name into folders, so it has to come out as "-": "a/b" gives
    // "a-b".
    p.title = QStringLiteral("a/b");
    projectsRepoProvider().save(p);
    // Set before the contents are built, because texts and file name are put together then. The
    // contents gathered earlier stay in English.
    Localization::instance().setLanguage(QStringLiteral("fa"));
    const Dossier::Contents fa = dossier();
    // The client's line takes index 0, which moves the line with the dates down. The company
    // follows the name in brackets.
    QCOMPARE(fa.headerLines.at(0), tr_(QStringLiteral("reports.client")) + QStringLiteral(": Omid (Nilgoon)"));
    QCOMPARE(fa.fileName, QStringLiteral("پرونده-a-b.pdf"));
}

// Covers what the description column joins: the note, the "not billable" mark, or both with a dash
// between. Without a note the mark stands alone, and billable time gets no mark.
void TestProjectDetail::dossierTimeDescriptions() {
    projectsRepoProvider().save(project(BudgetType::hourly));
    tasksRepoProvider().save(task(10, QStringLiteral("Logo"), TaskStatus::todo));
    timeEntriesRepoProvider().save(entry(20, 3600, false, {}, {}, -3));
    timeEntriesRepoProvider().save(entry(21, 1800, false, testUuid(10), QStringLiteral("calls"), -2));
    // Points to a task that was never saved. The entry is listed all the same, with an empty task
    // column.
    timeEntriesRepoProvider().save(entry(22, 600, true, testUuid(99), QStringLiteral("mail"), -1));
    const Dossier::Contents c = dossier();
    const Dossier::Table* time = tableOf(c, QStringLiteral("projects.tab_time"));
    const QString nb = tr_(QStringLiteral("projects.dossier_not_billable"));
    QCOMPARE(time->rows.size(), 3);
    QCOMPARE(time->rows[0].mid(1, 2), (QStringList{QString(), nb}));
    QCOMPARE(time->rows[1].mid(1, 2), (QStringList{"Logo", "calls — " + nb}));
    QCOMPARE(time->rows[2].mid(1, 2), (QStringList{QString(), "mail"}));
    const Dossier::Table* tasks = tableOf(c, QStringLiteral("projects.tab_tasks"));
    // The task's time is the 1,800 seconds of entry 21, which is not billable but counts. The
    // other two entries have no task or a different one.
    QCOMPARE(tasks->rows[0].last(), Formats::duration(1800));
}

void TestProjectDetail::dossierRendersInBothDirections_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("fa") << "fa";
    QTest::newRow("en") << "en";
}

// Builds the real PDF once right to left and once left to right. It checks that it has the form of
// a PDF and runs over a page, not how it looks.
void TestProjectDetail::dossierRendersInBothDirections() {
    QFETCH(QString, language);
    Localization::instance().setLanguage(language);
    Project p = project(BudgetType::fixed);
    p.description = QStringLiteral("A long description that wraps over more than one line of the page.");
    p.scope = QStringLiteral("Logo, colours and type.");
    projectsRepoProvider().save(p);
    // Forty tasks with a file each fill two tables with 40 rows, enough to make them break across
    // pages. Tasks use numbers from 100 and files from 300, so no uuid occurs twice.
    for (int n = 0; n < 40; ++n) {
        TaskItem t = task(100 + n, QStringLiteral("task %1").arg(n), TaskStatus::todo);
        t.attachments = {file(300 + n, QStringLiteral("f%1.pdf").arg(n), 1000 * n)};
        tasksRepoProvider().save(t);
    }
    const Dossier::Contents c = dossier();
    // The first argument to load() is true for Persian, which is written right to left; the second
    // is the language itself.
    const PdfDocument doc = Dossier::document(c, PdfKit::load(language == u"fa", language));
    QVERIFY(doc.pageCount() >= 2);
    QVERIFY(doc.bytes().startsWith("%PDF"));
    // When this variable names a folder, the finished file is also written there, as
    // dossier-fa.pdf or dossier-en.pdf. Unset, as in a normal run, nothing is written.
    const QString dir = qEnvironmentVariable("ZELVANT_DOSSIER_PDF");
    if (!dir.isEmpty()) doc.save(dir + QStringLiteral("/dossier-") + language + QStringLiteral(".pdf"));
}

void TestProjectDetail::dossierSecondExportIsIgnoredWhileOneRuns() {
    // Called before ui() is used below. This is the one test here that needs it, as the others
    // create their models directly.
    fx_->wire();
    projectsRepoProvider().save(project(BudgetType::fixed));
    // No path is set, so the dialog answers as cancelled after its wait. The test keeps its own
    // pointer to read the counter later.
    auto dialogs = std::make_shared<SlowDialogs>();
    setFileDialogs(dialogs);
    // Belongs to the UI context, so the test must not delete it.
    ProjectDossier* exporter = &ui().projectDossier();
    QSignalSpy finished(exporter, &ProjectDossier::finished);
    exporter->exportDossier(nullptr, kP);
    // Already true when the call returns, because the export is waiting in the open dialog. This
    // flag is what turns the second call away.
    QVERIFY(exporter->running());
    // Expected to do nothing at all: no second dialog, and no signal of its own.
    exporter->exportDossier(nullptr, kP);
    QTRY_COMPARE(finished.size(), 1);
    // A cancelled dialog is reported like any other end, so a page waiting for the signal is not
    // left hanging.
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("cancelled"));
    // Checked after the first export has ended, so a second dialog opened at any time until then
    // would be counted.
    QCOMPARE(dialogs->asked, 1);
    QVERIFY(!exporter->running());
    // Once done, the next tap exports again; a project that is gone fails and clears the flag.
    exporter->exportDossier(nullptr, testUuid(77));
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(finished.at(1).at(0).toString(), QStringLiteral("failed"));
    // The flag has to clear after a failure too, or no further export could start.
    QVERIFY(!exporter->running());
}

// Supplies main() and the application object, whose event loop the timer and the waiting checks
// need. The include after it brings in the generated code that Q_OBJECT requires when the class is
// declared in a source file.
QTEST_MAIN(TestProjectDetail)
#include "tst_project_detail.moc"
