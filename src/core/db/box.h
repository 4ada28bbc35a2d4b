#pragma once

#include "db/box_frame.h"

#include <QFile>
#include <QLockFile>
#include <QString>

#include <map>
#include <memory>
#include <utility>
#include <vector>

class BoxCipher;

// One append-only key-value file. All live entries are held in memory in key order; every
// write is appended to the file before the call returns, and rolled back in memory if it fails.
// A write is not yet durable: sync() makes it so, and the store calls it in groups.
class Box {
public:
    using Entries = std::vector<std::pair<QString, BoxValue>>;

    static constexpr int kCompactMinStale = 60;
    static constexpr double kCompactRatio = 0.15;

    // Throws StoreError: Locked when another process holds the box, Corrupt for frames
    // that cannot be understood, Io for file errors. A damaged tail is cut, not thrown;
    // the cut bytes are kept in a recovery file beside the box first.
    static std::unique_ptr<Box> open(const QString& dir, const QString& name,
                                     std::shared_ptr<const BoxCipher> cipher);
    ~Box();

    const QString& name() const { return name_; }
    bool encrypted() const { return cipher_ != nullptr; }
    QString dataPath() const;

    bool contains(const QString& key) const { return entries_.count(key) != 0; }
    const BoxValue* get(const QString& key) const;  // nullptr when absent
    qsizetype size() const { return qsizetype(entries_.size()); }
    QStringList keys() const;
    template <typename F>
    void forEach(F&& fn) const {
        for (const auto& [key, entry] : entries_) fn(key, entry.value);
    }

    void put(const QString& key, BoxValue value);
    void putAll(const Entries& entries);  // one file write
    void remove(const QString& key);
    void clear();
    void compact();
    // Rewrites every live entry under `cipher` into a new file that replaces the data file in
    // one step, durably: the file is either the old one or the whole new one after a power cut.
    void rewrite(std::shared_ptr<const BoxCipher> cipher);

    // Makes every write so far durable: the file's bytes, and its folder entry when the file is
    // new. Throws StoreError(Io) when the platform refuses (the writes may then be lost).
    void sync();
    bool hasUnsynced() const { return unsynced_ || folderUnsynced_; }
    // Called on the writing thread when a box that was synced gets its first unsynced change.
    static void setUnsyncedListener(void (*listener)());

    // Which file an opening keeps when both the data file and a compaction file exist: the
    // compaction file only when it holds the data file's live frames and newer ones after them
    // (the replacement reached the disk, the folder entry did not), or the data file has none.
    enum class Survivor { Data, Compacted };
    static Survivor survivor(const QString& dataPath, const QString& compactPath,
                             const BoxCipher* cipher);

    qsizetype staleCount() const { return stale_; }
    QString lastRecoveryFile() const { return recoveryFile_; }

    // How a box's file was written, told from its first frame: the checksum checks with seed 0
    // (plain) or with the key's seed (encrypted). Empty when there is no file or it has no bytes;
    // Unknown when the first frame checks with neither (damaged, or written under another key).
    enum class FileKind { Empty, Plain, Encrypted, Unknown };
    static FileKind probe(const QString& dir, const QString& name, const BoxCipher* cipher);

    // Paths of the files that make up a box; recovery files are not among them.
    static QStringList filePaths(const QString& dir, const QString& name);
    static void deleteFiles(const QString& dir, const QString& name);
    // Copies a file's bytes from `from` to the end into a new sibling file no one reads again.
    static QString preserveBytes(const QString& path, qint64 from, const QString& why);

    // A box opened on a worker thread is handed to the thread that will use it.
    void moveToThread(QThread* thread) { file_.moveToThread(thread); }

    static QString dataSuffix() { return QStringLiteral(".zvb"); }
    static QString compactSuffix() { return QStringLiteral(".zvc"); }

private:
    struct Entry {
        BoxValue value;
        qint64 offset;
        quint32 length;
    };

    Box(QString dir, QString name, std::shared_ptr<const BoxCipher> cipher);
    void load();
    void append(const std::vector<std::pair<QString, const BoxValue*>>& frames);
    void maybeCompact();
    void markUnsynced();
    // Writes `frames` (key, value) into the compaction file, synced, and puts it in the data
    // file's place; returns the new offsets and lengths.
    std::vector<std::pair<qint64, quint32>> replaceFile(const std::vector<QByteArray>& frames);

    QString dir_;
    QString name_;
    std::shared_ptr<const BoxCipher> cipher_;
    std::unique_ptr<QLockFile> lock_;
    QFile file_;
    qint64 end_ = 0;
    qsizetype stale_ = 0;
    std::map<QString, Entry> entries_;
    QString recoveryFile_;
    bool unsynced_ = false;        // bytes or a truncation not yet synced
    bool folderUnsynced_ = false;  // the data file is new and its folder entry not yet synced
};
