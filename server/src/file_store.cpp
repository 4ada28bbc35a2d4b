/*
 * Keeps uploaded files in a folder tree addressed by relative keys, and decides which types are
 * accepted and how they are served. A write has two steps: the bytes are first staged and synced
 * under a temporary name beside the target, then placed by a rename, or discarded if the request
 * fails. Keys pass through one check that keeps them below the root folder. Files and database
 * rows cannot be committed together, so a clean-up pass later compares the two and removes files
 * that no row names.
 */
#include "file_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>

#include "api_server.h"
#include "crypto.h"
#include "http_plumbing.h"
#include "mailer.h"
#include "storage.h"
#include "validation.h"

namespace fs = std::filesystem;

namespace zs {

using namespace validation;

// The same "users/<id>" layout as accountFilesPrefix, but as a path under the data folder and not
// as a store key.
std::string dataPath(const ServerConfig& config, int64_t userId) {
    return (fs::path(config.dataDir) / "users" / std::to_string(userId)).string();
}

// "scan.JPG" gives "jpg" and "a.tar.gz" gives "gz". A name without a dot, or ending in one, gives
// the empty text, which is not an allowed type.
std::string lowerExt(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    return toLower(name.substr(dot + 1));
}

// The types the program offers for attachments, with the type they are stored and served as.
// Pages, vector images, scripts and macro-enabled documents are not among them.
const std::map<std::string, std::string>& allowedTypes() {
    // Built on the first call and kept for the life of the process, so the returned reference and
    // iterators into it stay valid. Keys are lower case; look them up with the result of lowerExt.
    static const std::map<std::string, std::string> types = {
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"heic", "image/heic"},
        {"heif", "image/heif"},
        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"pdf", "application/pdf"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"rtf", "application/rtf"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"odt", "application/vnd.oasis.opendocument.text"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"zip", "application/zip"},
        {"rar", "application/vnd.rar"},
        {"7z", "application/x-7z-compressed"},
        {"mp3", "audio/mpeg"},
        {"m4a", "audio/mp4"},
        {"wav", "audio/wav"},
        {"ogg", "audio/ogg"},
        {"mp4", "video/mp4"},
        {"mov", "video/quicktime"},
        {"webm", "video/webm"},
        // Plain data of any other kind, kept and served as opaque bytes.
        {"bin", "application/octet-stream"},
        {"dat", "application/octet-stream"}};
    return types;
}

bool isAllowedExt(const std::string& ext) {
    return allowedTypes().count(ext) > 0;
}

std::string mimeForExt(const std::string& ext) {
    auto it = allowedTypes().find(ext);
    return it == allowedTypes().end() ? "application/octet-stream" : it->second;
}

void setDownloadHeaders(httplib::Response& res, const std::string& name) {
    // The file is offered as a download under a cleaned name. The headers after it stop the
    // browser from guessing another type, from running anything should the file be opened as a
    // page, and from keeping a copy.
    res.set_header("Content-Disposition", "attachment; filename=\"" + headerSafeName(name) + "\"");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    res.set_header("Cache-Control", "private, no-store");
}

bool isBlockedFile(const std::string& name, const std::string& mime, const std::string& bytes) {
    static const std::set<std::string> exts = {
        "exe", "dll", "com", "bat", "cmd", "msi", "msp",   "scr", "pif", "cpl",  "ps1", "psm1",
        "vbs", "vbe", "js",  "jse", "wsf", "wsh", "hta",   "jar", "sh",  "bash", "zsh", "csh",
        "ksh", "run", "app", "apk", "elf", "so",  "dylib", "lnk", "reg", "deb",  "rpm"};
    static const std::set<std::string> mimes = {
        "application/x-msdownload", "application/x-msdos-program",
        "application/x-executable", "application/x-sh",
        "application/x-bat",        "application/x-msi",
        "application/java-archive", "application/vnd.microsoft.portable-executable",
        "text/x-shellscript",       "application/x-elf",
        "application/javascript",   "text/javascript"};
    // Name, declared type and content are judged separately and one hit is enough, so a program
    // renamed to "photo.jpg" is still caught by its first bytes below.
    if (exts.count(lowerExt(name)) || mimes.count(toLower(mime))) return true;
    auto starts = [&](std::string_view magic) {
        return bytes.size() >= magic.size() &&
               std::string_view(bytes).substr(0, magic.size()) == magic;
    };
    using namespace std::string_view_literals;
    // The "\x7f" stands in a literal of its own because a hex escape takes in every hex digit that
    // follows, and the E of "ELF" is one. The last two patterns are the two before them in
    // reversed byte order.
    return starts("MZ"sv) ||
           starts(
               "\x7f"
               "ELF"sv) ||
           starts("#!"sv) || starts("\xfe\xed\xfa\xce"sv) || starts("\xfe\xed\xfa\xcf"sv) ||
           starts("\xce\xfa\xed\xfe"sv) || starts("\xcf\xfa\xed\xfe"sv);
}

// A line break would end the header and a quote or backslash would upset the quoted file name, so
// these are dropped: a"b.pdf becomes ab.pdf. Bytes from 0x80 up are kept, so UTF-8 names survive;
// reading them as unsigned matters, since as negative values they would fail the 0x20 test.
std::string headerSafeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7f) out += static_cast<char>(c);
    return out.empty() ? "file" : out;
}

namespace {

// Callers pass the error number as a value, so removing the file here cannot overwrite it. A full
// disk or used-up quota gets its own exception type, which lets callers tell it from other
// failures.
[[noreturn]] void failWrite(const fs::path& path, int error, bool removeIt = false) {
    if (removeIt) {
        std::error_code ec;
        fs::remove(path, ec);
    }
    const std::string what = "cannot write " + path.string() + ": " + std::strerror(error);
    if (error == ENOSPC || error == EDQUOT) throw StorageFull(what);
    throw std::runtime_error(what);
}

}  // namespace

// On POSIX systems a rename is sure to survive a crash only once the folder holding the name is
// synced as well.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) failWrite(folder, errno);
    const int rc = ::fsync(fd);
    // Saved at once, because close may change errno.
    const int error = errno;
    ::close(fd);
    if (rc != 0) failWrite(folder, error);
}

// Despite the name, the target is not touched here: the finished bytes stay in the temporary file
// reported through `tempOut`, and placeFile moves them. The temporary file lies in the target's
// folder so that the rename stays within one file system.
void writeFileAtomic(const fs::path& target, const std::string& bytes, fs::path& tempOut) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) failWrite(target.parent_path(), ec.value());
    tempOut = target;
    // The random part keeps two simultaneous writes of one key apart; the mark lets
    // removeOrphanFiles recognise what an interrupted write left behind.
    tempOut += kTempMark + crypto::newToken().substr(0, 12);
    const int fd = ::open(tempOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) failWrite(tempOut, errno);
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the data: if 4,096 of 10,000 bytes went out, the next round
        // asks for the other 5,904. An interrupted call is repeated; one that writes nothing is
        // treated as an I/O error, so the loop cannot spin.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            failWrite(tempOut, error, true);
        }
        done += static_cast<size_t>(n);
    }
    // The bytes are on disk before any row can name them.
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        failWrite(tempOut, error, true);
    }
    // Some file systems report a failed write only on close, so this result counts too.
    if (::close(fd) != 0) failWrite(tempOut, errno, true);
}

// The rename replaces an existing target in one step, so readers see the old file or the new one.
// If the folder sync then fails, this throws although the file already has its final name.
void placeFile(const fs::path& temp, const fs::path& target) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) failWrite(target, ec.value());
    syncFolder(target.parent_path());
}

fs::path FolderFileStore::pathOf(const std::string& key) const {
    const fs::path rel(key);
    bool ok = !key.empty() && rel.is_relative();
    // "users/7/../8" is refused, and so is a trailing slash, which yields an empty last part. The
    // exception passes through get, exists, stage and place, while the noexcept methods swallow
    // it.
    for (const auto& part : rel) ok = ok && part != ".." && part != "." && !part.empty();
    if (!ok) throw std::invalid_argument("bad file key: " + key);
    return root_ / rel;
}

std::string FolderFileStore::stage(const std::string& key, const std::string& bytes) {
    fs::path temp;
    writeFileAtomic(pathOf(key), bytes, temp);
    // Returned as a key relative to the root, so that place and discard can send it through pathOf
    // like any other.
    return fs::relative(temp, root_).generic_string();
}

void FolderFileStore::place(const std::string& staged, const std::string& key) {
    placeFile(pathOf(staged), pathOf(key));
}

void FolderFileStore::discard(const std::string& staged) noexcept {
    std::error_code ec;
    try {
        // A file already gone is no error. The catch is needed for the exceptions of pathOf, which
        // would otherwise end the process in a noexcept method.
        fs::remove(pathOf(staged), ec);
    } catch (...) {
    }
}

std::optional<std::string> FolderFileStore::get(const std::string& key) {
    std::ifstream in(pathOf(key), std::ios::binary);
    // Any failure to open counts as absent, not just a missing file. The content is read into
    // memory whole.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FolderFileStore::exists(const std::string& key) {
    std::error_code ec;
    return fs::is_regular_file(pathOf(key), ec);
}

void FolderFileStore::remove(const std::string& key) noexcept {
    std::error_code ec;
    try {
        fs::remove(pathOf(key), ec);
    } catch (...) {
    }
}

bool FolderFileStore::removeAll(const std::string& prefix) noexcept {
    std::error_code ec;
    try {
        fs::remove_all(pathOf(prefix), ec);
    } catch (...) {
        return false;
    }
    // A prefix that does not exist is a success, so repeating a removal is harmless.
    return !ec;
}

std::vector<std::string> FolderFileStore::listOlderThan(const std::string& prefix,
                                                        std::chrono::seconds age) {
    std::vector<std::string> out;
    std::error_code ec;
    const fs::path start = pathOf(prefix);
    if (!fs::is_directory(start, ec)) return out;
    const auto cutoff = fs::file_time_type::clock::now() - age;
    // The error-code forms keep the walk from throwing; an error while moving on ends it, and the
    // keys found so far are returned.
    for (auto it = fs::recursive_directory_iterator(start, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Errors of a single file are kept apart from the walk's own, so a file that vanishes
        // meanwhile is skipped and the walk goes on.
        std::error_code fe;
        if (!it->is_regular_file(fe) || fe) continue;
        const auto written = fs::last_write_time(it->path(), fe);
        if (fe || written > cutoff) continue;
        out.push_back(fs::relative(it->path(), root_, fe).generic_string());
    }
    return out;
}

// Keys built on this prefix have the four parts that removeOrphanFiles takes apart again; a change
// of layout must be made in both places.
std::string accountFilesPrefix(int64_t userId) {
    return "users/" + std::to_string(userId);
}
std::string attachmentKey(int64_t userId, const std::string& uuid) {
    return accountFilesPrefix(userId) + "/attachments/" + uuid;
}
std::string ticketFileKey(int64_t userId, const std::string& storedName) {
    return accountFilesPrefix(userId) + "/tickets/" + storedName;
}

void removeOrphanFiles(FileStore& files, Storage& store) {
    constexpr auto kOrphanAge = std::chrono::hours(1);
    // "users/<id>/<area>/<name>" by account; anything else is left alone.
    struct Owned {
        std::vector<std::string> all, old;
    };
    std::map<int64_t, Owned> byUser;
    // "users/42/attachments/abc" gives 42 with the area "attachments" and the name "abc". Any
    // other shape gives -1 and leaves the two outputs as they were.
    auto ownerOf = [](const std::string& key, std::string* area, std::string* name) {
        const auto parts = [&] {
            std::vector<std::string> v;
            size_t from = 0;
            for (size_t at; (at = key.find('/', from)) != std::string::npos; from = at + 1)
                v.push_back(key.substr(from, at - from));
            v.push_back(key.substr(from));
            return v;
        }();
        // Eighteen digits fit into 64 bits, so stoll cannot overflow. The test for an empty id is
        // needed as well, since the digit search finds nothing wrong with one.
        if (parts.size() != 4 || parts[0] != "users" || parts[1].empty() ||
            parts[1].find_first_not_of("0123456789") != std::string::npos || parts[1].size() > 18)
            return int64_t(-1);
        *area = parts[2];
        *name = parts[3];
        return int64_t(std::stoll(parts[1]));
    };
    std::string area, name;
    // An age of zero lists fresh files too. This list shows which accounts have files and how
    // many; it is not used to pick single files for removal.
    for (auto& key : files.listOlderThan("users", std::chrono::seconds(0)))
        if (const int64_t id = ownerOf(key, &area, &name); id >= 0)
            byUser[id].all.push_back(std::move(key));
    // Several processes share the files: one written within the hour may be a request's in
    // another process, whose row is not committed yet.
    for (auto& key : files.listOlderThan("users", kOrphanAge))
        if (const int64_t id = ownerOf(key, &area, &name); id >= 0)
            byUser[id].old.push_back(std::move(key));
    size_t removed = 0;
    for (const auto& [id, owned] : byUser) {
        std::optional<User> user;
        std::set<std::string> attachments, ticketFiles;
        // The names are read after the files were listed, so a row committed in between still
        // protects its file.
        store.transaction([&] {
            user = store.userById(id);
            if (!user) return;
            for (auto& u : store.attachmentUuids(id)) attachments.insert(std::move(u));
            for (auto& n : store.ticketFileNames(id)) ticketFiles.insert(std::move(n));
        });
        // An account deleted by a request that stopped before its files went.
        if (!user) {
            // Here age does not matter: without an account the whole folder goes. A failed removal
            // adds nothing to the count.
            if (files.removeAll(accountFilesPrefix(id))) removed += owned.all.size();
            continue;
        }
        // With two-hour-old files a and b and a ten-minute-old c, and a row for a alone, b is
        // removed and c stays for now.
        for (const auto& key : owned.old) {
            ownerOf(key, &area, &name);
            const std::set<std::string>* known = area == "attachments" ? &attachments
                                                 : area == "tickets"   ? &ticketFiles
                                                                       : nullptr;
            // A folder of any other name has no rows to compare with, so its files are kept.
            if (!known) continue;
            // A temporary file this old was left by a write that was never placed or discarded, so
            // it goes without a look at the rows.
            if (name.find(kTempMark) != std::string::npos || !known->count(name)) {
                files.remove(key);
                ++removed;
            }
        }
    }
    if (removed > 0) logLine("removed " + std::to_string(removed) + " orphaned files");
}

}  // namespace zs
