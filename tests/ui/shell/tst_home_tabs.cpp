// The home tabs' frames in the real program, offscreen: list rows lie in the column of their
// search field in both directions, headers are right on the first show, the finance tab bar
// marks the tab it shows, and the next account does not inherit the run's filters and tabs.
#include "app_context.h"
#include "finance/finance_filter.h"
#include "nav/home_nav.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "task_filter.h"
#include "test_support.h"
#include "ui_context.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Seeded dates are counted from this fixed day, and kNow is its noon in local time, handed to the
// fixture before each test.
const QDate kToday(2025, 6, 15);
const qint64 kNow = QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch();

// Saves one record per list. The testUuid numbers are repeated in the row names of
// rowsLieUnderTheirSearchField_data(), for example testUuid(4) in the invoice row, so change both
// together or the lookup waits in vain.
void seedOneOfEach() {
    TaskItem t(testUuid(1));
    t.title = QStringLiteral("Logo sketches");
    t.createdAt = QDateTime(kToday.addDays(-3), QTime(9, 0));
    // Five hours after kNow on the same day, so the task is due today but not yet late.
    t.dueAt = QDateTime(kToday, QTime(17, 0));
    tasksRepoProvider().save(t);
    PaymentRecord p(testUuid(2));
    p.amount = 1200000;
    p.date = QDateTime(kToday.addDays(-1), QTime(10, 0));
    paymentRecordsRepoProvider().save(p);
    Expense e(testUuid(3));
    e.amount = 300000;
    e.date = QDateTime(kToday.addDays(-1), QTime(10, 0));
    expensesRepoProvider().save(e);
    Invoice i(testUuid(4));
    i.number = QStringLiteral("INV-1");
    i.items = {InvoiceItem{QStringLiteral("work"), 1, 5000000}};
    i.status = InvoiceStatus::sent;
    i.issueDate = QDateTime(kToday.addDays(-5), QTime(10, 0));
    invoicesRepoProvider().save(i);
    Project project(testUuid(5));
    project.title = QStringLiteral("Bakery site");
    projectsRepoProvider().save(project);
}

}  // namespace

class TestHomeTabs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase({"js"}); }
    void init() {
        uitest::qmlProblems().clear();
        fx_ = std::make_unique<CoreFixture>(kNow, false);
    }
    // The window is torn down before the fixture whose store it was started on, and problems are
    // read last so that teardown warnings count.
    void cleanup() {
        ui_.reset();
        fx_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void rowsLieUnderTheirSearchField_data();
    void rowsLieUnderTheirSearchField();
    void tasksHeaderOnFirstShow_data();
    void tasksHeaderOnFirstShow();
    void financeTabBarMarksTheShownTab();
    void signOutLeavesNoFilterOrTabToTheNextAccount();

private:
    // Needs the fixture from init(), and replaces any harness already held. Tests call it first
    // because find() goes through ui_.
    void start(const QString& language, QSize size) {
        ui_ = std::make_unique<uitest::ScreenHarness>();
        QVERIFY(ui_->startSignedIn(fx_->store(), language, size));
    }
    QQuickItem* find(const QString& name) const { return ui_->find(name); }

    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

void TestHomeTabs::rowsLieUnderTheirSearchField_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("financeTab");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("row");
    // search names the item whose edges define the column, and row the seeded record's card. A
    // financeTab of -1 means the surface is a home tab of its own, not a page inside finance.
    const struct {
        const char* name;
        int tab, financeTab;
        const char* search;
        QString row;
    } surfaces[] = {
        {"projects", HomeTabController::kProjects, -1, "projectsSearch",
         QStringLiteral("project-") + testUuid(5)},
        {"tasks", HomeTabController::kTasks, -1, "tasksSearchRow",
         QStringLiteral("task-") + testUuid(1)},
        {"invoices", HomeTabController::kFinance, 0, "invoicesSearch",
         QStringLiteral("invoice-") + testUuid(4)},
        {"incomes", HomeTabController::kFinance, 1, "incomesSearch",
         QStringLiteral("income-") + testUuid(2)},
        {"expenses", HomeTabController::kFinance, 2, "expensesSearch",
         QStringLiteral("expense-") + testUuid(3)},
    };
    // Five surfaces, two languages and two widths make twenty rows, tagged like "tasks-fa-520".
    // The widths fall on either side of the 900 limit used in the checks.
    for (const auto& s : surfaces)
        for (const char* language : {"fa", "en"})
            for (int width : {520, 1500})
                QTest::addRow("%s-%s-%d", s.name, language, width)
                    << QString::fromLatin1(language) << width << s.tab << s.financeTab
                    << QString::fromLatin1(s.search) << s.row;
}

// A list's own side margins are not mirrored: in a right-to-left window, or a wide one, the rows
// would sit beside the search field's column instead of under it.
void TestHomeTabs::rowsLieUnderTheirSearchField() {
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(int, tab);
    QFETCH(int, financeTab);
    QFETCH(QString, search);
    QFETCH(QString, row);
    start(language, {width, 900});
    seedOneOfEach();
    // toFinance() has to bring up the finance tab and its inner page together, so the tab column
    // is not used on this path.
    if (financeTab >= 0)
        app().homeNav().toFinance(financeTab);
    else
        app().homeTab().setTab(tab);
    QTRY_VERIFY(find(search) && find(row));
    // The row can exist before its layout has come to rest, so positions are read only after this.
    uitest::ScreenHarness::settle(find(row));
    const QRectF field = uitest::sceneRect(find(search));
    const QRectF card = uitest::sceneRect(find(row));
    // Wide projects are a grid of two columns: the first card starts the row.
    const bool grid = tab == HomeTabController::kProjects && width > 900;
    // Persian runs right to left, so the start edge is the right one there and the left one in
    // English.
    const bool rtl = language == QLatin1String("fa");
    // One pixel of slack absorbs rounding. In English, a field at 100..1400 and a card at
    // 100.5..1399.5 pass on both edges; a card starting at 116 fails here.
    const bool startOk = qAbs(rtl ? card.right() - field.right() : card.left() - field.left()) <= 1;
    const bool endOk = qAbs(rtl ? card.left() - field.left() : card.right() - field.right()) <= 1;
    // In the wide projects grid the first card ends well before the field does, so only its start
    // edge counts there. With a field at 100..1400, a card at 100..740 passes as a grid card but
    // would fail in a plain list.
    QVERIFY2(startOk && (grid || endOk), qPrintable(QStringLiteral("row %1..%2, search %3..%4")
                                                        .arg(card.left())
                                                        .arg(card.right())
                                                        .arg(field.left())
                                                        .arg(field.right())));
}

void TestHomeTabs::tasksHeaderOnFirstShow_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    for (const char* language : {"en", "fa"})
        for (int width : {520, 1500})
            QTest::addRow("%s-%d", language, width) << QString::fromLatin1(language) << width;
}

// The title is there the first time the tab shows, and a wide window's view tabs sit after it.
void TestHomeTabs::tasksHeaderOnFirstShow() {
    QFETCH(QString, language);
    QFETCH(int, width);
    start(language, {width, 900});
    app().homeTab().setTab(HomeTabController::kTasks);
    QTRY_VERIFY(find(QStringLiteral("tasksTitle")));
    QQuickItem* title = find(QStringLiteral("tasksTitle"));
    uitest::ScreenHarness::settle(title);
    QCOMPARE(title->property("text").toString(),
             Localization::instance().t(QStringLiteral("tasks.title")));
    const QRectF t = uitest::sceneRect(title);
    // The item must be at least as wide as its painted text, less one pixel for rounding: with a
    // contentWidth of 80, a width of 79 passes and 78 fails.
    QVERIFY2(t.width() >= title->property("contentWidth").toReal() - 1,
             qPrintable(QStringLiteral("title %1 wide for %2")
                            .arg(t.width())
                            .arg(title->property("contentWidth").toReal())));
    // The view tabs are compared with the title only at the 1500 width; the narrow rows end with
    // the title checks.
    if (width > 900) {
        QQuickItem* tabs = find(QStringLiteral("tasksViewTabs"));
        QVERIFY(tabs);
        const QRectF v = uitest::sceneRect(tabs);
        QVERIFY2(!v.intersects(t), qPrintable(QStringLiteral("tabs %1..%2, title %3..%4")
                                                  .arg(v.left())
                                                  .arg(v.right())
                                                  .arg(t.left())
                                                  .arg(t.right())));
        // Not overlapping alone would also let the tabs sit before the title. This adds the
        // reading direction: further right in English, further left in Persian.
        if (language == QLatin1String("en"))
            QVERIFY(v.left() >= t.left());
        else
            QVERIFY(v.right() <= t.right());
    }
}

// The bar's underline is under the tab shown, on the first show as after a request.
void TestHomeTabs::financeTabBarMarksTheShownTab() {
    start(QStringLiteral("en"), {1500, 900});
    seedOneOfEach();
    app().homeTab().setTab(HomeTabController::kFinance);
    QTRY_VERIFY(find(QStringLiteral("financeTabBar")) && find(QStringLiteral("financeTab-4")));
    // Looks both items up on every call and answers false while either is missing, so QTRY_VERIFY
    // can keep polling. Left, right and bottom edges must agree within a pixel; the top is left
    // out because the mark is an underline, not a box around the button.
    auto underlined = [&](int index) {
        QQuickItem* mark = find(QStringLiteral("financeTabMark"));
        QQuickItem* button = find(QStringLiteral("financeTab-%1").arg(index));
        if (!mark || !button) return false;
        const QRectF m = uitest::sceneRect(mark), b = uitest::sceneRect(button);
        return qAbs(m.left() - b.left()) <= 1 && qAbs(m.right() - b.right()) <= 1 &&
               qAbs(m.bottom() - b.bottom()) <= 1;
    };
    QTRY_VERIFY(find(QStringLiteral("financeInvoicesTab")));
    // No inner page has been asked for yet, so this covers the mark's first placement; the request
    // for page 2 then covers its move.
    QTRY_VERIFY(underlined(0));
    app().homeNav().toFinance(2);
    QTRY_VERIFY(underlined(2));
}

// Filters, search texts and tabs are the run's, not the account's: signing out leaves none of
// them to whoever signs in next.
void TestHomeTabs::signOutLeavesNoFilterOrTabToTheNextAccount() {
    start(QStringLiteral("en"), {520, 900});
    Project p(testUuid(50));
    p.title = QStringLiteral("Bakery");
    projectsRepoProvider().save(p);
    // From here each piece of state is moved away from the value expected at the end, since one
    // left at its default would pass even if sign-out cleared nothing.
    ui().taskFilter().setPeriodIndex(int(TaskPeriod::thisWeek));
    ui().taskFilter().setProject(QVariant(p.uuid));
    // The reference taken here is read again after the second sign-in, so the controller has to
    // outlive the sign-out and be reset in place.
    FinanceFilterController& finance = app().financeFilter();
    finance.setQuery(QStringLiteral("bakery"));
    finance.setPeriod(FinancePeriod::thisYear);
    app().tasksView().setView(TasksViewController::Board);
    app().homeTab().setTab(HomeTabController::kFinance);
    QTRY_VERIFY(find(QStringLiteral("financeScreen")));

    await(app().session().logout(false));
    // Waiting for the login screen makes sure the first session's shell has left the view;
    // otherwise the later wait for homeShell could be met by the old one.
    QTRY_VERIFY(find(QStringLiteral("loginScreen")));
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find(QStringLiteral("homeShell")));

    QCOMPARE(ui().taskFilter().activeCount(), 0);
    // Compares the whole value with a default-built filter, so the query and the period are
    // covered by one check.
    QVERIFY(finance.value() == FinanceFilter{});
    QCOMPARE(app().homeTab().tab(), HomeTabController::kDashboard);
    QCOMPARE(app().tasksView().view(), TasksViewController::Today);
    // The controller's tab number is not enough: the dashboard must also be the screen on show.
    QTRY_VERIFY(find(QStringLiteral("dashboardScreen")));
}

QTEST_MAIN(TestHomeTabs)
#include "tst_home_tabs.moc"
