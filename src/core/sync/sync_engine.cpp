#include "sync/sync_engine.h"

#include "api/api_client.h"
#include "db/local_store.h"
#include "models/record_io.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "sync/field_merge.h"
#include "utils/clock.h"
#include "utils/trusted_clock.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>

#include <map>
#include <random>
#include <set>

Q_LOGGING_CATEGORY(lcSync, "zelvant.sync")

using Json = nlohmann::ordered_json;

using namespace std::chrono_literals;

namespace {
// The longest the engine stores pulled records before the event loop gets a turn.
constexpr qint64 kBreathMs = 8;

// An absent or unreadable cursor counts as 0.
qint64 storedCursor() {
    const auto text = LocalStore::getSetting(QStringLiteral("sync_cursor"));
    if (!text) return 0;
    bool ok = false;
    const qint64 v = text->toLongLong(&ok);
    return ok ? v : 0;
}

std::optional<QDateTime> storedLastSync() {
    const auto text = LocalStore::getSetting(QStringLiteral("last_sync_at"));
    if (!text) return std::nullopt;
    return parseIso8601(text->toStdString());
}

// A pulled item that is not what the protocol promises fails the pass like any other error.
struct BadAnswer : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One pulled record, checked.
struct Pulled {
    QString uuid;
    Json payload = Json::object();
    qint64 updatedMs = 0;
    bool deleted = false;
};

Pulled readPulled(const Json& item) {
    if (!item.is_object()) throw BadAnswer("pulled item is not an object");
    auto uuid = item.find("uuid");
    if (uuid == item.end() || !uuid->is_string())
        throw BadAnswer("pulled item without a text uuid");
    Pulled p;
    p.uuid = QString::fromStdString(uuid->get<std::string>());
    if (auto it = item.find("payload"); it != item.end() && !it->is_null()) {
        if (!it->is_object()) throw BadAnswer("pulled payload is not an object");
        p.payload = *it;
    }
    if (auto s = item.find("updated_ms"); s != item.end()) {
        if (!s->is_number_integer()) throw BadAnswer("pulled \"updated_ms\" is not an integer");
        p.updatedMs = s->get<qint64>();
    }
    if (auto d = item.find("deleted"); d != item.end()) {
        if (!d->is_boolean()) throw BadAnswer("pulled \"deleted\" is not a boolean");
        p.deleted = d->get<bool>();
    }
    return p;
}

std::optional<StoredRecord> readableRecord(Collection c, const QString& uuid) {
    try {
        return LocalStore::record(c, uuid);
    } catch (const std::exception&) {
        return std::nullopt;  // unreadable: the server's readable copy replaces it
    }
}

// Stores a pulled record. A clean local copy follows the newest stamp; a dirty one (a change
// not yet on the server) is merged field by field with it against its base. True when the
// store changed.
bool applyPulled(Collection c, const Pulled& p) {
    const auto local = readableRecord(c, p.uuid);
    if (!local || !local->dirty)
        return LocalStore::applyRemote(c, p.uuid, p.payload, p.updatedMs, p.deleted);
    std::optional<FieldMerge::Side> base;
    if (local->base)
        base = FieldMerge::Side{local->base->payload, local->base->updatedMs, local->base->deleted};
    const FieldMerge::Outcome out =
        FieldMerge::merge(base, {local->payload, local->updatedMs, local->deleted},
                          {p.payload, p.updatedMs, p.deleted});
    LocalStore::storeMerged(c, p.uuid, out.payload, out.deleted,
                            RecordBase{p.payload, p.updatedMs, p.deleted});
    return true;
}

// The reason a failure is shown with.
QString failureReason(const std::optional<ApiException>& e) {
    if (!e) return QStringLiteral("server");  // an answer the engine could not use
    if (e->certificateFailure()) return QStringLiteral("certificate");
    if (!e->statusCode()) return QStringLiteral("network");
    if (*e->statusCode() == 401 ||
        (*e->statusCode() == 403 && e->message() == QLatin1String("account_disabled")))
        return QStringLiteral("signed_out");
    return QStringLiteral("server");
}

double jitter() {
    static std::mt19937 gen{std::random_device{}()};
    return std::uniform_real_distribution<double>(0.0, 1.0)(gen);
}
}  // namespace

SyncEngine::SyncEngine(SessionController& session, QObject* parent)
    : QObject(parent), session_(session) {
    info_ = SyncInfo{false, storedLastSync(), false, LocalStore::syncCounts(), 0, {}, std::nullopt};
    debounce_.setSingleShot(true);
    retry_.setSingleShot(true);
    connect(&debounce_, &QTimer::timeout, this, [this] { sync(); });
    connect(&retry_, &QTimer::timeout, this, [this] { syncIfStale(timing_.retryStaleInterval); });
    connect(&fresh_, &QTimer::timeout, this, &SyncEngine::pullIfIdle);
}

SyncEngine::ms SyncEngine::backoffDelay(const Timing& timing, int failures, double jitterValue,
                                        std::optional<ms> retryAfter) {
    const qint64 minMs = timing.retryMin.count();
    const qint64 maxMs = std::max(minMs, qint64(timing.retryMax.count()));
    qint64 base = minMs;
    for (int i = 1; i < failures && base < maxMs; ++i) base *= 2;
    base = std::min(base, maxMs);
    // Spread over ±20 % so that many clients of one server do not retry in step.
    const double factor = 0.8 + 0.4 * std::clamp(jitterValue, 0.0, 1.0);
    qint64 delay = std::clamp<qint64>(qint64(double(base) * factor), minMs, maxMs);
    if (retryAfter)
        delay = std::max<qint64>(delay, std::min(retryAfter->count(), kMaxRetryAfter.count()));
    return ms(delay);
}

void SyncEngine::setInfo(SyncInfo next) {
    // An equal status is not announced again.
    if (next == info_) return;
    info_ = std::move(next);
    emit infoChanged();
}

// The stage alone isn't enough: after a sign-out and a new sign-in during a wait it reads the
// same, so the epoch is compared too.
bool SyncEngine::sessionChanged(int epoch) const {
    return !session_.isAuthenticated() || session_.sessionEpoch() != epoch;
}

bool SyncEngine::backingOff() const {
    return backoffUntil_ && Clock::now() < *backoffUntil_;
}

void SyncEngine::noteLocalChange() {
    setInfo(info_.copyWith(std::nullopt, std::nullopt, LocalStore::syncCounts()));
    if (!session_.isAuthenticated()) return;
    if (backingOff()) {
        // An edit during an outage waits for the back-off like everything else.
        if (!retry_.isActive())
            retry_.start(std::max<qint64>(0, Clock::now().msecsTo(*backoffUntil_)));
        return;
    }
    debounce_.start(timing_.debounce);
}

void SyncEngine::resetForLogout() {
    lastAttemptAt_.reset();
    debounce_.stop();
    retry_.stop();
    rerunRequested_ = false;
    failures_ = 0;
    backoffUntil_.reset();
    pulledAll_ = false;
    firstPullSettled_ = false;
    setInfo(SyncInfo{});
}

void SyncEngine::setForeground(bool foreground) {
    if (!foreground) {
        fresh_.stop();
        return;
    }
    fresh_.start(timing_.freshPull);
    if (lastAttemptAt_ && lastAttemptAt_->msecsTo(Clock::now()) < timing_.focusGap.count()) return;
    pullIfIdle();
}

QCoro::Task<int> SyncEngine::pushBeforeSignOut() {
    QPointer<SyncEngine> self(this);
    // A sync stuck on a silent server does not hold the sign-out for ever.
    QElapsedTimer waited;
    waited.start();
    while (self && info_.syncing && waited.elapsed() < 30000) co_await QCoro::sleepFor(50ms);
    if (!self || !LocalStore::isOpen()) co_return 0;
    if (session_.isAuthenticated() && LocalStore::syncCounts() > 0 && !info_.syncing) co_await sync();
    if (!self || !LocalStore::isOpen()) co_return 0;
    co_return LocalStore::syncCounts();
}

void SyncEngine::pullIfIdle() {
    if (info_.syncing || !session_.isAuthenticated() || backingOff()) return;
    sync();
}

void SyncEngine::settleFirstPull() {
    if (firstPullSettled_) return;
    firstPullSettled_ = true;
    emit firstPullSettled();
}

void SyncEngine::afterFirstPull(QObject* context, std::function<void()> fn) {
    // Waits only for a sync under way; with none (signed out, or not started) there is nothing
    // to wait for.
    if (firstPullSettled_ || !info_.syncing) {
        fn();
        return;
    }
    auto done = std::make_shared<QMetaObject::Connection>();
    *done = connect(this, &SyncEngine::firstPullSettled, context ? context : this,
                    [done, fn = std::move(fn)] {
                        QObject::disconnect(*done);
                        fn();
                    });
}

QCoro::Task<bool> SyncEngine::syncIfStale(std::optional<ms> minInterval) {
    const ms interval = minInterval.value_or(timing_.staleInterval);
    // Measured from the start of the last attempt, failed ones included. With 30 s, a call 20 s
    // after it returns false and one at 30 s goes ahead.
    if (lastAttemptAt_ && lastAttemptAt_->msecsTo(Clock::now()) < interval.count()) co_return false;
    co_return co_await sync();
}

QCoro::Task<bool> SyncEngine::sync() {
    if (info_.syncing) {
        rerunRequested_ = true;
        co_return false;
    }
    if (!session_.isAuthenticated()) co_return false;
    rerunRequested_ = false;
    QPointer<SyncEngine> self(this);
    const bool result = co_await body();
    if (!self) co_return false;
    if (rerunRequested_ && LocalStore::isOpen() && LocalStore::syncCounts() > 0 && !backingOff()) {
        rerunRequested_ = false;
        debounce_.start(timing_.rerun);
    }
    co_return result;
}

void SyncEngine::scheduleRetry(std::optional<ms> retryAfter) {
    retry_.stop();
    ++failures_;
    const ms delay = backoffDelay(timing_, failures_, jitter(), retryAfter);
    backoffUntil_ = Clock::now().addMSecs(delay.count());
    // Without anything to send the next pull (the window's, the user's) comes on its own,
    // after the back-off.
    if (LocalStore::syncCounts() != 0) retry_.start(delay);
}

namespace {
// The dirty records a push sends: at most kBatch per collection, UUID-shaped only.
std::map<Collection, std::vector<StoredRecord>> pushBatch(Json& changes) {
    std::map<Collection, std::vector<StoredRecord>> sent;
    for (Collection c : kAllCollections) {
        Json batch = Json::array();
        std::vector<StoredRecord> records;
        for (StoredRecord& r : LocalStore::dirtyRecords(c)) {
            if (!LocalStore::isSyncableUuid(r.uuid)) continue;
            if (int(batch.size()) == SyncEngine::kBatch) break;
            batch.push_back(Json{{"uuid", r.uuid.toStdString()},
                                 {"payload", r.payload},
                                 {"updated_ms", r.updatedMs},
                                 {"deleted", r.deleted}});
            records.push_back(std::move(r));
        }
        if (batch.empty()) continue;
        changes[collectionName(c).toStdString()] = std::move(batch);
        sent[c] = std::move(records);
    }
    return sent;
}

bool anythingToPush() {
    for (Collection c : kAllCollections)
        for (const StoredRecord& r : LocalStore::dirtyRecords(c))
            if (LocalStore::isSyncableUuid(r.uuid)) return true;
    return false;
}
}  // namespace

QCoro::Task<bool> SyncEngine::body() {
    // The engine goes away with the application context; a request answered after that
    // must not touch it.
    QPointer<SyncEngine> self(this);
    SyncInfo starting = info_.copyWith(true, std::nullopt, std::nullopt);
    starting.received = 0;
    setInfo(starting);
    lastAttemptAt_ = Clock::now();
    const int epoch = session_.sessionEpoch();
    ApiClient& api = api_ ? *api_ : apiClientProvider();
    std::optional<ApiException> apiFailure;
    try {
        // Rounds: the first only pulls, so that every dirty record whose server copy changed
        // is merged before it is sent; then pushes, each followed by the pages it answers, and
        // again while a push lost to a newer server copy (merged, so sent once more).
        int pushRounds = 0;
        bool pushing = false;
        for (;;) {
            std::map<Collection, std::vector<StoredRecord>> sent;
            std::set<std::pair<Collection, QString>> pulledNow;
            bool firstPage = true;
            for (;;) {
                Json request = Json::object();
                request["last_pulled_ms"] = storedCursor();
                if (pushing && firstPage) {
                    Json changes = Json::object();
                    sent = pushBatch(changes);
                    if (!changes.empty()) request["changes"] = std::move(changes);
                }
                firstPage = false;

            const Json answer = co_await api.post(QStringLiteral("sync"), request);
            if (!self) co_return false;
            if (sessionChanged(epoch)) {
                setInfo(info_.copyWith(false, std::nullopt, std::nullopt));
                co_return false;
            }

                std::set<QString> rejected;
                if (auto it = answer.find("size_rejected"); it != answer.end() && it->is_array())
                    for (const Json& u : *it)
                        if (u.is_string())
                            rejected.insert(QString::fromStdString(u.get<std::string>()));
                for (auto& [c, records] : sent)
                    std::erase_if(records, [&](const StoredRecord& r) {
                        return rejected.count(r.uuid) != 0;
                    });

                // The records this page changed, by collection: the repositories take in these
                // alone.
                std::map<Collection, QStringList> changed;
                QElapsedTimer sinceBreath;
                sinceBreath.start();
                int pulled = 0;
                // A malformed answer fails the pass before the cursor moves past it, so its
                // records are pulled again rather than skipped for good.
                auto pull = answer.find("pull");
                if (pull != answer.end() && !pull->is_null() && !pull->is_object())
                    throw BadAnswer("\"pull\" is not an object");
                if (pull != answer.end() && pull->is_object()) {
                    for (auto it = pull->begin(); it != pull->end(); ++it) {
                        const auto c = collectionFromName(QString::fromStdString(it.key()));
                        if (!c) continue;
                        if (!it->is_array()) throw BadAnswer("a pulled collection is not a list");
                        for (const Json& item : *it) {
                            const Pulled p = readPulled(item);
                            if (applyPulled(*c, p)) changed[*c] << p.uuid;
                            if (pushing) pulledNow.emplace(*c, p.uuid);
                            ++pulled;
                            // A page of a thousand records takes longer than a frame to store: the
                            // window gets its turn in between. The cursor moves only after the
                            // page.
                            if (sinceBreath.elapsed() >= kBreathMs) {
                                co_await QCoro::sleepFor(0ms);
                                if (!self) co_return false;
                                if (sessionChanged(epoch)) {
                                    setInfo(info_.copyWith(false, std::nullopt, std::nullopt));
                                    co_return false;
                                }
                                sinceBreath.restart();
                            }
                        }
                    }
                }
                // The records this page stored reach the disk before the cursor that covers them.
                LocalStore::syncAll();
                if (auto next = answer.find("next_cursor_ms");
                    next != answer.end() && next->is_number_integer())
                    LocalStore::setSetting(QStringLiteral("sync_cursor"),
                                           QString::number(next->get<qint64>()));
                if (auto server = answer.find("server_ms"); server != answer.end())
                    TrustedClock::observeServerMs(*server);
                bool hasMore = false;
                if (auto more = answer.find("has_more"); more != answer.end() && more->is_boolean())
                    hasMore = more->get<bool>();
                for (const auto& [c, uuids] : changed) refreshRepo(c, uuids);
                if (pulled > 0) {
                    SyncInfo progress = info_;
                    progress.received += pulled;
                    setInfo(progress);
                }
                if (!hasMore) break;
            }
            // Every page is in: a pushed record the server sent back lost to a newer copy and
            // has been merged with it; the others are on the server as sent.
            bool lost = false;
            for (auto& [c, records] : sent) {
                std::erase_if(records, [&, c = c](const StoredRecord& r) {
                    const bool back = pulledNow.count({c, r.uuid}) != 0;
                    lost = lost || back;
                    return back;
                });
                LocalStore::markPushed(c, records);
            }
            if (!pushing && !pulledAll_) {
                pulledAll_ = true;
                settleFirstPull();
            }
            if (pushing && !lost) break;
            if (pushRounds == kPushRounds || !anythingToPush()) break;
            pushing = true;
            ++pushRounds;
        }
        if (sessionChanged(epoch)) {
            setInfo(info_.copyWith(false, std::nullopt, std::nullopt));
            co_return false;
        }
        const QDateTime now = Clock::now();
        LocalStore::setSetting(QStringLiteral("last_sync_at"), QString::fromStdString(formatIsoDate(now)));
        retry_.stop();
        failures_ = 0;
        backoffUntil_.reset();
        setInfo(SyncInfo{false, now, false, LocalStore::syncCounts(), 0, {}, std::nullopt});
        co_return true;
    } catch (const ApiException& e) {
        QString line = QStringLiteral("sync failed: ") + e.toString();
        if (const auto v = e.firstValidationError()) line += QStringLiteral(" — ") + *v;
        qCWarning(lcSync).noquote() << line;
        apiFailure = e;
    } catch (const std::exception& e) {
        qCWarning(lcSync).noquote() << QStringLiteral("sync failed: ") + QString::fromUtf8(e.what());
    }
    if (!self) co_return false;
    if (apiFailure) {
        // Awaited on its own line: GCC 12 miscompiles co_await inside a condition.
        const bool ended = co_await session_.handleApiFailure(*apiFailure);
        if (ended || !self) co_return false;
    }
    if (!sessionChanged(epoch)) {
        std::optional<ms> retryAfter;
        if (apiFailure && apiFailure->retryAfterSeconds())
            retryAfter = ms(qint64(*apiFailure->retryAfterSeconds()) * 1000);
        scheduleRetry(retryAfter);
        SyncInfo failed = info_.copyWith(false, true, LocalStore::syncCounts());
        failed.failure = failureReason(apiFailure);
        failed.retryAt = backoffUntil_;
        setInfo(failed);
        settleFirstPull();
    }
    co_return false;
}
