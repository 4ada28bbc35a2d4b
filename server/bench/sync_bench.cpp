// Sync throughput of the account server over HTTP on 127.0.0.1: push 10,000 records in batches
// of 500, then pull 100,000 records from an empty cursor. Prints records per second and the size
// of the database. Target: at least 20,000 records per second both ways.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "api_server.h"
#include "crypto.h"
#include "mailer.h"
#include "sqlite_storage.h"

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// The number fills the last group, padded to 12 digits, so 42 ends in 000000000042. The result is
// 36 characters long, the shape the server asks of a uuid, and the same number gives the same
// uuid.
std::string uuid(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "7d3c1a52-0b4e-4f6a-9c21-%012d", n);
    return buf;
}

// A task map of the usual size (about 400 bytes).
Json taskPayload(int n) {
    // The remainder spreads the tasks over 50 projects. Much of the text is Persian, which takes
    // more than one byte a letter in UTF-8, so the byte count is above the character count.
    return Json{
        {"uuid", uuid(n)},
        {"project_uuid", uuid(n % 50)},
        {"title", "طراحی صفحه اصلی و بررسی بازخورد مشتری " + std::to_string(n)},
        {"description", "جلسه با تیم و جمع‌بندی تغییرات نسخه دوم"},
        {"status", "inProgress"},
        {"priority", "high"},
        {"due_date", "2026-12-20T00:00:00.000"},
        {"estimate_minutes", 90},
        {"repeat", "none"},
        {"checklist", Json::array({{{"t", "پیش‌نویس"}, {"d", true}},
                                   {{"t", "بازبینی"}, {"d", false}}})},
        {"attachments", Json::array()},
        {"created_at", "2026-12-01T09:30:00.000"}};
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    zs::crypto::init();
    zs::setLogSink([](const std::string&) {});
    const auto dir =
        fs::temp_directory_path() / ("zs-bench-" + zs::crypto::newToken().substr(0, 8));
    fs::create_directories(dir);
    int rc = 0;
    {
        zs::ServerConfig config;
        config.dataDir = (dir / "data").string();
        config.fastHashes = true;
        zs::SqliteStorage storage((dir / "db.sqlite").string());
        zs::Clock clock;
        zs::Mailer mailer((dir / "outbox.jsonl").string(), false);
        zs::ApiServer server(storage, config, clock, mailer);
        const int port = server.bind("127.0.0.1", 0);
        std::thread t([&] { server.listen(); });
        while (!server.isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(2));

        zs::User u;
        u.email = "bench@example.com";
        u.mobile = "09120000000";
        u.firstName = "b";
        u.lastName = "b";
        u.passwordHash = zs::crypto::hashPassword("password1", true);
        u.verified = true;
        const auto token = zs::crypto::newToken();
        storage.transaction([&] {
            u.id = storage.insertUser(u);
            storage.insertToken(zs::crypto::sha256Hex(token), u.id, clock.nowMs());
        });

        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(120);
        const httplib::Headers headers{{"Authorization", "Bearer " + token}};
        auto post = [&](const std::string& body) {
            auto r = client.Post("/api/v1/sync", headers, body, "application/json");
            if (!r || r->status != 200) {
                std::fprintf(stderr, "sync failed: %d\n", r ? r->status : 0);
                std::exit(1);
            }
            return Json::parse(r->body);
        };
        // Request bodies are built before the clock starts: the figure is the server's.
        auto batches = [&](int first, int count) {
            std::vector<Json> out;
            for (int start = first; start < first + count; start += 500) {
                Json list = Json::array();
                for (int n = start; n < start + 500; ++n)
                    list.push_back({{"uuid", uuid(n)},
                                    {"payload", taskPayload(n)},
                                    {"updated_ms", 1765000000000 + n},
                                    {"deleted", false}});
                out.push_back(Json{{"tasks", list}});
            }
            return out;
        };
        int64_t pushCursor = 0;
        auto pushBatches = [&](const std::vector<Json>& changes) {
            std::vector<std::string> bodies;
            for (const auto& c : changes)
                bodies.push_back(Json{{"last_pulled_ms", 0}, {"changes", c}}.dump());
            const auto t0 = std::chrono::steady_clock::now();
            for (auto& body : bodies) {
                // The cursor follows the answers, as the program's does.
                const auto prefix =
                    std::string("{\"last_pulled_ms\":") + std::to_string(pushCursor);
                body.replace(0, std::string("{\"last_pulled_ms\":0").size(), prefix);
                pushCursor = post(body)["next_cursor_ms"];
            }
            return seconds(t0);
        };

        const double pushSecs = pushBatches(batches(0, 10000));
        const double pushRate = 10000 / pushSecs;
        pushBatches(batches(10000, 90000));  // fill up to 100,000 for the pull

        const auto t0 = std::chrono::steady_clock::now();
        int64_t cursor = 0;
        size_t pulledCount = 0;
        for (;;) {
            auto answer = post(Json{{"last_pulled_ms", cursor}}.dump());
            for (auto& [name, list] : answer["pull"].items()) pulledCount += list.size();
            cursor = answer["next_cursor_ms"];
            if (!answer["has_more"].get<bool>()) break;
        }
        const double pullSecs = seconds(t0);
        const double pullRate = static_cast<double>(pulledCount) / pullSecs;

        server.stop();
        t.join();
        uintmax_t dbBytes = 0;
        for (const char* f : {"db.sqlite", "db.sqlite-wal"})
            if (fs::exists(dir / f)) dbBytes += fs::file_size(dir / f);
        std::printf("push: 10000 records in batches of 500 in %.3f s = %.0f records/s\n", pushSecs,
                    pushRate);
        std::printf("pull: %zu records from an empty cursor in %.3f s = %.0f records/s\n",
                    pulledCount, pullSecs, pullRate);
        std::printf("database: %.1f MiB for 100000 records (%.0f bytes per record)\n",
                    dbBytes / 1048576.0, dbBytes / 100000.0);
        std::printf("target 20000 records/s both ways: %s\n",
                    pushRate >= 20000 && pullRate >= 20000 ? "met" : "NOT met");
        if (pulledCount != 100000) rc = 1;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return rc;
}
