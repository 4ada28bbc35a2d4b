#pragma once

#include <QDateTime>

#include <nlohmann/json.hpp>

#include <optional>

// The clock of every record stamp: the machine clock, but never behind the latest server
// time seen, so a clock set back cannot stamp a local change older than a received one.
class TrustedClock {
public:
    static void init();  // reads "max_server_ms"; the store must be open
    static QDateTime now();
    static void observeServerMs(const nlohmann::ordered_json& value);
    static std::optional<qint64> maxServerMs();
    static void resetForTests();
};
