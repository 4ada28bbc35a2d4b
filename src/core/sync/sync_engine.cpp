#include "sync/sync_engine.h"

#include "api/api_client.h"
#include "db/local_store.h"
#include "models/record_io.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "utils/clock.h"
#include "utils/trusted_clock.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>

#include <map>
#include <set>

Q_LOGGING_CATEGORY(lcSync, "zelvant.sync")

using Json = nlohmann::ordered_json;

using namespace std::chrono_literals;

namespace {
// The longest the engine stores pulled records before the event loop gets a turn.
constexpr qint64 kBreathMs = 8;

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
}  // namespace

SyncEngine::SyncEngine(SessionController& session, QObject* parent) : QObject(parent), session_(session) {
    info_ = {false, storedLastSync(), false, LocalStore::syncCounts(), 0};
    debounce_.setSingleShot(true);
    retry_.setSingleShot(true);
    connect(&debounce_, &QTimer::timeout, this, [this] { sync(); });
    connect(&retry_, &QTimer::timeout, this, [this] { syncIfStale(timing_.retryStaleInterval); });
}

void SyncEngine::setInfo(SyncInfo next) {
    if (next == info_) return;
    info_ = std::move(next);
    emit infoChanged();
}

bool SyncEngine::sessionChanged(int epoch) const {
    return !session_.isAuthenticated() || session_.sessionEpoch() != epoch;
}

void SyncEngine::noteLocalChange() {
    setInfo(info_.copyWith(std::nullopt, std::nullopt, LocalStore::syncCounts()));
    if (!session_.isAuthenticated()) return;
    debounce_.start(timing_.debounce);
}

void SyncEngine::resetForLogout() {
    lastAttemptAt_.reset();
    debounce_.stop();
    retry_.stop();
    rerunRequested_ = false;
    setInfo(SyncInfo{});
}

QCoro::Task<bool> SyncEngine::syncIfStale(std::optional<ms> minInterval) {
    const ms interval = minInterval.value_or(timing_.staleInterval);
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
    if (rerunRequested_ && LocalStore::isOpen() && LocalStore::syncCounts() > 0) {
        rerunRequested_ = false;
        debounce_.start(timing_.rerun);
    }
    co_return result;
}

void SyncEngine::scheduleRetry() {
    retry_.stop();
    if (LocalStore::syncCounts() != 0) retry_.start(timing_.retry);
}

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
        bool first = true;
        for (;;) {
            Json request = Json::object();
            request["last_pulled_ms"] = storedCursor();
            std::map<Collection, std::map<QString, qint64>> pushed;
            if (first) {
                Json changes = Json::object();
                for (Collection c : kAllCollections) {
                    Json batch = Json::array();
                    std::map<QString, qint64> stamps;
                    for (const StoredRecord& r : LocalStore::dirtyRecords(c)) {
                        if (!LocalStore::isSyncableUuid(r.uuid)) continue;
                        if (int(batch.size()) == kBatch) break;
                        batch.push_back(Json{{"uuid", r.uuid.toStdString()}, {"payload", r.payload},
                                             {"updated_ms", r.updatedMs}, {"deleted", r.deleted}});
                        stamps[r.uuid] = r.updatedMs;
                    }
                    if (batch.empty()) continue;
                    changes[collectionName(c).toStdString()] = std::move(batch);
                    pushed[c] = std::move(stamps);
                }
                if (!changes.empty()) request["changes"] = std::move(changes);
            }
            first = false;

            const Json answer = co_await api.post(QStringLiteral("sync"), request);
            if (!self) co_return false;
            if (sessionChanged(epoch)) {
                setInfo(info_.copyWith(false, std::nullopt, std::nullopt));
                co_return false;
            }

            std::set<QString> rejected;
            if (auto it = answer.find("size_rejected"); it != answer.end() && it->is_array())
                for (const Json& u : *it)
                    if (u.is_string()) rejected.insert(QString::fromStdString(u.get<std::string>()));
            for (auto& [c, stamps] : pushed) {
                for (const QString& u : rejected) stamps.erase(u);
                LocalStore::markClean(c, stamps);
            }

            // The records this page changed, by collection: the repositories take in these alone.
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
                        if (!item.is_object()) throw BadAnswer("pulled item is not an object");
                        auto uuid = item.find("uuid");
                        if (uuid == item.end() || !uuid->is_string()) throw BadAnswer("pulled item without a text uuid");
                        Json payload = Json::object();
                        if (auto p = item.find("payload"); p != item.end() && !p->is_null()) {
                            if (!p->is_object()) throw BadAnswer("pulled payload is not an object");
                            payload = *p;
                        }
                        qint64 stamp = 0;
                        if (auto s = item.find("updated_ms"); s != item.end()) {
                            if (!s->is_number_integer()) throw BadAnswer("pulled \"updated_ms\" is not an integer");
                            stamp = s->get<qint64>();
                        }
                        bool deleted = false;
                        if (auto d = item.find("deleted"); d != item.end()) {
                            if (!d->is_boolean()) throw BadAnswer("pulled \"deleted\" is not a boolean");
                            deleted = d->get<bool>();
                        }
                        const QString id = QString::fromStdString(uuid->get<std::string>());
                        if (LocalStore::applyRemote(*c, id, payload, stamp, deleted)) changed[*c] << id;
                        ++pulled;
                        // A page of a thousand records takes longer than a frame to store: the
                        // window gets its turn in between. The cursor moves only after the page.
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
            // The records this pass stored and cleaned reach the disk before the cursor that covers
            // them.
            LocalStore::syncAll();
            if (auto next = answer.find("next_cursor_ms"); next != answer.end() && next->is_number_integer())
                LocalStore::setSetting(QStringLiteral("sync_cursor"), QString::number(next->get<qint64>()));
            if (auto server = answer.find("server_ms"); server != answer.end()) TrustedClock::observeServerMs(*server);
            bool hasMore = false;
            if (auto more = answer.find("has_more"); more != answer.end() && more->is_boolean()) hasMore = more->get<bool>();
            for (const auto& [c, uuids] : changed) refreshRepo(c, uuids);
            if (pulled > 0) {
                SyncInfo progress = info_;
                progress.received += pulled;
                setInfo(progress);
            }
            if (!hasMore) break;
        }
        if (sessionChanged(epoch)) {
            setInfo(info_.copyWith(false, std::nullopt, std::nullopt));
            co_return false;
        }
        const QDateTime now = Clock::now();
        LocalStore::setSetting(QStringLiteral("last_sync_at"), QString::fromStdString(formatIsoDate(now)));
        retry_.stop();
        setInfo({false, now, false, LocalStore::syncCounts(), 0});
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
        setInfo(info_.copyWith(false, true, std::nullopt));
        scheduleRetry();
    }
    co_return false;
}
