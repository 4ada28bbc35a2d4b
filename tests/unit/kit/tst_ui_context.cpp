/*
 * Checks how long the interface services behind ui() keep their state. The first test sets one
 * task filter and leaves one record removal pending, fires a session signal or a language change,
 * and counts what survives. The second replaces the whole context and expects its services to be
 * destroyed with it. Both rely on init() having built and wired the fixture, since app() and ui()
 * work on the running context.
 */
#include "app_context.h"
#include "records.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "task_filter.h"
#include "test_support.h"
#include "ui_context.h"
#include "utils/localization.h"

#include <QPointer>
#include <QTest>

#include <functional>

// Needed for a std::function to be a column in a QTest data table.
Q_DECLARE_METATYPE(std::function<void()>)

// The interface services belong to the running context: one account's filter, undos and toast
// never reach the next one, and a new context starts from nothing.
class TestUiContext : public QObject {
    Q_OBJECT

private slots:
    void init() {
        fx_.emplace();
        fx_->wire();
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    void cleanup() {
        fx_.reset();
        Localization::instance().setLanguage(QStringLiteral("en"));
    }

    void sessionEventsDropWhatTheAccountLeft_data() {
        QTest::addColumn<std::function<void()>>("cross");
        QTest::addColumn<bool>("filterCleared");
        QTest::addColumn<bool>("undoDropped");
        // The actions are stored as functions because the table is filled before init() builds the
        // fixture; they run later, inside the test.
        QTest::newRow("store emptied by sign-out")
            << std::function<void()>([] { emit app().session().storeCleared(); }) << true << false;
        QTest::newRow("left the signed-in stage")
            << std::function<void()>([] { emit app().session().leftAuthenticated(); }) << false
            << true;
        QTest::newRow("language changed") << std::function<void()>([] {
            Localization::instance().setLanguage(QStringLiteral("fa"));
        }) << false << true;
    }
    void sessionEventsDropWhatTheAccountLeft() {
        QFETCH(std::function<void()>, cross);
        QFETCH(bool, filterCleared);
        QFETCH(bool, undoDropped);
        Client c(testUuid(1));
        c.name = QStringLiteral("Bakery");
        clientsRepoProvider().save(c);
        // One filter and one pending removal are the starting point, so each count afterwards is
        // either 0 or 1.
        ui().taskFilter().setPeriodIndex(int(TaskPeriod::thisWeek));
        QVERIFY(ui().records().remove(QStringLiteral("clients"), c.uuid));
        QCOMPARE(ui().records().pendingCount(), 1);

        cross();

        QCOMPARE(ui().taskFilter().activeCount(), filterCleared ? 0 : 1);
        QCOMPARE(ui().records().pendingCount(), undoDropped ? 0 : 1);
    }

    void aNewContextStartsWithNewServices() {
        ui().taskFilter().setPeriodIndex(int(TaskPeriod::today));
        // A QPointer turns null when its object is destroyed. Comparing addresses would prove
        // less, as new services may be placed where the old ones were.
        QPointer<TaskFilterController> before = &ui().taskFilter();
        QPointer<SnackHost> snacks = &ui().snackHost();
        QCOMPARE(&ui().taskFilter(), before.data());  // one per context, not one per call

        AppContext::create();

        QVERIFY(!before);
        QVERIFY(!snacks);
        QCOMPARE(ui().taskFilter().activeCount(), 0);
    }

private:
    std::optional<CoreFixture> fx_;
};

QTEST_MAIN(TestUiContext)
#include "tst_ui_context.moc"
