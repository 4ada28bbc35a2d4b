#include "utils/search.h"

#include "utils/digits.h"

QString searchNormalize(const QString& text) {
    // Lower-casing first (it may change the length); the remaining steps are one pass, since
    // each maps or drops single characters and only the white-space collapse looks at runs.
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    bool pendingSpace = false;
    for (const QChar ch : lower) {
        char16_t c = ch.unicode();
        const int digit = Digits::valueOf(ch);
        if (digit >= 0) {
            c = char16_t(u'0' + digit);
        } else {
            switch (c) {
                case 0x064A:
                    c = 0x06CC;
                    break;  // Arabic yeh
                case 0x0643:
                    c = 0x06A9;
                    break;    // Arabic kaf
                case 0x06C0:  // heh with yeh above
                case 0x0629:
                    c = 0x0647;
                    break;    // teh marbuta
                case 0x0623:  // alef with hamza above
                case 0x0625:  // alef with hamza below
                case 0x0622:
                    c = 0x0627;
                    break;  // alef with madda
                case u',':
                case 0x066C:  // Arabic thousands separator
                case 0x060C:  // Arabic comma
                    continue;
                default:
                    if (c >= 0x200B && c <= 0x200F) c = u' ';  // zero-width and direction marks
                    break;
            }
        }
        if (c == u' ' || QChar::isSpace(c)) {
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace) {
            out.append(QLatin1Char(' '));
            pendingSpace = false;
        }
        out.append(QChar(c));
    }
    return out;
}

SearchQuery::SearchQuery(const QString& text) {
    terms_ = searchNormalize(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool SearchQuery::matches(const QStringList& fields) const {
    if (terms_.isEmpty()) return true;
    QString haystack;
    for (const QString& field : fields) {
        if (field.isEmpty()) continue;
        if (!haystack.isEmpty()) haystack.append(QLatin1Char(' '));
        haystack.append(searchNormalize(field));
    }
    for (const QString& term : terms_)
        if (!haystack.contains(term)) return false;
    return true;
}
