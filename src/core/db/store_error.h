#pragma once

#include <QString>

#include <stdexcept>

// Every failure of the store and its box layer. `kind` lets the opening steps tell a
// box that is merely unreadable (recoverable) from one held by another process (never).
class StoreError : public std::runtime_error {
public:
    enum class Kind { Io, Locked, Corrupt, Cipher, SecureStorage, Decode };

    StoreError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind_(kind), message_(message) {}

    Kind kind() const { return kind_; }
    const QString& message() const { return message_; }

private:
    Kind kind_;
    QString message_;
};
