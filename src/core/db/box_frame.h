#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

class BoxCipher;

// A stored value: UTF-8 text, or the null value (std::nullopt).
using BoxValue = std::optional<QByteArray>;

struct DecodedFrame {
    QString key;
    bool deletion = false;
    BoxValue value;
    qint64 offset = 0;   // where the frame starts in the file
    quint32 length = 0;  // whole frame, length field and checksum included
};

namespace BoxFrame {

constexpr quint32 kMinLength = 8;
constexpr int kMaxKeyBytes = 255;

// One frame; `value` null means a deletion frame. Throws StoreError for a key over 255 bytes.
QByteArray encode(const QString& key, const BoxValue* value, const BoxCipher* cipher);

// True when a whole frame's checksum checks when started from `seed`.
bool checksumMatches(const char* frame, quint32 length, quint32 seed);

}  // namespace BoxFrame

// Reads frames from the start of a device. A frame that is too short, runs past the end or
// fails its checksum ends the readable part (Damaged); a frame that checks out but cannot be
// understood throws StoreError(Corrupt), because it was written that way and is not a torn tail.
class FrameScanner {
public:
    enum class Step { Frame, End, Damaged };

    FrameScanner(QIODevice& device, const BoxCipher* cipher);

    Step next(DecodedFrame& out);

    qint64 damageOffset() const { return damageOffset_; }
    const QString& damageReason() const { return damageReason_; }

private:
    bool ensure(qint64 bytes);  // at least `bytes` unread bytes buffered

    QIODevice& device_;
    const BoxCipher* cipher_;
    quint32 seed_;
    QByteArray buffer_;
    qsizetype pos_ = 0;
    qint64 bufferStart_ = 0;  // file offset of buffer_[0]
    qint64 damageOffset_ = -1;
    QString damageReason_;
};
