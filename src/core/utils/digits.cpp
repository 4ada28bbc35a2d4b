/*
 * Maps digits through Digits::valueOf and builds the mobile-number check on top: isValidMobile
 * judges what normalizeMobile returns, which in turn starts from digitsOnly.
 */
#include "utils/digits.h"

QString latinDigits(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const int v = Digits::valueOf(c);
        if (v >= 0) c = QChar(u'0' + v);
    }
    return out;
}

QString digitsOnly(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const int v = Digits::valueOf(c);
        if (v >= 0) out.append(QChar(u'0' + v));
    }
    return out;
}

QString normalizeMobile(const QString& text) {
    const QString d = digitsOnly(text);
    if (d.startsWith(QLatin1String("0098"))) return QLatin1Char('0') + d.mid(4);
    // The length test stops a shorter number that happens to begin with 98 from losing those
    // digits; 989123456789 has 12 and becomes 09123456789.
    if (d.startsWith(QLatin1String("98")) && d.size() == 12) return QLatin1Char('0') + d.mid(2);
    if (d.size() == 10 && d.startsWith(QLatin1Char('9'))) return QLatin1Char('0') + d;
    return d;
}

bool isValidMobile(const QString& text) {
    const QString m = normalizeMobile(text);
    if (m.size() != 11 || !m.startsWith(QLatin1String("09"))) return false;
    for (const QChar c : m)
        if (c < u'0' || c > u'9') return false;
    return true;
}
