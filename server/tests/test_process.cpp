// The real executable: starts, serves, writes codes to the log in local mode, stops cleanly on
// SIGINT and SIGTERM, and keeps every committed change across a restart.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "harness.h"

using namespace zt;

namespace {

// Set once by main before runAll, because Process, admin and the refused-options loop all start
// this path.
std::string binary;

// A file that cannot be opened reads as an empty string, which lets Process poll for a log its
// child has not created yet.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A server process whose log goes to a file; the port is read from its first line.
struct Process {
    // Stays positive only while there is a child to signal and reap; stop puts it back to -1 so
    // the destructor does not act twice.
    pid_t pid = -1;
    int port = 0;
    std::string log;

    // The random suffix gives each process its own log, so a restart in the same directory does
    // not pick up the port its predecessor wrote. The data directory is shared on purpose: a later
    // Process on the same dir finds the earlier one's files.
    Process(const std::string& dir, const TestDatabase& db, const std::vector<std::string>& extra)
        : log(dir + "/log-" + zs::crypto::newToken().substr(0, 6)) {
        // Port 0 asks for any free port, so servers can run side by side; the real number has to
        // come from the log.
        std::vector<std::string> args = {binary,        "--db",   db.uri(), "--data",
                                         dir + "/data", "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid = fork();
        if (pid == 0) {
            FILE* f = std::fopen(log.c_str(), "w");
            // Descriptor 2 is stderr and stays open across execv, so what the server prints there
            // lands in the file the parent polls.
            dup2(fileno(f), 2);
            std::vector<char*> argv;
            // The pointers borrow the buffers of args, so args must not change between here and
            // execv.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent; the parent just never finds a port.
            _exit(127);
        }
        static const std::regex re(R"(listening on http://127\.0\.0\.1:(\d+)/)");
        // At most 400 waits of 10 ms, about four seconds. On timeout the constructor still
        // returns, with port 0, so each test has to check the port before calling.
        for (int i = 0; i < 400 && port == 0; ++i) {
            std::smatch m;
            const auto text = readAll(log);
            if (std::regex_search(text, m, re))
                port = std::stoi(m[1]);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Waits for the child to end, then gives its exit code, or 128 plus the signal that killed it:
    // SIGKILL is 9, hence 137. A 0 after SIGTERM therefore shows that the server handled the
    // signal itself, since dying from it would give 143. Needs a positive pid, as kill treats -1
    // as every process it may signal.
    int stop(int sig) {
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Covers tests that end without calling stop. SIGKILL cannot be caught, so the wait inside
    // stop does not hang on a stuck server.
    ~Process() {
        if (pid > 0) stop(SIGKILL);
    }
    // Opens a new client for each call, so several threads may use one Process at once. Any method
    // other than GET goes out as a POST with the body dumped as JSON.
    Reply call(const std::string& method, const std::string& path, const Json& body = nullptr,
               const std::string& token = "") const {
        httplib::Client c("127.0.0.1", port);
        auto h = TestServer::auth(token);
        if (method == "GET") return TestServer::toReply(c.Get(("/api/v1/" + path).c_str(), h));
        return TestServer::toReply(
            c.Post(("/api/v1/" + path).c_str(), h, body.dump(), "application/json"));
    }
};

// The administrator command on the test database; what it printed.
std::string admin(const TestDatabase& db, const std::vector<std::string>& args) {
    // Single quotes keep the shell from interpreting characters of the URI such as & or ?, so no
    // argument may contain a single quote itself.
    std::string cmd = "'" + binary + "' admin --db '" + db.uri() + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    std::string out;
    // Only stdout is captured. A command that cannot be started gives the same empty string as one
    // that prints nothing.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace

TEST_CASE("process: local mode, clean stop, data kept across restarts") {
    const auto dir = tempDir("proc");
    TestDatabase db(dir);
    // Lives outside the two blocks because the second server must accept the token the first one
    // issued.
    std::string token;
    {
        Process p(dir, db, {"--local"});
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
        // Kept in a variable because m holds iterators into this text, not copies; it must outlive
        // every use of m[1].
        const auto log = readAll(p.log);
        REQUIRE(
            std::regex_search(log, m, std::regex(R"(verify code for a@example\.com: (\d{6}))")));
        CHECK(readAll(dir + "/data/outbox.jsonl").find(m[1].str()) != std::string::npos);
        auto v =
            p.call("POST", "auth/verify", Json{{"email", "a@example.com"}, {"code", m[1].str()}});
        REQUIRE(v.status == 200);
        token = v["token"];
        auto sync = p.call("POST", "sync",
                           Json{{"last_pulled_ms", 0},
                                {"changes", {{"notes", {wire(uuidN(1), {{"t", "یادداشت"}}, 9)}}}}},
                           token);
        CHECK_EQ(sync.status, 200);
        CHECK_EQ(p.stop(SIGTERM), 0);
        CHECK(readAll(p.log).find("stopped") != std::string::npos);
    }
    {
        // Same directory and database but no --local, so the token and the note can only come from
        // what the first process stored.
        Process p(dir, db, {});
        REQUIRE(p.port > 0);
        auto pull = p.call("POST", "sync", Json{{"last_pulled_ms", 0}}, token);
        CHECK_EQ(pull.status, 200);
        CHECK_EQ(pull.json["pull"]["notes"][0]["payload"]["t"], Json("یادداشت"));
        CHECK_EQ(p.stop(SIGINT), 0);
    }
    // Refused options exit with a usage message.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"--port", "70000"}, {"--debug-clock"}, {"--what"}}) {
        // Each set breaks one rule: 70000 is above the highest port, 65535; the debug clock is
        // asked for without --local; and --what is no known option.
        std::vector<std::string> args = {binary};
        args.insert(args.end(), bad.begin(), bad.end());
        std::string cmd;
        for (auto& a : args) cmd += "'" + a + "' ";
        // std::system returns a wait status, so the exit code must be extracted before it is
        // compared with 2.
        CHECK_EQ(WEXITSTATUS(std::system((cmd + "2>/dev/null").c_str())), 2);
    }
    // With an error code, a failed removal does not throw and cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_CASE("process: debug clock moves code expiry") {
    const auto dir = tempDir("clock");
    TestDatabase db(dir);
    Process p(dir, db, {"--local", "--debug-clock"});
    REQUIRE(p.port > 0);
    p.call("POST", "auth/register",
           Json{{"first_name", "a"},
                {"last_name", "b"},
                {"mobile", "09120000001"},
                {"email", "a@example.com"},
                {"password", "password1"},
                {"locale", "fa"}});
    // Registration has just sent a code, so an immediate resend falls inside the waiting time.
    CHECK_EQ(p.call("POST", "auth/resend", Json{{"email", "a@example.com"}}).status, 429);
    // Moves the server's clock 90 seconds ahead, so the wait ends without the test sleeping.
    CHECK_EQ(p.call("POST", "debug/clock", Json{{"advance_ms", 90000}}).status, 200);
    CHECK_EQ(p.call("POST", "auth/resend", Json{{"email", "a@example.com"}}).status, 200);
    // Stopped before the next one starts, because a SQLite file belongs to one process.
    CHECK_EQ(p.stop(SIGTERM), 0);
    Process plain(dir, db, {"--local"});
    CHECK_EQ(plain.call("POST", "debug/clock", Json{{"advance_ms", 1}}).status, 404);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_CASE("process: two servers on one database agree on cursors, limits, clock and mail") {
    const auto dir = tempDir("pair");
    TestDatabase db(dir);
    // Several processes share a PostgreSQL database; a SQLite file belongs to one process.
    if (!db.isPostgres()) return;
    Process a(dir, db, {"--local", "--debug-clock"});
    Process b(dir, db, {"--local", "--debug-clock"});
    REQUIRE(a.port > 0);
    REQUIRE(b.port > 0);
    const Json who{{"first_name", "a"},        {"last_name", "b"},        {"mobile", "09120000001"},
                   {"email", "p@example.com"}, {"password", "password1"}, {"locale", "fa"}};
    REQUIRE(a.call("POST", "auth/register", who).status == 201);
    // The code mailed by one process waits in the database for the relay.
    const auto mail = admin(db, {"take-mail"});
    std::smatch m;
    // The pattern fixes the key order and the lack of spaces in the printed JSON, so a change to
    // that output format breaks it.
    REQUIRE(std::regex_search(
        mail, m, std::regex(R"re("to":"p@example\.com","purpose":"verify","code":"(\d{6})")re")));
    CHECK(admin(db, {"take-mail"}).empty());  // taken once
    // The registering client's mail window, started on the first process, holds on the second;
    // the clock moved on the first moves the second's.
    CHECK_EQ(b.call("POST", "auth/resend", Json{{"email", "p@example.com"}}).status, 429);
    CHECK_EQ(a.call("POST", "debug/clock", Json{{"advance_ms", 90000}}).status, 200);
    CHECK_EQ(b.call("POST", "auth/resend", Json{{"email", "p@example.com"}}).status, 200);
    // The resend queued a new mail, and the code from this one is what verifies the account.
    const auto fresh = admin(db, {"take-mail"});
    REQUIRE(std::regex_search(fresh, m, std::regex(R"re("code":"(\d{6})")re")));
    auto v = a.call("POST", "auth/verify", Json{{"email", "p@example.com"}, {"code", m[1].str()}});
    REQUIRE(v.status == 200);
    const std::string token = v["token"];

    // Password guessing counted on one process is counted on the other.
    for (int i = 0; i < 10; ++i)
        (i % 2 ? a : b)
            .call("POST", "auth/login",
                  Json{{"email", "p@example.com"}, {"password", "wrong-one"}});
    // Odd rounds went to a and even ones to b, so b itself saw only five of the ten failures. Its
    // refusal of the eleventh attempt needs the shared count.
    CHECK_EQ(
        b.call("POST", "auth/login", Json{{"email", "p@example.com"}, {"password", "wrong-one"}})
            .status,
        429);

    // Pushes of one account through both processes at once: every record gets its own cursor
    // value, and paging from 0 returns each exactly once, in order.
    constexpr int kClients = 6, kPushes = 15, kPerPush = 7;
    // Threads only count failures here; the check itself runs on the main thread after the joins.
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            for (int n = 0; n < kPushes; ++n) {
                Json list = Json::array();
                // Numbers every record without overlap: client 5, push 14, record 6 gives (5 * 15
                // + 14) * 7 + 6 = 629, the last of 0 to 629.
                for (int k = 0; k < kPerPush; ++k)
                    list.push_back(
                        wire(uuidN((c * kPushes + n) * kPerPush + k), {{"c", c}}, 1000 + n));
                // Each client switches server on every push and neighbouring clients start on
                // different ones, so both servers write to the account together.
                auto r =
                    ((c + n) % 2 ? a : b)
                        .call("POST", "sync",
                              Json{{"last_pulled_ms", 0}, {"changes", {{"tasks", list}}}}, token);
                if (r.status != 200) ++refused;
            }
        });
    for (auto& t : clients) t.join();
    CHECK_EQ(refused.load(), 0);
    std::set<std::string> seen;
    int64_t cursor = 0, duplicates = 0;
    // Even pages come from a and odd ones from b, so a cursor issued by one server must be valid
    // on the other. The limit of 100 ends the loop should has_more never turn false.
    for (int page = 0; page < 100; ++page) {
        auto r = (page % 2 ? a : b).call("POST", "sync", Json{{"last_pulled_ms", cursor}}, token);
        REQUIRE(r.status == 200);
        for (auto& rec : r.json["pull"]["tasks"])
            if (!seen.insert(rec["uuid"].get<std::string>()).second) ++duplicates;
        const int64_t next = r["next_cursor_ms"].get<int64_t>();
        CHECK(next >= cursor);
        cursor = next;
        if (!r["has_more"].get<bool>()) break;
    }
    CHECK_EQ(duplicates, 0);
    // 6 * 15 * 7 = 630 records; with no duplicates, a smaller set means paging skipped some.
    CHECK_EQ(seen.size(), size_t(kClients * kPushes * kPerPush));
    CHECK_EQ(a.stop(SIGTERM), 0);
    CHECK_EQ(b.stop(SIGTERM), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_CASE("process: a push in chunks on one server, others on the second: nothing skipped") {
    const auto dir = tempDir("chunks");
    TestDatabase db(dir);
    if (!db.isPostgres()) return;  // as above
    Process a(dir, db, {"--local"});
    Process b(dir, db, {"--local"});
    REQUIRE(a.port > 0);
    REQUIRE(b.port > 0);
    const Json who{{"first_name", "a"},        {"last_name", "b"},        {"mobile", "09120000002"},
                   {"email", "k@example.com"}, {"password", "password1"}, {"locale", "fa"}};
    REQUIRE(a.call("POST", "auth/register", who).status == 201);
    const auto mail = admin(db, {"take-mail"});
    std::smatch m;
    REQUIRE(std::regex_search(mail, m, std::regex(R"re("code":"(\d{6})")re")));
    auto v = a.call("POST", "auth/verify", Json{{"email", "k@example.com"}, {"code", m[1].str()}});
    REQUIRE(v.status == 200);
    const std::string token = v["token"];
    // The large pusher's device must get, from its answers and the pulls after them, every
    // record the other device pushed meanwhile: none may fall between its chunks.
    std::set<std::string> large, small, seenByLarge;
    std::atomic<bool> pushing{true};
    std::thread other([&] {
        // Keeps pushing while the large pushes run, and makes at least five attempts even if they
        // finish first.
        for (int n = 0; pushing || n < 5; ++n) {
            // Starts at 900000, far above the large pusher's highest number, 22499.
            const auto uuid = uuidN(900000 + n);
            // Only acknowledged notes are expected later. The set belongs to this thread until the
            // join, so it needs no lock.
            if (b.call("POST", "sync",
                       Json{{"last_pulled_ms", 0},
                            {"changes", {{"notes", {wire(uuid, {{"n", n}}, 5)}}}}},
                       token)
                    .status == 200)
                small.insert(uuid);
        }
    });
    int64_t cursor = 0;
    for (int round = 0; round < 3; ++round) {
        Json list = Json::array();
        for (int k = 0; k < 2500; ++k) {
            list.push_back(wire(uuidN(round * 10000 + k), {{"k", k}}, 7));
            large.insert(uuidN(round * 10000 + k));
        }
        // Each push carries the cursor of the previous answer, so a note stored during the push
        // but left behind that cursor would be lost to this device.
        auto r = a.call("POST", "sync",
                        Json{{"last_pulled_ms", cursor}, {"changes", {{"tasks", list}}}}, token);
        CHECK_EQ(r.status, 200);
        // Leaves the loop rather than the test: the other thread must still be joined, as
        // destroying a running std::thread terminates the program.
        if (r.status != 200) break;
        for (auto& rec : r.json["pull"]["notes"])
            seenByLarge.insert(rec["uuid"].get<std::string>());
        cursor = r["next_cursor_ms"].get<int64_t>();
    }
    // Must come before the join, or the other thread would never leave its loop.
    pushing = false;
    other.join();
    // No one pushes any more, so these pulls drain what the three answers left over.
    for (int page = 0; page < 100; ++page) {
        auto r = a.call("POST", "sync", Json{{"last_pulled_ms", cursor}}, token);
        REQUIRE(r.status == 200);
        for (auto& rec : r.json["pull"]["notes"])
            seenByLarge.insert(rec["uuid"].get<std::string>());
        cursor = r["next_cursor_ms"].get<int64_t>();
        if (!r["has_more"].get<bool>()) break;
    }
    size_t missed = 0;
    for (const auto& uuid : small) missed += seenByLarge.count(uuid) ? 0 : 1;
    CHECK_EQ(missed, size_t(0));
    // Without enough notes from the other device, zero missed would prove nothing.
    CHECK(small.size() >= 5);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

int main(int argc, char** argv) {
    const char* path = std::getenv("ZELVANT_SERVER_BINARY");
    // Checked before any test runs, since each of them needs the executable.
    if (!path) {
        std::cerr << "ZELVANT_SERVER_BINARY is not set\n";
        return 1;
    }
    binary = path;
    return zt::runAll(argc, argv);
}
