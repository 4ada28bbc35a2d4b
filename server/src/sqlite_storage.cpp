#include "sqlite_storage.h"

#include <stdexcept>

namespace zs {

// A cached prepared statement; binding is by position starting at 1, reset when it goes away.
class SqliteStorage::Stmt {
public:
    // Borrows both handles: the cache in SqliteStorage owns the statement, so this class resets it
    // but does not finalize it.
    Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
    // Resetting also happens when an exception unwinds. Without it the next user of the cached
    // statement could not bind, because SQLite refuses new values on a statement that has been
    // stepped and not reset. Clearing the bindings keeps old values from carrying over into that
    // next use.
    ~Stmt() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    // A copy would reset the shared statement twice, the first time while the other copy may still
    // be reading rows.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Each bind takes the next position through ++n_, so calls must follow the order of the
    // question marks in the SQL. In "a=? AND b=?" the first call fills a, the second b.
    Stmt& bind(int64_t v) {
        check(sqlite3_bind_int64(s_, ++n_, v));
        return *this;
    }
    Stmt& bind(const std::string& v) {
        // The length is passed explicitly, so the text need not end at a zero byte.
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may go away before step()
        // runs.
        check(sqlite3_bind_text(s_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // An empty optional becomes SQL NULL and still uses up one position. With a value, n_ is left
    // alone here because the overload called below advances it.
    Stmt& bind(const std::optional<std::string>& v) {
        if (!v) {
            check(sqlite3_bind_null(s_, ++n_));
            return *this;
        }
        return bind(*v);
    }
    Stmt& bind(const std::optional<int64_t>& v) {
        if (!v) {
            check(sqlite3_bind_null(s_, ++n_));
            return *this;
        }
        return bind(*v);
    }
    // True while a row is available.
    bool step() {
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // A full disk or database has its own exception type so that callers can tell it from
        // other failures.
        if (rc == SQLITE_FULL) throw StorageFull(std::string("sqlite: ") + sqlite3_errmsg(db_));
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    // For statements whose rows, if there are any, do not matter. Errors still throw from step().
    void run() { step(); }
    // Columns count from 0, unlike bind positions, which count from 1. A NULL reads as 0 here; use
    // oi() where the difference matters.
    int64_t i(int col) const { return sqlite3_column_int64(s_, col); }
    bool isNull(int col) const { return sqlite3_column_type(s_, col) == SQLITE_NULL; }
    std::string t(int col) const {
        // The text must be fetched before its byte count, since fetching may convert the value and
        // change its length. A NULL column gives a null pointer, which becomes an empty string;
        // ot() keeps the two apart.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, col)))
                 : std::string();
    }
    std::optional<std::string> ot(int col) const {
        if (isNull(col)) return std::nullopt;
        return t(col);
    }
    std::optional<int64_t> oi(int col) const {
        if (isNull(col)) return std::nullopt;
        return i(col);
    }

private:
    // For bind results only, where SQLITE_OK is the sole success; step() has its own codes for
    // success.
    void check(int rc) {
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* s_;
    int n_ = 0;
};

SqliteStorage::SqliteStorage(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and that handle holds the
        // message. The text is therefore copied before the handle is closed; a null handle means
        // that SQLite could not allocate one.
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open database " + path + ": " + msg);
    }
    // Waits up to 5 seconds for a lock held by another connection before giving up with a busy
    // error. It is set first so that the statements below are covered as well.
    sqlite3_busy_timeout(db_, 5000);
    // WAL lets other connections go on reading while one of them writes.
    exec("PRAGMA journal_mode=WAL");
    // FULL: the WAL is synced at every commit, so an answered write survives a power cut too
    // (NORMAL keeps it only across a process crash).
    exec("PRAGMA synchronous=FULL");
    // SQLite applies this setting per connection and ignores it inside a transaction, so it is set
    // at every open and before any BEGIN. deleteUser() depends on it for the cascades.
    exec("PRAGMA foreign_keys=ON");
    migrate();
}

// The statements go first, because sqlite3_close() refuses to close a connection that still has
// unfinalized ones.
SqliteStorage::~SqliteStorage() {
    for (auto& [sql, s] : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
}

// Runs SQL without parameters or results, and accepts several statements in one string, as
// migrate() needs. It bypasses the statement cache.
void SqliteStorage::exec(const char* sql) {
    char* err = nullptr;
    if (const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err); rc != SQLITE_OK) {
        // The message is allocated by SQLite, so it is copied into a string and then released with
        // sqlite3_free() before throwing.
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        if (rc == SQLITE_FULL) throw StorageFull("sqlite: " + msg);
        throw std::runtime_error("sqlite: " + msg);
    }
}

// Compiles each SQL text on first use and keeps it until the destructor. The cache compares the
// pointer, not the characters, so callers must pass string literals; a buffer reused for other SQL
// would find the earlier statement. Two live Stmt objects for the same literal would share one
// cursor and its bindings, so let the first go out of scope before asking again.
SqliteStorage::Stmt SqliteStorage::prepare(const char* sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite prepare: ") + sqlite3_errmsg(db_));
        it = statements_.emplace(sql, s).first;
    }
    return Stmt(db_, it->second);
}

// Runs at every open, so each step must do no harm when repeated: tables and indexes use IF NOT
// EXISTS, and the later column is added only when it is absent. Changing a CREATE TABLE text has
// no effect on a file that already has the table; such a change needs its own step, like the one
// for last_used_ms.
void SqliteStorage::migrate() {
    // What several processes of one installation must agree on (limits, the mail outbox) is
    // kept here too, so that the backends behave alike.
    exec(R"sql(
CREATE TABLE IF NOT EXISTS limits (
  kind TEXT NOT NULL, key TEXT NOT NULL,
  first_ms INTEGER NOT NULL, last_ms INTEGER NOT NULL, count INTEGER NOT NULL,
  PRIMARY KEY (kind, key)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS limits_last ON limits(kind, last_ms);
CREATE TABLE IF NOT EXISTS outbox (
  id INTEGER PRIMARY KEY, at TEXT NOT NULL, to_address TEXT NOT NULL, purpose TEXT NOT NULL,
  code TEXT NOT NULL, created_ms INTEGER NOT NULL);
)sql");
    // Some rules of the methods below live in these constraints: email and mobile are unique, a
    // user has one code per purpose, and a seq occurs once per user in records. Rows of
    // ticket_attachments disappear through their message, as ticket_id there carries no foreign
    // key.
    exec(R"sql(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE,
  mobile TEXT NOT NULL UNIQUE,
  first_name TEXT NOT NULL, last_name TEXT NOT NULL, locale TEXT NOT NULL,
  job_title TEXT, two_factor INTEGER NOT NULL DEFAULT 0,
  bank_holder_name TEXT, bank_name TEXT, bank_card_number TEXT, bank_sheba TEXT,
  password_hash TEXT NOT NULL, verified INTEGER NOT NULL DEFAULT 0,
  disabled INTEGER NOT NULL DEFAULT 0, disabled_reason TEXT NOT NULL DEFAULT '',
  storage_limit INTEGER, sync_seq INTEGER NOT NULL DEFAULT 0, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (
  hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_user ON tokens(user_id);
CREATE TABLE IF NOT EXISTS codes (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  purpose TEXT NOT NULL, code_hash TEXT NOT NULL, created_ms INTEGER NOT NULL,
  expires_ms INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, purpose));
CREATE TABLE IF NOT EXISTS records (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  collection TEXT NOT NULL, uuid TEXT NOT NULL, payload TEXT NOT NULL,
  updated_ms INTEGER NOT NULL, deleted INTEGER NOT NULL, seq INTEGER NOT NULL,
  PRIMARY KEY (user_id, collection, uuid)) WITHOUT ROWID;
CREATE UNIQUE INDEX IF NOT EXISTS records_seq ON records(user_id, seq);
CREATE TABLE IF NOT EXISTS attachments (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  uuid TEXT NOT NULL, owner_uuid TEXT NOT NULL, name TEXT NOT NULL, mime TEXT NOT NULL,
  size INTEGER NOT NULL, created_ms INTEGER NOT NULL,
  PRIMARY KEY (user_id, uuid));
CREATE TABLE IF NOT EXISTS tickets (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  subject TEXT NOT NULL, category TEXT NOT NULL, priority TEXT NOT NULL, status TEXT NOT NULL,
  created_ms INTEGER NOT NULL, last_message_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tickets_user ON tickets(user_id);
CREATE TABLE IF NOT EXISTS ticket_messages (
  id INTEGER PRIMARY KEY,
  ticket_id INTEGER NOT NULL REFERENCES tickets(id) ON DELETE CASCADE,
  from_admin INTEGER NOT NULL, body TEXT NOT NULL, created_ms INTEGER NOT NULL,
  read_by_user INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS ticket_messages_ticket ON ticket_messages(ticket_id);
CREATE TABLE IF NOT EXISTS ticket_attachments (
  id INTEGER PRIMARY KEY,
  message_id INTEGER NOT NULL REFERENCES ticket_messages(id) ON DELETE CASCADE,
  ticket_id INTEGER NOT NULL, name TEXT NOT NULL, mime TEXT NOT NULL, size INTEGER NOT NULL,
  stored_name TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS ticket_attachments_message ON ticket_attachments(message_id);
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS code_failures (
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  day INTEGER NOT NULL, count INTEGER NOT NULL,
  PRIMARY KEY (user_id, day)) WITHOUT ROWID;
)sql");
    // The tokens table is created without last_used_ms, so a new file also takes this path on its
    // first open; later opens find the column and skip it.
    bool hasLastUsed = false;
    {
        auto s = prepare("SELECT name FROM pragma_table_info('tokens')");
        while (s.step()) hasLastUsed = hasLastUsed || s.t(0) == "last_used_ms";
    }
    if (!hasLastUsed) {
        // SQLite accepts a new NOT NULL column only with a non-null default. The 0 is then
        // replaced by the creation time, so an existing token does not look unused since 1970.
        exec("ALTER TABLE tokens ADD COLUMN last_used_ms INTEGER NOT NULL DEFAULT 0");
        exec("UPDATE tokens SET last_used_ms = created_ms");
    }
}

// Runs the body as one unit: everything is committed, or an exception rolls it all back and is
// passed on. The mutex is recursive so that a body may call transaction() again on the same
// thread. A nested call has no savepoint: if the outer body catches its exception, the writes
// already made by the nested body stay in the outer transaction.
void SqliteStorage::transaction(const std::function<void()>& body) {
    std::lock_guard lock(mutex_);
    if (depth_ > 0) {  // nested: part of the outer transaction
        body();
        return;
    }
    // IMMEDIATE takes the write lock at the start. A plain BEGIN would take it at the first write,
    // where a body that has already read could fail because another connection wrote in between.
    // The depth is raised only afterwards, so a failed BEGIN leaves it at 0.
    exec("BEGIN IMMEDIATE");
    ++depth_;
    try {
        body();
    } catch (...) {
        --depth_;
        // Calls SQLite directly instead of exec(), which could throw and hide the exception being
        // passed on.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    --depth_;
    exec("COMMIT");
}

static const char* kUserCols =
    "id, email, mobile, first_name, last_name, locale, job_title, two_factor, bank_holder_name, "
    "bank_name, bank_card_number, bank_sheba, password_hash, verified, disabled, disabled_reason, "
    "storage_limit, created_ms";

// Reads by position, so the indexes must match the column list in USER_SELECT: 18 columns, 0 to
// 17. A column inserted in the middle shifts all the numbers after it. The caller must have had a
// true step() first.
static User readUser(const SqliteStorage::Stmt& s) {
    User u;
    u.id = s.i(0);
    u.email = s.t(1);
    u.mobile = s.t(2);
    u.firstName = s.t(3);
    u.lastName = s.t(4);
    u.locale = s.t(5);
    u.jobTitle = s.ot(6);
    u.twoFactorEnabled = s.i(7) != 0;
    u.bankHolderName = s.ot(8);
    u.bankName = s.ot(9);
    u.bankCardNumber = s.ot(10);
    u.bankSheba = s.ot(11);
    u.passwordHash = s.t(12);
    u.verified = s.i(13) != 0;
    u.disabled = s.i(14) != 0;
    u.disabledReason = s.t(15);
    u.storageLimit = s.oi(16);
    u.createdMs = s.i(17);
    return u;
}

// The condition is joined on at compile time, so it must be a string literal. The result is a
// literal too, as the statement cache requires. sync_seq is left out because it is read through
// syncSeq().
#define USER_SELECT(where)                                                                 \
    "SELECT id, email, mobile, first_name, last_name, locale, job_title, two_factor, "     \
    "bank_holder_name, bank_name, bank_card_number, bank_sheba, password_hash, verified, " \
    "disabled, disabled_reason, storage_limit, created_ms FROM users WHERE " where

std::optional<User> SqliteStorage::userById(int64_t id) {
    auto s = prepare(USER_SELECT("id = ?"));
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return readUser(s);
}

// The column uses SQLite's default binary collation, so letter case counts in the match. The
// UNIQUE constraint means there is at most one row.
std::optional<User> SqliteStorage::userByEmail(const std::string& email) {
    auto s = prepare(USER_SELECT("email = ?"));
    s.bind(email);
    if (!s.step()) return std::nullopt;
    return readUser(s);
}

std::optional<User> SqliteStorage::userByMobile(const std::string& mobile) {
    auto s = prepare(USER_SELECT("mobile = ?"));
    s.bind(mobile);
    if (!s.step()) return std::nullopt;
    return readUser(s);
}

// Ignores u.id and returns the id SQLite assigns, which is the rowid because the column is INTEGER
// PRIMARY KEY. sync_seq starts at its default of 0. An email or mobile already in use breaks a
// UNIQUE constraint and throws.
int64_t SqliteStorage::insertUser(const User& u) {
    (void)kUserCols;
    auto s = prepare(
        "INSERT INTO users (email, mobile, first_name, last_name, locale, job_title, two_factor, "
        "bank_holder_name, bank_name, bank_card_number, bank_sheba, password_hash, verified, "
        "disabled, disabled_reason, storage_limit, created_ms) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    s.bind(u.email).bind(u.mobile).bind(u.firstName).bind(u.lastName).bind(u.locale);
    s.bind(u.jobTitle).bind(int64_t(u.twoFactorEnabled)).bind(u.bankHolderName).bind(u.bankName);
    s.bind(u.bankCardNumber).bind(u.bankSheba).bind(u.passwordHash).bind(int64_t(u.verified));
    s.bind(int64_t(u.disabled)).bind(u.disabledReason).bind(u.storageLimit).bind(u.createdMs);
    s.run();
    return sqlite3_last_insert_rowid(db_);
}

// Overwrites every column of the user except created_ms and sync_seq, so pass a complete User,
// normally one just read. Leaving sync_seq out means that an older copy of the user cannot turn
// the counter back. An unknown id changes nothing and raises no error.
void SqliteStorage::updateUser(const User& u) {
    auto s = prepare(
        "UPDATE users SET email=?, mobile=?, first_name=?, last_name=?, locale=?, job_title=?, "
        "two_factor=?, bank_holder_name=?, bank_name=?, bank_card_number=?, bank_sheba=?, "
        "password_hash=?, verified=?, disabled=?, disabled_reason=?, storage_limit=? WHERE id=?");
    s.bind(u.email).bind(u.mobile).bind(u.firstName).bind(u.lastName).bind(u.locale);
    s.bind(u.jobTitle).bind(int64_t(u.twoFactorEnabled)).bind(u.bankHolderName).bind(u.bankName);
    s.bind(u.bankCardNumber).bind(u.bankSheba).bind(u.passwordHash).bind(int64_t(u.verified));
    s.bind(int64_t(u.disabled)).bind(u.disabledReason).bind(u.storageLimit).bind(u.id);
    s.run();
}

// The rows naming the user's files go as well, so a caller that needs attachmentUuids() or
// ticketFileNames() must ask before this call.
void SqliteStorage::deleteUser(int64_t id) {
    // Foreign keys cascade to every table owned by the user.
    auto s = prepare("DELETE FROM users WHERE id = ?");
    s.bind(id).run();
}

// The creation time is bound twice, so a new token counts as used at the moment it is made. An
// unknown user breaks the foreign key and throws.
void SqliteStorage::insertToken(const std::string& hash, int64_t userId, int64_t nowMs) {
    auto s =
        prepare("INSERT INTO tokens (hash, user_id, created_ms, last_used_ms) VALUES (?,?,?,?)");
    s.bind(hash).bind(userId).bind(nowMs).bind(nowMs).run();
}

std::optional<int64_t> SqliteStorage::tokenUser(const std::string& hash) {
    auto s = prepare("SELECT user_id FROM tokens WHERE hash = ?");
    s.bind(hash);
    if (!s.step()) return std::nullopt;
    return s.i(0);
}

std::optional<TokenInfo> SqliteStorage::token(const std::string& hash) {
    auto s = prepare("SELECT user_id, created_ms, last_used_ms FROM tokens WHERE hash = ?");
    s.bind(hash);
    if (!s.step()) return std::nullopt;
    return TokenInfo{hash, s.i(0), s.i(1), s.i(2)};
}

// Does nothing if the token has been deleted in the meantime.
void SqliteStorage::touchToken(const std::string& hash, int64_t nowMs) {
    auto s = prepare("UPDATE tokens SET last_used_ms = ? WHERE hash = ?");
    s.bind(nowMs).bind(hash).run();
}

std::vector<TokenInfo> SqliteStorage::tokensOfUser(int64_t userId) {
    auto s = prepare(
        "SELECT hash, created_ms, last_used_ms FROM tokens WHERE user_id = ? ORDER BY created_ms");
    s.bind(userId);
    std::vector<TokenInfo> out;
    while (s.step()) out.push_back(TokenInfo{s.t(0), userId, s.i(1), s.i(2)});
    return out;
}

void SqliteStorage::deleteToken(const std::string& hash) {
    auto s = prepare("DELETE FROM tokens WHERE hash = ?");
    s.bind(hash).run();
}

// Keeps the one token whose hash is given. If the hash matches none of the user's tokens, all of
// them are deleted.
void SqliteStorage::deleteTokensOfUser(int64_t userId, const std::string& exceptHash) {
    auto s = prepare("DELETE FROM tokens WHERE user_id = ? AND hash <> ?");
    s.bind(userId).bind(exceptHash).run();
}

// Returns the stored code whatever its age or number of attempts; the caller has to compare
// expiresMs and attempts.
std::optional<Code> SqliteStorage::code(int64_t userId, const std::string& purpose) {
    auto s = prepare(
        "SELECT code_hash, created_ms, expires_ms, attempts FROM codes WHERE user_id=? AND "
        "purpose=?");
    s.bind(userId).bind(purpose);
    if (!s.step()) return std::nullopt;
    return Code{userId, purpose, s.t(0), s.i(1), s.i(2), static_cast<int>(s.i(3))};
}

// The key is user and purpose, so a new code replaces the previous one, and the attempts count
// becomes whatever the caller passes.
void SqliteStorage::putCode(const Code& c) {
    auto s = prepare(
        "INSERT OR REPLACE INTO codes (user_id, purpose, code_hash, created_ms, expires_ms, "
        "attempts) VALUES (?,?,?,?,?,?)");
    s.bind(c.userId).bind(c.purpose).bind(c.codeHash).bind(c.createdMs).bind(c.expiresMs);
    s.bind(int64_t(c.attempts)).run();
}

void SqliteStorage::deleteCode(int64_t userId, const std::string& purpose) {
    auto s = prepare("DELETE FROM codes WHERE user_id=? AND purpose=?");
    s.bind(userId).bind(purpose).run();
}

// Gives 0 for an unknown user as well as for one who has not synced yet.
int64_t SqliteStorage::syncSeq(int64_t userId) {
    auto s = prepare("SELECT sync_seq FROM users WHERE id=?");
    s.bind(userId);
    return s.step() ? s.i(0) : 0;
}

void SqliteStorage::setSyncSeq(int64_t userId, int64_t seq) {
    auto s = prepare("UPDATE users SET sync_seq=? WHERE id=?");
    s.bind(seq).bind(userId).run();
}

// Records marked deleted are returned too, so callers must look at the flag.
std::optional<SyncRecord> SqliteStorage::record(int64_t userId, const std::string& collection,
                                                const std::string& uuid) {
    auto s = prepare(
        "SELECT payload, updated_ms, deleted, seq FROM records WHERE user_id=? AND collection=? "
        "AND uuid=?");
    s.bind(userId).bind(collection).bind(uuid);
    if (!s.step()) return std::nullopt;
    return SyncRecord{collection, uuid, s.t(0), s.i(1), s.i(2) != 0, s.i(3)};
}

// Writes without comparing stamps. REPLACE removes every row that conflicts on a unique key, and
// (user_id, seq) is one of them: reusing a seq held by another record of the user would delete
// that record. The caller must pass a fresh seq.
void SqliteStorage::putRecord(int64_t userId, const SyncRecord& r) {
    auto s = prepare(
        "INSERT OR REPLACE INTO records (user_id, collection, uuid, payload, updated_ms, deleted, "
        "seq) VALUES (?,?,?,?,?,?,?)");
    s.bind(userId).bind(r.collection).bind(r.uuid).bind(r.payloadJson).bind(r.updatedMs);
    s.bind(int64_t(r.deleted)).bind(r.seq).run();
}

// Inserts the record, or overwrites the stored one only if the new stamp is strictly later. With
// 1000 stored, an incoming 1000 is ignored and returns false, while 1001 is written and returns
// true. Only the record's own key is handled as a conflict; a seq already used by another record
// throws.
bool SqliteStorage::putRecordIfNewer(int64_t userId, const SyncRecord& r) {
    auto s = prepare(
        "INSERT INTO records (user_id, collection, uuid, payload, updated_ms, deleted, seq) "
        "VALUES (?,?,?,?,?,?,?) ON CONFLICT (user_id, collection, uuid) DO UPDATE SET "
        "payload=excluded.payload, updated_ms=excluded.updated_ms, deleted=excluded.deleted, "
        "seq=excluded.seq WHERE excluded.updated_ms > records.updated_ms");
    s.bind(userId).bind(r.collection).bind(r.uuid).bind(r.payloadJson).bind(r.updatedMs);
    s.bind(int64_t(r.deleted)).bind(r.seq).run();
    // Counts the rows touched by the statement just run, which is 0 when the WHERE clause turned
    // the update down. Another write in between would change the answer.
    return sqlite3_changes(db_) > 0;
}

// The new seq must be free for this user, or the unique index makes the update throw. Swapping 5
// and 6 between two records therefore needs a third, unused number on the way.
void SqliteStorage::setRecordSeq(int64_t userId, const std::string& collection,
                                 const std::string& uuid, int64_t seq) {
    auto s = prepare("UPDATE records SET seq=? WHERE user_id=? AND collection=? AND uuid=?");
    s.bind(seq).bind(userId).bind(collection).bind(uuid).run();
}

// Returns the records in seq order, leaving out those above skipFrom up to and including skipTo.
// With after=10, skipFrom=12 and skipTo=15, the result holds 11, 12, 16 and on, up to the limit.
// Equal bounds skip nothing. The last seq returned can serve as the next call's after.
std::vector<SyncRecord> SqliteStorage::changesAfter(int64_t userId, int64_t after, int64_t skipFrom,
                                                    int64_t skipTo, int limit) {
    auto s = prepare(
        "SELECT collection, uuid, payload, updated_ms, deleted, seq FROM records "
        "WHERE user_id=? AND seq>? AND (seq<=? OR seq>?) ORDER BY seq LIMIT ?");
    s.bind(userId).bind(after).bind(skipFrom).bind(skipTo).bind(int64_t(limit));
    std::vector<SyncRecord> out;
    while (s.step()) out.push_back({s.t(0), s.t(1), s.t(2), s.i(3), s.i(4) != 0, s.i(5)});
    return out;
}

std::optional<AttachmentMeta> SqliteStorage::attachment(int64_t userId, const std::string& uuid) {
    auto s = prepare(
        "SELECT owner_uuid, name, mime, size, created_ms FROM attachments WHERE user_id=? AND "
        "uuid=?");
    s.bind(userId).bind(uuid);
    if (!s.step()) return std::nullopt;
    return AttachmentMeta{userId, uuid, s.t(0), s.t(1), s.t(2), s.i(3), s.i(4)};
}

// Replaces the whole row if the user already has an attachment with this uuid, so its size is not
// counted twice in attachmentBytes().
void SqliteStorage::putAttachment(const AttachmentMeta& m) {
    auto s = prepare(
        "INSERT OR REPLACE INTO attachments (user_id, uuid, owner_uuid, name, mime, size, "
        "created_ms) VALUES (?,?,?,?,?,?,?)");
    s.bind(m.userId).bind(m.uuid).bind(m.ownerUuid).bind(m.name).bind(m.mime).bind(m.size);
    s.bind(m.createdMs).run();
}

void SqliteStorage::deleteAttachment(int64_t userId, const std::string& uuid) {
    auto s = prepare("DELETE FROM attachments WHERE user_id=? AND uuid=?");
    s.bind(userId).bind(uuid).run();
}

// SUM over no rows is NULL, which COALESCE turns into 0. Files attached to tickets are in another
// table and do not count here.
int64_t SqliteStorage::attachmentBytes(int64_t userId) {
    auto s = prepare("SELECT COALESCE(SUM(size), 0) FROM attachments WHERE user_id=?");
    s.bind(userId);
    return s.step() ? s.i(0) : 0;
}

std::vector<std::string> SqliteStorage::attachmentUuids(int64_t userId) {
    auto s = prepare("SELECT uuid FROM attachments WHERE user_id=?");
    s.bind(userId);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.t(0));
    return out;
}

// The attachment rows carry no user id, so the owner is found through the ticket.
std::vector<std::string> SqliteStorage::ticketFileNames(int64_t userId) {
    auto s = prepare(
        "SELECT a.stored_name FROM ticket_attachments a JOIN tickets t ON t.id = a.ticket_id "
        "WHERE t.user_id=?");
    s.bind(userId);
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.t(0));
    return out;
}

int SqliteStorage::codeFailures(int64_t userId, int64_t day) {
    auto s = prepare("SELECT count FROM code_failures WHERE user_id=? AND day=?");
    s.bind(userId).bind(day);
    return s.step() ? static_cast<int>(s.i(0)) : 0;
}

// Keeps one counter per user and day. On day 20000 the first failure removes this user's rows up
// to day 19999 and inserts a count of 1; the second finds that row and raises it to 2.
void SqliteStorage::addCodeFailure(int64_t userId, int64_t day) {
    // Older days are of no use once a new one starts.
    auto old = prepare("DELETE FROM code_failures WHERE user_id=? AND day<?");
    old.bind(userId).bind(day).run();
    auto s = prepare(
        "INSERT INTO code_failures (user_id, day, count) VALUES (?,?,1) "
        "ON CONFLICT(user_id, day) DO UPDATE SET count = count + 1");
    s.bind(userId).bind(day).run();
}

int64_t SqliteStorage::insertTicket(const Ticket& t) {
    auto s = prepare(
        "INSERT INTO tickets (user_id, subject, category, priority, status, created_ms, "
        "last_message_ms) VALUES (?,?,?,?,?,?,?)");
    s.bind(t.userId).bind(t.subject).bind(t.category).bind(t.priority).bind(t.status);
    s.bind(t.createdMs).bind(t.lastMessageMs).run();
    return sqlite3_last_insert_rowid(db_);
}

// Only the status and the time of the last message can change; differences in the other fields are
// ignored.
void SqliteStorage::updateTicket(const Ticket& t) {
    auto s = prepare("UPDATE tickets SET status=?, last_message_ms=? WHERE id=?");
    s.bind(t.status).bind(t.lastMessageMs).bind(t.id).run();
}

// Column 8 is the number of messages, and column 9 the number of support messages the user has not
// read. Both are counted at query time, so they need no upkeep when messages are added. The
// condition must use the alias t and may carry an ORDER BY, as ticketsOfUser() does.
#define TICKET_SELECT(where)                                                                     \
    "SELECT t.id, t.user_id, t.subject, t.category, t.priority, t.status, t.created_ms, "        \
    "t.last_message_ms, (SELECT COUNT(*) FROM ticket_messages m WHERE m.ticket_id = t.id), "     \
    "(SELECT COUNT(*) FROM ticket_messages m WHERE m.ticket_id = t.id AND m.from_admin = 1 AND " \
    "m.read_by_user = 0) FROM tickets t WHERE " where

// Fills Ticket by position, so the order of the columns in TICKET_SELECT and of the struct's
// fields must change together.
static Ticket readTicket(const SqliteStorage::Stmt& s) {
    return Ticket{s.i(0), s.i(1), s.t(2), s.t(3), s.t(4), s.t(5), s.i(6), s.i(7), s.i(8), s.i(9)};
}

std::optional<Ticket> SqliteStorage::ticket(int64_t id) {
    auto s = prepare(TICKET_SELECT("t.id = ?"));
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return readTicket(s);
}

// Most recently active first; tickets with the same last message time are ordered by the higher
// id, so the order is stable.
std::vector<Ticket> SqliteStorage::ticketsOfUser(int64_t userId) {
    auto s = prepare(TICKET_SELECT("t.user_id = ? ORDER BY t.last_message_ms DESC, t.id DESC"));
    s.bind(userId);
    std::vector<Ticket> out;
    while (s.step()) out.push_back(readTicket(s));
    return out;
}

// Stores the message row alone. The ticket's last message time is set through updateTicket(), and
// files are added with insertTicketAttachment() using the id returned here.
int64_t SqliteStorage::insertTicketMessage(const TicketMessage& m) {
    auto s = prepare(
        "INSERT INTO ticket_messages (ticket_id, from_admin, body, created_ms, read_by_user) "
        "VALUES (?,?,?,?,?)");
    s.bind(m.ticketId).bind(int64_t(m.fromAdmin)).bind(m.body).bind(m.createdMs);
    s.bind(int64_t(m.readByUser)).run();
    return sqlite3_last_insert_rowid(db_);
}

// Reads the messages oldest first, then all attachments of the ticket in a second query, and hands
// each to the message with its id. A message without files keeps an empty list, and two queries
// are enough however many messages there are.
std::vector<TicketMessage> SqliteStorage::ticketMessages(int64_t ticketId) {
    std::vector<TicketMessage> out;
    {
        auto s = prepare(
            "SELECT id, from_admin, body, created_ms, read_by_user FROM ticket_messages WHERE "
            "ticket_id=? ORDER BY created_ms, id");
        s.bind(ticketId);
        while (s.step())
            out.push_back({s.i(0), ticketId, s.i(1) != 0, s.t(2), s.i(3), s.i(4) != 0, {}});
    }
    auto s = prepare(
        "SELECT id, message_id, name, mime, size, stored_name FROM ticket_attachments WHERE "
        "ticket_id=? ORDER BY id");
    s.bind(ticketId);
    while (s.step()) {
        TicketAttachment a{s.i(0), s.i(1), ticketId, s.t(2), s.t(3), s.i(4), s.t(5)};
        for (auto& m : out)
            if (m.id == a.messageId) m.attachments.push_back(a);
    }
    return out;
}

// Touches only messages from the admin side, which brings the unread count in TICKET_SELECT to 0.
void SqliteStorage::markTicketRead(int64_t ticketId) {
    auto s =
        prepare("UPDATE ticket_messages SET read_by_user=1 WHERE ticket_id=? AND from_admin=1");
    s.bind(ticketId).run();
}

int64_t SqliteStorage::insertTicketAttachment(const TicketAttachment& a) {
    auto s = prepare(
        "INSERT INTO ticket_attachments (message_id, ticket_id, name, mime, size, stored_name) "
        "VALUES (?,?,?,?,?,?)");
    s.bind(a.messageId).bind(a.ticketId).bind(a.name).bind(a.mime).bind(a.size);
    s.bind(a.storedName).run();
    return sqlite3_last_insert_rowid(db_);
}

// Looks up by id alone; the ticketId in the result leads to the owner through ticket().
std::optional<TicketAttachment> SqliteStorage::ticketAttachment(int64_t id) {
    auto s = prepare(
        "SELECT message_id, ticket_id, name, mime, size, stored_name FROM ticket_attachments "
        "WHERE id=?");
    s.bind(id);
    if (!s.step()) return std::nullopt;
    return TicketAttachment{id, s.i(0), s.i(1), s.t(2), s.t(3), s.i(4), s.t(5)};
}

std::optional<LimitEntry> SqliteStorage::limitEntry(const std::string& kind,
                                                    const std::string& key) {
    auto s = prepare("SELECT first_ms, last_ms, count FROM limits WHERE kind=? AND key=?");
    s.bind(kind).bind(key);
    if (!s.step()) return std::nullopt;
    return LimitEntry{s.i(0), s.i(1), static_cast<int>(s.i(2))};
}

// Stores the given values as they are and adds nothing to an existing count. To raise a counter,
// read it with limitEntry() and write it back within the same transaction.
void SqliteStorage::putLimitEntry(const std::string& kind, const std::string& key,
                                  const LimitEntry& e) {
    auto s = prepare(
        "INSERT OR REPLACE INTO limits (kind, key, first_ms, last_ms, count) VALUES (?,?,?,?,?)");
    s.bind(kind).bind(key).bind(e.first).bind(e.last).bind(int64_t(e.count)).run();
}

void SqliteStorage::deleteLimitEntry(const std::string& kind, const std::string& key) {
    auto s = prepare("DELETE FROM limits WHERE kind=? AND key=?");
    s.bind(kind).bind(key).run();
}

// An entry whose last time equals beforeMs stays. The limits_last index covers this search.
void SqliteStorage::pruneLimitEntries(const std::string& kind, int64_t beforeMs) {
    auto s = prepare("DELETE FROM limits WHERE kind=? AND last_ms<?");
    s.bind(kind).bind(beforeMs).run();
}

// Each new mail first clears out those more than 24 hours (86,400,000 ms) older than itself, so
// the outbox does not grow without end when nobody collects it. The age is measured from the new
// mail's createdMs, not from a clock.
void SqliteStorage::queueMail(const Mail& m) {
    {
        auto old = prepare("DELETE FROM outbox WHERE created_ms<?");
        old.bind(m.createdMs - 24LL * 3600 * 1000).run();
    }
    auto s = prepare(
        "INSERT INTO outbox (at, to_address, purpose, code, created_ms) VALUES (?,?,?,?,?)");
    s.bind(m.at).bind(m.to).bind(m.purpose).bind(m.code).bind(m.createdMs).run();
}

// Hands out the oldest mails and removes them, so a mail is returned once. Run it in a
// transaction, so that reading and deleting form one step.
std::vector<Mail> SqliteStorage::takeMails(int limit) {
    std::vector<Mail> out;
    {
        auto s = prepare(
            "SELECT id, at, to_address, purpose, code, created_ms FROM outbox ORDER BY id LIMIT ?");
        s.bind(int64_t(limit));
        while (s.step()) out.push_back(Mail{s.i(0), s.t(1), s.t(2), s.t(3), s.t(4), s.i(5)});
    }
    // With no mails there is no last id to read. Otherwise the rows were taken in id order from
    // the lowest, so everything up to the last id is what was read: from ids 3, 4 and 7 with a
    // limit of 2, it returns 3 and 4, deletes up to 4 and leaves 7.
    if (!out.empty()) {
        auto s = prepare("DELETE FROM outbox WHERE id<=?");
        s.bind(out.back().id).run();
    }
    return out;
}

// An absent key gives nullopt, which keeps it distinct from a key stored with an empty value.
std::optional<std::string> SqliteStorage::setting(const std::string& key) {
    auto s = prepare("SELECT value FROM settings WHERE key=?");
    s.bind(key);
    if (!s.step()) return std::nullopt;
    return s.t(0);
}

void SqliteStorage::setSetting(const std::string& key, const std::string& value) {
    auto s = prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?,?)");
    s.bind(key).bind(value).run();
}

}  // namespace zs
