/*
 * Exercises Box on real files in temporary folders: a test writes through a box, inspects or
 * alters the raw bytes, then opens the folder again and checks what replay gives back. Entries
 * live in a .zvb data file as a run of frames, each with a length, a key, an optional value and a
 * checksum; overwrites and deletions append, and the frames they outdate count as stale until a
 * compaction drops them. A .zvc file is a compaction's output before it takes the data file's
 * place, and .lost files hold bytes an open set aside. A box is closed, by a block's end or
 * reset(), before its file is altered or opened again.
 */
#include "db/box.h"
#include "db/box_cipher.h"
#include "db/store_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {
// A 32-byte key of one repeated character. Two calls with the same character give separate ciphers
// with equal keys, so a box written with one opens with the other.
std::shared_ptr<const BoxCipher> cipherOf(char fill) {
    return std::make_shared<BoxCipher>(QByteArray(32, fill));
}

// Reads the raw file, bypassing Box. A file that cannot be opened reads as empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void appendBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::Append);
    f.write(bytes);
}

// Finds set-aside files by their suffix alone, so the tests do not depend on how the rest of the
// name is formed.
QStringList lostFiles(const QString& dir) {
    return QDir(dir).entryList({QStringLiteral("*.lost")}, QDir::Files);
}
}  // namespace

class TestBox : public QObject {
    Q_OBJECT

private slots:
    void frameLayout_data();
    void frameLayout();
    void roundTripAndReplay_data();
    void roundTripAndReplay();
    void damagedTail_data();
    void damagedTail();
    void otherKeyIsRefused();
    void unsupportedKeyTypeFailsOpen();
    void badPaddingFailsOpen();
    void compactionThresholds_data();
    void compactionThresholds();
    void compactionFileAtOpen();
    void compactionFileBesideDataFile_data();
    void compactionFileBesideDataFile();
    void compactsInAFolderWithPersianLetters();
    void failedWriteRollsBack();
    void clearTruncates();
    void cipherKeyMustBe32Bytes();
};

void TestBox::frameLayout_data() {
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("plain") << false;
    QTest::newRow("encrypted") << true;
}

// The bytes on disk are the format other tools and older versions read: check them exactly.
void TestBox::frameLayout() {
    QFETCH(bool, encrypted);
    QTemporaryDir dir;
    auto cipher = encrypted ? cipherOf('k') : nullptr;
    {
        // The box is opened under a name with capitals, yet its file is col_test.zvb: the file
        // name is lower-cased.
        auto box = Box::open(dir.path(), QStringLiteral("Col_Test"), cipher);
        box->put(QStringLiteral("ab"), QByteArray("hi"));
        box->remove(QStringLiteral("ab"));
    }
    const QByteArray file = readAll(QDir(dir.path()).filePath(QStringLiteral("col_test.zvb")));
    // Builds the number byte by byte, lowest first, so the check holds whatever the byte order of
    // the machine running it.
    const auto u32 = [&](int at) {
        const auto* p = reinterpret_cast<const unsigned char*>(file.constData() + at);
        return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
    };
    // The length counts the whole frame, its own four bytes and the checksum included, so it is
    // also the offset of the next frame.
    const quint32 first = u32(0);
    QCOMPARE(quint8(file[4]), quint8(1));  // text key
    // The key's length takes a single byte, which is why a key's UTF-8 form cannot exceed 255
    // bytes.
    QCOMPARE(quint8(file[5]), quint8(2));
    QCOMPARE(file.mid(6, 2), QByteArray("ab"));
    if (encrypted) {
        // The plain value takes 7 bytes: a tag, a four-byte length and the two of "hi". Padding
        // brings that to one block of 16, so the frame is 44 bytes long. The key itself stays
        // readable, as the check above shows for both rows.
        QCOMPARE(first, quint32(4 + 2 + 2 + 16 + 16 + 4));  // IV + one AES block + CRC
        QVERIFY(!file.left(int(first)).contains("hi"));
    } else {
        // 19 bytes in all. The value starts at offset 8 with its tag, its length follows at 9 and
        // its text at 13.
        QCOMPARE(first, quint32(4 + 2 + 2 + 1 + 4 + 2 + 4));
        QCOMPARE(quint8(file[8]), quint8(4));  // text tag
        QCOMPARE(u32(9), quint32(2));
        QCOMPARE(file.mid(13, 2), QByteArray("hi"));
    }
    // The deletion frame carries no value.
    QCOMPARE(u32(int(first)), quint32(4 + 2 + 2 + 4));
    // The deletion frame is 12 bytes, so the file ends at 31 bytes when plain and at 56 when
    // encrypted, with nothing after it.
    QCOMPARE(file.size(), qsizetype(first + 12));
}

void TestBox::roundTripAndReplay_data() {
    QTest::addColumn<bool>("encrypted");
    QTest::newRow("plain") << false;
    QTest::newRow("encrypted") << true;
}

void TestBox::roundTripAndReplay() {
    QFETCH(bool, encrypted);
    QTemporaryDir dir;
    auto cipher = encrypted ? cipherOf('k') : nullptr;
    {
        auto box = Box::open(dir.path(), QStringLiteral("b"), cipher);
        box->put(QStringLiteral("z"), QByteArray("1"));
        // A batch may mix values and nulls. A null value is an entry of its own: "m" stays a key,
        // unlike "a", which is removed below.
        box->putAll({{QStringLiteral("a"), QByteArray("2")},
                     {QStringLiteral("m"), std::nullopt},
                     {QStringLiteral("\u06A9\u0644\u06CC\u062F"), QByteArray("\xd9\x81\xd8\xa7")}});
        box->put(QStringLiteral("z"), QByteArray("3"));
        box->remove(QStringLiteral("a"));
        // Removing a key that was never there writes no frame; otherwise the stale count below
        // would be 4.
        box->remove(QStringLiteral("never"));
        // Keys come back sorted, not in the order they were written: "z" went in first.
        QCOMPARE(box->keys(), QStringList({QStringLiteral("m"), QStringLiteral("z"), QStringLiteral("\u06A9\u0644\u06CC\u062F")}));
    }
    auto box = Box::open(dir.path(), QStringLiteral("b"), cipher);
    QCOMPARE(box->size(), 3);
    // get() wraps twice: the outer optional says whether the key exists, the inner one whether its
    // value is null. Hence the double dereference.
    QCOMPARE(**box->get(QStringLiteral("z")), QByteArray("3"));
    QVERIFY(box->get(QStringLiteral("m")) && !box->get(QStringLiteral("m"))->has_value());
    QVERIFY(!box->get(QStringLiteral("a")));
    QCOMPARE(**box->get(QStringLiteral("\u06A9\u0644\u06CC\u062F")), QByteArray("\xd9\x81\xd8\xa7"));
    QCOMPARE(box->staleCount(), 3);  // old z, old a, and the deletion frame
    QVERIFY(lostFiles(dir.path()).isEmpty());
}

void TestBox::damagedTail_data() {
    QTest::addColumn<int>("damage");
    QTest::newRow("torn last frame") << 0;
    QTest::newRow("flipped byte in last frame") << 1;
    QTest::newRow("length below 8") << 2;
    QTest::newRow("stray bytes") << 3;
}

// A damaged tail is cut at the first bad frame; what was cut is kept aside, never thrown away.
void TestBox::damagedTail() {
    QFETCH(int, damage);
    QTemporaryDir dir;
    auto cipher = cipherOf('k');
    const QString path = QDir(dir.path()).filePath(QStringLiteral("b.zvb"));
    qint64 goodSize = 0;
    {
        auto box = Box::open(dir.path(), QStringLiteral("b"), cipher);
        for (int i = 0; i < 5; ++i) box->put(QString::number(i), QByteArray::number(i * 11));
        // Measured while the box is still open, so this relies on put() having handed its frame to
        // the file by the time it returns. It marks where the sixth frame starts.
        goodSize = QFileInfo(path).size();
        box->put(QStringLiteral("last"), QByteArray("tail"));
    }
    QByteArray bytes = readAll(path);
    const QByteArray tail = bytes.mid(goodSize);
    QByteArray lost;
    // Each case damages the end differently and leaves the first five frames alone.
    switch (damage) {
        case 0: bytes.chop(3); break;
        // The last four bytes are the checksum, so the seventh from the end lies in the
        // ciphertext. One flipped bit there leaves the length right and the checksum wrong.
        case 1: bytes[bytes.size() - 7] = char(bytes[bytes.size() - 7] ^ 0x40); break;
        // The length field says 5, less than the smallest length a frame may claim. The size 11 is
        // passed because the literal holds zero bytes, which would otherwise end it early.
        case 2: bytes = bytes.left(goodSize) + QByteArray("\x05\x00\x00\x00garbage", 11); break;
        // Here the sixth frame is whole and only three bytes follow it, too few even for a length.
        // The good part therefore reaches up to those bytes.
        case 3: bytes.append("xyz"); goodSize = bytes.size() - 3; break;
    }
    // Taken after the switch, since the stray-bytes case moves goodSize.
    lost = bytes.mid(goodSize);
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    auto box = Box::open(dir.path(), QStringLiteral("b"), cipher);
    // Opening alone already cuts the file; no write is needed for it.
    QCOMPARE(QFileInfo(path).size(), goodSize);
    for (int i = 0; i < 5; ++i) QCOMPARE(**box->get(QString::number(i)), QByteArray::number(i * 11));
    QCOMPARE(box->contains(QStringLiteral("last")), damage == 3);
    const QStringList kept = lostFiles(dir.path());
    QCOMPARE(kept.size(), 1);
    QCOMPARE(readAll(QDir(dir.path()).filePath(kept.first())), lost);
    // The box keeps working after the cut.
    box->put(QStringLiteral("after"), QByteArray("ok"));
    // Closed first on purpose: in a plain assignment the new box would be opened while the old one
    // still held the file.
    box.reset();
    box = Box::open(dir.path(), QStringLiteral("b"), cipher);
    QCOMPARE(**box->get(QStringLiteral("after")), QByteArray("ok"));
}

// A wrong key, or no key at all, gives an empty box and never foreign data. The whole former file
// is kept under the recovery name, so the right key can still read it.
void TestBox::otherKeyIsRefused() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("b.zvb"));
    {
        auto box = Box::open(dir.path(), QStringLiteral("b"), cipherOf('k'));
        box->put(QStringLiteral("secret"), QByteArray("value"));
    }
    const QByteArray original = readAll(path);
    for (auto other : {cipherOf('x'), std::shared_ptr<const BoxCipher>()}) {
        auto box = Box::open(dir.path(), QStringLiteral("b"), other);
        QCOMPARE(box->size(), 0);
        QCOMPARE(readAll(box->lastRecoveryFile()), original);
        box.reset();
        QFile f(path);  // put the original back for the next reader
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(original);
    }
}

void TestBox::unsupportedKeyTypeFailsOpen() {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("b.zvb"));
    {
        auto box = Box::open(dir.path(), QStringLiteral("b"), nullptr);
        box->put(QStringLiteral("k"), QByteArray("v"));
    }
    // Key type 7 with a correct checksum: written that way, not torn.
    QByteArray frame = readAll(path);
    // Only one entry was written, so the file is a single frame and offset 4 is its key type.
    frame[4] = 7;
    frame.chop(4);
    // The checksum covers everything before it, the length included. A plain box starts it from 0;
    // an encrypted one starts from the cipher's seed, as badPaddingFailsOpen() does.
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(frame.constData()), uInt(frame.size())));
    for (int i = 0; i < 4; ++i) frame.append(char((crc >> (8 * i)) & 0xff));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(frame);
    f.close();
    try {
        Box::open(dir.path(), QStringLiteral("b"), nullptr);
        QFAIL("open should fail");
    } catch (const StoreError& e) {
        QCOMPARE(e.message(), QStringLiteral("Unsupported key type. Frame might be corrupted."));
        // A frame with a right checksum that cannot be understood stops the open with an error,
        // whereas one with a wrong checksum counts as a damaged tail and is cut.
        QCOMPARE(e.kind(), StoreError::Kind::Corrupt);
    }
}

void TestBox::badPaddingFailsOpen() {
    QTemporaryDir dir;
    auto cipher = cipherOf('k');
    const QString path = QDir(dir.path()).filePath(QStringLiteral("b.zvb"));
    // A frame whose checksum is right but whose ciphertext was not made with this key.
    QByteArray frame;
    // 32 bytes stand for an IV and one encrypted block, the shortest encrypted value, so the frame
    // has a plausible shape and is 43 bytes long.
    const QByteArray junk(32, '\x5a');
    const quint32 length = quint32(4 + 2 + 1 + junk.size() + 4);
    for (int i = 0; i < 4; ++i) frame.append(char((length >> (8 * i)) & 0xff));
    frame.append(char(1)).append(char(1)).append('k').append(junk);
    // Seeded from the cipher so that the frame passes the checksum; with another seed it would be
    // cut as a damaged tail and never reach decryption.
    const quint32 crc = quint32(crc32(cipher->crcSeed(), reinterpret_cast<const Bytef*>(frame.constData()), uInt(frame.size())));
    for (int i = 0; i < 4; ++i) frame.append(char((crc >> (8 * i)) & 0xff));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(frame);
    f.close();
    try {
        Box::open(dir.path(), QStringLiteral("b"), cipher);
        QFAIL("open should fail");
    } catch (const StoreError& e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid or corrupted pad block"));
    }
}

void TestBox::compactionThresholds_data() {
    QTest::addColumn<int>("live");
    QTest::addColumn<int>("overwrites");
    QTest::addColumn<bool>("compacts");
    // Both conditions must hold: more than 60 stale, and more than 15 % of the live entries.
    QTest::newRow("60 stale of 10 live") << 10 << 60 << false;
    // With 10 live entries the 15 % is passed at 2 stale, so the count of 60 decides. With 1000
    // live the 60 is long passed and 15 %, exactly 150, decides.
    QTest::newRow("61 stale of 10 live") << 10 << 61 << true;
    QTest::newRow("150 stale of 1000 live") << 1000 << 150 << false;
    QTest::newRow("151 stale of 1000 live") << 1000 << 151 << true;
}

void TestBox::compactionThresholds() {
    QFETCH(int, live);
    QFETCH(int, overwrites);
    QFETCH(bool, compacts);
    QTemporaryDir dir;
    auto cipher = cipherOf('k');
    auto box = Box::open(dir.path(), QStringLiteral("b"), cipher);
    Box::Entries all;
    for (int i = 0; i < live; ++i) all.emplace_back(QString::number(i), QByteArray::number(i));
    box->putAll(all);
    // Each overwrite outdates one frame, so the stale count equals the number of overwrites until
    // a compaction brings it to 0. In the compacting rows only the very last overwrite crosses the
    // limit.
    for (int i = 0; i < overwrites; ++i) box->put(QString::number(i % live), QByteArray::number(-i));
    QCOMPARE(box->staleCount() == 0, compacts);
    box.reset();
    box = Box::open(dir.path(), QStringLiteral("b"), cipher);
    QCOMPARE(box->size(), live);
    // Checks just the last overwrite of each key. With 10 live and 61 overwrites those are 51 to
    // 60; with 1000 live no key is written twice, so all are checked.
    for (int i = 0; i < overwrites; ++i)
        if (i + live >= overwrites) QCOMPARE(**box->get(QString::number(i % live)), QByteArray::number(-i));
    // Replay counts stale frames afresh from the file, so this shows that the compaction reached
    // the disk.
    QCOMPARE(box->staleCount() == 0, compacts);
}

void TestBox::compactionFileAtOpen() {
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("b.zvb"));
    const QString compacted = QDir(dir.path()).filePath(QStringLiteral("b.zvc"));
    {
        auto box = Box::open(dir.path(), QStringLiteral("b"), nullptr);
        box->put(QStringLiteral("k"), QByteArray("v"));
    }
    // Both present: the compaction never finished, the data file is the truth.
    QFile::copy(data, compacted);
    // The extra bytes make the copy differ from the data file, as an unfinished compaction would.
    appendBytes(compacted, QByteArray(5, 'x'));
    {
        auto box = Box::open(dir.path(), QStringLiteral("b"), nullptr);
        QVERIFY(!QFile::exists(compacted));
        QCOMPARE(**box->get(QStringLiteral("k")), QByteArray("v"));
    }
    // Only the compaction file: it had replaced the data file when the process stopped.
    QFile::rename(data, compacted);
    // Opening moves the lone compaction file to the data file's name, so the entry is found and
    // later opens see the usual layout.
    auto box = Box::open(dir.path(), QStringLiteral("b"), nullptr);
    QVERIFY(QFile::exists(data));
    QVERIFY(!QFile::exists(compacted));
    QCOMPARE(**box->get(QStringLiteral("k")), QByteArray("v"));
}

void TestBox::compactionFileBesideDataFile_data() {
    QTest::addColumn<QString>("compacted");  // what the compaction file holds
    QTest::addColumn<QByteArray>("value");   // the value the box opens with
    QTest::addColumn<int>("setAside");
    QTest::newRow("the compaction and newer writes")
        << QStringLiteral("newer") << QByteArray("v3") << 1;
    QTest::newRow("the whole compaction only") << QStringLiteral("same") << QByteArray("v2") << 1;
    QTest::newRow("half of the compaction") << QStringLiteral("half") << QByteArray("v2") << 1;
    // An empty compaction file holds nothing worth keeping, so it is removed without a .lost file.
    QTest::newRow("nothing") << QStringLiteral("empty") << QByteArray("v2") << 0;
}

// A power cut between a compaction's rename and its folder sync can leave the newer writes
// under the compaction file's name: the file with newer frames is kept, the other set aside.
void TestBox::compactionFileBesideDataFile() {
    QFETCH(QString, compacted);
    QFETCH(QByteArray, value);
    QFETCH(int, setAside);
    QTemporaryDir dir;
    const QString data = QDir(dir.path()).filePath(QStringLiteral("b.zvb"));
    const QString compactPath = QDir(dir.path()).filePath(QStringLiteral("b.zvc"));
    auto cipher = cipherOf('k');
    QByteArray live;  // what a compaction of the data file writes
    {
        auto box = Box::open(dir.path(), QStringLiteral("b"), cipher);
        box->put(QStringLiteral("k"), QByteArray("v1"));
        box->put(QStringLiteral("other"), QByteArray("o"));
        box->put(QStringLiteral("k"), QByteArray("v2"));
    }
    const QByteArray file = readAll(data);
    {
        // Compacts a copy in another folder, because the data file under test has to keep its
        // stale frame for "v1".
        QTemporaryDir scratch;
        QFile::copy(data, QDir(scratch.path()).filePath(QStringLiteral("b.zvb")));
        auto box = Box::open(scratch.path(), QStringLiteral("b"), cipher);
        box->compact();
        live = readAll(QDir(scratch.path()).filePath(QStringLiteral("b.zvb")));
    }
    QByteArray bytes;
    if (compacted == QLatin1String("newer")) {
        QTemporaryDir scratch;
        QFile::copy(data, QDir(scratch.path()).filePath(QStringLiteral("b.zvb")));
        // Writing after the compaction gives the file a frame the data file lacks, "v3", which is
        // what makes it the newer of the two.
        auto box = Box::open(scratch.path(), QStringLiteral("b"), cipher);
        box->compact();
        box->put(QStringLiteral("k"), QByteArray("v3"));
        box.reset();
        bytes = readAll(QDir(scratch.path()).filePath(QStringLiteral("b.zvb")));
    } else if (compacted == QLatin1String("same")) {
        bytes = live;
    } else if (compacted == QLatin1String("half")) {
        // Cut in the middle, as a compaction stopped while writing would be; the data file still
        // holds everything.
        bytes = live.left(live.size() / 2);
    }
    // Written in the "empty" row too, where the file must exist with no bytes in it.
    QFile out(compactPath);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    auto box = Box::open(dir.path(), QStringLiteral("b"), cipher);
    QCOMPARE(**box->get(QStringLiteral("k")), value);
    // Written once and never changed, so it must be there whichever file wins.
    QCOMPARE(**box->get(QStringLiteral("other")), QByteArray("o"));
    QVERIFY(!QFile::exists(compactPath));
    const QStringList lost = lostFiles(dir.path());
    QCOMPARE(int(lost.size()), setAside);
    // What was set aside is the other file, whole.
    if (setAside)
        QCOMPARE(readAll(QDir(dir.path()).filePath(lost.first())),
                 compacted == QLatin1String("newer") ? file : bytes);
}

// The compaction's file replacement takes the path as UTF-16 (on Windows the 8-bit form would
// be the ANSI code page, and a Documents folder with Persian letters would never compact).
void TestBox::compactsInAFolderWithPersianLetters() {
    QTemporaryDir root;
    const QString dir = QDir(root.path()).filePath(QStringLiteral("اسناد من/zelvant"));
    // Nothing has created this folder yet; open() makes the missing directories itself.
    auto box = Box::open(dir, QStringLiteral("col_notes"), cipherOf('k'));
    for (int i = 0; i < 80; ++i) box->put(QStringLiteral("k"), QByteArray::number(i));
    // The first write makes no stale frame, so the 62nd makes the 61st and passes the limit of 60.
    // The 18 writes after it leave 18 stale.
    QCOMPARE(box->staleCount(), qsizetype(80 - 62));  // compacted once, after the 62nd write
    box.reset();
    box = Box::open(dir, QStringLiteral("col_notes"), cipherOf('k'));
    QCOMPARE(**box->get(QStringLiteral("k")), QByteArray("79"));
    QVERIFY(!QFile::exists(QDir(dir).filePath(QStringLiteral("col_notes.zvc"))));
}

void TestBox::failedWriteRollsBack() {
    QTemporaryDir dir;
    auto box = Box::open(dir.path(), QStringLiteral("b"), nullptr);
    box->put(QStringLiteral("k"), QByteArray("v"));
    const QString tooLong(300, QLatin1Char('x'));
    // 300 bytes do not fit the one-byte key length. The bad entry comes second, so the valid one
    // before it shows whether the batch is taken as a whole or not at all.
    QVERIFY_THROWS_EXCEPTION(StoreError, box->putAll({{QStringLiteral("n"), QByteArray("1")}, {tooLong, QByteArray("2")}}));
    QVERIFY(!box->contains(QStringLiteral("n")));
    QCOMPARE(box->size(), 1);
}

void TestBox::clearTruncates() {
    QTemporaryDir dir;
    auto box = Box::open(dir.path(), QStringLiteral("b"), cipherOf('k'));
    box->put(QStringLiteral("k"), QByteArray("v"));
    box->clear();
    // Clearing empties the file at once and does not append a deletion frame for each key.
    QCOMPARE(QFileInfo(box->dataPath()).size(), 0);
    QCOMPARE(box->size(), 0);
}

// A key one byte short is refused when the cipher is built, before any box could write with it.
void TestBox::cipherKeyMustBe32Bytes() {
    try {
        BoxCipher cipher(QByteArray(31, 'a'));
        QFAIL("short key accepted");
    } catch (const StoreError& e) {
        QCOMPARE(e.message(), QStringLiteral("The encryption key has to be a 32 byte (256 bit) array."));
    }
}

QTEST_GUILESS_MAIN(TestBox)
#include "tst_box.moc"
