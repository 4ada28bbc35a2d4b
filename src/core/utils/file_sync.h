#pragma once

#include <QByteArray>
#include <QString>

class QFile;

// Every change the store makes to its files goes through here: the order of writes, syncs and
// folder entries that its promises rest on lives in one small layer, with the Windows forms
// beside the POSIX ones, and a test can record the operations to replay them at crash points.
namespace FileSync {

struct Event {
    enum class Kind { Create, Write, Truncate, SyncData, Rename, Remove, SyncFolder, Secure };
    Kind kind;
    QString path;       // Rename: the source; Secure: the entry's name
    QString target;     // Rename: the destination
    qint64 offset = 0;  // Write: where the bytes go; Truncate: the new size
    QByteArray data;    // Write: the bytes; Secure: the value (null when removed)
};

// Sees every operation after it has been done. Tests only; at most one at a time.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void record(const Event& event) = 0;
};
void setObserver(Observer* observer);
void note(const Event& event);  // for operations done elsewhere (the secure entries)

// ReadWrite, unbuffered; creates the file when it is missing (`created` tells which).
bool openReadWrite(QFile& file, bool* created = nullptr);
// WriteOnly from an empty file, created or truncated.
bool openFresh(QFile& file);
// Writes at the file's current position; returns the bytes written, like QFile::write.
qint64 write(QFile& file, const QByteArray& bytes);
bool resize(QFile& file, qint64 size);

// The file's bytes and size reach the disk (fdatasync, FlushFileBuffers).
bool syncData(QFile& file);
// The folder's entries (creations, renames, removals inside it) reach the disk. Windows gives
// no portable handle for this; there the renames are written through instead.
bool syncFolder(const QString& dir);
// Replaces `to` with `from` in one step (MoveFileEx with MOVEFILE_WRITE_THROUGH on Windows).
bool rename(const QString& from, const QString& to);
bool remove(const QString& path);

}  // namespace FileSync

// Kept for the callers outside the store: pushes a file's bytes to the disk.
bool syncFile(QFile& file);
