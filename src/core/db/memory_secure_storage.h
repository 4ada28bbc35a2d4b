/*
 * Reads and writes go to one hash table, and while the failing flag is set both throw the error
 * that stands for an unreachable service.
 */
#pragma once

#include "db/secure_storage.h"
#include "db/store_error.h"

#include <QHash>

// Holds the secure entries in memory: for tests and the self-test run, never for a real store.
class MemorySecureStorage : public SecureStorage {
public:
    std::optional<QString> read(const QString& key) override {
        if (failing) throw StoreError(StoreError::Kind::SecureStorage, QStringLiteral("secure storage unavailable"));
        auto it = entries.find(key);
        if (it == entries.end()) return std::nullopt;
        return *it;
    }
    void write(const QString& key, const QString& value) override {
        if (failing) throw StoreError(StoreError::Kind::SecureStorage, QStringLiteral("secure storage unavailable"));
        // Measured in UTF-8 bytes, not characters: 1300 Persian letters at two bytes each make
        // 2600 and are refused. A refused write leaves the old entry in place.
        if (value.toUtf8().size() > kMaxValueBytes)
            throw StoreError(StoreError::Kind::SecureStorage, QStringLiteral("secure entry too large"));
        entries.insert(key, value);
    }
    void remove(const QString& key) override { entries.remove(key); }

    QHash<QString, QString> entries;
    bool failing = false;
};
