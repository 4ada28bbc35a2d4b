// Load of many devices on a running installation (one server, or several behind a front):
// devices on their own and on shared accounts push new and edited records, pull what others
// pushed and ask for their profile, as fast as the server answers, for a fixed time. Prints
// requests/s, records/s and p50/p99 per request kind, then checks the server's contents: every
// acknowledged push is stored with its stamp (a later one only if that was sent too), and every
// account's pull from 0 returns exactly the records its devices sent, each once.
//
//   server_load_bench --url http://127.0.0.1:PORT --db PATH|URI [--devices 200] [--seconds 20]
//                     [--kill PID --kill-after S]
// The accounts are made in the database directly (--db, the installation's own). --kill sends
// SIGKILL to that server process after S seconds, mid-load: what it had acknowledged must stay.
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "crypto.h"
#include "open_storage.h"

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    std::string url, db;
    int devices = 200;
    double seconds = 20;
    int killPid = 0;
    double killAfter = 0;
};

std::string uuidOf(int device, int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "5e0b%04x-0c1d-4e2f-8a3b-%012d", device, n);
    return buf;
}

Json taskPayload(const std::string& uuid, int n, int64_t ms) {
    return Json{
        {"uuid", uuid},
        {"project_uuid", "5e0b0000-0c1d-4e2f-8a3b-000000000000"},
        {"title", "طراحی صفحه اصلی و بررسی بازخورد مشتری " + std::to_string(n)},
        {"description", "جلسه با تیم و جمع‌بندی تغییرات نسخه دوم"},
        {"status", n % 3 ? "inProgress" : "done"},
        {"priority", "high"},
        {"due_date", "2026-12-20T00:00:00.000"},
        {"estimate_minutes", 90},
        {"checklist", Json::array({{{"t", "پیش‌نویس"}, {"d", true}}})},
        {"edited_ms", ms}};
}

// Latencies of one kind of request.
struct Kind {
    std::mutex mutex;
    std::vector<double> ms;
    std::atomic<int64_t> failed{0};
    void add(double v) {
        std::lock_guard lock(mutex);
        ms.push_back(v);
    }
    double pct(double p) {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
    }
};

// What one device sent for each of its records: the newest acknowledged stamp and the newest
// stamp sent at all (a push whose answer was lost may still have been stored).
struct Sent {
    int64_t acked = -1;
    int64_t newest = -1;
};

struct Device {
    int id = 0;
    int account = 0;
    std::string token;
    std::map<std::string, Sent> records;
    int64_t cursor = 0;
    int next = 0;
};

double since(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--url") o.url = v;
        if (k == "--db") o.db = v;
        if (k == "--devices") o.devices = std::stoi(v);
        if (k == "--seconds") o.seconds = std::stod(v);
        if (k == "--kill") o.killPid = std::stoi(v);
        if (k == "--kill-after") o.killAfter = std::stod(v);
    }
    if (o.url.empty() || o.db.empty() || o.devices < 4) {
        std::fprintf(stderr,
                     "usage: %s --url URL --db PATH|URI [--devices N] [--seconds S] "
                     "[--kill PID --kill-after S]\n",
                     argv[0]);
        return 2;
    }
    zs::crypto::init();

    // A quarter of the devices share accounts, three to an account; the rest have their own.
    const int sharedAccounts = o.devices / 12;
    std::vector<Device> devices(static_cast<size_t>(o.devices));
    std::vector<std::vector<int>> accounts;
    {
        auto store = zs::openStorage(o.db, 2);
        const std::string hash = zs::crypto::hashPassword("password1", true);
        const std::string tag = zs::crypto::newToken().substr(0, 8);
        auto makeAccount = [&](int index) {
            zs::User u;
            u.email = "load-" + tag + "-" + std::to_string(index) + "@example.com";
            u.mobile = "0912" + std::to_string(1000000 + index);
            u.firstName = u.lastName = "load";
            u.passwordHash = hash;
            u.verified = true;
            int64_t id = 0;
            store->transaction([&] { id = store->insertUser(u); });
            return id;
        };
        int d = 0;
        std::vector<int64_t> userIds;
        while (d < o.devices) {
            const int size = static_cast<int>(accounts.size()) < sharedAccounts ? 3 : 1;
            const int index = static_cast<int>(accounts.size());
            userIds.push_back(makeAccount(index));
            accounts.emplace_back();
            for (int k = 0; k < size && d < o.devices; ++k, ++d) {
                devices[d].id = d;
                devices[d].account = index;
                devices[d].token = zs::crypto::newToken();
                store->transaction([&] {
                    store->insertToken(zs::crypto::sha256Hex(devices[d].token), userIds.back(),
                                       std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count());
                });
                accounts.back().push_back(d);
            }
        }
    }

    Kind push, pull, small;
    std::atomic<int64_t> pushedRecords{0}, pulledRecords{0};
    const auto t0 = Clock::now();
    const auto deadline = t0 + std::chrono::milliseconds(static_cast<int64_t>(o.seconds * 1000));
    std::thread killer;
    if (o.killPid > 0)
        killer = std::thread([&] {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(static_cast<int64_t>(o.killAfter * 1000)));
            ::kill(o.killPid, SIGKILL);
            std::fprintf(stderr, "killed %d after %.1f s\n", o.killPid, since(t0) / 1000);
        });

    std::vector<std::thread> threads;
    for (auto& dev : devices)
        threads.emplace_back([&, dev = &dev] {
            std::mt19937 rng(static_cast<unsigned>(dev->id) * 7919U + 17U);
            httplib::Client c(o.url);
            c.set_keep_alive(true);
            c.set_connection_timeout(5);
            c.set_read_timeout(60);
            const httplib::Headers h{{"Authorization", "Bearer " + dev->token}};
            auto syncOnce = [&](Json body, Kind& kind) -> std::optional<Json> {
                const auto start = Clock::now();
                auto r = c.Post("/api/v1/sync", h, body.dump(), "application/json");
                if (!r || r->status != 200) {
                    ++kind.failed;
                    return std::nullopt;
                }
                kind.add(since(start));
                // Only the members the device acts on, read without parsing the pulled records:
                // decoding every page would make the devices, not the server, the bottleneck.
                const std::string& b = r->body;
                const auto rejectedEnd = b.find("],\"pull\":");
                const auto cursorAt = b.rfind("\"next_cursor_ms\":");
                if (b.rfind("{\"size_rejected\":", 0) != 0 || rejectedEnd == std::string::npos ||
                    cursorAt == std::string::npos)
                    return std::nullopt;
                Json answer{
                    {"size_rejected", Json::parse(b.substr(17, rejectedEnd - 16), nullptr, false)},
                    {"next_cursor_ms", std::stoll(b.substr(cursorAt + 17))},
                    {"has_more", b.find("\"has_more\":true", cursorAt) != std::string::npos}};
                // One wire record per "payload" member (the maps themselves have none).
                for (size_t at = b.find("\",\"payload\":", rejectedEnd); at != std::string::npos;
                     at = b.find("\",\"payload\":", at + 1))
                    ++pulledRecords;
                dev->cursor = answer["next_cursor_ms"].get<int64_t>();
                return answer;
            };
            while (Clock::now() < deadline) {
                // A push of new records and edits of earlier ones; records not yet acknowledged
                // (their push failed) go again.
                Json list = Json::array();
                std::vector<std::pair<std::string, int64_t>> batch;
                const int64_t ms = 1767000000000 + static_cast<int64_t>(since(t0) * 1000) +
                                   static_cast<int64_t>(rng() % 1000);
                for (auto& [uuid, s] : dev->records)
                    if (s.acked < s.newest && batch.size() < 200)
                        batch.emplace_back(uuid, s.newest);
                const int fresh = 1 + static_cast<int>(rng() % 40);
                for (int k = 0; k < fresh; ++k)
                    batch.emplace_back(uuidOf(dev->id, dev->next++), ms);
                if (!dev->records.empty() && rng() % 2) {
                    auto it = dev->records.begin();
                    std::advance(it, static_cast<long>(rng() % dev->records.size()));
                    batch.emplace_back(it->first, std::max(ms, it->second.newest + 1));
                }
                for (const auto& [uuid, stamp] : batch) {
                    auto& s = dev->records[uuid];
                    s.newest = std::max(s.newest, stamp);
                    list.push_back({{"uuid", uuid},
                                    {"payload", taskPayload(uuid, dev->next, stamp)},
                                    {"updated_ms", stamp},
                                    {"deleted", false}});
                }
                auto answer = syncOnce(
                    Json{{"last_pulled_ms", dev->cursor}, {"changes", {{"tasks", list}}}}, push);
                if (answer) {
                    std::set<std::string> rejected;
                    for (auto& u : (*answer)["size_rejected"])
                        rejected.insert(u.get<std::string>());
                    for (const auto& [uuid, stamp] : batch) {
                        if (rejected.count(uuid)) continue;
                        auto& s = dev->records[uuid];
                        // Counted once: a copy sent again after a lost answer is no new record.
                        if (stamp > s.acked) ++pushedRecords;
                        s.acked = std::max(s.acked, stamp);
                    }
                    // The rest of the pull, as the program does.
                    for (int page = 0; page < 50 && (*answer)["has_more"].get<bool>(); ++page)
                        if (!(answer = syncOnce(Json{{"last_pulled_ms", dev->cursor}}, pull)))
                            break;
                }
                if (rng() % 3 == 0) syncOnce(Json{{"last_pulled_ms", dev->cursor}}, pull);
                const auto start = Clock::now();
                auto me = c.Get("/api/v1/me", h);
                if (me && me->status == 200)
                    small.add(since(start));
                else
                    ++small.failed;
                std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 20));
            }
        });
    for (auto& t : threads) t.join();
    if (killer.joinable()) killer.join();
    const double elapsed = since(t0) / 1000;

    std::printf("devices %d\n", o.devices);
    std::printf("accounts %zu (%d shared by 3 devices)\n", accounts.size(), sharedAccounts);
    std::printf("seconds %.1f\n", elapsed);
    int64_t requests = 0;
    const std::vector<std::pair<const char*, Kind*>> kinds = {
        {"push", &push}, {"pull", &pull}, {"small", &small}};
    for (const auto& [name, kind] : kinds) {
        requests += static_cast<int64_t>(kind->ms.size());
        std::printf("%s requests/s %.1f\n", name, static_cast<double>(kind->ms.size()) / elapsed);
        std::printf("%s p50 %.1f ms\n", name, kind->pct(0.50));
        std::printf("%s p99 %.1f ms\n", name, kind->pct(0.99));
        std::printf("%s failed %lld requests\n", name, static_cast<long long>(kind->failed.load()));
    }
    std::printf("all requests/s %.1f\n", static_cast<double>(requests) / elapsed);
    std::printf("pushed records/s %.0f\n", static_cast<double>(pushedRecords.load()) / elapsed);
    std::printf("pulled records/s %.0f\n", static_cast<double>(pulledRecords.load()) / elapsed);

    // What the server holds, per account, through a server that is still up.
    int64_t lost = 0, unknown = 0, duplicated = 0, stale = 0, checked = 0;
    bool reachable = true;
    for (size_t a = 0; a < accounts.size() && reachable; ++a) {
        std::map<std::string, const Sent*> expected;
        for (const int d : accounts[a])
            for (const auto& [uuid, s] : devices[d].records) expected[uuid] = &s;
        const auto& dev = devices[accounts[a].front()];
        httplib::Client c(o.url);
        c.set_read_timeout(60);
        const httplib::Headers h{{"Authorization", "Bearer " + dev.token}};
        std::map<std::string, int64_t> seen;
        int64_t cursor = 0;
        for (int page = 0; page < 10000; ++page) {
            // A front that has just seen a process die may refuse for a few seconds.
            std::optional<Json> answer;
            for (int attempt = 0; attempt < 40 && !answer; ++attempt) {
                auto r = c.Post("/api/v1/sync", h, Json{{"last_pulled_ms", cursor}}.dump(),
                                "application/json");
                if (r && r->status == 200)
                    answer = Json::parse(r->body, nullptr, false);
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
            }
            if (!answer || !answer->is_object()) {
                reachable = false;
                break;
            }
            for (auto& rec : (*answer)["pull"]["tasks"]) {
                const auto uuid = rec["uuid"].get<std::string>();
                if (!seen.emplace(uuid, rec["updated_ms"].get<int64_t>()).second) ++duplicated;
            }
            cursor = (*answer)["next_cursor_ms"].get<int64_t>();
            if (!(*answer)["has_more"].get<bool>()) break;
        }
        if (!reachable) break;
        for (const auto& [uuid, s] : expected) {
            if (s->acked < 0) continue;
            ++checked;
            auto it = seen.find(uuid);
            if (it == seen.end())
                ++lost;
            else if (it->second < s->acked || it->second > s->newest)
                ++stale;
        }
        for (const auto& [uuid, stamp] : seen)
            if (!expected.count(uuid)) ++unknown;
    }
    if (!reachable) std::printf("check could not reach the server\n");
    std::printf("checked acknowledged records %lld\n", static_cast<long long>(checked));
    std::printf("lost %lld records\n", static_cast<long long>(lost));
    std::printf("stale %lld records\n", static_cast<long long>(stale));
    std::printf("foreign or unknown %lld records\n", static_cast<long long>(unknown));
    std::printf("duplicated %lld records\n", static_cast<long long>(duplicated));
    const bool exact = reachable && lost == 0 && stale == 0 && unknown == 0 && duplicated == 0;
    std::printf("exact %s\n", exact ? "yes" : "NO");
    return exact ? 0 : 1;
}
