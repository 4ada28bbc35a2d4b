#pragma once

#include <QByteArray>

#include <memory>

// AES-256-CBC with PKCS#7 padding and a fresh random IV per value; also the CRC seed
// that ties every frame's checksum to the key.
class BoxCipher {
public:
    static constexpr int kKeySize = 32;
    static constexpr int kIvSize = 16;

    explicit BoxCipher(const QByteArray& key);  // throws StoreError unless exactly 32 bytes

    QByteArray encrypt(const QByteArray& plain) const;        // IV followed by ciphertext
    QByteArray decrypt(const char* data, qsizetype size) const;  // throws on bad padding
    quint32 crcSeed() const { return crcSeed_; }

    static QByteArray randomBytes(int count);
    // Frees the calling thread's cipher context; a worker calls it before it ends.
    static void releaseThreadContext();

private:
    QByteArray key_;
    quint32 crcSeed_ = 0;
};
