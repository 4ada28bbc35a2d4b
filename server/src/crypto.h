#pragma once

#include <string>

namespace zs::crypto {

// Must be called once before any other function (libsodium initialisation).
bool init();

// Argon2id hash in libsodium's self-describing string form. `fast` selects the minimum cost,
// meant for tests and demo seeding only.
std::string hashPassword(const std::string& password, bool fast = false);
bool verifyPassword(const std::string& hash, const std::string& password);

// 32 random bytes as 64 lower-case hex digits.
std::string newToken();
// Lower-case hex SHA-256 of the text; tokens and codes are stored only in this form.
std::string sha256Hex(const std::string& text);
// Six decimal digits, uniformly drawn.
std::string newCode();
// Constant-time comparison of two equally long texts.
bool equalConstantTime(const std::string& a, const std::string& b);

}  // namespace zs::crypto
