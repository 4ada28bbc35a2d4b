#pragma once
// Attachment and ticket files on disk, and the rules about their names and types.

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <string>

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
// At start: temporary files, files no row names and folders of deleted accounts go.
void removeOrphanFiles(const ServerConfig& config, Storage& store);
// The file's bytes; 404 when it is missing.
std::string readFile(const std::filesystem::path& path);

}  // namespace zs
