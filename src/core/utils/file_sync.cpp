/*
 * Carries out file changes and flushes, and tells one process-wide observer, if set, about those
 * that took effect. An event is sent after its operation, so the observer sees changes in the
 * order they happened, and a call that returns failure sends none. Written bytes are sure to
 * outlast a power cut only after syncData, and on POSIX systems a created or renamed entry needs
 * syncFolder on its folder as well.
 */
#include "utils/file_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#endif

namespace FileSync {
namespace {

// Held without ownership: whoever sets an observer must clear it with null before destroying it.
Observer*& observer() {
    static Observer* o = nullptr;
    return o;
}

void tell(Event::Kind kind, const QString& path, qint64 offset = 0, QByteArray data = {},
          QString target = {}) {
    if (Observer* o = observer())
        o->record(Event{kind, path, std::move(target), offset, std::move(data)});
}

#ifdef Q_OS_WIN
std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}
#endif

}  // namespace

void setObserver(Observer* o) {
    observer() = o;
}

void note(const Event& event) {
    if (Observer* o = observer()) o->record(event);
}

bool openReadWrite(QFile& file, bool* created) {
    // Has to be read before the open, because ReadWrite creates a missing file and the answer
    // would then be yes every time.
    const bool existed = file.exists();
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) return false;
    if (!existed) tell(Event::Kind::Create, file.fileName());
    if (created) *created = !existed;
    return true;
}

bool openFresh(QFile& file) {
    const bool existed = file.exists();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    if (existed)
        tell(Event::Kind::Truncate, file.fileName(), 0);
    else
        tell(Event::Kind::Create, file.fileName());
    return true;
}

qint64 write(QFile& file, const QByteArray& bytes) {
    // Taken before the write, which moves the position. If 30 of 50 bytes go in at position 100,
    // the event holds offset 100 and just those 30 bytes.
    const qint64 at = file.pos();
    const qint64 written = file.write(bytes);
    if (written > 0)
        tell(Event::Kind::Write, file.fileName(), at,
             written == bytes.size() ? bytes : bytes.left(written));
    return written;
}

bool resize(QFile& file, qint64 size) {
    if (!file.resize(size)) return false;
    tell(Event::Kind::Truncate, file.fileName(), size);
    return true;
}

bool syncData(QFile& file) {
    // Empties Qt's own buffer first, for a file opened without Unbuffered; the system call below
    // sees only what has reached the descriptor.
    file.flush();
    const int fd = file.handle();
    if (fd < 0) return false;
#ifdef Q_OS_WIN
    const bool ok = FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != 0;
#elif defined(Q_OS_DARWIN)
    const bool ok = ::fsync(fd) == 0;
#else
    // Skips metadata such as timestamps but still writes a changed file size, which reading the
    // data back needs.
    const bool ok = ::fdatasync(fd) == 0;
#endif
    if (ok) tell(Event::Kind::SyncData, file.fileName());
    return ok;
}

bool syncFolder(const QString& dir) {
#ifdef Q_OS_WIN
    // NTFS journals its folder entries; a folder opened for backup can still be flushed where
    // the account may write it, and the renames are written through either way.
    HANDLE h = CreateFileW(native(dir).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(h);
        CloseHandle(h);
    }
    const bool ok = true;
#else
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0;
    if (ok) {
        ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
        ::close(fd);
    }
#endif
    if (ok) tell(Event::Kind::SyncFolder, QDir::cleanPath(dir));
    return ok;
}

bool rename(const QString& from, const QString& to) {
#ifdef Q_OS_WIN
    const bool ok = MoveFileExW(native(from).c_str(), native(to).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    const bool ok =
        ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
    if (ok) tell(Event::Kind::Rename, from, 0, {}, to);
    return ok;
}

bool remove(const QString& path) {
    // A file already gone counts as success, so a repeated removal is harmless, and no event is
    // sent since nothing changed.
    if (!QFileInfo::exists(path)) return true;
    const bool ok = QFile::remove(path);
    if (ok) tell(Event::Kind::Remove, path);
    return ok;
}

}  // namespace FileSync

bool syncFile(QFile& file) {
    return FileSync::syncData(file);
}
