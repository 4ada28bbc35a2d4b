/*
 * Prepares the user's bank details for printing. fromProfile copies them from the profile, and
 * rows() picks the filled ones and formats the two numbers. Formatting never refuses a value: what
 * does not fit the expected shape is still shown.
 */
#include "session/payment_info.h"

#include <QRegularExpression>

namespace {
bool isCardDigit(QChar c) {
    // Latin or Persian digits; both are kept as typed.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9);
}
}  // namespace

PaymentInfo PaymentInfo::fromProfile(const std::optional<UserProfile>& user) {
    if (!user) return {};
    return {user->bankHolderName, user->bankName, user->bankCardNumber, user->bankSheba};
}

QList<QPair<QString, QString>> PaymentInfo::rows() const {
    QList<QPair<QString, QString>> out;
    // A field of blanks counts as empty and gets no row.
    if (!holderName.trimmed().isEmpty()) out.append({QStringLiteral("settings.pay_holder"), holderName.trimmed()});
    if (!bankName.trimmed().isEmpty()) out.append({QStringLiteral("settings.pay_bank"), bankName.trimmed()});
    if (!cardNumber.trimmed().isEmpty()) out.append({QStringLiteral("settings.pay_card"), groupCard(cardNumber)});
    if (!sheba.trimmed().isEmpty()) out.append({QStringLiteral("settings.pay_sheba"), formatSheba(sheba)});
    return out;
}

QString PaymentInfo::groupCard(const QString& text) {
    QString digits;
    for (QChar c : text)
        if (isCardDigit(c)) digits.append(c);
    // "1234 5678 1234 5678" becomes "1234-5678-1234-5678"; with any other digit count the text is
    // only trimmed, separators included.
    if (digits.size() != 16) return text.trimmed();
    return QStringList{digits.mid(0, 4), digits.mid(4, 4), digits.mid(8, 4), digits.mid(12, 4)}.join(QLatin1Char('-'));
}

QString PaymentInfo::formatSheba(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression bare(QStringLiteral("^[0-9\u06F0-\u06F9]{24}$"));
    QString out = text;
    out.remove(blanks);
    out = out.toUpper();
    // Only 24 bare digits get the prefix, so a text that already starts with "IR" does not get it
    // twice.
    if (bare.match(out).hasMatch()) return QStringLiteral("IR") + out;
    return out;
}
