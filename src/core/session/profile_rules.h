#pragma once

#include <QString>

#include <optional>

// The profile form's field rules. The *Error functions give the translation key of a refused
// value ("" when it can be saved); the *Warning ones flag a number whose check digits do not
// add up, which is only a warning: a bank may print a number we cannot verify.
namespace ProfileRules {
constexpr int kCardDigits = 16;
constexpr int kShebaDigits = 24;

QString nameError(const QString& firstName, const QString& lastName);
QString mobileError(const QString& mobile);

// The card field as stored: trimmed, every digit Latin.
QString cardDigits(const QString& text);
QString cardError(const QString& text);
// Luhn over a text of Latin digits.
bool luhnValid(const QString& digits);
QString cardWarning(const QString& text);

// The Sheba field as stored: trimmed, digits Latin, blanks removed, upper case.
QString cleanSheba(const QString& text);
QString shebaError(const QString& text);
// ISO 13616 mod 97 over "IR" + 24 digits (the prefix is assumed when missing).
bool shebaChecksumValid(const QString& cleaned);
QString shebaWarning(const QString& text);

// The account deletion sheet: the phrase typed exactly (after trimming) and a password.
bool deleteAllowed(const QString& typedPhrase, const QString& phrase, const QString& password);

// Password sheets.
QString changePasswordError(const QString& current, const QString& next);
QString twoFactorError(const QString& password);

// A language by its own name; an unknown code in upper case.
QString languageName(const QString& code);

// The storage bar turns to the error colour from 90 % of the limit.
constexpr double kStorageWarnRatio = 0.9;
bool storageNearlyFull(qint64 used, std::optional<qint64> limit);
}  // namespace ProfileRules
