/*
 * Tests the reminders from stored settings to what reaches the desktop: which tasks, invoices and
 * ledger entries get a notification and when, how the schedule survives a restart, and how the
 * switch, the prompt and the running timer act on it. Each test gets a fresh store, a clock that
 * stands at kNow until it is moved, and a fake desktop that records calls. Reminders is static, so
 * init and cleanup reset it around each test. Calling Reminders::reset() in mid-test plays the
 * program closing; store, clock and desktop live on, and the next call that needs the service
 * starts it again.
 */
#include "app_context.h"
#include "fake_notifier.h"
#include "notifications/notification_scheduler.h"
#include "notifications/reminder_prompt.h"
#include "notifications/reminder_scheduler.h"
#include "notifications/reminder_settings.h"
#include "notifications/reminders.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "test_support.h"
#include "timer/timer_controller.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Monday 10 March 2025, 10:00 local.
const QDate kToday(2025, 3, 10);
// The fixed now that the expectations are counted from: at 10:00 a reminder for 09:00 today is
// already past, while one for 11:00 is still ahead.
const qint64 kNow = QDateTime(kToday, QTime(10, 0)).toMSecsSinceEpoch();

// Goes through local time as kNow does, so the expected moments hold in whatever time zone the
// tests run, also across a change of the clocks.
qint64 localMs(QDate d, int h, int m) {
    return QDateTime(d, QTime(h, m)).toMSecsSinceEpoch();
}

// Pads n to twelve digits, so uuidN(1) ends in 000000000001. The same n gives the same uuid, which
// lets a test work out a notification's id without keeping the item.
QString uuidN(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

TaskItem task(int n, QDateTime due, TaskStatus status = TaskStatus::todo) {
    TaskItem t(uuidN(n));
    t.title = QStringLiteral("Task %1").arg(n);
    t.dueAt = due;
    t.status = status;
    return t;
}

// The offset of 1000 here, and of 2000 for ledger entries, keeps the uuids of the kinds apart:
// task 1, invoice 1 and entry 1 end in 1, 1001 and 2001. That holds while n stays below 1000.
Invoice invoice(int n, InvoiceStatus status, QDate due) {
    Invoice i(uuidN(1000 + n));
    i.number = QStringLiteral("INV-%1").arg(n);
    i.clientName = QStringLiteral("Client %1").arg(n);
    i.status = status;
    i.dueDate = due.startOfDay();
    return i;
}

// The category is fixed to rent because the test of a blank title expects that category's name in
// its place.
LedgerEntry entry(int n, LedgerKind kind, QDate date, int daysBefore, bool paid = false,
                  QString title = "Rent") {
    LedgerEntry e(uuidN(2000 + n));
    e.kind = kind;
    e.title = title;
    e.date = date.startOfDay();
    e.remindDaysBefore = daysBefore;
    e.paid = paid;
    e.category = LedgerCategory::rent;
    return e;
}

// A project lookup that finds nothing; the body of a task's reminder is then the title alone.
QString noProject(const std::optional<QString>&) {
    return {};
}

}  // namespace

class TestReminders : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<FakeClock> clock_;
    // Owned by the fixture and not by a notifier, so its counts and lists run on over a
    // Reminders::reset() within a test. Comparisons after a restart therefore include what came
    // before it.
    FakeDesktop desk_;

    // There is no scheduler until the service has come up, and none after a reset or a failed
    // start. All of these read as an empty schedule here, so a test that must tell them apart asks
    // Reminders::scheduler() itself.
    std::vector<PendingNotification> pending() {
        NotificationScheduler* s = Reminders::scheduler();
        return s ? s->pending() : std::vector<PendingNotification>{};
    }
    std::optional<PendingNotification> pendingFor(int id) {
        for (const auto& n : pending())
            if (n.id == id) return n;
        return std::nullopt;
    }
    // Runs a whole rebuild and waits for it. The lists are the complete new state, so an item left
    // out loses its reminder. Tests that pass no time rely on the default being 09:00.
    void reschedule(std::vector<TaskItem> tasks, std::vector<Invoice> invoices = {},
                    std::vector<LedgerEntry> entries = {}, ReminderTime time = {}) {
        await(Reminders::rescheduleDueDates(time, std::move(invoices), std::move(entries),
                                            &noProject, std::move(tasks)));
    }

private slots:
    void init() {
        store_ = std::make_unique<TempStore>();
        clock_ = std::make_unique<FakeClock>(kNow);
        // Emptied in place: the factory below captures this and lends desk_ to each notifier it
        // builds, so they all write to the same record.
        desk_ = FakeDesktop{};
        Reminders::reset();
        Reminders::setNotifierFactory([this] { return std::make_unique<FakeNotifier>(desk_); });
    }
    void cleanup() {
        // Reminders and the repositories are reset while the clock and the store still exist; the
        // two fakes go last.
        Reminders::reset();
        Reminders::setNotifierFactory({});
        Repos::resetAll();
        clock_.reset();
        store_.reset();
    }

    void timeDecoding_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("absent");
        QTest::addColumn<QString>("decoded");
        // An absent setting and an empty one are separate rows: the first passes nullopt and
        // writes nothing to the store, the last stores an empty text. Both must end at 09:00.
        QTest::newRow("absent") << QString() << true << "09:00";
        QTest::newRow("single digits") << "7:5" << false << "07:05";
        QTest::newRow("padded") << "18:30" << false << "18:30";
        QTest::newRow("edges") << "0:59" << false << "00:59";
        QTest::newRow("late edge") << "23:00" << false << "23:00";
        QTest::newRow("hour 24") << "24:00" << false << "09:00";
        QTest::newRow("minute 60") << "10:60" << false << "09:00";
        QTest::newRow("negative") << "-1:30" << false << "09:00";
        QTest::newRow("no colon") << "0730" << false << "09:00";
        QTest::newRow("three parts") << "7:30:00" << false << "09:00";
        QTest::newRow("letters") << "ab:cd" << false << "09:00";
        QTest::newRow("fraction") << "7.5:00" << false << "09:00";
        QTest::newRow("empty") << "" << false << "09:00";
    }
    void timeDecoding() {
        QFETCH(QString, stored);
        QFETCH(bool, absent);
        QFETCH(QString, decoded);
        // Decoding and encoding again shows the normal form, so 7:5 comes out as 07:05, and
        // anything malformed or out of range comes out as the default instead of being clamped:
        // 24:00 gives 09:00, not 23:00.
        QCOMPARE(
            ReminderTime::decode(absent ? std::nullopt : std::optional<QString>(stored)).encode(),
            decoded);
        // The setting has to be stored before the controller is built, which then must read the
        // same time as the direct decoding above.
        if (!absent) LocalStore::setSetting(ReminderTimeController::kSettingKey, stored);
        ReminderTimeController controller;
        QCOMPARE(controller.text(), decoded);
    }

    void timeControllerStoresEncoding() {
        ReminderTimeController controller;
        QSignalSpy changed(&controller, &ReminderTimeController::changed);
        QVERIFY(controller.setTime(7, 5));
        QCOMPARE(LocalStore::getSetting(ReminderTimeController::kSettingKey),
                 std::optional<QString>("07:05"));
        // An hour of 24 is refused as a whole: the call returns false, the value stays 07:05 and
        // no signal is sent, which is why the count below is still 1.
        QVERIFY(!controller.setTime(24, 0));
        QCOMPARE(controller.value(), (ReminderTime{7, 5}));
        QCOMPARE(changed.count(), 1);
    }

    void enabledFlagAndPrompt() {
        {
            RemindersEnabled enabled;
            QVERIFY(enabled.value());  // on unless stored "false"
            QVERIFY(enabled.shouldPrompt());
            enabled.markPrompted();
            QVERIFY(!enabled.shouldPrompt());
        }
        // Just the exact text "false" turns reminders off. Any other stored value, such as "no",
        // leaves them on.
        LocalStore::setSetting(RemindersEnabled::kEnabledKey, QStringLiteral("no"));
        QVERIFY(RemindersEnabled().value());
        LocalStore::setSetting(RemindersEnabled::kEnabledKey, QStringLiteral("false"));
        RemindersEnabled off;
        QVERIFY(!off.value());
        QVERIFY(!off.shouldPrompt());
    }

    void identifiersAreStable() {
        // Pinned: the schedule kept in the store and on the desktop must find its entries again.
        QCOMPARE(Reminders::idFor(QStringLiteral("3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b")),
                 Reminders::idFor(QString::fromLatin1("3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b")));
        // The number itself is the contract. A different way of deriving it would leave entries of
        // an existing schedule under ids that no item maps to any more, so they could be neither
        // replaced nor cancelled.
        QCOMPARE(Reminders::idFor(QStringLiteral("3f2b8c1e-9a4d-4e6f-8b7a-1c2d3e4f5a6b")), 6342006);
        QSet<int> seen;
        for (int n = 0; n < 2000; ++n) {
            const int id = Reminders::idFor(uuidN(n));
            // Item ids stay above kTestId, so no task or invoice can replace the test
            // notification, which is kept under that id.
            QVERIFY(id > Reminders::kTestId);
            seen.insert(id);
        }
        // The schedule holds one notification per id, so two items sharing an id would overwrite
        // each other. The 2000 uuids here differ in their last digits alone, which a weak hash
        // would be likely to merge.
        QCOMPARE(seen.size(), 2000);
    }

    void taskMoments_data() {
        QTest::addColumn<QDateTime>("due");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("hour");
        QTest::addColumn<qint64>("expected");  // 0 = not scheduled
        // What counts is the day of the due date together with the reminder time; the clock time
        // of the due date is ignored. Due today at 18:00 with reminders at 09:00 gives nothing, as
        // 09:00 has passed at 10:00.
        QTest::newRow("today, time already past")
            << QDateTime(kToday, QTime(18, 0)) << 0 << 9 << qint64(0);
        // The opposite case: the stored 08:00 is past, but the reminder time of 11:00 is still
        // ahead, so it is scheduled for 11:00 today.
        QTest::newRow("today, time still ahead")
            << QDateTime(kToday, QTime(8, 0)) << 0 << 11 << localMs(kToday, 11, 0);
        QTest::newRow("tomorrow, late stored time") << QDateTime(kToday.addDays(1), QTime(23, 30))
                                                    << 0 << 9 << localMs(kToday.addDays(1), 9, 0);
        QTest::newRow("tomorrow, early stored time") << QDateTime(kToday.addDays(1), QTime(0, 0))
                                                     << 0 << 9 << localMs(kToday.addDays(1), 9, 0);
        QTest::newRow("done") << QDateTime(kToday.addDays(1), QTime(0, 0)) << int(TaskStatus::done)
                              << 9 << qint64(0);
        QTest::newRow("blocked still reminded")
            << QDateTime(kToday.addDays(2), QTime(0, 0)) << int(TaskStatus::blocked) << 9
            << localMs(kToday.addDays(2), 9, 0);
        // The late hour makes sure the day decides: 23:00 would still be ahead today, but 23:00
        // yesterday is past.
        QTest::newRow("yesterday")
            << QDateTime(kToday.addDays(-1), QTime(0, 0)) << 0 << 23 << qint64(0);
    }
    void taskMoments() {
        QFETCH(QDateTime, due);
        QFETCH(int, status);
        QFETCH(int, hour);
        QFETCH(qint64, expected);
        reschedule({task(1, due, TaskStatus(status))}, {}, {}, ReminderTime{hour, 0});
        const auto n = pendingFor(Reminders::idFor(uuidN(1)));
        // An expected moment of 0 means that there must be no entry at all, not one at time zero.
        QCOMPARE(n.has_value(), expected != 0);
        if (n) {
            QCOMPARE(n->atMs, expected);
            QCOMPARE(n->title, tr_(QStringLiteral("reminders.task_due_title")));
            QCOMPARE(n->body, QStringLiteral("Task 1"));
        }
    }

    void taskBodyNamesProject() {
        TaskItem withProject = task(1, kToday.addDays(1).startOfDay());
        withProject.projectUuid = QStringLiteral("p1");
        TaskItem lost = task(2, kToday.addDays(1).startOfDay());
        lost.projectUuid = QStringLiteral("gone");
        TaskItem noDue = task(3, {});
        // The line above leaves dueAt holding an invalid date, which is not the same as holding
        // none; the reset makes it truly empty.
        noDue.dueAt.reset();
        await(Reminders::rescheduleDueDates({}, {}, {},
                                            [](const std::optional<QString>& uuid) {
                                                // Knows p1 alone. The uuid "gone" gets a null name,
                                                // as a project that no longer exists would, and its
                                                // task must fall back to the bare title instead of
                                                // ending in a separator.
                                                return uuid == QStringLiteral("p1")
                                                           ? QStringLiteral("Site")
                                                           : QString();
                                            },
                                            {withProject, lost, noDue}));
        // U+200F is the right-to-left mark. Between title and comma it keeps the comma and the
        // project name in right-to-left order even when the title is in Latin letters.
        QCOMPARE(pendingFor(Reminders::idFor(uuidN(1)))->body, QStringLiteral("Task 1\u200F، Site"));
        QCOMPARE(pendingFor(Reminders::idFor(uuidN(2)))->body, QStringLiteral("Task 2"));
        QVERIFY(!pendingFor(Reminders::idFor(uuidN(3))));
    }

    void thirtyFirstTaskPruned() {
        std::vector<TaskItem> tasks;
        // Thirty tasks, one per day from the 2nd to the 31st day ahead, which just fills the limit
        // for tasks. With the timer check armed next, 31 entries are pending.
        for (int n = 2; n <= 31; ++n) tasks.push_back(task(n, kToday.addDays(n).startOfDay()));
        await(Reminders::scheduleTimerCheck(std::chrono::hours(4), QStringLiteral("Site")));
        reschedule(tasks);
        QVERIFY(pendingFor(Reminders::idFor(uuidN(31))));
        QCOMPARE(pending().size(), std::size_t(31));

        // Now there are 31 tasks for 30 places. The limit goes by date and not by position in the
        // list: task 1 comes last in the vector but is the earliest, so task 31 drops out and the
        // total stays at 31.
        tasks.push_back(task(1, kToday.addDays(1).startOfDay()));  // one more, earlier than all
        reschedule(tasks);
        QVERIFY(pendingFor(Reminders::idFor(uuidN(1))));
        QVERIFY(pendingFor(Reminders::idFor(uuidN(30))));
        QVERIFY(!pendingFor(Reminders::idFor(uuidN(31))));
        // A dropped reminder is withdrawn from the desktop too, even though this desktop keeps no
        // schedule of its own.
        QVERIFY(desk_.withdrawn.contains(Reminders::idFor(uuidN(31))));
        QVERIFY(pendingFor(Reminders::kTimerCheckId));  // the prune keeps the timer's
        QCOMPARE(pending().size(), std::size_t(31));
    }

    void limitsPerKind() {
        std::vector<Invoice> invoices;
        for (int n = 1; n <= 25; ++n)
            invoices.push_back(invoice(n, InvoiceStatus::sent, kToday.addDays(n)));
        std::vector<LedgerEntry> entries;
        // Due n + 1 days ahead and reminded one day before, so entry n falls on day n, and none of
        // the fifteen is dropped for being past.
        for (int n = 1; n <= 15; ++n)
            entries.push_back(entry(n, LedgerKind::expense, kToday.addDays(n + 1), 1));
        reschedule({}, invoices, entries);
        // Invoices and ledger entries have limits of their own, 20 and 10, and neither uses up
        // places of the other.
        QCOMPARE(pending().size(), std::size_t(20 + 10));
        // Indexes count from 0: invoices[19] is the twentieth and the last to be kept,
        // invoices[20] the first to be left out. The entries are cut the same way between 9 and
        // 10.
        QVERIFY(pendingFor(Reminders::idFor(invoices[19].uuid)));
        QVERIFY(!pendingFor(Reminders::idFor(invoices[20].uuid)));
        QVERIFY(pendingFor(Reminders::idFor(entries[9].uuid)));
        QVERIFY(!pendingFor(Reminders::idFor(entries[10].uuid)));
    }

    void invoices_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reminded");
        QTest::newRow("sent") << int(InvoiceStatus::sent) << true;
        QTest::newRow("partial") << int(InvoiceStatus::partial) << true;
        QTest::newRow("overdue") << int(InvoiceStatus::overdue) << true;
        QTest::newRow("paid") << int(InvoiceStatus::paid) << false;
        QTest::newRow("voided") << int(InvoiceStatus::voided) << false;
        QTest::newRow("draft") << int(InvoiceStatus::draft) << false;
    }
    void invoices() {
        QFETCH(int, status);
        QFETCH(bool, reminded);
        const Invoice inv = invoice(7, InvoiceStatus(status), kToday.addDays(3));
        reschedule({}, {inv});
        const auto n = pendingFor(Reminders::idFor(inv.uuid));
        QCOMPARE(n.has_value(), reminded);
        if (n) {
            QCOMPARE(n->atMs, localMs(kToday.addDays(3), 9, 0));
            QCOMPARE(n->title, tr_(QStringLiteral("reminders.invoice_due_title")));
            QCOMPARE(n->body, tr_(QStringLiteral("reminders.invoice_due_body"),
                                  {{QStringLiteral("number"), QStringLiteral("INV-7")},
                                   {QStringLiteral("client"), QStringLiteral("Client 7")}}));
            // Both sides of the comparison above come from the same translation, so they would
            // agree even if its text had no place for the number. This line shows that the number
            // really arrives.
            QVERIFY(n->body.contains(QStringLiteral("INV-7")));
        }
    }

    void paidInvoiceReminderCancelled() {
        Invoice inv = invoice(1, InvoiceStatus::sent, kToday.addDays(2));
        reschedule({}, {inv});
        QVERIFY(pendingFor(Reminders::idFor(inv.uuid)));
        // The same uuid, now paid. A rebuild has to do more than add: it also cancels the entry of
        // an item that no longer qualifies.
        reschedule({}, {inv.copyWith({InvoiceStatus::paid})});
        QVERIFY(!pendingFor(Reminders::idFor(inv.uuid)));
        QCOMPARE(pending().size(), std::size_t(0));
    }

    void ledger_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("daysBefore");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("expected");  // 0 = never reminded
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("body");
        const QDate the20th(2025, 3, 20);
        // The reminder falls daysBefore days ahead of the entry's date: 20 March less 3 days is 17
        // March, at 09:00. With 0 days the title says due, with 1 or more it says soon.
        QTest::newRow("3 days before: soon")
            << int(LedgerKind::expense) << 3 << false << "Rent" << localMs(QDate(2025, 3, 17), 9, 0)
            << "reminders.ledger_soon_title"
            << "Rent";
        // Blanks around the title are trimmed in the body.
        QTest::newRow("on the day: due") << int(LedgerKind::expense) << 0 << false << "  Rent  "
                                         << localMs(the20th, 9, 0) << "reminders.ledger_due_title"
                                         << "Rent";
        QTest::newRow("1 day: soon")
            << int(LedgerKind::expense) << 1 << false << "Rent" << localMs(QDate(2025, 3, 19), 9, 0)
            << "reminders.ledger_soon_title"
            << "Rent";
        // A title of nothing but blanks counts as none, and the name of the category takes its
        // place.
        QTest::newRow("no title: category")
            << int(LedgerKind::expense) << 0 << false << "   " << localMs(the20th, 9, 0)
            << "reminders.ledger_due_title" << tr_(QStringLiteral("ledger.cat_rent"));
        QTest::newRow("income never")
            << int(LedgerKind::income) << 0 << false << "Salary" << qint64(0) << ""
            << "";
        QTest::newRow("income, days before, never")
            << int(LedgerKind::income) << 3 << false << "Salary" << qint64(0) << ""
            << "";
        QTest::newRow("paid expense")
            << int(LedgerKind::expense) << 3 << true << "Rent" << qint64(0) << ""
            << "";
        // 15 days before 20 March is 5 March, which is before today. The reminder is dropped, not
        // moved up to today, although the entry itself is still to come.
        QTest::newRow("remind day already past")
            << int(LedgerKind::expense) << 15 << false << "Rent" << qint64(0) << ""
            << "";
    }
    void ledger() {
        QFETCH(int, kind);
        QFETCH(int, daysBefore);
        QFETCH(bool, paid);
        QFETCH(QString, title);
        QFETCH(qint64, expected);
        QFETCH(QString, titleKey);
        QFETCH(QString, body);
        const LedgerEntry e =
            entry(1, LedgerKind(kind), QDate(2025, 3, 20), daysBefore, paid, title);
        reschedule({}, {}, {e});
        const auto n = pendingFor(Reminders::idFor(e.uuid));
        QCOMPARE(n.has_value(), expected != 0);
        if (!n) return;
        QCOMPARE(n->atMs, expected);
        QCOMPARE(n->title, tr_(titleKey));
        QCOMPARE(n->body, body);
    }

    void timerCheckAndTest() {
        await(Reminders::scheduleTimerCheck(std::chrono::seconds(60), QStringLiteral("Logo")));
        const auto n = pendingFor(Reminders::kTimerCheckId);
        QVERIFY(n);
        QCOMPARE(n->atMs, kNow + 60'000);
        QCOMPARE(n->body, tr_(QStringLiteral("reminders.timer_body"),
                              {{QStringLiteral("name"), QStringLiteral("Logo")}}));
        // A moment not after now is not scheduled.
        await(Reminders::cancelTimerCheck());
        await(Reminders::scheduleTimerCheck(std::chrono::seconds(0), QStringLiteral("Logo")));
        QVERIFY(!pendingFor(Reminders::kTimerCheckId));

        // The test notification is due five seconds from now: nothing may appear after 4999 ms,
        // and it must appear at exactly 5000.
        QVERIFY(await(Reminders::sendTest()));
        QCOMPARE(await(Reminders::pendingCount()), 1);
        clock_->advance(4999);
        // Moving the fake clock wakes nobody, so the test calls fireDue itself, in place of the
        // wake that would come in a running program.
        Reminders::scheduler()->fireDue();
        QVERIFY(desk_.shown.isEmpty());
        clock_->advance(1);
        Reminders::scheduler()->fireDue();
        QCOMPARE(desk_.shown.size(), 1);
        QCOMPARE(desk_.shown[0].id, Reminders::kTestId);
        QCOMPARE(desk_.shown[0].title, tr_(QStringLiteral("reminders.test_title")));
        // Showing a notification removes it from the schedule, so a second fireDue would not
        // repeat it.
        QCOMPARE(await(Reminders::pendingCount()), 0);
        QVERIFY(!Reminders::openSystemSettings());
    }

    void turningOffCancelsTimerCheck() {
        RemindersEnabled enabled;
        await(Reminders::scheduleTimerCheck(std::chrono::hours(4), QStringLiteral("Logo")));
        reschedule({task(1, kToday.addDays(1).startOfDay())});
        QCOMPARE(pending().size(), std::size_t(2));
        // Does not wait for the cancelling to finish, hence the QTRY below, which runs the event
        // loop until the schedule is empty.
        enabled.set(false);
        QTRY_COMPARE(pending().size(), std::size_t(0));
        // One call clears the desktop as a whole; it is not called once per entry.
        QCOMPARE(desk_.withdrawAll, 1);
        QCOMPARE(LocalStore::getSetting(RemindersEnabled::kEnabledKey),
                 std::optional<QString>("false"));
        QCoreApplication::processEvents();  // the deferred save
        // An empty schedule removes the setting instead of storing an empty list.
        QCOMPARE(LocalStore::getSetting(NotificationScheduler::kSettingKey), std::nullopt);
        QVERIFY(!RemindersEnabled().value());
    }

    void unavailableServiceIsANoOp() {
        desk_.failInit = QStringLiteral("no bus");
        // One announcement covers one message, so it is repeated before each call that is expected
        // to fail.
        QTest::ignoreMessage(QtDebugMsg, "reminders unavailable: no bus");
        QVERIFY(!await(Reminders::sendTest()));
        QCOMPARE(Reminders::lastError(), std::optional<QString>("no bus"));
        QTest::ignoreMessage(QtDebugMsg, "reminders unavailable: no bus");
        // The failure does not reach the caller as an exception: the count is simply 0, the test
        // notification reports false, and a rebuild does nothing.
        QCOMPARE(await(Reminders::pendingCount()), 0);
        QTest::ignoreMessage(QtDebugMsg, "reminders unavailable: no bus");
        reschedule({task(1, kToday.addDays(1).startOfDay())});
        QCOMPARE(desk_.initialised, 3);  // every call tries again
        QVERIFY(!Reminders::scheduler());

        // The service comes back while the program runs. The fourth attempt succeeds, and later
        // calls use the notifier that is already up, so the count stays at 4.
        desk_.failInit.clear();
        QVERIFY(await(Reminders::requestPermission()));
        QVERIFY(Reminders::isAvailable());
        QCOMPARE(desk_.initialised, 4);
        QVERIFY(await(Reminders::sendTest()));
        QCOMPARE(desk_.initialised, 4);  // once up, it stays up
    }

    void noServiceInstalled() {
        // An empty factory means that there is no notifier to build. It has to fail in the same
        // quiet way as a service that does not answer: false, with a reason in lastError.
        Reminders::setNotifierFactory({});
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^reminders unavailable: .+"));
        QVERIFY(!await(Reminders::requestPermission()));
        QVERIFY(Reminders::lastError().has_value());
    }

    // The schedule outlives the program: what fell due while it was closed is shown on start,
    // as one summary.
    void catchesUpAfterRestart() {
        // Due at 10:30 today. With task 1 at 09:00 tomorrow and task 2 at 09:00 in three days, the
        // jump to 08:00 in two days leaves two of them missed and one still ahead.
        await(Reminders::scheduleTimerCheck(std::chrono::minutes(30), QStringLiteral("Logo")));
        reschedule(
            {task(1, kToday.addDays(1).startOfDay()), task(2, kToday.addDays(3).startOfDay())});
        QCOMPARE(pending().size(), std::size_t(3));
        Reminders::reset();  // the program closes
        QVERIFY(desk_.shown.isEmpty());

        clock_->set(localMs(kToday.addDays(2), 8, 0));  // two days later
        // Bringing the service up is what loads the stored schedule and reports the missed ones;
        // the restart needs no other call.
        QVERIFY(await(Reminders::requestPermission()));
        QCOMPARE(desk_.shown.size(), 1);
        QCOMPARE(desk_.shown[0].id, NotificationScheduler::kMissedSummaryId);
        QCOMPARE(desk_.shown[0].title, tr_(QStringLiteral("reminders.missed_title")));
        QVERIFY2(desk_.shown[0].body.contains(QStringLiteral("Task 1")), qPrintable(desk_.shown[0].body));
        QCOMPARE(pending().size(), std::size_t(1));
        QCOMPARE(pending()[0].atMs, localMs(kToday.addDays(3), 9, 0));
        QCOMPARE(pending()[0].title, tr_(QStringLiteral("reminders.task_due_title")));

        // Shown ones are forgotten: a further restart does not show them again.
        Reminders::reset();
        QVERIFY(await(Reminders::requestPermission()));
        // Still the one summary from the first restart, as the desk keeps its record across both.
        QCOMPARE(desk_.shown.size(), 1);
    }

    // However many fell due while the program was closed, the start shows at most one
    // notification; what the system's own schedule held was shown by the system on time.
    void missedWhileClosed_data() {
        QTest::addColumn<int>("missed");
        QTest::addColumn<bool>("keepsSchedule");
        QTest::addColumn<QString>("failSchedule");
        QTest::addColumn<QList<int>>("shownAtStart");
        QTest::newRow("none") << 0 << false << QString() << QList<int>{};
        // A single missed notification is shown as itself, under its own id 100. From two on, a
        // summary under id 0 replaces them.
        QTest::newRow("one shows itself") << 1 << false << QString() << QList<int>{100};
        QTest::newRow("two as a summary") << 2 << false << QString() << QList<int>{0};
        QTest::newRow("sixty as a summary") << 60 << false << QString() << QList<int>{0};
        QTest::newRow("the system showed them") << 5 << true << QString() << QList<int>{};
        // A system that offers to keep the schedule but refuses an entry holds nothing, so the
        // program has to report these itself, as if there were no such system.
        QTest::newRow("the system refused them")
            << 3 << true << QStringLiteral("toasts are off") << QList<int>{0};
    }
    void missedWhileClosed() {
        QFETCH(int, missed);
        QFETCH(bool, keepsSchedule);
        QFETCH(QString, failSchedule);
        QFETCH(QList<int>, shownAtStart);
        desk_.keepsSchedule = keepsSchedule;
        desk_.failSchedule = failSchedule;
        const bool systemHolds = keepsSchedule && failSchedule.isEmpty();
        QVERIFY(await(Reminders::requestPermission()));
        // One a minute from 11:00 on, so even the last of sixty is due at 11:59. The jump of 24
        // hours below puts all of them in the past.
        for (int i = 0; i < missed; ++i)
            Reminders::scheduler()->schedule({100 + i, kNow + 3600 * 1000 + i * 60000,
                                              QStringLiteral("Due"), QStringLiteral("Item %1").arg(i)});
        // A refused hand-over is not recorded by the fake, so the count is 0 both for a system
        // that keeps no schedule and for one that refuses.
        QCOMPARE(desk_.scheduled.size(), systemHolds ? missed : 0);
        Reminders::reset();  // the program closes

        clock_->set(kNow + 24 * 3600 * 1000);
        QVERIFY(await(Reminders::requestPermission()));
        QList<int> ids;
        for (const auto& n : desk_.shown) ids << n.id;
        QCOMPARE(ids, shownAtStart);
        // Missed entries leave the schedule whoever showed them, the system or the program.
        QVERIFY(pending().empty());
        if (shownAtStart == QList<int>{NotificationScheduler::kMissedSummaryId}) {
            const QStringList lines = desk_.shown[0].body.split(QLatin1Char('\n'));
            QCOMPARE(lines.value(0), tr_(QStringLiteral("reminders.missed_body"),
                                         {{QStringLiteral("count"), Formats::number(missed)}}));
            // The latest first, three of them at most.
            QCOMPARE(lines.value(1), QStringLiteral("Item %1").arg(missed - 1));
            // The first line gives the count, then come the items, and a closing line with an
            // ellipsis is added just when some are left out. Two missed give 3 lines, sixty give
            // kMissedListed + 2.
            QCOMPARE(lines.size(), missed > NotificationScheduler::kMissedListed
                                       ? NotificationScheduler::kMissedListed + 2
                                       : missed + 1);
            if (missed > NotificationScheduler::kMissedListed) QCOMPARE(lines.last(), QStringLiteral("…"));
        } else if (!shownAtStart.isEmpty()) {
            QCOMPARE(desk_.shown[0].body, QStringLiteral("Item 0"));
        }

        // While the program runs it shows its own: the system's copy is taken back in the last
        // minute, so nothing is shown twice and nothing hangs on the system alone.
        const qsizetype shownBefore = desk_.shown.size();
        // Taken after the restart, so the checks below count just what the notification with id 7
        // adds.
        const qsizetype scheduledBefore = desk_.scheduled.size();
        Reminders::scheduler()->schedule(
            {7, clock_->ms() + 10 * 60000, QStringLiteral("Later"), QStringLiteral("Soon")});
        QCOMPARE(desk_.scheduled.size(), scheduledBefore + (systemHolds ? 1 : 0));
        // Nine and a half of the ten minutes have gone, so 30 seconds are left. That lies within
        // the last minute: the system's copy is withdrawn, but nothing is shown yet.
        clock_->advance(9 * 60000 + 30000);
        Reminders::scheduler()->fireDue();  // the wake before it
        QCOMPARE(desk_.withdrawn.contains(7), systemHolds);
        QCOMPARE(desk_.shown.size(), shownBefore);
        // Now 30 seconds past the moment. One more notification appears, shown by the program,
        // whether or not the system had held a copy.
        clock_->advance(60000);
        Reminders::scheduler()->fireDue();
        QCOMPARE(desk_.shown.size(), shownBefore + 1);
        QCOMPARE(desk_.shown.last().id, 7);
    }

    // The system's copy follows every change: replaced, taken back when the new moment is ours
    // to show, cancelled with ours.
    void systemCopyFollowsChanges() {
        desk_.keepsSchedule = true;
        QVERIFY(await(Reminders::requestPermission()));
        NotificationScheduler& s = *Reminders::scheduler();
        const qint64 hour = 3600 * 1000;
        s.schedule({9, kNow + hour, QStringLiteral("t"), QStringLiteral("b")});
        s.schedule({9, kNow + hour, QStringLiteral("t"), QStringLiteral("b")});  // unchanged
        s.schedule({9, kNow + 2 * hour, QStringLiteral("t"), QStringLiteral("b")});
        // Three calls but two hand-overs: the second call changed nothing and was not passed on.
        QCOMPARE(desk_.scheduled.size(), 2);
        QCOMPARE(desk_.scheduled.last().atMs, kNow + 2 * hour);
        QVERIFY(s.pending()[0].bySystem);
        // A later moment is handed over under the same id, without withdrawing the old copy first.
        QVERIFY(desk_.withdrawn.isEmpty());
        // 30 seconds ahead is within the last minute, which belongs to the program. The system is
        // not given the new moment, and its old copy, still set for two hours ahead, has to be
        // withdrawn or it would appear as well.
        s.schedule({9, kNow + 30000, QStringLiteral("t"), QStringLiteral("b")});
        QCOMPARE(desk_.scheduled.size(), 2);
        QCOMPARE(desk_.withdrawn, QList<int>{9});
        QVERIFY(!s.pending()[0].bySystem);
        s.schedule({10, kNow + hour, QStringLiteral("t"), QStringLiteral("b")});
        s.cancel(10);
        QCOMPARE(desk_.withdrawn, (QList<int>{9, 10}));
    }

    void storedScheduleDecoding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("not json") << "{{" << QList<int>{};
        QTest::newRow("not a list") << R"({"id":5})" << QList<int>{};
        QTest::newRow("good") << R"([{"id":5,"at_ms":1,"title":"t","body":"b"}])" << QList<int>{5};
        // Each entry breaks one rule: an id as text, a fraction in the time, a number as title, a
        // negative id, an id of 2^32 that does not fit an int, and a list where an object belongs.
        // They are skipped one by one, so the good entry at the end is still read.
        QTest::newRow("bad entries skipped")
            << R"([{"id":"5","at_ms":1,"title":"t","body":"b"},{"id":6,"at_ms":1.5,"title":"t","body":"b"},)"
               R"({"id":7,"at_ms":1,"title":3,"body":"b"},{"id":-1,"at_ms":1,"title":"t","body":"b"},)"
               R"({"id":4294967296,"at_ms":1,"title":"t","body":"b"},[],{"id":8,"at_ms":2,"title":"t","body":"b"}])"
            << QList<int>{8};
    }
    void storedScheduleDecoding() {
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        QCOMPARE(NotificationScheduler::decode(text).keys(), ids);
        // Text outside ASCII and the blank at its end must come back unchanged.
        const PendingNotification n{9, 123, QStringLiteral("عنوان"), QStringLiteral("متن · ")};
        QCOMPARE(NotificationScheduler::decode(NotificationScheduler::encode({{9, n}})).value(9),
                 n);
        // Whether the system holds it survives a restart, or the start would show it twice.
        const PendingNotification held{10, 456, QStringLiteral("t"), QStringLiteral("b"), true};
        QCOMPARE(NotificationScheduler::decode(NotificationScheduler::encode({{9, n}, {10, held}})).value(10),
                 held);
    }

    void schedulerRebuildsAfterChanges() {
        // Token and user are stored before the session is built; the scheduler built on it is then
        // expected to have a job at once.
        LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("t"));
        LocalStore::setSetting(QStringLiteral("user"), QStringLiteral("{}"));
        SessionController session;
        RemindersEnabled enabled;
        ReminderTimeController time;
        ReminderScheduler scheduler(enabled, time, session);
        QVERIFY(scheduler.hasJob());

        // A burst of changes: one rebuild a second after the last.
        const int before = scheduler.generation();
        tasksRepoProvider().save(task(1, kToday.addDays(1).startOfDay()));
        tasksRepoProvider().save(task(2, kToday.addDays(2).startOfDay()));
        time.setTime(8, 15);
        // Each of the two saves and the change of time prepares a new job and raises the
        // generation by one, yet a single run is waiting, and nothing is scheduled before it.
        QCOMPARE(scheduler.generation(), before + 3);
        QVERIFY(scheduler.hasPendingRun());
        QVERIFY(pending().empty());
        // The wait is measured in real time, as the fake clock stands still here; five seconds
        // leave room for the one-second delay on a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!scheduler.hasPendingRun(), 5000);
        QTRY_COMPARE(pending().size(), std::size_t(2));
        // 08:15 was set after both saves, so the one rebuild used the latest state and not that of
        // the first change.
        QCOMPARE(pendingFor(Reminders::idFor(uuidN(1)))->atMs, localMs(kToday.addDays(1), 8, 15));

        // flush runs the prepared job at once.
        tasksRepoProvider().remove(uuidN(2));
        QVERIFY(scheduler.hasPendingRun());
        await(scheduler.flush());
        QVERIFY(!scheduler.hasPendingRun());
        QCOMPARE(pending().size(), std::size_t(1));

        // Turning off drops the job and cancels everything; no rebuild runs while off.
        enabled.set(false);
        QVERIFY(!scheduler.hasJob());
        QVERIFY(!scheduler.hasPendingRun());
        QTRY_COMPARE(pending().size(), std::size_t(0));
        // A change made while off must not bring a run back, and flush without a job must finish
        // without scheduling anything.
        tasksRepoProvider().save(task(3, kToday.addDays(1).startOfDay()));
        QVERIFY(!scheduler.hasPendingRun());
        await(scheduler.flush());
        QCOMPARE(pending().size(), std::size_t(0));
    }

    void promptIsOfferedOnce_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("current");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first time") << true << false << true << true;
        QTest::newRow("already asked") << true << true << true << false;
        QTest::newRow("reminders off") << false << false << true << false;
        QTest::newRow("page covered") << true << false << false << false;
    }
    void promptIsOfferedOnce() {
        QFETCH(bool, enabled);
        QFETCH(bool, asked);
        QFETCH(bool, current);
        QFETCH(bool, shown);
        if (!enabled)
            LocalStore::setSetting(RemindersEnabled::kEnabledKey, QStringLiteral("false"));
        if (asked) LocalStore::setSetting(RemindersEnabled::kPromptedKey, QStringLiteral("true"));
        SessionController session;
        RemindersEnabled flag;
        ReminderTimeController time;
        ReminderScheduler scheduler(flag, time, session);
        ReminderPromptController prompt(flag, scheduler);
        // begin both decides and records: true means the caller should show the prompt, and from
        // then on it counts as asked.
        QCOMPARE(prompt.begin(current), shown);
        if (shown) {
            QVERIFY(!flag.shouldPrompt());  // marked before anything is shown
            QVERIFY(!prompt.begin(true));
        } else {
            // An offer that was not made is not marked, so a covered page can try again later.
            // With reminders off and nobody asked, shouldPrompt() is still true, so begin has to
            // check the switch itself.
            QCOMPARE(flag.shouldPrompt(), !asked);
        }
    }

    void promptAnswers_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("serviceUp");
        QTest::addColumn<bool>("enabledAfter");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<int>("scheduled");
        QTest::newRow("yes") << true << true << true << false << 1;
        QTest::newRow("later") << false << true << false << false << 0;
        // Without a service the answer is still yes: reminders stay on, denied is sent, and the
        // rebuild keeps waiting.
        QTest::newRow("yes, no service") << true << false << true << true << 0;
    }
    void promptAnswers() {
        QFETCH(bool, yes);
        QFETCH(bool, serviceUp);
        QFETCH(bool, enabledAfter);
        QFETCH(bool, denied);
        QFETCH(int, scheduled);
        LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("t"));
        LocalStore::setSetting(QStringLiteral("user"), QStringLiteral("{}"));
        // Saved before the scheduler is built, so there is one reminder to be made as soon as the
        // answer is yes.
        tasksRepoProvider().save(task(1, kToday.addDays(1).startOfDay()));
        if (!serviceUp) {
            desk_.failInit = QStringLiteral("gone");
            QTest::ignoreMessage(QtDebugMsg, "reminders unavailable: gone");
        }
        SessionController session;
        RemindersEnabled flag;
        ReminderTimeController time;
        ReminderScheduler scheduler(flag, time, session);
        ReminderPromptController prompt(flag, scheduler);
        QSignalSpy deniedSpy(&prompt, &ReminderPromptController::denied);
        QCOMPARE(await(prompt.answered(yes)), yes && serviceUp);
        QCOMPARE(flag.value(), enabledAfter);
        QCOMPARE(deniedSpy.count(), denied ? 1 : 0);
        // Granted: the reminders are there at once, not a second later. Refused: the rebuild
        // stays due as it was.
        QCOMPARE(int(pending().size()), scheduled);
        // The three answers end differently: a granted yes has already run the job, "later" turned
        // reminders off and dropped it, and a refused yes leaves it waiting.
        QCOMPARE(scheduler.hasPendingRun(), yes && !serviceUp);
    }

    // The running timer arms its forgotten-timer notice through the program's context.
    void timerArmsForgottenCheck() {
        AppContext::create();
        TimerController& timer = app().timer();
        timer.start(QStringLiteral("p"));
        QTRY_VERIFY(pendingFor(Reminders::kTimerCheckId));
        // Four hours of running time are allowed, so a timer started at 10:00 is asked about at
        // 14:00. QTRY is needed above because the check is armed without start waiting for it.
        QCOMPARE(pendingFor(Reminders::kTimerCheckId)->atMs, kNow + 4 * 3600 * 1000);
        timer.pause();
        QTRY_VERIFY(!pendingFor(Reminders::kTimerCheckId));
        // Paused hours do not count. Resumed at 15:00 with nothing run so far, the timer gets its
        // full four hours again, until 19:00.
        clock_->advance(5 * 3600 * 1000);
        timer.resume();
        QTRY_VERIFY(pendingFor(Reminders::kTimerCheckId));
        QCOMPARE(pendingFor(Reminders::kTimerCheckId)->atMs, Clock::nowMs() + 4 * 3600 * 1000);

        // Armed again later (the shell on first show): a timer past four hours gets a minute.
        clock_->advance(5 * 3600 * 1000);
        timer.armForgottenCheck();
        // At 20:00 the timer has run for five hours, so the regular moment of 19:00 is past and
        // would not be scheduled. One minute from now takes its place.
        QTRY_COMPARE(pendingFor(Reminders::kTimerCheckId)->atMs, Clock::nowMs() + 60 * 1000);

        app().remindersEnabled().set(false);
        QTRY_VERIFY(!pendingFor(Reminders::kTimerCheckId));
        timer.discard();
        timer.start(QStringLiteral("p"));  // off: nothing is armed
        // Lets anything that start may have queued run first; otherwise the check below could pass
        // merely because it came too early.
        QCoreApplication::processEvents();
        QVERIFY(!pendingFor(Reminders::kTimerCheckId));
        // Taken down within the test, before cleanup resets the repositories and releases the
        // clock and the store.
        AppContext::destroy();
    }
};

QTEST_GUILESS_MAIN(TestReminders)
#include "tst_reminders.moc"
