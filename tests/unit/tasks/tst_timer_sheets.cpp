// The timer sheets' rules: the question about a running timer, the timer's state for QML and the
// manual entry form, over a real store with the clock stood still.
#include "manual_time_form.h"
#include "repos/repos.h"
#include "test_support.h"
#include "timer/timer_controller.h"
#include "timer_sheets.h"
#include "utils/localization.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// Checks the timer question, the timer state and the manual entry form with one stopped clock. The
// pure rules are fed straight from data tables, while TimerState and ManualTimeForm run against
// the store that the fixture sets up. A test fills the store first, drives the object through its
// setters, then reads the store back to see what was really written. Time moves only where a test
// advances the fixture's clock, so durations and days can be compared exactly. Saves that are
// expected to succeed are awaited through the form's saved signal before the store is read.
const QDate kToday(2025, 6, 15);
// A QDateTime built without a zone is local time, so the tables state wall-clock hours in whatever
// zone the machine has. Milliseconds let a table column use 0 for "no moment".
qint64 at(const QDate& d, int h, int m, int s = 0) { return QDateTime(d, QTime(h, m, s)).toMSecsSinceEpoch(); }
const qint64 kNoon = at(kToday, 12, 0);

// The number becomes the uuid through testUuid, so project(1, ...) and a task given projectN 1
// belong together without passing the uuid around.
Project project(int n, const QString& title, ProjectStatus status = ProjectStatus::active) {
    Project p(testUuid(n));
    p.title = title;
    p.status = status;
    return p;
}

// Nothing checks that the project exists or that status and doneAt agree. Tests use this to build
// a task of a project that was never saved.
TaskItem task(int n, const QString& title, int projectN, TaskStatus status = TaskStatus::todo,
              std::optional<QDateTime> doneAt = std::nullopt) {
    TaskItem t(testUuid(n));
    t.title = title;
    t.projectUuid = testUuid(projectN);
    t.status = status;
    t.doneAt = doneAt;
    return t;
}

}  // namespace

using TimerSheetRules::Choice;
using TimerSheetRules::Outcome;

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data. A new table therefore has to keep that name, or its test runs without rows.
class TestTimerSheets : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and before every row of a table, so no row sees what an earlier one
    // stored. English is set because tests compare visible words such as "Timer" and "No task".
    void init() {
        fx_.emplace(kNoon);
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    // Runs after the test function has returned, when its local forms, states and controllers are
    // already destroyed. They must not outlive the fixture they work on.
    void cleanup() { fx_.reset(); }

    void afterDialog_data();
    void afterDialog();
    void saveAndStartAfter20Seconds();
    void otherTimerStartedMeanwhile();
    void stateFollowsTimer();
    void readMinutes_data();
    void readMinutes();
    void startMoment_data();
    void startMoment();
    void minutesOfEntry_data();
    void minutesOfEntry();
    void taskChoicesAndDefaultDay();
    void savesAndRefuses_data();
    void savesAndRefuses();
    void dayInFutureRefused();
    void editKeepsProjectAndDay();
    void editKeepsSecondsUnlessMinutesChange_data();
    void editKeepsSecondsUnlessMinutesChange();

private:
    Repositories repos_;  // what the models and forms read and write
    // Optional so that it can be rebuilt for every row: init fills it, cleanup empties it. repos_
    // above is built once with the test object and stays through the whole run.
    std::optional<CoreFixture> fx_;
};

// The enums travel as int, which QTest columns take without a registered metatype. Cancel refuses
// whatever runs; for the other two choices the result depends on whether the timer asked about is
// gone, still there or replaced.
void TestTimerSheets::afterDialog_data() {
    QTest::addColumn<int>("choice");
    QTest::addColumn<int>("now");  // 0 none, 1 the asked-about timer, 2 another
    QTest::addColumn<int>("outcome");
    QTest::newRow("cancel") << int(Choice::cancel) << 1 << int(Outcome::refuse);
    QTest::newRow("cancel, timer gone") << int(Choice::cancel) << 0 << int(Outcome::refuse);
    // With no timer left there is nothing to save or discard, and nothing stands in the way of the
    // new one.
    QTest::newRow("save, gone meanwhile") << int(Choice::save) << 0 << int(Outcome::allow);
    QTest::newRow("discard, gone meanwhile") << int(Choice::discard) << 0 << int(Outcome::allow);
    QTest::newRow("save") << int(Choice::save) << 1 << int(Outcome::saveThenAllow);
    QTest::newRow("discard") << int(Choice::discard) << 1 << int(Outcome::discardThenAllow);
    // Saving here would end a timer the user was never asked about, so the answer is dropped.
    QTest::newRow("save, another started") << int(Choice::save) << 2 << int(Outcome::refuse);
    QTest::newRow("discard, another started") << int(Choice::discard) << 2 << int(Outcome::refuse);
}

// Checks the bare decision: it gets the choice, the start shown in the question and the timer
// running now, and touches no store.
void TestTimerSheets::afterDialog() {
    QFETCH(int, choice);
    QFETCH(int, now);
    QFETCH(int, outcome);
    const QDateTime asked = QDateTime::fromMSecsSinceEpoch(kNoon);
    std::optional<ActiveTimer> timer;
    // Cases 1 and 2 carry the same uuid and differ only in one start value, 12:00:00 against
    // 12:00:05. The rule must therefore recognise a timer by when it started, not by its project.
    if (now > 0) timer = ActiveTimer{testUuid(1), std::nullopt, now == 1 ? asked : asked.addSecs(5), 0, asked};
    QCOMPARE(int(TimerSheetRules::afterDialog(Choice(choice), asked, timer)), outcome);
}

// "Save and start" after 20 s: the old timer becomes a 60 s entry and the new one runs.
void TestTimerSheets::saveAndStartAfter20Seconds() {
    // The state is built with no tick here; saving, discarding and starting must work without one.
    TimerController timer;
    TimerState state(&timer, nullptr);
    timer.start(testUuid(1));
    fx_->clock().advance(20 * 1000);
    // The start is read at the moment of answering, so it matches the running timer and the save
    // goes through.
    QCOMPARE(state.resolveRunning(QStringLiteral("save"), state.startedAtMs()), QStringLiteral("allowSaved"));
    const auto entries = timeEntriesRepoProvider().items();
    QCOMPARE(entries->size(), 1);
    // 20 seconds were measured, yet a full minute is stored: a short run is raised to 60 s instead
    // of being lost or saved as 0 minutes.
    QCOMPARE(entries->items().front().durationSeconds, qint64(60));
    QCOMPARE(entries->items().front().projectUuid, testUuid(1));
    // resolveRunning ends the old timer but starts nothing; starting the new one is a separate
    // call by the caller.
    QVERIFY(!state.active());
    state.start(testUuid(2), testUuid(9));
    QVERIFY(state.running());
    QCOMPARE(state.projectUuid(), testUuid(2));
    QCOMPARE(state.taskUuid(), testUuid(9));

    // Discard and start: nothing more is saved.
    fx_->clock().advance(300 * 1000);
    // startedAtMs is read again because the second timer has its own start; the value from the
    // first would be refused.
    QCOMPARE(state.resolveRunning(QStringLiteral("discard"), state.startedAtMs()), QStringLiteral("allow"));
    // Still the one entry from the first timer: the 300 s of the second are gone.
    QCOMPARE(timeEntriesRepoProvider().items()->size(), 1);
    QVERIFY(!state.active());
}

// While the question was open the user started another timer elsewhere: the answer was about a
// timer that is gone, so nothing is saved, discarded or started.
void TestTimerSheets::otherTimerStartedMeanwhile() {
    TimerController timer;
    TimerState state(&timer, nullptr);
    timer.start(testUuid(1));
    fx_->clock().advance(90 * 1000);
    // Kept before the switch, as an open question would keep it. Reading it after the second start
    // would describe the new timer and hide the case under test.
    const double askedAbout = state.startedAtMs();
    timer.discard();
    // The pause makes the two starts differ: the first timer began at 12:00:00, the second begins
    // at 12:01:35.
    fx_->clock().advance(5 * 1000);
    timer.start(testUuid(2));
    // Both answers hit the same second timer, so the refused save must leave it running for the
    // refused discard that follows.
    for (const QString& choice : {QStringLiteral("save"), QStringLiteral("discard")}) {
        QCOMPARE(state.resolveRunning(choice, askedAbout), QStringLiteral("refuse"));
        QVERIFY(state.active());
        QCOMPARE(state.projectUuid(), testUuid(2));
        QCOMPARE(timeEntriesRepoProvider().items()->size(), 0);
    }
    // Here the start does match the running timer, so the refusal comes from the choice alone.
    QCOMPARE(state.resolveRunning(QStringLiteral("cancel"), state.startedAtMs()), QStringLiteral("refuse"));
}

void TestTimerSheets::stateFollowsTimer() {
    // The title is looked up in the store by uuid, so project and task have to be there before the
    // timer starts.
    projectsRepoProvider().save(project(1, QStringLiteral("Site")));
    tasksRepoProvider().save(task(5, QStringLiteral("Logo"), 1));
    TimerController timer;
    TimerTick tick;
    TimerState state(&timer, &tick);
    QVERIFY(!state.active());
    QCOMPARE(state.title(), QStringLiteral("Timer"));
    QVERIFY(!tick.ticking());  // nobody listens without a timer

    QSignalSpy changed(&state, &TimerState::changed);
    // Started on the controller, not through the state: the state has to notice by itself, send
    // changed and set the tick going.
    timer.start(testUuid(1));
    QVERIFY(changed.size() > 0);
    QVERIFY(tick.ticking());
    QCOMPARE(state.title(), QStringLiteral("Site"));
    // 3725 s are 1 h (3600), 2 min (120) and 5 s, which gives 01:02:05.
    fx_->clock().advance(3725 * 1000);
    QCOMPARE(state.elapsed(), 3725.0);
    QCOMPARE(state.elapsedText(), QStringLiteral("01:02:05"));
    state.pause();
    QVERIFY(state.paused());
    // These 100 s pass while paused and must not be counted, so elapsed stays at 3725.
    fx_->clock().advance(100 * 1000);
    QCOMPARE(state.elapsed(), 3725.0);
    state.resume();
    QCOMPARE(state.stop(false, QStringLiteral("done")), QStringLiteral("saved"));
    QVERIFY(!tick.ticking());
    // Stopping twice is harmless: with no timer left the answer is "none" instead of "saved".
    QCOMPARE(state.stop(true, QString()), QStringLiteral("none"));

    // With both a project and a task the task's title wins over "Site".
    timer.start(testUuid(1), testUuid(5));
    QCOMPARE(state.title(), QStringLiteral("Logo"));
    // A renamed task shows at once.
    TaskItem renamed = *tasksRepoProvider().byUuid(testUuid(5));
    // Only the stored task changes, the timer is not touched. The state must therefore look up the
    // title again and not keep the one from the start.
    renamed.title = QStringLiteral("Logo v2");
    tasksRepoProvider().save(renamed);
    QCOMPARE(state.title(), QStringLiteral("Logo v2"));
}

void TestTimerSheets::readMinutes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("minutes");  // 0: refused
    // 1440 is 24 × 60, the minutes of a whole day; it is the largest value allowed, and 1 the
    // smallest.
    QTest::newRow("1440 accepted") << "1440" << qint64(1440);
    QTest::newRow("1441 refused") << "1441" << qint64(0);
    QTest::newRow("1") << "1" << qint64(1);
    QTest::newRow("0") << "0" << qint64(0);
    QTest::newRow("negative") << "-5" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("letters") << "abc" << qint64(0);
    QTest::newRow("spaces") << " 60 " << qint64(60);
    // What a Persian keyboard types, as the field shows it in fa.
    QTest::newRow("Persian digits") << QStringLiteral("۱۴۴۰") << qint64(1440);
    // The limit must apply to the number read, not to the form of its digits: this is 1441 again.
    QTest::newRow("Persian digits over the day") << QStringLiteral("۱۴۴۱") << qint64(0);
    // These digits have other code points than the Persian ones above, so reading one set does not
    // cover the other.
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("٩٠") << qint64(90);
}

// Refused text comes back as an empty optional, which value_or turns into the table's 0. That is
// free for the purpose, since 0 minutes is refused as well.
void TestTimerSheets::readMinutes() {
    QFETCH(QString, text);
    QFETCH(qint64, minutes);
    QCOMPARE(ManualTimeRules::readMinutes(text).value_or(0), minutes);
}

// The rule behind the rows: an entry lies wholly within its day. A new entry ends at the current
// time of day, an edited one keeps its old time of day, and both move earlier if they would cross
// midnight.
void TestTimerSheets::startMoment_data() {
    QTest::addColumn<qint64>("now");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<qint64>("oldStart");  // 0: a new entry
    QTest::addColumn<qint64>("start");
    const QDate y = kToday.addDays(-1);
    // 10:00 less 30 minutes is 9:30, still the same day, so nothing has to move.
    QTest::newRow("new, fits before now") << at(kToday, 10, 0) << kToday << qint64(30) << qint64(0) << at(kToday, 9, 30);
    // 00:30 less 90 minutes would be 23:00 the day before. The entry is fitted to the day's end
    // instead: 23:59:59 less 90 minutes is 22:29:59.
    QTest::newRow("new 90 min at 00:30 stays today") << at(kToday, 0, 30) << kToday << qint64(90) << qint64(0)
                                                     << at(kToday, 22, 29, 59);
    // An earlier day has no "now" of its own, so today's time is used on it, seconds included:
    // 15:10:20 less 60 minutes.
    QTest::newRow("new on an earlier day ends at now's time") << at(kToday, 15, 10, 20) << y << qint64(60) << qint64(0)
                                                              << at(y, 14, 10, 20);
    // A whole day fitted back from its end would start the day before: it starts at midnight.
    QTest::newRow("new 1440 min stays in its day") << at(kToday, 12, 0) << kToday << qint64(1440) << qint64(0)
                                                   << at(kToday, 0, 0);
    // 23:30 plus 60 minutes would end at 00:30 the next day, so the start moves back to 23:59:59
    // less 60 minutes.
    QTest::newRow("edit 60 min at 23:30 kept in its day") << kNoon << y << qint64(60) << at(y, 23, 30)
                                                          << at(y, 22, 59, 59);
    // Just the time 8:15:07 is taken from the old start; its date, five days back, gives way to
    // the chosen day.
    QTest::newRow("edit keeps its time of day") << kNoon << y << qint64(60) << at(kToday.addDays(-5), 8, 15, 7)
                                                << at(y, 8, 15, 7);
    QTest::newRow("edit 1440 min starts at midnight") << kNoon << y << qint64(1440) << at(y, 10, 0) << at(y, 0, 0);
}

void TestTimerSheets::startMoment() {
    QFETCH(qint64, now);
    QFETCH(QDate, day);
    QFETCH(qint64, minutes);
    QFETCH(qint64, oldStart);
    QFETCH(qint64, start);
    // Turns the table's 0 into "no old start", which is what makes startMoment treat the entry as
    // new.
    const auto old = oldStart ? std::optional(QDateTime::fromMSecsSinceEpoch(oldStart)) : std::nullopt;
    QCOMPARE(ManualTimeRules::startMoment(day, minutes, QDateTime::fromMSecsSinceEpoch(now), old),
             QDateTime::fromMSecsSinceEpoch(start));
}

// Seconds are shown as the nearest minute with halves going up: 89 s is 1.48 and shows 1, 90 s is
// 1.5 and shows 2.
void TestTimerSheets::minutesOfEntry_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("minutes");
    QTest::newRow("89 s") << qint64(89) << "1";
    QTest::newRow("90 s") << qint64(90) << "2";
    QTest::newRow("3600 s") << qint64(3600) << "60";
}

void TestTimerSheets::minutesOfEntry() {
    QFETCH(qint64, seconds);
    QFETCH(QString, minutes);
    TimeEntry e(testUuid(30));
    e.projectUuid = testUuid(1);
    e.startedAt = QDateTime::fromMSecsSinceEpoch(kNoon).addDays(-1);
    e.durationSeconds = seconds;
    e.note = QStringLiteral("call");
    e.billable = false;
    timeEntriesRepoProvider().save(e);
    ManualTimeForm form(repos_);
    // Setting the uuid is what loads the entry, so it has to be in the store by then. Note,
    // billable and day must come from it, not from the defaults of a new form.
    form.setUuid(e.uuid);
    QVERIFY(!form.isNew());
    QCOMPARE(form.minutesText(), minutes);
    QCOMPARE(form.note(), QStringLiteral("call"));
    QVERIFY(!form.billable());
    QCOMPARE(form.day().date(), kToday.addDays(-1));
}

// Open tasks before done ones, each by title; choosing a task done yesterday moves a new
// entry's day to yesterday, one without done_at to today, one done "tomorrow" (a wrong clock
// elsewhere) to today.
void TestTimerSheets::taskChoicesAndDefaultDay() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(kNoon);
    projectsRepoProvider().save(project(1, QStringLiteral("Site")));
    // Saved in neither title nor status order, so the expected list can only come from sorting.
    tasksRepoProvider().save(task(10, QStringLiteral("b open"), 1));
    tasksRepoProvider().save(task(11, QStringLiteral("a done"), 1, TaskStatus::done, now.addDays(-1)));
    tasksRepoProvider().save(task(12, QStringLiteral("a open"), 1));
    // Belongs to project 2, so it must be missing from the options of project 1.
    tasksRepoProvider().save(task(13, QStringLiteral("later"), 1, TaskStatus::done, now.addDays(1)));
    tasksRepoProvider().save(task(14, QStringLiteral("other project"), 2));

    ManualTimeForm form(repos_);
    form.setProjectUuid(testUuid(1));
    QStringList labels;
    for (const QVariant& o : form.taskOptions()) labels << o.toMap().value(QStringLiteral("label")).toString();
    QCOMPARE(labels, (QStringList{QStringLiteral("No task"), QStringLiteral("a open"), QStringLiteral("b open"),
                                  QStringLiteral("a done"), QStringLiteral("later")}));
    // What a new form shows before any choice: today, 60 minutes, billable.
    QCOMPARE(form.day().date(), kToday);
    QCOMPARE(form.minutesText(), QStringLiteral("60"));
    QVERIFY(form.billable());
    form.setTaskUuid(testUuid(11));
    QCOMPARE(form.day().date(), kToday.addDays(-1));
    // Going back to an open task returns the day to today. The day is worked out anew for each
    // choice, and yesterday from the task before does not stick.
    form.setTaskUuid(testUuid(10));
    QCOMPARE(form.day().date(), kToday);
    form.setTaskUuid(testUuid(13));
    QCOMPARE(form.day().date(), kToday);

    // A preset task of another project is not offered and not chosen.
    ManualTimeForm preset(repos_);
    // The project comes first, since the preset task is judged against it.
    preset.setProjectUuid(testUuid(1));
    preset.setPresetTaskUuid(testUuid(14));
    QVERIFY(preset.taskUuid().isNull());
    // A refused preset leaves the form usable: a fitting one afterwards is still taken and moves
    // the day, just like a choice by hand.
    preset.setPresetTaskUuid(testUuid(11));
    QCOMPARE(preset.taskUuid().toString(), testUuid(11));
    QCOMPARE(preset.day().date(), kToday.addDays(-1));
}

void TestTimerSheets::savesAndRefuses_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("1440") << "1440" << true;
    QTest::newRow("1441") << "1441" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("0") << "0" << false;
}

void TestTimerSheets::savesAndRefuses() {
    QFETCH(QString, minutes);
    QFETCH(bool, saved);
    ManualTimeForm form(repos_);
    form.setProjectUuid(testUuid(1));
    form.setMinutesText(minutes);
    // The outer spaces are there to be trimmed; the stored note is compared without them.
    form.setNote(QStringLiteral("  design review "));
    // Created before save, or a signal sent during the call would be missed.
    QSignalSpy done(&form, &ManualTimeForm::saved);
    form.save();
    // A refusal is checked right after the call: the error key is set and the store is still
    // empty.
    if (!saved) {
        QCOMPARE(form.error(), QStringLiteral("validation.minutes_invalid"));
        QCOMPARE(timeEntriesRepoProvider().items()->size(), 0);
        return;
    }
    QTRY_COMPARE(done.size(), 1);
    // The signal carries the uuid of the new entry, the only way here to find it.
    const auto e = timeEntriesRepoProvider().byUuid(done.first().first().toString());
    QVERIFY(e);
    // Minutes are stored as seconds: 1440 becomes 86400.
    QCOMPARE(e->durationSeconds, minutes.toLongLong() * 60);
    QCOMPARE(e->projectUuid, testUuid(1));
    QCOMPARE(e->note, QStringLiteral("design review"));
    QVERIFY(!e->taskUuid);
}

void TestTimerSheets::dayInFutureRefused() {
    ManualTimeForm form(repos_);
    form.setProjectUuid(testUuid(1));
    // Midnight of 16 June is only twelve hours ahead, yet already another day.
    const QDateTime tomorrow(kToday.addDays(1), QTime(0, 0));
    // pickDay answers with an error key, or an empty string if the day was taken. A refused day
    // leaves the old one in place.
    QCOMPARE(form.pickDay(tomorrow), QStringLiteral("validation.date_in_future"));
    QCOMPARE(form.day().date(), kToday);
    QCOMPARE(form.pickDay(QDateTime(kToday.addDays(-3), QTime(0, 0))), QString());
    QCOMPARE(form.day().date(), kToday.addDays(-3));
}

// An edited entry keeps its project and uuid; choosing a task does not move its day.
void TestTimerSheets::editKeepsProjectAndDay() {
    projectsRepoProvider().save(project(1, QStringLiteral("Site")));
    tasksRepoProvider().save(task(11, QStringLiteral("done yesterday"), 1, TaskStatus::done,
                                  QDateTime::fromMSecsSinceEpoch(kNoon).addDays(-1)));
    TimeEntry e(testUuid(30));
    e.projectUuid = testUuid(1);
    // 11 June at 23:30 for an hour runs past midnight on purpose; the last check below depends on
    // it.
    e.startedAt = QDateTime(kToday.addDays(-4), QTime(23, 30));
    e.durationSeconds = 3600;
    timeEntriesRepoProvider().save(e);
    ManualTimeForm form(repos_);
    form.setProjectUuid(testUuid(7));  // the caller's project does not move the entry
    form.setUuid(e.uuid);
    // The task was done on 14 June, which would move a new entry there; an edited one stays on 11
    // June.
    form.setTaskUuid(testUuid(11));
    QCOMPARE(form.day().date(), kToday.addDays(-4));
    QSignalSpy done(&form, &ManualTimeForm::saved);
    form.save();
    QTRY_COMPARE(done.size(), 1);
    const auto saved = timeEntriesRepoProvider().byUuid(e.uuid);
    // Still one entry: the edit wrote over the old one and added no second.
    QCOMPARE(timeEntriesRepoProvider().items()->size(), 1);
    QCOMPARE(saved->projectUuid, testUuid(1));
    QCOMPARE(saved->taskUuid, std::optional(testUuid(11)));
    // 23:30 plus an hour leaves the day, so saving moves the start to 23:59:59 less 3600 s.
    QCOMPARE(saved->startedAt, QDateTime(kToday.addDays(-4), QTime(22, 59, 59)));
}

// The field shows 96 s as 2 minutes; saving a note edit must not bill 120 s.
void TestTimerSheets::editKeepsSecondsUnlessMinutesChange_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("minutes");  // typed into the field; "" leaves it as shown
    QTest::addColumn<qint64>("saved");
    QTest::newRow("note only") << qint64(96) << "" << qint64(96);
    QTest::newRow("same minutes typed again") << qint64(96) << "2" << qint64(96);
    // 3629 s is 60.48 minutes and shows as 60. The typed text is compared as a number, so other
    // digits for 60 are no change.
    QTest::newRow("same minutes in Persian digits") << qint64(3629) << "۶۰" << qint64(3629);
    // Once the number differs from the one shown, the old seconds are dropped: 3 × 60 is 180.
    QTest::newRow("minutes changed") << qint64(96) << "3" << qint64(180);
    QTest::newRow("minutes changed down") << qint64(96) << "1" << qint64(60);
}

void TestTimerSheets::editKeepsSecondsUnlessMinutesChange() {
    QFETCH(qint64, seconds);
    QFETCH(QString, minutes);
    projectsRepoProvider().save(project(1, QStringLiteral("Site")));
    TimeEntry e(testUuid(30));
    e.projectUuid = testUuid(1);
    e.startedAt = QDateTime(kToday.addDays(-2), QTime(10, 0));
    e.durationSeconds = seconds;
    timeEntriesRepoProvider().save(e);
    ManualTimeForm form(repos_);
    form.setUuid(e.uuid);
    form.setNote(QStringLiteral("call with the client"));
    // An empty cell means the field is never touched; passing it on would enter an empty text,
    // which is refused.
    if (!minutes.isEmpty()) form.setMinutesText(minutes);
    QSignalSpy done(&form, &ManualTimeForm::saved);
    form.save();
    QTRY_COMPARE(done.size(), 1);
    const auto saved = timeEntriesRepoProvider().byUuid(e.uuid);
    QTEST(saved->durationSeconds, "saved");
    QCOMPARE(saved->note, QStringLiteral("call with the client"));
    // 10:00 leaves room for every duration in the table, so the start has no reason to move.
    QCOMPARE(saved->startedAt, e.startedAt);
}

// A main without a GUI, but with the core application and event loop that QTRY_COMPARE needs while
// it waits.
QTEST_GUILESS_MAIN(TestTimerSheets)
#include "tst_timer_sheets.moc"
