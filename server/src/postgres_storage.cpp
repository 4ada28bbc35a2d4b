/*
 * Keeps the server's data in PostgreSQL through libpq, over a bounded pool of connections shared
 * by the process's threads. transaction() borrows a connection, notes it in the thread-local list
 * `bound`, runs the caller's body and commits. The data methods reach that connection through
 * query() and current(), which throw when no transaction is open. A body that loses a race is
 * rolled back and run again, so it must be repeatable. Several reads take a lock first, so that a
 * decision and the write that follows it stay together across processes.
 */
#include "postgres_storage.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <random>
#include <thread>
#include <unordered_map>

namespace zs {

namespace {

constexpr int kAttempts = 5;  // runs of a transaction that keeps losing races
// How long acquire() waits for a connection before it gives up with a PgError.
constexpr auto kPoolWait = std::chrono::seconds(30);

// libpq ends its messages with a newline, which is trimmed because the text becomes part of an
// exception message. A null handle means libpq could not allocate the connection object.
std::string errorText(PGconn* pg) {
    std::string text = pg ? PQerrorMessage(pg) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// A failed statement as the exception the routes expect: the database server's disk full
// (53100) as StorageFull, anything else as PgError.
[[noreturn]] void raiseFailure(const std::string& message, const std::string& state) {
    if (state == "53100") throw StorageFull(message);
    throw PgError(message, state);
}

// Serialisation failure, deadlock, unique key taken by a transaction that committed meanwhile:
// running the transaction again sees the winner's rows and decides anew.
bool worthRetrying(const std::string& state) {
    // A unique key that is still taken on every run fails all kAttempts times, and the last
    // PgError then reaches the caller with state 23505.
    return state == "40001" || state == "40P01" || state == "23505";
}

// Element of a PostgreSQL array literal: quoted, with quotes and backslashes escaped.
void appendArrayText(std::string& out, const std::string& value) {
    // The list starts as "{", so a size of 1 means no element yet and no comma. Every element is
    // quoted, which keeps commas, braces, empty text and the word NULL literal: a"b is written as
    // "a\"b".
    out += out.size() > 1 ? ",\"" : "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

}  // namespace

// One connection with its prepared statements, keyed by the statement's text (all are literals).
struct PostgresStorage::Conn {
    // Owned: the destructor closes it, so a Conn is handled through unique_ptr and not copied.
    PGconn* pg = nullptr;
    // The key is the pointer, not the characters. Statement text must therefore live as long as
    // the program; the address of a freed string could later match a different statement.
    std::unordered_map<const char*, std::string> prepared;
    ~Conn() {
        if (pg) PQfinish(pg);
    }
    // Reads the state libpq remembers, without asking the server. A connection dropped by the
    // server still looks healthy until a call on it has failed.
    bool healthy() const { return pg && PQstatus(pg) == CONNECTION_OK; }
    // Runs text without parameters, and more than one statement at once, which the migrations
    // need. Only for SQL built from constants and numbers made in this file; values from callers
    // go through Query.
    void exec(const char* sql) {
        PGresult* r = PQexec(pg, sql);
        const auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
            // Copied before PQclear, because the field points into the result.
            const std::string code = state ? state : "";
            PQclear(r);
            raiseFailure("postgresql: " + errorText(pg), code);
        }
        PQclear(r);
    }
};

// Owns one libpq result and reads its cells as text. The column numbers follow the SELECT or
// RETURNING list of the statement, so a change to one must be made in the other.
class PostgresStorage::Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    // The source is left with null, which PQclear accepts, so the result is freed once.
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    int rows() const { return PQntuples(r_); }
    bool isNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
    // A NULL cell reads as empty text here, as 0 in i() and as false in b(). Columns that may be
    // NULL need ot() or oi() to keep the difference.
    std::string t(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col),
                           static_cast<size_t>(PQgetlength(r_, row, col)));
    }
    int64_t i(int row, int col) const {
        return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10);
    }
    // In text format a boolean arrives as "t" or "f".
    bool b(int row, int col) const { return PQgetvalue(r_, row, col)[0] == 't'; }
    std::optional<std::string> ot(int row, int col) const {
        if (isNull(row, col)) return std::nullopt;
        return t(row, col);
    }
    std::optional<int64_t> oi(int row, int col) const {
        if (isNull(row, col)) return std::nullopt;
        return i(row, col);
    }
    // Rows changed by an INSERT, UPDATE or DELETE.
    int64_t changed() const { return std::strtoll(PQcmdTuples(r_), nullptr, 10); }
    PGresult* raw() const { return r_; }

private:
    PGresult* r_;
};

// A prepared statement with its parameters, all sent as text ($1, $2, … in binding order).
class PostgresStorage::Query {
public:
    // Keeps a reference to the connection, so a Query must be run inside the transaction it was
    // made in.
    Query(Conn& conn, const char* sql) : conn_(conn), sql_(sql) {}

    Query& bind(int64_t v) { return add(std::to_string(v)); }
    Query& bind(const std::string& v) { return add(v); }
    Query& bind(const std::optional<std::string>& v) { return v ? add(*v) : addNull(); }
    Query& bind(const std::optional<int64_t>& v) { return v ? bind(*v) : addNull(); }
    // Booleans have their own name because bind(bool) would quietly pick the int64_t overload.
    Query& flag(bool v) { return add(v ? "t" : "f"); }

    // Prepares the statement on its first use on this connection and reuses it afterwards. The
    // parameter types are left to the server, which infers them from the SQL; that is how the text
    // "42" becomes a BIGINT.
    Result run() {
        auto it = conn_.prepared.find(sql_);
        if (it == conn_.prepared.end()) {
            // Names count up with the map, s0, s1 and so on. They stay unique because nothing is
            // ever removed from it.
            std::string name = "s" + std::to_string(conn_.prepared.size());
            check(Result(PQprepare(conn_.pg, name.c_str(), sql_, 0, nullptr)));
            it = conn_.prepared.emplace(sql_, std::move(name)).first;
        }
        std::vector<const char*> values;
        std::vector<int> lengths;
        values.reserve(values_.size());
        for (size_t k = 0; k < values_.size(); ++k) {
            // The pointers lead into values_, which must not change until the call below has
            // returned. A null pointer is what sends SQL NULL; the empty string beside it in
            // values_ is only a placeholder.
            values.push_back(nulls_[k] ? nullptr : values_[k].c_str());
            lengths.push_back(static_cast<int>(values_[k].size()));
        }
        Result r(PQexecPrepared(conn_.pg, it->second.c_str(), static_cast<int>(values.size()),
                                values.data(), lengths.data(), nullptr, 0));
        check(r);
        return r;
    }

private:
    Query& add(std::string v) {
        values_.push_back(std::move(v));
        nulls_.push_back(false);
        return *this;
    }
    // Adds to both vectors, since run() reads them by the same index.
    Query& addNull() {
        values_.emplace_back();
        nulls_.push_back(true);
        return *this;
    }
    // Commands without rows answer COMMAND_OK, queries TUPLES_OK; both are success.
    void check(const Result& r) const {
        // A null result counts as a fatal error in libpq, so running out of memory also ends in
        // raiseFailure.
        const auto status = PQresultStatus(r.raw());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        const char* state = r.raw() ? PQresultErrorField(r.raw(), PG_DIAG_SQLSTATE) : nullptr;
        raiseFailure("postgresql: " + errorText(conn_.pg), state ? state : "");
    }

    Conn& conn_;
    const char* sql_;
    std::vector<std::string> values_;
    std::vector<bool> nulls_;
};

namespace {

// The calling thread's connections: which storage, which connection, how deeply nested in
// transactions (0: a user hold's connection between its transactions). A deque: entries keep
// their address while others are added.
struct Bound {
    const PostgresStorage* owner;
    PostgresStorage::Conn* conn;
    int depth;
};
// Per thread, so a transaction opened on one thread is invisible to another: work handed to a
// second thread must open its own.
thread_local std::deque<Bound> bound;

// Returns the first match, which is enough because a thread has at most one entry for each
// storage.
Bound* boundTo(const PostgresStorage* owner) {
    for (auto& b : bound)
        if (b.owner == owner) return &b;
    return nullptr;
}

// Each entry brings the schema from the version before it to its own; never edit a released
// entry, add a new one.
const std::vector<const char*> kMigrations = {
    R"sql(
CREATE TABLE users (
  id BIGSERIAL PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  mobile TEXT NOT NULL UNIQUE,
  first_name TEXT NOT NULL, last_name TEXT NOT NULL, locale TEXT NOT NULL,
  job_title TEXT, two_factor BOOLEAN NOT NULL DEFAULT false,
  bank_holder_name TEXT, bank_name TEXT, bank_card_number TEXT, bank_sheba TEXT,
  password_hash TEXT NOT NULL, verified BOOLEAN NOT NULL DEFAULT false,
  disabled BOOLEAN NOT NULL DEFAULT false, disabled_reason TEXT NOT NULL DEFAULT '',
  storage_limit BIGINT, sync_seq BIGINT NOT NULL DEFAULT 0, created_ms BIGINT NOT NULL);
CREATE TABLE tokens (
  hash TEXT PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_ms BIGINT NOT NULL, last_used_ms BIGINT NOT NULL);
CREATE INDEX tokens_user ON tokens(user_id);
CREATE TABLE codes (
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  purpose TEXT NOT NULL, code_hash TEXT NOT NULL, created_ms BIGINT NOT NULL,
  expires_ms BIGINT NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, purpose));
CREATE TABLE code_failures (
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  day BIGINT NOT NULL, count INTEGER NOT NULL,
  PRIMARY KEY (user_id, day));
CREATE TABLE records (
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  collection TEXT NOT NULL, uuid TEXT NOT NULL, payload TEXT NOT NULL,
  updated_ms BIGINT NOT NULL, deleted BOOLEAN NOT NULL, seq BIGINT NOT NULL,
  PRIMARY KEY (user_id, collection, uuid));
CREATE UNIQUE INDEX records_seq ON records(user_id, seq);
CREATE TABLE attachments (
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  uuid TEXT NOT NULL, owner_uuid TEXT NOT NULL, name TEXT NOT NULL, mime TEXT NOT NULL,
  size BIGINT NOT NULL, created_ms BIGINT NOT NULL,
  PRIMARY KEY (user_id, uuid));
CREATE TABLE tickets (
  id BIGSERIAL PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  subject TEXT NOT NULL, category TEXT NOT NULL, priority TEXT NOT NULL, status TEXT NOT NULL,
  created_ms BIGINT NOT NULL, last_message_ms BIGINT NOT NULL);
CREATE INDEX tickets_user ON tickets(user_id);
CREATE TABLE ticket_messages (
  id BIGSERIAL PRIMARY KEY,
  ticket_id BIGINT NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  from_admin BOOLEAN NOT NULL, body TEXT NOT NULL, created_ms BIGINT NOT NULL,
  read_by_user BOOLEAN NOT NULL);
CREATE INDEX ticket_messages_ticket ON ticket_messages(ticket_id);
CREATE TABLE ticket_attachments (
  id BIGSERIAL PRIMARY KEY,
  message_id BIGINT NOT NULL REFERENCES ticket_messages(id) ON DELETE CASCADE,
  ticket_id BIGINT NOT NULL, name TEXT NOT NULL, mime TEXT NOT NULL, size BIGINT NOT NULL,
  stored_name TEXT NOT NULL);
CREATE INDEX ticket_attachments_message ON ticket_attachments(message_id);
CREATE INDEX ticket_attachments_ticket ON ticket_attachments(ticket_id);
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql",
    R"sql(
CREATE TABLE limits (
  kind TEXT NOT NULL, key TEXT NOT NULL,
  first_ms BIGINT NOT NULL, last_ms BIGINT NOT NULL, count INTEGER NOT NULL,
  PRIMARY KEY (kind, key));
CREATE INDEX limits_last ON limits(kind, last_ms);
CREATE TABLE outbox (
  id BIGSERIAL PRIMARY KEY, at TEXT NOT NULL, to_address TEXT NOT NULL, purpose TEXT NOT NULL,
  code TEXT NOT NULL, created_ms BIGINT NOT NULL);
CREATE INDEX outbox_created ON outbox(created_ms);
)sql",
};

}  // namespace

// The version is the number of entries: with two migrations a current database says 2.
int PostgresStorage::schemaVersion() {
    return static_cast<int>(kMigrations.size());
}

// A pool size below 1 is raised to 1, or acquire() could never hand out a connection. Migration
// runs here, so a failure to connect or migrate means no storage object exists.
PostgresStorage::PostgresStorage(const std::string& uri, int poolSize)
    : uri_(uri), poolSize_(std::max(1, poolSize)) {
    migrate();
}

// Defaulted in this file because destroying the pooled connections needs the full definition of
// Conn.
PostgresStorage::~PostgresStorage() = default;

std::unique_ptr<PostgresStorage::Conn> PostgresStorage::connect() {
    auto conn = std::make_unique<Conn>();
    conn->pg = PQconnectdb(uri_.c_str());
    // libpq returns a handle even when connecting fails; the unique_ptr closes it as the exception
    // leaves.
    if (!conn->healthy())
        throw PgError("cannot connect to the database: " + errorText(conn->pg), "");
    // Quiet: notices (such as "relation already exists, skipping") would go to stderr.
    PQsetNoticeProcessor(
        conn->pg, [](void*, const char*) {}, nullptr);
    conn->exec("SET TIME ZONE 'UTC'");
    return conn;
}

// Hands out an idle connection or opens a new one while fewer than poolSize_ exist. open_ counts
// the lent and idle ones together: with a pool of 10 and all lent, an eleventh caller waits until
// one comes back or kPoolWait has passed.
std::unique_ptr<PostgresStorage::Conn> PostgresStorage::acquire() {
    {
        std::unique_lock lock(poolMutex_);
        if (!poolFree_.wait_for(lock, kPoolWait,
                                [&] { return !idle_.empty() || open_ < poolSize_; }))
            throw PgError("no database connection free", "");
        if (!idle_.empty()) {
            // The connection returned last is taken first, and it already carries its prepared
            // statements.
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            return conn;
        }
        // The slot is claimed under the lock but the connection is opened after it is released, so
        // a slow connect does not hold up threads that return or take other connections.
        ++open_;
    }
    try {
        return connect();
    } catch (...) {
        std::lock_guard lock(poolMutex_);
        // Gives the claimed slot back and wakes a waiter; otherwise each failed connect would
        // shrink the pool for good.
        --open_;
        poolFree_.notify_one();
        throw;
    }
}

// Takes back a connection from transaction() or a user hold. One still inside a transaction, say
// after a failed ROLLBACK, is closed as well, since its next user would inherit that state.
void PostgresStorage::release(std::unique_ptr<Conn> conn) {
    std::lock_guard lock(poolMutex_);
    // A connection that failed (server restart, network) is dropped; the next use opens a new one.
    if (conn && conn->healthy() && PQtransactionStatus(conn->pg) == PQTRANS_IDLE)
        idle_.push_back(std::move(conn));
    else
        --open_;
    // Either branch makes room for one waiter: an idle connection or a free slot.
    poolFree_.notify_one();
}

// Depth 0 means the thread has a user hold but no transaction. That is refused too, because
// statements would then commit one by one.
PostgresStorage::Conn& PostgresStorage::current() {
    Bound* b = boundTo(this);
    if (!b || b->depth == 0) throw std::logic_error("storage call outside a transaction");
    return *b->conn;
}

// The text must be a literal, as the prepared statements are found by its address.
PostgresStorage::Query PostgresStorage::query(const char* sql) {
    return Query(current(), sql);
}

// Runs `body` between BEGIN and COMMIT, up to kAttempts times. Whatever the body changes outside
// the database must be set afresh on each run, or a retry would add to leftovers of the failed
// one. Any exception undoes the writes and goes on to the caller unless it is worth a retry.
void PostgresStorage::transaction(const std::function<void()>& body) {
    Bound* held = boundTo(this);
    if (held && held->depth > 0) {  // nested: part of the outer transaction
        // There is no savepoint: if the outer body catches an exception from the inner one, the
        // inner writes made so far are still part of the outer transaction.
        ++held->depth;
        // Lowers the depth on an exception as well as on a normal return.
        struct Leave {
            Bound* b;
            ~Leave() { --b->depth; }
        } leave{held};
        body();
        return;
    }
    // Seeded separately for each thread, so that transactions which collided are unlikely to wake
    // at the same moment.
    thread_local std::minstd_rand jitter{std::random_device{}()};
    for (int attempt = 1;; ++attempt) {
        // Within a user hold its connection serves; otherwise one from the pool.
        std::unique_ptr<Conn> own = held ? nullptr : acquire();
        // acquire() stands before the try block, so a full pool or a refused connection goes
        // straight to the caller and is not retried.
        Conn* conn = held ? held->conn : own.get();
        bool begun = false;
        // Removes the thread's binding before the connection returns to the pool, since Bound
        // holds a plain pointer to it. Under a user hold the entry stays and only its depth goes
        // back to 0.
        auto leave = [&] {
            if (begun) {
                if (held)
                    held->depth = 0;
                else
                    bound.pop_back();
            }
            if (own) release(std::move(own));
        };
        try {
            conn->exec("BEGIN");
            // Set only after BEGIN has succeeded; leave() and the rollbacks use it to know whether
            // there is anything to undo.
            begun = true;
            if (held)
                held->depth = 1;
            else
                bound.push_back({this, conn, 1});
            body();
            conn->exec("COMMIT");
            leave();
            return;
        } catch (const PgError& e) {
            // Calls PQexec directly because Conn::exec would throw on failure and hide the error
            // being handled.
            if (begun && conn->healthy()) PQclear(PQexec(conn->pg, "ROLLBACK"));
            // Nothing ran on a connection that had gone stale: a fresh one may serve.
            const bool stale = !begun && !conn->healthy() && !held;
            // The connection goes back before the pause, so other threads can use it meanwhile. A
            // stale one is dropped by release(), and the next run gets another.
            leave();
            // A connection lost after BEGIN is not retried: if it broke during COMMIT, the changes
            // may already be stored. Under a user hold a stale connection is not replaced either,
            // because the lock was tied to it.
            if (attempt >= kAttempts || !(stale || worthRetrying(e.sqlState))) throw;
            // The upper bound grows with the attempt: 1 to 5 ms after the first, 1 to 20 ms after
            // the fourth.
            std::this_thread::sleep_for(std::chrono::milliseconds(jitter() % (5 * attempt) + 1));
        } catch (...) {
            // Catches what the body throws for its own reasons, such as an HttpError: the writes
            // are undone and the same exception goes on.
            if (begun && conn->healthy()) PQclear(PQexec(conn->pg, "ROLLBACK"));
            leave();
            throw;
        }
    }
}

namespace {

// A session advisory lock on the user (key space 91, apart from the one-key locks of the
// migration and the limits), on a connection the thread keeps until the hold goes.
class PgUserHold final : public UserHold {
public:
    // The hold must be destroyed on the thread that made it, as `bound` is thread-local. The
    // remainder fits the id into the lock's 32-bit key; ids 5 and 2147483652 share a key, which
    // merely makes those two users wait for each other.
    PgUserHold(PostgresStorage& store, std::unique_ptr<PostgresStorage::Conn> conn, int64_t userId,
               std::function<void(std::unique_ptr<PostgresStorage::Conn>)> release)
        : store_(store),
          conn_(std::move(conn)),
          key_(std::to_string(userId % 2147483647)),
          release_(std::move(release)) {
        // Waits here until the lock is free. The connection is bound only afterwards, with depth
        // 0, so that later transactions on this thread use it.
        lock("SELECT pg_advisory_lock(91, ");
        bound.push_back({&store_, conn_.get(), 0});
    }
    ~PgUserHold() override {
        // Unbound first, so no later storage call on this thread can reach a connection that is
        // about to be returned.
        for (auto it = bound.begin(); it != bound.end(); ++it)
            if (it->owner == &store_) {
                bound.erase(it);
                break;
            }
        try {
            // A session lock outlives transactions, so it must be released by hand before the
            // connection goes back to the pool, or it would stay taken while the connection sits
            // idle.
            lock("SELECT pg_advisory_unlock(91, ");
        } catch (...) {  // a broken connection has let the lock go with it
        }
        release_(std::move(conn_));
    }

private:
    // Uses exec and not Query because the text differs by user, while prepared statements are kept
    // by the address of fixed text.
    void lock(const char* call) { conn_->exec((call + key_ + ")").c_str()); }

    PostgresStorage& store_;
    std::unique_ptr<PostgresStorage::Conn> conn_;
    std::string key_;
    std::function<void(std::unique_ptr<PostgresStorage::Conn>)> release_;
};

}  // namespace

// Take the hold first and open transactions inside it. Refusing the reverse keeps one entry per
// storage in `bound` and stops a thread from waiting for a second pooled connection while it keeps
// the first.
std::unique_ptr<UserHold> PostgresStorage::holdUser(int64_t userId) {
    if (boundTo(this)) throw std::logic_error("a user hold inside a transaction or another hold");
    return std::make_unique<PgUserHold>(*this, acquire(), userId,
                                        [this](std::unique_ptr<Conn> c) { release(std::move(c)); });
}

// Uses a connection of its own, outside the pool and its count, closed on return. All steps and
// the version number are one transaction, so a failing step leaves the old schema with its old
// version.
void PostgresStorage::migrate() {
    auto conn = connect();
    conn->exec("BEGIN");
    try {
        // One process migrates at a time; the others wait here and then find nothing to do.
        conn->exec("SELECT pg_advisory_xact_lock(7301582226)");
        conn->exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        PGresult* r = PQexec(conn->pg, "SELECT version FROM schema_version");
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            throw PgError("postgresql: " + errorText(conn->pg), "");
        }
        // No row means a new database, version 0. `empty` is kept apart because the version row
        // must then be inserted, not updated.
        const int have = PQntuples(r) > 0 ? std::atoi(PQgetvalue(r, 0, 0)) : 0;
        const bool empty = PQntuples(r) == 0;
        PQclear(r);
        // A newer schema may hold tables this code does not know, so the server refuses to start
        // on it.
        if (have > schemaVersion())
            throw std::runtime_error("the database has schema version " + std::to_string(have) +
                                     ", newer than this server's " +
                                     std::to_string(schemaVersion()) + ": update the server");
        // Entry v leads from version v to v + 1: a database at version 1 of 2 runs only
        // kMigrations[1].
        for (int v = have; v < schemaVersion(); ++v) conn->exec(kMigrations[v]);
        if (empty)
            conn->exec(
                ("INSERT INTO schema_version VALUES (" + std::to_string(schemaVersion()) + ")")
                    .c_str());
        else if (have != schemaVersion())
            conn->exec(
                ("UPDATE schema_version SET version = " + std::to_string(schemaVersion())).c_str());
        conn->exec("COMMIT");
    } catch (...) {
        PQclear(PQexec(conn->pg, "ROLLBACK"));
        throw;
    }
}

// ---- users --------------------------------------------------------------------------------

#define PG_USER_SELECT(where)                                                              \
    "SELECT id, email, mobile, first_name, last_name, locale, job_title, two_factor, "     \
    "bank_holder_name, bank_name, bank_card_number, bank_sheba, password_hash, verified, " \
    "disabled, disabled_reason, storage_limit, created_ms FROM users WHERE " where

// The indexes follow the column order of PG_USER_SELECT, 0 for id to 17 for created_ms. A new
// column is best added at the end of both. Only the first row is read, as the lookups go by unique
// columns.
static std::optional<User> readUser(const PostgresStorage::Result& r) {
    if (r.rows() == 0) return std::nullopt;
    User u;
    u.id = r.i(0, 0);
    u.email = r.t(0, 1);
    u.mobile = r.t(0, 2);
    u.firstName = r.t(0, 3);
    u.lastName = r.t(0, 4);
    u.locale = r.t(0, 5);
    u.jobTitle = r.ot(0, 6);
    u.twoFactorEnabled = r.b(0, 7);
    u.bankHolderName = r.ot(0, 8);
    u.bankName = r.ot(0, 9);
    u.bankCardNumber = r.ot(0, 10);
    u.bankSheba = r.ot(0, 11);
    u.passwordHash = r.t(0, 12);
    u.verified = r.b(0, 13);
    u.disabled = r.b(0, 14);
    u.disabledReason = r.t(0, 15);
    u.storageLimit = r.oi(0, 16);
    u.createdMs = r.i(0, 17);
    return u;
}

// The macro joins string literals, so each lookup still has one fixed text that can be prepared
// once.
std::optional<User> PostgresStorage::userById(int64_t id) {
    return readUser(query(PG_USER_SELECT("id = $1")).bind(id).run());
}

std::optional<User> PostgresStorage::userByEmail(const std::string& email) {
    return readUser(query(PG_USER_SELECT("email = $1")).bind(email).run());
}

std::optional<User> PostgresStorage::userByMobile(const std::string& mobile) {
    return readUser(query(PG_USER_SELECT("mobile = $1")).bind(mobile).run());
}

// The id in `u` is ignored and the one the database assigned is returned. An e-mail or mobile
// already in use fails with 23505, and transaction() then runs the body again, so a check for the
// existing account made inside it finds the row.
int64_t PostgresStorage::insertUser(const User& u) {
    auto q = query(
        "INSERT INTO users (email, mobile, first_name, last_name, locale, job_title, two_factor, "
        "bank_holder_name, bank_name, bank_card_number, bank_sheba, password_hash, verified, "
        "disabled, disabled_reason, storage_limit, created_ms) "
        "VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17) RETURNING id");
    // The binding order is the numbering of the placeholders; the booleans are $7, $13 and $14.
    // Swapping two text fields would raise no error and store them in each other's columns.
    q.bind(u.email).bind(u.mobile).bind(u.firstName).bind(u.lastName).bind(u.locale);
    q.bind(u.jobTitle).flag(u.twoFactorEnabled).bind(u.bankHolderName).bind(u.bankName);
    q.bind(u.bankCardNumber).bind(u.bankSheba).bind(u.passwordHash).flag(u.verified);
    q.flag(u.disabled).bind(u.disabledReason).bind(u.storageLimit).bind(u.createdMs);
    return q.run().i(0, 0);
}

// Writes every field of `u`, so pass a User read in the same transaction or newer values may be
// overwritten. created_ms and sync_seq are not touched. An unknown id changes nothing and raises
// no error.
void PostgresStorage::updateUser(const User& u) {
    auto q = query(
        "UPDATE users SET email=$1, mobile=$2, first_name=$3, last_name=$4, locale=$5, "
        "job_title=$6, two_factor=$7, bank_holder_name=$8, bank_name=$9, bank_card_number=$10, "
        "bank_sheba=$11, password_hash=$12, verified=$13, disabled=$14, disabled_reason=$15, "
        "storage_limit=$16 WHERE id=$17");
    q.bind(u.email).bind(u.mobile).bind(u.firstName).bind(u.lastName).bind(u.locale);
    q.bind(u.jobTitle).flag(u.twoFactorEnabled).bind(u.bankHolderName).bind(u.bankName);
    q.bind(u.bankCardNumber).bind(u.bankSheba).bind(u.passwordHash).flag(u.verified);
    q.flag(u.disabled).bind(u.disabledReason).bind(u.storageLimit).bind(u.id);
    q.run();
}

// Removes rows only. Ask attachmentUuids and ticketFileNames beforehand if the stored files must
// go too, since the cascade deletes the rows that name them.
void PostgresStorage::deleteUser(int64_t id) {
    // Foreign keys cascade to every table owned by the user.
    query("DELETE FROM users WHERE id = $1").bind(id).run();
}

// ---- tokens -------------------------------------------------------------------------------

void PostgresStorage::insertToken(const std::string& hash, int64_t userId, int64_t nowMs) {
    // $3 is used twice, so a new token counts as last used when it was created.
    query("INSERT INTO tokens (hash, user_id, created_ms, last_used_ms) VALUES ($1,$2,$3,$3)")
        .bind(hash)
        .bind(userId)
        .bind(nowMs)
        .run();
}

std::optional<TokenInfo> PostgresStorage::token(const std::string& hash) {
    auto r = query("SELECT user_id, created_ms, last_used_ms FROM tokens WHERE hash = $1")
                 .bind(hash)
                 .run();
    if (r.rows() == 0) return std::nullopt;
    return TokenInfo{hash, r.i(0, 0), r.i(0, 1), r.i(0, 2)};
}

// With 2000 stored, a late call with 1500 matches no row and leaves it alone.
void PostgresStorage::touchToken(const std::string& hash, int64_t nowMs) {
    // Only forward: two requests of one token in different processes may touch it in any order.
    query("UPDATE tokens SET last_used_ms = $1 WHERE hash = $2 AND last_used_ms < $1")
        .bind(nowMs)
        .bind(hash)
        .run();
}

// Oldest first; the hash settles equal times, so the order is the same on every call.
std::vector<TokenInfo> PostgresStorage::tokensOfUser(int64_t userId) {
    auto r = query(
                 "SELECT hash, created_ms, last_used_ms FROM tokens WHERE user_id = $1 "
                 "ORDER BY created_ms, hash")
                 .bind(userId)
                 .run();
    std::vector<TokenInfo> out;
    for (int k = 0; k < r.rows(); ++k)
        out.push_back(TokenInfo{r.t(k, 0), userId, r.i(k, 1), r.i(k, 2)});
    return out;
}

std::optional<int64_t> PostgresStorage::tokenUser(const std::string& hash) {
    auto r = query("SELECT user_id FROM tokens WHERE hash = $1").bind(hash).run();
    if (r.rows() == 0) return std::nullopt;
    return r.i(0, 0);
}

void PostgresStorage::deleteToken(const std::string& hash) {
    query("DELETE FROM tokens WHERE hash = $1").bind(hash).run();
}

// Spares one token, for instance that of the session making the request. A hash that matches none
// of the user's tokens removes them all.
void PostgresStorage::deleteTokensOfUser(int64_t userId, const std::string& exceptHash) {
    query("DELETE FROM tokens WHERE user_id = $1 AND hash <> $2")
        .bind(userId)
        .bind(exceptHash)
        .run();
}

// ---- codes --------------------------------------------------------------------------------

std::optional<Code> PostgresStorage::code(int64_t userId, const std::string& purpose) {
    // The user's row is held: a code is read to be counted or replaced, and two requests must not
    // both count from the same attempt. The read is a statement of its own: one that waited for
    // the lock sees what the other request committed (a join would still see the old code).
    query("SELECT 1 FROM users WHERE id = $1 FOR NO KEY UPDATE").bind(userId).run();
    // syncSeq and attachmentBytes lock the same user row, so for one user these calls also wait
    // for each other until the transaction ends.
    auto r = query(
                 "SELECT code_hash, created_ms, expires_ms, attempts FROM codes WHERE user_id = $1 "
                 "AND purpose = $2")
                 .bind(userId)
                 .bind(purpose)
                 .run();
    if (r.rows() == 0) return std::nullopt;
    return Code{userId, purpose, r.t(0, 0), r.i(0, 1), r.i(0, 2), static_cast<int>(r.i(0, 3))};
}

// There is one code per user and purpose, so a new one replaces the old. The number of attempts is
// stored as given, not added to what was there.
void PostgresStorage::putCode(const Code& c) {
    auto q = query(
        "INSERT INTO codes (user_id, purpose, code_hash, created_ms, expires_ms, attempts) "
        "VALUES ($1,$2,$3,$4,$5,$6) ON CONFLICT (user_id, purpose) DO UPDATE SET "
        "code_hash=excluded.code_hash, created_ms=excluded.created_ms, "
        "expires_ms=excluded.expires_ms, attempts=excluded.attempts");
    q.bind(c.userId).bind(c.purpose).bind(c.codeHash).bind(c.createdMs).bind(c.expiresMs);
    q.bind(int64_t(c.attempts)).run();
}

void PostgresStorage::deleteCode(int64_t userId, const std::string& purpose) {
    query("DELETE FROM codes WHERE user_id=$1 AND purpose=$2").bind(userId).bind(purpose).run();
}

// A day without a row has had no failures and gives 0.
int PostgresStorage::codeFailures(int64_t userId, int64_t day) {
    auto r = query("SELECT count FROM code_failures WHERE user_id=$1 AND day=$2")
                 .bind(userId)
                 .bind(day)
                 .run();
    return r.rows() ? static_cast<int>(r.i(0, 0)) : 0;
}

void PostgresStorage::addCodeFailure(int64_t userId, int64_t day) {
    // Older days are of no use once a new one starts.
    query("DELETE FROM code_failures WHERE user_id=$1 AND day<$2").bind(userId).bind(day).run();
    // The database does the adding, so two failures recorded at once both count: 3 becomes 5 and
    // not 4.
    query(
        "INSERT INTO code_failures (user_id, day, count) VALUES ($1,$2,1) "
        "ON CONFLICT (user_id, day) DO UPDATE SET count = code_failures.count + 1")
        .bind(userId)
        .bind(day)
        .run();
}

// ---- sync records -------------------------------------------------------------------------

int64_t PostgresStorage::syncSeq(int64_t userId) {
    // The row lock orders one user's pushes across every process: the next cursor values are
    // handed out only after the previous transaction of that user has committed. NO KEY keeps
    // inserts that merely reference the user (tokens, attachments) from waiting.
    auto r = query("SELECT sync_seq FROM users WHERE id=$1 FOR NO KEY UPDATE").bind(userId).run();
    // An unknown user also gives 0, the same as one who has never pushed.
    return r.rows() ? r.i(0, 0) : 0;
}

// Stores the value as given. Call syncSeq earlier in the same transaction; without its row lock
// two pushes could start from the same number.
void PostgresStorage::setSyncSeq(int64_t userId, int64_t seq) {
    query("UPDATE users SET sync_seq=$1 WHERE id=$2").bind(seq).bind(userId).run();
}

// Deleted records are found too, with their flag set, so the caller must look at it.
std::optional<SyncRecord> PostgresStorage::record(int64_t userId, const std::string& collection,
                                                  const std::string& uuid) {
    auto r = query(
                 "SELECT payload, updated_ms, deleted, seq FROM records WHERE user_id=$1 AND "
                 "collection=$2 AND uuid=$3")
                 .bind(userId)
                 .bind(collection)
                 .bind(uuid)
                 .run();
    if (r.rows() == 0) return std::nullopt;
    return SyncRecord{collection, uuid, r.t(0, 0), r.i(0, 1), r.b(0, 2), r.i(0, 3)};
}

// Overwrites whatever is stored, older or newer. The sequence number must be unused for this user,
// as the index records_seq is unique; a repeated one raises 23505.
void PostgresStorage::putRecord(int64_t userId, const SyncRecord& rec) {
    auto q = query(
        "INSERT INTO records (user_id, collection, uuid, payload, updated_ms, deleted, seq) "
        "VALUES ($1,$2,$3,$4,$5,$6,$7) ON CONFLICT (user_id, collection, uuid) DO UPDATE SET "
        "payload=excluded.payload, updated_ms=excluded.updated_ms, deleted=excluded.deleted, "
        "seq=excluded.seq");
    q.bind(userId).bind(rec.collection).bind(rec.uuid).bind(rec.payloadJson).bind(rec.updatedMs);
    q.flag(rec.deleted).bind(rec.seq).run();
}

// A record with an unknown key is always stored. For a known one the time must be strictly later,
// so sending the same record twice returns false the second time and keeps the stored sequence
// number.
bool PostgresStorage::putRecordIfNewer(int64_t userId, const SyncRecord& rec) {
    auto q = query(
        "INSERT INTO records AS r (user_id, collection, uuid, payload, updated_ms, deleted, seq) "
        "VALUES ($1,$2,$3,$4,$5,$6,$7) ON CONFLICT (user_id, collection, uuid) DO UPDATE SET "
        "payload=excluded.payload, updated_ms=excluded.updated_ms, deleted=excluded.deleted, "
        "seq=excluded.seq WHERE excluded.updated_ms > r.updated_ms");
    q.bind(userId).bind(rec.collection).bind(rec.uuid).bind(rec.payloadJson).bind(rec.updatedMs);
    q.flag(rec.deleted).bind(rec.seq);
    // The statement touches one row or, when the WHERE clause refuses the update, none.
    return q.run().changed() > 0;
}

// The answer has one flag per input record, in input order. Older duplicates of a key within the
// batch stay false, as do records the database already has in an equal or newer state.
std::vector<bool> PostgresStorage::putRecordsIfNewer(int64_t userId,
                                                     const std::vector<SyncRecord>& records) {
    std::vector<bool> stored(records.size(), false);
    if (records.empty()) return stored;
    // One statement for the whole push: the records travel as parallel arrays. A key may appear
    // once per statement (ON CONFLICT updates a row at most once), hence the newest of each key.
    std::string collections = "{", uuids = "{", payloads = "{", stamps = "{", deleted = "{",
                seqs = "{";
    // The rows come back identified only by their sequence number, so this leads back to the
    // position in `records`. It needs a different number for each record sent.
    std::unordered_map<int64_t, size_t> bySeq;
    // The lists must grow together, one element each per record, because unnest pairs them by
    // position.
    for (const size_t k : newestOfEachKey(records)) {
        const auto& rec = records[k];
        appendArrayText(collections, rec.collection);
        appendArrayText(uuids, rec.uuid);
        appendArrayText(payloads, rec.payloadJson);
        appendArrayText(stamps, std::to_string(rec.updatedMs));
        appendArrayText(deleted, rec.deleted ? "t" : "f");
        appendArrayText(seqs, std::to_string(rec.seq));
        bySeq.emplace(rec.seq, k);
    }
    for (auto* list : {&collections, &uuids, &payloads, &stamps, &deleted, &seqs}) *list += '}';
    // The text is the same for any number of records, so it is prepared once per connection. The
    // casts name the array types that the text parameters are to be read as.
    auto r = query(
                 "INSERT INTO records AS r (user_id, collection, uuid, payload, updated_ms, "
                 "deleted, seq) SELECT $1, t.c, t.u, t.p, t.m, t.d, t.s FROM "
                 "unnest($2::text[], $3::text[], $4::text[], $5::bigint[], $6::boolean[], "
                 "$7::bigint[]) AS t(c, u, p, m, d, s) "
                 "ON CONFLICT (user_id, collection, uuid) DO UPDATE SET "
                 "payload=excluded.payload, updated_ms=excluded.updated_ms, "
                 "deleted=excluded.deleted, seq=excluded.seq "
                 "WHERE excluded.updated_ms > r.updated_ms RETURNING r.seq")
                 .bind(userId)
                 .bind(collections)
                 .bind(uuids)
                 .bind(payloads)
                 .bind(stamps)
                 .bind(deleted)
                 .bind(seqs)
                 .run();
    // Refused rows are not returned. With numbers 11 and 12 sent and a newer version of the second
    // already stored, only 11 comes back and the result is {true, false}.
    for (int row = 0; row < r.rows(); ++row)
        if (auto it = bySeq.find(r.i(row, 0)); it != bySeq.end()) stored[it->second] = true;
    return stored;
}

void PostgresStorage::setRecordSeq(int64_t userId, const std::string& collection,
                                   const std::string& uuid, int64_t seq) {
    // Gives a stored record a new place in the order without touching its content, so clients
    // whose cursor is below `seq` receive it again.
    query("UPDATE records SET seq=$1 WHERE user_id=$2 AND collection=$3 AND uuid=$4")
        .bind(seq)
        .bind(userId)
        .bind(collection)
        .bind(uuid)
        .run();
}

// Lists changes beyond a cursor, leaving out the range above skipFrom up to and including skipTo.
// With after 10, skipFrom 20 and skipTo 25 it returns 11 to 20 and then 26 onwards; equal bounds
// skip nothing. Deleted records are included, so that clients learn of the deletion.
std::vector<SyncRecord> PostgresStorage::changesAfter(int64_t userId, int64_t after,
                                                      int64_t skipFrom, int64_t skipTo, int limit) {
    auto r = query(
                 "SELECT collection, uuid, payload, updated_ms, deleted, seq FROM records "
                 "WHERE user_id=$1 AND seq>$2 AND (seq<=$3 OR seq>$4) ORDER BY seq LIMIT $5")
                 .bind(userId)
                 .bind(after)
                 .bind(skipFrom)
                 .bind(skipTo)
                 .bind(int64_t(limit))
                 .run();
    std::vector<SyncRecord> out;
    out.reserve(static_cast<size_t>(r.rows()));
    for (int k = 0; k < r.rows(); ++k)
        out.push_back({r.t(k, 0), r.t(k, 1), r.t(k, 2), r.i(k, 3), r.b(k, 4), r.i(k, 5)});
    return out;
}

// ---- attachments --------------------------------------------------------------------------

std::optional<AttachmentMeta> PostgresStorage::attachment(int64_t userId, const std::string& uuid) {
    auto r = query(
                 "SELECT owner_uuid, name, mime, size, created_ms FROM attachments WHERE "
                 "user_id=$1 AND uuid=$2")
                 .bind(userId)
                 .bind(uuid)
                 .run();
    if (r.rows() == 0) return std::nullopt;
    return AttachmentMeta{userId, uuid, r.t(0, 0), r.t(0, 1), r.t(0, 2), r.i(0, 3), r.i(0, 4)};
}

// Storing the same uuid again replaces its details, so the old size stops counting in
// attachmentBytes. This is the database row only; the file itself is not handled here.
void PostgresStorage::putAttachment(const AttachmentMeta& m) {
    auto q = query(
        "INSERT INTO attachments (user_id, uuid, owner_uuid, name, mime, size, created_ms) "
        "VALUES ($1,$2,$3,$4,$5,$6,$7) ON CONFLICT (user_id, uuid) DO UPDATE SET "
        "owner_uuid=excluded.owner_uuid, name=excluded.name, mime=excluded.mime, "
        "size=excluded.size, created_ms=excluded.created_ms");
    q.bind(m.userId).bind(m.uuid).bind(m.ownerUuid).bind(m.name).bind(m.mime).bind(m.size);
    q.bind(m.createdMs).run();
}

void PostgresStorage::deleteAttachment(int64_t userId, const std::string& uuid) {
    query("DELETE FROM attachments WHERE user_id=$1 AND uuid=$2").bind(userId).bind(uuid).run();
}

int64_t PostgresStorage::attachmentBytes(int64_t userId) {
    // Held like the code: the total is read to decide whether one more file fits.
    query("SELECT 1 FROM users WHERE id = $1 FOR NO KEY UPDATE").bind(userId).run();
    // COALESCE covers a user without attachments, where SUM gives NULL. The row lock lasts until
    // the transaction ends, so the new attachment must be stored in that same transaction for the
    // limit to hold.
    auto r = query("SELECT COALESCE(SUM(size), 0) FROM attachments WHERE user_id = $1")
                 .bind(userId)
                 .run();
    return r.rows() ? r.i(0, 0) : 0;
}

// In no particular order.
std::vector<std::string> PostgresStorage::attachmentUuids(int64_t userId) {
    auto r = query("SELECT uuid FROM attachments WHERE user_id=$1").bind(userId).run();
    std::vector<std::string> out;
    for (int k = 0; k < r.rows(); ++k) out.push_back(r.t(k, 0));
    return out;
}

// ---- tickets ------------------------------------------------------------------------------

int64_t PostgresStorage::insertTicket(const Ticket& t) {
    // The id comes from the database; the one in `t` is not used, nor are its message counts,
    // which are worked out on reading.
    auto q = query(
        "INSERT INTO tickets (user_id, subject, category, priority, status, created_ms, "
        "last_message_ms) VALUES ($1,$2,$3,$4,$5,$6,$7) RETURNING id");
    q.bind(t.userId).bind(t.subject).bind(t.category).bind(t.priority).bind(t.status);
    q.bind(t.createdMs).bind(t.lastMessageMs);
    return q.run().i(0, 0);
}

// Only the status and the time of the last message can change; edits to the other fields of `t`
// are ignored.
void PostgresStorage::updateTicket(const Ticket& t) {
    query("UPDATE tickets SET status=$1, last_message_ms=$2 WHERE id=$3")
        .bind(t.status)
        .bind(t.lastMessageMs)
        .bind(t.id)
        .run();
}

// The last two columns are counted on every read: a ticket with five messages, two from the admin
// and one of those unread, gives 5 and 1. The argument is pasted at the end, so it may carry an
// ORDER BY as well.
#define PG_TICKET_SELECT(where)                                                              \
    "SELECT t.id, t.user_id, t.subject, t.category, t.priority, t.status, t.created_ms, "    \
    "t.last_message_ms, (SELECT COUNT(*) FROM ticket_messages m WHERE m.ticket_id = t.id), " \
    "(SELECT COUNT(*) FROM ticket_messages m WHERE m.ticket_id = t.id AND m.from_admin AND " \
    "NOT m.read_by_user) FROM tickets t WHERE " where

// Fills Ticket by position, so its member order and the macro's column order must agree.
static Ticket readTicket(const PostgresStorage::Result& r, int k) {
    return Ticket{r.i(k, 0), r.i(k, 1), r.t(k, 2), r.t(k, 3), r.t(k, 4),
                  r.t(k, 5), r.i(k, 6), r.i(k, 7), r.i(k, 8), r.i(k, 9)};
}

std::optional<Ticket> PostgresStorage::ticket(int64_t id) {
    auto r = query(PG_TICKET_SELECT("t.id = $1")).bind(id).run();
    if (r.rows() == 0) return std::nullopt;
    return readTicket(r, 0);
}

// Latest activity first; among equal times the newer ticket leads.
std::vector<Ticket> PostgresStorage::ticketsOfUser(int64_t userId) {
    auto r = query(PG_TICKET_SELECT("t.user_id = $1 ORDER BY t.last_message_ms DESC, t.id DESC"))
                 .bind(userId)
                 .run();
    std::vector<Ticket> out;
    for (int k = 0; k < r.rows(); ++k) out.push_back(readTicket(r, k));
    return out;
}

int64_t PostgresStorage::insertTicketMessage(const TicketMessage& m) {
    auto q = query(
        "INSERT INTO ticket_messages (ticket_id, from_admin, body, created_ms, read_by_user) "
        "VALUES ($1,$2,$3,$4,$5) RETURNING id");
    q.bind(m.ticketId).flag(m.fromAdmin).bind(m.body).bind(m.createdMs).flag(m.readByUser);
    return q.run().i(0, 0);
}

// Reads messages and attachments in two queries and joins them here, so that a message body is not
// sent once per attachment. A message without attachments keeps an empty list.
std::vector<TicketMessage> PostgresStorage::ticketMessages(int64_t ticketId) {
    std::vector<TicketMessage> out;
    auto r = query(
                 "SELECT id, from_admin, body, created_ms, read_by_user FROM ticket_messages "
                 "WHERE ticket_id=$1 ORDER BY created_ms, id")
                 .bind(ticketId)
                 .run();
    for (int k = 0; k < r.rows(); ++k)
        out.push_back({r.i(k, 0), ticketId, r.b(k, 1), r.t(k, 2), r.i(k, 3), r.b(k, 4), {}});
    auto a = query(
                 "SELECT id, message_id, name, mime, size, stored_name FROM ticket_attachments "
                 "WHERE ticket_id=$1 ORDER BY id")
                 .bind(ticketId)
                 .run();
    for (int k = 0; k < a.rows(); ++k) {
        TicketAttachment att{a.i(k, 0), a.i(k, 1), ticketId, a.t(k, 2),
                             a.t(k, 3), a.i(k, 4), a.t(k, 5)};
        // Attachments arrive ordered by id and are appended one by one, so each message keeps them
        // in the order they were stored.
        for (auto& m : out)
            if (m.id == att.messageId) m.attachments.push_back(att);
    }
    return out;
}

// Only messages from the admin are marked, the ones the unread count looks at, so that count drops
// to 0.
void PostgresStorage::markTicketRead(int64_t ticketId) {
    query("UPDATE ticket_messages SET read_by_user=true WHERE ticket_id=$1 AND from_admin")
        .bind(ticketId)
        .run();
}

// The ticket id is stored beside the message id and must be that of the message's ticket:
// ticketMessages and ticketFileNames select by it, and no foreign key checks it.
int64_t PostgresStorage::insertTicketAttachment(const TicketAttachment& a) {
    auto q = query(
        "INSERT INTO ticket_attachments (message_id, ticket_id, name, mime, size, stored_name) "
        "VALUES ($1,$2,$3,$4,$5,$6) RETURNING id");
    q.bind(a.messageId).bind(a.ticketId).bind(a.name).bind(a.mime).bind(a.size);
    q.bind(a.storedName);
    return q.run().i(0, 0);
}

// Looks up by id alone, whoever owns the ticket; the ticket id in the answer lets the caller find
// out.
std::optional<TicketAttachment> PostgresStorage::ticketAttachment(int64_t id) {
    auto r = query(
                 "SELECT message_id, ticket_id, name, mime, size, stored_name FROM "
                 "ticket_attachments WHERE id=$1")
                 .bind(id)
                 .run();
    if (r.rows() == 0) return std::nullopt;
    return TicketAttachment{id, r.i(0, 0), r.i(0, 1), r.t(0, 2), r.t(0, 3), r.i(0, 4), r.t(0, 5)};
}

// Attachments do not carry the user, so the join through the tickets finds the names of all files
// this user's tickets refer to.
std::vector<std::string> PostgresStorage::ticketFileNames(int64_t userId) {
    auto r = query(
                 "SELECT a.stored_name FROM ticket_attachments a JOIN tickets t ON t.id = "
                 "a.ticket_id WHERE t.user_id=$1")
                 .bind(userId)
                 .run();
    std::vector<std::string> out;
    for (int k = 0; k < r.rows(); ++k) out.push_back(r.t(k, 0));
    return out;
}

// ---- limits and outbox --------------------------------------------------------------------

std::optional<LimitEntry> PostgresStorage::limitEntry(const std::string& kind,
                                                      const std::string& key) {
    // A missing entry has no row to lock: the key's advisory lock stands for it, held until the
    // transaction ends.
    query("SELECT pg_advisory_xact_lock(hashtextextended($1 || chr(10) || $2, 0))")
        .bind(kind)
        .bind(key)
        .run();
    // A statement of its own after the lock, so it sees what the previous holder committed. The
    // line feed in the hashed text separates the parts: "ab" with "c" and "a" with "bc" get
    // different texts. Two keys with the same hash would only wait for each other.
    auto r = query("SELECT first_ms, last_ms, count FROM limits WHERE kind=$1 AND key=$2")
                 .bind(kind)
                 .bind(key)
                 .run();
    if (r.rows() == 0) return std::nullopt;
    return LimitEntry{r.i(0, 0), r.i(0, 1), static_cast<int>(r.i(0, 2))};
}

// Replaces the whole entry, count included. Call limitEntry for the same key earlier in the
// transaction; its lock keeps two requests from writing the same next count.
void PostgresStorage::putLimitEntry(const std::string& kind, const std::string& key,
                                    const LimitEntry& e) {
    query(
        "INSERT INTO limits (kind, key, first_ms, last_ms, count) VALUES ($1,$2,$3,$4,$5) "
        "ON CONFLICT (kind, key) DO UPDATE SET first_ms=excluded.first_ms, "
        "last_ms=excluded.last_ms, count=excluded.count")
        .bind(kind)
        .bind(key)
        .bind(e.first)
        .bind(e.last)
        .bind(int64_t(e.count))
        .run();
}

void PostgresStorage::deleteLimitEntry(const std::string& kind, const std::string& key) {
    query("DELETE FROM limits WHERE kind=$1 AND key=$2").bind(kind).bind(key).run();
}

// An entry last used exactly at beforeMs stays. The index on kind and last_ms serves this search.
void PostgresStorage::pruneLimitEntries(const std::string& kind, int64_t beforeMs) {
    query("DELETE FROM limits WHERE kind=$1 AND last_ms<$2").bind(kind).bind(beforeMs).run();
}

// Each new mail first clears out those more than 24 hours (86400000 ms) older than itself, so the
// table stays small even when no relay empties it. The id in `m` is ignored and assigned by the
// database.
void PostgresStorage::queueMail(const Mail& m) {
    query("DELETE FROM outbox WHERE created_ms<$1").bind(m.createdMs - 24LL * 3600 * 1000).run();
    query("INSERT INTO outbox (at, to_address, purpose, code, created_ms) VALUES ($1,$2,$3,$4,$5)")
        .bind(m.at)
        .bind(m.to)
        .bind(m.purpose)
        .bind(m.code)
        .bind(m.createdMs)
        .run();
}

// Taking a mail deletes it, which becomes final when the surrounding transaction commits; after a
// rollback the mails are there again. The oldest go first, at most `limit` of them.
std::vector<Mail> PostgresStorage::takeMails(int limit) {
    // SKIP LOCKED: relays taking mails at the same time each get their own.
    auto r = query(
                 "DELETE FROM outbox WHERE id IN (SELECT id FROM outbox ORDER BY id LIMIT $1 "
                 "FOR UPDATE SKIP LOCKED) RETURNING id, at, to_address, purpose, code, "
                 "created_ms")
                 .bind(int64_t(limit))
                 .run();
    std::vector<Mail> out;
    for (int k = 0; k < r.rows(); ++k)
        out.push_back(Mail{r.i(k, 0), r.t(k, 1), r.t(k, 2), r.t(k, 3), r.t(k, 4), r.i(k, 5)});
    // RETURNING promises no order, so the order of queueing is restored here.
    std::sort(out.begin(), out.end(), [](const Mail& a, const Mail& b) { return a.id < b.id; });
    return out;
}

// ---- settings -----------------------------------------------------------------------------

std::optional<std::string> PostgresStorage::setting(const std::string& key) {
    auto r = query("SELECT value FROM settings WHERE key=$1").bind(key).run();
    // A missing key is told apart from a stored empty value; callers such as appMeta keep their
    // default only for the former.
    if (r.rows() == 0) return std::nullopt;
    return r.t(0, 0);
}

// Creates the key or replaces its value. To build on the old value, read it in the same
// transaction, as the shared clock offset does.
void PostgresStorage::setSetting(const std::string& key, const std::string& value) {
    query(
        "INSERT INTO settings (key, value) VALUES ($1,$2) ON CONFLICT (key) DO UPDATE SET "
        "value=excluded.value")
        .bind(key)
        .bind(value)
        .run();
}

}  // namespace zs
