/*
 * Turns one key and value into a frame of bytes and reads such frames back from a device. A frame
 * is a length that counts the whole frame, a key type, the key, the value's body and a CRC-32 over
 * all that precedes it. The scanner buffers the device in chunks, checks length and checksum, and
 * only then decodes the key and body. Writer and reader need the same cipher, because it sets the
 * checksum seed as well as the encryption of the body.
 */
#include "db/box_frame.h"

#include "db/box_cipher.h"
#include "db/store_error.h"

#include <zlib.h>

#include <cstring>

namespace {

constexpr quint8 kTagNull = 0;
constexpr quint8 kTagText = 4;
constexpr quint8 kKeyInt = 0;
constexpr quint8 kKeyText = 1;
constexpr qint64 kChunk = 1 << 20;

void putU32(QByteArray& out, quint32 v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char((v >> 24) & 0xff)};
    out.append(b, 4);
}

// Little-endian, whatever the machine: the bytes 2c 01 00 00 give 300. Reading through unsigned
// char keeps bytes from 0x80 up from being sign-extended.
quint32 getU32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

quint32 crc(quint32 seed, const char* data, qsizetype size) {
    return quint32(crc32(seed, reinterpret_cast<const Bytef*>(data), uInt(size)));
}

// The text "abc" becomes 04 03 00 00 00 61 62 63, and the null value becomes the single byte 00. A
// body is therefore never empty, which leaves the empty body free to mean a deletion.
QByteArray encodeValue(const BoxValue& value) {
    QByteArray out;
    if (!value) {
        out.append(char(kTagNull));
        return out;
    }
    out.reserve(5 + value->size());
    out.append(char(kTagText));
    putU32(out, quint32(value->size()));
    out.append(*value);
    return out;
}

// Takes over a decrypted buffer and trims it, while the overload below copies out of the scanner's
// buffer. In both, the declared length has to match the remaining bytes exactly; one byte more or
// less is Corrupt.
BoxValue decodeValue(QByteArray&& plain) {
    const char* p = plain.constData();
    const qsizetype size = plain.size();
    if (size >= 5 && quint8(p[0]) == kTagText && qsizetype(getU32(p + 1)) == size - 5) {
        plain.remove(0, 5);  // in place: no second copy of every value while a box opens
        return std::move(plain);
    }
    if (size == 1 && quint8(p[0]) == kTagNull) return std::nullopt;
    throw StoreError(StoreError::Kind::Corrupt, QStringLiteral("Unsupported value. Frame might be corrupted."));
}

BoxValue decodeValue(const char* p, qsizetype size) {
    if (size < 1) throw StoreError(StoreError::Kind::Corrupt, QStringLiteral("Empty value."));
    const quint8 tag = quint8(p[0]);
    if (tag == kTagNull && size == 1) return std::nullopt;
    if (tag == kTagText && size >= 5 && qsizetype(getU32(p + 1)) == size - 5)
        return QByteArray(p + 5, size - 5);
    throw StoreError(StoreError::Kind::Corrupt,
                     QStringLiteral("Unsupported value. Frame might be corrupted."));
}

}  // namespace

QByteArray BoxFrame::encode(const QString& key, const BoxValue* value, const BoxCipher* cipher) {
    const QByteArray keyBytes = key.toUtf8();
    if (keyBytes.size() > kMaxKeyBytes)
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Key is longer than 255 bytes."));
    QByteArray body;
    if (value) {
        body = encodeValue(*value);
        if (cipher) body = cipher->encrypt(body);
    }
    // Length field, key type and key length, key, body, checksum: key "a" with the plain text
    // "abc" gives 4 + 2 + 1 + 8 + 4 = 19.
    const quint32 length = quint32(4 + 2 + keyBytes.size() + body.size() + 4);
    QByteArray out;
    out.reserve(length);
    putU32(out, length);
    out.append(char(kKeyText));
    out.append(char(keyBytes.size()));
    out.append(keyBytes);
    out.append(body);
    // At this point out holds everything but the checksum, length field included, which is the
    // same range the scanner checks.
    putU32(out, crc(cipher ? cipher->crcSeed() : 0, out.constData(), out.size()));
    return out;
}

// The length test has to come first: the type is unsigned, so length - 4 would wrap round for a
// length below 4.
bool BoxFrame::checksumMatches(const char* frame, quint32 length, quint32 seed) {
    return length >= kMinLength && crc(seed, frame, length - 4) == getU32(frame + length - 4);
}

FrameScanner::FrameScanner(QIODevice& device, const BoxCipher* cipher)
    : device_(device), cipher_(cipher), seed_(cipher ? cipher->crcSeed() : 0) {}

// May move or reallocate the buffer, so pointers into it are stale after a call. Dropping the
// consumed bytes raises bufferStart_ by the same amount, which keeps bufferStart_ + pos_ equal to
// the file offset.
bool FrameScanner::ensure(qint64 bytes) {
    while (buffer_.size() - pos_ < bytes) {
        if (pos_ > 0) {
            buffer_.remove(0, pos_);
            bufferStart_ += pos_;
            pos_ = 0;
        }
        qint64 want = qMax(kChunk, bytes - (buffer_.size() - pos_));
        if (!device_.isSequential()) want = qMin(want, device_.size() - device_.pos());
        if (want <= 0) return false;
        const qsizetype old = buffer_.size();
        buffer_.resize(old + want);
        const qint64 got = device_.read(buffer_.data() + old, want);
        buffer_.resize(old + qMax<qint64>(got, 0));
        if (got <= 0) return buffer_.size() - pos_ >= bytes;
    }
    return true;
}

FrameScanner::Step FrameScanner::next(DecodedFrame& out) {
    // Damage is final: later calls report the same offset and do not search for a next frame.
    if (damageOffset_ >= 0) return Step::Damaged;
    const qint64 offset = bufferStart_ + pos_;
    auto damaged = [&](const QString& why) {
        damageOffset_ = offset;
        damageReason_ = why;
        return Step::Damaged;
    };
    // No byte left at a frame boundary is a clean end, while one to three bytes are a torn length
    // field.
    if (!ensure(1)) return Step::End;
    if (!ensure(4)) return damaged(QStringLiteral("truncated frame length"));
    const quint32 length = getU32(buffer_.constData() + pos_);
    if (length < BoxFrame::kMinLength) return damaged(QStringLiteral("frame length below 8"));
    // Checked before buffering, so a damaged length can never make us allocate gigabytes.
    if (!device_.isSequential() && offset + qint64(length) > device_.size())
        return damaged(QStringLiteral("frame runs past the end of the file"));
    if (!ensure(length)) return damaged(QStringLiteral("frame runs past the end of the file"));

    const char* f = buffer_.constData() + pos_;
    if (crc(seed_, f, length - 4) != getU32(f + length - 4))
        return damaged(QStringLiteral("checksum mismatch"));

    const quint8 keyType = quint8(f[4]);
    // The cursor starts behind the 4 length bytes and the key type; end leaves out the checksum.
    qsizetype cursor = 5;
    const qsizetype end = qsizetype(length) - 4;
    if (keyType == kKeyText) {
        if (cursor + 1 > end) throw StoreError(StoreError::Kind::Corrupt, QStringLiteral("Malformed frame."));
        const int keyLen = quint8(f[cursor]);
        ++cursor;
        if (cursor + keyLen > end) throw StoreError(StoreError::Kind::Corrupt, QStringLiteral("Malformed frame."));
        out.key = QString::fromUtf8(f + cursor, keyLen);
        cursor += keyLen;
    } else if (keyType == kKeyInt) {
        // Integer keys come out as decimal text, so the number 7 is read as the key "7".
        if (cursor + 4 > end) throw StoreError(StoreError::Kind::Corrupt, QStringLiteral("Malformed frame."));
        out.key = QString::number(getU32(f + cursor));
        cursor += 4;
    } else {
        throw StoreError(StoreError::Kind::Corrupt,
                         QStringLiteral("Unsupported key type. Frame might be corrupted."));
    }
    out.offset = offset;
    out.length = length;
    out.deletion = cursor == end;
    if (out.deletion) {
        out.value.reset();
    } else if (cipher_) {
        out.value = decodeValue(cipher_->decrypt(f + cursor, end - cursor));
    } else {
        out.value = decodeValue(f + cursor, end - cursor);
    }
    // Moved on only after the whole frame was decoded, so an exception leaves the position at that
    // frame.
    pos_ += length;
    return Step::Frame;
}
