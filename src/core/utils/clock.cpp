#include "utils/clock.h"

#include <ctime>

namespace {
std::function<QDateTime()>& source() {
    // Built on first use, so it is ready even for a caller that runs during static initialization.
    static std::function<QDateTime()> fn;
    return fn;
}
}  // namespace

namespace Clock {

QDateTime now() {
    if (auto& fn = source()) return fn().toLocalTime();
    return QDateTime::currentDateTime();
}

qint64 nowMs() {
    if (auto& fn = source()) return fn().toMSecsSinceEpoch();
    return QDateTime::currentMSecsSinceEpoch();
}

void setOverride(std::function<QDateTime()> fn) {
    source() = std::move(fn);
}
void reset() {
    source() = nullptr;
}

void pinSystemZone() {
#if defined(__GLIBC__)
    if (qEnvironmentVariableIsSet("TZ")) return;
    // Qt reads this value as "the system zone" too (QTimeZone::systemTimeZoneId).
    qputenv("TZ", ":/etc/localtime");
    tzset();
#elif defined(Q_OS_WIN)
    // The C runtime, which Qt's local time goes through, reads TZ only in its own "EST5EDT"
    // form: a zone name from a Unix-like shell (or from Wine, which hands the Unix TZ on) would
    // make every local time UTC. Without TZ the runtime asks Windows for the zone.
    if (qgetenv("TZ").contains('/')) {
        qunsetenv("TZ");
        _tzset();
    }
#endif
}

}  // namespace Clock
