/*
 * Gathers the account's records, selected settings and available attachment bytes into one
 * passphrase-encrypted file, and merges such a file back into the local store. On the way out,
 * collect fills a BackupContents, seal splits it into chunks and encrypts them behind a header,
 * and writeFile stores the result. On the way back, restoreFile chains readFile, open and restore,
 * and the store is touched only in the last step. Seal and open must agree on field order, widths
 * and chunk order, so a change to one needs its mirror in the other. Without libsodium both of
 * them only throw.
 */
#include "backup/account_backup.h"

#include "db/local_store.h"
#include "db/store_error.h"
#include "models/task_item.h"
#include "utils/clock.h"

#include <QFile>
#include <QSaveFile>

#if ZELVANT_HAVE_SODIUM
#include <sodium.h>
#endif

#include <cstring>
#include <limits>
#include <set>

// File layout (little-endian):
//   header  = "ZVBACKUP" | format u16 | kdf u8 (1 = Argon2id 1.3) | ops u64 | mem u64
//             | salt 16 | secretstream header 24 | key check 16 (BLAKE2b-128 keyed by the key)
//             | BLAKE2b-128 of everything before it
//   then chunks: length u32 | XChaCha20-Poly1305 secretstream ciphertext, the header as
//   associated data; the last one is tagged FINAL, so a cut file is told from a whole one.
// Chunk plaintext: kind u8 and its fields; a reader skips kinds it does not know, so a later
// version may add some without a new format number.

const QStringList AccountBackup::kAccountSettings{QStringLiteral("active_timer")};

#if ZELVANT_HAVE_SODIUM
namespace {

constexpr char kMagic[8] = {'Z', 'V', 'B', 'A', 'C', 'K', 'U', 'P'};
constexpr quint8 kKdfArgon2id13 = 1;
// The fixed fields take 27 bytes, the salt 16, the stream header 24 and the key check 16, so the
// body is 83 bytes and the whole header 99. The sum has to follow what seal appends, because open
// cuts the header out by these sizes.
constexpr int kHeaderBodySize = 8 + 2 + 1 + 8 + 8 + crypto_pwhash_SALTBYTES +
                                crypto_secretstream_xchacha20poly1305_HEADERBYTES + 16;
constexpr int kHeaderCheckSize = 16;
constexpr int kHeaderSize = kHeaderBodySize + kHeaderCheckSize;
// An attachment is at most 10 MiB; a records chunk is cut near 1 MiB.
constexpr quint32 kMaxChunk = 32u * 1024 * 1024;
constexpr qsizetype kRecordsChunkBytes = 1024 * 1024;

// These numbers are written into files, so an existing kind must keep its value and a new one
// needs an unused number.
enum Kind : quint8 { kManifest = 1, kRecords = 2, kSetting = 3, kAttachment = 4, kEnd = 5 };

// sodium_init returns 1 when the library is already initialised, so only a negative result is an
// error and calling this before each operation is fine.
void ensureSodium() {
    if (sodium_init() < 0) throw BackupError(BackupErrorKind::io, QStringLiteral("libsodium"));
}

// Builds a header or one chunk in memory. Integers go out least significant byte first whatever
// the machine's byte order, and Reader must take the fields back in the same order, since nothing
// in the output names them.
class Writer {
public:
    void u8(quint8 v) { out.append(char(v)); }
    void u16(quint16 v) { le(v, 2); }
    void u32(quint32 v) { le(v, 4); }
    void u64(quint64 v) { le(v, 8); }
    // A u32 length goes in front of the content, so an empty array still takes four bytes and
    // reads back as empty.
    void bytes(const QByteArray& b) {
        u32(quint32(b.size()));
        out.append(b);
    }
    void text(const QString& s) { bytes(s.toUtf8()); }
    QByteArray out;

private:
    void le(quint64 v, int n) {
        // With n = 2 the value 0x0102 is written as the bytes 02 01.
        for (int i = 0; i < n; ++i) out.append(char((v >> (8 * i)) & 0xff));
    }
};

// Reads back what Writer produced. It keeps a reference to the buffer, not a copy, so the buffer
// must outlive the reader. Each read passes through take, which turns a field running past the end
// into a damaged-backup error.
class Reader {
public:
    explicit Reader(const QByteArray& b) : data(b) {}
    quint8 u8() { return quint8(take(1)[0]); }
    quint16 u16() { return quint16(le(2)); }
    quint32 u32() { return quint32(le(4)); }
    quint64 u64() { return le(8); }
    QByteArray bytes() { return take(u32()); }
    QString text() { return QString::fromUtf8(bytes()); }
    QByteArray take(quint64 n) {
        // Compares against what is left instead of computing pos + n, which could overflow for a
        // huge n. pos never passes the end, so the subtraction cannot go negative before the cast.
        if (n > quint64(data.size() - pos)) throw BackupError(BackupErrorKind::damaged);
        QByteArray b = data.mid(pos, qsizetype(n));
        pos += qsizetype(n);
        return b;
    }
    bool atEnd() const { return pos == data.size(); }
    qsizetype pos = 0;

private:
    quint64 le(int n) {
        const QByteArray b = take(quint64(n));
        quint64 v = 0;
        // Starts at the last byte because that one is the most significant: 02 01 gives 0x01, then
        // 0x0102.
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | quint8(b[i]);
        return v;
    }
    const QByteArray& data;
};

// Holds the derived key and wipes it on scope exit, which also covers the paths in seal and open
// that leave by an exception.
struct Key {
    unsigned char bytes[crypto_secretstream_xchacha20poly1305_KEYBYTES];
    ~Key() { sodium_memzero(bytes, sizeof bytes); }
};

// Fills key from the passphrase with Argon2id. The same salt, ops and mem must be passed to get
// the same key again, which is why seal stores all three in the header. An accented letter may
// arrive as one code point or as a letter plus a combining mark; normalising to NFC makes both the
// same bytes.
void deriveKey(Key& key, const QString& passphrase, const unsigned char* salt, quint64 ops,
               std::size_t mem) {
    // One passphrase typed with other input methods must give the same key.
    QByteArray pass = passphrase.normalized(QString::NormalizationForm_C).toUtf8();
    const int rc =
        crypto_pwhash(key.bytes, sizeof key.bytes, pass.constData(), quint64(pass.size()), salt,
                      ops, mem, crypto_pwhash_ALG_ARGON2ID13);
    // Wiped before rc is examined, so the UTF-8 copy is also cleared when the derivation failed.
    sodium_memzero(pass.data(), size_t(pass.size()));
    if (rc != 0) throw BackupError(BackupErrorKind::io, QStringLiteral("out of memory"));
}

// Takes no key, so open can detect a damaged header before it pays for the key derivation. The tie
// between header and key comes from elsewhere: each chunk is authenticated with the header as
// associated data.
QByteArray headerCheck(const QByteArray& body) {
    QByteArray out(kHeaderCheckSize, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(body.constData()),
                       size_t(body.size()), nullptr, 0);
    return out;
}

// Tells a wrong passphrase from a damaged file: guessing costs the same Argon2id either way.
QByteArray keyCheck(const Key& key) {
    // The text is part of the format: with any other wording, existing backups would be reported
    // as having a wrong passphrase. The terminating zero is left out of the hash by the - 1 below.
    static const char kContext[] = "zelvant backup key check";
    QByteArray out(16, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()),
                       reinterpret_cast<const unsigned char*>(kContext), sizeof kContext - 1,
                       key.bytes, sizeof key.bytes);
    return out;
}

// Only the format, creation time and app version are read back by readChunk; the counts are
// informative, and the record total is verified through the end chunk instead.
QByteArray manifestOf(const BackupContents& c) {
    Json counts = Json::object();
    for (const auto& r : c.records)
        counts[collectionName(r.collection).toStdString()] = r.envelopes.size();
    Json m = {{"format", AccountBackup::kFormatVersion},
              {"created_ms", c.createdMs},
              {"app_version", c.appVersion.toStdString()},
              {"records", counts},
              {"settings", c.settings.size()},
              {"attachments", c.attachments.size()}};
    return QByteArray::fromStdString(m.dump());
}

// Lays the contents out as plaintext chunks, still unencrypted. The manifest must come first and
// the end chunk last, because open rejects any other arrangement. A collection without records
// yields no chunk, so empty contents give just two: manifest and end.
std::vector<QByteArray> plainChunks(const BackupContents& c) {
    std::vector<QByteArray> chunks;
    {
        Writer w;
        w.u8(kManifest);
        w.bytes(manifestOf(c));
        chunks.push_back(w.out);
    }
    for (const auto& r : c.records) {
        size_t i = 0;
        while (i < r.envelopes.size()) {
            std::vector<QByteArray> part;
            qsizetype size = 0;
            // The size is tested before an envelope is added, so a chunk may exceed the limit by
            // part of its last one. Three envelopes of 600 KiB become one chunk with two of them
            // (1200 KiB) and a second chunk with the third.
            while (i < r.envelopes.size() && (part.empty() || size < kRecordsChunkBytes)) {
                part.push_back(r.envelopes[i++].encode());
                size += part.back().size();
            }
            Writer w;
            w.u8(kRecords);
            w.text(collectionName(r.collection));
            // The count stands before the envelopes, which is why they are collected in part first
            // and written afterwards.
            w.u32(quint32(part.size()));
            for (const auto& e : part) w.bytes(e);
            chunks.push_back(w.out);
        }
    }
    for (const auto& [key, value] : c.settings) {
        Writer w;
        w.u8(kSetting);
        w.text(key);
        w.text(value);
        chunks.push_back(w.out);
    }
    for (const auto& a : c.attachments) {
        Writer w;
        w.u8(kAttachment);
        const Json meta = {{"uuid", a.uuid.toStdString()},
                           {"name", a.name.toStdString()},
                           {"mime_type", a.mime.toStdString()}};
        w.bytes(QByteArray::fromStdString(meta.dump()));
        w.bytes(a.bytes);
        chunks.push_back(w.out);
    }
    Writer end;
    end.u8(kEnd);
    // readChunk compares this total with the records it has gathered.
    end.u32(quint32(c.recordCount()));
    chunks.push_back(end.out);
    return chunks;
}

// Decodes one decrypted chunk and adds its content to out, so calls must follow file order. ended
// is set by the end chunk and manifestFormat by the manifest; open checks both.
void readChunk(const QByteArray& plain, BackupContents& out, bool& ended, int& manifestFormat) {
    Reader r(plain);
    const quint8 kind = r.u8();
    switch (kind) {
        case kManifest: {
            const Json m = Json::parse(r.bytes().toStdString(), nullptr, false);
            if (!m.is_object()) throw BackupError(BackupErrorKind::damaged);
            // A missing format becomes 0, which open's final comparison never accepts, since it
            // has already refused 0 in the header.
            manifestFormat = m.value("format", 0);
            out.createdMs = m.value("created_ms", qint64(0));
            out.appVersion = QString::fromStdString(m.value("app_version", std::string()));
            break;
        }
        case kRecords: {
            const auto c = collectionFromName(r.text());
            const quint32 n = r.u32();
            std::vector<StoredRecord> envelopes;
            // n comes from the file and is not used to reserve memory. A count that is too high
            // makes r.bytes() run out of data and throw.
            for (quint32 i = 0; i < n; ++i) {
                try {
                    // A decoding failure is turned into a BackupError, so callers of open need not
                    // know the store's exceptions.
                    envelopes.push_back(StoredRecord::decode(r.bytes()));
                } catch (const StoreError&) {
                    throw BackupError(BackupErrorKind::damaged, QStringLiteral("envelope"));
                }
                if (!LocalStore::isSyncableUuid(envelopes.back().uuid))
                    throw BackupError(BackupErrorKind::damaged, QStringLiteral("uuid"));
            }
            // A collection a later version added: nothing here can hold it.
            if (!c) break;
            // plainChunks may spread one collection over several chunks; they are merged into one
            // group here, so restore handles the collection once.
            auto it = std::find_if(out.records.begin(), out.records.end(),
                                   [&](const auto& x) { return x.collection == *c; });
            if (it == out.records.end()) {
                out.records.push_back({*c, {}});
                it = std::prev(out.records.end());
            }
            for (auto& e : envelopes) it->envelopes.push_back(std::move(e));
            break;
        }
        // Keys are taken as they come; restore decides which of them may reach the store.
        case kSetting: {
            QString key = r.text();
            QString value = r.text();
            out.settings.emplace_back(std::move(key), std::move(value));
            break;
        }
        case kAttachment: {
            const Json meta = Json::parse(r.bytes().toStdString(), nullptr, false);
            if (!meta.is_object()) throw BackupError(BackupErrorKind::damaged);
            BackupAttachment a;
            a.uuid = QString::fromStdString(meta.value("uuid", std::string()));
            a.name = QString::fromStdString(meta.value("name", std::string()));
            a.mime = QString::fromStdString(meta.value("mime_type", std::string()));
            a.bytes = r.bytes();
            out.attachments.push_back(std::move(a));
            break;
        }
        case kEnd:
            // The total covers what has been gathered so far, so the end chunk has to follow all
            // record chunks.
            if (int(r.u32()) != out.recordCount()) throw BackupError(BackupErrorKind::damaged);
            ended = true;
            break;
        default:
            break;  // a later version's addition
    }
}

}  // namespace
#endif

const char* BackupError::what() const noexcept {
    switch (kind_) {
        case BackupErrorKind::wrongPassphrase:
            return "wrong passphrase";
        case BackupErrorKind::damaged:
            return "damaged backup";
        case BackupErrorKind::newerVersion:
            return "backup from a newer version";
        case BackupErrorKind::io:
            return "backup file error";
        case BackupErrorKind::emptyPassphrase:
            return "empty passphrase";
    }
    // Reached only if kind_ holds a value outside the cases above. Leaving out a default lets
    // compilers warn when a new kind is not handled.
    return "backup error";
}

int BackupContents::recordCount() const {
    int n = 0;
    for (const auto& r : records) n += int(r.envelopes.size());
    return n;
}

#if ZELVANT_HAVE_SODIUM
// The cost is stored in each file's header and open uses the stored values, so changing it affects
// new backups only. It must stay between libsodium's MIN and SENSITIVE limits, or open refuses the
// file.
BackupKdfLimits BackupKdfLimits::standard() {
    return {crypto_pwhash_OPSLIMIT_MODERATE, crypto_pwhash_MEMLIMIT_MODERATE};
}

// The lowest cost open still accepts.
BackupKdfLimits BackupKdfLimits::fastest() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}
#else
// These zeros are never spent, because seal in this build throws without looking at them.
BackupKdfLimits BackupKdfLimits::standard() {
    return {0, 0};
}

BackupKdfLimits BackupKdfLimits::fastest() {
    return {0, 0};
}
#endif

// Takes a snapshot of the store for seal. An empty lookup is allowed and gives a backup without
// attachment bytes, and a nowMs of zero or less means the current time.
BackupContents AccountBackup::collect(const AttachmentLookup& lookup, qint64 nowMs) {
    BackupContents c;
    c.createdMs = nowMs > 0 ? nowMs : Clock::nowMs();
    c.appVersion = QStringLiteral(ZELVANT_VERSION);
    std::set<QString> seen;
    for (Collection col : kAllCollections) {
        c.records.push_back({col, LocalStore::records(col, true)});
        if (col != Collection::Tasks || !lookup) continue;
        for (const auto& env : c.records.back().envelopes) {
            const auto list = env.payload.find("attachments");
            if (list == env.payload.end() || !list->is_array()) continue;
            for (const auto& m : *list) {
                if (!m.is_object()) continue;
                const TaskAttachment a = TaskAttachment::fromMap(m);
                // An attachment listed by two tasks is looked up and stored once. The uuid is
                // marked before the lookup, so one without bytes is not asked for again either.
                if (a.uuid.isEmpty() || !seen.insert(a.uuid).second) continue;
                // Bytes the lookup cannot supply are left out without an error; the task's record
                // still lists the attachment.
                if (auto bytes = lookup(a.uuid))
                    c.attachments.push_back({a.uuid, a.name, a.mime, *bytes});
            }
        }
    }
    for (const QString& key : kAccountSettings)
        if (auto v = LocalStore::getSetting(key)) c.settings.emplace_back(key, *v);
    return c;
}

#if ZELVANT_HAVE_SODIUM
// Returns the complete file as bytes. The stream is set up before the header is written because
// the header contains the stream's own header, and the finished header then authenticates each
// chunk.
QByteArray AccountBackup::seal(const BackupContents& contents, const QString& passphrase,
                               BackupKdfLimits limits) {
    ensureSodium();
    if (passphrase.isEmpty()) throw BackupError(BackupErrorKind::emptyPassphrase);
    unsigned char salt[crypto_pwhash_SALTBYTES];
    // A fresh salt for each file gives a different key even when the passphrase is reused.
    randombytes_buf(salt, sizeof salt);
    Key key;
    deriveKey(key, passphrase, salt, limits.ops, limits.mem);

    crypto_secretstream_xchacha20poly1305_state st;
    unsigned char streamHeader[crypto_secretstream_xchacha20poly1305_HEADERBYTES];
    crypto_secretstream_xchacha20poly1305_init_push(&st, streamHeader, key.bytes);

    Writer h;
    h.out.append(kMagic, sizeof kMagic);
    h.u16(quint16(kFormatVersion));
    h.u8(kKdfArgon2id13);
    h.u64(limits.ops);
    h.u64(quint64(limits.mem));
    h.out.append(reinterpret_cast<const char*>(salt), sizeof salt);
    h.out.append(reinterpret_cast<const char*>(streamHeader), sizeof streamHeader);
    h.out.append(keyCheck(key));
    const QByteArray header = h.out + headerCheck(h.out);

    QByteArray file = header;
    const auto chunks = plainChunks(contents);
    for (size_t i = 0; i < chunks.size(); ++i) {
        const QByteArray& plain = chunks[i];
        // The same bound open applies, so an oversized item fails now and not when the backup is
        // needed. An attachment is not split, so it must fit in one chunk together with its
        // metadata.
        if (quint64(plain.size()) + crypto_secretstream_xchacha20poly1305_ABYTES > kMaxChunk)
            throw BackupError(BackupErrorKind::io, QStringLiteral("item too large"));
        QByteArray cipher(plain.size() + qsizetype(crypto_secretstream_xchacha20poly1305_ABYTES),
                          '\0');
        const unsigned char tag = i + 1 == chunks.size()
                                      ? crypto_secretstream_xchacha20poly1305_TAG_FINAL
                                      : crypto_secretstream_xchacha20poly1305_TAG_MESSAGE;
        crypto_secretstream_xchacha20poly1305_push(
            &st, reinterpret_cast<unsigned char*>(cipher.data()), nullptr,
            reinterpret_cast<const unsigned char*>(plain.constData()), size_t(plain.size()),
            reinterpret_cast<const unsigned char*>(header.constData()), size_t(header.size()), tag);
        // The length counts the ciphertext, including the 17 bytes the stream adds. The end chunk
        // has 5 plain bytes (kind and u32), so its length field says 22 and it takes 26 bytes in
        // the file.
        Writer len;
        len.u32(quint32(cipher.size()));
        file += len.out;
        file += cipher;
    }
    sodium_memzero(&st, sizeof st);
    return file;
}

// Checks run from cheap to costly: magic, format, header hash, cost limits, then key derivation
// and key check, then the chunks. Contents are returned only once the whole file has been
// verified, so a caller never receives part of a backup.
BackupContents AccountBackup::open(const QByteArray& file, const QString& passphrase) {
    ensureSodium();
    if (passphrase.isEmpty()) throw BackupError(BackupErrorKind::emptyPassphrase);
    // The size test comes first, so memcmp and the fixed header reads below stay inside the
    // buffer.
    if (file.size() < kHeaderSize || std::memcmp(file.constData(), kMagic, sizeof kMagic) != 0)
        throw BackupError(BackupErrorKind::damaged, QStringLiteral("not a backup"));
    const QByteArray header = file.left(kHeaderSize);
    Reader r(file);
    r.take(sizeof kMagic);
    const quint16 format = r.u16();
    // The format number is read before the check: a later format may lay its header out anew.
    if (format > kFormatVersion || format == 0) {
        if (format > kFormatVersion) throw BackupError(BackupErrorKind::newerVersion);
        throw BackupError(BackupErrorKind::damaged);
    }
    // Without this check, a flipped bit in the salt would derive another key and be reported as a
    // wrong passphrase.
    if (headerCheck(header.left(kHeaderBodySize)) != header.right(kHeaderCheckSize))
        throw BackupError(BackupErrorKind::damaged, QStringLiteral("header"));
    const quint8 kdf = r.u8();
    const quint64 ops = r.u64();
    const quint64 mem = r.u64();
    // A file may not make this machine spend more than libsodium's own "sensitive" cost.
    if (kdf != kKdfArgon2id13 || ops < crypto_pwhash_OPSLIMIT_MIN ||
        ops > crypto_pwhash_OPSLIMIT_SENSITIVE || mem < crypto_pwhash_MEMLIMIT_MIN ||
        mem > crypto_pwhash_MEMLIMIT_SENSITIVE)
        throw BackupError(BackupErrorKind::damaged, QStringLiteral("cost"));
    const QByteArray salt = r.take(crypto_pwhash_SALTBYTES);
    const QByteArray streamHeader = r.take(crypto_secretstream_xchacha20poly1305_HEADERBYTES);
    const QByteArray check = r.take(16);
    // Already verified above; skipping it leaves the reader at the first chunk's length.
    r.take(kHeaderCheckSize);

    Key key;
    deriveKey(key, passphrase, reinterpret_cast<const unsigned char*>(salt.constData()), ops,
              std::size_t(mem));
    if (sodium_memcmp(keyCheck(key).constData(), check.constData(), 16) != 0)
        throw BackupError(BackupErrorKind::wrongPassphrase);
    crypto_secretstream_xchacha20poly1305_state st;
    if (crypto_secretstream_xchacha20poly1305_init_pull(
            &st, reinterpret_cast<const unsigned char*>(streamHeader.constData()), key.bytes) != 0)
        throw BackupError(BackupErrorKind::damaged);

    BackupContents out;
    bool ended = false;
    bool first = true;
    int manifestFormat = 0;
    while (!ended) {
        if (r.atEnd()) throw BackupError(BackupErrorKind::damaged, QStringLiteral("cut short"));
        const quint32 len = r.u32();
        // The lower bound keeps the unsigned subtraction below from wrapping, and the upper one
        // limits how much a single length field can make this allocate.
        if (len < crypto_secretstream_xchacha20poly1305_ABYTES || len > kMaxChunk)
            throw BackupError(BackupErrorKind::damaged);
        const QByteArray cipher = r.take(len);
        QByteArray plain(qsizetype(len - crypto_secretstream_xchacha20poly1305_ABYTES), '\0');
        unsigned char tag = 0;
        // The stream state moves on with each chunk, so a chunk that was altered, dropped,
        // repeated or moved fails to authenticate here.
        if (crypto_secretstream_xchacha20poly1305_pull(
                &st, reinterpret_cast<unsigned char*>(plain.data()), nullptr, &tag,
                reinterpret_cast<const unsigned char*>(cipher.constData()), size_t(cipher.size()),
                reinterpret_cast<const unsigned char*>(header.constData()),
                size_t(header.size())) != 0)
            throw BackupError(BackupErrorKind::damaged);
        if (first && (plain.isEmpty() || quint8(plain[0]) != kManifest))
            throw BackupError(BackupErrorKind::damaged);
        first = false;
        readChunk(plain, out, ended, manifestFormat);
        const bool final = tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        // The end chunk and the FINAL tag must arrive together; either one without the other is
        // rejected.
        if (ended != final) throw BackupError(BackupErrorKind::damaged);
    }
    sodium_memzero(&st, sizeof st);
    if (!r.atEnd()) throw BackupError(BackupErrorKind::damaged, QStringLiteral("trailing bytes"));
    if (manifestFormat != format) throw BackupError(BackupErrorKind::damaged);
    return out;
}
#else
// A build without libsodium (the Windows SDK has none yet) writes and reads no backups.
QByteArray AccountBackup::seal(const BackupContents&, const QString&, BackupKdfLimits) {
    throw BackupError(BackupErrorKind::io, QStringLiteral("this build has no backup encryption"));
}

BackupContents AccountBackup::open(const QByteArray&, const QString&) {
    throw BackupError(BackupErrorKind::io, QStringLiteral("this build has no backup encryption"));
}
#endif

// Merges record by record, and the newer updatedMs wins. On a tie the local record stays: with 200
// on both sides it is kept, with 201 in the backup it is replaced. Restoring the same file twice
// therefore does not overwrite local records as new or equal as its own.
RestoreSummary AccountBackup::restore(const BackupContents& contents) {
    RestoreSummary summary;
    for (const auto& group : contents.records) {
        Box::Entries entries;
        for (const StoredRecord& theirs : group.envelopes) {
            const auto mine = LocalStore::record(group.collection, theirs.uuid);
            if (mine && mine->updatedMs >= theirs.updatedMs) {
                ++summary.keptLocal;
                continue;
            }
            ++(mine ? summary.replaced : summary.added);
            StoredRecord r = theirs;
            // Must run before dirty is set below. A record that was clean in the backup takes its
            // own payload, time and deleted flag as base, while one that was already dirty keeps
            // the base it carried.
            if (!r.dirty) r.base = RecordBase{theirs.payload, theirs.updatedMs, theirs.deleted};
            r.dirty = true;
            entries.emplace_back(r.uuid, r.encode());
        }
        // Written in one call per collection, and skipped when each record was kept local.
        if (!entries.empty()) LocalStore::box(group.collection).putAll(entries);
    }
    for (const auto& [key, value] : contents.settings) {
        // Only settings this version knows as the account's, never a credential a crafted file
        // might carry.
        if (!kAccountSettings.contains(key) || LocalStore::getSetting(key)) continue;
        LocalStore::setSetting(key, value);
        ++summary.settings;
    }
    // The attachment bytes are not stored here; the caller gets them in the summary and has to
    // place them.
    summary.attachments = contents.attachments;
    // Runs once, after the records and settings have been written.
    LocalStore::syncAll();
    return summary;
}

// QSaveFile writes to a temporary file and replaces the target in commit, so a failed or short
// write leaves an earlier backup at this path intact.
void AccountBackup::writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw BackupError(BackupErrorKind::io, f.errorString());
}

QByteArray AccountBackup::readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw BackupError(BackupErrorKind::io, f.errorString());
    // A backup holds at most what the store holds; refuse absurd sizes before reading.
    if (f.size() > qint64(4) * 1024 * 1024 * 1024)
        throw BackupError(BackupErrorKind::damaged, QStringLiteral("too large"));
    return f.readAll();
}

// Arguments are evaluated from the inside out, so an unreadable file, a wrong passphrase or damage
// throws before restore changes anything in the store.
RestoreSummary AccountBackup::restoreFile(const QString& path, const QString& passphrase) {
    return restore(open(readFile(path), passphrase));
}
