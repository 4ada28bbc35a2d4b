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

std::string dataPath(const ServerConfig& config, int64_t userId) {
    return (fs::path(config.dataDir) / "users" / std::to_string(userId)).string();
}

std::string lowerExt(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    return toLower(name.substr(dot + 1));
}

// The types the program offers for attachments, with the type they are stored and served as.
// Pages, vector images, scripts and macro-enabled documents are not among them.
const std::map<std::string, std::string>& allowedTypes() {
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
    if (exts.count(lowerExt(name)) || mimes.count(toLower(mime))) return true;
    auto starts = [&](std::string_view magic) {
        return bytes.size() >= magic.size() &&
               std::string_view(bytes).substr(0, magic.size()) == magic;
    };
    using namespace std::string_view_literals;
    return starts("MZ"sv) ||
           starts(
               "\x7f"
               "ELF"sv) ||
           starts("#!"sv) || starts("\xfe\xed\xfa\xce"sv) || starts("\xfe\xed\xfa\xcf"sv) ||
           starts("\xce\xfa\xed\xfe"sv) || starts("\xcf\xfa\xed\xfe"sv);
}

std::string headerSafeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7f) out += static_cast<char>(c);
    return out.empty() ? "file" : out;
}

namespace {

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

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) failWrite(folder, errno);
    const int rc = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (rc != 0) failWrite(folder, error);
}

void writeFileAtomic(const fs::path& target, const std::string& bytes, fs::path& tempOut) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) failWrite(target.parent_path(), ec.value());
    tempOut = target;
    tempOut += kTempMark + crypto::newToken().substr(0, 12);
    const int fd = ::open(tempOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) failWrite(tempOut, errno);
    size_t done = 0;
    while (done < bytes.size()) {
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
    if (::close(fd) != 0) failWrite(tempOut, errno, true);
}

void placeFile(const fs::path& temp, const fs::path& target) {
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) failWrite(target, ec.value());
    syncFolder(target.parent_path());
}

void removeOrphanFiles(const ServerConfig& config, Storage& store) {
    constexpr auto kOrphanAge = std::chrono::hours(1);
    const fs::path users = fs::path(config.dataDir) / "users";
    std::error_code ec;
    if (!fs::is_directory(users, ec)) return;
    size_t removed = 0;
    auto drop = [&](const fs::path& p) {
        std::error_code rc;
        if (fs::remove_all(p, rc) > 0 && !rc) ++removed;
    };
    for (const auto& userDir : fs::directory_iterator(users, ec)) {
        const auto idText = userDir.path().filename().string();
        if (idText.empty() || idText.find_first_not_of("0123456789") != std::string::npos) continue;
        const int64_t id = std::stoll(idText);
        std::optional<User> user;
        std::set<std::string> attachments, ticketFiles;
        store.transaction([&] {
            user = store.userById(id);
            if (!user) return;
            for (auto& u : store.attachmentUuids(id)) attachments.insert(std::move(u));
            for (auto& n : store.ticketFileNames(id)) ticketFiles.insert(std::move(n));
        });
        // An account deleted by a request that stopped before its files went.
        if (!user) {
            drop(userDir.path());
            continue;
        }
        for (const auto& [folder, known] :
             {std::pair{"attachments", &attachments}, std::pair{"tickets", &ticketFiles}}) {
            std::error_code fe;
            for (const auto& f : fs::directory_iterator(userDir.path() / folder, fe)) {
                const auto name = f.path().filename().string();
                // Several processes share the folder: a file written within the hour may be a
                // request's in another process, whose row is not committed yet.
                std::error_code te;
                const auto written = fs::last_write_time(f.path(), te);
                if (te || fs::file_time_type::clock::now() - written < kOrphanAge) continue;
                if (name.find(kTempMark) != std::string::npos || !known->count(name))
                    drop(f.path());
            }
        }
    }
    if (removed > 0) logLine("removed " + std::to_string(removed) + " orphaned files");
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HttpError{404, Json{{"message", "not_found"}}};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zs
