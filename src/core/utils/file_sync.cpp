#include "utils/file_sync.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>

#include <string>
#else
#include <unistd.h>
#endif

bool syncFile(QFile& file) {
    file.flush();
    const int fd = file.handle();
#ifdef Q_OS_WIN
    if (fd >= 0) return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != 0;
    // A file QFile opened by name holds a Win32 handle and no C runtime descriptor (handle() is
    // -1). The file's cached data is shared by all its handles, so a second one flushes it.
    const std::wstring path =
        QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()).toStdWString();
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = FlushFileBuffers(h) != 0;
    CloseHandle(h);
    return ok;
#else
    if (fd < 0) return false;
    return ::fsync(fd) == 0;
#endif
}
