// zelvant-store: read-only support tool for a store folder. It reads what the store would read
// or recover from at its next start: each box's data file, or its compaction file where the store
// would keep that one, the migration side files beside the folder, and the .lost files.
//   zelvant-store verify <folder> [--key-file FILE]
//   zelvant-store dump   <folder> [--key-file FILE]
//   zelvant-store backup <file> [--passphrase-file FILE] [--records]
//     (without --passphrase-file the passphrase is the first line of standard input)
// Without --key-file the key is read from the operating system's credential service.
// It never writes to the store, takes no lock and prints no setting values.
#include "backup/account_backup.h"
#include "db/box.h"
#include "db/box_cipher.h"
#include "db/local_store.h"
#include "db/store_error.h"
#include "db/stored_record.h"
#include "keychain_storage.h"
#include "models/records.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <cstdio>
#include <map>

namespace {

// Replays the frames of a box file in memory and prints what came out, without changing the
// folder. main gets the key, collects the box names from the file suffixes, picks for each box the
// file the store would keep and hands it to scan. The Scan it returns feeds both commands: verify
// turns it into counts and problems, dump into one JSON line per key. Damage ends the scan of one
// file but not the run, so the other boxes are still reported. The backup command leaves main
// before a store key is needed and has its own path through inspectBackup.
struct Scan {
    // Good frames read before the end or the first damage, deletions included.
    qint64 frames = 0;
    qint64 deletions = 0;
    // The last value of each key after replaying all good frames; a deleted key is not in it.
    std::map<QString, BoxValue> live;
    // -1 means no damage, so callers test for >= 0. It is normally a byte offset, but the frame
    // count if decoding threw.
    qint64 damageOffset = -1;
    QString damage;
    // Stays 0 if the file could not be opened.
    qint64 fileSize = 0;
};

// Puts four bytes together, lowest first, whatever the byte order or alignment of the machine: 10
// 01 00 00 (hex) gives 272. The unsigned pointer keeps bytes from 0x80 up from turning negative.
// The caller must make sure that four bytes exist at `at`.
quint32 le32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Explains a frame the scanner stopped at: torn, written plain, or under some other key.
QString explain(const QString& path, qint64 offset, const QString& reason, const BoxCipher* cipher) {
    // Only this reason can be narrowed down, and it is recognised by its text: the words must stay
    // the same as those the scanner reports.
    if (reason != QLatin1String("checksum mismatch")) return reason;
    QFile f(path);
    // From here on each failed read falls back to the scanner's own reason, so explaining never
    // hides the finding.
    if (!f.open(QIODevice::ReadOnly) || !f.seek(offset)) return reason;
    const QByteArray head = f.read(4);
    if (head.size() < 4) return reason;
    f.seek(offset);
    // The first four bytes are the length of the whole frame, themselves included, which is why
    // the read starts again at the frame's offset.
    const QByteArray frame = f.read(le32(head, 0));
    // The checksum is in the last four bytes and covers all bytes before it, the length too.
    const auto crcWith = [&](quint32 seed) {
        return quint32(crc32(seed, reinterpret_cast<const Bytef*>(frame.constData()), uInt(frame.size() - 4)));
    };
    // A frame whose checksum fits with a start value of 0 is intact but was written without a
    // cipher. That deserves another message than damage.
    if (cipher && crcWith(0) == le32(frame, frame.size() - 4))
        return QStringLiteral("frame written without encryption");
    // The checksum alone cannot tell these causes apart, so the message names them all.
    return cipher ? QStringLiteral("checksum mismatch: torn, damaged, or written under another key")
                  : QStringLiteral("checksum mismatch: torn, damaged, or an encrypted frame");
}

// Replays the file from the front, so a later frame for a key replaces the earlier one. Writing a,
// writing a again and deleting a gives 3 frames and no live key.
Scan scan(const QString& path, const BoxCipher* cipher) {
    Scan s;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened is reported as damaged at 0; otherwise it would look like
        // an empty box without problems.
        s.damage = file.errorString();
        s.damageOffset = 0;
        return s;
    }
    s.fileSize = file.size();
    FrameScanner scanner(file, cipher);
    DecodedFrame frame;
    try {
        for (;;) {
            const auto step = scanner.next(frame);
            if (step == FrameScanner::Step::End) break;
            // The scan ends at the first damaged frame. What was read up to there stays in the
            // result, and later frames are not counted.
            if (step == FrameScanner::Step::Damaged) {
                s.damageOffset = scanner.damageOffset();
                s.damage = explain(path, s.damageOffset, scanner.damageReason(), cipher);
                break;
            }
            ++s.frames;
            // A deletion counts as a frame but takes its key out, so frames and live keys drift
            // apart as a box is used.
            if (frame.deletion) {
                ++s.deletions;
                s.live.erase(frame.key);
            } else {
                s.live[frame.key] = frame.value;
            }
        }
    } catch (const StoreError& e) {
        s.damageOffset = s.frames;  // offset unknown here; report frame index
        s.damage = QStringLiteral("unreadable frame after %1 good frames: %2").arg(s.frames).arg(e.message());
    }
    return s;
}

// The report goes to standard output as UTF-8 whatever the locale; failures go to standard error,
// so dumped lines can be piped on unmixed.
void out(const QString& line) { fprintf(stdout, "%s\n", line.toUtf8().constData()); }

// What a backup file holds; setting values are not printed, records only with --records.
int inspectBackup(const QString& path, const QString& passphraseFile, bool records) {
    QByteArray pass;
    if (!passphraseFile.isEmpty()) {
        QFile f(passphraseFile);
        if (!f.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot read passphrase file: %s\n", qPrintable(f.errorString()));
            return 66;
        }
        // The whole file is the passphrase, so line breaks inside it count; from standard input
        // only the first line is taken.
        pass = f.readAll();
    } else {
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly)) pass = in.readLine();
    }
    while (pass.endsWith('\n') || pass.endsWith('\r')) pass.chop(1);
    // The passphrase has lost its line ends by now, both \n and \r\n, which an editor or the Enter
    // key adds and which would make it a different passphrase.
    BackupContents c;
    try {
        c = AccountBackup::open(AccountBackup::readFile(path), QString::fromUtf8(pass));
    } catch (const BackupError& e) {
        fprintf(stderr, "%s: %s%s%s\n", qPrintable(path), e.what(), e.detail().isEmpty() ? "" : ": ",
                qPrintable(e.detail()));
        // Scripts can tell the failures apart: 77 for a wrong passphrase, 66 if the file could not
        // be read, 65 for any other fault in the backup.
        return e.kind() == BackupErrorKind::wrongPassphrase ? 77 : e.kind() == BackupErrorKind::io ? 66 : 65;
    }
    out(QStringLiteral("backup %1 created %2 by %3")
            .arg(path, QDateTime::fromMSecsSinceEpoch(c.createdMs, Qt::UTC).toString(Qt::ISODateWithMs),
                 c.appVersion));
    for (const auto& group : c.records) {
        // Each envelope is either live or a tombstone, so these two add up to the group's size.
        // Dirty is counted on top: 3 live and 1 tombstone may well hold 2 dirty.
        int live = 0, tombstones = 0, dirty = 0;
        for (const auto& r : group.envelopes) {
            ++(r.deleted ? tombstones : live);
            if (r.dirty) ++dirty;
        }
        out(QStringLiteral("records %1 live %2 tombstones %3 dirty %4")
                .arg(collectionName(group.collection)).arg(live).arg(tombstones).arg(dirty));
    }
    // The size is counted in UTF-8 bytes, not characters, and stands in for the value, which is
    // not printed.
    for (const auto& [key, value] : c.settings)
        out(QStringLiteral("setting %1 (%2 bytes)").arg(key).arg(value.toUtf8().size()));
    for (const auto& a : c.attachments)
        out(QStringLiteral("attachment %1 %2 %3 bytes %4").arg(a.uuid, a.mime).arg(a.bytes.size()).arg(a.name));
    out(QStringLiteral("total records %1 settings %2 attachments %3")
            .arg(c.recordCount()).arg(c.settings.size()).arg(c.attachments.size()));
    // Comes after the totals, so the summary reads the same with and without the option.
    if (records)
        for (const auto& group : c.records)
            for (const auto& r : group.envelopes)
                out(collectionName(group.collection) + QLatin1Char(' ') + QString::fromUtf8(r.encode()));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelvant-store"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Read-only inspector for a Zelvant store folder."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("verify, dump or backup"));
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("the store folder (…/Documents/zelvant), or the backup file"));
    parser.addOption({QStringLiteral("key-file"), QStringLiteral("file holding the 44-character Base64 key"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("passphrase-file"), QStringLiteral("backup: file holding the passphrase (else the first line of standard input)"), QStringLiteral("file")});
    parser.addOption({QStringLiteral("records"), QStringLiteral("backup: also print every envelope, one line each")});
    // Ends the program itself for --help or an unknown option; below, the arguments are known to
    // have parsed.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // Handled before the key is fetched: a backup opens with its passphrase, so this works on a
    // machine that has no store key.
    if (args.size() == 2 && args[0] == QLatin1String("backup"))
        return inspectBackup(args[1], parser.value(QStringLiteral("passphrase-file")), parser.isSet(QStringLiteral("records")));
    // showHelp does not return, it exits with 64. From here on there are exactly two arguments and
    // the command is verify or dump.
    if (args.size() != 2 || (args[0] != QLatin1String("verify") && args[0] != QLatin1String("dump"))) parser.showHelp(64);

    QByteArray keyText;
    try {
        if (parser.isSet(QStringLiteral("key-file"))) {
            QFile f(parser.value(QStringLiteral("key-file")));
            if (!f.open(QIODevice::ReadOnly)) {
                fprintf(stderr, "cannot read key file: %s\n", qPrintable(f.errorString()));
                return 66;
            }
            // Trimmed because a key file often ends in a line break.
            keyText = f.readAll().trimmed();
        } else {
            KeychainStorage keychain;
            const auto entry = keychain.read(LocalStore::kKeyEntry);
            // An absent key is an answer and gives 66; a credential service that fails throws and
            // ends below with 69.
            if (!entry) {
                fprintf(stderr, "no store key in the credential service; pass --key-file\n");
                return 66;
            }
            keyText = entry->toLatin1();
        }
    } catch (const StoreError& e) {
        fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 69;
    }
    std::unique_ptr<BoxCipher> cipher;
    try {
        // 44 Base64 characters with one padding sign decode to 32 bytes. A key the cipher rejects
        // with a StoreError ends the run with 65, before any box is opened.
        cipher = std::make_unique<BoxCipher>(QByteArray::fromBase64(keyText));
    } catch (const StoreError& e) {
        fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 65;
    }

    const QDir folder(args[1]);
    // Every box with a data file or a compaction file: a lone compaction file is a box too.
    QStringList names;
    // A box that has both files is found twice, once per suffix, but listed once.
    for (const QString& suffix : {Box::dataSuffix(), Box::compactSuffix()})
        for (const QString& file :
             folder.entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Name))
            if (!names.contains(file.chopped(suffix.size()))) names << file.chopped(suffix.size());
    // The names were gathered suffix by suffix; sorting puts boxes with only a compaction file in
    // their place among the others.
    names.sort();
    // A folder that does not exist lists nothing either, so a mistyped path ends here too.
    if (names.isEmpty()) {
        fprintf(stderr, "no boxes in %s\n", qPrintable(folder.absolutePath()));
        return 66;
    }
    const bool verify = args[0] == QLatin1String("verify");
    // The side files lie in the parent of the store folder. absolutePath drops a trailing slash,
    // with which dir() would give the folder itself.
    const QDir documents = QFileInfo(folder.absolutePath()).dir();
    int problems = 0;
    for (const QString& name : names) {
        const QString data = folder.filePath(name + Box::dataSuffix());
        const QString compacted = folder.filePath(name + Box::compactSuffix());
        // The same choice the store's opening makes; the inspector only tells it.
        QString used = data;
        if (QFile::exists(compacted)) {
            // The order of the two tests matters: survivor compares two files and is asked only if
            // both are there.
            const bool keepsCompacted =
                !QFile::exists(data) ||
                Box::survivor(data, compacted, cipher.get()) == Box::Survivor::Compacted;
            used = keepsCompacted ? compacted : data;
            // dump makes the same choice silently; its lines say where a value came from instead.
            if (verify) {
                if (!QFile::exists(data))
                    out(QStringLiteral(
                            "%1: only a compaction file; the store will make it the data file")
                            .arg(name));
                else if (keepsCompacted)
                    out(QStringLiteral(
                            "%1: compaction file beside the data file; the store will keep the "
                            "compaction "
                            "file (it holds newer frames) and set the data file aside as .lost")
                            .arg(name));
                else
                    out(QStringLiteral("%1: compaction file beside the data file; the store will "
                                       "keep the data file "
                                       "and set the compaction file aside as .lost")
                            .arg(name));
            }
        }
        // Just the chosen file is replayed. The two are never merged, so keys found only in the
        // other one do not show up.
        const Scan s = scan(used, cipher.get());
        // The settings box holds plain values, not record envelopes: verify does not decode them
        // and dump leaves the box out.
        const bool settings = name == LocalStore::kSettingsBox;
        // Entries of an interrupted migration the store will add at its next start.
        std::map<QString, QByteArray> pending;
        const QString side = documents.filePath(QStringLiteral("zelvant_migrating_") + name +
                                                QStringLiteral(".json"));
        // No side file is the usual case and is passed over without a word.
        if (QFile sideFile(side); sideFile.open(QIODevice::ReadOnly)) {
            const QByteArray text = sideFile.readAll();
            // The last argument turns parse exceptions off: broken text gives a discarded value,
            // which is no object and so takes the "unreadable" branch.
            const Json obj =
                Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
            if (!obj.is_object()) {
                if (verify)
                    out(QStringLiteral("%1: side file %2 is unreadable; the store will remove it")
                            .arg(name, side));
            } else {
                // Keys already live in the box are skipped, so the box's value wins over the side
                // file's. A JSON string is taken as its bare text, anything else as its JSON text;
                // with dump a string would gain quotes.
                for (auto it = obj.begin(); it != obj.end(); ++it)
                    if (!s.live.count(QString::fromStdString(it.key())))
                        pending[QString::fromStdString(it.key())] = QByteArray::fromStdString(
                            it->is_string() ? it->get<std::string>() : it->dump());
                if (verify)
                    out(QStringLiteral("%1: side file %2 of an interrupted migration: %3 entries, "
                                       "%4 not in the box "
                                       "yet; the store will add them at its next start")
                            .arg(name, side)
                            .arg(obj.size())
                            .arg(pending.size()));
            }
        }
        if (verify) {
            int badEnvelopes = 0;
            if (!settings)
                for (const auto& [key, value] : s.live) {
                    try {
                        // A key with a null value holds no record. Throwing sends it through the
                        // same handler as a failed decode, so it is counted once.
                        if (!value) throw StoreError(StoreError::Kind::Decode, {});
                        // Decoding checks the envelope, the step after it the payload. The box
                        // name without its first four characters names the collection; if that is
                        // unknown, only the envelope is checked.
                        const StoredRecord record = StoredRecord::decode(*value);
                        // Deleted records keep whatever payload they had; only live ones must read.
                        if (const auto c = collectionFromName(name.mid(4)); c && !record.deleted) {
                            if (const auto problem = payloadProblem(*c, record.payload)) {
                                out(QStringLiteral("%1/%2: unreadable record: %3").arg(name, key, *problem));
                                // The details are already printed; the throw only leads to the
                                // counter below.
                                throw StoreError(StoreError::Kind::Decode, *problem);
                            }
                        }
                    } catch (const StoreError&) {
                        ++badEnvelopes;
                    }
                }
            // Frames that no longer matter: overwritten values and deletions. Writing a twice,
            // then writing and deleting b gives 4 frames, 1 live and 3 stale.
            const qint64 stale = s.frames - qint64(s.live.size());
            QString line = QStringLiteral("%1: %2 frames good, %3 live, %4 stale").arg(name).arg(s.frames).arg(s.live.size()).arg(stale);
            if (!settings) line += QStringLiteral(", %1 unreadable records").arg(badEnvelopes);
            if (s.damageOffset >= 0) {
                line += QStringLiteral("; DAMAGED at %1 of %2 bytes: %3").arg(s.damageOffset).arg(s.fileSize).arg(s.damage);
                // A box with damage and bad records adds two. Only whether the sum is 0 matters at
                // the end.
                ++problems;
            }
            if (badEnvelopes) ++problems;
            // Settings are excluded from the dump branch that follows, which keeps their values
            // out of the output.
            out(line);
        } else if (!settings) {
            // Prints one JSON object per line, so the dump can be read line by line. "from"
            // appears only if the value is not from the data file.
            const auto row = [&](const QString& key, const BoxValue& value, const char* from) {
                Json r = Json::object();
                r["box"] = name.toStdString();
                r["key"] = key.toStdString();
                if (from) r["from"] = from;
                if (value) {
                    Json envelope = Json::parse(value->constData(), value->constData() + value->size(), nullptr, false);
                    // Bytes that are not JSON are put in as a string, so a broken record still
                    // shows in the dump instead of ending it.
                    r["envelope"] = envelope.is_discarded() ? Json(value->toStdString()) : envelope;
                } else {
                    r["envelope"] = nullptr;
                }
                out(QString::fromStdString(r.dump()));
            };
            for (const auto& [key, value] : s.live)
                row(key, value, used == compacted ? "compaction file" : nullptr);
            // Entries waiting in the side file follow the box's own; no key comes twice, as
            // pending holds only keys that are not live.
            for (const auto& [key, value] : pending) row(key, value, "side file");
        }
    }
    // Bytes set aside by earlier repairs: read, never used by the store again.
    const QStringList lost = folder.entryList({QStringLiteral("*.lost")}, QDir::Files, QDir::Name);
    if (verify && !lost.isEmpty()) {
        out(QStringLiteral("kept bytes from earlier repairs: ") + lost.join(QStringLiteral(", ")));
        for (const QString& file : lost) {
            // Damage in these files is shown but not counted as a problem, so kept leftovers do
            // not change the exit code.
            const Scan s = scan(folder.filePath(file), cipher.get());
            QString line = QStringLiteral("%1: %2 frames good, %3 keys")
                               .arg(file)
                               .arg(s.frames)
                               .arg(s.live.size());
            if (s.damageOffset >= 0)
                line +=
                    QStringLiteral("; unreadable from %1: %2").arg(s.damageOffset).arg(s.damage);
            out(line);
        }
    }
    // 1 means verify found damage or unreadable records. Nothing raises the count in a dump, so
    // that ends with 0 once it gets here.
    return problems ? 1 : 0;
}
