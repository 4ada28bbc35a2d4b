#pragma once

#include <QString>

// The PIN verifier: a fresh random salt per PIN and the SHA-256 of salt + ":" + PIN. The PIN
// itself is never stored.
namespace PinHash {

constexpr int kSaltBytes = 8;

// 8 bytes from the system's secure generator, Base64url with padding (12 characters).
QString newSalt();
// Lower-case hexadecimal SHA-256 of the UTF-8 bytes of salt + ":" + pin.
QString hash(const QString& salt, const QString& pin);
// Compares without leaking where the texts first differ.
bool constantTimeEquals(const QString& a, const QString& b);
// Exactly four Latin digits: what the keypad and the PIN entry sheet produce.
bool isValidPin(const QString& pin);

}  // namespace PinHash
