/*
 * Checks and normalises what the profile form holds. Card and Sheba texts are first brought to
 * their stored form, then tested for shape by the error rule; only a text that passes goes on to
 * the check-digit test behind the warning. The remaining rules guard the password and deletion
 * sheets, name languages and judge storage use. Nothing here keeps state between calls.
 */
#include "session/profile_rules.h"

#include "session/auth_forms.h"
#include "utils/digits.h"

#include <QRegularExpression>

namespace ProfileRules {

QString nameError(const QString& firstName, const QString& lastName) {
    return firstName.trimmed().isEmpty() || lastName.trimmed().isEmpty()
               ? QStringLiteral("validation.first_last_required")
               : QString();
}

QString mobileError(const QString& mobile) {
    return isValidMobile(normalizeMobile(mobile)) ? QString() : QStringLiteral("validation.mobile_invalid");
}

QString cardDigits(const QString& text) { return latinDigits(text.trimmed()); }

QString cardError(const QString& text) {
    static const QRegularExpression card(QStringLiteral("^[0-9]{16}$"));
    const QString digits = cardDigits(text);
    // An empty card is accepted, which lets the user remove it.
    if (digits.isEmpty() || card.match(digits).hasMatch()) return {};
    return QStringLiteral("validation.card_invalid");
}

bool luhnValid(const QString& digits) {
    if (digits.isEmpty()) return false;
    int sum = 0;
    bool doubleIt = false;
    // Walks from the right, because doubling starts at the second digit from the end whatever the
    // length.
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        int d = c.unicode() - u'0';
        if (doubleIt) {
            d *= 2;
            // Same as adding the two digits of the product. For "59" the 9 counts as it is, 5
            // doubles to 10 and counts 1, and the sum 10 is valid.
            if (d > 9) d -= 9;
        }
        sum += d;
        doubleIt = !doubleIt;
    }
    return sum % 10 == 0;
}

QString cardWarning(const QString& text) {
    // A malformed card already has its error, so it gets no warning on top.
    if (!cardError(text).isEmpty()) return {};
    const QString digits = cardDigits(text);
    if (digits.isEmpty() || luhnValid(digits)) return {};
    return QStringLiteral("settings.card_check_warning");
}

QString cleanSheba(const QString& text) {
    // Digits become Latin first, since the pattern in shebaError accepts no others.
    QString out = latinDigits(text.trimmed());
    out.remove(QRegularExpression(QStringLiteral("\\s")));
    return out.toUpper();
}

QString shebaError(const QString& text) {
    // The prefix is optional here and in the checksum, so both forms of a number get the same
    // verdict.
    static const QRegularExpression sheba(QStringLiteral("^(IR)?[0-9]{24}$"));
    const QString cleaned = cleanSheba(text);
    if (cleaned.isEmpty() || sheba.match(cleaned).hasMatch()) return {};
    return QStringLiteral("validation.sheba_invalid");
}

bool shebaChecksumValid(const QString& cleaned) {
    const QString iban = cleaned.startsWith(QLatin1String("IR")) ? cleaned : QStringLiteral("IR") + cleaned;
    // Holds for "IR" plus 24 characters, 26 in all; it also makes the cuts at position 4 below
    // valid.
    if (iban.size() != 2 + kShebaDigits) return false;
    // The country code and check digits move to the end; letters count A = 10 … Z = 35. The
    // remainder is taken digit by digit, so no number grows past an int.
    const QString moved = iban.mid(4) + iban.left(4);
    int remainder = 0;
    for (QChar c : moved) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
        } else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            const int value = c.unicode() - u'A' + 10;
            // A letter stands for two decimal digits, hence the factor 100: remainder 5 followed
            // by I (18) gives 518, and 518 % 97 = 33.
            remainder = (remainder * 100 + value) % 97;
        } else {
            return false;
        }
    }
    return remainder == 1;
}

QString shebaWarning(const QString& text) {
    if (!shebaError(text).isEmpty()) return {};
    const QString cleaned = cleanSheba(text);
    if (cleaned.isEmpty() || shebaChecksumValid(cleaned)) return {};
    return QStringLiteral("settings.sheba_check_warning");
}

bool deleteAllowed(const QString& typedPhrase, const QString& phrase, const QString& password) {
    // An empty expected phrase blocks deletion; otherwise an empty input would match it.
    return !phrase.isEmpty() && typedPhrase.trimmed() == phrase && !password.isEmpty();
}

QString changePasswordError(const QString& current, const QString& next) {
    // The missing current password is reported first, even when the new one is also too short.
    if (current.isEmpty()) return QStringLiteral("validation.current_password_required");
    if (next.size() < AuthForms::kMinPasswordLength) return QStringLiteral("validation.password_short");
    return {};
}

QString twoFactorError(const QString& password) {
    return password.isEmpty() ? QStringLiteral("validation.current_password_required") : QString();
}

QString languageName(const QString& code) {
    if (code == QLatin1String("fa")) return QStringLiteral("فارسی");
    if (code == QLatin1String("en")) return QStringLiteral("English");
    if (code == QLatin1String("tr")) return QStringLiteral("Türkçe");
    if (code == QLatin1String("fr")) return QStringLiteral("Français");
    return code.toUpper();
}

bool storageNearlyFull(qint64 used, std::optional<qint64> limit) {
    // No limit means there is nothing to fill. With a limit of 1000 the warning starts at 900.
    if (!limit) return false;
    if (*limit <= 0) return true;  // nothing allowed: any use is over
    return double(used) >= kStorageWarnRatio * double(*limit);
}

}  // namespace ProfileRules
