// The tasks tab's rules over a real store with the clock stood still: the search, the today and
// all views, the board's columns, the export, the task filter and the one status change.
#include "models/client.h"
#include "models/project.h"
#include "pdf/pdf_kit.h"
#include "repos/repos.h"
#include "task_actions.h"
#include "task_board_rules.h"
#include "task_day.h"
#include "task_export.h"
#include "task_filter.h"
#include "task_tile_model.h"
#include "task_vocabulary.h"
#include "tasks_model.h"
#include "test_support.h"
#include "ui_context.h"
#include "utils/formats.h"
#include "utils/haptics.h"
#include "utils/localization.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <optional>

namespace {

// Sunday 15 June 2025, 18:00 local time.
const QDate kToday(2025, 6, 15);
// Built in the machine's local zone, as at() builds its values, so the day offsets line up with
// the stopped clock wherever the tests run. at(0, 18) is this same moment.
const qint64 kNow = QDateTime(kToday, QTime(18, 0)).toMSecsSinceEpoch();

// Counts calendar days from kToday, not blocks of 24 hours, so a clock change in between does not
// shift the hour. Without an hour it gives the start of that day.
QDateTime at(int dayOffset, int hour = 0, int minute = 0) {
    return QDateTime(kToday.addDays(dayOffset), QTime(hour, minute));
}

// n decides the uuid, so it must differ between the tasks of one test; saving the same uuid again
// updates the task. Creation lies 30 days back to keep the creation date out of today wherever it
// serves as a fallback.
TaskItem task(int n, const QString& title, TaskStatus status = TaskStatus::todo,
              TaskPriority priority = TaskPriority::medium) {
    TaskItem t(testUuid(n));
    t.title = title;
    t.status = status;
    t.priority = priority;
    t.createdAt = at(-30);
    return t;
}

void save(const TaskItem& t) { tasksRepoProvider().save(t); }

// The rows as a reader sees them: "#header" for a section, "[stats]", or the task's title.
QStringList layout(const TasksModel& m) {
    QStringList out;
    // Held for the whole loop, so that what find() returns stays valid while the rows are read.
    const auto tasks = tasksRepoProvider().items();
    for (int r = 0; r < m.rowCount(); ++r) {
        const QModelIndex i = m.index(r);
        // A kind other than header and stats is taken for a task row. Its uuid must be in the
        // store, because the result of find() is used directly.
        const QString kind = m.data(i, TasksModel::KindRole).toString();
        if (kind == QLatin1String("header"))
            out << QStringLiteral("#") + m.data(i, TasksModel::HeaderTextRole).toString();
        else if (kind == QLatin1String("stats"))
            out << QStringLiteral("[stats]");
        else
            out << tasks->find(m.uuidAt(r))->title;
    }
    return out;
}

// Only borrows the tasks: the list they point into must outlive this call.
QStringList titles(const std::vector<const TaskItem*>& ts) {
    QStringList out;
    for (const TaskItem* t : ts) out << t->title;
    return out;
}

}  // namespace

// QTest calls init() before and cleanup() after each test, and for a table also around each row,
// so a row starts with a new store and the clock back at kNow. Language, filter and haptics
// backend are reached through globals and are therefore reset by hand.
class TestTasksModel : public QObject {
    Q_OBJECT

private slots:
    // Fixes digits and separators for the whole class, so that expected texts do not depend on the
    // machine's locale. cleanupTestCase() gives the override back.
    void initTestCase() { Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    void init() {
        // The fixture is created and wired before anything below touches the filter or a test
        // touches the repos.
        fx_.emplace(kNow);
        fx_->wire();
        // Needed for each test, not once: tileValues() leaves the language on fa, and the English
        // headers and labels expected elsewhere would then fail.
        Localization::instance().setLanguage(QStringLiteral("en"));
        ui().taskFilter().clear();
        pulses_.clear();
        // Records pulses in place of a real device. They are kept as int so that whole lists can
        // be compared in order.
        Haptics::setBackend([this](Haptics::Pulse p) { pulses_ << int(p); });
    }
    void cleanup() {
        // The backend captures this test object, so it is taken out again. The filter is cleared
        // while the fixture still exists; the fixture goes last.
        Haptics::setBackend({});
        ui().taskFilter().clear();
        fx_.reset();
    }

    void searchLooksAtSixTexts_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("title") << "logo" << true;
        QTest::newRow("note") << "vector" << true;
        QTest::newRow("project title") << "bakery" << true;
        QTest::newRow("checklist only") << "kerning" << true;
        QTest::newRow("status label") << "blocked" << true;
        QTest::newRow("priority label") << "urgent" << true;
        // logo occurs only in the title and kerning only in the checklist, so each term must match
        // somewhere, but not all in one text.
        QTest::newRow("two terms over two fields") << "logo kerning" << true;
        QTest::newRow("nothing") << "invoice" << false;
    }
    void searchLooksAtSixTexts() {
        QFETCH(QString, query);
        QFETCH(bool, found);
        Project p(testUuid(50));
        p.title = QStringLiteral("Bakery site");
        projectsRepoProvider().save(p);
        // Blocked and urgent are set so that their labels can be searched. The second task keeps
        // the default status and priority and has no project, so none of the queries finds it.
        TaskItem t = task(1, QStringLiteral("Logo draft"), TaskStatus::blocked, TaskPriority::urgent);
        t.note = QStringLiteral("in vector form");
        t.projectUuid = p.uuid;
        t.checklist = {{QStringLiteral("fix kerning"), false}};
        save(t);
        save(task(2, QStringLiteral("Other")));

        TasksModel m;
        QAbstractItemModelTester tester(&m);
        m.setView(TasksModel::All);
        m.setSearchText(query);
        QCOMPARE(layout(m).contains(QStringLiteral("Logo draft")), found);
        // The flag is about the whole list, so it may be set only when the second task fails to
        // match too. None of the queries is part of "Other", which leaves invoice as the one row
        // that expects true.
        QCOMPARE(m.searchNoMatch(), !found && !QStringLiteral("Other").contains(query, Qt::CaseInsensitive));
        // The static rule agrees with the cached one.
        QCOMPARE(titles(TasksModel::searched(tasksRepoProvider().items()->items(), query))
                     .contains(QStringLiteral("Logo draft")), found);
    }

    // The search texts are kept between lists; a changed task, or a renamed project, is found by
    // its new texts and no longer by the old ones, while its unchanged neighbours stay found.
    void searchFollowsEditsAfterTheFirstSearch_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("title") << "title" << "logo" << "poster";
        QTest::newRow("note") << "note" << "vector" << "raster";
        QTest::newRow("checklist") << "checklist" << "kerning" << "margins";
        QTest::newRow("status") << "status" << "blocked" << "doing";
        QTest::newRow("priority") << "priority" << "urgent" << "low";
        QTest::newRow("another project") << "project" << "bakery" << "florist";
        QTest::newRow("project renamed") << "rename" << "bakery" << "cafe";
    }
    void searchFollowsEditsAfterTheFirstSearch() {
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(QString, after);
        Project bakery(testUuid(50)), florist(testUuid(51));
        bakery.title = QStringLiteral("Bakery site");
        florist.title = QStringLiteral("Florist shop");
        projectsRepoProvider().save(bakery);
        projectsRepoProvider().save(florist);
        TaskItem t = task(1, QStringLiteral("Logo draft"), TaskStatus::blocked, TaskPriority::urgent);
        t.note = QStringLiteral("in vector form");
        t.projectUuid = bakery.uuid;
        t.checklist = {{QStringLiteral("fix kerning"), false}};
        save(t);
        save(task(2, QStringLiteral("Other")));

        TasksModel m;
        m.setView(TasksModel::All);
        // This first search makes the model build its texts. Without it the later searches would
        // read the edited task afresh and prove nothing about kept texts.
        m.setSearchText(before);
        QCOMPARE(m.shownCount(), 1);

        if (field == QLatin1String("title")) t.title = QStringLiteral("Poster draft");
        if (field == QLatin1String("note")) t.note = QStringLiteral("in raster form");
        if (field == QLatin1String("checklist")) t.checklist = {{QStringLiteral("fix margins"), false}};
        if (field == QLatin1String("status")) t.status = TaskStatus::doing;
        if (field == QLatin1String("priority")) t.priority = TaskPriority::low;
        if (field == QLatin1String("project")) t.projectUuid = florist.uuid;
        // Only the project is saved here. The task's own record does not change, so its kept text
        // has to be renewed because of the project alone.
        if (field == QLatin1String("rename")) {
            bakery.title = QStringLiteral("Cafe site");
            projectsRepoProvider().save(bakery);
        } else {
            save(t);
        }
        // The same query as before the edit, so a drop from 1 to 0 comes from the changed data.
        // The new word must then find the task again.
        m.setSearchText(before);
        QCOMPARE(m.shownCount(), 0);
        m.setSearchText(after);
        QCOMPARE(m.shownCount(), 1);
        // The neighbour was never edited; its text must have survived the renewal of the other
        // one.
        m.setSearchText(QStringLiteral("other"));
        QCOMPARE(m.shownCount(), 1);
    }

    void todayViewSections() {
        TaskItem overdue = task(1, QStringLiteral("late"));
        overdue.dueAt = at(-1, 10);
        TaskItem nine = task(2, QStringLiteral("nine today"));
        nine.dueAt = at(0, 9);  // past at 18:00, yet not overdue until tomorrow
        // Due at 20:00, later than the nine o'clock task, yet expected above it: within a section
        // priority goes before due time.
        TaskItem urgentLater = task(3, QStringLiteral("urgent today"), TaskStatus::doing, TaskPriority::urgent);
        urgentLater.dueAt = at(0, 20);
        TaskItem undated = task(4, QStringLiteral("undated"));
        TaskItem doneYesterday = task(5, QStringLiteral("done yesterday"), TaskStatus::done);
        // One minute before today begins. This is enough to keep the task out of Done in the today
        // view, although it finished less than a day ago.
        doneYesterday.doneAt = at(-1, 23, 59);
        TaskItem doneMorning = task(6, QStringLiteral("done this morning"), TaskStatus::done);
        doneMorning.doneAt = at(0, 8);
        for (const TaskItem& t : {overdue, nine, urgentLater, undated, doneYesterday, doneMorning}) save(t);
        // Twelve upcoming tasks, one per day from tomorrow.
        for (int i = 0; i < 12; ++i) {
            // Numbers 20 to 31 keep clear of the uuids 1 to 6 used above. The first is due
            // tomorrow, the last in twelve days.
            TaskItem t = task(20 + i, QStringLiteral("up %1").arg(i + 1));
            t.dueAt = at(1 + i, 12);
            save(t);
        }

        // No view is set, so this also pins today as the view a new model starts with.
        TasksModel m;
        QAbstractItemModelTester tester(&m);
        QStringList expected{QStringLiteral("#Overdue"), QStringLiteral("late"),
                             QStringLiteral("#Today"), QStringLiteral("urgent today"),
                             QStringLiteral("nine today"), QStringLiteral("#Upcoming")};
        // The today view stops at ten upcoming tasks: up 11 and up 12 are saved but must not
        // appear.
        for (int i = 1; i <= 10; ++i) expected << QStringLiteral("up %1").arg(i);
        expected << QStringLiteral("#No date") << QStringLiteral("undated") << QStringLiteral("#Done")
                 << QStringLiteral("done this morning");
        QCOMPARE(layout(m), expected);

        // The all view shows every upcoming task and the stats card first.
        m.setView(TasksModel::All);
        const QStringList all = layout(m);
        QCOMPARE(all.first(), QStringLiteral("[stats]"));
        QVERIFY(all.contains(QStringLiteral("up 12")));
        // Done is the last section, so everything after its header belongs to it. The latest
        // finish comes first: today 08:00, then yesterday 23:59.
        QCOMPARE(all.mid(all.indexOf(QStringLiteral("#Done")) + 1),
                 (QStringList{QStringLiteral("done this morning"), QStringLiteral("done yesterday")}));
    }

    void waitUntilTheNextDay_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("untilMidnight");
        QTest::addColumn<qint64>("wait");
        // Typed qint64 so that products such as 6 * hour have the column's type; QTest rejects a
        // cell whose type differs from its column.
        const qint64 hour = 3600 * 1000;
        // Six hours are 21,600,000 ms, and the wait is cut to 3,600,000 ms.
        QTest::newRow("evening: the wait is capped at an hour")
            << QDateTime(kToday, QTime(18, 0)) << 6 * hour << hour;
        // Under an hour the wait is the exact remainder, here 30,000 ms.
        QTest::newRow("half a minute before") << QDateTime(kToday, QTime(23, 59, 30)) << qint64(30000) << qint64(30000);
        QTest::newRow("the last millisecond") << QDateTime(kToday, QTime(23, 59, 59, 999)) << qint64(1) << qint64(1);
        // Midnight already belongs to the new day, so the answer is the next midnight and never
        // zero. A zero wait would make a timer fire again at once.
        QTest::newRow("at midnight: a whole day") << QDateTime(kToday, QTime(0, 0)) << 24 * hour << hour;
        const QTimeZone berlin("Europe/Berlin");
        // The zone is missing on systems without time zone data; the two rows are then left out
        // rather than failing.
        if (berlin.isValid()) {
            // The clocks go forward that night: the day has 23 hours.
            QTest::newRow("a day of 23 hours")
                << QDateTime(QDate(2025, 3, 30), QTime(0, 0), berlin) << 23 * hour << hour;
            // The night's clock change comes after this midnight, so the distance is still one
            // full hour, just at the cap.
            QTest::newRow("the hour before such a midnight")
                << QDateTime(QDate(2025, 3, 29), QTime(23, 0), berlin) << hour << hour;
        }
    }
    void waitUntilTheNextDay() {
        QFETCH(QDateTime, now);
        QFETCH(qint64, untilMidnight);
        QFETCH(qint64, wait);
        // The first function gives the full distance, the second the capped one. Both take the
        // moment as an argument, so the stopped clock plays no part here.
        QCOMPARE(TaskDay::msToNextDay(now), untilMidnight);
        QCOMPARE(TaskDay::waitFrom(now), wait);
    }

    // The screen left open over midnight: this morning's task becomes overdue and tomorrow's
    // becomes today's, in the list and on the tile.
    void theDayTurningMovesTodayAndOverdue() {
        // The clock is moved before the tasks and models exist, so they are built for the last
        // half minute of the day.
        fx_->clock().set(QDateTime(kToday, QTime(23, 59, 30)).toMSecsSinceEpoch());
        TaskItem morning = task(1, QStringLiteral("due this morning"));
        morning.dueAt = at(0, 9);
        TaskItem tomorrow = task(2, QStringLiteral("due tomorrow"));
        tomorrow.dueAt = at(1, 9);
        save(morning);
        save(tomorrow);
        TaskDay* day = &ui().taskDay();
        day->check();  // the day the views are built for, whatever an earlier test left
        TasksModel m;
        QAbstractItemModelTester tester(&m);
        TaskTileModel tile;
        tile.setTaskUuid(morning.uuid);
        QCOMPARE(layout(m), (QStringList{QStringLiteral("#Today"), QStringLiteral("due this morning"),
                                         QStringLiteral("#Upcoming"), QStringLiteral("due tomorrow")}));
        QVERIFY(!tile.overdue());
        // 30,000 ms are left until midnight; the timer is armed 5 ms longer, so that it goes off
        // when the new day has begun.
        QCOMPARE(day->armedMs(), 30000 + 5);

        QSignalSpy turned(day, &TaskDay::turned);
        day->check();  // still the same day
        QVERIFY(turned.isEmpty());
        // 23:59:30 plus 31 seconds is 00:00:01 on the next day. The test clock does not drive the
        // real timer, so check() is called by hand.
        fx_->clock().advance(31000);
        day->check();  // what the timer does just after midnight
        // One signal for the turn. The list and the tile must both have followed it, as neither is
        // told anything by the test.
        QCOMPARE(turned.size(), 1);
        QCOMPARE(layout(m), (QStringList{QStringLiteral("#Overdue"), QStringLiteral("due this morning"),
                                         QStringLiteral("#Today"), QStringLiteral("due tomorrow")}));
        QVERIFY(tile.overdue());
        // Almost a whole day remains, so the hour's cap applies, again with 5 ms on top.
        QCOMPARE(day->armedMs(), 3600 * 1000 + 5);
    }

    void todayWithNothingToShowIsAFilterNoMatch() {
        TaskItem old = task(1, QStringLiteral("done long ago"), TaskStatus::done);
        old.doneAt = at(-5);
        save(old);
        TasksModel m;
        // Zero rows means that not even a section header is left when no task falls into the today
        // view.
        QCOMPARE(m.rowCount(), 0);
        // The store does hold a task and only the view hides it. No search text is set, so the
        // search must not be blamed; in the all view the task shows and the flag goes off.
        QVERIFY(m.filterNoMatch());
        QVERIFY(!m.searchNoMatch());
        m.setView(TasksModel::All);
        QVERIFY(!m.filterNoMatch());
    }

    void statsCountStatusesOverdueAndOpenPriorities() {
        TaskItem a = task(1, QStringLiteral("a"), TaskStatus::todo, TaskPriority::high);
        a.dueAt = at(-2);
        TaskItem b = task(2, QStringLiteral("b"), TaskStatus::todo, TaskPriority::high);
        TaskItem c = task(3, QStringLiteral("c"), TaskStatus::done, TaskPriority::urgent);
        // Points at the locals above, which outlive the call. Nothing is saved, since the function
        // works on the list it is given.
        const std::vector<const TaskItem*> list{&a, &b, &c};
        QStringList labels;
        for (const auto& p : TasksModel::stats(list, QColor(Qt::red))) labels << p.label;
        // Task a counts twice, as to do and as overdue. The finished urgent task adds to Done but
        // not to the priorities, and statuses or priorities with a count of zero get no label.
        QCOMPARE(labels, (QStringList{QStringLiteral("To do: 2"), QStringLiteral("Done: 1"),
                                      QStringLiteral("Overdue: 1"), QStringLiteral("High: 2")}));
    }

    void boardColumnsAndOrders() {
        TaskItem low = task(1, QStringLiteral("low"), TaskStatus::todo, TaskPriority::low);
        TaskItem urgent = task(2, QStringLiteral("urgent"), TaskStatus::todo, TaskPriority::urgent);
        TaskItem soon = task(3, QStringLiteral("medium soon"));
        soon.dueAt = at(1);
        TaskItem later = task(4, QStringLiteral("medium later"));
        later.dueAt = at(3);
        TaskItem undated = task(5, QStringLiteral("medium undated"));
        TaskItem d1 = task(6, QStringLiteral("done first"), TaskStatus::done);
        d1.doneAt = at(-3);
        TaskItem d2 = task(7, QStringLiteral("done created"), TaskStatus::done);  // finish = creation
        TaskItem d3 = task(8, QStringLiteral("done last"), TaskStatus::done);
        d3.doneAt = at(0, 1);
        // later is saved before soon, and low before urgent, so the expected order cannot come
        // from the order of saving.
        for (const TaskItem& t : {low, urgent, undated, later, soon, d1, d2, d3}) save(t);

        TasksModel todo;
        todo.setBoardStatus(QStringLiteral("todo"));
        // Priority decides first: urgent leads although it has no due date. Among equal priorities
        // the earlier due date goes first and undated tasks come last. A column has no section
        // headers.
        QCOMPARE(layout(todo), (QStringList{QStringLiteral("urgent"), QStringLiteral("medium soon"),
                                            QStringLiteral("medium later"), QStringLiteral("medium undated"),
                                            QStringLiteral("low")}));
        TasksModel done;
        done.setBoardStatus(QStringLiteral("done"));
        // Latest finish first. The task without doneAt counts from its creation 30 days ago and so
        // ends up last.
        QCOMPARE(layout(done), (QStringList{QStringLiteral("done last"), QStringLiteral("done first"),
                                            QStringLiteral("done created")}));
    }

    void exportOrderFollowsTheDoneChoice_data() {
        // Holds the enum's number, which the test casts to TaskDoneChoice; the rows depend on 0, 1
        // and 2 being all, open and done.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("order");
        // Filter order is list order: "done b" was saved before "done a".
        QTest::newRow("all: open by work, done in list order")
            << 0 << QStringList{"urgent", "low", "done b", "done a"};
        QTest::newRow("open") << 1 << QStringList{"urgent", "low"};
        // done a finished yesterday and done b the day before, so the later finish leads, the
        // reverse of the order in the list.
        QTest::newRow("done: finish order") << 2 << QStringList{"done a", "done b"};
    }
    void exportOrderFollowsTheDoneChoice() {
        QFETCH(int, choice);
        QFETCH(QStringList, order);
        TaskItem doneB = task(1, QStringLiteral("done b"), TaskStatus::done);
        doneB.doneAt = at(-2);
        TaskItem low = task(2, QStringLiteral("low"), TaskStatus::todo, TaskPriority::low);
        TaskItem doneA = task(3, QStringLiteral("done a"), TaskStatus::done);
        doneA.doneAt = at(-1);
        TaskItem urgent = task(4, QStringLiteral("urgent"), TaskStatus::doing, TaskPriority::urgent);
        for (const TaskItem& t : {doneB, low, doneA, urgent}) save(t);
        TasksModel m;
        // The model is still in its today view, which would hide tasks finished before today, yet
        // both appear in the export. The filter and the choice decide, not the view.
        const TaskExport::Contents c = m.exportContents(TaskDoneChoice(choice));
        QStringList got;
        for (const auto& i : c.items) got << i.cells.first();
        QCOMPARE(got, order);
        // The count is the last of the lines above the items and follows the choice. Headings are
        // numbered from 1.
        QCOMPARE(c.lines.last(), QStringLiteral("Number of tasks: %1").arg(order.size()));
        QCOMPARE(c.items.first().heading.left(3), QStringLiteral("1. "));
    }

    void exportRowsAndSubtitle() {
        Client client(testUuid(60));
        client.name = QStringLiteral("Sara");
        clientsRepoProvider().save(client);
        Project p(testUuid(50));
        p.title = QStringLiteral("Bakery");
        p.clientUuid = client.uuid;
        projectsRepoProvider().save(p);
        TaskItem t = task(1, QStringLiteral("Logo"), TaskStatus::doing, TaskPriority::high);
        t.projectUuid = p.uuid;
        t.dueAt = at(2);
        t.estimateMinutes = 90;
        // The outer spaces must be gone in the exported cell, which expects plain bold.
        t.note = QStringLiteral("  bold  ");
        t.checklist = {{QStringLiteral("sketch"), true}, {QStringLiteral("colour"), false}};
        save(t);
        TimeEntry e(testUuid(70));
        e.projectUuid = p.uuid;
        e.taskUuid = t.uuid;
        // 150 seconds are two and a half minutes; the cell expects 2, so the part of a minute is
        // dropped.
        e.durationSeconds = 150;
        timeEntriesRepoProvider().save(e);
        // The task itself knows only its project. The client filter reaches it through that
        // project, so the projects must be saved before they are handed over here.
        ui().taskFilter().setClient(client.uuid, projectsRepoProvider().items()->items());

        TasksModel m;
        const TaskExport::Contents c = m.exportContents(TaskDoneChoice::open);
        // The subtitle names the filter's client and spells out the parts that are not narrowed
        // down, here time and project.
        QCOMPARE(c.lines.first(), QStringLiteral("All time   ·   Client: Sara   ·   Project: All projects   ·   Open"));
        QCOMPARE(c.items.size(), 1);
        const QStringList cells = c.items.first().cells;
        // One cell per column, in the order of the headers; their number, 11, is checked again on
        // the CSV section below.
        QCOMPARE(cells, (QStringList{QStringLiteral("Logo"), QStringLiteral("Doing"), QStringLiteral("High"),
                                     QStringLiteral("Bakery"), QStringLiteral("Sara"), Formats::date(at(2)),
                                     QString(), QStringLiteral("90"), QStringLiteral("2"),
                                     QStringLiteral("[×] sketch\n[  ] colour"), QStringLiteral("bold")}));
        QCOMPARE(c.items.first().heading, QStringLiteral("1. Logo — Doing · High"));
        const CsvSection s = TaskExport::csvSection(c);
        QVERIFY(s.title.startsWith(QStringLiteral("Task list — All time")));
        QCOMPARE(s.headers.size(), 11);
    }

    void anEmptyExportHoldsOnlyTheHeaderAndTheEmptyLine() {
        // The store is not empty: the open task is there, and the choice of done tasks leaves it
        // out.
        save(task(1, QStringLiteral("open one")));
        TasksModel m;
        const TaskExport::Contents c = m.exportContents(TaskDoneChoice::done);
        QVERIFY(c.items.isEmpty());
        QCOMPARE(c.lines.last(), QStringLiteral("Number of tasks: 0"));
        const PdfKit kit = PdfKit::load(false, QStringLiteral("en"));
        // A document without items must still come out as one page, not as none.
        QCOMPARE(TaskExport::document(c, kit).pageCount(), 1);
        QCOMPARE(TaskExport::csvSection(c).rows.size(), 0);
        QCOMPARE(TaskExport::csvSection(c).emptyText, QStringLiteral("Nothing to show."));
    }

    // --- the task filter ---

    void referenceDateIsDueElseDoneElseCreated_data() {
        QTest::addColumn<int>("dueDay");     // offset, or 99 for none
        QTest::addColumn<int>("doneDay");
        QTest::addColumn<int>("createdDay");
        QTest::addColumn<bool>("matchesToday");
        QTest::newRow("due today") << 0 << 99 << -9 << true;
        // The due date alone counts once it is set: tomorrow is outside today, although the task
        // was both finished and created today.
        QTest::newRow("due tomorrow, done today") << 1 << 0 << 0 << false;
        QTest::newRow("no due, done today") << 99 << 0 << -9 << true;
        // With no due date the finish day decides, so yesterday wins over a creation date that
        // would have matched.
        QTest::newRow("no due, done yesterday, created today") << 99 << -1 << 0 << false;
        QTest::newRow("open, no due, created today") << 99 << 99 << 0 << true;
        QTest::newRow("open, no due, created before") << 99 << 99 << -1 << false;
    }
    void referenceDateIsDueElseDoneElseCreated() {
        QFETCH(int, dueDay);
        QFETCH(int, doneDay);
        QFETCH(int, createdDay);
        QFETCH(bool, matchesToday);
        // The status follows from doneDay, so a row cannot describe an open task with a finish
        // day. 99 lies well outside the offsets used.
        TaskItem t = task(1, QStringLiteral("t"), doneDay == 99 ? TaskStatus::todo : TaskStatus::done);
        if (dueDay != 99) t.dueAt = at(dueDay, 10);
        if (doneDay != 99) t.doneAt = at(doneDay, 10);
        t.createdAt = at(createdDay, 10);
        TaskFilter f;
        f.period = TaskPeriod::today;
        // The range is worked out once and passed in with the lookup. An empty lookup is enough,
        // as this filter has no client.
        QCOMPARE(f.matches(t, f.range(), {}), matchesToday);
    }

    void clientFilterNeverKeepsAProjectlessTask() {
        Project p(testUuid(50));
        p.clientUuid = testUuid(60);
        TaskItem mine = task(1, QStringLiteral("mine"));
        mine.projectUuid = p.uuid;
        TaskItem personal = task(2, QStringLiteral("personal"));
        TaskFilter f;
        f.clientUuid = testUuid(60);
        // Maps projects to their clients. A task without a project has nothing to look up, so it
        // fails as soon as a client is chosen.
        const auto lookup = TaskFilter::clientLookup({p});
        QVERIFY(f.matches(mine, f.range(), lookup));
        QVERIFY(!f.matches(personal, f.range(), lookup));
    }

    void customRanges_data() {
        QTest::addColumn<int>("start");  // offset, 99 for unset
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("fromDay");
        QTest::addColumn<int>("toDay");  // exclusive
        // The chosen end day is included, while the range ends at the start of the day after: day
        // 3 gives an end at day 4. One bound alone serves as both, so the range is that single
        // day.
        QTest::newRow("to alone: that day") << 99 << 3 << 3 << 4;
        QTest::newRow("from alone: that day") << -2 << 99 << -2 << -1;
        QTest::newRow("both") << -2 << 3 << -2 << 4;
    }
    void customRanges() {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, fromDay);
        QFETCH(int, toDay);
        auto* c = &ui().taskFilter();
        // The untouched bound must really be unset, which relies on the filter having been cleared
        // in init() between rows.
        if (start != 99) c->setCustomStart(kToday.addDays(start));
        if (end != 99) c->setCustomEnd(kToday.addDays(end));
        // Setting either bound switches the period to custom by itself.
        QCOMPARE(c->value().period, TaskPeriod::custom);
        const auto r = c->value().range();
        QVERIFY(r);
        QCOMPARE(r->start, at(fromDay));
        QCOMPARE(r->end, at(toDay));
        TaskFilter none;
        none.period = TaskPeriod::custom;
        // Custom with neither bound gives no range at all, not an empty one.
        QVERIFY(!none.range());
    }

    void choosingAnotherClientDropsAForeignProject() {
        Project a(testUuid(50)), b(testUuid(51));
        a.clientUuid = testUuid(60);
        b.clientUuid = testUuid(61);
        const std::vector<Project> projects{a, b};
        auto* c = &ui().taskFilter();
        c->setProject(std::optional<QString>(a.uuid));
        // Client 60 owns project a, so the choice of project survives.
        c->setClient(testUuid(60), projects);
        QCOMPARE(c->value().projectUuid, std::optional<QString>(a.uuid));
        c->setClient(std::nullopt, projects);  // "all clients" keeps it
        QCOMPARE(c->value().projectUuid, std::optional<QString>(a.uuid));
        // Project a belongs to client 60. Keeping it beside client 61 would leave a pair that no
        // task can satisfy.
        c->setClient(testUuid(61), projects);
        QCOMPARE(c->value().projectUuid, std::nullopt);
        QCOMPARE(c->value().clientUuid, std::optional<QString>(testUuid(61)));
    }

    void badgeCountsPeriodClientAndProject() {
        auto* c = &ui().taskFilter();
        QCOMPARE(c->activeCount(), 0);
        c->setPeriod(TaskPeriod::thisMonth);
        // The client goes before the project, because setClient() is where a foreign project is
        // dropped and the empty list given here names no owner.
        c->setClient(testUuid(60), {});
        c->setProject(std::optional<QString>(testUuid(50)));
        QCOMPARE(c->activeCount(), 3);
        c->clear();
        QCOMPARE(c->value(), TaskFilter{});
    }

    void aDeletedClientOrProjectLeavesTheFilterAfterTheFrame() {
        Client client(testUuid(60));
        clientsRepoProvider().save(client);
        Project p(testUuid(50));
        p.clientUuid = client.uuid;
        projectsRepoProvider().save(p);
        auto* c = &ui().taskFilter();
        c->setClient(client.uuid, {p});
        c->setProject(std::optional<QString>(p.uuid));
        // Nothing below reads this object by name; it is created once the filter is set and stays
        // alive through both removals.
        TaskFilterOptions options;
        // Lets pending work run first, to show that a client and a project that still exist are
        // not dropped.
        QCoreApplication::processEvents();
        QCOMPARE(c->activeCount(), 2);
        projectsRepoProvider().remove(p.uuid);
        QCOMPARE(c->value().projectUuid, std::optional<QString>(p.uuid));  // not before the frame
        // Runs the event loop until the value changes or the time is up. The project goes first,
        // so that the client's removal is seen separately.
        QTRY_COMPARE(c->value().projectUuid, std::nullopt);
        clientsRepoProvider().remove(client.uuid);
        QTRY_COMPARE(c->value().clientUuid, std::nullopt);
    }

    // --- the status change ---

    void setTaskStatusRollsRepeatingTasksForward_data() {
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<QDateTime>("nextDue");
        // One day on from 14 June 10:00 is 15 June 10:00, already past at 18:00. The next due date
        // is therefore the day after today, and the hour is not kept.
        QTest::newRow("daily due yesterday: tomorrow 00:00")
            << int(TaskRepeat::daily) << at(-1, 10) << at(1);
        // A single step already lands after now, so the hour stays.
        QTest::newRow("daily due today 10:00: tomorrow 10:00")
            << int(TaskRepeat::daily) << at(0, 10) << at(1, 10);
        // February 2026 has no 31st, so the day is cut to the 28th. Unlike the daily step, the
        // monthly one ends at midnight and 09:00 is lost.
        QTest::newRow("monthly from 31 January")
            << int(TaskRepeat::monthly) << QDateTime(QDate(2026, 1, 31), QTime(9, 0))
            << QDateTime(QDate(2026, 2, 28), QTime(0, 0));
        QTest::newRow("monthly from 31 August: last of September")
            << int(TaskRepeat::monthly) << QDateTime(QDate(2025, 8, 31), QTime(0, 0))
            << QDateTime(QDate(2025, 9, 30), QTime(0, 0));
        QTest::newRow("monthly from 15 December: next January")
            << int(TaskRepeat::monthly) << QDateTime(QDate(2025, 12, 15), QTime(0, 0))
            << QDateTime(QDate(2026, 1, 15), QTime(0, 0));
        // The invalid date stands for no due date. Counting starts from today, 15 June, which
        // gives 22 June at midnight.
        QTest::newRow("weekly without due: today + 7") << int(TaskRepeat::weekly) << QDateTime() << at(7);
    }
    void setTaskStatusRollsRepeatingTasksForward() {
        QFETCH(int, repeat);
        QFETCH(QDateTime, due);
        QFETCH(QDateTime, nextDue);
        TaskItem t = task(1, QStringLiteral("water plants"));
        t.repeat = TaskRepeat(repeat);
        if (due.isValid()) t.dueAt = due;
        t.checklist = {{QStringLiteral("a"), true}};
        // The ticked item and the attachment are there to show what the next occurrence does not
        // take over.
        t.attachments = {TaskAttachment{QStringLiteral("f"), QStringLiteral("x.png"), QStringLiteral("image/png"), 3}};
        save(t);
        // An empty string means success; a failure returns a message key instead.
        QCOMPARE(ui().taskActions().setTaskStatus(t.uuid, QStringLiteral("done")), QString());
        const auto tasks = tasksRepoProvider().items();
        // The finished task stays in the store, still repeating, and its next occurrence is a
        // second record at the end of the list.
        QCOMPARE(tasks->size(), 2);
        const TaskItem& saved = *tasks->find(t.uuid);
        QCOMPARE(saved.status, TaskStatus::done);
        QCOMPARE(saved.doneAt, std::optional<QDateTime>(at(0, 18)));
        QCOMPARE(saved.repeat, TaskRepeat(repeat));
        const TaskItem& next = tasks->items().back();
        QVERIFY(next.uuid != t.uuid);
        QCOMPARE(next.status, TaskStatus::todo);
        QCOMPARE(next.dueAt, std::optional<QDateTime>(nextDue));
        // The items are copied with their ticks removed.
        QCOMPARE(next.checklist, (QList<ChecklistItem>{{QStringLiteral("a"), false}}));
        QVERIFY(next.attachments.isEmpty());
        QVERIFY(!next.doneAt);
        // Completing gives one success pulse and no tick besides it.
        QCOMPARE(pulses_, QList<int>{int(Haptics::Pulse::Success)});
    }

    void reopeningClearsDoneAtAndDoneAgainKeepsIt() {
        TaskItem t = task(1, QStringLiteral("weekly report"));
        t.repeat = TaskRepeat::weekly;
        save(t);
        TaskActions& actions = ui().taskActions();
        actions.setTaskStatus(t.uuid, QStringLiteral("done"));
        QCOMPARE(tasksRepoProvider().count(), 2);
        // Copied out, so that it can be compared after the task has been saved again.
        const auto firstDone = tasksRepoProvider().byUuid(t.uuid)->doneAt;

        // Done again: the same done_at, no further occurrence, no pulse.
        fx_->clock().advance(3600 * 1000);
        // Drops the pulse of the first completion; the list must then stay empty until the task is
        // reopened.
        pulses_.clear();
        actions.setTaskStatus(t.uuid, QStringLiteral("done"));
        QCOMPARE(tasksRepoProvider().byUuid(t.uuid)->doneAt, firstDone);
        QCOMPARE(tasksRepoProvider().count(), 2);
        QVERIFY(pulses_.isEmpty());

        // Reopened: done_at cleared, a tick.
        actions.setTaskStatus(t.uuid, QStringLiteral("doing"));
        QVERIFY(!tasksRepoProvider().byUuid(t.uuid)->doneAt);
        QCOMPARE(pulses_, QList<int>{int(Haptics::Pulse::Tick)});

        // Completed once more: a new done_at and another occurrence.
        actions.setTaskStatus(t.uuid, QStringLiteral("done"));
        // The clock now stands at 19:00, and that is the new finish. Each real step from open to
        // done adds an occurrence, so one task has become three.
        QCOMPARE(tasksRepoProvider().byUuid(t.uuid)->doneAt, std::optional<QDateTime>(at(0, 19)));
        QCOMPARE(tasksRepoProvider().count(), 3);
    }

    void sameStatusSavesWithoutAPulse() {
        save(task(1, QStringLiteral("t"), TaskStatus::doing));
        // Counts store changes. Setting the status a task already has is still written, exactly
        // once, but gives no feedback.
        QSignalSpy changed(tasksRepoProvider().notifier(), &RepoNotifier::changed);
        QCOMPARE(ui().taskActions().setTaskStatus(testUuid(1), QStringLiteral("doing")), QString());
        QCOMPARE(changed.count(), 1);
        QVERIFY(pulses_.isEmpty());
        // An unknown uuid and an unknown status word give the same error key.
        QCOMPARE(ui().taskActions().setTaskStatus(testUuid(9), QStringLiteral("done")),
                 QStringLiteral("common.error_failed"));
        QCOMPARE(ui().taskActions().setTaskStatus(testUuid(1), QStringLiteral("later")),
                 QStringLiteral("common.error_failed"));
    }

    // --- the tile and the board's geometry ---

    void tileValues() {
        TaskItem t = task(1, QStringLiteral("t"));
        t.estimateMinutes = 60;
        t.checklist = {{QStringLiteral("a"), true}, {QStringLiteral("b"), false}};
        // 90 minutes tracked against an estimate of 60 turns the tone to error, and the bar stops
        // at 1.0 instead of reaching 1.5.
        auto v = TaskTileModel::values(t, std::nullopt, 90 * 60, TaskTileModel::TimerState::Off, 0);
        QVERIFY(v.showTime);
        QVERIFY(v.overEstimate);
        QCOMPARE(v.timeTone, QStringLiteral("error"));
        QVERIFY(v.showBar);
        QCOMPARE(v.barValue, 1.0);
        QCOMPARE(v.timerAction, QString());  // no project: no start button
        QCOMPARE(v.checklistText, QStringLiteral("1/2 ✓"));
        // The running timer's seconds are added to the stored ones: 600 + 60 = 660. That is 11 of
        // 60 minutes, so the tone is back to primary.
        v = TaskTileModel::values(t, QStringLiteral("P"), 600, TaskTileModel::TimerState::Running, 60);
        QCOMPARE(v.tracked, 660);
        QCOMPARE(v.timerAction, QStringLiteral("stop"));
        QCOMPARE(v.timerGlyph, QStringLiteral("play"));
        QCOMPARE(v.timeTone, QStringLiteral("primary"));
        t.status = TaskStatus::done;
        v = TaskTileModel::values(t, QStringLiteral("P"), 0, TaskTileModel::TimerState::Off, 0);
        QCOMPARE(v.timerAction, QString());  // done: no start button
        QVERIFY(!v.showBar);
        Localization::instance().setLanguage(QStringLiteral("fa"));
        v = TaskTileModel::values(t, QStringLiteral("P"), 0, TaskTileModel::TimerState::Off, 0);
        // The digits follow the language, although initTestCase() fixed an English number locale.
        QCOMPARE(v.checklistText, QStringLiteral("۱/۲ ✓"));
    }

    void boardAutoScroll_data() {
        QTest::addColumn<qreal>("x");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<qreal>("step");
        QTest::newRow("left edge") << 10.0 << false << -14.0;
        QTest::newRow("right edge") << 590.0 << false << 14.0;
        QTest::newRow("middle") << 300.0 << false << 0.0;
        // From right to left the scroll offset grows toward the left, so the same edge gives the
        // opposite sign.
        QTest::newRow("left edge, right to left: toward the end") << 10.0 << true << 14.0;
        QTest::newRow("right edge, right to left") << 590.0 << true << -14.0;
    }
    void boardAutoScroll() {
        QFETCH(qreal, x);
        QFETCH(bool, rtl);
        QFETCH(qreal, step);
        // The view is 600 wide, so 10 and 590 both lie 10 from an edge and 300 is far from either.
        QCOMPARE(TaskBoardRules::autoScrollStep(x, 600, rtl), step);
        // 5 - 14 would be -9 and 395 + 14 would be 409; both are held within 0 and the maximum of
        // 400.
        QCOMPARE(TaskBoardRules::scrolled(5, -14, 400), 0.0);
        QCOMPARE(TaskBoardRules::scrolled(395, 14, 400), 400.0);
        // In a narrow view the column takes a share of the width, 234 being 78 percent of 300, so
        // it does not fill the view. A wide one is held at 280.
        QCOMPARE(TaskBoardRules::columnWidth(300), 234.0);
        QCOMPARE(TaskBoardRules::columnWidth(1200), 280.0);
    }

private:
    // Optional, so that init() can build it and cleanup() can destroy it for each test while the
    // test object lives on.
    std::optional<CoreFixture> fx_;
    // Pulses since init() or the last clear(), in the order they came.
    QList<int> pulses_;
};

QTEST_MAIN(TestTasksModel)
#include "tst_tasks_model.moc"
