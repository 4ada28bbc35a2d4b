#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace zs {

struct User {
    int64_t id = 0;
    std::string email;   // lower case
    std::string mobile;  // normalised "09…"
    std::string firstName;
    std::string lastName;
    std::string locale = "fa";
    std::optional<std::string> jobTitle;
    bool twoFactorEnabled = false;
    std::optional<std::string> bankHolderName;
    std::optional<std::string> bankName;
    std::optional<std::string> bankCardNumber;
    std::optional<std::string> bankSheba;
    std::string passwordHash;
    bool verified = false;
    bool disabled = false;
    std::string disabledReason;
    // Bytes; absent means the server default, a negative value means unlimited.
    std::optional<int64_t> storageLimit;
    int64_t createdMs = 0;
};

// One outstanding e-mailed code per user and purpose ("verify", "login", "reset").
struct Code {
    int64_t userId = 0;
    std::string purpose;
    std::string codeHash;
    int64_t createdMs = 0;
    int64_t expiresMs = 0;
    int attempts = 0;
};

struct TokenInfo {
    std::string hash;  // SHA-256 of the token, hex
    int64_t userId = 0;
    int64_t createdMs = 0;
    int64_t lastUsedMs = 0;
};

// Raised by a backend (and by the file writes) when the disk or quota is full, so that every
// writing route can answer it as such.
struct StorageFull : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SyncRecord {
    std::string collection;
    std::string uuid;
    std::string payloadJson;  // compact JSON text of the record map, key order kept
    int64_t updatedMs = 0;
    bool deleted = false;
    int64_t seq = 0;
};

// One counter of a guessing or mail limit, shared by every server process.
struct LimitEntry {
    int64_t first = 0;  // start of its window (or its day)
    int64_t last = 0;   // latest event counted
    int count = 0;
};

// One e-mailed code waiting in the outbox for the mail relay.
struct Mail {
    int64_t id = 0;
    std::string at;  // ISO-8601 time of sending
    std::string to;
    std::string purpose;
    std::string code;
    int64_t createdMs = 0;
};

struct AttachmentMeta {
    int64_t userId = 0;
    std::string uuid;
    std::string ownerUuid;
    std::string name;
    std::string mime;
    int64_t size = 0;
    int64_t createdMs = 0;
};

struct Ticket {
    int64_t id = 0;
    int64_t userId = 0;
    std::string subject;
    std::string category;
    std::string priority;
    std::string status;  // open, answered, closed
    int64_t createdMs = 0;
    int64_t lastMessageMs = 0;
    int64_t messagesCount = 0;  // filled by reads
    int64_t unread = 0;         // support messages the user has not seen; filled by reads
};

struct TicketAttachment {
    int64_t id = 0;
    int64_t messageId = 0;
    int64_t ticketId = 0;
    std::string name;
    std::string mime;
    int64_t size = 0;
    std::string storedName;  // file name under the ticket folder
};

struct TicketMessage {
    int64_t id = 0;
    int64_t ticketId = 0;
    bool fromAdmin = false;
    std::string body;
    int64_t createdMs = 0;
    bool readByUser = false;
    std::vector<TicketAttachment> attachments;  // filled by reads
};

// Held by a request whose work spans several transactions (a push stored in chunks); released
// when it goes.
class UserHold {
public:
    virtual ~UserHold() = default;
};

// Everything the server keeps, as plain operations. The SQLite backend is the embedded default;
// another backend (PostgreSQL) implements the same operations. All calls made inside
// `transaction` are atomic and isolated from other requests; calls outside one are not allowed.
class Storage {
public:
    virtual ~Storage() = default;

    // Runs `body` in one transaction; an exception rolls it back and is re-raised. Reads that
    // decide a change (syncSeq, code, attachmentBytes, limitEntry) hold what they read until the
    // end, so competing requests, in any process, run one after another there. A backend may
    // run `body` again after losing a race to another transaction (PostgreSQL does), so a body
    // keeps its effects outside the store to its last steps.
    virtual void transaction(const std::function<void()>& body) = 0;
    // One holder per user at a time, in every process on the store; the holder's transactions
    // run as usual meanwhile. The default serves one process (the embedded SQLite file).
    virtual std::unique_ptr<UserHold> holdUser(int64_t userId) {
        struct Local final : UserHold {
            explicit Local(std::mutex& m) : lock(m) {}
            std::lock_guard<std::mutex> lock;
        };
        static std::array<std::mutex, 1024> stripes;
        return std::make_unique<Local>(stripes[static_cast<size_t>(userId) % stripes.size()]);
    }

    // Users
    virtual std::optional<User> userById(int64_t id) = 0;
    virtual std::optional<User> userByEmail(const std::string& email) = 0;
    virtual std::optional<User> userByMobile(const std::string& mobile) = 0;
    virtual int64_t insertUser(const User& user) = 0;
    virtual void updateUser(const User& user) = 0;
    // Removes the user and every row that belongs to it (tokens, codes, records, attachments,
    // tickets). Files are the caller's business.
    virtual void deleteUser(int64_t id) = 0;

    // Tokens (by hash)
    virtual void insertToken(const std::string& hash, int64_t userId, int64_t nowMs) = 0;
    virtual std::optional<int64_t> tokenUser(const std::string& hash) = 0;
    virtual std::optional<TokenInfo> token(const std::string& hash) = 0;
    virtual void touchToken(const std::string& hash, int64_t nowMs) = 0;
    virtual std::vector<TokenInfo> tokensOfUser(int64_t userId) = 0;
    virtual void deleteToken(const std::string& hash) = 0;
    virtual void deleteTokensOfUser(int64_t userId, const std::string& exceptHash) = 0;

    // Codes
    virtual std::optional<Code> code(int64_t userId, const std::string& purpose) = 0;
    virtual void putCode(const Code& code) = 0;  // replaces the user's code of that purpose
    virtual void deleteCode(int64_t userId, const std::string& purpose) = 0;
    // Wrong codes typed for the user on a day (days counted from the epoch, UTC).
    virtual int codeFailures(int64_t userId, int64_t day) = 0;
    virtual void addCodeFailure(int64_t userId, int64_t day) = 0;

    // Sync records. The sequence is the user's last issued cursor value.
    virtual int64_t syncSeq(int64_t userId) = 0;
    virtual void setSyncSeq(int64_t userId, int64_t seq) = 0;
    virtual std::optional<SyncRecord> record(int64_t userId, const std::string& collection,
                                             const std::string& uuid) = 0;
    virtual void putRecord(int64_t userId, const SyncRecord& record) = 0;
    // Stores the record unless one with the same key has an equal or greater stamp; returns
    // whether it was stored. One round trip for the common case of the sync push.
    virtual bool putRecordIfNewer(int64_t userId, const SyncRecord& record) = 0;
    // The same for a whole push; returns, per record, whether it was stored. Of several records
    // with one key only the newest (the first among equal stamps) can be stored. A backend with
    // round trips overrides it with one statement.
    virtual std::vector<bool> putRecordsIfNewer(int64_t userId,
                                                const std::vector<SyncRecord>& records) {
        std::vector<bool> stored(records.size(), false);
        for (const size_t i : newestOfEachKey(records))
            stored[i] = putRecordIfNewer(userId, records[i]);
        return stored;
    }
    virtual void setRecordSeq(int64_t userId, const std::string& collection,
                              const std::string& uuid, int64_t seq) = 0;
    // Records with seq > after, skipping seq in (skipFrom, skipTo], ascending, at most `limit`.
    virtual std::vector<SyncRecord> changesAfter(int64_t userId, int64_t after, int64_t skipFrom,
                                                 int64_t skipTo, int limit) = 0;

    // Attachments
    virtual std::optional<AttachmentMeta> attachment(int64_t userId, const std::string& uuid) = 0;
    virtual void putAttachment(const AttachmentMeta& meta) = 0;
    virtual void deleteAttachment(int64_t userId, const std::string& uuid) = 0;
    virtual int64_t attachmentBytes(int64_t userId) = 0;
    virtual std::vector<std::string> attachmentUuids(int64_t userId) = 0;

    // Tickets
    virtual int64_t insertTicket(const Ticket& ticket) = 0;
    virtual void updateTicket(const Ticket& ticket) = 0;
    virtual std::optional<Ticket> ticket(int64_t id) = 0;
    virtual std::vector<Ticket> ticketsOfUser(int64_t userId) = 0;
    virtual int64_t insertTicketMessage(const TicketMessage& message) = 0;
    virtual std::vector<TicketMessage> ticketMessages(int64_t ticketId) = 0;
    virtual void markTicketRead(int64_t ticketId) = 0;
    virtual int64_t insertTicketAttachment(const TicketAttachment& attachment) = 0;
    virtual std::optional<TicketAttachment> ticketAttachment(int64_t id) = 0;
    // Stored file names of every ticket attachment of the user.
    virtual std::vector<std::string> ticketFileNames(int64_t userId) = 0;

    // Limits: counters by kind ("login", "mail", …) and key, shared by every process. The entry
    // read is held until the transaction ends, so two processes never count from the same value.
    virtual std::optional<LimitEntry> limitEntry(const std::string& kind,
                                                 const std::string& key) = 0;
    virtual void putLimitEntry(const std::string& kind, const std::string& key,
                               const LimitEntry& entry) = 0;
    virtual void deleteLimitEntry(const std::string& kind, const std::string& key) = 0;
    // Drops the kind's entries whose latest event is before `beforeMs`.
    virtual void pruneLimitEntries(const std::string& kind, int64_t beforeMs) = 0;

    // Mail outbox: the codes to send. Queueing drops mails older than a day (their codes have
    // long expired); taking removes the oldest `limit` mails and returns them, oldest first.
    virtual void queueMail(const Mail& mail) = 0;
    virtual std::vector<Mail> takeMails(int limit) = 0;

    // Server settings (app/meta values)
    virtual std::optional<std::string> setting(const std::string& key) = 0;
    virtual void setSetting(const std::string& key, const std::string& value) = 0;

protected:
    // Indices of the records that may be stored from a batch, in the batch's order.
    static std::vector<size_t> newestOfEachKey(const std::vector<SyncRecord>& records) {
        std::unordered_map<std::string, size_t> best;
        best.reserve(records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            auto [it, fresh] = best.try_emplace(records[i].collection + '\n' + records[i].uuid, i);
            if (!fresh && records[i].updatedMs > records[it->second].updatedMs) it->second = i;
        }
        std::vector<size_t> out;
        out.reserve(best.size());
        for (size_t i = 0; i < records.size(); ++i)
            if (best.at(records[i].collection + '\n' + records[i].uuid) == i) out.push_back(i);
        return out;
    }
};

}  // namespace zs
