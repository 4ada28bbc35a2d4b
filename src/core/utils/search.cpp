#include "utils/search.h"

#include "utils/digits.h"

namespace {

// One character of steps 2-6; 0 drops it.
inline char16_t fold(char16_t c) {
    if (c < 0x80) return c == u',' ? 0 : c;
    const int digit = Digits::valueOf(QChar(c));
    if (digit >= 0) return char16_t(u'0' + digit);
    switch (c) {
        case 0x064A:
            return 0x06CC;  // Arabic yeh
        case 0x0643:
            return 0x06A9;  // Arabic kaf
        case 0x06C0:        // heh with yeh above
        case 0x0629:
            return 0x0647;  // teh marbuta
        case 0x0623:        // alef with hamza above
        case 0x0625:        // alef with hamza below
        case 0x0622:
            return 0x0627;  // alef with madda
        case 0x066C:        // Arabic thousands separator
        case 0x060C:
            return 0;  // Arabic comma
        default:
            return c >= 0x200B && c <= 0x200F ? u' ' : c;  // zero-width and direction marks
    }
}

inline bool isSpace(char16_t c) {
    if (c < 0x80) return c == u' ' || (c >= u'\t' && c <= u'\r');
    return QChar::isSpace(c);
}

}  // namespace

// Every search runs this over each title of a list on each keystroke, so the seven steps are
// one pass: steps 2-6 map or drop single characters and only the collapse looks at runs.
// Lower-casing one unit at a time equals QString::toLower except for the one code point
// whose lower case is two units and for surrogate pairs; those texts take the slow path.
QString searchNormalize(const QString& text) {
    QString lowered;
    bool perUnit = true;
    for (const QChar c : text) {
        if (c.isSurrogate() || c.unicode() == 0x0130) {
            perUnit = false;
            lowered = text.toLower();
            break;
        }
    }
    const QString& src = perUnit ? text : lowered;

    QString out(src.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    qsizetype n = 0;
    bool pendingSpace = false;
    for (const QChar ch : src) {
        char16_t c = ch.unicode();
        if (perUnit) {
            if (c < 0x80) {
                if (c >= u'A' && c <= u'Z') c += 32;
            } else {
                c = QChar::toLower(c);
            }
        }
        c = fold(c);
        if (c == 0) continue;
        if (isSpace(c)) {
            pendingSpace = n > 0;
            continue;
        }
        if (pendingSpace) {
            dst[n++] = u' ';
            pendingSpace = false;
        }
        dst[n++] = c;
    }
    out.truncate(n);
    return out;
}

SearchQuery::SearchQuery(const QString& text) {
    terms_ = searchNormalize(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool SearchQuery::matches(const QStringList& fields) const {
    return terms_.isEmpty() || matchesHaystack(haystack(fields));
}

QString SearchQuery::haystack(const QStringList& fields) {
    QString out;
    for (const QString& field : fields) {
        if (field.isEmpty()) continue;
        if (!out.isEmpty()) out.append(QLatin1Char(' '));
        out.append(searchNormalize(field));
    }
    return out;
}

bool SearchQuery::matchesHaystack(const QString& haystack) const {
    for (const QString& term : terms_)
        if (!haystack.contains(term)) return false;
    return true;
}
