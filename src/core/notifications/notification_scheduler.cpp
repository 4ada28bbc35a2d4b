/*
 * Holds the waiting notifications in a map keyed by id and drives them with two single-shot
 * timers, one for the next due moment and one for saving. Scheduling, cancelling and firing edit
 * the map first and then call changed(), which marks it dirty, queues a write and re-arms the
 * wake. Calls to the service run as coroutines nobody waits for; only handOver() comes back to the
 * map, to mark an item the system has taken. Until start() has run, the map can be filled but no
 * wake is armed.
 */
#include "notifications/notification_scheduler.h"

#include "db/local_store.h"
#include "db/stored_record.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcNotifications, "zelvant.notifications")

const QString NotificationScheduler::kSettingKey = QStringLiteral("scheduled_notifications");

namespace {

// Runs a call to the service to its end on its own; a failure only reaches the debug log.
QCoro::Task<void> detached(QCoro::Task<void> call, QString what) {
    // Both parameters are taken by value, so they live in the coroutine's frame and outlast the
    // caller's temporaries while the call is suspended.
    try {
        co_await std::move(call);
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote() << what + QString::fromUtf8(e.what());
    }
}

}  // namespace

NotificationScheduler::NotificationScheduler(DesktopNotifier& notifier, QObject* parent)
    : QObject(parent), notifier_(notifier) {
    if (const auto text = LocalStore::getSetting(kSettingKey)) items_ = decode(*text);
    wake_.setSingleShot(true);
    connect(&wake_, &QTimer::timeout, this, &NotificationScheduler::fireDue);
    // A rebuild schedules dozens at once: one write for the lot.
    persistSoon_.setSingleShot(true);
    persistSoon_.setInterval(0);
    connect(&persistSoon_, &QTimer::timeout, this, &NotificationScheduler::persist);
}

NotificationScheduler::~NotificationScheduler() {
    try {
        // The queued write may not have had its turn of the event loop yet, so pending changes are
        // saved here. An exception must not leave a destructor, hence the catch.
        persist();
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote()
            << QStringLiteral("schedule not saved: ") + QString::fromUtf8(e.what());
    }
}

void NotificationScheduler::start() {
    // Set before firing, because fire() ends in arm(), which does nothing while this is false.
    started_ = true;
    fire(true);
}

void NotificationScheduler::schedule(const PendingNotification& n) {
    const auto it = items_.constFind(n.id);
    // An unchanged notification costs neither a write nor a call to the service, so a rebuild may
    // schedule everything again. bySystem is not part of the comparison, so an item the system
    // already holds keeps its mark.
    if (it != items_.cend() && it->sameContent(n)) return;
    // Read before insert() overwrites the old item and its mark.
    const bool systemHadOne = it != items_.cend() && it->bySystem;
    PendingNotification item = n;
    item.bySystem = false;
    items_.insert(item.id, item);
    changed();
    // One due within the next wake is shown by us anyway (see arm()); handing over replaces the
    // system's earlier copy, otherwise that copy must go.
    if (notifier_.schedulesWhileClosed() && item.atMs - Clock::nowMs() > kMaxWaitMs) {
        handOver(item);
    } else if (systemHadOne) {
        auto gone = detached(notifier_.withdraw(item.id),
                             QStringLiteral("withdraw notification %1: ").arg(item.id));
    }
}

void NotificationScheduler::handOver(PendingNotification n) {
    // Marked only once the system took it: until then it is ours to show.
    auto run = [](QPointer<NotificationScheduler> self, PendingNotification n) -> QCoro::Task<void> {
        try {
            co_await self->notifier_.scheduleAt(n.id, n.atMs, n.title, n.body);
        } catch (const std::exception& e) {
            qCDebug(lcNotifications).noquote()
                << QStringLiteral("system schedule %1: ").arg(n.id) + QString::fromUtf8(e.what());
            co_return;
        }
        // The scheduler may have been destroyed while the call was under way.
        if (!self) co_return;
        const auto it = self->items_.find(n.id);
        // The item may also have been fired, cancelled or replaced meanwhile. The mark belongs
        // only to the content that was handed over, otherwise fire() would drop a newer version
        // that the system does not hold.
        if (it == self->items_.end() || !it->sameContent(n) || it->bySystem) co_return;
        it->bySystem = true;
        // Re-arming matters here too: if the item has come within a minute of its moment during
        // the call, arm() takes the system's copy back.
        self->changed();
    };
    // The lambda captures nothing on purpose: captures live in the closure, which is gone once
    // this method returns, while parameters are kept in the coroutine's frame.
    auto running = run(QPointer<NotificationScheduler>(this), std::move(n));
}

void NotificationScheduler::cancel(int id) {
    const bool had = items_.remove(id) > 0;
    // Withdrawn even when the map has no such id, since a notification already shown has left the
    // map but may still be on screen.
    auto gone =
        detached(notifier_.withdraw(id), QStringLiteral("withdraw notification %1: ").arg(id));
    if (had) changed();
}

void NotificationScheduler::cancelAll() {
    const bool had = !items_.isEmpty();
    items_.clear();
    auto gone = detached(notifier_.withdrawAll(), QStringLiteral("withdraw notifications: "));
    if (had) changed();
}

std::vector<PendingNotification> NotificationScheduler::pending() const {
    // The map iterates by id and the sort is stable, so equal instants stay in id order.
    std::vector<PendingNotification> out(items_.cbegin(), items_.cend());
    std::stable_sort(
        out.begin(), out.end(),
        [](const PendingNotification& a, const PendingNotification& b) { return a.atMs < b.atMs; });
    return out;
}

void NotificationScheduler::fireDue() {
    fire(false);
}

void NotificationScheduler::fire(bool atStart) {
    // One reading serves the whole pass, so all items are judged against the same instant.
    const qint64 now = Clock::nowMs();
    std::vector<PendingNotification> due;
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->atMs <= now) {
            due.push_back(*it);
            it = items_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(
        due.begin(), due.end(),
        [](const PendingNotification& a, const PendingNotification& b) { return a.atMs < b.atMs; });
    // Forgotten first, so a failing service cannot show the same one again on every wake.
    if (!due.empty()) changed();
    // The system showed its own on time.
    std::erase_if(due, [](const PendingNotification& n) { return n.bySystem; });
    // Counted after the system's own were removed: of three due at start with one shown by the
    // system, the summary covers two. A single one left is shown as it is.
    if (atStart && due.size() > 1) due = {missedSummary(due)};
    for (const PendingNotification& n : due) {
        auto shown = detached(notifier_.show(n.id, n.title, n.body),
                              QStringLiteral("show notification %1: ").arg(n.id));
        // Sent without waiting for the service, so it means "handed to show", not "seen". A
        // summary sends its own id, not those of the items in it.
        emit fired(n.id);
    }
    // Needed even when nothing was due: the wake timer is single-shot, and a capped wait often
    // ends before the next item's moment.
    arm();
}

PendingNotification NotificationScheduler::missedSummary(const std::vector<PendingNotification>& missed) {
    QStringList lines{tr_(QStringLiteral("reminders.missed_body"),
                          {{QStringLiteral("count"), Formats::number(qint64(missed.size()))}})};
    // The latest are the most pressing after a long absence.
    for (auto it = missed.rbegin(); it != missed.rend() && lines.size() <= kMissedListed; ++it)
        lines << (it->body.isEmpty() ? it->title : it->body);
    // The count line is already in the list, so the loop's bound leaves room for three names. Five
    // missed give the count, the three latest and this mark; exactly three give no mark.
    if (missed.size() > std::size_t(kMissedListed)) lines << QStringLiteral("…");
    // Takes the instant of the last item, so the list must not be empty and must be sorted by
    // time.
    return {kMissedSummaryId, missed.back().atMs, tr_(QStringLiteral("reminders.missed_title")),
            lines.join(QLatin1Char('\n'))};
}

void NotificationScheduler::changed() {
    dirty_ = true;
    // Restarting a running timer only moves its timeout, so a burst of changes ends in one write.
    persistSoon_.start();
    arm();
}

void NotificationScheduler::arm() {
    if (!started_) return;
    // Stopped before the empty check, so that clearing the schedule leaves no old wake behind.
    wake_.stop();
    if (items_.isEmpty()) return;
    // While the program runs it shows its notifications itself: the system's copy of one due
    // before the next wake is taken back, so a service that accepted it but never shows it
    // costs nothing, and nothing is shown twice. Closed in that last minute, it counts as missed.
    const qint64 now = Clock::nowMs();
    for (PendingNotification& n : items_) {
        // An item already due keeps its mark, because the system has had its moment to show it and
        // fire() relies on the mark to drop it.
        if (!n.bySystem || n.atMs - now > kMaxWaitMs || n.atMs <= now) continue;
        n.bySystem = false;
        // Set directly and not through changed(), which would call arm() again from inside this
        // loop.
        dirty_ = true;
        persistSoon_.start();
        auto gone = detached(notifier_.withdraw(n.id),
                             QStringLiteral("withdraw notification %1: ").arg(n.id));
    }
    // The map is ordered by id, not by time, so the earliest has to be searched for.
    qint64 earliest = items_.cbegin()->atMs;
    for (const PendingNotification& n : items_) earliest = std::min(earliest, n.atMs);
    // An item 90 s away gives a wake after 60 s that finds nothing due, then one after the
    // remaining 30 s. An overdue one gives 0 and fires on the next turn of the event loop. The cap
    // also keeps the cast to int in range.
    const qint64 wait = std::clamp<qint64>(earliest - Clock::nowMs(), 0, kMaxWaitMs);
    wake_.start(int(wait));
}

void NotificationScheduler::persist() {
    if (!dirty_) return;
    dirty_ = false;
    // An empty schedule is passed as no value; the constructor starts with an empty map when it
    // finds none.
    LocalStore::setSetting(
        kSettingKey, items_.isEmpty() ? std::nullopt : std::optional<QString>(encode(items_)));
}

QString NotificationScheduler::encode(const QMap<int, PendingNotification>& items) {
    Json list = Json::array();
    for (const PendingNotification& n : items) {
        Json j = Json::object();
        j["id"] = n.id;
        j["at_ms"] = n.atMs;
        j["title"] = n.title.toStdString();
        j["body"] = n.body.toStdString();
        // Written only when true; decode() reads a missing key as false.
        if (n.bySystem) j["by_system"] = true;
        list.push_back(std::move(j));
    }
    return QString::fromStdString(list.dump());
}

QMap<int, PendingNotification> NotificationScheduler::decode(const QString& text) {
    QMap<int, PendingNotification> out;
    Json list;
    try {
        list = Json::parse(text.toStdString());
    } catch (const std::exception& e) {
        qCDebug(lcNotifications).noquote()
            << QStringLiteral("stored schedule unreadable: ") + QString::fromUtf8(e.what());
        return out;
    }
    // Valid JSON of another shape gives an empty schedule, just like text that does not parse.
    if (!list.is_array()) return out;
    for (const Json& j : list) {
        if (!j.is_object()) continue;
        const auto id = j.find("id");
        const auto at = j.find("at_ms");
        const auto title = j.find("title");
        const auto body = j.find("body");
        if (id == j.end() || !id->is_number_integer() || at == j.end() ||
            !at->is_number_integer() || title == j.end() || !title->is_string() ||
            body == j.end() || !body->is_string())
            continue;
        // Read as 64 bits and checked before narrowing: 2147483648 is dropped here instead of
        // wrapping to a negative id.
        const qint64 idValue = id->get<qint64>();
        if (idValue < 0 || idValue > 0x7fffffff) continue;
        const auto bySystem = j.find("by_system");
        PendingNotification n{int(idValue), at->get<qint64>(),
                              QString::fromStdString(title->get<std::string>()),
                              QString::fromStdString(body->get<std::string>()),
                              bySystem != j.end() && bySystem->is_boolean() && bySystem->get<bool>()};
        // If an id appears twice, the later entry replaces the earlier one.
        out.insert(n.id, n);
    }
    return out;
}
