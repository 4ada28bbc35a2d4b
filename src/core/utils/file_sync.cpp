/*
 * Empties Qt's own buffer before the system call, which knows only bytes already handed over.
 */
#include "utils/file_sync.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

bool syncFile(QFile& file) {
    file.flush();
    const int fd = file.handle();
    if (fd < 0) return false;
#ifdef Q_OS_WIN
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}
