// The tasks tab in the real program, offscreen, driven by mouse and keys through objectNames:
// the three views, a card dragged across the board, the board's auto-scroll in right-to-left,
// a tile swiped away and brought back. Every QML warning fails the test. With
// ZELVANT_TASKS_SHOTS=<dir> (run under xvfb-run) `screenshots` writes the three views in fa and
// en, light and dark, narrow and wide, and the exported PDF and CSV.
#include "app_context.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "pdf/pdf_kit.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "task_export.h"
#include "task_filter.h"
#include "tasks_model.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "ui_context.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Sunday 15 June 2025, 12:00.
const QDate kToday(2025, 6, 15);
const qint64 kNow = QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch();

// Midnight unless an hour is given: at(-2) is 13 June 00:00 and at(0, 17) is today at 17:00.
QDateTime at(int dayOffset, int hour = 0) {
    return QDateTime(kToday.addDays(dayOffset), QTime(hour, 0));
}

// Builds a task without saving it. All of them are created ten days before today, on 5 June, and
// have no due date until a test sets one.
TaskItem task(int n, const QString& title, TaskStatus status = TaskStatus::todo,
              TaskPriority priority = TaskPriority::medium) {
    TaskItem t(testUuid(n));
    t.title = title;
    t.status = status;
    t.priority = priority;
    t.createdAt = at(-10);
    return t;
}

}  // namespace

class TestTasksScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase({"js"}); }
    void init() {
        uitest::qmlProblems().clear();
        fx_ = std::make_unique<CoreFixture>(kNow, false);
    }
    void cleanup() {
        ui_.reset();
        fx_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void emptyThenTheViews();
    void searchAndFilterEmptyStates();
    void dragACardFromTodoToDoing_data();
    void dragACardFromTodoToDoing();
    void escapeCancelsABoardDrag();
    void holdLetGoInPlace_data();
    void holdLetGoInPlace();
    void boardAutoScrollsTowardTheEndInRightToLeft();
    void swipeATileAndUndo();
    void rowsAlignWithTheSearchRow_data();
    void rowsAlignWithTheSearchRow();
    void keysOpenAndDeleteATask();
    void statusMenuAndCheckbox();
    void screenshots();

private:
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 900});
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    QObject* popup(const QString& name) const { return ui_->popup(name); }
    QQuickWindow* window() const { return ui_->window(); }
    void seedViews();
    // The board in en at a wide size, seeded, once the first todo card is laid out.
    QQuickItem* openBoard();
    // The hold starts on the card's child of that name (the title unless given).
    void longPressDrag(QQuickItem* card, QPointF to, int steps = 10,
                       const QString& grip = QStringLiteral("taskTitle"));
    void swipeToStart(QQuickItem* card);

    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

// Leaves the program signed in, on the tasks tab, in the Today view and with no tasks. The home
// shell's background work is switched off before the sign-in, so it cannot change the data or open
// a question over the screen.
void TestTasksScreen::start(const QString& language, QSize size) {
    Localization::instance().setLanguage(language);
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startRoot(fx_->store()));
    auto& hooks = app().homeShell().hooks();
    hooks.sync = [] {};
    hooks.refreshProfile = [] {};
    hooks.forgottenTimerCheck = [] {};
    hooks.materialiseLedger = [] {};
    hooks.maybeAskForReminders = [] {};
    window()->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QTRY_COMPARE(window()->contentItem()->width(), qreal(size.width()));
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    // Start-up reads the remembered language and the profile brings its own: the test's wins.
    Localization::instance().setLanguage(language);
    // Set explicitly and before the tab is opened, since the chosen view is remembered apart from
    // the screen and does not fall back to Today when the tab is entered.
    app().tasksView().setView(TasksViewController::Today);
    app().homeTab().setTab(2);
    QTRY_VERIFY(find(QStringLiteral("tasksScreen")));
}

void TestTasksScreen::seedViews() {
    Client sara(testUuid(60));
    sara.name = QStringLiteral("Sara");
    clientsRepoProvider().save(sara);
    Project p(testUuid(50));
    p.title = QStringLiteral("Bakery site");
    p.clientUuid = sara.uuid;
    projectsRepoProvider().save(p);
    TaskItem late =
        task(1, QStringLiteral("Send the invoice"), TaskStatus::todo, TaskPriority::urgent);
    late.dueAt = at(-2);
    late.projectUuid = p.uuid;
    TaskItem today =
        task(2, QStringLiteral("Logo sketches"), TaskStatus::doing, TaskPriority::high);
    today.dueAt = at(0, 17);
    today.projectUuid = p.uuid;
    today.estimateMinutes = 120;
    today.checklist = {{QStringLiteral("three ideas"), true}, {QStringLiteral("colours"), false}};
    TaskItem soon = task(3, QStringLiteral("Call the printer"), TaskStatus::blocked);
    soon.dueAt = at(2);
    soon.repeat = TaskRepeat::weekly;
    TaskItem undated =
        task(4, QStringLiteral("Read about kerning"), TaskStatus::todo, TaskPriority::low);
    TaskItem done = task(5, QStringLiteral("Buy a domain"), TaskStatus::done);
    done.doneAt = at(0, 9);
    done.projectUuid = p.uuid;
    for (const TaskItem& t : {late, today, soon, undated, done}) tasksRepoProvider().save(t);
    TimeEntry e(testUuid(70));
    e.projectUuid = p.uuid;
    e.taskUuid = today.uuid;
    e.durationSeconds = 45 * 60;
    timeEntriesRepoProvider().save(e);
}

// Presses on the card's title, holds past the long-press time, then moves in steps to `to`
// (scene); the caller releases. The title, since the card's centre may fall on its status chip.
QQuickItem* TestTasksScreen::openBoard() {
    start(QStringLiteral("en"), {1280, 860});
    seedViews();
    app().tasksView().setView(TasksViewController::Board);
    const QString card = QStringLiteral("taskCard-") + testUuid(1);
    if (!QTest::qWaitFor([&] { return find(card) && find(card)->width() > 0; })) return nullptr;
    if (!ui_->waitSettled(find(card))) return nullptr;
    return find(card);
}

void TestTasksScreen::longPressDrag(QQuickItem* card, QPointF to, int steps, const QString& grip) {
    QQuickItem* title = uitest::findItem(card, grip);
    QVERIFY(title);
    const QPointF from =
        title->mapToScene(QPointF(qMin(title->width(), qreal(60)) / 2, title->height() / 2));
    QTest::mousePress(window(), Qt::LeftButton, {}, from.toPoint());
    QTest::qWait(700);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(window(), (from + (to - from) * i / steps).toPoint(), 20);
}

void TestTasksScreen::swipeToStart(QQuickItem* card) {
    const bool rtl = Localization::instance().isRtl();
    const qreal y = card->height() / 2;
    const qreal from = rtl ? 12 : card->width() - 12;
    const qreal to = rtl ? card->width() - 4 : 4;
    const QPoint start = card->mapToScene(QPointF(from, y)).toPoint();
    QTest::mousePress(window(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 12; ++step) {
        const qreal x = from + (to - from) * step / 12;
        QTest::mouseMove(window(), card->mapToScene(QPointF(x, y)).toPoint(), 16);
    }
    QTest::mouseRelease(window(), Qt::LeftButton, {}, card->mapToScene(QPointF(to, y)).toPoint(),
                        16);
}

void TestTasksScreen::emptyThenTheViews() {
    start();
    QVERIFY(find(QStringLiteral("tasksEmpty")));
    QVERIFY(!find(QStringLiteral("taskFilterBar")));
    seedViews();
    QTRY_VERIFY(!find(QStringLiteral("tasksEmpty")));
    QTRY_VERIFY(find(QStringLiteral("task-") + testUuid(1)));
    QVERIFY(find(QStringLiteral("tasksSection-header-overdue")));
    QVERIFY(find(QStringLiteral("tasksSection-header-done")));
    QVERIFY(!find(QStringLiteral("tasksStats")));

    QVERIFY(ui_->clickWhenSettled(QStringLiteral("sheetTab_2")));
    QTRY_COMPARE(int(app().tasksView().view()), int(TasksViewController::All));
    QTRY_VERIFY(find(QStringLiteral("tasksStats")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("sheetTab_1")));
    QTRY_VERIFY(find(QStringLiteral("taskBoard")));
    QTRY_VERIFY(find(QStringLiteral("taskCard-") + testUuid(2)));
    QCOMPARE(find(QStringLiteral("taskColumnCount-todo"))->property("text").toString(),
             QStringLiteral("2"));
    // The view belongs to the run: leaving the tab keeps it.
    app().homeTab().setTab(0);
    app().homeTab().setTab(2);
    QCOMPARE(int(app().tasksView().view()), int(TasksViewController::Board));
}

void TestTasksScreen::searchAndFilterEmptyStates() {
    start();
    seedViews();
    QTRY_VERIFY(find(QStringLiteral("tasksSearch")));
    app().tasksView().setView(TasksViewController::All);
    auto* input = find(QStringLiteral("tasksSearch"))->property("input").value<QQuickItem*>();
    input->forceActiveFocus();
    ui_->typeText(QStringLiteral("kerning"));
    QTRY_VERIFY(find(QStringLiteral("task-") + testUuid(4)));
    QTRY_VERIFY(!find(QStringLiteral("task-") + testUuid(1)));
    ui_->typeText(QStringLiteral("zzz"));
    QTRY_VERIFY(find(QStringLiteral("tasksNoMatch")));
    QVERIFY(!find(QStringLiteral("taskFilterBar")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("emptyStateAction")));
    QTRY_VERIFY(find(QStringLiteral("task-") + testUuid(1)));

    // A filter that keeps nothing: its own empty state, whose action clears the filter.
    ui().taskFilter().setCustomEnd(kToday.addDays(100));
    QTRY_VERIFY(find(QStringLiteral("tasksFilterNoMatch")));
    QCOMPARE(find(QStringLiteral("filterCount"))->property("text").toString(), QStringLiteral("1"));
    ui_->click(uitest::findItem(find(QStringLiteral("tasksFilterNoMatch")),
                                QStringLiteral("emptyStateAction")));
    QTRY_VERIFY(find(QStringLiteral("task-") + testUuid(1)));
    QCOMPARE(ui().taskFilter().activeCount(), 0);
}

void TestTasksScreen::dragACardFromTodoToDoing_data() {
    QTest::addColumn<QString>("grip");
    QTest::newRow("held on its title") << QStringLiteral("taskTitle");
    // The card's own controls take the press; the hold still picks the card up, and the
    // release after the drag is no tap on them.
    QTest::newRow("held on its checkbox") << QStringLiteral("taskCheck-") + testUuid(1);
    QTest::newRow("held on its status chip") << QStringLiteral("taskStatusMenu-") + testUuid(1);
}

void TestTasksScreen::dragACardFromTodoToDoing() {
    QFETCH(QString, grip);
    const QString card = QStringLiteral("taskCard-") + testUuid(1);
    QVERIFY(openBoard());
    QQuickItem* doing = find(QStringLiteral("taskColumn-doing"));
    QVERIFY(doing);
    const QPointF target = doing->mapToScene(QPointF(doing->width() / 2, 200));
    longPressDrag(find(card), target, 10, grip);
    // In flight: the copy follows, the card waits faded, the column under the pointer lights up.
    QTRY_VERIFY(find(QStringLiteral("taskDragImage")));
    QCOMPARE(find(card)->parentItem()->opacity(), 0.3);
    QVERIFY(doing->property("color").value<QColor>() !=
            find(QStringLiteral("taskColumn-todo"))->property("color").value<QColor>());
    QTest::mouseRelease(window(), Qt::LeftButton, {}, target.toPoint(), 20);
    QTRY_COMPARE(tasksRepoProvider().byUuid(testUuid(1))->status, TaskStatus::doing);
    QTRY_VERIFY(!find(QStringLiteral("taskDragImage")));
    QVERIFY(!popup(QStringLiteral("taskFormSheet")));
    QTest::qWait(50);
    QCOMPARE(tasksRepoProvider().byUuid(testUuid(1))->status, TaskStatus::doing);
    QVERIFY(!find(QStringLiteral("taskStatus-todo")));  // the chip's menu stayed shut
}

// Escape in flight puts the card back: no status change, and the shell stays on the tasks tab
// (Escape used to go back to the dashboard under the carried card).
void TestTasksScreen::escapeCancelsABoardDrag() {
    const QString card = QStringLiteral("taskCard-") + testUuid(1);
    QVERIFY(openBoard());
    const int tab = app().homeTab().tab();
    QQuickItem* doing = find(QStringLiteral("taskColumn-doing"));
    QVERIFY(doing);
    const QPointF target = doing->mapToScene(QPointF(doing->width() / 2, 200));
    longPressDrag(find(card), target, 10, QStringLiteral("taskTitle"));
    QTRY_VERIFY(find(QStringLiteral("taskDragImage")));
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!find(QStringLiteral("taskDragImage")));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, target.toPoint(), 20);
    QTest::qWait(50);
    QCOMPARE(tasksRepoProvider().byUuid(testUuid(1))->status, TaskStatus::todo);
    QCOMPARE(app().homeTab().tab(), tab);
    QVERIFY(find(card));
}

// Picked up by a hold and let go without moving: the card stays as it was, whether the hold
// began on the card or on one of its controls.
void TestTasksScreen::holdLetGoInPlace_data() {
    QTest::addColumn<QString>("grip");
    QTest::newRow("on its title") << QStringLiteral("taskTitle");
    QTest::newRow("on its checkbox") << QStringLiteral("taskCheck-") + testUuid(1);
}

void TestTasksScreen::holdLetGoInPlace() {
    QFETCH(QString, grip);
    QQuickItem* card = openBoard();
    QVERIFY(card);
    QQuickItem* check = uitest::findItem(card, grip);
    QVERIFY(check);
    const QPoint at = check->mapToScene(QPointF(check->width() / 2, check->height() / 2)).toPoint();
    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("taskDragImage")), 2000);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at, 20);
    QTRY_VERIFY(!find(QStringLiteral("taskDragImage")));
    QTest::qWait(50);
    QCOMPARE(tasksRepoProvider().byUuid(testUuid(1))->status, TaskStatus::todo);
    QVERIFY(!tasksRepoProvider().byUuid(testUuid(1))->doneAt);
    QVERIFY(!popup(QStringLiteral("taskFormSheet")));  // the release was no tap either
}

void TestTasksScreen::boardAutoScrollsTowardTheEndInRightToLeft() {
    start(QStringLiteral("fa"), {520, 900});
    seedViews();
    app().tasksView().setView(TasksViewController::Board);
    const QString card = QStringLiteral("taskCard-") + testUuid(1);
    QTRY_VERIFY(find(card) && find(card)->width() > 0);
    QQuickItem* flick = find(QStringLiteral("taskBoardFlick"));
    QVERIFY(flick);
    // Right to left, the row starts at its right end (measured once the board has its width).
    const auto extentNow = [flick] {
        return flick->property("contentWidth").toReal() - flick->width();
    };
    QTRY_VERIFY(flick->width() > 0 && extentNow() > 0 &&
                qAbs(flick->property("contentX").toReal() - extentNow()) < 0.5);
    const qreal extent = extentNow();
    // … with the first column wholly on show there, in the right half.
    QQuickItem* todo = find(QStringLiteral("taskColumn-todo"));
    const qreal todoLeft = todo->mapToItem(flick, QPointF(0, 0)).x();
    const qreal todoRight = todo->mapToItem(flick, QPointF(todo->width(), 0)).x();
    QVERIFY2(todoLeft >= 0 && todoRight <= flick->width() && todoRight > flick->width() / 2,
             qPrintable(QStringLiteral("todo column at %1..%2 in a board %3 wide")
                            .arg(todoLeft)
                            .arg(todoRight)
                            .arg(flick->width())));
    QQuickItem* board = find(QStringLiteral("taskBoard"));
    const QPointF leftEdge = board->mapToScene(QPointF(20, 300));
    longPressDrag(find(card), leftEdge, 6);
    QTRY_VERIFY(flick->property("contentX").toReal() < extent - 100);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, leftEdge.toPoint(), 20);
    QTRY_VERIFY(!find(QStringLiteral("taskDragImage")));
}

void TestTasksScreen::swipeATileAndUndo() {
    start(QStringLiteral("fa"));
    seedViews();
    const QString name = QStringLiteral("task-") + testUuid(4);
    QTRY_VERIFY(find(name) && find(name)->width() > 0);
    QVERIFY(ui_->waitSettled(find(name)));
    swipeToStart(find(name));
    QTRY_VERIFY(popup(QStringLiteral("confirmDialog")));
    QVERIFY(find(QStringLiteral("taskDeleteBehind")));
    QCOMPARE(tasksRepoProvider().count(), 5);
    ui_->click(find(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!find(name));
    QCOMPARE(tasksRepoProvider().count(), 4);
    SnackHost* host = &ui().snackHost();
    QTRY_VERIFY(host->showing());
    QVERIFY(!popup(QStringLiteral("confirmDialog")));
    QTRY_VERIFY(find(QStringLiteral("toastAction")));
    QTRY_COMPARE(host->toast()->opacity(), 1.0);
    ui_->click(find(QStringLiteral("toastAction")));
    QTRY_VERIFY(find(name));
    QCOMPARE(tasksRepoProvider().byUuid(testUuid(4))->title, QStringLiteral("Read about kerning"));
}

void TestTasksScreen::rowsAlignWithTheSearchRow_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("view");
    for (const char* language : {"fa", "en"})
        for (int width : {520, 1500})
            for (int view : {int(TasksViewController::Today), int(TasksViewController::All)})
                QTest::addRow("%s-%d-view%d", language, width, view)
                    << QString::fromLatin1(language) << width << view;
}

// The rows share the search field's column, edge for edge, in both directions (a list's own
// side margins are not mirrored and once put the rows off the column in wide windows).
void TestTasksScreen::rowsAlignWithTheSearchRow() {
    QFETCH(QString, language);
    QFETCH(int, width);
    QFETCH(int, view);
    start(language, {width, 900});
    seedViews();
    app().tasksView().setView(TasksViewController::TasksView(view));
    const QString name = QStringLiteral("task-") + testUuid(4);
    QTRY_VERIFY(find(name) && find(name)->width() > 0);
    uitest::ScreenHarness::settle(find(name));
    const QRectF field = uitest::sceneRect(find(QStringLiteral("tasksSearchRow")));
    const QRectF row = uitest::sceneRect(find(name));
    QVERIFY2(qAbs(field.left() - row.left()) <= 1 && qAbs(field.right() - row.right()) <= 1,
             qPrintable(QStringLiteral("row %1 under a search row %2")
                            .arg(uitest::describe(row), uitest::describe(field))));
}

// A row that is not a task (the stats card) opens nothing; Enter opens the current task and Delete
// removes it through the question and the undo of a swipe.
void TestTasksScreen::keysOpenAndDeleteATask() {
    start();
    seedViews();
    app().tasksView().setView(TasksViewController::All);
    QTRY_VERIFY(find(QStringLiteral("task-") + testUuid(4)));
    QQuickItem* list = find(QStringLiteral("tasksList"));
    QVERIFY(list);
    list->forceActiveFocus();
    QTRY_VERIFY(list->hasActiveFocus());
    // The all view opens with the stats card: Enter on it opens nothing.
    list->setProperty("currentIndex", 0);
    ui_->key(Qt::Key_Return);
    QVERIFY(!popup(QStringLiteral("taskFormSheet")));
    ui_->key(Qt::Key_Down);
    QQuickItem* current = list->property("currentItem").value<QQuickItem*>();
    QVERIFY(current);
    const QString uuid = current->property("uuid").toString();
    QVERIFY(tasksRepoProvider().byUuid(uuid));
    ui_->key(Qt::Key_Return);
    QTRY_VERIFY(popup(QStringLiteral("taskFormSheet")));
    QCOMPARE(popup(QStringLiteral("taskFormSheet"))->property("taskUuid").toString(), uuid);
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!popup(QStringLiteral("taskFormSheet")));

    list->forceActiveFocus();
    QTRY_VERIFY(list->hasActiveFocus());
    ui_->key(Qt::Key_Delete);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    QTRY_VERIFY(!tasksRepoProvider().byUuid(uuid));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("toastAction")));
    QTRY_VERIFY(tasksRepoProvider().byUuid(uuid));
}

void TestTasksScreen::statusMenuAndCheckbox() {
    start();
    seedViews();
    const QString menu = QStringLiteral("taskStatusMenu-") + testUuid(4);
    QVERIFY(ui_->clickWhenSettled(menu));
    QTRY_VERIFY(find(QStringLiteral("taskStatus-blocked")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskStatus-blocked")));
    QTRY_COMPARE(tasksRepoProvider().byUuid(testUuid(4))->status, TaskStatus::blocked);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskCheck-") + testUuid(4)));
    QTRY_COMPARE(tasksRepoProvider().byUuid(testUuid(4))->status, TaskStatus::done);
    QVERIFY(tasksRepoProvider().byUuid(testUuid(4))->doneAt);
    // Done today: in the done section now.
    QTRY_VERIFY(find(QStringLiteral("taskCheck-") + testUuid(4)));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskCheck-") + testUuid(4)));
    QTRY_COMPARE(tasksRepoProvider().byUuid(testUuid(4))->status, TaskStatus::todo);
    QVERIFY(!tasksRepoProvider().byUuid(testUuid(4))->doneAt);
}

void TestTasksScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_TASKS_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_TASKS_SHOTS to a folder to write screenshots");
    QDir().mkpath(dir);
    start(QStringLiteral("fa"), {1280, 860});
    seedViews();
    const auto shot = [&](const QString& name) {
        QTest::qWait(350);
        QVERIFY(window()->grabWindow().save(dir + u'/' + name + QStringLiteral(".png")));
    };
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        Localization::instance().setLanguage(lang);
        for (const QString& theme : {QStringLiteral("light"), QStringLiteral("dark")}) {
            app().themeMode().setByName(theme);
            for (const auto& [size, w, h] :
                 {std::tuple{"wide", 1280, 860}, std::tuple{"narrow", 520, 900}}) {
                window()->resize(w, h);
                app().homeTab().setTab(2);
                const char* views[] = {"today", "board", "all"};
                for (int v = 0; v < 3; ++v) {
                    app().tasksView().setView(TasksViewController::TasksView(v));
                    QTRY_VERIFY(find(QStringLiteral("tasksScreen")));
                    shot(QStringLiteral("%1-%2-%3-%4")
                             .arg(QString::fromLatin1(views[v]), QString::fromLatin1(size), theme,
                                  lang));
                }
            }
        }
        // The documents as exported, with every task.
        TasksModel model;
        for (const auto& [choice, name] :
             {std::pair{TaskDoneChoice::all, "all"}, std::pair{TaskDoneChoice::done, "done"}}) {
            const TaskExport::Contents c = model.exportContents(choice);
            TaskExport::document(c, PdfKit::load(lang == QLatin1String("fa"), lang))
                .save(dir +
                      QStringLiteral("/tasks-%1-%2.pdf").arg(QString::fromLatin1(name), lang));
            QFile csv(dir +
                      QStringLiteral("/tasks-%1-%2.csv").arg(QString::fromLatin1(name), lang));
            QVERIFY(csv.open(QIODevice::WriteOnly));
            csv.write(CsvKit::bytes(CsvKit::encode({TaskExport::csvSection(c)})));
        }
        // A filter that keeps nothing: the header and the empty line only.
        ui().taskFilter().setCustomEnd(kToday.addDays(400));
        TaskExport::document(model.exportContents(TaskDoneChoice::all),
                             PdfKit::load(lang == QLatin1String("fa"), lang))
            .save(dir + QStringLiteral("/tasks-empty-%1.pdf").arg(lang));
        ui().taskFilter().clear();
    }
    app().themeMode().setByName(QStringLiteral("light"));
}

QTEST_MAIN(TestTasksScreen)
#include "tst_tasks_screen.moc"
