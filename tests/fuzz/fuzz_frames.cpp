// Feeds arbitrary bytes to the frame reader, as a plain and as an encrypted box: it must stop at
// a damaged frame or throw StoreError, never crash, hang or read out of bounds.
#include "db/box_cipher.h"
#include "db/box_frame.h"
#include "db/store_error.h"

#include <QBuffer>

#include <cstdint>

namespace {
void scanAll(const QByteArray& bytes, const BoxCipher* cipher) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    FrameScanner scanner(buffer, cipher);
    DecodedFrame frame;
    try {
        qint64 last = -1;
        while (scanner.next(frame) == FrameScanner::Step::Frame) {
            if (frame.offset <= last || frame.offset + frame.length > bytes.size()) __builtin_trap();
            last = frame.offset;
        }
    } catch (const StoreError&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const BoxCipher cipher(QByteArray(32, '\x11'));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    scanAll(bytes, nullptr);
    scanAll(bytes, &cipher);

    // What we write, we read back unchanged.
    if (size > 0 && size < 300) {
        const QString key = QString::fromUtf8(bytes.left(qMin<qsizetype>(bytes.size(), 40)));
        if (key.toUtf8().size() <= BoxFrame::kMaxKeyBytes) {
            const BoxValue value = bytes;
            for (const BoxCipher* c : {static_cast<const BoxCipher*>(nullptr), &cipher}) {
                QByteArray frame = BoxFrame::encode(key, &value, c);
                QBuffer buffer(&frame);
                buffer.open(QIODevice::ReadOnly);
                FrameScanner scanner(buffer, c);
                DecodedFrame out;
                if (scanner.next(out) != FrameScanner::Step::Frame || out.key != key || out.value != value)
                    __builtin_trap();
            }
        }
    }
    return 0;
}
