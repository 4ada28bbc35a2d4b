/*
 * Plays a random but repeatable history of edits, deletions, syncs and lost connections on three
 * simulated devices, then checks that they and the server agree and that no edit vanished. The
 * devices share one process, and with it one open local store and one clock, so `activate` must
 * switch to a device before its records are read or written or its engine is run. While the
 * history runs, each edit is entered in a ledger of values that may stand at the end. After the
 * final syncs a fresh observer device downloads the server's copy, and both the devices and the
 * ledger are compared with that.
 */
#include "sync_convergence.h"

#include "api/api_client.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "utils/trusted_clock.h"

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <memory>
#include <random>
#include <set>

namespace {

// Device clocks run ahead of the server's real clock, so every stamp comes from the simulated
// clocks and a seed replays the same stamps; one skew sets a device far behind, where the
// trusted clock holds it at the latest server time instead.
constexpr qint64 kBaseMs = 1900000000000;
// Zero is listed twice, so a device gets a correct clock in two picks out of seven.
constexpr std::array<qint64, 7> kSkews{-2000, -1000, 0, 0, 1000, 2000, -315360000000};
// Coarse steps make equal stamps on different devices common, as they are for two machines
// whose clocks agree to the millisecond only by chance but edit within the same instant.
constexpr std::array<qint64, 5> kSteps{0, 1, 1000, 1000, 2000};
const std::array<Collection, 2> kKinds{Collection::Clients, Collection::Notes};
constexpr int kDevices = 3;
// One round is not enough: what the last device sends in round one is unknown to the first until
// round two. The third leaves room for changes that the second brings about.
constexpr int kFinalRounds = 3;
// Limits only the messages; the counts in the result go on past it.
constexpr int kMaxDetails = 6;

struct Rng {
    std::mt19937 gen;
    // Takes the plain remainder because the standard fixes the numbers mt19937 gives but not those
    // of its distributions, so a seed means the same run with every standard library. `n` must be
    // above zero.
    int below(int n) { return int(gen() % unsigned(n)); }
    template <typename A>
    auto pick(const A& a) {
        return a[size_t(below(int(a.size())))];
    }
};

// One simulated device. Its store is created closed, since only one device's store can be open at
// a time. The members are declared in order of dependence, so they are destroyed engine first,
// then session, client and store.
struct SimDevice {
    TempStore store{false};
    std::unique_ptr<ApiClient> client;
    std::unique_ptr<SessionController> session;
    std::unique_ptr<SyncEngine> engine;
    qint64 skewMs = 0;
    bool online = true;
    // The initial -1 matches no step, so it means that no long absence is planned.
    int offlineUntil = -1;  // the step a long time away ends
};

using LiveMap = std::map<QString, std::string>;  // "collection/uuid" -> payload, keys sorted

QString keyOf(Collection c, const QString& uuid) {
    return collectionName(c) + QLatin1Char('/') + uuid;
}

// The store's live records; payloads compared by content, not by the order of their keys.
LiveMap liveRecords() {
    // Reads whichever store is open, so the device must be active. Reparsing into the plain json
    // type sorts the keys: {"b":1,"a":2} and {"a":2,"b":1} both end as {"a":2,"b":1}.
    LiveMap out;
    for (Collection c : kKinds)
        for (const StoredRecord& r : LocalStore::records(c))
            if (!r.deleted) out[keyOf(c, r.uuid)] = nlohmann::json::parse(r.payload.dump()).dump();
    return out;
}

using Fields = std::map<std::string, std::string>;  // field -> value

// The fields an edit can change: three plain ones and each checklist item's title.
Fields fieldsOf(const nlohmann::ordered_json& payload) {
    Fields out;
    for (const char* key : {"title", "status", "note"})
        if (auto it = payload.find(key); it != payload.end() && it->is_string())
            out[key] = it->get<std::string>();
    // Items are keyed by uuid and not by position, so a list that merely changes order does not
    // look edited. Items lacking a uuid or a title are passed over.
    if (auto list = payload.find("checklist"); list != payload.end() && list->is_array())
        for (const auto& item : *list)
            if (item.is_object() && item.contains("uuid") && item.contains("title"))
                out["checklist:" + item["uuid"].get<std::string>()] =
                    item["title"].get<std::string>();
    return out;
}

// Holds the devices, the simulated time and the ledger of edits for one run. `activate` decides
// which device the process-wide store and clock stand for; `live`, `create`, `edit` and `remove`
// all work on that one.
class World {
public:
    World(ReferenceServer& server, std::uint32_t seed) : server_(server), clock_(kBaseMs) {
        rng_.gen.seed(seed);
    }
    // Each engine refers to its session and both point at the client, so they go in that order,
    // for all devices, before the shared store is closed.
    ~World() {
        for (auto& d : devices_) {
            d.engine.reset();
            d.session.reset();
            d.client.reset();
        }
        LocalStore::shutdown();
        Repos::resetAll();
    }

    // Signs in, plays the steps, syncs everyone, then compares. Each early return leaves `ran`
    // false and a reason in setupError, so a broken set-up is not mistaken for a clean result.
    ConvergenceResult run(std::uint32_t seed, int steps) {
        ConvergenceResult result;
        const QString email = QStringLiteral("conv%1@example.com").arg(seed);
        const QString password = QStringLiteral("password-123");
        // The mobile number is built from the seed, padded to seven digits: seed 42 gives
        // 09120000042.
        if (!server_.admin({QStringLiteral("create-user"), QStringLiteral("--email"), email,
                            QStringLiteral("--password"), password, QStringLiteral("--first-name"),
                            QStringLiteral("سارا"), QStringLiteral("--last-name"),
                            QStringLiteral("کریمی"), QStringLiteral("--mobile"),
                            QStringLiteral("0912%1").arg(seed % 10000000, 7, 10, QLatin1Char('0')),
                            QStringLiteral("--fast-hash")})) {
            result.setupError = QStringLiteral("account not created");
            return result;
        }
        // One sign-in; the other devices start from the same stored session.
        wireDevice(devices_[0]);
        try {
            QCoro::waitFor(devices_[0].session->login(email, password));
        } catch (const std::exception& e) {
            result.setupError = QStringLiteral("sign-in failed: ") + QString::fromUtf8(e.what());
            return result;
        }
        // Must be read now, while the first device's store is still the open one; wiring the next
        // device switches stores.
        token_ = LocalStore::getSetting(QStringLiteral("token")).value_or(QString());
        user_ = LocalStore::getSetting(QStringLiteral("user")).value_or(QString());
        for (int i = 1; i < kDevices; ++i) wireDevice(devices_[size_t(i)]);

        // The last device is stale: open and editing, but it rarely syncs.
        const int stale = kDevices - 1;
        for (int step = 0; step < steps; ++step) {
            // Time moves for all devices together. A step of 0 lets two devices stamp their edits
            // with the same millisecond.
            globalMs_ += rng_.pick(kSteps);
            // Runs before the device for this step is drawn, so an absence ends on time whichever
            // device acts.
            for (auto& d : devices_)
                if (d.offlineUntil == step) setOnline(d, true);
            const int index = rng_.below(kDevices);
            SimDevice& d = devices_[size_t(index)];
            activate(d);
            // Out of 100: 32 edit, 12 create, 7 delete, 28 sync, 8 toggle the connection, 4 start
            // a long absence and 9 change the clock skew. An edit or a deletion that finds no live
            // record does nothing and is not counted.
            const int roll = rng_.below(100);
            if (roll < 32) {
                result.operations += edit(index, step) ? 1 : 0;
            } else if (roll < 44) {
                create(index, step);
                ++result.operations;
            } else if (roll < 51) {
                result.operations += remove() ? 1 : 0;
            } else if (roll < 79) {
                // The stale device follows through on one sync roll in four, about 7 in 100 of its
                // turns where the others have 28.
                if (index == stale && rng_.below(4) != 0) continue;
                // Offline, the request fails and nothing may be lost; online it must succeed.
                const bool ok = QCoro::waitFor(d.engine->sync());
                // A mismatch either way ends the run: a failed sync while online, or a success
                // claimed while offline.
                if (ok != d.online) {
                    result.setupError =
                        QStringLiteral("step %1: device %2 sync answered %3 while %4")
                            .arg(step)
                            .arg(index)
                            .arg(ok ? QStringLiteral("true") : QStringLiteral("false"),
                                 d.online ? QStringLiteral("online") : QStringLiteral("offline"));
                    return result;
                }
            } else if (roll < 87) {
                // A toggle is ignored during a long absence, which would otherwise be cut short by
                // chance.
                if (d.offlineUntil <= step) setOnline(d, !d.online);
            } else if (roll < 91) {
                // A long time away: a stretch of steps without a connection.
                setOnline(d, false);
                // Lasts 15 to 44 steps: begun at step 20, it ends between 35 and 64. If that lies
                // beyond the last step, the device is put back online before the final syncs.
                d.offlineUntil = step + 15 + rng_.below(30);
            } else {
                // Takes effect the next time this device is activated, as the clock is set there.
                d.skewMs = rng_.pick(kSkews);
            }
        }

        for (auto& d : devices_) setOnline(d, true);
        for (int round = 0; round < kFinalRounds; ++round)
            for (int i = 0; i < kDevices; ++i) {
                activate(devices_[size_t(i)]);
                if (!QCoro::waitFor(devices_[size_t(i)].engine->sync())) {
                    result.setupError = QStringLiteral("final sync of device %1 failed").arg(i);
                    return result;
                }
            }

        // Copied out device by device, because each store has to be open to be read and the
        // observer's will replace them.
        std::array<LiveMap, kDevices> held;
        std::array<int, kDevices> pending{};
        for (int i = 0; i < kDevices; ++i) {
            activate(devices_[size_t(i)]);
            held[size_t(i)] = liveRecords();
            pending[size_t(i)] = LocalStore::syncCounts();
        }
        // What the server holds, read back by a device that never edited anything.
        SimDevice observer;
        // Its store is empty apart from the shared sign-in, so every record it shows after syncing
        // came from the server.
        wireDevice(observer);
        if (!QCoro::waitFor(observer.engine->sync())) {
            result.setupError = QStringLiteral("the observer's sync failed");
            return result;
        }
        const LiveMap truth = liveRecords();
        // Deleted records are included here, unlike in `truth`, so that lostEdits can tell a
        // deleted record from one the server never had.
        serverHeld_.clear();
        for (Collection c : kKinds)
            for (const StoredRecord& r : LocalStore::records(c, true))
                serverHeld_[keyOf(c, r.uuid)] = {r.deleted, fieldsOf(r.payload)};

        // A set, so a record that differs on two devices counts once.
        std::set<QString> differing;
        for (int i = 0; i < kDevices; ++i) {
            if (pending[size_t(i)] != 0 && result.details.size() < kMaxDetails)
                result.details << QStringLiteral("device %1 still has %2 records to send")
                                      .arg(i)
                                      .arg(pending[size_t(i)]);
            // Keys come from both sides; going through one alone would miss records that only the
            // other has.
            std::set<QString> keys;
            for (const auto& [k, v] : held[size_t(i)]) keys.insert(k);
            for (const auto& [k, v] : truth) keys.insert(k);
            for (const QString& k : keys) {
                const auto mine = held[size_t(i)].find(k);
                const auto theirs = truth.find(k);
                const QString local = mine == held[size_t(i)].end()
                                          ? QStringLiteral("(none)")
                                          : QString::fromStdString(mine->second);
                const QString remote = theirs == truth.end()
                                           ? QStringLiteral("(none)")
                                           : QString::fromStdString(theirs->second);
                if (local == remote) continue;
                differing.insert(k);
                if (result.details.size() < kMaxDetails)
                    result.details << QStringLiteral("device %1 %2: holds %3, server %4")
                                          .arg(i)
                                          .arg(k, local, remote);
            }
        }
        result.divergences = int(differing.size());
        // Runs after the comparison and adds to the same capped list, so differing records may
        // leave no room for lost edits in the messages. The count is still right.
        result.lostFieldEdits = lostEdits(result.details);
        // Each device with unsent records adds one more. One record differing on two devices, plus
        // one device with 4 records unsent, gives 1 + 1 = 2.
        for (int p : pending) result.divergences += p != 0 ? 1 : 0;
        result.records = int(truth.size());
        observer.engine.reset();
        observer.session.reset();
        observer.client.reset();
        result.ran = true;
        return result;
    }

private:
    // Makes `d` the device the process stands for. The old store is closed and the repositories
    // are reset before the new store opens, so that nothing carries over between devices, and the
    // trusted clock is started only once that store is open.
    void activate(SimDevice& d) {
        if (active_ != &d) {
            LocalStore::shutdown();
            Repos::resetAll();
            d.store.open();
            TrustedClock::init();
            active_ = &d;
        }
        // Set even when the device was already active, since time or its skew may have moved. With
        // a skew of -2000 and 1000 ms gone by, the device reads 1000 ms before the start.
        clock_.set(globalMs_ + d.skewMs);
    }

    // Builds the device's objects and leaves it active. The shared sign-in is written to its store
    // before the session is created, so the session can start from it; for the first device the
    // token is still empty and login supplies it.
    void wireDevice(SimDevice& d) {
        activate(d);
        if (!token_.isEmpty()) {
            LocalStore::setSetting(QStringLiteral("token"), token_);
            LocalStore::setSetting(QStringLiteral("user"), user_);
        }
        d.client = std::make_unique<ApiClient>();
        d.client->setBaseUrl(server_.base());
        d.session = std::make_unique<SessionController>();
        d.session->setApiClient(d.client.get());
        d.engine = std::make_unique<SyncEngine>(*d.session);
        d.engine->setApiClient(d.client.get());
    }

    void setOnline(SimDevice& d, bool online) {
        // The final state check and the sync check both go by this flag, so it must change
        // together with the address.
        d.online = online;
        // Port 1 on loopback refuses at once: the request fails as with no connection at all.
        d.client->setBaseUrl(online ? server_.base()
                                    : QUrl(QStringLiteral("http://127.0.0.1:1/api/v1/")));
    }

    // Values such as "d1 s12 title" name the edit that wrote them. A step makes at most one
    // change, so no two edits of a field share a value, and the ledger can track edits by value
    // alone.
    static std::string mark(int device, int step, const char* what) {
        return "d" + std::to_string(device) + " s" + std::to_string(step) + " " + what;
    }

    // Random picks index into this list, so the order in which the store returns records is part
    // of what a seed replays.
    std::vector<std::pair<Collection, QString>> live() {
        std::vector<std::pair<Collection, QString>> out;
        for (Collection c : kKinds)
            for (const StoredRecord& r : LocalStore::records(c))
                if (!r.deleted) out.emplace_back(c, r.uuid);
        return out;
    }

    // An edit replaces, for its field, the edit whose value this device held, and adds itself.
    void noteEdit(const QString& key, const Fields& before, const std::string& field,
                  const std::string& value) {
        // Say two devices hold A. One writes B, leaving {B}; the other, not having seen B, writes
        // C, leaving {B, C}, and either may win. If a device holding C then writes D, the result
        // is {B, D}. `before` must therefore hold the fields as they were ahead of the change.
        auto& open = candidates_[key][field];
        if (auto it = before.find(field); it != before.end()) {
            open.erase(it->second);
            settled_[key][field].erase(it->second);
        }
        open.insert(value);
    }

    void create(int device, int step) {
        // One counter serves all devices, with separate ranges per use: the first record gets 1
        // and its item 100001, while items added later start above 200000. The ranges stay apart
        // as long as the counter is below 100000.
        const QString uuid = testUuid(++lastId_);
        const Collection c = rng_.pick(kKinds);
        const std::string item = testUuid(100000 + lastId_).toStdString();
        const nlohmann::ordered_json payload{
            {"uuid", uuid.toStdString()},
            {"title", mark(device, step, "title")},
            {"status", mark(device, step, "status")},
            {"note", mark(device, step, "note")},
            {"checklist", nlohmann::ordered_json::array(
                              {{{"uuid", item}, {"title", mark(device, step, "item")}}})}};
        LocalStore::put(c, uuid, payload);
        // Goes through fieldsOf so that the ledger uses the same field names as the final check.
        // The empty `before` says that nothing is being replaced.
        for (const auto& [field, value] : fieldsOf(payload))
            noteEdit(keyOf(c, uuid), {}, field, value);
    }

    // One field of one live record: a plain field, a checklist item's title, or a new item.
    bool edit(int device, int step) {
        const auto records = live();
        if (records.empty()) return false;
        const auto& [c, uuid] = records[size_t(rng_.below(int(records.size())))];
        nlohmann::ordered_json payload = LocalStore::record(c, uuid)->payload;
        // Taken before the payload changes, because noteEdit needs the value this device is about
        // to overwrite.
        const Fields before = fieldsOf(payload);
        const QString key = keyOf(c, uuid);
        // 0 to 2 change a plain field, 3 retitles an item and 4 adds one. With an empty checklist,
        // 3 adds an item too.
        const int what = rng_.below(5);
        if (what < 3) {
            const char* field = std::array{"title", "status", "note"}[size_t(what)];
            const std::string value = mark(device, step, field);
            payload[field] = value;
            noteEdit(key, before, field, value);
        } else {
            auto& list = payload["checklist"];
            if (!list.is_array()) list = nlohmann::ordered_json::array();
            const std::string value = mark(device, step, "item");
            if (what == 3 && !list.empty()) {
                auto& item = list[size_t(rng_.below(int(list.size())))];
                item["title"] = value;
                noteEdit(key, before, "checklist:" + item["uuid"].get<std::string>(), value);
            } else {
                const std::string item = testUuid(200000 + ++lastId_).toStdString();
                list.push_back({{"uuid", item}, {"title", value}});
                noteEdit(key, before, "checklist:" + item, value);
            }
        }
        LocalStore::put(c, uuid, payload);
        return true;
    }

    // A deletion settles the edits this device held: they may go with the record.
    bool remove() {
        // If {B, C} are open and this device holds C, deleting leaves B open and C settled. B was
        // made elsewhere and unseen here, so the deletion may not take it along.
        const auto records = live();
        if (records.empty()) return false;
        const auto& [c, uuid] = records[size_t(rng_.below(int(records.size())))];
        const QString key = keyOf(c, uuid);
        // Settled, not forgotten: should an edit bring the record back, these values stand again.
        for (const auto& [field, value] : fieldsOf(LocalStore::record(c, uuid)->payload))
            if (candidates_[key][field].erase(value)) settled_[key][field].insert(value);
        LocalStore::softDelete(c, uuid);
        return true;
    }

    // Edits still standing that the server's final copy does not hold.
    int lostEdits(QStringList& details) {
        // Needs serverHeld_ filled. Each field counts at most once: with {B, C} open, the server
        // may hold either, and only a different value, a missing field or a missing or deleted
        // record makes one loss.
        int lost = 0;
        for (const auto& [key, fields] : candidates_) {
            const auto held = serverHeld_.find(key);
            for (const auto& [field, open] : fields) {
                if (open.empty()) continue;  // every edit of it went with a deletion
                bool ok = false;
                QString got = QStringLiteral("(no record)");
                if (held != serverHeld_.end() && !held->second.first) {
                    const auto value = held->second.second.find(field);
                    got = value == held->second.second.end()
                              ? QStringLiteral("(no field)")
                              : QString::fromStdString(value->second);
                    // A settled value is accepted as well, for a record that was deleted on one
                    // device and brought back by an edit on another.
                    ok = value != held->second.second.end() &&
                         (open.count(value->second) != 0 || settled_[key][field].count(value->second) != 0);
                } else if (held != serverHeld_.end()) {
                    got = QStringLiteral("(deleted)");
                }
                if (ok) continue;
                ++lost;
                QStringList expected;
                for (const std::string& v : open) expected << QString::fromStdString(v);
                if (details.size() < kMaxDetails)
                    details << QStringLiteral("lost edit %1 %2: server holds %3, expected %4")
                                   .arg(key, QString::fromStdString(field), got,
                                        expected.join(QStringLiteral(" or ")));
            }
        }
        return lost;
    }

    ReferenceServer& server_;
    FakeClock clock_;
    Rng rng_;
    qint64 globalMs_ = kBaseMs;
    std::array<SimDevice, kDevices> devices_;
    // The device whose store is open; null until the first activate.
    SimDevice* active_ = nullptr;
    QString token_, user_;
    int lastId_ = 0;
    // Per record and field, the edits that may stand at the end.
    std::map<QString, std::map<std::string, std::set<std::string>>> candidates_;
    // Values a deletion went with; they may stand again if the record comes back.
    std::map<QString, std::map<std::string, std::set<std::string>>> settled_;
    std::map<QString, std::pair<bool, Fields>> serverHeld_;  // deleted, fields
};

}  // namespace

// A new World for each call, so no device, ledger or random state carries over from one seed to
// the next.
ConvergenceResult runSyncConvergence(ReferenceServer& server, std::uint32_t seed, int steps) {
    World world(server, seed);
    return world.run(seed, steps);
}
