/*
 * Test cases collect in one list before main starts; runAll walks it, and the shared failure
 * counter becomes the exit code. Most cases build a TestServer, which sets up a folder, a
 * database, storage, a mailer and the API in that order, serves from its own thread and takes it
 * all down again in its destructor. Requests travel over real HTTP and come back as a Reply, even
 * when no answer arrived. Mailed codes are read from the outbox file in the server's folder, and
 * time moves by advancing the server's clock instead of sleeping.
 */
#pragma once
// A small test harness: cases register themselves, checks report file:line and continue,
// REQUIRE stops the case. Run one case by passing (part of) its name.

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <libpq-fe.h>

#include "api_server.h"
#include "crypto.h"
#include "open_storage.h"
#include "sqlite_storage.h"

namespace zt {

using Json = nlohmann::ordered_json;

struct Case {
    std::string name;
    std::function<void()> body;
};
// The function-local static is built on first use, so a Register object in any source file can add
// to it during static initialisation, whatever order the files are initialised in.
inline std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}
// A plain int without a lock, so checks belong on the thread that runs the case. The concurrent
// sync test keeps its checks out of the client threads for this reason.
inline int& failures() {
    static int n = 0;
    return n;
}
struct Register {
    Register(const char* name, std::function<void()> body) {
        cases().push_back({name, std::move(body)});
    }
};
// Not derived from std::exception, so a test's own catch of std::exception lets it through to
// runAll.
struct Abort {};

// Json is tried first so that it prints as compact JSON. A type without a stream operator, such as
// a vector, still compiles in CHECK_EQ and prints as "?".
template <typename T>
std::string show(const T& v) {
    if constexpr (std::is_same_v<T, Json>) {
        return v.dump();
    } else if constexpr (requires(std::ostream & o) { o << v; }) {
        std::ostringstream o;
        o << v;
        return o.str();
    } else {
        return "?";
    }
}

// Counts and prints but never throws. Table-driven tests call it directly to put the row's name in
// the output.
inline void report(const char* file, int line, const std::string& what) {
    ++failures();
    std::cerr << file << ":" << line << ": FAIL " << what << "\n";
}

#define ZT_CAT2(a, b) a##b
#define ZT_CAT(a, b) ZT_CAT2(a, b)
// Declares the function, registers it, then opens its definition, so the braces after the macro
// become the body. The names hold the line number, so two cases cannot share a line.
#define TEST_CASE(name)                                                              \
    static void ZT_CAT(zt_case_, __LINE__)();                                        \
    static zt::Register ZT_CAT(zt_reg_, __LINE__)(name, ZT_CAT(zt_case_, __LINE__)); \
    static void ZT_CAT(zt_case_, __LINE__)()
#define CHECK(cond)                                         \
    do {                                                    \
        if (!(cond)) zt::report(__FILE__, __LINE__, #cond); \
    } while (0)
// Each argument is evaluated once into a copy, so a call with side effects can be passed. A braced
// list with commas needs parentheses around it, because the preprocessor would split it into more
// arguments.
#define CHECK_EQ(a, b)                                                                             \
    do {                                                                                           \
        const auto zt_a = (a);                                                                     \
        const auto zt_b = (b);                                                                     \
        if (!(zt_a == zt_b))                                                                       \
            zt::report(__FILE__, __LINE__,                                                         \
                       std::string(#a " == " #b ": ") + zt::show(zt_a) + " vs " + zt::show(zt_b)); \
    } while (0)
// Guards lines that index or convert what was just checked. The throw unwinds the case, so its
// TestServer still shuts down; on another thread it would end the process.
#define REQUIRE(cond)                                           \
    do {                                                        \
        if (!(cond)) {                                          \
            zt::report(__FILE__, __LINE__, "required: " #cond); \
            throw zt::Abort{};                                  \
        }                                                       \
    } while (0)

inline int runAll(int argc, char** argv) {
    // Comes before the first case because tempDir and TestDatabase draw random names from
    // zs::crypto.
    zs::crypto::init();
    const std::string filter = argc > 1 ? argv[1] : "";
    int ran = 0;
    for (const auto& c : cases()) {
        // A case-sensitive substring match: "sync:" runs each case with that text in its name.
        if (!filter.empty() && c.name.find(filter) == std::string::npos) continue;
        const int before = failures();
        try {
            // An Abort was already counted by REQUIRE, so its handler is empty. Another standard
            // exception counts as one failure under the case's name.
            c.body();
        } catch (const Abort&) {
        } catch (const std::exception& e) {
            report(c.name.c_str(), 0, std::string("exception: ") + e.what());
        }
        ++ran;
        std::cerr << (failures() == before ? "PASS " : "FAIL ") << c.name << "\n";
    }
    std::cerr << ran << " cases, " << failures() << " failed checks\n";
    // A filter that matches nothing also returns 1, so a mistyped name does not look like a pass.
    return failures() == 0 && ran > 0 ? 0 : 1;
}

struct Reply {
    int status = 0;  // 0: no answer
    Json json;       // the decoded body (discarded when not JSON)
    std::string raw;
    std::string contentType;
    // By value: callers index temporaries.
    Json operator[](const char* key) const {
        // An absent key, a null value and a body that is not an object all give null. Use
        // json.contains to tell an absent key from a null.
        return json.is_object() && json.contains(key) ? json.at(key) : Json();
    }
    std::string message() const {
        return json.is_object() && json.contains("message") && json["message"].is_string()
                   ? json["message"].get<std::string>()
                   : std::string();
    }
};

// The random part keeps runs side by side apart. The caller removes the folder.
inline std::string tempDir(const std::string& tag) {
    auto base = std::filesystem::temp_directory_path() /
                ("zs-" + tag + "-" + zs::crypto::newToken().substr(0, 10));
    std::filesystem::create_directories(base);
    return base.string();
}

// The database of one test server: a SQLite file in its folder or, when ZELVANT_TEST_POSTGRES
// names a throw-away PostgreSQL server ("postgresql://user@127.0.0.1:port"), a fresh database on
// it, dropped when the test is done. Every server test runs unchanged on either.
class TestDatabase {
public:
    explicit TestDatabase(const std::string& dir) {
        const char* server = std::getenv("ZELVANT_TEST_POSTGRES");
        // Unset and empty both choose SQLite and leave name_ empty, which isPostgres and the
        // destructor go by.
        if (!server || !*server) {
            uri_ = dir + "/db.sqlite";
            return;
        }
        server_ = server;
        name_ = "zt_" + zs::crypto::newToken().substr(0, 16);
        // The name goes into the SQL unquoted, where PostgreSQL folds it to lower case, while the
        // name in the URI is taken as written. Lower-casing it here makes both agree: "Ab-9"
        // becomes "ab_9".
        for (auto& c : name_)
            c = std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_';
        admin("CREATE DATABASE " + name_);
        uri_ = server_ + "/" + name_;
    }
    ~TestDatabase() {
        // FORCE ends connections that are still open, which would otherwise block the drop.
        if (!name_.empty()) admin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool isPostgres() const { return !name_.empty(); }
    const std::string& uri() const { return uri_; }  // what --db takes

private:
    void admin(const std::string& sql) const {
        // Connects to the "postgres" database, since a database cannot be dropped over a
        // connection to itself.
        PGconn* pg = PQconnectdb((server_ + "/postgres").c_str());
        PGresult* r = PQstatus(pg) == CONNECTION_OK ? PQexec(pg, sql.c_str()) : nullptr;
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        // Copied before PQfinish frees the connection and the message with it.
        const std::string error = PQerrorMessage(pg);
        PQclear(r);
        PQfinish(pg);
        if (!ok) std::cerr << "test database: " << sql << ": " << error << "\n";
        // A failed CREATE stops the test. A failed DROP is only printed, because it runs in a
        // destructor.
        if (!ok && sql.rfind("CREATE", 0) == 0) throw std::runtime_error("no test database");
    }
    std::string server_, name_, uri_;
};

// Holds the values from sign-up; a later password change or logout does not update it.
struct Account {
    std::string email, password, token;
    int64_t id = 0;
};

// An in-process server on 127.0.0.1 on a free port, with its own database and files.
class TestServer {
public:
    explicit TestServer(zs::ServerConfig config = {}) : dir_(tempDir("srv")) {
        // These three settings replace whatever the caller passed in.
        config.dataDir = dir_ + "/data";
        config.fastHashes = true;
        config.local = true;
        config_ = config;
        database_ = std::make_unique<TestDatabase>(dir_);
        storage_ = zs::openStorage(database_->uri());
        mailer_ = std::make_unique<zs::Mailer>(dir_ + "/outbox.jsonl", false);
        api_ = std::make_unique<zs::ApiServer>(*storage_, config, clock_, *mailer_);
        // Port 0 lets the system pick a free port. Binding before the thread starts means port_ is
        // known before a client is made.
        port_ = api_->bind("127.0.0.1", 0);
        if (port_ <= 0) throw std::runtime_error("cannot bind");
        thread_ = std::thread([this] { api_->listen(); });
        // Waits up to 200 times 5 ms, one second, for the listener, then goes on either way.
        for (int i = 0; i < 200 && !api_->isRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~TestServer() {
        // stop() ends listen() so that join() can return. The API goes before the storage it uses,
        // and the storage before its database is dropped.
        api_->stop();
        thread_.join();
        api_.reset();
        storage_.reset();
        database_.reset();
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    int port() const { return port_; }
    zs::Clock& clock() { return clock_; }
    zs::Storage& storage() { return *storage_; }
    const zs::ServerConfig& config() const { return config_; }
    const std::string& dir() const { return dir_; }
    const std::string& db() const { return database_->uri(); }  // what --db takes

    std::unique_ptr<httplib::Client> client() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port_);
        c->set_connection_timeout(5);
        c->set_read_timeout(30);
        return c;
    }

    static Reply toReply(const httplib::Result& r) {
        Reply out;
        // Without an HTTP answer, status stays 0 and json stays null.
        if (!r) return out;
        out.status = r->status;
        out.raw = r->body;
        out.contentType = r->get_header_value("Content-Type");
        out.json = Json::parse(r->body, nullptr, false);
        return out;
    }

    static httplib::Headers auth(const std::string& token) {
        httplib::Headers h{{"Accept", "application/json"}};
        // An empty token leaves the header out, which makes the request anonymous.
        if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
        return h;
    }

    // method: GET, POST, PUT, DELETE; body sent as JSON when not null.
    Reply call(const std::string& method, const std::string& path, const Json& body = nullptr,
               const std::string& token = "") const {
        auto c = client();
        const std::string url = "/api/v1/" + path;
        const auto h = auth(token);
        const std::string text = body.is_null() ? "" : body.dump();
        // GET drops the body, so a loop over mixed methods may pass one to each of them.
        if (method == "GET") return toReply(c->Get(url, h));
        if (method == "POST") return toReply(c->Post(url, h, text, "application/json"));
        if (method == "PUT") return toReply(c->Put(url, h, text, "application/json"));
        if (method == "DELETE") return toReply(c->Delete(url, h, text, "application/json"));
        // Any other method name is sent as PATCH.
        return toReply(c->Patch(url, h, text, "application/json"));
    }

    // Sends the text exactly as given, so tests can post broken JSON or a content type that does
    // not fit.
    Reply raw(const std::string& method, const std::string& path, const std::string& body,
              const std::string& contentType, const std::string& token = "") const {
        auto c = client();
        const std::string url = "/api/v1/" + path;
        const auto h = auth(token);
        if (method == "GET") return toReply(c->Get(url, h));
        if (method == "POST") return toReply(c->Post(url, h, body, contentType.c_str()));
        if (method == "PUT") return toReply(c->Put(url, h, body, contentType.c_str()));
        if (method == "DELETE") return toReply(c->Delete(url, h, body, contentType.c_str()));
        return toReply(c->Patch(url, h, body, contentType.c_str()));
    }

    Reply upload(const std::string& path, const httplib::MultipartFormDataItems& items,
                 const std::string& token) const {
        return toReply(client()->Post(("/api/v1/" + path).c_str(), auth(token), items));
    }

    // The last code mailed to the address for the purpose, or "".
    std::string lastCode(const std::string& email, const std::string& purpose) const {
        std::ifstream in(dir_ + "/outbox.jsonl");
        std::string line, code;
        while (std::getline(in, line)) {
            auto j = Json::parse(line, nullptr, false);
            // Later lines overwrite earlier ones, so the newest code wins. The address must match
            // the outbox text exactly, including case.
            if (j.is_object() && j["to"] == email && j["purpose"] == purpose) code = j["code"];
        }
        return code;
    }
    // Counts mails to all addresses and for all purposes, so tests compare it before and after a
    // step. No outbox file gives 0.
    int mailCount() const {
        std::ifstream in(dir_ + "/outbox.jsonl");
        std::string line;
        int n = 0;
        while (std::getline(in, line)) ++n;
        return n;
    }

    Reply registerUser(const std::string& email, const std::string& mobile,
                       const std::string& password = "password1") const {
        return call("POST", "auth/register",
                    Json{{"first_name", "سارا"},
                         {"last_name", "رحیمی"},
                         {"mobile", mobile},
                         {"email", email},
                         {"password", password},
                         {"locale", "fa"}});
    }

    // A registered, verified, signed-in account.
    Account account(const std::string& email, const std::string& mobile,
                    const std::string& password = "password1") const {
        // Each account on one server needs its own mobile and email, as taken ones are refused.
        // Failures throw, so the case ends at once.
        auto r = registerUser(email, mobile, password);
        if (r.status != 201) throw std::runtime_error("register failed: " + r.raw);
        auto v = call("POST", "auth/verify",
                      Json{{"email", email}, {"code", lastCode(email, "verify")}});
        if (v.status != 200) throw std::runtime_error("verify failed: " + v.raw);
        return {email, password, v["token"].get<std::string>(), v["user"]["id"].get<int64_t>()};
    }

private:
    // Declaration order matters: if the constructor throws, members are destroyed in reverse, so
    // the API still goes before mailer, storage and database.
    std::string dir_;
    zs::ServerConfig config_;
    zs::Clock clock_;
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<zs::Storage> storage_;
    std::unique_ptr<zs::Mailer> mailer_;
    std::unique_ptr<zs::ApiServer> api_;
    std::thread thread_;
    int port_ = 0;
};

inline Json wire(const std::string& uuid, const Json& payload, int64_t ms, bool deleted = false) {
    return Json{{"uuid", uuid}, {"payload", payload}, {"updated_ms", ms}, {"deleted", deleted}};
}

// The number fills the last twelve digits: uuidN(7) ends in 000000000007. Those digits start at
// index 24, where the concurrent sync test reads them back.
inline std::string uuidN(int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", n);
    return buf;
}

}  // namespace zt
