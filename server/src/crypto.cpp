/*
 * Wraps libsodium to hash and check passwords, make random tokens and six-digit codes, and digest
 * or compare strings; init() has to succeed before the rest is used.
 */
#include "crypto.h"

#include <sodium.h>

#include <cstdio>
#include <stdexcept>

namespace zs::crypto {

bool init() {
    // A repeat call returns 1, which also counts as success.
    return sodium_init() >= 0;
}

std::string hashPassword(const std::string& password, bool fast) {
    char out[crypto_pwhash_STRBYTES];
    const auto ops = fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    // The output string embeds salt and cost settings, so verifyPassword() needs no fast flag.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verifyPassword(const std::string& hash, const std::string& password) {
    if (hash.empty()) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

static std::string toHex(const unsigned char* data, size_t size) {
    // The extra byte holds the terminator sodium_bin2hex writes: 32 bytes need 65, then pop_back()
    // leaves 64.
    std::string hex(size * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), data, size);
    hex.pop_back();
    return hex;
}

std::string newToken() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return toHex(bytes, sizeof bytes);
}

std::string sha256Hex(const std::string& text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return toHex(digest, sizeof digest);
}

std::string newCode() {
    char buf[8];
    // Uniform over 0 to 999999 without modulo bias; zero padding turns 42 into "000042".
    std::snprintf(buf, sizeof buf, "%06u", randombytes_uniform(1000000));
    return buf;
}

bool equalConstantTime(const std::string& a, const std::string& b) {
    // sodium_memcmp reads the same length from both buffers, so sizes must match first.
    if (a.size() != b.size()) return false;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace zs::crypto
