/*
 * Declares the SQLite implementation of the Storage interface, which keeps one connection and a
 * cache of compiled statements for its whole life. Callers wrap their work in transaction() and
 * call the other methods from its body, since that is where the mutex is taken. Those methods
 * share the connection and the cache, and reach both through prepare().
 */
#pragma once

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <string>

#include "storage.h"

namespace zs {

// The embedded backend: one SQLite file (WAL mode) for all users. Requests are serialised by one
// lock around each transaction, which is what SQLite allows for writers anyway.
class SqliteStorage final : public Storage {
public:
    // Opens or creates the file and updates its tables; throws if either fails, so a constructed
    // object is ready for use.
    explicit SqliteStorage(const std::string& path);
    ~SqliteStorage() override;
    // The object owns the connection and its statements, and a copy would release them a second
    // time.
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    // May be nested on the same thread; an inner call joins the outer transaction.
    void transaction(const std::function<void()>& body) override;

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
    // True if the record was written, false if the stored one is as new or newer.
    bool putRecordIfNewer(int64_t userId, const SyncRecord& record) override;
    void setRecordSeq(int64_t userId, const std::string& collection, const std::string& uuid,
                      int64_t seq) override;
    // Leaves out the seq range above skipFrom up to and including skipTo.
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

    // Public because file-level helpers in the source file take it as a parameter; its definition
    // stays there.
    class Stmt;

private:
    // The text must be a string literal, since the cache looks it up by address.
    Stmt prepare(const char* sql);
    void exec(const char* sql);
    void migrate();

    sqlite3* db_ = nullptr;
    // Held for the whole of a transaction body, and recursive so that the body can start a nested
    // one.
    std::recursive_mutex mutex_;
    // 0 outside a transaction and 1 inside; nested calls do not raise it. Read and changed only
    // while mutex_ is held.
    int depth_ = 0;
    // Owns the compiled statements until the destructor finalizes them. The keys compare as
    // pointers, so equal texts at different addresses get separate entries.
    std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace zs
