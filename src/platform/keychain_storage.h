#pragma once

#include "db/secure_storage.h"

// The secure entries in the operating system's credential service (Secret Service on Linux,
// Credential Manager on Windows) through QtKeychain.
class KeychainStorage : public SecureStorage {
public:
    explicit KeychainStorage(QString service = QStringLiteral("Zelvant"));

    std::optional<QString> read(const QString& key) override;
    void write(const QString& key, const QString& value) override;
    void remove(const QString& key) override;

private:
    QString service_;
};
