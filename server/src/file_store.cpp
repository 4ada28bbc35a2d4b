#include "file_store.h"

#include <fstream>
#include <map>
#include <set>
#include <string_view>

#include "api_server.h"
#include "crypto.h"
#include "http_plumbing.h"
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

std::string mimeForExt(const std::string& ext) {
    static const std::map<std::string, std::string> types = {
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"heic", "image/heic"},
        {"heif", "image/heif"},
        {"svg", "image/svg+xml"},
        {"pdf", "application/pdf"},
        {"txt", "text/plain"},
        {"csv", "text/csv"},
        {"zip", "application/zip"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"mp3", "audio/mpeg"},
        {"mp4", "video/mp4"},
        {"json", "application/json"}};
    auto it = types.find(ext);
    return it == types.end() ? "application/octet-stream" : it->second;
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

void writeFileAtomic(const fs::path& target, const std::string& bytes, fs::path& tempOut) {
    fs::create_directories(target.parent_path());
    tempOut = target;
    tempOut += ".tmp-" + crypto::newToken().substr(0, 12);
    std::ofstream out(tempOut, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + tempOut.string());
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw HttpError{404, Json{{"message", "not_found"}}};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zs
