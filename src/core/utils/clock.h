#pragma once

#include <QDateTime>

#include <functional>

// The machine clock, with a switch so tests can stand the program at any instant.
namespace Clock {

QDateTime now();            // local time
qint64 nowMs();             // milliseconds since the Unix epoch
void setOverride(std::function<QDateTime()> source);
void reset();

// Without TZ, glibc looks at /etc/localtime again (a system call, under a lock) on every local
// time conversion; naming that file in TZ makes it read it once. A TZ already set is kept. To
// be called at start, before any thread. The price: a change of the system's zone is seen at
// the next start. On Windows it drops a TZ holding a zone name, which the C runtime cannot read.
void pinSystemZone();

}  // namespace Clock
