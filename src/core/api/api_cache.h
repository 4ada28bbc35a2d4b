#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>

// The last good answer of selected GET paths, kept in the settings box.
class ApiCache {
public:
    static constexpr int kVersion = 1;
    static QString keyFor(const QString& path);

    static std::optional<nlohmann::ordered_json> read(const QString& path, std::chrono::milliseconds ttl);
    static std::optional<nlohmann::ordered_json> readAny(const QString& path);
    static void write(const QString& path, const nlohmann::ordered_json& data);
    static void invalidate(const QString& path);
    static void clearAll();
};
