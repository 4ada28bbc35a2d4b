#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage.h"

namespace zs {

// A failed statement; `sqlState` is PostgreSQL's five-character error code ("" when the
// connection itself failed).
class PgError : public std::runtime_error {
public:
    PgError(const std::string& message, std::string sqlState)
        : std::runtime_error(message), sqlState(std::move(sqlState)) {}
    std::string sqlState;
};

// The backend for several server processes: one PostgreSQL database, a pool of connections per
// process. A transaction takes one connection for the calling thread; every operation inside it
// runs on that connection. Transactions run at READ COMMITTED; the operations that read state a
// request is about to change (syncSeq, code, attachmentBytes; limitEntry its key) lock the user's
// row, so requests of one user that change the same things run one after another, in every process,
// while other users proceed in parallel. A transaction that lost a race (serialisation failure,
// deadlock, a unique key taken meanwhile) is rolled back and run again, a few times at most.
class PostgresStorage final : public Storage {
public:
    // `uri`: a libpq connection URI (postgresql://user@host:port/database?…). Creates or migrates
    // the schema. `poolSize`: the most connections this process opens.
    PostgresStorage(const std::string& uri, int poolSize = 10);
    ~PostgresStorage() override;
    PostgresStorage(const PostgresStorage&) = delete;
    PostgresStorage& operator=(const PostgresStorage&) = delete;

    // The schema version this build creates; a database with a higher one is refused.
    static int schemaVersion();

    void transaction(const std::function<void()>& body) override;
    std::unique_ptr<UserHold> holdUser(int64_t userId) override;

    std::optional<User> userById(int64_t id) override;
    std::optional<User> userByEmail(const std::string& email) override;
    std::optional<User> userByMobile(const std::string& mobile) override;
    int64_t insertUser(const User& user) override;
    void updateUser(const User& user) override;
    void deleteUser(int64_t id) override;

    void insertToken(const std::string& hash, int64_t userId, int64_t nowMs) override;
    std::optional<int64_t> tokenUser(const std::string& hash) override;
    std::optional<TokenInfo> token(const std::string& hash) override;
    void touchToken(const std::string& hash, int64_t nowMs) override;
    std::vector<TokenInfo> tokensOfUser(int64_t userId) override;
    void deleteToken(const std::string& hash) override;
    void deleteTokensOfUser(int64_t userId, const std::string& exceptHash) override;

    std::optional<Code> code(int64_t userId, const std::string& purpose) override;
    void putCode(const Code& code) override;
    void deleteCode(int64_t userId, const std::string& purpose) override;
    int codeFailures(int64_t userId, int64_t day) override;
    void addCodeFailure(int64_t userId, int64_t day) override;

    int64_t syncSeq(int64_t userId) override;
    void setSyncSeq(int64_t userId, int64_t seq) override;
    std::optional<SyncRecord> record(int64_t userId, const std::string& collection,
                                     const std::string& uuid) override;
    void putRecord(int64_t userId, const SyncRecord& record) override;
    bool putRecordIfNewer(int64_t userId, const SyncRecord& record) override;
    std::vector<bool> putRecordsIfNewer(int64_t userId,
                                        const std::vector<SyncRecord>& records) override;
    void setRecordSeq(int64_t userId, const std::string& collection, const std::string& uuid,
                      int64_t seq) override;
    std::vector<SyncRecord> changesAfter(int64_t userId, int64_t after, int64_t skipFrom,
                                         int64_t skipTo, int limit) override;

    std::optional<AttachmentMeta> attachment(int64_t userId, const std::string& uuid) override;
    void putAttachment(const AttachmentMeta& meta) override;
    void deleteAttachment(int64_t userId, const std::string& uuid) override;
    int64_t attachmentBytes(int64_t userId) override;
    std::vector<std::string> attachmentUuids(int64_t userId) override;

    int64_t insertTicket(const Ticket& ticket) override;
    void updateTicket(const Ticket& ticket) override;
    std::optional<Ticket> ticket(int64_t id) override;
    std::vector<Ticket> ticketsOfUser(int64_t userId) override;
    int64_t insertTicketMessage(const TicketMessage& message) override;
    std::vector<TicketMessage> ticketMessages(int64_t ticketId) override;
    void markTicketRead(int64_t ticketId) override;
    int64_t insertTicketAttachment(const TicketAttachment& attachment) override;
    std::optional<TicketAttachment> ticketAttachment(int64_t id) override;
    std::vector<std::string> ticketFileNames(int64_t userId) override;

    std::optional<LimitEntry> limitEntry(const std::string& kind, const std::string& key) override;
    void putLimitEntry(const std::string& kind, const std::string& key,
                       const LimitEntry& entry) override;
    void deleteLimitEntry(const std::string& kind, const std::string& key) override;
    void pruneLimitEntries(const std::string& kind, int64_t beforeMs) override;
    void queueMail(const Mail& mail) override;
    std::vector<Mail> takeMails(int limit) override;

    std::optional<std::string> setting(const std::string& key) override;
    void setSetting(const std::string& key, const std::string& value) override;

    struct Conn;
    class Query;
    class Result;

private:
    std::unique_ptr<Conn> connect();
    std::unique_ptr<Conn> acquire();
    void release(std::unique_ptr<Conn> conn);
    Conn& current();  // the calling thread's connection; throws outside a transaction
    Query query(const char* sql);
    void migrate();

    std::string uri_;
    int poolSize_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<Conn>> idle_;
    int open_ = 0;
};

}  // namespace zs
