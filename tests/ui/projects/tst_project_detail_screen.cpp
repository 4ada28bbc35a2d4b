// The project page in the real program, offscreen: reached from the projects tab, driven by
// mouse through objectNames; any QML warning fails the test. With
// ZELVANT_PROJECT_DETAIL_SHOTS=<dir> (run under xvfb-run) `screenshots` writes every tab of a
// fixed, an hourly and a retainer project in fa and en, light and dark, wide and narrow.
#include "app_context.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "project_vocabulary.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// With a statically linked QML module nothing else refers to the plugin class, so this import
// keeps the linker from dropping it; without it the engine could not find the module at run time.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// 2025-06-15 12:00.
const qint64 kNow = QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();

// Local time, midnight unless an hour is given: day(QDate(2025, 6, 10), 10) is 10 June 2025,
// 10:00.
QDateTime day(const QDate& d, int hour = 0) {
    return QDateTime(d, QTime(hour, 0));
}

// Theme.readingWidth: the widest a list's rows grow.
constexpr double kReadingWidth = 760;

}  // namespace

// Each test function, and each row of a data-driven one, gets a new store from init() and starts
// the program on it with start(). Records are saved after that, while the projects tab is already
// showing, so the rows that openProject() clicks have to appear without a reload. Checks then look
// both at the items on screen and at what the repos hold.
class TestProjectDetailScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase({"js"}); }
    void init();
    void cleanup();

    // Qt Test pairs a slot with its _data slot by name: the _data slot fills the table and the
    // test then runs once per row. Renaming one of the two means renaming the other.
    void approvingAChangePushesTheDueDateWhenAccepted_data();
    void approvingAChangePushesTheDueDateWhenAccepted();
    void paidMilestoneOffersTheIncomeForm();
    void deleteFromTheMenuLeavesAndOffersUndo();
    void aProjectDeletedElsewhereLeavesABarePage();
    void listTabRowsCentredInBothDirections_data();
    void listTabRowsCentredInBothDirections();
    void listTabKeysOpenAndDelete_data();
    void listTabKeysOpenAndDelete();
    void screenshots();

private:
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 900});
    void openProject(const QString& uuid);
    // A project with one task, one time entry and one payment; returns the project's uuid.
    QString seedOneOfEach();
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    QObject* popup(const QString& name) const { return ui_->popup(name); }
    // False both when there is no such popup and when it exists but does not report itself open
    // yet, so it can be polled with QTRY_VERIFY from the moment of the click.
    bool opened(const QString& name) const {
        QObject* sheet = popup(name);
        return sheet && sheet->property("opened").toBool();
    }
    // The page can already exist while the navigator is still busy bringing it in. Waiting for
    // both keeps the next click or key from landing in the middle of the change. With no navigator
    // item the second wait is skipped.
    void waitForPage(const QString& name) {
        QTRY_VERIFY(find(name));
        QQuickItem* navigator = ui_->findAny(QStringLiteral("navigator"));
        if (navigator) QTRY_VERIFY(!navigator->property("busy").toBool());
    }

    // The fixture owns the store that the harness runs on, so it is declared first: members are
    // destroyed in reverse order and the store outlives the program.
    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

void TestProjectDetailScreen::init() {
    // The list of QML problems is shared between tests; emptying it here makes the check in
    // cleanup() count just what this test caused.
    uitest::qmlProblems().clear();
    fx_ = std::make_unique<CoreFixture>(kNow, false);
}

void TestProjectDetailScreen::cleanup() {
    // The program goes before the store it runs on, and the problems are checked last so that
    // warnings raised while the QML is torn down fail the test too. A skipped test has no harness,
    // and resetting the null pointer does nothing.
    ui_.reset();
    fx_.reset();
    QVERIFY_NO_QML_PROBLEMS();
}

// Must come before any find() or click, since it creates the harness that they use. Index 1 is the
// projects tab; returning with its screen present is what openProject() relies on.
void TestProjectDetailScreen::start(const QString& language, QSize size) {
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startSignedIn(fx_->store(), language, size));
    app().homeTab().setTab(1);
    QTRY_VERIFY(find(QStringLiteral("projectsScreen")));
}

// Needs the projects list on screen, where a row is named "project-" plus the uuid. Returns once
// the page is there and the navigator is idle.
void TestProjectDetailScreen::openProject(const QString& uuid) {
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("project-") + uuid));
    waitForPage(QStringLiteral("projectDetailScreen"));
}

void TestProjectDetailScreen::approvingAChangePushesTheDueDateWhenAccepted_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QDate>("due");
    // March has 31 days, so 25 March + 10 days is "35 March", which is 4 April.
    QTest::newRow("accepted: 25 March + 10 days") << true << QDate(2026, 4, 4);
    QTest::newRow("declined: approval stays, date unchanged") << false << QDate(2026, 3, 25);
}

// Approving and moving the date are two steps: the approval is stored by the click itself, and the
// dialog that follows decides about the due date alone.
void TestProjectDetailScreen::approvingAChangePushesTheDueDateWhenAccepted() {
    QFETCH(bool, accept);
    QFETCH(QDate, due);
    start();
    Project p(testUuid(1));
    p.title = QStringLiteral("Shop");
    p.budgetAmount = 10000000;
    p.dueDate = day(QDate(2026, 3, 25));
    projectsRepoProvider().save(p);
    ScopeChange c(testUuid(2));
    c.projectUuid = p.uuid;
    c.title = QStringLiteral("Blog");
    c.extraCost = 2000000;
    c.extraDays = 10;
    c.createdAt = day(QDate(2025, 6, 1));
    scopeChangesRepoProvider().save(c);
    openProject(p.uuid);
    // The change has been given no answer yet, so the page must warn about it; seeing the warning
    // here gives its absence at the end a meaning.
    QTRY_VERIFY(find(QStringLiteral("scopeWarning")));

    QVERIFY(ui_->clickWhenSettled(QStringLiteral("scopeApprove-") + c.uuid));
    QTRY_VERIFY(find(QStringLiteral("confirmAction")));
    // Read while the dialog is still open: the approval must not wait for the answer.
    QCOMPARE(scopeChangesRepoProvider().byUuid(c.uuid)->status, ScopeStatus::approved);
    QVERIFY(ui_->clickWhenSettled(accept ? QStringLiteral("confirmAction")
                                         : QStringLiteral("confirmCancel")));
    // In the declined row the date is right from the start, so the date check proves something
    // only after the dialog has dealt with the answer and gone.
    QTRY_VERIFY(!popup(QStringLiteral("confirmDialog")));
    QTRY_COMPARE(projectsRepoProvider().byUuid(p.uuid)->dueDate->date(), due);
    // Holds for both rows, because declining the new date leaves the change approved.
    QTRY_VERIFY(!find(QStringLiteral("scopeWarning")));
    // Approved extras count in the contract total at once.
    QQuickItem* total = find(QStringLiteral("summary_projects.contract_total"));
    QVERIFY(total);
    // 10,000,000 budget + 2,000,000 extra = 12,000,000, whichever answer was given about the date.
    // The expected text is English, which start() uses by default.
    QCOMPARE(uitest::findItem(total, QStringLiteral("summaryValue"))->property("text").toString(),
             QStringLiteral("12,000,000 toman"));
}

void TestProjectDetailScreen::paidMilestoneOffersTheIncomeForm() {
    start();
    Project p(testUuid(1));
    p.title = QStringLiteral("Shop");
    projectsRepoProvider().save(p);
    Milestone m(testUuid(3));
    m.projectUuid = p.uuid;
    m.title = QStringLiteral("Delivery");
    m.amount = 3000000;
    // One step short of paid, so a single click on the milestone's next button reaches the status
    // under test.
    m.status = MilestoneStatus::approved;
    milestonesRepoProvider().save(m);
    openProject(p.uuid);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectTab_milestones")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("milestoneNext-") + m.uuid));
    QTRY_VERIFY(find(QStringLiteral("confirmAction")));
    // The milestone is stored as paid before the question is answered; the dialog only offers to
    // record the income.
    QCOMPARE(milestonesRepoProvider().byUuid(m.uuid)->status, MilestoneStatus::paid);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(opened(QStringLiteral("incomeFormSheet")));
    // The form must come up already tied to this project.
    QCOMPARE(popup(QStringLiteral("incomeFormSheet"))->property("presetProjectUuid").toString(),
             p.uuid);
    // Leaves the form without saving, so that the milestone row can be looked at again.
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!popup(QStringLiteral("incomeFormSheet")));
    // Paid: no more step.
    QTRY_VERIFY(!find(QStringLiteral("milestoneNext-") + m.uuid));
}

// The milestone is there to show that deleting a project takes its child records along and that
// undo brings back both.
void TestProjectDetailScreen::deleteFromTheMenuLeavesAndOffersUndo() {
    start();
    Project p(testUuid(1));
    p.title = QStringLiteral("Shop");
    projectsRepoProvider().save(p);
    Milestone m(testUuid(3));
    m.projectUuid = p.uuid;
    m.title = QStringLiteral("Delivery");
    milestonesRepoProvider().save(m);
    openProject(p.uuid);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectDetailMenu")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectDetailDelete")));
    QTRY_VERIFY(find(QStringLiteral("confirmAction")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    // Once the page has gone the deletion must be complete, so the two repo checks after this do
    // not poll.
    QTRY_VERIFY(!find(QStringLiteral("projectDetailScreen")));
    QVERIFY(!projectsRepoProvider().byUuid(p.uuid));
    QVERIFY(!milestonesRepoProvider().byUuid(m.uuid));
    // The expected text comes from the same translation key rather than a literal, so rewording
    // the message does not break the test.
    QTRY_COMPARE(SnackHost::instance()->message(),
                 Localization::instance().t(QStringLiteral("common.deleted")));
    // Runs the undo directly on the host; listTabKeysOpenAndDelete clicks the toast's button
    // instead.
    SnackHost::instance()->triggerAction();
    QTRY_VERIFY(projectsRepoProvider().byUuid(p.uuid));
    // No polling here: when the project is back, its milestone must be back as well, under the
    // same uuid.
    QVERIFY(milestonesRepoProvider().byUuid(m.uuid));
}

// The record is removed behind the open page's back. The page stays, but without the tabs and menu
// that need a project; the back button must remain as the way out.
void TestProjectDetailScreen::aProjectDeletedElsewhereLeavesABarePage() {
    start();
    Project p(testUuid(1));
    p.title = QStringLiteral("Shop");
    projectsRepoProvider().save(p);
    openProject(p.uuid);
    // Wait for the tabs first, or their absence below could just mean that the page had not filled
    // in yet.
    QTRY_VERIFY(find(QStringLiteral("projectDetailTabs")));
    projectsRepoProvider().remove(p.uuid);
    QTRY_VERIFY(!find(QStringLiteral("projectDetailTabs")));
    QVERIFY(!find(QStringLiteral("projectDetailMenu")));
    QVERIFY(find(QStringLiteral("projectDetailBack")));
}

// The ids are fixed: 1 project, 2 task, 3 time entry, 4 payment.
// listTabRowsCentredInBothDirections looks its rows up by them, and listTabKeysOpenAndDelete
// depends on there being exactly one record of each kind.
QString TestProjectDetailScreen::seedOneOfEach() {
    Project p(testUuid(1));
    p.title = QStringLiteral("Bakery site");
    projectsRepoProvider().save(p);
    TaskItem t(testUuid(2));
    t.projectUuid = p.uuid;
    t.title = QStringLiteral("Menu page");
    t.createdAt = day(QDate(2025, 6, 1));
    tasksRepoProvider().save(t);
    TimeEntry e(testUuid(3));
    e.projectUuid = p.uuid;
    e.startedAt = day(QDate(2025, 6, 10), 10);
    e.durationSeconds = 5400;
    timeEntriesRepoProvider().save(e);
    PaymentRecord pay(testUuid(4));
    pay.projectUuid = p.uuid;
    pay.amount = 2500000;
    pay.date = QDateTime(QDate(2026, 3, 1), QTime(10, 0));
    paymentRecordsRepoProvider().save(pay);
    return p.uuid;
}

void TestProjectDetailScreen::listTabRowsCentredInBothDirections_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("tabItem");
    QTest::addColumn<QString>("row");
    // tab completes the button name "projectTab_...", item is the tab's content to measure
    // against, and row is the prefix that a record's uuid follows.
    const struct {
        const char* tab;
        const char* item;
        const char* row;
    } tabs[] = {{"money", "projectMoneyTab", "income-"},
                {"time", "projectTimeTab", "timeEntry-"},
                {"tasks", "projectTasksTab", "task-"}};
    // 3 tabs x 2 languages x 2 widths = 12 rows, named like "money-fa-520". A 520 window is
    // narrower than the reading width, so rows are bound by the tab; 1500 leaves room for the 760
    // limit to matter.
    for (const auto& t : tabs)
        for (const char* language : {"fa", "en"})
            for (int width : {520, 1500})
                QTest::addRow("%s-%s-%d", t.tab, language, width)
                    << QString::fromLatin1(language) << width << QString::fromLatin1(t.tab)
                    << QString::fromLatin1(t.item) << QString::fromLatin1(t.row);
}

// A list's own side margins are not mirrored: every list tab's rows sit in the middle of the
// tab, within the reading width, in both directions.
void TestProjectDetailScreen::listTabRowsCentredInBothDirections() {
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(QString, tab);
    QFETCH(QString, tabItem);
    QFETCH(QString, row);
    start(language, {width, 900});
    const QString project = seedOneOfEach();
    openProject(project);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectTab_") + tab));
    // The ids given out by seedOneOfEach().
    const QString uuid = tab == QLatin1String("money")  ? testUuid(4)
                         : tab == QLatin1String("time") ? testUuid(3)
                                                        : testUuid(2);
    QTRY_VERIFY(find(row + uuid) && find(tabItem));
    // Geometry is read only after the row has come to rest; both rectangles are in scene
    // coordinates, so their edges compare directly.
    uitest::ScreenHarness::settle(find(row + uuid));
    const QRectF t = uitest::sceneRect(find(tabItem));
    const QRectF r = uitest::sceneRect(find(row + uuid));
    // The row must lie inside the tab, with left and right gaps equal to within a pixel of
    // rounding. In a tab from 0 to 1500, a 760 wide row belongs at 370 to 1130, gaps 370 and 370;
    // one pushed to an edge would give 0 and 740 and fail.
    QVERIFY2(
        r.left() >= t.left() && r.right() <= t.right() &&
            qAbs((r.left() - t.left()) - (t.right() - r.right())) <= 1 &&
            r.width() <= kReadingWidth + 1,
        qPrintable(
            QStringLiteral("row %1 in a tab %2").arg(uitest::describe(r), uitest::describe(t))));
}

void TestProjectDetailScreen::listTabKeysOpenAndDelete_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("sheet");
    // confirms: Delete asks first. undoable: a toast offers the record back. Time entries go
    // without a question but can be undone; payments are asked about and have no undo step here.
    QTest::addColumn<bool>("confirms");
    QTest::addColumn<bool>("undoable");
    QTest::newRow("tasks") << "tasks"
                           << "taskFormSheet" << true << true;
    QTest::newRow("time") << "time"
                          << "manualTimeSheet" << false << true;
    QTest::newRow("money") << "money"
                           << "incomeFormSheet" << true << false;
}

// Enter opens the tab's current row in its sheet; Delete removes it, through the same
// question and undo as a long press.
void TestProjectDetailScreen::listTabKeysOpenAndDelete() {
    QFETCH(QString, tab);
    QFETCH(QString, sheet);
    QFETCH(bool, confirms);
    QFETCH(bool, undoable);
    start();
    openProject(seedOneOfEach());
    // Counts the whole repo, not one project's records; with the single seeded record it goes 1, 0
    // and, after undo, 1 again.
    const auto count = [&tab] {
        return tab == QLatin1String("tasks")  ? tasksRepoProvider().count()
               : tab == QLatin1String("time") ? timeEntriesRepoProvider().count()
                                              : paymentRecordsRepoProvider().count();
    };
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectTab_") + tab));
    QQuickItem* list = nullptr;
    // "tasks" gives "projectTasksList".
    const QString listName =
        QStringLiteral("project") + tab.left(1).toUpper() + tab.mid(1) + QStringLiteral("List");
    // Choosing the tab must hand the keyboard to its list with no click on a row. The assignment
    // inside the condition keeps the pointer for the checks below.
    QTRY_VERIFY((list = find(listName)) && list->hasActiveFocus());
    // The row must be loaded before Return is pressed, or there would be no current row to open.
    QTRY_COMPARE(list->property("count").toInt(), 1);

    ui_->key(Qt::Key_Return);
    QTRY_VERIFY(opened(sheet));
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!popup(sheet));
    // Focus has to come back to the list once the sheet closes, otherwise Delete would not reach
    // it.
    QTRY_VERIFY(list->hasActiveFocus());

    ui_->key(Qt::Key_Delete);
    if (confirms) QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_COMPARE(count(), 0);
    if (!undoable) return;
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("toastAction")));
    QTRY_COMPARE(count(), 1);
}

void TestProjectDetailScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_PROJECT_DETAIL_SHOTS");
    // Skips before start(), so a normal run does not bring the program up for this one.
    if (dir.isEmpty()) QSKIP("set ZELVANT_PROJECT_DETAIL_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    const QString lang0 = qEnvironmentVariable("ZELVANT_SHOTS_LANG", QStringLiteral("fa"));
    start(lang0, {1280, 860});

    Client client(testUuid(10));
    client.name = QStringLiteral("سارا رضایی");
    client.company = QStringLiteral("استودیو نیلگون");
    clientsRepoProvider().save(client);
    // Budget type and status are left at their defaults here, while the other two projects set the
    // type explicitly.
    Project fixed(testUuid(1));
    fixed.title = QStringLiteral("طراحی هویت بصری نیلگون");
    fixed.clientUuid = client.uuid;
    fixed.description = QStringLiteral(
        "لوگو، رنگ‌ها و راهنمای برند برای فروشگاه "
        "آنلاین.");
    fixed.budgetAmount = 45000000;
    fixed.dueDate = day(QDate(2025, 7, 20));
    fixed.startDate = day(QDate(2025, 5, 1));
    fixed.scope = QStringLiteral(
        "سه طرح اولیه لوگو، یک طرح نهایی و فایل‌های چاپی.");
    fixed.revisionsIncluded = 2;
    fixed.extraRevisionFee = 1500000;
    fixed.prepaymentPercent = 30;
    Project hourly(testUuid(2));
    hourly.title = QStringLiteral("Online shop");
    hourly.budgetType = BudgetType::hourly;
    hourly.hourlyRate = 350000;
    hourly.status = ProjectStatus::review;
    hourly.revisionsIncluded = 1;
    Project retainer(testUuid(3));
    retainer.title = QStringLiteral("پشتیبانی ماهانه سایت");
    retainer.budgetType = BudgetType::retainer;
    retainer.monthlyFee = 8000000;
    retainer.scope = QStringLiteral(
        "به‌روزرسانی افزونه‌ها و پشتیبان‌گیری هفتگی.");
    retainer.revisionsIncluded = 3;
    for (const Project& p : {fixed, hourly, retainer}) projectsRepoProvider().save(p);

    // Starts well above the ids 1, 2, 3 and 10 used so far. Each project takes 14: 8 for tasks,
    // attachments and time entries, 1 payment, 2 scope changes and 3 milestones, so the three
    // cover 100-113, 114-127 and 128-141.
    int n = 100;
    for (const Project& p : {fixed, hourly, retainer}) {
        const QString pu = p.uuid;
        for (int i = 0; i < 3; ++i) {
            TaskItem t(testUuid(n++));
            t.projectUuid = pu;
            t.title = i == 0   ? QStringLiteral("طرح اولیه لوگو")
                      : i == 1 ? QStringLiteral("Color palette")
                               : QStringLiteral("فایل‌های چاپی");
            t.status = i == 0 ? TaskStatus::done : TaskStatus::todo;
            t.createdAt = day(QDate(2025, 6, 1));
            // The third task has no attachment, so the tasks tab shows rows with and without one.
            if (i < 2) {
                TaskAttachment a;
                a.uuid = testUuid(n++);
                a.name = i == 0 ? QStringLiteral("logo-draft.pdf") : QStringLiteral("palette.png");
                a.mime = i == 0 ? QStringLiteral("application/pdf") : QStringLiteral("image/png");
                a.size = i == 0 ? 1250000 : 380000;
                t.attachments = {a};
            }
            tasksRepoProvider().save(t);
            TimeEntry e(testUuid(n++));
            e.projectUuid = pu;
            e.taskUuid = t.uuid;
            e.startedAt = day(QDate(2025, 6, 10 + i), 10);
            // 4500, 8100 and 11700 seconds: 1:15, 2:15 and 3:15 hours, on 10, 11 and 12 June. The
            // last is not billable.
            e.durationSeconds = 3600 * (i + 1) + 900;
            e.billable = i != 2;
            e.note = i == 1 ? QStringLiteral("جلسه با مشتری") : QString();
            timeEntriesRepoProvider().save(e);
        }
        PaymentRecord pay(testUuid(n++));
        pay.projectUuid = pu;
        pay.amount = 15000000;
        pay.date = day(QDate(2025, 6, 5));
        pay.note = QStringLiteral("پیش‌پرداخت");
        paymentRecordsRepoProvider().save(pay);
        // One change still proposed and one approved, so the pictures show both states.
        ScopeChange c1(testUuid(n++));
        c1.projectUuid = pu;
        c1.title = QStringLiteral("صفحهٔ وبلاگ");
        c1.description = QStringLiteral("طراحی قالب وبلاگ و دو صفحهٔ نمونه.");
        c1.extraCost = 6000000;
        c1.extraDays = 10;
        c1.status = ScopeStatus::proposed;
        c1.createdAt = day(QDate(2025, 6, 12));
        ScopeChange c2(testUuid(n++));
        c2.projectUuid = pu;
        c2.title = QStringLiteral("Extra banner");
        c2.extraCost = 2000000;
        c2.status = ScopeStatus::approved;
        c2.createdAt = day(QDate(2025, 6, 2));
        scopeChangesRepoProvider().save(c1);
        scopeChangesRepoProvider().save(c2);
        for (int i = 0; i < 3; ++i) {
            Milestone m(testUuid(n++));
            m.projectUuid = pu;
            m.title = i == 0   ? QStringLiteral("پیش‌پرداخت")
                      : i == 1 ? QStringLiteral("Design delivery")
                               : QStringLiteral("تحویل نهایی");
            // The last milestone has no amount, which puts that case in the pictures too.
            m.amount = i == 2 ? 0 : 15000000;
            m.sort = i;
            m.status = i == 0   ? MilestoneStatus::paid
                       : i == 1 ? MilestoneStatus::inProgress
                                : MilestoneStatus::pending;
            // 20 June, 5 July and 20 July 2025.
            m.dueDate = day(QDate(2025, 6, 20).addDays(15 * i));
            milestonesRepoProvider().save(m);
        }
    }

    const auto shot = [&](const QString& name) {
        // The pause gives animations time to finish before the window is grabbed. save() returns
        // false when the file cannot be written, and that fails the test.
        QTest::qWait(300);
        QVERIFY(ui_->window()->grabWindow().save(dir + u'/' + name + QStringLiteral(".png")));
    };
    const QStringList tabs{"overview", "milestones", "tasks", "money", "time"};
    // With ZELVANT_SHOTS_LANG set, just that language is drawn; otherwise both are, in the same
    // running program.
    const QStringList langs = qEnvironmentVariableIsSet("ZELVANT_SHOTS_LANG")
                                  ? QStringList{lang0}
                                  : QStringList{"fa", "en"};
    for (const QString& lang : langs) {
        Localization::instance().setLanguage(lang);
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            app().themeMode().setByName(theme);
            for (const auto& [size, w, h] :
                 {std::tuple{"wide", 1280, 860}, std::tuple{"narrow", 520, 900}}) {
                ui_->window()->resize(w, h);
                // Back to the projects list after the resize, because openProject() needs its rows
                // on screen.
                app().homeTab().setTab(1);
                QTRY_VERIFY(find(QStringLiteral("projectsScreen")));
                for (const Project& p : {fixed, hourly, retainer}) {
                    openProject(p.uuid);
                    for (const QString& tab : tabs) {
                        QVERIFY(ui_->clickWhenSettled(QStringLiteral("projectTab_") + tab));
                        // All five varying parts are in the name, so no picture overwrites
                        // another: 3 projects x 5 tabs x 2 sizes x 2 themes = 60 per language.
                        shot(QStringLiteral("%1-%2-%3-%4-%5")
                                 .arg(ProjectWords::budgetTypeName(p.budgetType), tab,
                                      QString::fromLatin1(size), theme, lang));
                    }
                    // Leaves the page, so that the next project's row can be clicked in the list.
                    ui_->key(Qt::Key_Escape);
                    QTRY_VERIFY(!find(QStringLiteral("projectDetailScreen")));
                }
            }
        }
    }
}

// Supplies main() with the application object. The moc output is included after it because the
// Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestProjectDetailScreen)
#include "tst_project_detail_screen.moc"
