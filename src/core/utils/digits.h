#pragma once

#include <QString>

// Digits typed or pasted in any of the three digit sets (Latin, Persian, Arabic-Indic).

// Persian (U+06F0..) and Arabic-Indic (U+0660..) digits to Latin; everything else unchanged.
QString latinDigits(const QString& text);
// latinDigits, then everything that is not 0-9 removed.
QString digitsOnly(const QString& text);
// Iranian mobile numbers to the national form 09xxxxxxxxx where the shape allows it.
QString normalizeMobile(const QString& text);
bool isValidMobile(const QString& text);

namespace Digits {
// The Latin value 0..9 of a digit of any of the three sets, or -1.
inline int valueOf(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= 0x06F0 && u <= 0x06F9) return u - 0x06F0;
    if (u >= 0x0660 && u <= 0x0669) return u - 0x0660;
    return -1;
}
}  // namespace Digits
