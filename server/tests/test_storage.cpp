// The storage backends behind one set of operations: the same cases on SQLite and, when the
// tests are given a server (ZELVANT_TEST_POSTGRES), on PostgreSQL; and what the server relies on
// from a backend when requests race: one winner, no lost count.
#include <libpq-fe.h>

#include <barrier>

#include "admin.h"
#include "harness.h"
#include "postgres_storage.h"

using namespace zt;

namespace {

// A backend on its own throw-away database, with one user.
struct Fixture {
    std::string dir = tempDir("store");
    std::unique_ptr<TestDatabase> db = std::make_unique<TestDatabase>(dir);
    std::unique_ptr<zs::Storage> store = zs::openStorage(db->uri());
    int64_t user = 0;

    Fixture() {
        zs::User u;
        u.email = "s@example.com";
        u.mobile = "09120000009";
        u.firstName = u.lastName = "s";
        u.passwordHash = "x";
        store->transaction([&] { user = store->insertUser(u); });
    }
    ~Fixture() {
        store.reset();
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// One SQL statement straight on the test database (PostgreSQL only).
bool psql(const std::string& uri, const std::string& sql) {
    PGconn* pg = PQconnectdb(uri.c_str());
    PGresult* r = PQexec(pg, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) std::cerr << PQerrorMessage(pg);
    PQclear(r);
    PQfinish(pg);
    return ok;
}

}  // namespace

TEST_CASE("storage: a whole push in one call stores exactly the newer records") {
    Fixture f;
    auto& s = *f.store;
    const std::string a = uuidN(1), b = uuidN(2), c = uuidN(3), d = uuidN(4), e = uuidN(5);
    s.transaction([&] {
        s.putRecord(f.user, {"tasks", a, R"({"v":"a0"})", 100, false, 1});
        s.putRecord(f.user, {"tasks", b, R"({"v":"b0"})", 100, false, 2});
        s.setSyncSeq(f.user, 2);
    });
    struct Row {
        const char* collection;
        std::string uuid;
        std::string payload;
        int64_t ms;
        bool deleted;
        bool stored;  // expected
        const char* why;
    };
    // Payloads carry what an array literal or a statement would trip over.
    const std::vector<Row> rows = {
        {"tasks", a, R"({"v":"older"})", 99, false, false, "older than the stored copy"},
        {"tasks", b, R"({"v":"equal"})", 100, true, false, "equal stamp: the stored copy stays"},
        {"tasks", c, R"({"t":"a\"b\\c,{x}","n":null})", 1, false, true, "new, quotes and braces"},
        {"notes", c, R"({"t":"یادداشت ۱۲"})", 1, false, true, "same uuid, other collection"},
        {"tasks", d, R"({"v":"d5"})", 5, false, false, "a later copy in the push is newer"},
        {"tasks", d, R"({"v":"d7"})", 7, true, true, "the newest copy of the push"},
        {"tasks", e, "NULL", 3, false, true, "first of two equal copies"},
        {"tasks", e, R"({})", 3, false, false, "second of two equal copies"},
        {"tasks", a, "{}", 101, true, true, "newer tombstone"},
    };
    std::vector<zs::SyncRecord> batch;
    int64_t seq = 2;
    for (const auto& r : rows)
        batch.push_back({r.collection, r.uuid, r.payload, r.ms, r.deleted, ++seq});
    std::vector<bool> stored;
    s.transaction([&] { stored = s.putRecordsIfNewer(f.user, batch); });
    REQUIRE(stored.size() == rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (stored[i] != rows[i].stored)
            report(__FILE__, __LINE__, std::string("stored: ") + rows[i].why);
    }
    // What is stored afterwards is each key's winner, byte for byte, with the winner's seq.
    s.transaction([&] {
        auto check = [&](const char* collection, const std::string& uuid,
                         const std::string& payload, int64_t ms, bool deleted, int64_t rowSeq) {
            auto r = s.record(f.user, collection, uuid);
            REQUIRE(r.has_value());
            CHECK_EQ(r->payloadJson, payload);
            CHECK_EQ(r->updatedMs, ms);
            CHECK_EQ(r->deleted, deleted);
            CHECK_EQ(r->seq, rowSeq);
        };
        check("tasks", a, "{}", 101, true, 11);
        check("tasks", b, R"({"v":"b0"})", 100, false, 2);
        check("tasks", c, R"({"t":"a\"b\\c,{x}","n":null})", 1, false, 5);
        check("notes", c, R"({"t":"یادداشت ۱۲"})", 1, false, 6);
        check("tasks", d, R"({"v":"d7"})", 7, true, 8);
        check("tasks", e, "NULL", 3, false, 9);
        // The pull sees the same rows in seq order.
        const auto changes = s.changesAfter(f.user, 2, 0, 0, 100);
        std::vector<int64_t> seqs;
        for (const auto& r : changes) seqs.push_back(r.seq);
        CHECK(seqs == (std::vector<int64_t>{5, 6, 8, 9, 11}));
    });
    // An empty push is no statement at all.
    s.transaction([&] { CHECK(s.putRecordsIfNewer(f.user, {}).empty()); });
}

TEST_CASE("storage: limit entries and the mail outbox") {
    Fixture f;
    auto& s = *f.store;
    s.transaction([&] {
        CHECK(!s.limitEntry("login", "a\nb").has_value());
        s.putLimitEntry("login", "a\nb", {10, 20, 3});
        s.putLimitEntry("login", "old", {1, 2, 1});
        s.putLimitEntry("mail", "old", {1, 2, 1});
    });
    s.transaction([&] {
        auto e = s.limitEntry("login", "a\nb");
        REQUIRE(e.has_value());
        CHECK_EQ(e->first, 10);
        CHECK_EQ(e->last, 20);
        CHECK_EQ(e->count, 3);
        s.putLimitEntry("login", "a\nb", {10, 30, 4});
        CHECK_EQ(s.limitEntry("login", "a\nb")->count, 4);
        s.pruneLimitEntries("login", 10);  // only "login" entries before 10 go
        CHECK(!s.limitEntry("login", "old").has_value());
        CHECK(s.limitEntry("mail", "old").has_value());
        s.deleteLimitEntry("login", "a\nb");
        CHECK(!s.limitEntry("login", "a\nb").has_value());
    });
    const int64_t day = 24LL * 3600 * 1000;
    s.transaction([&] {
        s.queueMail({0, "2026-01-01T00:00:00Z", "old@example.com", "verify", "111111", 5 * day});
        s.queueMail({0, "2026-01-02T00:00:00Z", "a@example.com", "reset", "222222", 6 * day + 1});
        s.queueMail({0, "2026-01-02T00:00:01Z", "b@example.com", "login", "333333", 6 * day + 2});
    });
    std::vector<zs::Mail> first, rest;
    s.transaction([&] { first = s.takeMails(1); });
    s.transaction([&] { rest = s.takeMails(10); });
    // The mail of a day before the latest was dropped when it came; the rest in order, once.
    REQUIRE(first.size() == 1);
    CHECK_EQ(first[0].to, std::string("a@example.com"));
    CHECK_EQ(first[0].code, std::string("222222"));
    REQUIRE(rest.size() == 1);
    CHECK_EQ(rest[0].purpose, std::string("login"));
    s.transaction([&] { CHECK(s.takeMails(10).empty()); });
}

TEST_CASE("storage: calls outside a transaction are refused") {
    Fixture f;
    if (!f.db->isPostgres()) return;  // SQLite's single connection cannot tell them apart
    bool refused = false;
    try {
        f.store->userById(f.user);
    } catch (const std::logic_error&) {
        refused = true;
    }
    CHECK(refused);
    // A transaction that throws leaves nothing behind, and the connection serves the next one.
    try {
        f.store->transaction([&] {
            f.store->setSetting("k", "v");
            throw std::runtime_error("boom");
        });
    } catch (const std::runtime_error&) {
    }
    f.store->transaction([&] { CHECK(!f.store->setting("k").has_value()); });
}

TEST_CASE("storage: PostgreSQL schema is versioned and migrated by the server") {
    const auto dir = tempDir("migrate");
    TestDatabase db(dir);
    if (!db.isPostgres()) return;
    { zs::PostgresStorage first(db.uri()); }
    // A database of the first version (before limits and the outbox) is brought up to date.
    REQUIRE(psql(db.uri(), "DROP TABLE limits, outbox; UPDATE schema_version SET version = 1"));
    {
        zs::PostgresStorage again(db.uri());
        again.transaction([&] {
            again.putLimitEntry("login", "k", {1, 2, 3});
            CHECK_EQ(again.limitEntry("login", "k")->count, 3);
        });
    }
    // Two processes starting together migrate once (the other waits and finds nothing to do).
    REQUIRE(psql(db.uri(), "DROP TABLE limits, outbox; UPDATE schema_version SET version = 1"));
    {
        std::vector<std::thread> starts;
        std::atomic<int> failed{0};
        for (int i = 0; i < 4; ++i)
            starts.emplace_back([&] {
                try {
                    zs::PostgresStorage s(db.uri(), 1);
                } catch (const std::exception& e) {
                    std::cerr << e.what() << "\n";
                    ++failed;
                }
            });
        for (auto& t : starts) t.join();
        CHECK_EQ(failed.load(), 0);
    }
    // A database written by a newer server is refused, not guessed at.
    REQUIRE(psql(db.uri(), "UPDATE schema_version SET version = 99"));
    std::string error;
    try {
        zs::PostgresStorage newer(db.uri());
    } catch (const std::exception& e) {
        error = e.what();
    }
    CHECK(error.find("schema version 99") != std::string::npos);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_CASE("races: one registration wins, the others hear the address is taken") {
    TestServer s;
    constexpr int kClients = 8;
    std::vector<int> statuses(kClients);
    std::barrier start(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            start.arrive_and_wait();
            statuses[i] =
                s.registerUser("race@example.com", "0912000001" + std::to_string(i)).status;
        });
    for (auto& t : clients) t.join();
    CHECK_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
    CHECK_EQ(std::count(statuses.begin(), statuses.end(), 422), kClients - 1);
}

TEST_CASE("races: wrong codes typed at once all count against the code") {
    TestServer s;
    REQUIRE(s.registerUser("c@example.com", "09120000011").status == 201);
    const auto code = s.lastCode("c@example.com", "verify");
    const auto wrong = code == "000000" ? std::string("111111") : std::string("000000");
    // More guesses than the code allows, all at the same moment: none may count from the same
    // attempt, or the right code would still work afterwards.
    constexpr int kGuesses = 8;
    std::barrier start(kGuesses);
    std::vector<std::thread> guesses;
    for (int i = 0; i < kGuesses; ++i)
        guesses.emplace_back([&] {
            start.arrive_and_wait();
            s.call("POST", "auth/verify", Json{{"email", "c@example.com"}, {"code", wrong}});
        });
    for (auto& t : guesses) t.join();
    auto late = s.call("POST", "auth/verify", Json{{"email", "c@example.com"}, {"code", code}});
    CHECK_EQ(late.status, 422);
    CHECK_EQ(late.message(), std::string("invalid_code"));
}

TEST_CASE("races: uploads at once never pass the account's storage limit") {
    TestServer s;
    auto a = s.account("q@example.com", "09120000012");
    REQUIRE(zs::runAdmin({"--db", s.db(), "storage-limit", "--email", a.email, "--bytes",
                          "3000"}) == 0);
    constexpr int kUploads = 8;
    std::vector<int> statuses(kUploads);
    std::barrier start(kUploads);
    std::vector<std::thread> uploads;
    for (int i = 0; i < kUploads; ++i)
        uploads.emplace_back([&, i] {
            start.arrive_and_wait();
            statuses[i] = s.upload("attachments",
                                   {{"uuid", uuidN(100 + i), "", ""},
                                    {"owner_uuid", uuidN(99), "", ""},
                                    {"file", std::string(1000, 'x'), "f.txt", "text/plain"}},
                                   a.token)
                              .status;
        });
    for (auto& t : uploads) t.join();
    CHECK_EQ(std::count(statuses.begin(), statuses.end(), 201), 3);
    CHECK_EQ(s.call("GET", "attachments", nullptr, a.token)["used"], Json(3000));
}

int main(int argc, char** argv) {
    zs::setLogSink([](const std::string&) {});
    return zt::runAll(argc, argv);
}
