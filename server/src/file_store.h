#pragma once
// Attachment and ticket files on disk, and the rules about their names and types.

#include <cstdint>
#include <filesystem>
#include <string>

namespace zs {

struct ServerConfig;

std::string lowerExt(const std::string& name);
std::string mimeForExt(const std::string& ext);
// Executables and scripts are refused by name, by declared type and by their first bytes.
bool isBlockedFile(const std::string& name, const std::string& mime, const std::string& bytes);
// A file name safe to send back in a header: no control characters or quotes.
std::string headerSafeName(const std::string& name);

// Writes the bytes next to the target; the caller renames the temporary file into place once
// the row naming it is committed, so a crash never leaves half a file.
void writeFileAtomic(const std::filesystem::path& target, const std::string& bytes,
                     std::filesystem::path& tempOut);
// The file's bytes; 404 when it is missing.
std::string readFile(const std::filesystem::path& path);

}  // namespace zs
