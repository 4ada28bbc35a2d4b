#include "task_day.h"

#include "utils/clock.h"

#include <algorithm>

namespace {
constexpr qint64 kLongestWaitMs = 3600 * 1000;
}  // namespace

TaskDay::TaskDay(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TaskDay::check);
    day_ = Clock::now().date();
    arm();
}

qint64 TaskDay::msToNextDay(const QDateTime& now) {
    // The start of tomorrow as the local zone has it (a day can be 23 or 25 hours long).
    const QDateTime next = now.date().addDays(1).startOfDay(now.timeZone());
    return std::max<qint64>(1, now.msecsTo(next));
}

qint64 TaskDay::waitFrom(const QDateTime& now) {
    return std::min(msToNextDay(now), kLongestWaitMs);
}

void TaskDay::arm() {
    // A few milliseconds past midnight, so the clock reads the new day when it fires.
    timer_.start(int(waitFrom(Clock::now()) + 5));
}

void TaskDay::check() {
    const QDate today = Clock::now().date();
    const bool changed = today != day_;
    day_ = today;
    arm();
    if (changed) emit turned();
}
