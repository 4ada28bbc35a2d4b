#include "test_support.h"

#include "utils/clock.h"
#include "utils/trusted_clock.h"

#include <QDir>

TempStore::TempStore(bool openNow) {
    if (openNow) open();
}

TempStore::~TempStore() {
    close();
    TrustedClock::resetForTests();
}

QString TempStore::folder() const { return QDir(dir_.path()).filePath(LocalStore::kFolderName); }

void TempStore::open() {
    LocalStore::configure({dir_.path(), secure_});
    LocalStore::init();
}

void TempStore::reopen() {
    close();
    open();
}

void TempStore::close() { LocalStore::shutdown(); }

FakeClock::FakeClock(qint64 ms) : ms_(ms) {
    Clock::setOverride([this] { return QDateTime::fromMSecsSinceEpoch(ms_); });
}

FakeClock::~FakeClock() { Clock::reset(); }
