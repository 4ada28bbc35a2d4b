/*
 * Supplies a time that is the later of the machine clock and the highest server time observed.
 * That maximum lives in one static optional and is mirrored in the local store: init() restores
 * it, observeServerMs() raises it, and now() compares against it.
 */
#include "utils/trusted_clock.h"

#include "db/local_store.h"
#include "utils/clock.h"

#include <cmath>

namespace {
std::optional<qint64>& maxServer() {
    static std::optional<qint64> value;
    return value;
}
}  // namespace

void TrustedClock::init() {
    maxServer().reset();
    const auto text = LocalStore::getSetting(QStringLiteral("max_server_ms"));
    if (!text) return;
    bool ok = false;
    const qint64 ms = text->trimmed().toLongLong(&ok);
    // Text with spaces around the number is ignored just like text that is no number, which leaves
    // no maximum in force.
    if (ok && *text == text->trimmed()) maxServer() = ms;
}

QDateTime TrustedClock::now() {
    const QDateTime machine = Clock::now();
    if (maxServer() && *maxServer() > machine.toMSecsSinceEpoch())
        return QDateTime::fromMSecsSinceEpoch(*maxServer()).toLocalTime();
    return machine;
}

void TrustedClock::observeServerMs(const nlohmann::ordered_json& value) {
    if (!value.is_number()) return;
    qint64 ms = 0;
    if (value.is_number_integer()) {
        ms = value.get<qint64>();
    } else {
        const double d = std::trunc(value.get<double>());
        // The upper bound is tested before the cast because converting a double too large for
        // qint64 is undefined. A fraction is already cut off: 1700.9 becomes 1700.
        if (!std::isfinite(d) || d > 9.0e15) return;
        ms = qint64(d);
    }
    if (ms <= 0) return;
    // Only a strictly higher value passes, so the maximum never falls here and repeated times cost
    // no store write.
    if (maxServer() && ms <= *maxServer()) return;
    maxServer() = ms;
    LocalStore::setSetting(QStringLiteral("max_server_ms"), QString::number(ms));
}

std::optional<qint64> TrustedClock::maxServerMs() { return maxServer(); }

void TrustedClock::resetForTests() { maxServer().reset(); }
