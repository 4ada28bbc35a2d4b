/*
 * Encrypts and decrypts single values with AES-256-CBC through OpenSSL, storing a fresh random IV
 * in front of each ciphertext. It also derives from the key the checksum seed by which a box's
 * frames are matched to that key. Both directions borrow one context per thread and initialise it
 * anew on each call, so nothing carries over between values.
 */
#include "db/box_cipher.h"

#include "db/store_error.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <memory>

namespace {

// One context per thread, reused for every value: creating one per frame doubled the time to
// open a box, and boxes are opened side by side. A plain pointer, so it is still there for a
// write made while the program exits; worker threads give theirs back.
thread_local EVP_CIPHER_CTX* threadContext = nullptr;

// Created on a thread's first use; the thread keeps ownership until releaseThreadContext() runs on
// it.
EVP_CIPHER_CTX* context() {
    if (!threadContext) threadContext = EVP_CIPHER_CTX_new();
    if (!threadContext) throw StoreError(StoreError::Kind::Cipher, QStringLiteral("Cipher context unavailable."));
    return threadContext;
}

}  // namespace

// Frees only the calling thread's context. Freeing null does nothing, and the reset pointer lets a
// later call create a new one.
void BoxCipher::releaseThreadContext() {
    EVP_CIPHER_CTX_free(threadContext);
    threadContext = nullptr;
}

BoxCipher::BoxCipher(const QByteArray& key) : key_(key) {
    if (key.size() != kKeySize)
        throw StoreError(StoreError::Kind::Cipher,
                         QStringLiteral("The encryption key has to be a 32 byte (256 bit) array."));
    // The seed is the CRC-32 of the key's SHA-256 digest, so the same key gives the same seed on
    // every opening.
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    crcSeed_ = static_cast<quint32>(
        crc32(0L, reinterpret_cast<const Bytef*>(digest.constData()), uInt(digest.size())));
}

QByteArray BoxCipher::randomBytes(int count) {
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        throw StoreError(StoreError::Kind::Cipher, QStringLiteral("Secure random source failed."));
    return out;
}

QByteArray BoxCipher::encrypt(const QByteArray& plain) const {
    const QByteArray iv = randomBytes(kIvSize);
    // Padding adds 1 to 16 bytes, so 16 spare bytes are enough: 20 plain bytes become 32 after the
    // IV, and the last 4 bytes of the buffer are cut off below.
    QByteArray out(kIvSize + plain.size() + 16, Qt::Uninitialized);
    memcpy(out.data(), iv.constData(), kIvSize);
    EVP_CIPHER_CTX* const ctx = context();
    auto* dst = reinterpret_cast<unsigned char*>(out.data()) + kIvSize;
    int len1 = 0, len2 = 0;
    if (EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key_.constData()),
                           reinterpret_cast<const unsigned char*>(iv.constData())) != 1 ||
        EVP_EncryptUpdate(ctx, dst, &len1,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx, dst + len1, &len2) != 1)
        throw StoreError(StoreError::Kind::Cipher, QStringLiteral("Encryption failed."));
    out.resize(kIvSize + len1 + len2);
    return out;
}

QByteArray BoxCipher::decrypt(const char* data, qsizetype size) const {
    // Even an empty value encrypts to one full block of 16 bytes, so anything shorter, or not a
    // multiple of 16 after the IV, cannot be a whole value.
    if (size < kIvSize + 16 || (size - kIvSize) % 16 != 0)
        throw StoreError(StoreError::Kind::Corrupt, QStringLiteral("Invalid or corrupted pad block"));
    QByteArray out(size - kIvSize, Qt::Uninitialized);
    EVP_CIPHER_CTX* const ctx = context();
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int len1 = 0, len2 = 0;
    if (EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(key_.constData()),
                           reinterpret_cast<const unsigned char*>(data)) != 1 ||
        EVP_DecryptUpdate(ctx, dst, &len1,
                          reinterpret_cast<const unsigned char*>(data) + kIvSize,
                          int(size - kIvSize)) != 1)
        throw StoreError(StoreError::Kind::Cipher, QStringLiteral("Decryption failed."));
    // The padding is checked here, once the last block is decrypted. A mismatch means that data
    // and key do not fit, so it is reported as Corrupt and not as a Cipher failure.
    if (EVP_DecryptFinal_ex(ctx, dst + len1, &len2) != 1)
        throw StoreError(StoreError::Kind::Corrupt, QStringLiteral("Invalid or corrupted pad block"));
    // Drops the padding: 32 encrypted bytes that held 20 give 16 from the update and 4 from the
    // final step.
    out.resize(len1 + len2);
    return out;
}
