// The real executable: starts, serves, writes codes to the log in local mode, stops cleanly on
// SIGINT and SIGTERM, and keeps every committed change across a restart.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

#include "harness.h"

using namespace zt;

namespace {

// Path of the server executable. main sets it before any test runs, and Process passes it to
// execv.
std::string binary;

// Gives an empty string when the file can't be opened, so Process can poll a log that its child
// has not created yet.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A server process whose log goes to a file; the port is read from its first line.
struct Process {
    // Positive while there is a child to stop and reap; stop sets it back to -1.
    pid_t pid = -1;
    // Stays 0 if the server never reports its address, so tests require a positive port before
    // calling.
    int port = 0;
    std::string log;

    // The random suffix gives each process its own log, so a restart in the same directory can't
    // pick up the port of the process before it.
    Process(const std::string& dir, const std::vector<std::string>& extra)
        : log(dir + "/log-" + zs::crypto::newToken().substr(0, 6)) {
        // Port 0 lets the system choose a free port, which is why the real one has to be read back
        // from the log.
        std::vector<std::string> args = {
            binary, "--db", dir + "/db.sqlite", "--data", dir + "/data", "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid = fork();
        if (pid == 0) {
            FILE* f = std::fopen(log.c_str(), "w");
            // Descriptor 2 stays open across execv, so what the server writes to stderr lands in
            // the log file.
            dup2(fileno(f), 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // that the child copied from the test process.
            _exit(127);
        }
        // The closing slash is part of the pattern, so a half-written line can't yield a port with
        // its last digits missing.
        static const std::regex re(R"(listening on http://127\.0\.0\.1:(\d+)/)");
        // Waits about 4 seconds at most: 400 tries, 10 ms apart.
        for (int i = 0; i < 400 && port == 0; ++i) {
            std::smatch m;
            const auto text = readAll(log);
            if (std::regex_search(text, m, re))
                port = std::stoi(m[1]);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Needs a running child, since kill takes pid -1 to mean every process it may signal. Returns
    // the exit code, or 128 plus the signal number when a signal ended the child: 137 for SIGKILL.
    int stop(int sig) {
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Keeps a test that ends early from leaving a server behind.
    ~Process() {
        if (pid > 0) stop(SIGKILL);
    }
    // Anything other than GET goes out as POST. GET ignores the body, and a POST without one sends
    // the JSON text null.
    Reply call(const std::string& method, const std::string& path, const Json& body = nullptr,
               const std::string& token = "") const {
        httplib::Client c("127.0.0.1", port);
        auto h = TestServer::auth(token);
        if (method == "GET") return TestServer::toReply(c.Get(("/api/v1/" + path).c_str(), h));
        return TestServer::toReply(
            c.Post(("/api/v1/" + path).c_str(), h, body.dump(), "application/json"));
    }
};

}  // namespace

TEST_CASE("process: local mode, clean stop, data kept across restarts") {
    const auto dir = tempDir("proc");
    std::string token;
    {
        Process p(dir, {"--local"});
        REQUIRE(p.port > 0);
        CHECK_EQ(p.call("GET", "app/meta").status, 200);
        CHECK_EQ(p.call("POST", "auth/register",
                        Json{{"first_name", "a"},
                             {"last_name", "b"},
                             {"mobile", "09120000001"},
                             {"email", "a@example.com"},
                             {"password", "password1"},
                             {"locale", "fa"}})
                     .status,
                 201);
        // In local mode the code is in the log and in the outbox.
        std::smatch m;
        const auto log = readAll(p.log);
        REQUIRE(
            std::regex_search(log, m, std::regex(R"(verify code for a@example\.com: (\d{6}))")));
        CHECK(readAll(dir + "/data/outbox.jsonl").find(m[1].str()) != std::string::npos);
        auto v =
            p.call("POST", "auth/verify", Json{{"email", "a@example.com"}, {"code", m[1].str()}});
        REQUIRE(v.status == 200);
        // Used again after the restart, so the session has to survive it as well as the note.
        token = v["token"];
        auto sync = p.call("POST", "sync",
                           Json{{"last_pulled_ms", 0},
                                {"changes", {{"notes", {wire(uuidN(1), {{"t", "یادداشت"}}, 9)}}}}},
                           token);
        CHECK_EQ(sync.status, 200);
        // A server that died from the signal instead of handling it would give 143 here.
        CHECK_EQ(p.stop(SIGTERM), 0);
        CHECK(readAll(p.log).find("stopped") != std::string::npos);
    }
    {
        // Same directory, so the same database, this time without local mode.
        Process p(dir, {});
        REQUIRE(p.port > 0);
        auto pull = p.call("POST", "sync", Json{{"last_pulled_ms", 0}}, token);
        CHECK_EQ(pull.status, 200);
        CHECK_EQ(pull.json["pull"]["notes"][0]["payload"]["t"], Json("یادداشت"));
        CHECK_EQ(p.stop(SIGINT), 0);
    }
    // Refused options exit with a usage message.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--port", "70000"}, {"--debug-clock"}, {"--what"}}) {
        std::vector<std::string> args = {binary};
        args.insert(args.end(), bad.begin(), bad.end());
        std::string cmd;
        for (auto& a : args) cmd += "'" + a + "' ";
        // system waits for the command, so each option must make the server exit by itself, with
        // code 2. --debug-clock is refused here without --local; the next test passes both.
        CHECK_EQ(WEXITSTATUS(std::system((cmd + "2>/dev/null").c_str())), 2);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_CASE("process: debug clock moves code expiry") {
    const auto dir = tempDir("clock");
    Process p(dir, {"--local", "--debug-clock"});
    REQUIRE(p.port > 0);
    p.call("POST", "auth/register",
           Json{{"first_name", "a"},
                {"last_name", "b"},
                {"mobile", "09120000001"},
                {"email", "a@example.com"},
                {"password", "password1"},
                {"locale", "fa"}});
    // What the clock moves here is the wait between codes: a resend right after registering is
    // refused, and one 90 seconds later on the server's clock is accepted.
    CHECK_EQ(p.call("POST", "auth/resend", Json{{"email", "a@example.com"}}).status, 429);
    CHECK_EQ(p.call("POST", "debug/clock", Json{{"advance_ms", 90000}}).status, 200);
    CHECK_EQ(p.call("POST", "auth/resend", Json{{"email", "a@example.com"}}).status, 200);
    CHECK_EQ(p.stop(SIGTERM), 0);
    // Starts only after the first server has stopped, on the same directory. Without --debug-clock
    // the route must not exist, even in local mode.
    Process plain(dir, {"--local"});
    CHECK_EQ(plain.call("POST", "debug/clock", Json{{"advance_ms", 1}}).status, 404);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

int main(int argc, char** argv) {
    const char* path = std::getenv("ZELVANT_SERVER_BINARY");
    if (!path) {
        std::cerr << "ZELVANT_SERVER_BINARY is not set\n";
        return 1;
    }
    binary = path;
    return zt::runAll(argc, argv);
}
