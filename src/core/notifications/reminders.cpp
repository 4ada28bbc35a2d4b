/*
 * Runs the desktop reminders on one process-wide State that holds the notification service and the
 * schedule built on it. Scheduling, cancelling and counting first await ensureAvailable(), which
 * brings both up on demand, and then reach the schedule through scheduler() or scheduleAt().
 * rescheduleDueDates() is the main path: it picks the next due tasks, invoices and expenses,
 * schedules them under identifiers derived from their uuids and cancels whatever else is pending.
 * reset() drops the service and voids an initialisation still under way.
 */
#include "notifications/reminders.h"

#include "finance/ledger.h"
#include "notifications/notification_scheduler.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcReminders, "zelvant.reminders")

namespace {

// Idle moves to Initialising when a call starts the service, then to Ready, or back to Idle on
// failure so that a later call can retry.
enum class Phase { Idle, Initialising, Ready };

struct State {
    Reminders::NotifierFactory factory;
    // Shared so an initialisation still running keeps its service alive across a reset.
    std::shared_ptr<DesktopNotifier> notifier;
    // Built on *notifier, so it is declared after it and thereby destroyed before it; reset()
    // keeps the same order.
    std::unique_ptr<NotificationScheduler> scheduler;
    Phase phase = Phase::Idle;
    // Raised by each reset(), so that a suspended ensureAvailable() can tell that its run no
    // longer counts.
    int generation = 0;
    std::optional<QString> lastError;
};

State& state() {
    static State s;
    return s;
}

const NotifierIdentity& identity() {
    static const NotifierIdentity id{QStringLiteral("Zelvant"), QStringLiteral("com.zelvant.app"),
                                     QStringLiteral("{6f1d2c8e-4b7a-4e39-9a51-2c0f7d3e8b64}")};
    return id;
}

void logLine(const QString& line) {
    qCDebug(lcReminders).noquote() << line;
}

// The local date-time on `date`'s day at the reminder time.
QDateTime at(const QDateTime& date, const ReminderTime& time) {
    // The day is taken in local time: a due date of 4 March 22:30 UTC falls on 5 March at UTC+3,
    // so a 09:00 reminder comes on 5 March at 09:00 local.
    return QDateTime(date.toLocalTime().date(), QTime(time.hour, time.minute));
}

// The item is borrowed: it points into the vector the entry was made from, which must stay alive
// and unchanged while the entry is in use.
template <typename T>
struct Due {
    QDateTime moment;
    const T* item;
};

// Those after now, earliest first, at most `limit`.
template <typename T>
std::vector<Due<T>> earliest(std::vector<Due<T>> all, const QDateTime& now, int limit) {
    // A moment equal to now is dropped too. At 10:00 with the reminder time 09:00, everything due
    // today is already out.
    std::erase_if(all, [&](const Due<T>& d) { return !(d.moment > now); });
    // Ties are common, since all items of one day share the same moment; the stable sort lets the
    // input order decide which of them get under the limit.
    std::stable_sort(all.begin(), all.end(),
                     [](const Due<T>& a, const Due<T>& b) { return a.moment < b.moment; });
    if (all.size() > std::size_t(limit)) all.resize(std::size_t(limit));
    return all;
}

}  // namespace

// Takes effect at the next initialisation; a service that is already up stays until reset().
void Reminders::setNotifierFactory(NotifierFactory factory) {
    state().factory = std::move(factory);
}

void Reminders::reset() {
    State& s = state();
    s.scheduler.reset();
    s.notifier.reset();
    s.phase = Phase::Idle;
    s.lastError.reset();
    ++s.generation;
}

QCoro::Task<bool> Reminders::ensureAvailable() {
    State& s = state();
    if (s.phase == Phase::Ready) co_return true;
    if (s.phase == Phase::Initialising) co_return false;
    // Set before the await, so that a call arriving meanwhile ends at the check above instead of
    // starting a second service.
    s.phase = Phase::Initialising;
    const int generation = s.generation;
    std::shared_ptr<DesktopNotifier> notifier;
    QString error;
    try {
        if (s.factory) notifier = s.factory();
        if (!notifier)
            throw NotifierError(QStringLiteral("no desktop notification service on this platform"));
        co_await notifier->initialise(identity());
    } catch (const NotifierError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    State& after = state();
    // Must come before any write to the state: if this run began at generation 0 and a reset made
    // it 1, phase and notifier may already belong to a newer run.
    if (after.generation != generation) co_return false;  // reset meanwhile: that run is void
    if (!error.isEmpty() || !notifier) {
        logLine(QStringLiteral("reminders unavailable: ") + error);
        after.lastError = error;
        after.phase = Phase::Idle;  // the next call tries again
        co_return false;
    }
    after.notifier = notifier;
    try {
        // If this fails, the notifier is given up as well, so a retry starts from nothing rather
        // than from a half-built pair.
        after.scheduler = std::make_unique<NotificationScheduler>(*notifier);
        after.scheduler->start();
    } catch (const std::exception& e) {
        after.scheduler.reset();
        after.notifier.reset();
        after.lastError = QString::fromUtf8(e.what());
        after.phase = Phase::Idle;
        logLine(QStringLiteral("reminders unavailable: ") + *after.lastError);
        co_return false;
    }
    after.phase = Phase::Ready;
    co_return true;
}

bool Reminders::isAvailable() {
    return state().phase == Phase::Ready;
}

std::optional<QString> Reminders::lastError() {
    return state().lastError;
}

NotificationScheduler* Reminders::scheduler() {
    return state().scheduler.get();
}

void Reminders::detach(QCoro::Task<void>&& task) {
    // A QCoro task runs on when its handle goes; nothing waits for it.
    QCoro::Task<void> running = std::move(task);
}

int Reminders::idFor(const QString& uuid) {
    // 32-bit FNV-1a over the UTF-8 text: fixed, so the same uuid names the same reminder in every
    // run.
    quint32 h = 2166136261u;
    for (const char c : uuid.toUtf8()) {
        // The cast matters where char is signed: a byte above 127 would otherwise be sign-extended
        // and change the upper bits of the hash.
        h ^= quint8(c);
        h *= 16777619u;
    }
    // Clearing the top bit keeps the identifier non-negative: the start value 2166136261, which an
    // empty text leaves as it is, becomes 18652613.
    const int id = int(h & 0x7fffffffu);
    // With kTestId at 2, the results 0, 1 and 2 move to 3, 4 and 5.
    return id <= kTestId ? id + kTestId + 1 : id;  // 0, 1 and 2 are not for records
}

// Past moments and a missing schedule are passed over silently, and an exception is only logged,
// so one failing entry does not end the loops in rescheduleDueDates().
void Reminders::scheduleAt(int id, const QDateTime& localMoment, const QString& title,
                           const QString& body) {
    if (!(localMoment > Clock::now())) return;
    NotificationScheduler* scheduler = state().scheduler.get();
    if (!scheduler) return;
    try {
        // Stored as UTC milliseconds, so the entry names one instant whatever the local zone.
        scheduler->schedule({id, localMoment.toUTC().toMSecsSinceEpoch(), title, body});
    } catch (const std::exception& e) {
        logLine(QStringLiteral("schedule reminder %1: ").arg(id) + QString::fromUtf8(e.what()));
    }
}

// The name is taken by value because it is used after the await, when a caller's string may be
// gone.
QCoro::Task<void> Reminders::scheduleTimerCheck(std::chrono::seconds after, QString name) {
    const bool available = co_await ensureAvailable();
    if (!available) co_return;
    // A delay of zero or less gives a moment that is not after now, which scheduleAt() drops.
    scheduleAt(kTimerCheckId, Clock::now().addSecs(after.count()),
               tr_(QStringLiteral("reminders.timer_title")),
               tr_(QStringLiteral("reminders.timer_body"), {{QStringLiteral("name"), name}}));
}

QCoro::Task<void> Reminders::cancelTimerCheck() {
    const bool available = co_await ensureAvailable();
    if (!available) co_return;
    try {
        if (NotificationScheduler* s = scheduler()) s->cancel(kTimerCheckId);
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> Reminders::cancelAll() {
    const bool available = co_await ensureAvailable();
    if (!available) co_return;
    try {
        if (NotificationScheduler* s = scheduler()) s->cancelAll();
    } catch (const std::exception&) {
    }
}

QCoro::Task<bool> Reminders::requestPermission() {
    try {
        const bool available = co_await ensureAvailable();
        co_return available;
    } catch (const std::exception& e) {
        state().lastError = QString::fromUtf8(e.what());
        logLine(QStringLiteral("notification permission: ") + *state().lastError);
        co_return false;
    }
}

QCoro::Task<bool> Reminders::sendTest() {
    const bool available = co_await ensureAvailable();
    if (!available) co_return false;
    const bool granted = co_await requestPermission();
    if (!granted) co_return false;
    // True below means the test was passed on to scheduleAt(), not that it was shown.
    scheduleAt(kTestId, Clock::now().addSecs(kTestDelay.count()),
               tr_(QStringLiteral("reminders.test_title")),
               tr_(QStringLiteral("reminders.test_body")));
    co_return true;
}

// Zero also stands for a service that is not up and for a failed query.
QCoro::Task<int> Reminders::pendingCount() {
    const bool available = co_await ensureAvailable();
    if (!available) co_return 0;
    try {
        NotificationScheduler* s = scheduler();
        co_return s ? int(s->pending().size()) : 0;
    } catch (const std::exception& e) {
        logLine(QStringLiteral("pending reminders: ") + QString::fromUtf8(e.what()));
        co_return 0;
    }
}

// The lists are taken by value so that they live in the coroutine frame across the await; the Due
// entries below point into them. At most 30 tasks, 20 invoices and 10 expenses are scheduled, 60
// in all.
QCoro::Task<void> Reminders::rescheduleDueDates(ReminderTime time, std::vector<Invoice> invoices,
                                                std::vector<LedgerEntry> ledgerEntries,
                                                ProjectName projectName,
                                                std::vector<TaskItem> tasks) {
    const bool available = co_await ensureAvailable();
    if (!available) co_return;
    // Read once after the await, so that all three lists are measured against the same moment.
    const QDateTime now = Clock::now();
    // Collects the identifiers that survive the pruning at the end. The timer check and the test
    // are not due reminders, so they are in from the start.
    QSet<int> keep{kTimerCheckId, kTestId};

    std::vector<Due<TaskItem>> openTasks;
    for (const TaskItem& t : tasks)
        if (t.status != TaskStatus::done && t.dueAt) openTasks.push_back({at(*t.dueAt, time), &t});
    for (const auto& [moment, task] : earliest(std::move(openTasks), now, kMaxTasks)) {
        const int id = idFor(task->uuid);
        // Noted before scheduling: if scheduleAt() fails, an entry already pending under this
        // identifier is still kept.
        keep.insert(id);
        const QString project = projectName ? projectName(task->projectUuid) : QString();
        const QString body =
            project.isEmpty() ? task->title : task->title + Formats::dot() + project;
        scheduleAt(id, moment, tr_(QStringLiteral("reminders.task_due_title")), body);
    }

    std::vector<Due<Invoice>> unpaid;
    for (const Invoice& inv : invoices) {
        // Only invoices still awaiting payment remain. One paid or voided since the last run is
        // not put in keep, so its old reminder is cancelled below.
        if (inv.status == InvoiceStatus::paid || inv.status == InvoiceStatus::voided ||
            inv.status == InvoiceStatus::draft || !inv.dueDate)
            continue;
        unpaid.push_back({at(*inv.dueDate, time), &inv});
    }
    for (const auto& [moment, inv] : earliest(std::move(unpaid), now, kMaxInvoices)) {
        const int id = idFor(inv->uuid);
        keep.insert(id);
        scheduleAt(id, moment, tr_(QStringLiteral("reminders.invoice_due_title")),
                   tr_(QStringLiteral("reminders.invoice_due_body"),
                       {{QStringLiteral("number"), inv->number},
                        {QStringLiteral("client"), inv->clientName}}));
    }

    std::vector<Due<LedgerEntry>> expenses;
    for (const LedgerEntry& e : ledgerEntries)
        if (e.kind == LedgerKind::expense && !e.paid)
            expenses.push_back({at(e.remindOn(), time), &e});
    for (const auto& [moment, entry] : earliest(std::move(expenses), now, kMaxLedgerEntries)) {
        const int id = idFor(entry->uuid);
        keep.insert(id);
        // With 0 days the reminder speaks of an entry that is due, with 3 of one that is due soon.
        const QString title = entry->remindDaysBefore < 1
                                  ? QStringLiteral("reminders.ledger_due_title")
                                  : QStringLiteral("reminders.ledger_soon_title");
        const QString trimmed = entry->title.trimmed();
        // A title of nothing but spaces is replaced by the category's label, so the body still
        // says what is due.
        scheduleAt(id, moment, tr_(title),
                   trimmed.isEmpty() ? ledgerCategoryLabel(entry->category) : trimmed);
    }

    // Has to come last, when keep holds all three lists; earlier it would cancel reminders of the
    // lists not yet handled. With 35 open tasks ahead, the 5 latest are not in keep and lose any
    // reminder they had.
    try {
        NotificationScheduler* s = scheduler();
        if (!s) co_return;
        for (const PendingNotification& n : s->pending())
            if (!keep.contains(n.id)) s->cancel(n.id);
    } catch (const std::exception& e) {
        logLine(QStringLiteral("prune reminders: ") + QString::fromUtf8(e.what()));
    }
}
