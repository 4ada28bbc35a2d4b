/*
 * Keeps a key-value box as a map in memory and a file of appended frames, where the last frame of
 * a key decides its value. Opening takes the lock file, settles any compaction file left behind,
 * then replays the frames into the map and cuts a damaged tail. Writes change the map, append to
 * the file and undo the map if the file refuses; they become durable only through sync(). The end
 * offset, the stale count and each entry's offset must stay in step with the file, since
 * compaction copies live frames by those offsets. Compaction and a change of cipher share one path
 * that writes a second file and renames it over the data file.
 */
#include "db/box.h"

#include "db/box_cipher.h"
#include "db/store_error.h"
#include "utils/file_sync.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <map>

Q_LOGGING_CATEGORY(lcBox, "zelvant.store.box")

namespace {
// One listener for the whole process, shared by the boxes; while it is null, changes are only
// noted in each box's flags.
void (*unsyncedListener)() = nullptr;

// The name is lowercased, so names that differ only in case lead to the same files.
QString basePath(const QString& dir, const QString& name) {
    return QDir(dir).filePath(name.toLower());
}

// Reads the file's own error text, so call it before another operation on that file replaces the
// text.
[[noreturn]] void ioError(const QString& what, const QFile& file) {
    throw StoreError(StoreError::Kind::Io, what + QStringLiteral(": ") + file.errorString());
}
}  // namespace

Box::Box(QString dir, QString name, std::shared_ptr<const BoxCipher> cipher)
    : dir_(std::move(dir)), name_(std::move(name)), cipher_(std::move(cipher)) {}

// Syncs what is pending, then closes the file before giving up the lock, so the next holder of the
// lock does not meet a file still open here. A StoreError is logged because an exception leaving a
// destructor would end the program.
Box::~Box() {
    if (hasUnsynced()) {
        try {
            sync();
        } catch (const StoreError& e) {
            qCWarning(lcBox) << "could not sync" << name_ << "on closing:" << e.message();
        }
    }
    file_.close();
    // Null when the box is destroyed after open() failed to get the lock.
    if (lock_) lock_->unlock();
}

QString Box::dataPath() const { return basePath(dir_, name_) + dataSuffix(); }

QStringList Box::filePaths(const QString& dir, const QString& name) {
    const QString base = basePath(dir, name);
    return {base + dataSuffix(), base + compactSuffix(), base + QStringLiteral(".lock")};
}

void Box::deleteFiles(const QString& dir, const QString& name) {
    for (const QString& path : filePaths(dir, name)) FileSync::remove(path);
}

// Reads only the first frame and takes no lock. Seed 0 is tried before the cipher's seed; without
// a cipher an encrypted file comes back as Unknown.
Box::FileKind Box::probe(const QString& dir, const QString& name, const BoxCipher* cipher) {
    // The same file the opening reads: the data file, or a compaction file left alone.
    QString path = basePath(dir, name) + dataSuffix();
    if (!QFile::exists(path)) path = basePath(dir, name) + compactSuffix();
    QFile file(path);
    if (!file.exists() || file.size() == 0) return FileKind::Empty;
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
    const QByteArray head = file.read(4);
    if (head.size() < 4) return FileKind::Unknown;
    const auto* u = reinterpret_cast<const unsigned char*>(head.constData());
    // The length is little-endian and counts its own four bytes: 2C 01 00 00 gives 44 + 256 = 300,
    // so the frame is bytes 0 to 299.
    const quint32 length = quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
    // Checked before the read, so a damaged length cannot ask for more bytes than the file has.
    if (length < BoxFrame::kMinLength || qint64(length) > file.size()) return FileKind::Unknown;
    file.seek(0);
    const QByteArray frame = file.read(length);
    if (frame.size() != qsizetype(length)) return FileKind::Unknown;
    if (BoxFrame::checksumMatches(frame.constData(), length, 0)) return FileKind::Plain;
    if (cipher && BoxFrame::checksumMatches(frame.constData(), length, cipher->crcSeed()))
        return FileKind::Encrypted;
    return FileKind::Unknown;
}

// Returns the path of the copy, or an empty string when the file cannot be read, has nothing past
// `from`, or could not be copied. The source is left unchanged.
QString Box::preserveBytes(const QString& path, qint64 from, const QString& why) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly) || source.size() <= from) return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString target = path + QStringLiteral(".") + stamp + QStringLiteral(".lost");
    // Two copies in the same millisecond would share a name, so -1, -2 and so on are tried until
    // one is free.
    for (int n = 1; QFile::exists(target); ++n)
        target = path + QStringLiteral(".") + stamp + QStringLiteral("-%1.lost").arg(n);
    QFile out(target);
    if (!FileSync::openFresh(out)) {
        qCWarning(lcBox) << "could not keep lost bytes of" << path << out.errorString();
        return {};
    }
    source.seek(from);
    while (!source.atEnd()) {
        // Copies 1 MiB at a time, so a long tail is not held in memory whole.
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || FileSync::write(out, chunk) != chunk.size()) {
            qCWarning(lcBox) << "could not keep lost bytes of" << path << out.errorString();
            out.close();
            // A partial copy is removed, so a .lost file that remains holds the full range.
            FileSync::remove(target);
            return {};
        }
    }
    // Durable before the caller cuts or deletes the original.
    const bool synced = FileSync::syncData(out);
    out.close();
    // A failed sync is only logged: the copy exists, and its path is still returned.
    if (!synced || !FileSync::syncFolder(QFileInfo(target).path()))
        qCWarning(lcBox) << "could not sync the lost bytes of" << path;
    qCWarning(lcBox).noquote() << "kept" << (source.size() - from) << "bytes of" << path << "from offset"
                               << from << "in" << target << "(" + why + ")";
    return target;
}

// If load() throws, the unique_ptr destroys the box and so releases the lock.
std::unique_ptr<Box> Box::open(const QString& dir, const QString& name,
                               std::shared_ptr<const BoxCipher> cipher) {
    std::unique_ptr<Box> box(new Box(dir, name, std::move(cipher)));
    QDir().mkpath(dir);
    box->lock_ = std::make_unique<QLockFile>(basePath(dir, name) + QStringLiteral(".lock"));
    // Zero stops the lock from expiring by age, since a box may stay open for any length of time.
    box->lock_->setStaleLockTime(0);
    if (!box->lock_->tryLock(0)) {
        box->lock_.reset();
        throw StoreError(StoreError::Kind::Locked,
                         QStringLiteral("The store is in use by another Zelvant window (%1).").arg(name));
    }
    box->load();
    return box;
}

// First leaves a single file under the data name, then replays it. Needs the lock to be held,
// because it may rename and cut files.
void Box::load() {
    const QString data = dataPath();
    const QString compacted = basePath(dir_, name_) + compactSuffix();
    if (QFile::exists(compacted)) {
        // Neither file is deleted: the one not kept goes beside the box as a recovery file.
        const auto setAside = [&](const QString& path) {
            // An empty file has nothing to recover, so it is removed instead of renamed.
            if (QFileInfo(path).size() == 0) return FileSync::remove(path);
            const QString stamp =
                QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
            const QString target = path + QStringLiteral(".") + stamp + QStringLiteral(".lost");
            qCWarning(lcBox).noquote() << "kept" << path << "as" << target;
            return FileSync::rename(path, target);
        };
        bool done;
        if (!QFile::exists(data)) {
            qCWarning(lcBox) << "Restoring compacted file.";
            done = FileSync::rename(compacted, data);
        } else if (survivor(data, compacted, cipher_.get()) == Survivor::Compacted) {
            qCWarning(lcBox) << "Restoring compacted file." << name_ << "(it holds newer frames)";
            // The data file has to move away first. If the program stops between the two renames,
            // the next opening finds only the compaction file and takes the branch above.
            done = setAside(data) && FileSync::rename(compacted, data);
        } else {
            done = setAside(compacted);
        }
        if (!done)
            throw StoreError(StoreError::Kind::Io,
                             QStringLiteral("Could not restore %1").arg(compacted));
        // The renames must be durable before new frames are appended, or a power cut could bring
        // the old names back.
        if (!FileSync::syncFolder(dir_))
            throw StoreError(StoreError::Kind::Io,
                             QStringLiteral("Could not sync the folder of %1").arg(name_));
    }
    file_.setFileName(data);
    bool created = false;
    if (!FileSync::openReadWrite(file_, &created))
        ioError(QStringLiteral("Could not open box"), file_);
    if (created) {
        // Only the folder entry is pending for a new file, as it has no bytes yet; markUnsynced()
        // would also set the flag for the file's data.
        folderUnsynced_ = true;
        if (unsyncedListener) unsyncedListener();
    }

    FrameScanner scanner(file_, cipher_.get());
    DecodedFrame frame;
    qsizetype frames = 0;
    FrameScanner::Step step;
    // Frames come in write order, so a later one overwrites or erases what an earlier one of the
    // same key left.
    while ((step = scanner.next(frame)) == FrameScanner::Step::Frame) {
        ++frames;
        if (frame.deletion) {
            entries_.erase(frame.key);
            continue;
        }
        auto& slot = entries_[frame.key];
        // Offset and length are kept so that compact() can copy the frame as it stands, without
        // encoding it again.
        slot = Entry{std::move(frame.value), frame.offset, frame.length};
    }
    if (step == FrameScanner::Step::Damaged) {
        qCWarning(lcBox).noquote() << "Recovering corrupted box." << name_ << scanner.damageReason()
                                   << "at" << scanner.damageOffset();
        // The tail is copied out before the cut, which destroys it in the data file.
        recoveryFile_ = preserveBytes(data, scanner.damageOffset(), scanner.damageReason());
        if (!FileSync::resize(file_, scanner.damageOffset()))
            ioError(QStringLiteral("Could not cut damaged tail"), file_);
        markUnsynced();
    }
    end_ = file_.size();
    // Every frame that is not some key's live value is stale. Put a, put a, put b, remove b makes
    // 4 frames and 1 entry, so 3 are stale; append() counts the same sequence as 0 + 1 + 0 + 2.
    stale_ = frames - qsizetype(entries_.size());
    if (!file_.seek(end_)) ioError(QStringLiteral("Could not seek box"), file_);
}

// The pointer leads into the map: a later put of the key changes what it points at, and remove()
// or clear() ends its life.
const BoxValue* Box::get(const QString& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second.value;
}

QStringList Box::keys() const {
    QStringList out;
    out.reserve(qsizetype(entries_.size()));
    for (const auto& [key, entry] : entries_) out.append(key);
    return out;
}

void Box::put(const QString& key, BoxValue value) { putAll({{key, std::move(value)}}); }

// Passes pointers to the caller's values, which append() needs only until it returns. The batch is
// written together and rolled back together.
void Box::putAll(const Entries& entries) {
    std::vector<std::pair<QString, const BoxValue*>> frames;
    frames.reserve(entries.size());
    for (const auto& [key, value] : entries) frames.emplace_back(key, &value);
    append(frames);
}

// An absent key writes nothing, which spares the file a deletion frame without effect.
void Box::remove(const QString& key) {
    if (!contains(key)) return;
    append({{key, nullptr}});
}

// A null value stands for a deletion. Encoding comes first, so an error there leaves the map and
// the file untouched.
void Box::append(const std::vector<std::pair<QString, const BoxValue*>>& frames) {
    if (frames.empty()) return;
    QByteArray buffer;
    std::vector<quint32> lengths;
    lengths.reserve(frames.size());
    for (const auto& [key, value] : frames) {
        const QByteArray frame = BoxFrame::encode(key, value, cipher_.get());
        lengths.push_back(quint32(frame.size()));
        buffer.append(frame);
    }

    // Memory first, so reads made before the write returns already see the change.
    std::vector<std::pair<QString, std::optional<Entry>>> undo;
    undo.reserve(frames.size());
    const qsizetype staleBefore = stale_;
    qint64 offset = end_;
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& [key, value] = frames[i];
        auto it = entries_.find(key);
        undo.emplace_back(key, it == entries_.end() ? std::nullopt : std::optional<Entry>(it->second));
        if (value) {
            if (it != entries_.end()) ++stale_;
            entries_[key] = Entry{*value, offset, lengths[i]};
        } else {
            // Removing a live key makes two frames stale, its last value and the deletion itself.
            // If the key is already gone, for example removed earlier in the batch, only the
            // deletion counts.
            stale_ += it != entries_.end() ? 2 : 1;
            if (it != entries_.end()) entries_.erase(it);
        }
        // With the end at 1000 and frames of 40 and 60 bytes, the entries get offsets 1000 and
        // 1040, and the end becomes 1100.
        offset += lengths[i];
    }

    file_.seek(end_);
    const qint64 written = FileSync::write(file_, buffer);
    if (written != buffer.size()) {
        // Taken before the resize, which could replace the error text.
        const QString why = file_.errorString();
        // Cuts off a partly written batch, so the next frame again starts at `end_`.
        FileSync::resize(file_, end_);
        file_.seek(end_);
        // Backwards, because a key may occur twice in a batch: if a was 1 and the batch sets 2
        // then 3, the undo list holds 1, 2, and only the reverse order ends at 1.
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            if (it->second) entries_[it->first] = *it->second;
            else entries_.erase(it->first);
        }
        stale_ = staleBefore;
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not write to %1: %2").arg(name_, why));
    }
    end_ += buffer.size();
    markUnsynced();
    // Last, because compaction reads the new frames from the file and relies on the advanced
    // `end_`.
    maybeCompact();
}

// Calls the listener only on the step from synced to unsynced; a pending folder entry already
// counts as unsynced. The flag is set first, so the listener sees it.
void Box::markUnsynced() {
    if (hasUnsynced()) {
        unsynced_ = true;
        return;
    }
    unsynced_ = true;
    if (unsyncedListener) unsyncedListener();
}

void Box::setUnsyncedListener(void (*listener)()) {
    unsyncedListener = listener;
}

// Each flag is cleared only after its own sync succeeded, so after an exception the next call
// tries the rest again.
void Box::sync() {
    if (unsynced_) {
        if (!FileSync::syncData(file_)) ioError(QStringLiteral("Could not sync box"), file_);
        unsynced_ = false;
    }
    if (folderUnsynced_) {
        if (!FileSync::syncFolder(dir_))
            throw StoreError(StoreError::Kind::Io,
                             QStringLiteral("Could not sync the folder of %1").arg(name_));
        folderUnsynced_ = false;
    }
}

namespace {
// The frames whose checksum checks, from the start up to the first that does not.
std::vector<QByteArray> validFrames(const QString& path, quint32 seed) {
    // A file that cannot be opened gives an empty list, the same as one without a valid first
    // frame.
    std::vector<QByteArray> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    const QByteArray bytes = f.readAll();
    qsizetype at = 0;
    while (at + 4 <= bytes.size()) {
        const auto* u = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
        const quint32 length =
            quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
        if (length < BoxFrame::kMinLength || qint64(length) > bytes.size() - at ||
            !BoxFrame::checksumMatches(bytes.constData() + at, length, seed))
            break;
        out.push_back(bytes.mid(at, length));
        at += length;
    }
    return out;
}

// The key of a frame and whether it deletes it; the key type decides how the key is stored.
std::pair<QByteArray, bool> frameKey(const QByteArray& frame) {
    // The key starts after the four length bytes. Type 1 has a type byte, a count byte and that
    // many bytes; others take 5 bytes. A type 1 key of 3 bytes takes 5, so a frame of 4 + 5 + 4 =
    // 13 bytes has no room for a value and is a deletion.
    const auto type = quint8(frame[4]);
    const qsizetype keyBytes = type == 1 ? 2 + quint8(frame.size() > 5 ? frame[5] : 0) : 5;
    return {frame.mid(4, keyBytes), frame.size() <= 4 + keyBytes + 4};
}
}  // namespace

Box::Survivor Box::survivor(const QString& dataPath, const QString& compactPath,
                            const BoxCipher* cipher) {
    // Both files are read with the seed of the cipher given, or 0 without one; frames written
    // under another seed end the list.
    const quint32 seed = cipher ? cipher->crcSeed() : 0;
    const std::vector<QByteArray> data = validFrames(dataPath, seed);
    const std::vector<QByteArray> compacted = validFrames(compactPath, seed);
    if (data.empty()) return compacted.empty() ? Survivor::Data : Survivor::Compacted;
    // What a compaction of the data file writes: each key's last frame, unless it deletes, in file
    // order.
    std::map<QByteArray, size_t> last;
    for (size_t i = 0; i < data.size(); ++i) last[frameKey(data[i]).first] = i;
    std::vector<size_t> live;
    for (const auto& [key, i] : last)
        if (!frameKey(data[i]).second) live.push_back(i);
    // The map gave key order, while compact() writes by offset, so the indexes are sorted back
    // into file order.
    std::sort(live.begin(), live.end());
    // The compaction file must hold more than the live frames. If the data file has a1, b1, a2 and
    // a deletion of b, only a2 is live: a compaction file of a2 alone loses to the data file,
    // while a2, c1 wins.
    if (compacted.size() <= live.size()) return Survivor::Data;
    for (size_t i = 0; i < live.size(); ++i)
        if (compacted[i] != data[live[i]]) return Survivor::Data;
    return Survivor::Compacted;
}

// Both limits must be passed: with 100 live entries the fixed one decides, at 61 stale frames;
// with 1000 the ratio does, above 150.
void Box::maybeCompact() {
    if (stale_ > kCompactMinStale && double(stale_) > kCompactRatio * double(entries_.size())) {
        // The caller's write has already succeeded, so an exception from here would wrongly report
        // it as failed.
        try {
            compact();
        } catch (const StoreError& e) {
            // The data file is still whole; compaction is only housekeeping.
            qCWarning(lcBox) << "compaction failed for" << name_ << e.message();
        }
    }
}

// Takes encoded frames, one for each live entry, and returns their places in the same order. The
// caller must store these in the entries, whose offsets still describe the old file.
std::vector<std::pair<qint64, quint32>> Box::replaceFile(const std::vector<QByteArray>& frames) {
    const QString compacted = basePath(dir_, name_) + compactSuffix();
    QFile out(compacted);
    if (!FileSync::openFresh(out)) ioError(QStringLiteral("Could not compact"), out);
    std::vector<std::pair<qint64, quint32>> placed;
    placed.reserve(frames.size());
    QByteArray chunk;
    qint64 position = 0;
    for (const QByteArray& frame : frames) {
        chunk.append(frame);
        placed.emplace_back(position, quint32(frame.size()));
        position += frame.size();
        if (chunk.size() >= (1 << 20)) {
            if (FileSync::write(out, chunk) != chunk.size())
                ioError(QStringLiteral("Could not compact"), out);
            chunk.clear();
        }
    }
    if (!chunk.isEmpty() && FileSync::write(out, chunk) != chunk.size())
        ioError(QStringLiteral("Could not compact"), out);
    // The new bytes are on the disk before the name points at them.
    if (!FileSync::syncData(out))
        ioError(QStringLiteral("Could not sync the compaction file"), out);
    out.close();

    // Closed before the rename, since Windows does not let an open file be replaced this way.
    file_.close();
    // The layer renames through UTF-16 on Windows, never the local 8-bit code page: a folder
    // with Persian letters would otherwise fail every compaction and let the box grow without end.
    const bool renamed = FileSync::rename(compacted, dataPath());
    file_.setFileName(dataPath());
    // Reopened whether or not the rename worked, so after a failed one the box goes on with the
    // old file, which `end_` and the offsets still fit.
    if (!FileSync::openReadWrite(file_)) ioError(QStringLiteral("Could not reopen box"), file_);
    if (!renamed) {
        FileSync::remove(compacted);
        file_.seek(end_);
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not replace %1").arg(name_));
    }
    // Until the folder's entry is synced a power cut could bring the old file back, without the
    // writes that follow; a refusal is tried again, and reported, by the next sync.
    unsynced_ = false;
    folderUnsynced_ = !FileSync::syncFolder(dir_);
    end_ = position;
    stale_ = 0;
    file_.seek(end_);
    return placed;
}

// Copies the raw frames in file order, which is the order survivor() expects when it compares the
// two files.
void Box::compact() {
    std::vector<std::pair<qint64, Entry*>> order;
    order.reserve(entries_.size());
    for (auto& [key, entry] : entries_) order.emplace_back(entry.offset, &entry);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QByteArray> frames;
    frames.reserve(order.size());
    for (const auto& [offset, entry] : order) {
        if (!file_.seek(offset)) ioError(QStringLiteral("Could not compact"), file_);
        frames.push_back(file_.read(entry->length));
        if (frames.back().size() != qsizetype(entry->length))
            ioError(QStringLiteral("Could not compact"), file_);
    }
    // The reads moved the file position; it goes back to the end, where appends belong.
    file_.seek(end_);
    const auto placed = replaceFile(frames);
    // Lengths stay as they were because the bytes are copied unchanged.
    for (size_t i = 0; i < order.size(); ++i) order[i].second->offset = placed[i].first;
}

// A null `cipher` makes the box plain. Frames are encoded from the values in memory, so the old
// cipher is not needed to read them.
void Box::rewrite(std::shared_ptr<const BoxCipher> cipher) {
    std::vector<QByteArray> frames;
    frames.reserve(entries_.size());
    for (const auto& [key, entry] : entries_)
        frames.push_back(BoxFrame::encode(key, &entry.value, cipher.get()));
    const auto placed = replaceFile(frames);
    // Switched only after the replacement succeeded; if that throws, the old file keeps its old
    // cipher.
    cipher_ = std::move(cipher);
    size_t i = 0;
    // Walks the map in the same key order as the encoding loop, so `i` pairs each entry with its
    // own frame.
    for (auto& [key, entry] : entries_) {
        entry.offset = placed[i].first;
        entry.length = placed[i].second;
        ++i;
    }
}

// Cuts the file before touching memory, so a refused resize leaves the entries in place. No
// deletion frames or recovery copy are written.
void Box::clear() {
    if (!FileSync::resize(file_, 0)) ioError(QStringLiteral("Could not clear box"), file_);
    file_.seek(0);
    end_ = 0;
    stale_ = 0;
    entries_.clear();
    markUnsynced();
}
