#include "db/box.h"

#include "db/box_cipher.h"
#include "db/store_error.h"
#include "utils/file_sync.h"

#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(lcBox, "zelvant.store.box")

namespace {
QString basePath(const QString& dir, const QString& name) {
    return QDir(dir).filePath(name.toLower());
}

[[noreturn]] void ioError(const QString& what, const QFile& file) {
    throw StoreError(StoreError::Kind::Io, what + QStringLiteral(": ") + file.errorString());
}
}  // namespace

Box::Box(QString dir, QString name, std::shared_ptr<const BoxCipher> cipher)
    : dir_(std::move(dir)), name_(std::move(name)), cipher_(std::move(cipher)) {}

Box::~Box() {
    file_.close();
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
    const quint32 length = quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
    if (length < BoxFrame::kMinLength || qint64(length) > file.size()) return FileKind::Unknown;
    file.seek(0);
    const QByteArray frame = file.read(length);
    if (frame.size() != qsizetype(length)) return FileKind::Unknown;
    if (BoxFrame::checksumMatches(frame.constData(), length, 0)) return FileKind::Plain;
    if (cipher && BoxFrame::checksumMatches(frame.constData(), length, cipher->crcSeed()))
        return FileKind::Encrypted;
    return FileKind::Unknown;
}

QString Box::preserveBytes(const QString& path, qint64 from, const QString& why) {
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly) || source.size() <= from) return {};
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    QString target = path + QStringLiteral(".") + stamp + QStringLiteral(".lost");
    for (int n = 1; QFile::exists(target); ++n)
        target = path + QStringLiteral(".") + stamp + QStringLiteral("-%1.lost").arg(n);
    QFile out(target);
    if (!FileSync::openFresh(out)) {
        qCWarning(lcBox) << "could not keep lost bytes of" << path << out.errorString();
        return {};
    }
    source.seek(from);
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() || FileSync::write(out, chunk) != chunk.size()) {
            qCWarning(lcBox) << "could not keep lost bytes of" << path << out.errorString();
            out.close();
            FileSync::remove(target);
            return {};
        }
    }
    syncFile(out);
    qCWarning(lcBox).noquote() << "kept" << (source.size() - from) << "bytes of" << path << "from offset"
                               << from << "in" << target << "(" + why + ")";
    return target;
}

std::unique_ptr<Box> Box::open(const QString& dir, const QString& name,
                               std::shared_ptr<const BoxCipher> cipher) {
    std::unique_ptr<Box> box(new Box(dir, name, std::move(cipher)));
    QDir().mkpath(dir);
    box->lock_ = std::make_unique<QLockFile>(basePath(dir, name) + QStringLiteral(".lock"));
    box->lock_->setStaleLockTime(0);
    if (!box->lock_->tryLock(0)) {
        box->lock_.reset();
        throw StoreError(StoreError::Kind::Locked,
                         QStringLiteral("The store is in use by another Zelvant window (%1).").arg(name));
    }
    box->load();
    return box;
}

void Box::load() {
    const QString data = dataPath();
    const QString compacted = basePath(dir_, name_) + compactSuffix();
    if (QFile::exists(compacted)) {
        if (QFile::exists(data)) {
            FileSync::remove(compacted);
        } else {
            qCWarning(lcBox) << "Restoring compacted file.";
            if (!FileSync::rename(compacted, data))
                throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not restore %1").arg(compacted));
        }
    }
    file_.setFileName(data);
    if (!FileSync::openReadWrite(file_)) ioError(QStringLiteral("Could not open box"), file_);

    FrameScanner scanner(file_, cipher_.get());
    DecodedFrame frame;
    qsizetype frames = 0;
    FrameScanner::Step step;
    while ((step = scanner.next(frame)) == FrameScanner::Step::Frame) {
        ++frames;
        if (frame.deletion) {
            entries_.erase(frame.key);
            continue;
        }
        auto& slot = entries_[frame.key];
        slot = Entry{std::move(frame.value), frame.offset, frame.length};
    }
    if (step == FrameScanner::Step::Damaged) {
        qCWarning(lcBox).noquote() << "Recovering corrupted box." << name_ << scanner.damageReason()
                                   << "at" << scanner.damageOffset();
        recoveryFile_ = preserveBytes(data, scanner.damageOffset(), scanner.damageReason());
        if (!FileSync::resize(file_, scanner.damageOffset())) ioError(QStringLiteral("Could not cut damaged tail"), file_);
    }
    end_ = file_.size();
    stale_ = frames - qsizetype(entries_.size());
    if (!file_.seek(end_)) ioError(QStringLiteral("Could not seek box"), file_);
}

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

void Box::putAll(const Entries& entries) {
    std::vector<std::pair<QString, const BoxValue*>> frames;
    frames.reserve(entries.size());
    for (const auto& [key, value] : entries) frames.emplace_back(key, &value);
    append(frames);
}

void Box::remove(const QString& key) {
    if (!contains(key)) return;
    append({{key, nullptr}});
}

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
            stale_ += it != entries_.end() ? 2 : 1;
            if (it != entries_.end()) entries_.erase(it);
        }
        offset += lengths[i];
    }

    file_.seek(end_);
    const qint64 written = FileSync::write(file_, buffer);
    if (written != buffer.size()) {
        const QString why = file_.errorString();
        FileSync::resize(file_, end_);
        file_.seek(end_);
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            if (it->second) entries_[it->first] = *it->second;
            else entries_.erase(it->first);
        }
        stale_ = staleBefore;
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not write to %1: %2").arg(name_, why));
    }
    end_ += buffer.size();
    maybeCompact();
}

void Box::maybeCompact() {
    if (stale_ > kCompactMinStale && double(stale_) > kCompactRatio * double(entries_.size())) {
        try {
            compact();
        } catch (const StoreError& e) {
            // The data file is still whole; compaction is only housekeeping.
            qCWarning(lcBox) << "compaction failed for" << name_ << e.message();
        }
    }
}

void Box::compact() {
    const QString compacted = basePath(dir_, name_) + compactSuffix();
    std::vector<std::pair<qint64, Entry*>> order;
    order.reserve(entries_.size());
    for (auto& [key, entry] : entries_) order.emplace_back(entry.offset, &entry);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    QFile out(compacted);
    if (!FileSync::openFresh(out)) ioError(QStringLiteral("Could not compact"), out);
    QByteArray chunk;
    std::vector<qint64> newOffsets;
    newOffsets.reserve(order.size());
    qint64 position = 0;
    for (const auto& [offset, entry] : order) {
        if (!file_.seek(offset)) ioError(QStringLiteral("Could not compact"), file_);
        const QByteArray frame = file_.read(entry->length);
        if (frame.size() != qsizetype(entry->length)) ioError(QStringLiteral("Could not compact"), file_);
        chunk.append(frame);
        newOffsets.push_back(position);
        position += frame.size();
        if (chunk.size() >= (1 << 20)) {
            if (FileSync::write(out, chunk) != chunk.size()) ioError(QStringLiteral("Could not compact"), out);
            chunk.clear();
        }
    }
    if (!chunk.isEmpty() && FileSync::write(out, chunk) != chunk.size()) ioError(QStringLiteral("Could not compact"), out);
    file_.seek(end_);
    syncFile(out);
    out.close();

    file_.close();
    // The layer renames through UTF-16 on Windows, never the local 8-bit code page: a folder
    // with Persian letters would otherwise fail every compaction and let the box grow without end.
    const bool renamed = FileSync::rename(compacted, dataPath());
    const QString why = renamed ? QString() : QString::fromLocal8Bit(strerror(errno));
    file_.setFileName(dataPath());
    if (!FileSync::openReadWrite(file_)) ioError(QStringLiteral("Could not reopen box"), file_);
    if (!renamed) {
        FileSync::remove(compacted);
        file_.seek(end_);
        throw StoreError(StoreError::Kind::Io, QStringLiteral("Could not replace %1: %2").arg(name_, why));
    }
    for (size_t i = 0; i < order.size(); ++i) order[i].second->offset = newOffsets[i];
    end_ = position;
    stale_ = 0;
    file_.seek(end_);
}

void Box::clear() {
    if (!FileSync::resize(file_, 0)) ioError(QStringLiteral("Could not clear box"), file_);
    file_.seek(0);
    end_ = 0;
    stale_ = 0;
    entries_.clear();
}
