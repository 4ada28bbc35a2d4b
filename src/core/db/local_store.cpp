#include "db/local_store.h"

#include "db/box_cipher.h"
#include "db/store_error.h"
#include "utils/file_sync.h"
#include "utils/trusted_clock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <array>
#include <atomic>
#include <set>
#include <system_error>
#include <thread>

Q_LOGGING_CATEGORY(lcStore, "zelvant.store")

const QString LocalStore::kSettingsBox = QStringLiteral("zv_settings");
const QString LocalStore::kKeyEntry = QStringLiteral("zelvant_store_key");
const QString LocalStore::kMigratedEntry = QStringLiteral("zelvant_encrypted_boxes");
const QString LocalStore::kFolderName = QStringLiteral("zelvant");
const QStringList LocalStore::kAccountSettings{QStringLiteral("token"), QStringLiteral("user"),
                                               QStringLiteral("sync_cursor"),
                                               QStringLiteral("last_sync_at")};

namespace {
const QString kSigningOut = QStringLiteral("signing_out");  // intent of a sign-out not finished yet
const QString kFilledBoxes =
    QStringLiteral("filled_boxes");  // JSON array: boxes that held records at the last sync
constexpr int kCommitDelayMs = 1000;
}  // namespace

namespace {

// By content: the server may hand the keys back in another order.
bool samePayload(const Json& a, const Json& b) {
    return a == b || sameJsonContent(a, b);
}

// What a local change keeps as its base: the clean copy it starts from (the server's), or the
// base the record already had while it waits to be sent.
std::optional<RecordBase> baseBefore(const std::optional<StoredRecord>& existing) {
    if (!existing) return std::nullopt;
    if (existing->dirty) return existing->base;
    return RecordBase{existing->payload, existing->updatedMs, existing->deleted};
}

struct State {
    LocalStoreConfig config;
    QString documents;
    QString folder;
    std::shared_ptr<const BoxCipher> cipher;
    std::set<QString> migrated;
    QSet<QString> unreadable;  // "box/key" of envelopes skipped because they do not decode
    std::unique_ptr<Box> settings;
    std::array<std::unique_ptr<Box>, 13> boxes;
    bool open = false;
    QPointer<QTimer> commitTimer;
    QStringList emptied;
};

State& state() {
    static State s;
    return s;
}

void requireOpen() {
    if (!state().open) throw StoreError(StoreError::Kind::Io, QStringLiteral("The store is not open."));
}

void writeMigratedSet() {
    Json names = Json::array();
    for (const QString& name : state().migrated) names.push_back(name.toStdString());
    state().config.secureStorage->write(LocalStore::kMigratedEntry, QString::fromStdString(names.dump()));
}

std::unique_ptr<Box> openOrRecreateEncrypted(const QString& name) {
    State& s = state();
    std::unique_ptr<Box> box;
    try {
        box = Box::open(s.folder, name, s.cipher);
    } catch (const StoreError& e) {
        if (e.kind() == StoreError::Kind::Locked || e.kind() == StoreError::Kind::Io) throw;
        qCWarning(lcStore) << "box" << name << "cannot be opened encrypted, starting it empty:" << e.message();
        Box::preserveBytes(Box::filePaths(s.folder, name).first(), 0, e.message());
        Box::deleteFiles(s.folder, name);
        box = Box::open(s.folder, name, s.cipher);
    }

    const QString side = LocalStore::sideFilePath(name);
    if (!QFile::exists(side)) return box;
    try {
        QFile file(side);
        if (!file.open(QIODevice::ReadOnly)) throw StoreError(StoreError::Kind::Io, file.errorString());
        const QByteArray text = file.readAll();
        file.close();  // Windows deletes no file that is still open, and it is removed below
        Json obj = Json::parse(text.constData(), text.constData() + text.size());
        if (!obj.is_object()) throw StoreError(StoreError::Kind::Decode, QStringLiteral("side file is not an object"));
        Box::Entries missing;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const QString key = QString::fromStdString(it.key());
            if (box->contains(key)) continue;
            if (it->is_null()) missing.emplace_back(key, std::nullopt);
            else if (it->is_string()) missing.emplace_back(key, QByteArray::fromStdString(it->get<std::string>()));
            else missing.emplace_back(key, QByteArray::fromStdString(it->dump()));
        }
        box->putAll(missing);
        box->sync();  // the copy is durable before its source goes
        bool complete = true;
        for (auto it = obj.begin(); it != obj.end(); ++it)
            complete = complete && box->contains(QString::fromStdString(it.key()));
        if (complete) FileSync::remove(side);
        qCInfo(lcStore) << "restored" << missing.size() << "entries of" << name << "from its side file";
    } catch (const std::exception& e) {
        qCWarning(lcStore) << "side file of" << name << "unusable, removed:" << e.what();
        FileSync::remove(side);
    }
    return box;
}

// Tries twice, 150 ms apart, so that a short-lived file error does not decide the outcome. Locked
// is thrown at once; a second failure of another kind returns null, which tells openBox to take
// the encrypted path.
std::unique_ptr<Box> openPlain(const QString& name) {
    try {
        return Box::open(state().folder, name, nullptr);
    } catch (const StoreError& e) {
        if (e.kind() == StoreError::Kind::Locked) throw;
    }
    QThread::msleep(150);
    try {
        return Box::open(state().folder, name, nullptr);
    } catch (const StoreError& e) {
        if (e.kind() == StoreError::Kind::Locked) throw;
        qCWarning(lcStore) << "plain box" << name << "unreadable, opening it encrypted:" << e.message();
    }
    return nullptr;
}

void writeSideFile(const QString& name, const Box::Entries& copy) {
    Json obj = Json::object();
    for (const auto& [key, value] : copy)
        obj[key.toStdString()] = value ? Json(value->toStdString()) : Json(nullptr);
    const QString path = LocalStore::sideFilePath(name);
    const QString temporary = path + QStringLiteral(".tmp");
    QFile file(temporary);
    const QByteArray text = QByteArray::fromStdString(obj.dump());
    const bool written = FileSync::openFresh(file) && FileSync::write(file, text) == text.size() &&
                         FileSync::syncData(file);
    const QString why = file.errorString();
    file.close();
    // Synced, renamed and its folder synced: the plain box is replaced only after this.
    if (!written || !FileSync::rename(temporary, path) ||
        !FileSync::syncFolder(QFileInfo(path).path())) {
        FileSync::remove(temporary);
        throw StoreError(StoreError::Kind::Io,
                         QStringLiteral("Could not write the side file of %1: %2").arg(name, why));
    }
}

std::unique_ptr<Box> openBox(const QString& name) {
    State& s = state();
    // The first frame tells how the file was written; the set decides only when it cannot.
    // Opening an encrypted file as plain (or the reverse) would cut it at its first frame.
    const Box::FileKind kind = Box::probe(s.folder, name, s.cipher.get());
    if (kind == Box::FileKind::Encrypted && !s.migrated.count(name)) {
        qCWarning(lcStore) << "box" << name << "is encrypted but missing from the encrypted set; adding it";
        s.migrated.insert(name);
        writeMigratedSet();
    }
    if (kind == Box::FileKind::Plain && s.migrated.count(name))
        qCWarning(lcStore) << "box" << name << "is named encrypted but still plain; encrypting it";
    if (s.migrated.count(name) && kind != Box::FileKind::Plain) return openOrRecreateEncrypted(name);

    std::unique_ptr<Box> plain = openPlain(name);
    if (!plain) {
        auto box = openOrRecreateEncrypted(name);
        s.migrated.insert(name);
        writeMigratedSet();
        return box;
    }
    Box::Entries copy;
    copy.reserve(size_t(plain->size()));
    plain->forEach([&](const QString& key, const BoxValue& value) { copy.emplace_back(key, value); });
    const bool sideFile = name != LocalStore::kSettingsBox && !copy.empty();
    if (sideFile) writeSideFile(name, copy);
    s.migrated.insert(name);
    writeMigratedSet();
    // The encrypted copy replaces the plain file in one durable step, the settings box too (it
    // has no side file): a power cut leaves the plain box or the whole encrypted one, never
    // an empty box. The side file goes only after that.
    plain->rewrite(s.cipher);
    if (sideFile) FileSync::remove(LocalStore::sideFilePath(name));
    if (!copy.empty()) qCInfo(lcStore) << "encrypted" << copy.size() << "entries of" << name;
    return plain;
}

QStringList allBoxNames() {
    QStringList names{LocalStore::kSettingsBox};
    for (Collection c : kAllCollections) names.append(boxName(c));
    return names;
}

// The enum's value is the index into boxes. The reference is valid until shutdown destroys the
// box.
Box& boxOf(Collection c) {
    requireOpen();
    return *state().boxes[size_t(c)];
}

// One envelope that cannot be decoded must not stop the program: it is skipped and reported
// once per run, the way the repositories skip a record they cannot read.
void noteUnreadable(Collection c, const QString& key, const char* why) {
    const QString id = boxName(c) + u'/' + key;
    if (state().unreadable.contains(id)) return;
    state().unreadable.insert(id);
    qCWarning(lcStore).noquote() << "skipped unreadable envelope" << boxName(c) << key << ":" << why;
}

// Catches StoreError only; other exceptions still reach the caller. An empty result means the
// entry is passed over, and its stored text is left as it is.
std::optional<StoredRecord> decodeOrSkip(Collection c, const QString& key, const QByteArray& text) {
    try {
        return StoredRecord::decode(text);
    } catch (const StoreError& e) {
        noteUnreadable(c, key, e.what());
        return std::nullopt;
    }
}

// Reads the flag off the end of the text, which spares decoding each envelope just to count or
// filter. A text that ends in neither form is decoded in full, so another field order would cost
// time but not change the answer for readable envelopes.
bool isDirtyText(Collection c, const QString& key, const QByteArray& text) {
    static const QByteArray dirtyTail = QByteArrayLiteral(",\"dirty\":true}");
    static const QByteArray cleanTail = QByteArrayLiteral(",\"dirty\":false}");
    if (text.endsWith(dirtyTail)) return true;
    if (text.endsWith(cleanTail)) return false;
    const auto r = decodeOrSkip(c, key, text);
    return r && r->dirty;
}

void store(Collection c, const StoredRecord& r) { boxOf(c).put(r.uuid, r.encode()); }

// The record boxes first: a setting written after a commit can then never be on the disk
// while the records written before it are not.
void commitAll() {
    State& s = state();
    for (auto& b : s.boxes)
        if (b && b->hasUnsynced()) b->sync();
    if (s.settings && s.open) {
        // Which boxes hold records, written only when it changes: a box in this list found empty
        // at the next start lost what it had.
        Json filled = Json::array();
        for (Collection c : kAllCollections)
            if (s.boxes[size_t(c)]->size() > 0) filled.push_back(boxName(c).toStdString());
        const QByteArray text = QByteArray::fromStdString(filled.dump());
        const BoxValue* stored = s.settings->get(kFilledBoxes);
        if (!stored || !*stored || **stored != text) s.settings->put(kFilledBoxes, text);
    }
    if (s.settings && s.settings->hasUnsynced()) s.settings->sync();
    if (s.commitTimer) s.commitTimer->stop();
}

void commitQuietly(const char* when) {
    try {
        commitAll();
    } catch (const StoreError& e) {
        qCWarning(lcStore) << "could not make the store's writes durable (" << when
                           << "):" << e.message();
        if (state().commitTimer) state().commitTimer->start();
    }
}

// One timer for every box: the first unsynced write starts it, later ones ride along.
void scheduleCommit() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;  // committed by the next call or the exit
    State& s = state();
    if (!s.commitTimer) {
        s.commitTimer = new QTimer(app);
        s.commitTimer->setSingleShot(true);
        s.commitTimer->setTimerType(Qt::PreciseTimer);
        s.commitTimer->setInterval(kCommitDelayMs);
        QObject::connect(s.commitTimer, &QTimer::timeout, [] { commitQuietly("group commit"); });
        QObject::connect(app, &QCoreApplication::aboutToQuit, s.commitTimer,
                         [] { commitQuietly("exit"); });
        // Leaving the window is the idle moment that may be the last: a laptop lid closes.
        if (auto* gui = qobject_cast<QGuiApplication*>(app))
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, s.commitTimer,
                             [](Qt::ApplicationState st) {
                                 if (st != Qt::ApplicationActive) commitQuietly("leaving the window");
                             });
    }
    if (!s.commitTimer->isActive()) s.commitTimer->start();
}

void finishSignOut() {
    State& s = state();
    for (auto& b : s.boxes) b->clear();
    for (auto& b : s.boxes) b->sync();
    for (const QString& key : LocalStore::kAccountSettings) s.settings->remove(key);
    s.settings->remove(kSigningOut);
    commitAll();
}

// A box the last commit saw holding records, empty now, with no sign-out to explain it.
void noteEmptiedBoxes() {
    State& s = state();
    s.emptied.clear();
    const BoxValue* stored = s.settings->get(kFilledBoxes);
    if (!stored || !*stored) return;
    const Json names =
        Json::parse(stored->value().constData(),
                    stored->value().constData() + stored->value().size(), nullptr, false);
    if (!names.is_array()) return;
    for (const Json& n : names) {
        if (!n.is_string()) continue;
        const QString name = QString::fromStdString(n.get<std::string>());
        for (Collection c : kAllCollections)
            if (boxName(c) == name && s.boxes[size_t(c)]->size() == 0) s.emptied << name;
    }
    if (s.emptied.isEmpty()) return;
    qCWarning(lcStore).noquote()
        << "boxes that held records at the last sync opened empty:"
        << s.emptied.join(QStringLiteral(", "))
        << "(any bytes left are kept beside them); the next sync pulls everything";
    // An incremental pull would never send those records again.
    s.settings->remove(QStringLiteral("sync_cursor"));
}

using EarlyBoxes = std::array<std::unique_ptr<Box>, kAllCollections.size()>;

// Reading and decrypting the boxes is most of an opening with many records, so boxes in their
// usual state (encrypted, in the encrypted set, no side file left) are read side by side. Any
// other box, and one that fails here, is left to openBox, which knows what to do about it.
EarlyBoxes readUsualBoxes() {
    State& s = state();
    std::vector<std::size_t> usual;
    for (Collection c : kAllCollections) {
        const QString name = boxName(c);
        if (s.migrated.count(name) && !QFile::exists(LocalStore::sideFilePath(name)) &&
            Box::probe(s.folder, name, s.cipher.get()) == Box::FileKind::Encrypted)
            usual.push_back(std::size_t(c));
    }
    EarlyBoxes out;
    const std::size_t threads =
        std::min<std::size_t>(std::size_t(std::max(1, QThread::idealThreadCount())), usual.size());
    if (threads < 2) return out;
    QThread* owner = QThread::currentThread();
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < usual.size(); i = next++) {
            try {
                std::unique_ptr<Box> box = Box::open(s.folder, boxName(Collection(usual[i])), s.cipher);
                box->moveToThread(owner);
                out[usual[i]] = std::move(box);
            } catch (...) {
                // Opened again by openBox, which reports or repairs the fault.
            }
        }
    };
    auto worker = [&] {
        work();
        BoxCipher::releaseThreadContext();
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(worker);
        } catch (const std::system_error&) {
            break;  // fewer threads: this one and those started share the boxes
        }
    }
    work();
    for (std::thread& t : pool) t.join();
    return out;
}

}  // namespace

void LocalStore::configure(LocalStoreConfig config) { state().config = std::move(config); }

QString LocalStore::documentsDir() {
    const QString& configured = state().config.documentsDir;
    if (!configured.isEmpty()) return configured;
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString LocalStore::folder() { return QDir(documentsDir()).filePath(kFolderName); }

// Side files lie beside the store's folder, not inside it.
QString LocalStore::sideFilePath(const QString& boxName) {
    return QDir(state().documents.isEmpty() ? documentsDir() : state().documents)
        .filePath(QStringLiteral("zelvant_migrating_") + boxName + QStringLiteral(".json"));
}

void LocalStore::init() {
    State& s = state();
    if (s.open) return;
    if (!s.config.secureStorage)
        throw StoreError(StoreError::Kind::SecureStorage, QStringLiteral("No secure credential storage is available."));
    try {
        s.documents = documentsDir();
        s.folder = folder();
        Box::setUnsyncedListener(&scheduleCommit);
        const bool newFolder = !QFileInfo::exists(s.folder);
        if (!QDir().mkpath(s.folder))
            throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not create %1").arg(s.folder));
        if (newFolder) FileSync::syncFolder(s.documents);

        SecureStorage& secure = *s.config.secureStorage;
        std::optional<QString> keyText = secure.read(kKeyEntry);
        if (!keyText) {
            // A new key would make every encrypted box unreadable and the opening would start
            // them empty: refuse while any box holds bytes that are not plain.
            for (const QString& name : allBoxNames()) {
                if (const auto kind = Box::probe(s.folder, name, nullptr);
                    kind != Box::FileKind::Empty && kind != Box::FileKind::Plain)
                    throw StoreError(StoreError::Kind::SecureStorage,
                                     QStringLiteral("The key of the Zelvant store is missing from the system's "
                                                    "credential store, but %1 holds encrypted data. Nothing was "
                                                    "changed. Restore the credential store, or move that folder "
                                                    "away to start with an empty store.")
                                         .arg(QDir::toNativeSeparators(s.folder)));
            }
            keyText = QString::fromLatin1(BoxCipher::randomBytes(BoxCipher::kKeySize).toBase64());
            secure.write(kKeyEntry, *keyText);
        }
        s.cipher = std::make_shared<BoxCipher>(QByteArray::fromBase64(keyText->toLatin1()));

        s.migrated.clear();
        bool rewriteSet = false;
        if (std::optional<QString> set = secure.read(kMigratedEntry)) {
            const std::string text = set->toStdString();
            Json names = Json::parse(text, nullptr, false);
            rewriteSet = !names.is_array();
            if (names.is_array())
                for (const auto& n : names) {
                    if (n.is_string()) s.migrated.insert(QString::fromStdString(n.get<std::string>()));
                    else rewriteSet = true;
                }
            // Unreadable is not empty: each box's kind then comes from its first frame.
            if (rewriteSet) qCWarning(lcStore) << "the encrypted set is unreadable; telling boxes apart by their files";
        }

        s.settings = openBox(kSettingsBox);
        EarlyBoxes early = readUsualBoxes();
        for (Collection c : kAllCollections) {
            auto& box = early[size_t(c)];
            s.boxes[size_t(c)] = box ? std::move(box) : openBox(boxName(c));
        }
        if (rewriteSet) writeMigratedSet();
        s.open = true;
        if (s.settings->contains(kSigningOut)) {
            qCWarning(lcStore) << "finishing a sign-out that was interrupted";
            finishSignOut();
        }
        noteEmptiedBoxes();
        purgeInvalidUuids();
        commitAll();
    } catch (...) {
        shutdown();
        throw;
    }
}

bool LocalStore::isOpen() { return state().open; }

void LocalStore::shutdown() {
    State& s = state();
    commitQuietly("closing");
    if (s.commitTimer) s.commitTimer->stop();
    s.open = false;
    s.emptied.clear();
    s.settings.reset();
    for (auto& b : s.boxes) b.reset();
    s.cipher.reset();
    s.migrated.clear();
    s.unreadable.clear();
    s.documents.clear();
}

Box& LocalStore::box(Collection c) { return boxOf(c); }

Box& LocalStore::settingsBox() {
    requireOpen();
    return *state().settings;
}

// Comes in key order. Null values and envelopes that do not decode are left out, so the result can
// be shorter than the box.
std::vector<StoredRecord> LocalStore::records(Collection c, bool includeDeleted) {
    std::vector<StoredRecord> out;
    const Box& b = boxOf(c);
    out.reserve(size_t(b.size()));
    b.forEach([&](const QString& key, const BoxValue& value) {
        if (!value) return;
        std::optional<StoredRecord> r = decodeOrSkip(c, key, *value);
        if (r && (includeDeleted || !r->deleted)) out.push_back(std::move(*r));
    });
    return out;
}

// Empty for a missing key and for a stored null. Unlike records, it lets a decoding error through,
// so put and softDelete also throw on such an entry and leave it unchanged.
std::optional<StoredRecord> LocalStore::record(Collection c, const QString& uuid) {
    const BoxValue* value = boxOf(c).get(uuid);
    if (!value || !*value) return std::nullopt;
    return StoredRecord::decode(**value);
}

// Each local change gets a higher stamp than the one before, even if the clock stands still or
// runs back. With a stored stamp of 1000, a clock at 1500 gives 1500, and a clock at 1000 or 900
// gives 1001.
qint64 LocalStore::stampFor(const std::optional<StoredRecord>& existing) {
    const qint64 now = TrustedClock::now().toMSecsSinceEpoch();
    if (!existing) return qMax<qint64>(now, 1);
    return existing->updatedMs < now ? now : existing->updatedMs + 1;
}

void LocalStore::put(Collection c, const QString& uuid, const Json& payload) {
    const auto existing = record(c, uuid);
    store(c, StoredRecord{uuid, payload, stampFor(existing), false, true, baseBefore(existing)});
}

void LocalStore::putDerived(Collection c, const QString& uuid, const Json& payload) {
    const auto existing = record(c, uuid);
    auto base = existing ? baseBefore(existing) : RecordBase{payload, 0, false};
    store(c, StoredRecord{uuid, payload, stampFor(existing), false, true, std::move(base)});
}

void LocalStore::storeMerged(Collection c, const QString& uuid, const Json& payload, bool deleted,
                             const RecordBase& server) {
    const auto existing = record(c, uuid);
    if (deleted == server.deleted && samePayload(payload, server.payload)) {
        store(c, StoredRecord{uuid, server.payload, server.updatedMs, server.deleted, false});
        return;
    }
    qint64 stamp = 0;
    // The local copy as it stands already wins on the server: its stamp stays.
    if (existing && existing->deleted == deleted && existing->updatedMs > server.updatedMs &&
        samePayload(existing->payload, payload))
        stamp = existing->updatedMs;
    else
        stamp = qMax(stampFor(existing), server.updatedMs + 1);
    store(c, StoredRecord{uuid, payload, stamp, deleted, true, server});
}

void LocalStore::softDelete(Collection c, const QString& uuid) {
    auto existing = record(c, uuid);
    if (!existing) return;
    StoredRecord r = *existing;
    r.deleted = true;
    r.dirty = true;
    r.updatedMs = stampFor(existing);
    r.base = baseBefore(existing);
    store(c, r);
}

bool LocalStore::applyRemote(Collection c, const QString& uuid, const Json& payload, qint64 updatedMs,
                             bool deleted) {
    // An unreadable local copy can neither win nor be pushed; the server's readable one replaces it.
    const BoxValue* stored = boxOf(c).get(uuid);
    const auto existing = stored && *stored ? decodeOrSkip(c, uuid, **stored) : std::nullopt;
    // The newer stamp wins: with 2000 stored, an incoming 1500 is dropped and the caller gets
    // false.
    if (existing && existing->updatedMs > updatedMs) return false;
    // Equal stamps: the server's copy wins here as it does on the server, so two devices that
    // stamped the same instant end up alike. The very same record changes nothing.
    if (existing && existing->updatedMs == updatedMs && existing->deleted == deleted &&
        samePayload(existing->payload, payload))
        return false;
    // Stored clean, as the server already has this version. A local change with an older stamp is
    // replaced here even if it was never sent.
    store(c, StoredRecord{uuid, payload, updatedMs, deleted, false});
    return true;
}

void LocalStore::markClean(Collection c, const std::map<QString, qint64>& sentStamps) {
    for (const auto& [uuid, stamp] : sentStamps) {
        const BoxValue* stored = boxOf(c).get(uuid);
        auto existing = stored && *stored ? decodeOrSkip(c, uuid, **stored) : std::nullopt;
        if (!existing || existing->updatedMs != stamp) continue;
        existing->dirty = false;
        existing->base.reset();
        store(c, *existing);
    }
}

void LocalStore::markPushed(Collection c, const std::vector<StoredRecord>& sent) {
    for (const StoredRecord& s : sent) {
        const BoxValue* stored = boxOf(c).get(s.uuid);
        auto existing = stored && *stored ? decodeOrSkip(c, s.uuid, **stored) : std::nullopt;
        if (!existing || !existing->dirty) continue;
        if (existing->updatedMs == s.updatedMs) {
            existing->dirty = false;
            existing->base.reset();
        } else {
            // Changed again while it was on its way: what the server now holds is what was sent.
            existing->base = RecordBase{s.payload, s.updatedMs, s.deleted};
        }
        store(c, *existing);
    }
}

// Lists only what has been met since the store was opened. Sorted because a QSet has no fixed
// order.
QStringList LocalStore::unreadableEnvelopes() {
    QStringList out(state().unreadable.cbegin(), state().unreadable.cend());
    out.sort();
    return out;
}

std::vector<StoredRecord> LocalStore::dirtyRecords(Collection c) {
    std::vector<StoredRecord> out;
    boxOf(c).forEach([&](const QString& key, const BoxValue& value) {
        // The cheap test comes first, so clean envelopes with the usual ending are never decoded.
        if (!value || !isDirtyText(c, key, *value)) return;
        if (auto r = decodeOrSkip(c, key, *value)) out.push_back(std::move(*r));
    });
    return out;
}

// Deleted records count too while they are dirty, because their deletion is still to be sent.
int LocalStore::syncCounts() {
    int count = 0;
    for (Collection c : kAllCollections)
        boxOf(c).forEach([&](const QString& key, const BoxValue& value) {
            if (value && isDirtyText(c, key, *value)) ++count;
        });
    return count;
}

bool LocalStore::isSyncableUuid(const QString& text) {
    static const QRegularExpression re(
        // Anchored to the whole text: "$" alone also matches before a final newline.
        QRegularExpression::anchoredPattern(
            QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// Does its work once per store and returns 0 from then on. Keys that do not have the form of a
// uuid are removed outright, with no deletion left to send.
int LocalStore::purgeInvalidUuids() {
    if (getSetting(QStringLiteral("uuid_purge_done")) == QStringLiteral("1")) return 0;
    int removed = 0;
    for (Collection c : kAllCollections) {
        Box& b = boxOf(c);
        // keys() returns a list of its own, so removing entries inside the loop does not disturb
        // the walk.
        for (const QString& key : b.keys()) {
            if (isSyncableUuid(key)) continue;
            b.remove(key);
            ++removed;
        }
    }
    // Set after the walk, so a purge that was interrupted starts again at the next init.
    setSetting(QStringLiteral("uuid_purge_done"), QStringLiteral("1"));
    if (removed) qCInfo(lcStore) << "removed" << removed << "records without a valid uuid";
    return removed;
}

QString LocalStore::keepUnsentAside() {
    Box::Entries entries;
    for (Collection c : kAllCollections)
        boxOf(c).forEach([&](const QString& key, const BoxValue& value) {
            if (value && isDirtyText(c, key, *value)) entries.emplace_back(collectionName(c) + u'/' + key, value);
        });
    if (entries.empty()) return {};
    const QString name =
        QStringLiteral("unsent-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString path;
    {
        auto aside = Box::open(state().folder, name, state().cipher);
        aside->putAll(entries);
        aside->sync();  // on the disk before the records it copies are cleared
        path = aside->dataPath();
    }
    QFile::remove(Box::filePaths(state().folder, name).last());  // its lock file
    qCDebug(lcStore) << "kept" << entries.size() << "unsent records aside in" << path;
    return path;
}

void LocalStore::clearAllData() {
    for (Collection c : kAllCollections) boxOf(c).clear();
    for (Collection c : kAllCollections) boxOf(c).sync();
}

void LocalStore::syncAll() {
    if (state().open) commitAll();
}

void LocalStore::clearAccountData() {
    Box& settings = settingsBox();
    settings.put(kSigningOut, QByteArray("1"));
    commitAll();  // the intent, and everything before it, is on the disk before anything goes
    finishSignOut();
}

QStringList LocalStore::emptiedBoxes() {
    return state().emptied;
}

// A missing key and a stored null both read as empty; an empty text is returned as a value.
std::optional<QString> LocalStore::getSetting(const QString& key) {
    const BoxValue* value = settingsBox().get(key);
    if (!value || !*value) return std::nullopt;
    return QString::fromUtf8(**value);
}

// Passing no value removes the key, while an empty string is stored like any other text.
void LocalStore::setSetting(const QString& key, const std::optional<QString>& value) {
    Box& b = settingsBox();
    if (value) b.put(key, value->toUtf8());
    else b.remove(key);
}

QStringList LocalStore::settingKeys() { return settingsBox().keys(); }
