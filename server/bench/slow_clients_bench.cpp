// How long a fresh request waits while many clients hold connections open: 100 slowloris
// clients (a header byte every 2 s), then 100 idle keep-alive clients, each from its own
// loopback address; and app/meta's wait while one account pushes 20,000 records at once.
// Prints the worst wait of 20 fresh requests in each case. Target: under 1 s.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "api_server.h"
#include "crypto.h"
#include "mailer.h"
#include "sqlite_storage.h"

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

int connectFrom(uint32_t from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Worst time of `n` fresh connections' GET app/meta, in seconds.
double worstFresh(int port, int n) {
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(120);
        const auto t0 = std::chrono::steady_clock::now();
        auto r = c.Get("/api/v1/app/meta");
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        worst = std::max(worst, r && r->status == 200 ? s : 999.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return worst;
}

std::string uuid(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "7d3c1a52-0b4e-4f6a-9c21-%012d", n);
    return buf;
}

}  // namespace

int main() {
    zs::crypto::init();
    zs::setLogSink([](const std::string&) {});
    const auto dir = fs::temp_directory_path() / ("zs-slow-" + zs::crypto::newToken().substr(0, 8));
    fs::create_directories(dir);
    double slowWorst = 0, idleWorst = 0, pushWorst = 0;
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

        // Slowloris: one header byte every 2 s.
        std::vector<int> slow;
        for (uint32_t i = 0; i < 100; ++i) slow.push_back(connectFrom(0x7f010000u + i + 1, port));
        std::atomic<bool> dripping{true};
        std::thread drip([&] {
            const std::string head = "GET /api/v1/app/meta HTTP/1.1\r\nX-Pad: ";
            for (size_t k = 0; dripping; ++k) {
                for (int fd : slow)
                    if (fd >= 0)
                        ::send(fd, head.data() + k % head.size(), 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                for (int w = 0; w < 20 && dripping; ++w)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        std::this_thread::sleep_for(std::chrono::seconds(1));
        slowWorst = worstFresh(port, 20);
        dripping = false;
        drip.join();
        for (int fd : slow)
            if (fd >= 0) ::close(fd);

        // Idle: connected and silent.
        std::vector<int> idle;
        for (uint32_t i = 0; i < 100; ++i) idle.push_back(connectFrom(0x7f020000u + i + 1, port));
        std::this_thread::sleep_for(std::chrono::seconds(1));
        idleWorst = worstFresh(port, 20);
        for (int fd : idle)
            if (fd >= 0) ::close(fd);

        // One large push while others ask for app/meta.
        zs::User u;
        u.email = "bench@example.com";
        u.mobile = "09120000000";
        u.passwordHash = "x";
        u.verified = true;
        const auto token = zs::crypto::newToken();
        storage.transaction([&] {
            u.id = storage.insertUser(u);
            storage.insertToken(zs::crypto::sha256Hex(token), u.id, clock.nowMs());
        });
        Json list = Json::array();
        for (int n = 0; n < 20000; ++n)
            list.push_back({{"uuid", uuid(n)},
                            {"payload", {{"title", std::string(400, 'x')}}},
                            {"updated_ms", 1765000000000 + n},
                            {"deleted", false}});
        const std::string body = Json{{"last_pulled_ms", 0}, {"changes", {{"tasks", list}}}}.dump();
        std::thread pusher([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_read_timeout(120);
            c.Post("/api/v1/sync", {{"Authorization", "Bearer " + token}}, body,
                   "application/json");
        });
        pushWorst = worstFresh(port, 10);
        pusher.join();

        server.stop();
        t.join();
    }
    std::printf("fresh_request_with_100_slowloris_worst %.3f s\n", slowWorst);
    std::printf("fresh_request_with_100_idle_worst %.3f s\n", idleWorst);
    std::printf("app_meta_during_20000_record_push_worst %.3f s\n", pushWorst);
    std::printf("target under 1 s: %s\n",
                std::max({slowWorst, idleWorst, pushWorst}) < 1.0 ? "met" : "NOT met");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
