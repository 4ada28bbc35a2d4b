/*
 * Cleans and checks text: trimming, case and digit folding, UTF-8 and format tests, plus a time
 * formatter. The functions work on bytes, one call does not affect the next, and text in, text out
 * is the common pattern. Order matters for mobiles: normaliseMobile folds digits through
 * latinDigits and repairs the prefix but refuses nothing, and isMobile then judges the result.
 */
#include "validation.h"

#include <ctime>
#include <regex>

namespace zs::validation {

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n\f\v");
    return text.substr(first, last - first + 1);
}

std::string toLower(const std::string& text) {
    std::string out = text;
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

size_t codePoints(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx and are skipped, so the 8 bytes of "سارا" count as
    // 4.
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool isValidUtf8(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte fixes the length: 0xDB is 11011011, so one continuation byte must follow.
        // 0 marks a byte that cannot start a sequence, and the test of i + len keeps the loop from
        // reading past the end.
        size_t len = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        if (len == 0 || i + len > n) return false;
        for (size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

bool isEmail(const std::string& email) {
    static const std::regex re(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
    // The length test comes first, so longer text does not reach the regex.
    return email.size() <= 254 && std::regex_match(email, re);
}

std::string latinDigits(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c0 = static_cast<unsigned char>(text[i]);
        if (c0 == 0xDB && i + 1 < text.size()) {  // U+06F0..U+06F9 Persian
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            if (c1 >= 0xB0 && c1 <= 0xB9) {
                // Persian ۵ is DB B5, and B5 - B0 gives 5. The extra ++i steps over the second
                // byte, which would otherwise be copied as a stray.
                out += static_cast<char>('0' + (c1 - 0xB0));
                ++i;
                continue;
            }
        }
        if (c0 == 0xD9 && i + 1 < text.size()) {  // U+0660..U+0669 Arabic-Indic
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            if (c1 >= 0xA0 && c1 <= 0xA9) {
                out += static_cast<char>('0' + (c1 - 0xA0));
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c0);
    }
    return out;
}

// "+98 912 000 0001" becomes 989120000001, 12 digits, then 09120000001. A text that fits no
// repair, such as "0912123", comes back as its digits for isMobile to refuse.
std::string normaliseMobile(const std::string& mobile) {
    std::string digits;
    for (char c : latinDigits(mobile))
        if (c >= '0' && c <= '9') digits += c;
    // Prefix repairs by erase/insert: GCC 12 warns falsely on "0" + substr under -O2.
    if (digits.rfind("0098", 0) == 0)
        digits.replace(0, 4, 1, '0');  // the international prefix stands for the trunk "0"
    else if (digits.size() == 12 && digits.rfind("98", 0) == 0)
        digits.replace(0, 2, 1, '0');
    else if (digits.size() == 10 && digits[0] == '9')
        digits.insert(digits.begin(), '0');
    return digits;
}

bool isMobile(const std::string& n) {
    if (n.size() != 11 || n[0] != '0' || n[1] != '9') return false;
    for (char c : n)
        if (c < '0' || c > '9') return false;
    return true;
}

bool isUuid(const std::string& t) {
    if (t.size() != 36) return false;
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// 1500 gives "1970-01-01T00:00:01.500Z": whole seconds go through gmtime_r and the remainder is
// printed with three digits.
std::string isoUtc(int64_t ms) {
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(ms % 1000));
    return out;
}

}  // namespace zs::validation
