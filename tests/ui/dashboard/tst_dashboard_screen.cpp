// The dashboard tab in the real program, driven through objectNames: the counts and figures lead
// to their tabs and pages, deadline and retainer rows open their records, quick add and the timer
// card open their sheets. Every QML warning fails the test. With ZELVANT_DASHBOARD_SHOTS=<dir>
// (under xvfb-run) `screenshots` writes the tab narrow and wide, fa and en, light and dark, over
// the reference server's demo account.
#include "api/api_client.h"
#include "app_context.h"
#include "nav/home_nav.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "theme/theme.h"
#include "theme/theme_mode.h"
#include "timer/timer_controller.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTest>

// Starts the signed-in program over a fixture with a fixed clock value, clicks dashboard items by
// objectName and checks the tab, page or sheet that results. start() brings the program up on the
// dashboard, and seed() is called after it where records are needed, so those tests also rely on
// the open dashboard picking up new records. Figures are checked through the home tab controller,
// rows through the navigator's depth and top page, and sheets through the popup lookup. The
// screenshot run goes its own way, with a server and store of its own and no fixture.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Due dates in seed() count from this day, so the expected figures do not depend on when the test
// runs.
const QDate kToday(2025, 6, 15);
// Ten in the morning local time, which is what makes the greeting "Good morning".
const qint64 kNow = QDateTime(kToday, QTime(10, 0)).toMSecsSinceEpoch();

// Midnight at the start of the day that many days from kToday: day(4) is 19 June 2025 and day(-20)
// is 26 May.
QDateTime day(int offset) { return QDateTime(kToday.addDays(offset), QTime(0, 0)); }

// Saves the records that the tests name by id: projects 1 and 2, milestones 10 and 11, invoice 20
// and task 30. Changing a date, title or amount here changes what the figures and rows are
// expected to show.
void seed() {
    Project site(testUuid(1));
    site.title = QStringLiteral("Shop website");
    site.dueDate = day(4);
    projectsRepoProvider().save(site);
    Project care(testUuid(2));
    care.title = QStringLiteral("Monthly care");
    // A retainer with a monthly fee, which gives the dashboard its "retainer-" row. It has no due
    // date.
    care.budgetType = BudgetType::retainer;
    care.monthlyFee = 8000000;
    projectsRepoProvider().save(care);
    Milestone m(testUuid(10));
    m.projectUuid = testUuid(1);
    m.title = QStringLiteral("Design sign-off");
    m.dueDate = day(1);
    milestonesRepoProvider().save(m);
    Milestone orphan(testUuid(11));
    orphan.projectUuid = testUuid(99);  // its project is gone
    orphan.title = QStringLiteral("Left behind");
    orphan.dueDate = day(2);
    milestonesRepoProvider().save(orphan);
    Invoice inv(testUuid(20));
    inv.number = QStringLiteral("1042");
    inv.status = InvoiceStatus::sent;
    inv.issueDate = day(-20);
    inv.dueDate = day(-1);
    // One line of 1 at 12000000, the whole of the unpaid figure that the header test expects.
    inv.items = {InvoiceItem{QStringLiteral("Design"), 1, 12000000}};
    invoicesRepoProvider().save(inv);
    TaskItem t(testUuid(30));
    t.title = QStringLiteral("Call the client");
    // The one record due on kToday itself: the invoice was due a day earlier, and the milestones
    // and the project come later. That is why the due today figure is 1.
    t.dueAt = day(0);
    t.createdAt = day(-2);
    tasksRepoProvider().save(t);
}

}  // namespace

class TestDashboardScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    void init() {
        uitest::qmlProblems().clear();
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    void cleanup() {
        // The program in the harness uses the fixture's store, so it has to be gone before the
        // fixture is.
        ui_.reset();
        fx_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void headerShowsNameAndPendingChanges();
    void figuresLeadOn_data();
    void figuresLeadOn();
    void rowsOpenTheirRecords_data();
    void rowsOpenTheirRecords();
    void quickAddAndTimerCard();
    void screenshots();

private:
    void start(QSize size = {520, 900});
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    QQuickItem* top() const { return ui_->topPage(); }
    void waitForNavigator() { QTRY_VERIFY(ui_->navigatorIdle()); }

    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

// Call this first in a test, since find(), top() and waitForNavigator() all go through the harness
// made here. It returns with the dashboard in place but with no seeded records.
void TestDashboardScreen::start(QSize size) {
    fx_ = std::make_unique<CoreFixture>(kNow, false);
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startSignedIn(fx_->store(), Localization::instance().language(), size));
    app().homeTab().setTab(HomeTabController::kDashboard);
    QTRY_VERIFY(find(QStringLiteral("dashboardScreen")));
}

void TestDashboardScreen::headerShowsNameAndPendingChanges() {
    start();
    QCOMPARE(find(QStringLiteral("dashboardGreeting"))->property("text").toString(), QStringLiteral("Good morning, Sara"));
    // Nothing has been changed locally yet, so the badge must be absent. This also proves that its
    // later appearance comes from the seeded records.
    QVERIFY(!find(QStringLiteral("dashboardSyncBadge")));
    seed();
    // The records were saved straight through the repositories, so the sync engine is told of the
    // change here.
    app().sync().noteLocalChange();
    // The count is read from the engine rather than written out, so the expected line stays right
    // if seed() gains a record. The check above zero keeps the comparison from passing on an empty
    // queue.
    const int pending = app().sync().pendingCount();
    QVERIFY(pending > 0);
    QTRY_VERIFY(find(QStringLiteral("dashboardSyncBadge")));
    QCOMPARE(find(QStringLiteral("dashboardSyncLine"))->property("text").toString(),
             QStringLiteral("%1 changes waiting to be sent").arg(pending));
    QCOMPARE(find(QStringLiteral("dashboardDueToday"))->property("value").toString(), QStringLiteral("1"));
    QCOMPARE(find(QStringLiteral("dashboardUnpaid"))->property("value").toString(), Formats::money(12000000));
}

void TestDashboardScreen::figuresLeadOn_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("financeTab");  // -1: not the finance tab
    QTest::newRow("due today") << "dashboardDueToday" << HomeTabController::kTasks << -1;
    QTest::newRow("overdue") << "dashboardOverdue" << HomeTabController::kTasks << -1;
    QTest::newRow("active projects") << "dashboardActiveProjects" << HomeTabController::kProjects << -1;
    // The last column is the index expected inside the finance tab: unpaid leads to 3 and income
    // to 1.
    QTest::newRow("unpaid: summary") << "dashboardUnpaid" << HomeTabController::kFinance << 3;
    QTest::newRow("income: incomes") << "dashboardIncome" << HomeTabController::kFinance << 1;
}

void TestDashboardScreen::figuresLeadOn() {
    QFETCH(QString, button);
    QFETCH(int, tab);
    QFETCH(int, financeTab);
    // No records are seeded, so the figures must lead on even when they have nothing to count.
    start();
    QVERIFY(ui_->clickWhenSettled(button));
    QTRY_COMPARE(app().homeTab().tab(), tab);
    // Rows with -1 stop at the home tab. For the others the inner tab is polled as well, because
    // it may change after the outer one.
    if (financeTab >= 0)
        QTRY_COMPARE(ui_->findAny(QStringLiteral("financeTabs"))->property("currentIndex").toInt(), financeTab);
}

void TestDashboardScreen::rowsOpenTheirRecords_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("page");      // "" when nothing opens
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    // A milestone's row shows the milestone but opens its project.
    QTest::newRow("milestone") << "deadline-1-" + testUuid(10) << "projectDetailScreen" << "projectUuid" << testUuid(1);
    // Row names are "deadline-", a kind digit and the record's id. The digit is 0 for a project, 1
    // for a milestone and 2 for an invoice.
    QTest::newRow("project") << "deadline-0-" + testUuid(1) << "projectDetailScreen" << "projectUuid" << testUuid(1);
    QTest::newRow("invoice") << "deadline-2-" + testUuid(20) << "invoiceFormScreen" << "invoiceUuid" << testUuid(20);
    QTest::newRow("milestone of a removed project") << "deadline-1-" + testUuid(11) << "" << "" << "";
    QTest::newRow("retainer: a new invoice for it") << "retainer-" + testUuid(2) << "invoiceFormScreen"
                                                    << "presetProjectUuid" << testUuid(2);
    // An empty property means that the page alone is checked, as no record is handed to the
    // reports.
    QTest::newRow("hours: reports") << "dashboardHours" << "reportsScreen" << "" << "";
}

void TestDashboardScreen::rowsOpenTheirRecords() {
    QFETCH(QString, row);
    QFETCH(QString, page);
    QFETCH(QString, property);
    QFETCH(QString, value);
    // Higher than the default 900, to give the seeded rows more room in the window.
    start({520, 1400});
    seed();
    QVERIFY(ui_->clickWhenSettled(row));
    waitForNavigator();
    if (page.isEmpty()) {
        // An idle navigator could also mean that a push has not begun yet. The short wait and the
        // second idle check give a late page the chance to show up before the depth is compared
        // with 1, the home page alone.
        QTest::qWait(50);
        waitForNavigator();
        QCOMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 1);
        return;
    }
    // Home plus the one opened page. A click that pushed twice would not settle at 2.
    QTRY_COMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 2);
    QCOMPARE(top()->objectName(), page);
    if (!property.isEmpty()) QCOMPARE(top()->property(qPrintable(property)).toString(), value);
}

void TestDashboardScreen::quickAddAndTimerCard() {
    start({520, 1400});
    seed();
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("dashboardNewTask")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("taskFormSheet")));
    // Each sheet is closed and seen to be gone before the next click, as an open one would lie
    // over the dashboard.
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("dashboardTimerStart")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("startTimerSheet")));
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!ui_->popup(QStringLiteral("startTimerSheet")));

    // A running timer: its project, pause and resume, and the stop sheet.
    app().timer().start(testUuid(1), std::nullopt);
    QTRY_VERIFY(find(QStringLiteral("dashboardTimerStop")));
    QCOMPARE(find(QStringLiteral("dashboardTimerTitle"))->property("text").toString(), QStringLiteral("Shop website"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("dashboardTimerPause")));
    // Paused means still active but not running. Checking both tells a pause from a stop, which
    // would also end the running state.
    QTRY_VERIFY(app().timer().active() && !app().timer().running());
    QTRY_COMPARE(find(QStringLiteral("dashboardTimerTitle"))->property("text").toString(),
                 QStringLiteral("Shop website · Paused"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("dashboardTimerStop")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("stopTimerSheet")));
    // Escape leaves the stop sheet without an answer, so the timer is still there for discard() to
    // end. The start button coming back shows that the card has returned to its idle state.
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!ui_->popup(QStringLiteral("stopTimerSheet")));
    app().timer().discard();
    QTRY_VERIFY(find(QStringLiteral("dashboardTimerStart")));
}

// The demo account of the reference server, pulled by a real sign-in and sync.
void TestDashboardScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_DASHBOARD_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_DASHBOARD_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    // Two languages, two themes and two widths make eight pictures, named like
    // "dashboard-narrow-light-fa.png".
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        // A new server and store for each language, so the second sign-in starts from nothing that
        // the first one left.
        ReferenceServer server;
        if (!server.isRunning()) QSKIP("reference server not built");
        Localization::instance().setLanguage(lang);
        auto store = std::make_unique<TempStore>(false);
        ui_ = std::make_unique<uitest::ScreenHarness>();
        QVERIFY(ui_->startDemo(*store, server));
        app().homeTab().setTab(HomeTabController::kDashboard);
        QTRY_VERIFY(find(QStringLiteral("dashboardScreen")));
        for (const bool dark : {false, true}) {
            app().themeMode().setByName(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            for (const QSize size : {QSize(420, 900), QSize(1280, 900)}) {
                ui_->window()->resize(size);
                // A resize reaches the scene with a delay, so the content width is awaited before
                // the grab. The extra 300 ms let layout and theme changes finish.
                QTRY_COMPARE(ui_->window()->contentItem()->width(), double(size.width()));
                QTest::qWait(300);
                const QString name = QStringLiteral("%1/dashboard-%2-%3-%4.png")
                                         .arg(dir, size.width() < 900 ? QStringLiteral("narrow") : QStringLiteral("wide"),
                                              dark ? QStringLiteral("dark") : QStringLiteral("light"), lang);
                QVERIFY(ui_->window()->grabWindow().save(name));
            }
        }
        app().themeMode().setByName(QStringLiteral("light"));
        // A sync still under way uses the store and the server, so it gets up to 30 seconds to
        // end. After that the program goes first, then the store, and the server last, at the end
        // of the loop body.
        QTRY_VERIFY_WITH_TIMEOUT(!app().sync().syncing(), 30000);
        ui_.reset();
        store.reset();
    }
}

QTEST_MAIN(TestDashboardScreen)
#include "tst_dashboard_screen.moc"
