/*
 * Turns the command line into a configuration and runs the server until a signal or a socket
 * failure ends it. A first argument of "admin" hands the rest to the admin commands instead.
 * Signals are blocked before anything can start a thread, then storage, clock, mailer and server
 * are built in that order, each using the ones before it. One thread waits for SIGINT or SIGTERM
 * and stops the server, while the main thread sits in listen(). The exit code is 2 for a usage
 * error, 1 for a failed start or listen, 0 for an orderly stop.
 */
#include <pthread.h>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "admin.h"
#include "api_server.h"
#include "crypto.h"
#include "open_storage.h"

namespace {

const char* kUsage = R"(usage: zelvant-server [options]
       zelvant-server admin --db PATH|URI [--data DIR] <command> [options]   (see: admin help)
options:
  --db PATH|URI          SQLite database file (default zelvant.db) or a PostgreSQL URI
                         (postgresql://user@host:port/database), shared by several processes
  --db-pool N            PostgreSQL connections of this process (default 10)
  --data DIR             folder for attachment and ticket files (default data)
  --port N               port to listen on (default 8080; 0 picks a free one)
  --bind ADDR            address to listen on (default 127.0.0.1)
  --local                local mode: e-mailed codes are written to the log and the outbox
  --outbox PATH|none     outbox file of e-mailed codes (default DIR/outbox.jsonl); they
                         also wait in the database for `admin take-mail`
  --storage-limit-mib N  default attachment storage per account (default 500)
  --debug-clock          with --local: POST /api/v1/debug/clock moves the clock (tests only)
  --tls-cert PATH        PEM certificate (chain): serve HTTPS; needs --tls-key
  --tls-key PATH         PEM private key of that certificate
  --trusted-proxy ADDR   a reverse proxy whose X-Forwarded-For is believed (repeatable)
The desktop program speaks plain HTTP only to loopback: any other installation needs TLS.
)";

int usage(const std::string& error) {
    if (!error.empty()) std::cerr << "error: " << error << "\n";
    std::cerr << kUsage;
    return 2;
}

// stoll stops at the first character that is not a digit, so `used` must reach the end: "80x"
// reads 80 with used 2 of 3 and is refused. Text without a number, or one too large for long long,
// throws and gives false. `out` may already be overwritten when false is returned.
bool parseInt(const std::string& text, long long min, long long max, long long& out) {
    try {
        size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size() && out >= min && out <= max;
    } catch (...) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "admin") return zs::runAdmin({args.begin() + 1, args.end()});

    std::string db = "zelvant.db", bind = "127.0.0.1", outbox;
    long long port = 8080, limitMib = 500, pool = 10;
    zs::ServerConfig config;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        // Takes the argument after the option and moves `i` onto it, so the loop does not read the
        // value as an option. False means the option stood last.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--local") {
            config.local = true;
        } else if (a == "--debug-clock") {
            config.debugClock = true;
        } else if (a == "--db") {
            if (!value(db)) return usage("--db needs a path");
        } else if (a == "--data") {
            if (!value(config.dataDir)) return usage("--data needs a folder");
        } else if (a == "--bind") {
            if (!value(bind)) return usage("--bind needs an address");
        } else if (a == "--tls-cert") {
            if (!value(config.tlsCert)) return usage("--tls-cert needs a path");
        } else if (a == "--trusted-proxy") {
            if (!value(v) || v.empty()) return usage("--trusted-proxy needs an address");
            config.trustedProxies.push_back(v);
        } else if (a == "--tls-key") {
            if (!value(config.tlsKey)) return usage("--tls-key needs a path");
        } else if (a == "--outbox") {
            if (!value(outbox)) return usage("--outbox needs a path");
        } else if (a == "--port") {
            if (!value(v) || !parseInt(v, 0, 65535, port)) return usage("--port needs 0..65535");
        } else if (a == "--db-pool") {
            if (!value(v) || !parseInt(v, 1, 1000, pool)) return usage("--db-pool needs 1..1000");
        } else if (a == "--storage-limit-mib") {
            if (!value(v) || !parseInt(v, 0, 1LL << 30, limitMib))
                return usage("--storage-limit-mib needs a number");
        } else if (a == "--help" || a == "-h") {
            return usage("");
        } else {
            return usage("unknown option " + a);
        }
    }
    // Checked after the loop, so the order of the options does not matter.
    if (config.debugClock && !config.local) return usage("--debug-clock needs --local");
    // True when exactly one of the two is given.
    if (config.tlsCert.empty() != config.tlsKey.empty())
        return usage("--tls-cert and --tls-key go together");
    // MiB to bytes: 500 becomes 524288000. The largest accepted value, 2^30 MiB, gives 2^50 bytes
    // and still fits.
    config.defaultStorageLimit = limitMib * 1024 * 1024;
    // The default depends on --data, so it is worked out once all options are read. "none" is
    // turned into an empty path after that, or the default would fill it in again; Mailer takes an
    // empty path as no file.
    if (outbox.empty()) outbox = (std::filesystem::path(config.dataDir) / "outbox.jsonl").string();
    if (outbox == "none") outbox.clear();

    // Signals are taken by one waiting thread; every other thread (the HTTP pool included,
    // which inherits this mask) leaves them alone.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Must come before any thread is started: threads inherit the mask, and sigwait needs the
    // signals blocked everywhere or one could end the process directly.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a connection the client has closed then returns an error instead of killing the
    // process.
    std::signal(SIGPIPE, SIG_IGN);

    if (!zs::crypto::init()) return std::cerr << "error: libsodium failed to start\n", 1;
    try {
        std::filesystem::create_directories(config.dataDir);
        const auto opened = zs::openStorage(db, static_cast<int>(pool));
        zs::Storage& storage = *opened;
        zs::Clock clock;
        // The clock's callbacks keep a reference to the storage, which is declared earlier and
        // therefore destroyed later.
        if (config.debugClock) zs::shareClockOffset(clock, storage);
        zs::Mailer mailer(outbox, config.local);
        zs::ApiServer server(storage, config, clock, mailer);
        const int actual = server.bind(bind, static_cast<int>(port));
        // Tested before the waiter starts, since leaving with an unjoined std::thread would
        // terminate the process.
        if (actual < 0)
            return std::cerr << "error: cannot listen on " << bind << ":" << port << "\n", 1;
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&signals, &sig);
            zs::logLine(std::string("shutting down on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
            server.stop();
        });
        // Prints the port actually bound, which differs from the option when that was 0.
        zs::logLine(std::string("zelvant-server listening on ") + (config.tlsCert.empty() ? "http" : "https") +
                    "://" + bind + ":" + std::to_string(actual) +
                    "/api/v1/" + (config.local ? " (local mode, codes in " + outbox + ")" : ""));
        const bool ok = server.listen();
        // listen() also returns when the socket fails; wake the waiter so it can be joined.
        if (!ok) pthread_kill(waiter.native_handle(), SIGTERM);
        // The thread refers to `signals` and `server` on this stack, so it must end before they
        // go.
        waiter.join();
        zs::logLine("stopped");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 1;
    }
}
