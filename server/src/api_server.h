#pragma once

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "clock.h"
#include "http_listener.h"
#include "mailer.h"
#include "storage.h"

namespace zs {

using Json = nlohmann::ordered_json;

struct ServerConfig {
    std::string dataDir = "data";  // attachment and ticket files
    bool local = false;            // codes also go to the log
    bool debugClock = false;       // enables POST debug/clock (local mode only)
    bool fastHashes = false;       // minimum Argon2id cost: tests and demo data only
    int64_t defaultStorageLimit = 500LL * 1024 * 1024;
    int64_t maxFileBytes = 10LL * 1024 * 1024;
    std::string tlsCert;  // PEM files; both set: the server speaks HTTPS only
    std::string tlsKey;
    // Peers whose X-Forwarded-For is believed (the reverse proxy in front).
    std::vector<std::string> trustedProxies;
    // The wait of every sign-in try for an account under a spread guessing attack.
    int64_t accountSlowDownMs = 1000;
    ConnectionLimits connections;
};

// Limits and rules that the routes share with the tests.
namespace limits {
constexpr int64_t kCodeLifetimeMs = 10 * 60 * 1000;
constexpr int64_t kResendWindowMs = 90 * 1000;
constexpr int kCodeAttempts = 5;
// Sign-in tokens end after this long unused; use renews them (stored at most hourly).
constexpr int64_t kTokenIdleMs = 90LL * 24 * 3600 * 1000;
constexpr int64_t kTokenTouchMs = 3600LL * 1000;
// Wrong codes across all of an account's codes per day, and per client address per day.
constexpr int kAccountCodeFailuresPerDay = 20;
constexpr int kAddressCodeFailuresPerDay = 50;
constexpr size_t kMaxRecordBytes = 256 * 1024;
constexpr int kPullPage = 1000;
constexpr int64_t kTicketImageBytes = 4 * 1024 * 1024;
// Body limits, applied from Content-Length before a byte is read.
constexpr size_t kJsonBodyBytes = 1024 * 1024;
constexpr size_t kSignInBodyBytes = 32 * 1024;  // sign-in, registration, codes
constexpr size_t kSmallBodyBytes = 64 * 1024;   // profile, password and the other small routes
constexpr size_t kSyncBodyBytes = 64 * 1024 * 1024;
}  // namespace limits

std::string dataPath(const ServerConfig& config, int64_t userId);

// The HTTP face of the account server: every route under /api/v1/.
class ApiServer {
public:
    ApiServer(Storage& storage, ServerConfig config, Clock& clock, Mailer& mailer);
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Binds to the address; port 0 picks a free port. Returns the port or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when the server could not run.
    bool listen();
    void stop();
    bool isRunning() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace zs
