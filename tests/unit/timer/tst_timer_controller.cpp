/*
 * These tests drive TimerController on a clock that moves only when a test advances it, so elapsed
 * times can be compared exactly. Each test gets a new fixture at 10:00 and an empty reminder log.
 * A typical case starts a timer, moves the clock, pauses or resumes, then checks the timer's
 * value, the time entry saved by stop, or the text kept in LocalStore under the controller's
 * setting key. Reminder cases connect ReminderLog to the timer's signals before the first start,
 * since an earlier signal would not be recorded. The last case covers TimerTick, which runs only
 * while something is connected to it.
 */
#include "repos/repos.h"
#include "test_support.h"
#include "timer/timer_controller.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// This is local time, like the offset-free dates in the storedForms rows, so the expected
// differences do not depend on the time zone of the machine.
const qint64 kBase = QDateTime(QDate(2025, 3, 10), QTime(10, 0)).toMSecsSinceEpoch();
const QString kProject = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kTask = QStringLiteral("22222222-2222-4222-8222-222222222222");

// Follows a timer's reminder signals as the application wiring does: a due check reaches the
// reminders only while they are on, a cancel always.
struct ReminderLog {
    // Read when a signal arrives, not when follow is called, so a test may switch it before or
    // after connecting.
    bool enabled = true;
    QList<qint64> scheduled;
    QStringList titles;
    int cancels = 0;

    // The lambdas keep a pointer to this log and have no receiver object that would end the
    // connection, so the log must stay at the same address for as long as the timer can emit.
    void follow(TimerController& timer) {
        QObject::connect(&timer, &TimerController::forgottenCheckDue, [this](qint64 delay, const QString& title) {
            if (!enabled) return;
            scheduled << delay;
            titles << title;
        });
        QObject::connect(&timer, &TimerController::forgottenCheckCancelled, [this] { ++cancels; });
    }
};

}  // namespace

class TestTimerController : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // the clock or stored data of the one before.
    void init() {
        fx_.emplace(kBase);
        // Also puts enabled back to true, which remindersDisabledStillCancel turns off.
        log_ = ReminderLog{};
    }
    void cleanup() {
        // Runs after the test function has returned, so its local timers are destroyed before the
        // fixture they work on.
        fx_.reset();
    }

    // Steps: positive = run that many seconds, "P" pause, "R" resume after a long wait.
    void stopSavesElapsed_data() {
        // An entry lasts at least 60 seconds, and longer times are kept to the second. The rows
        // give the steps and the seconds expected in the saved entry.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<qint64>("saved");
        QTest::newRow("20 s is raised to a minute") << QStringList{"20"} << qint64(60);
        QTest::newRow("59 s") << QStringList{"59"} << qint64(60);
        QTest::newRow("61 s kept") << QStringList{"61"} << qint64(61);
        // 90 s run, two hours pass while paused, then 30 s run: 90 + 30 = 120.
        QTest::newRow("pause does not count") << QStringList{"90", "P", "R", "30"} << qint64(120);
        // The 3600 s come after the pause and there is no resume, so only the first 90 s are
        // saved.
        QTest::newRow("stopped while paused") << QStringList{"90", "P", "3600"} << qint64(90);
        // Each pause adds its run to the total: 100 + 50 + 10 = 160, with both two-hour waits left
        // out.
        QTest::newRow("two pauses")
            << QStringList{"100", "P", "R", "50", "P", "R", "10"} << qint64(160);
        // Zero elapsed seconds still produce an entry, raised to the same minimum of 60.
        QTest::newRow("stop at once") << QStringList{} << qint64(60);
    }
    void stopSavesElapsed() {
        QFETCH(QStringList, steps);
        QFETCH(qint64, saved);
        TimerController timer;
        timer.start(kProject, kTask);
        for (const QString& s : steps) {
            if (s == "P") {
                timer.pause();
            } else if (s == "R") {
                // The clock moves before resume, so the two hours belong to the pause. Swapping
                // these two lines would count them as work.
                fx_->clock().advance(7200 * 1000);
                timer.resume();
            } else {
                fx_->clock().advance(s.toLongLong() * 1000);
            }
        }
        const auto entry = timer.stop(false, QStringLiteral("n"));
        QVERIFY(entry);
        QCOMPARE(entry->durationSeconds, saved);
        QCOMPARE(entry->projectUuid, kProject);
        QCOMPARE(entry->taskUuid, std::optional<QString>(kTask));
        // The start stays at the first start, whatever pauses followed and even when the duration
        // was raised to a minute.
        QCOMPARE(entry->startedAt, QDateTime::fromMSecsSinceEpoch(kBase));
        QCOMPARE(entry->billable, false);
        QCOMPARE(entry->note, QStringLiteral("n"));
        // Saved through the repository, and the timer is gone from memory and store.
        const auto stored = timeEntriesRepoProvider().byUuid(entry->uuid);
        QVERIFY(stored);
        QCOMPARE(*stored, *entry);
        QVERIFY(!timer.active());
        // A leftover setting would bring the stopped timer back in the next controller, as
        // survivesRestart shows for a live one.
        QVERIFY(!LocalStore::getSetting(TimerController::kSettingKey));
    }

    // Calls that do not fit the current state must leave no trace: without a timer there is no
    // changed signal and no entry, and a repeated pause or resume keeps the value as it was.
    void missingTimerDoesNothing() {
        TimerController timer;
        QSignalSpy changed(&timer, &TimerController::changed);
        timer.pause();
        timer.resume();
        QVERIFY(!timer.stop());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(timeEntriesRepoProvider().count(), 0);
        // pause on a paused timer and resume on a running one change nothing either
        timer.start(kProject);
        fx_->clock().advance(10'000);
        const ActiveTimer running = *timer.value();
        timer.resume();
        // Comparing the whole value also catches a resume that would move the start of the current
        // run, even if the elapsed time still looked right.
        QCOMPARE(*timer.value(), running);
        timer.pause();
        const ActiveTimer paused = *timer.value();
        fx_->clock().advance(10'000);
        timer.pause();
        QCOMPARE(*timer.value(), paused);
        // Ten seconds ran before the first pause and ten passed after it. A second pause that
        // added time again would give 20.
        QCOMPARE(timer.elapsedSeconds(), 10);
    }

    // Starting over a paused timer with 500 s on it must carry nothing across: the new one runs,
    // has no task and begins at zero.
    void startReplacesCurrent() {
        TimerController timer;
        timer.start(kProject, kTask);
        fx_->clock().advance(500'000);
        timer.pause();
        timer.start(QStringLiteral("p2"));
        QCOMPARE(timer.value()->projectUuid, QStringLiteral("p2"));
        QCOMPARE(timer.value()->taskUuid, std::nullopt);
        QVERIFY(timer.running());
        QCOMPARE(timer.elapsedSeconds(), 0);
    }

    // The first controller is gone before the store is reopened, so the next one can take its
    // state only from what was saved. Time goes on counting while a running timer has no
    // controller, but not while it is paused.
    void survivesRestart() {
        {
            TimerController timer;
            timer.start(kProject, kTask);
            fx_->clock().advance(100'000);
        }
        fx_->store().reopen();
        Repos::resetAll();
        fx_->clock().advance(3600'000);  // the program was closed for an hour
        {
            TimerController timer;
            QVERIFY(timer.running());
            // 100 s before closing plus 3600 s closed. The pause below fixes this total, so the
            // next hour leaves it at 3700.
            QCOMPARE(timer.elapsedSeconds(), 3700);
            timer.pause();
        }
        fx_->store().reopen();
        fx_->clock().advance(3600'000);
        TimerController timer;
        QVERIFY(timer.active());
        QVERIFY(!timer.running());
        QCOMPARE(timer.elapsedSeconds(), 3700);
        QCOMPARE(timer.value()->taskUuid, std::optional<QString>(kTask));
    }

    // A missing resumed_at and a null one mean different things: missing means running since
    // started_at, null means paused.
    void storedForms_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("running");
        QTest::addColumn<qint64>("elapsed");  // one hour after 10:00
        QTest::newRow("no resumed_at: running since start")
            << R"({"project_uuid":"p","started_at":"2025-03-10T10:00:00.000","accumulated_seconds":0})"
            << true << qint64(3600);
        QTest::newRow("resumed_at null: paused")
            << R"({"project_uuid":"p","task_uuid":null,"started_at":"2025-03-10T10:00:00","accumulated_seconds":42,"resumed_at":null})"
            << false << qint64(42);
        // Only the current run is added to the accumulated time: 10:30 to 11:00 is 1800 s, plus
        // 100 gives 1900. The start at 09:00 plays no part in the sum.
        QTest::newRow("resumed later")
            << R"({"project_uuid":"p","task_uuid":"t","started_at":"2025-03-10T09:00:00","accumulated_seconds":100,"resumed_at":"2025-03-10T10:30:00"})"
            << true << qint64(1900);
        QTest::newRow("fractional seconds truncated, absent accumulated = 0")
            << R"({"project_uuid":"p","started_at":"2025-03-10T10:00:00","accumulated_seconds":12.9,"resumed_at":null})"
            << false << qint64(12);
        QTest::newRow("accumulated absent")
            << R"({"project_uuid":"p","started_at":"2025-03-10T10:00:00","resumed_at":null})"
            << false << qint64(0);
    }
    void storedForms() {
        QFETCH(QString, text);
        QFETCH(bool, running);
        QFETCH(qint64, elapsed);
        // The text has to be in place before the controller is built, because the test makes no
        // separate call to load it.
        LocalStore::setSetting(TimerController::kSettingKey, text);
        fx_->clock().advance(3600'000);
        TimerController timer;
        QVERIFY(timer.active());
        QCOMPARE(timer.running(), running);
        QCOMPARE(timer.elapsedSeconds(), elapsed);
    }

    // One bad field rejects the whole record, so the controller never shows a timer with guessed
    // values.
    void unreadableSettingGivesNoTimer_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not json") << "{nope";
        QTest::newRow("array") << "[]";
        QTest::newRow("no project") << R"({"started_at":"2025-03-10T10:00:00"})";
        QTest::newRow("project not text")
            << R"({"project_uuid":5,"started_at":"2025-03-10T10:00:00"})";
        QTest::newRow("no start") << R"({"project_uuid":"p"})";
        QTest::newRow("bad start") << R"({"project_uuid":"p","started_at":"2025-13-40"})";
        // A number written as text is refused, while a missing accumulated_seconds counts as 0 in
        // storedForms.
        QTest::newRow("accumulated text")
            << R"({"project_uuid":"p","started_at":"2025-03-10T10:00:00","accumulated_seconds":"5"})";
        // Neither null nor a date, so it is not taken as paused; the record is dropped.
        QTest::newRow("resumed not a date")
            << R"({"project_uuid":"p","started_at":"2025-03-10T10:00:00","resumed_at":7})";
    }
    void unreadableSettingGivesNoTimer() {
        QFETCH(QString, text);
        LocalStore::setSetting(TimerController::kSettingKey, text);
        TimerController timer;
        QVERIFY(!timer.active());
        QVERIFY(!timer.stop());
    }

    // Checks both shapes of a timer, running with a task and paused without one, since the
    // optional fields are the ones that could get lost on the way.
    void roundTripOfStoredText() {
        ActiveTimer t{kProject, kTask, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)), 77,
                      QDateTime(QDate(2025, 1, 2), QTime(4, 0))};
        QCOMPARE(ActiveTimer::fromStoredText(t.toStoredText()), std::optional<ActiveTimer>(t));
        t.resumedAt.reset();
        t.taskUuid.reset();
        QCOMPARE(ActiveTimer::fromStoredText(t.toStoredText()), std::optional<ActiveTimer>(t));
        // The key must be written even when empty, because a paused timer stored without it would
        // be read back as running since its start.
        QVERIFY(t.toStoredText().contains(QStringLiteral("\"resumed_at\":null")));
    }

    // The pause puts 120 s into the accumulated time. The clock then falls an hour behind the
    // resume, and that run counts as 0 instead of -3600, which leaves 120.
    void clockSetBackDoesNotLoseTime() {
        TimerController timer;
        timer.start(kProject);
        fx_->clock().advance(120'000);
        timer.pause();
        timer.resume();
        fx_->clock().advance(-3600'000);
        QCOMPARE(timer.elapsedSeconds(), 120);
    }

    // The check is due after four hours of running time, so each start or resume asks for what is
    // left of them, and pause and discard cancel it.
    void forgottenTimerReminder() {
        TimerController timer;
        log_.follow(timer);
        timer.start(kProject);
        QCOMPARE(log_.scheduled, (QList<qint64>{4 * 3600}));
        fx_->clock().advance(5 * 3600'000);
        timer.pause();
        QCOMPARE(log_.cancels, 1);
        fx_->clock().advance(3600'000);
        timer.resume();  // five hours already run
        // Five hours are already past the limit, so the reminder comes 60 s after resuming instead
        // of at once or with a negative delay. The paused hour does not count.
        QCOMPARE(log_.scheduled, (QList<qint64>{4 * 3600, 60}));
        timer.discard();
        QCOMPARE(log_.cancels, 2);

        // Part-way: three hours run leave one hour.
        timer.start(kProject);
        fx_->clock().advance(3 * 3600'000);
        timer.pause();
        timer.resume();
        // 14400 - 10800 = 3600 s remain.
        QCOMPARE(log_.scheduled.last(), 3600);
    }

    // Cancelling must not depend on the switch, or a reminder scheduled before it was turned off
    // would stay pending.
    void remindersDisabledStillCancel() {
        log_.enabled = false;
        TimerController timer;
        log_.follow(timer);
        timer.start(kProject);
        timer.pause();
        timer.resume();
        QVERIFY(log_.scheduled.isEmpty());
        timer.pause();
        QCOMPARE(log_.cancels, 2);
        timer.stop();
        // The timer was already paused here, so stop cancels again even with nothing running.
        // Repeated cancels are therefore normal for a receiver.
        QCOMPARE(log_.cancels, 3);
    }

    // The title is the task's, then the project's if the task is not found, then empty if the
    // project is not found either. The three starts go through these in turn.
    void reminderTitle() {
        Project p(kProject);
        p.title = QStringLiteral("Site");
        projectsRepoProvider().save(p);
        TaskItem t(kTask);
        t.title = QStringLiteral("Logo");
        t.projectUuid = kProject;
        tasksRepoProvider().save(t);
        TimerController timer;
        log_.follow(timer);
        timer.start(kProject, kTask);
        timer.start(kProject, QStringLiteral("gone"));
        timer.start(QStringLiteral("gone"));
        QCOMPARE(log_.titles, (QStringList{"Logo", "Site", ""}));
    }

    // The limit itself is not yet past: 14400 - 14400 gives 0, and one second more switches to the
    // fixed 60.
    void forgottenDelay_data() {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("delay");
        QTest::newRow("fresh") << qint64(0) << qint64(14400);
        QTest::newRow("exactly four hours") << qint64(14400) << qint64(0);
        QTest::newRow("past") << qint64(14401) << qint64(60);
    }
    void forgottenDelay() {
        QFETCH(qint64, elapsed);
        QFETCH(qint64, delay);
        QCOMPARE(TimerController::forgottenDelay(elapsed), delay);
    }

    // The tick follows its connections: the first starts it, losing one of two keeps it going, and
    // losing the last stops it.
    void tickRunsOnlyWhileWatched() {
        TimerTick tick;
        QVERIFY(!tick.ticking());
        auto a = connect(&tick, &TimerTick::tick, this, [] {});
        auto b = connect(&tick, &TimerTick::tick, this, [] {});
        QVERIFY(tick.ticking());
        disconnect(a);
        QVERIFY(tick.ticking());
        disconnect(b);
        QVERIFY(!tick.ticking());
        // A receiver going away stops it as well.
        {
            QObject receiver;
            connect(&tick, &TimerTick::tick, &receiver, [] {});
            QVERIFY(tick.ticking());
        }
        // Gives a stop that arrives through the event loop a chance to run, so the check does not
        // demand that it happens inside the receiver's destructor.
        QCoreApplication::processEvents();
        QVERIFY(!tick.ticking());
    }

private:
    std::optional<CoreFixture> fx_;
    // A member, so it outlives the timers declared in the test functions whose signals write to
    // it.
    ReminderLog log_;
};

// Runs the slots under a QCoreApplication, with no GUI needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestTimerController)
#include "tst_timer_controller.moc"
