#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zs::validation {

std::string trim(const std::string& text);
std::string toLower(const std::string& text);
// Number of Unicode code points of a UTF-8 text (invalid bytes count as one each).
size_t codePoints(const std::string& text);
bool isValidUtf8(const std::string& text);

bool isEmail(const std::string& email);
// Iranian mobile number in the form "09xxxxxxxxx": Persian and Arabic digits are folded,
// other characters dropped, "0098"/"98" prefixes and a missing leading zero repaired.
std::string normaliseMobile(const std::string& mobile);
bool isMobile(const std::string& normalised);
bool isUuid(const std::string& text);
// Folds Persian and Arabic-Indic digits to ASCII digits.
std::string latinDigits(const std::string& text);

// "2026-12-14T05:10:28.000Z"
std::string isoUtc(int64_t ms);

}  // namespace zs::validation
