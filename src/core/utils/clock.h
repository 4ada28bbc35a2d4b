#pragma once

#include <QDateTime>

#include <functional>

// The machine clock, with a switch so tests can stand the program at any instant.
namespace Clock {

QDateTime now();            // local time
qint64 nowMs();             // milliseconds since the Unix epoch
void setOverride(std::function<QDateTime()> source);
void reset();

}  // namespace Clock
