#pragma once
// Attachment and ticket files: where they are kept, and the rules about their names and types.

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zs {

struct ServerConfig;
class Storage;

// Marks a file being written; never part of a stored name.
inline constexpr const char* kTempMark = ".tmp-";

std::string lowerExt(const std::string& name);
// Whether attachments of the extension are taken, and the type they are stored and served as
// (derived from the name, never from what the client declares).
bool isAllowedExt(const std::string& ext);
std::string mimeForExt(const std::string& ext);
// A stored file sent back: a download, never shown by the browser in the API's origin.
void setDownloadHeaders(httplib::Response& res, const std::string& name);
// Executables and scripts are refused by name, by declared type and by their first bytes.
bool isBlockedFile(const std::string& name, const std::string& mime, const std::string& bytes);
// A file name safe to send back in a header: no control characters or quotes.
std::string headerSafeName(const std::string& name);

// Writes the bytes to a temporary file next to the target and syncs them; then placeFile
// renames it into place and syncs the folder, before the row naming it is committed, so a crash
// or power cut never leaves a row without its file. A full disk raises StorageFull.
void writeFileAtomic(const std::filesystem::path& target, const std::string& bytes,
                     std::filesystem::path& tempOut);
void placeFile(const std::filesystem::path& temp, const std::filesystem::path& target);
void syncFolder(const std::filesystem::path& folder);

// Where attachment and ticket files are kept, shared by every server process of an installation.
// Keys are relative paths: "users/<id>/attachments/<uuid>", "users/<id>/tickets/<stored name>".
// A write is two steps so that a file is durable before the row naming it commits and a refused
// write (quota, failed transaction) never replaces what a key held: stage, then place inside the
// transaction, or discard.
class FileStore {
public:
    virtual ~FileStore() = default;
    // Writes the bytes where no reader looks, durable on return; the handle goes to place or
    // discard. A full disk raises StorageFull.
    virtual std::string stage(const std::string& key, const std::string& bytes) = 0;
    // The staged bytes become the key's, replacing any, durable on return.
    virtual void place(const std::string& staged, const std::string& key) = 0;
    virtual void discard(const std::string& staged) noexcept = 0;
    void put(const std::string& key, const std::string& bytes) { place(stage(key, bytes), key); }
    virtual std::optional<std::string> get(const std::string& key) = 0;
    virtual bool exists(const std::string& key) = 0;
    virtual void remove(const std::string& key) noexcept = 0;
    // Every key under `prefix` (an account's "users/<id>"); false when some could not go.
    virtual bool removeAll(const std::string& prefix) noexcept = 0;
    // The keys under `prefix`, staged ones included, last written at least `age` ago.
    virtual std::vector<std::string> listOlderThan(const std::string& prefix,
                                                   std::chrono::seconds age) = 0;
};

// The files in a folder (`--data`), which several processes may share (a network file system
// that keeps rename atomic and fsync honest).
class FolderFileStore final : public FileStore {
public:
    explicit FolderFileStore(std::filesystem::path root) : root_(std::move(root)) {}
    std::string stage(const std::string& key, const std::string& bytes) override;
    void place(const std::string& staged, const std::string& key) override;
    void discard(const std::string& staged) noexcept override;
    std::optional<std::string> get(const std::string& key) override;
    bool exists(const std::string& key) override;
    void remove(const std::string& key) noexcept override;
    bool removeAll(const std::string& prefix) noexcept override;
    std::vector<std::string> listOlderThan(const std::string& prefix,
                                           std::chrono::seconds age) override;

private:
    // The key's path; a key that could leave the folder is refused.
    std::filesystem::path pathOf(const std::string& key) const;
    std::filesystem::path root_;
};

std::string attachmentKey(int64_t userId, const std::string& uuid);
std::string ticketFileKey(int64_t userId, const std::string& storedName);
std::string accountFilesPrefix(int64_t userId);

// At start: temporary files, files no row names and the files of deleted accounts go.
void removeOrphanFiles(FileStore& files, Storage& store);

}  // namespace zs
