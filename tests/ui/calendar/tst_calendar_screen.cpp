// The calendar page in the real program, opened from the "more" tab and driven through
// objectNames: moving between months, selecting days, the add button's preset date, the day
// list's records, the language switch and the three layouts. Every QML warning fails the test.
// With ZELVANT_CALENDAR_SHOTS=<dir> (under xvfb-run) `screenshots` writes the page narrow, wide
// and short, fa and en, light and dark, over the reference server's demo account.
#include "app_context.h"
#include "calendar_model.h"
#include "nav/home_nav.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// A static build of the QML module needs this reference, or the linker can drop the plugin and its
// types never get registered.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

const QDate kToday(2025, 6, 15);  // 25 Khordad 1404
// Local time, like every date built by at(). It is computed from kToday, so it has to stay below
// it: globals in one file are initialised from top to bottom.
const qint64 kNow = QDateTime(kToday, QTime(10, 0)).toMSecsSinceEpoch();

QDateTime at(const QDate& d, int hour = 0) { return QDateTime(d, QTime(hour, 0)); }

// Puts five linked records on 17 June and nothing due on the 16th, which the dot checks rely on.
// Call it after start(), which builds the fixture, and before openCalendar(), so the page finds
// the records when it opens. The testUuid numbers reappear in the row names that
// dayListOpensItsRecords looks up.
void seed() {
    Project p(testUuid(1));
    p.title = QStringLiteral("Shop website");
    p.dueDate = at(QDate(2025, 6, 17), 12);
    projectsRepoProvider().save(p);
    Milestone m(testUuid(2));
    m.projectUuid = testUuid(1);
    m.title = QStringLiteral("Design sign-off");
    m.dueDate = at(QDate(2025, 6, 17));
    milestonesRepoProvider().save(m);
    Invoice inv(testUuid(3));
    inv.number = QStringLiteral("1042");
    inv.clientName = QStringLiteral("Nilgoon");
    inv.status = InvoiceStatus::sent;
    inv.issueDate = at(QDate(2025, 6, 1));
    inv.dueDate = at(QDate(2025, 6, 17));
    inv.items = {InvoiceItem{QStringLiteral("Design"), 1, 12000000}};
    invoicesRepoProvider().save(inv);
    TaskItem t(testUuid(4));
    t.title = QStringLiteral("Send the files");
    t.status = TaskStatus::done;
    // Due on the 17th but done on the 14th: finding the task under the 17th shows that the list
    // files it by due date.
    t.dueAt = at(QDate(2025, 6, 17), 9);
    t.createdAt = at(QDate(2025, 6, 10));
    t.doneAt = at(QDate(2025, 6, 14));
    tasksRepoProvider().save(t);
    TimeEntry e(testUuid(5));
    e.projectUuid = testUuid(1);
    e.startedAt = at(QDate(2025, 6, 17), 8);
    e.durationSeconds = 5400;
    timeEntriesRepoProvider().save(e);
}

}  // namespace

// Qt Test runs init() and cleanup() around every data row, so each row gets its own fixture and
// window and no row can lean on what another left behind.
class TestCalendarScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    void init() {
        uitest::qmlProblems().clear();
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    void cleanup() {
        // The interface goes first because it runs on the store that fx_ owns. The warning check
        // comes last, so that warnings raised during teardown count as well.
        ui_.reset();
        fx_.reset();
        Localization::instance().setLanguage(QStringLiteral("en"));
        QVERIFY_NO_QML_PROBLEMS();
    }

    void addButtonPresetsTheSelectedDay_data();
    void addButtonPresetsTheSelectedDay();
    void dayListOpensItsRecords_data();
    void dayListOpensItsRecords();
    void languageSwitchShowsTheCurrentGregorianMonth();
    void layouts_data();
    void layouts();
    void screenshots();

private:
    void start(QSize size = {520, 900}, const QString& language = QStringLiteral("en"));
    void openCalendar();
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    QQuickItem* top() const { return ui_->topPage(); }
    // Dereferences the page without a check, so it may be called only while the calendar is open.
    CalendarModel* model() const {
        return find(QStringLiteral("calendarScreen"))->property("calendar").value<CalendarModel*>();
    }
    void waitForNavigator() { QTRY_VERIFY(ui_->navigatorIdle()); }

    std::unique_ptr<CoreFixture> fx_;
    // Declared after fx_ so that it is also destroyed before it, members being destroyed in
    // reverse order.
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

void TestCalendarScreen::start(QSize size, const QString& language) {
    Localization::instance().setLanguage(language);
    fx_ = std::make_unique<CoreFixture>(kNow, false);
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startSignedIn(fx_->store(), Localization::instance().language(), size));
    Localization::instance().setLanguage(language);  // start-up reads the remembered one
}

// Selects the tab through its controller, then opens the page with a real click. Waiting for the
// navigator keeps later clicks from landing in the middle of a page transition.
void TestCalendarScreen::openCalendar() {
    app().homeTab().setTab(HomeTabController::kMore);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("moreCalendar")));
    waitForNavigator();
    QTRY_VERIFY(find(QStringLiteral("calendarScreen")));
}

void TestCalendarScreen::addButtonPresetsTheSelectedDay_data() {
    QTest::addColumn<QString>("tap");  // "" for none
    QTest::addColumn<QDate>("preset");
    QTest::newRow("today, initially") << "" << kToday;
    QTest::newRow("a tapped day") << "day-20" << QDate(2025, 6, 20);
    // Changing month moves the selection to day 1 and does not keep the day number: from 15 June
    // the preset becomes 1 July, not 15 July.
    QTest::newRow("next month: its day 1") << "calendarNext" << QDate(2025, 7, 1);
    QTest::newRow("previous month: its day 1") << "calendarPrevious" << QDate(2025, 5, 1);
}

void TestCalendarScreen::addButtonPresetsTheSelectedDay() {
    QFETCH(QString, tap);
    QFETCH(QDate, preset);
    start();
    openCalendar();
    if (!tap.isEmpty()) QVERIFY(ui_->clickWhenSettled(tap));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("calendarAdd")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("taskFormSheet")));
    const QDateTime due = ui_->popup(QStringLiteral("taskFormSheet"))->property("presetDueAt").toDateTime();
    // The time is compared too: the preset is midnight of the day, so the first row expects 15
    // June 00:00 even though the fixture's time is 10:00.
    QCOMPARE(due, QDateTime(preset, QTime(0, 0)));
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
}

void TestCalendarScreen::dayListOpensItsRecords_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    // Row names are built as due-kind-uuid, with kind 1 for a project, 2 for a milestone and 3 for
    // an invoice.
    QTest::newRow("project") << "due-1-" + testUuid(1) << "projectDetailScreen" << "projectUuid" << testUuid(1);
    QTest::newRow("milestone: its project") << "due-2-" + testUuid(2) << "projectDetailScreen" << "projectUuid"
                                            << testUuid(1);
    QTest::newRow("invoice") << "due-3-" + testUuid(3) << "invoiceFormScreen" << "invoiceUuid" << testUuid(3);
}

void TestCalendarScreen::dayListOpensItsRecords() {
    QFETCH(QString, row);
    QFETCH(QString, page);
    QFETCH(QString, property);
    QFETCH(QString, value);
    start({520, 1200});
    seed();
    openCalendar();
    // Checked before any tap on the 17th, so the dots come from the records and not from the
    // selection.
    QVERIFY(find(QStringLiteral("dot-17")));
    QVERIFY(!find(QStringLiteral("dot-16")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("day-17")));
    QTRY_VERIFY(find(QStringLiteral("calendarWorked")));
    QVERIFY(find(QStringLiteral("task-") + testUuid(4)));  // done, still listed
    QVERIFY(!find(QStringLiteral("calendarNoEvents")));
    QVERIFY(ui_->clickWhenSettled(row));
    waitForNavigator();
    // Three levels deep, so the record's page was pushed on top of the calendar and did not
    // replace it.
    QTRY_COMPARE(find(QStringLiteral("navigator"))->property("depth").toInt(), 3);
    QCOMPARE(top()->objectName(), page);
    QCOMPARE(top()->property(qPrintable(property)).toString(), value);
}

void TestCalendarScreen::languageSwitchShowsTheCurrentGregorianMonth() {
    start({520, 900}, QStringLiteral("fa"));
    openCalendar();
    QCOMPARE(model()->monthLabel(), QStringLiteral("خرداد ۱۴۰۴"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("calendarNext")));
    // Months are numbered in the calendar of the language: Khordad is 3, so the next one is 4.
    QTRY_COMPARE(model()->month(), 4);
    QVERIFY(find(QStringLiteral("calendarNoEvents")));
    Localization::instance().setLanguage(QStringLiteral("en"));
    QTRY_COMPARE(model()->monthLabel(), Formats::monthName(6, false) + QStringLiteral(" 2025"));
    // The label alone would not prove a return to today. The month on show began on 22 June 2025,
    // so converting its first day would also give June; only the selected day tells the two apart.
    QCOMPARE(model()->selected(), kToday);
    QVERIFY(find(QStringLiteral("day-30")));
    // Khordad has 31 days and June 30, so a missing day-31 shows that the grid was rebuilt for the
    // Gregorian month.
    QVERIFY(!find(QStringLiteral("day-31")));
}

// The sizes vary one dimension at a time: 1280 against 760 at height 800 flips sideBySide, and 800
// against 540 at width 760 flips oneScroll.
void TestCalendarScreen::layouts_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("sideBySide");
    QTest::addColumn<bool>("oneScroll");
    QTest::newRow("wide") << QSize(1280, 800) << true << false;
    QTest::newRow("narrow and tall") << QSize(420, 900) << false << false;
    QTest::newRow("medium and tall") << QSize(760, 800) << false << false;
    QTest::newRow("short and wide") << QSize(760, 540) << false << true;
}

void TestCalendarScreen::layouts() {
    QFETCH(QSize, size);
    QFETCH(bool, sideBySide);
    QFETCH(bool, oneScroll);
    start(size);
    openCalendar();
    QQuickItem* page = find(QStringLiteral("calendarScreen"));
    QCOMPARE(page->property("sideBySide").toBool(), sideBySide);
    QCOMPARE(find(QStringLiteral("calendarContent"))->property("interactive").toBool(), oneScroll);
    QCOMPARE(find(QStringLiteral("calendarDayTitle")) != nullptr, sideBySide);
    // The grid keeps square cells, at most 480 wide together.
    QQuickItem* cell = find(QStringLiteral("day-1"));
    QVERIFY(cell);
    QCOMPARE(cell->width(), cell->height());
    // Seven columns within 480 allow about 68 per cell; an uncapped seventh of the 1280 window
    // would be over 182.
    QVERIFY(cell->width() * 7 <= 480);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("calendarAdd")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("taskFormSheet")));
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
}

void TestCalendarScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_CALENDAR_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_CALENDAR_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        ReferenceServer server;
        if (!server.isRunning()) QSKIP("reference server not built");
        Localization::instance().setLanguage(lang);
        auto store = std::make_unique<TempStore>(false);
        ui_ = std::make_unique<uitest::ScreenHarness>();
        QVERIFY(ui_->startDemo(*store, server));
        ui_->window()->resize(520, 900);
        openCalendar();
        // The busiest day of the month, so the list has something to show.
        CalendarModel* m = model();
        int busiest = 1;
        // Starting below zero lets the first cell win even with no events. The strict comparison
        // keeps the earlier day on a tie: counts of 2, 5, 5 pick the second.
        qsizetype most = -1;
        for (const QVariant& v : m->cells()) {
            const QVariantMap c = v.toMap();
            // events() follows the selection, so each day has to be selected to be counted. The
            // loop ends on the last cell, hence the selectDay(busiest) after it.
            m->selectDay(c.value(QStringLiteral("day")).toInt());
            const qsizetype n = m->events().size();
            if (n > most) {
                most = n;
                busiest = c.value(QStringLiteral("day")).toInt();
            }
        }
        m->selectDay(busiest);
        for (const bool dark : {false, true}) {
            app().themeMode().setByName(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QList<std::pair<QString, QSize>> sizes{{QStringLiteral("narrow"), QSize(420, 900)},
                                                         {QStringLiteral("wide"), QSize(1280, 860)},
                                                         {QStringLiteral("short"), QSize(760, 540)}};
            for (const auto& [label, size] : sizes) {
                ui_->window()->resize(size);
                // Resizing takes effect later, so wait for the content to follow. Consecutive
                // sizes differ in width, so the previous size can't satisfy this check.
                QTRY_COMPARE(ui_->window()->contentItem()->width(), double(size.width()));
                QTest::qWait(300);
                // Gives twelve files in a full run, such as calendar-wide-dark-fa.png. The
                // arguments are filled in by one call, so a percent sign in the folder name is not
                // taken for a placeholder.
                QVERIFY(ui_->window()->grabWindow().save(
                    QStringLiteral("%1/calendar-%2-%3-%4.png")
                        .arg(dir, label, dark ? QStringLiteral("dark") : QStringLiteral("light"), lang)));
            }
        }
        // Back to light, so that dark does not carry over into the next language's start.
        app().themeMode().setByName(QStringLiteral("light"));
        // Teardown waits for a running sync to end, since the store and the server both go away at
        // the end of this pass.
        QTRY_VERIFY_WITH_TIMEOUT(!app().sync().syncing(), 30000);
        ui_.reset();
        store.reset();
    }
}

QTEST_MAIN(TestCalendarScreen)
#include "tst_calendar_screen.moc"
