#pragma once

#include <QString>

#include <optional>

// The operating system's per-user credential store. Implementations throw
// StoreError(SecureStorage) when the service cannot be reached; a missing entry is not an error.
class SecureStorage {
public:
    // Windows' Credential Manager keeps at most this many bytes of secret (the value's UTF-8):
    // every entry the program writes must fit it, on every system alike.
    static constexpr qsizetype kMaxValueBytes = 2560;

    virtual ~SecureStorage() = default;
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual void write(const QString& key, const QString& value) = 0;
    virtual void remove(const QString& key) = 0;
};
