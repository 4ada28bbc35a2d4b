/*
 * Turns user text into strings the PDF fonts can draw, and bounds their length. The prepare
 * functions split text into lines, tidy the blanks, cap lines, clip characters and pass the result
 * through safe() last, so the limits count the text before cleaning. safe() works in two passes: a
 * table lookup that expands compatibility characters, then a scan that composes, drops or replaces
 * single code units. The table is shared, built on first use and only read afterwards; the rest
 * keeps no state between calls apart from one compiled pattern.
 */
#include "pdf/pdf_text.h"

#include <QHash>
#include <QRegularExpression>

#include <array>

namespace {

bool isSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// Letters that NFKC leaves decomposed on purpose (composition exclusions); printing their
// decomposition would change nothing the fonts can show, so they stay as written.
bool isCompositionExclusion(char16_t c) {
    if ((c >= 0x0958 && c <= 0x095F) || c == 0x09DC || c == 0x09DD || c == 0x09DF || c == 0x0A33 ||
        c == 0x0A36 || (c >= 0x0A59 && c <= 0x0A5B) || c == 0x0A5E || c == 0x0B5C || c == 0x0B5D)
        return true;  // Indic letters with nukta
    switch (c) {      // Tibetan subjoined and composed letters
        case 0x0F43:
        case 0x0F4D:
        case 0x0F52:
        case 0x0F57:
        case 0x0F5C:
        case 0x0F69:
        case 0x0F76:
        case 0x0F78:
        case 0x0F93:
        case 0x0F9D:
        case 0x0FA2:
        case 0x0FA7:
        case 0x0FAC:
        case 0x0FB9:
            return true;
        default:
            break;
    }
    // Hebrew presentation forms
    return c == 0xFB1D || c == 0xFB1F || (c >= 0xFB2A && c <= 0xFB4E);
}

// The compatibility replacements of the basic plane, worked out once: a code unit maps to its
// NFKD form when its NFKC form is longer than one character.
class CompatTable {
public:
    CompatTable() {
        flags_.fill(false);
        // The counter is wider than 16 bits so that it can pass 0xFFFF and end the loop; a
        // char16_t would wrap to 0.
        for (char32_t u = 0xA0; u <= 0xFFFF; ++u) {
            const auto c = char16_t(u);
            if (isSurrogate(c) || isCompositionExclusion(c)) continue;
            const QString one(QChar{c});
            // A one-character NFKC form leaves the character as written. U+FEF5 (lam with alef
            // madda) has the NFKC form U+0644 U+0622, so its NFKD form U+0644 U+0627 U+0653 is
            // stored, and composeArabic() later joins the last two into U+0622 again.
            if (one.normalized(QString::NormalizationForm_KC).size() > 1) {
                flags_[u] = true;
                map_.insert(c, one.normalized(QString::NormalizationForm_KD));
            }
        }
    }
    bool has(char16_t c) const { return flags_[c]; }
    QString at(char16_t c) const { return map_.value(c); }

private:
    // One flag for each 16-bit value, so has() needs no bounds check and ordinary characters cost
    // no hash lookup.
    std::array<bool, 0x10000> flags_;
    QHash<char16_t, QString> map_;
};

const CompatTable& compatTable() {
    static const CompatTable table;
    return table;
}

bool isCombiningMark(char16_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0610 && c <= 0x061A) ||
           (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06EF) ||
           (c >= 0x08D3 && c <= 0x08FF) || c == 0xFB1E;
}

bool isInvisibleFormat(char16_t c) {
    // The gap between U+200B and U+200D is what lets the zero-width non-joiner through; merging
    // the two into a range would remove it.
    return c == 0x00AD || c == 0x061C || c == 0x180E || c == 0x200B || c == 0x200D || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool isDropped(char16_t c) {
    // Tab and line feed pass, carriage return does not. Both halves of a surrogate pair go, so a
    // character beyond the basic plane disappears whole. A keycap sequence (1, U+FE0F, U+20E3)
    // leaves just the digit.
    return c <= 0x0008 || (c >= 0x000B && c <= 0x001F) || c == 0x007F || isSurrogate(c) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0x20E3 || c == 0xFFFC || c == 0xFFFD;
}

const char* symbolReplacement(char16_t c) {
    switch (c) {
        case 0x2190:
            return "<-";
        case 0x2191:
            return "^";
        case 0x2192:
            return "->";
        case 0x2193:
            return "v";
        case 0x21D2:
            return "=>";
        case 0x2794:
            return "->";
        case 0x279C:
            return "->";
        case 0x2713:
        case 0x2714:
            return "\u221A";
        case 0x2717:
        case 0x2718:
            return "\u00D7";
        case 0x2605:
        case 0x2606:
            return "*";
        case 0x25CF:
        case 0x25CB:
        case 0x25A0:
        case 0x25AA:
            return "\u2022";
        default:
            return nullptr;
    }
}

// Alef, waw, yeh and Farsi yeh followed by a hamza or madda sign compose into one letter.
char16_t composeArabic(char16_t base, char16_t mark) {
    if (base == 0x0627 && mark == 0x0653) return 0x0622;
    if (base == 0x0627 && mark == 0x0654) return 0x0623;
    if (base == 0x0648 && mark == 0x0654) return 0x0624;
    if (base == 0x0627 && mark == 0x0655) return 0x0625;
    if ((base == 0x064A || base == 0x06CC) && mark == 0x0654) return 0x0626;
    // Zero means the pair does not compose; safe() tests for it and then handles the base
    // character alone.
    return 0;
}

QString trimEnd(const QString& s) {
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace()) --end;
    return s.left(end);
}

QStringList splitLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(QLatin1Char('\n'));
}

}  // namespace

QString PdfText::safe(const QString& text) {
    // Step 1: compatibility characters become their decompositions.
    const CompatTable& table = compatTable();
    QString s;
    s.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (table.has(c))
            s += table.at(c);
        else
            s += ch;
    }
    // Steps 2 to 8 in one pass; each step only looks at what the earlier ones left, and none
    // of the later steps produces a character an earlier one would change.
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        char16_t c = s.at(i).unicode();
        // The pair must be tried before the combining-mark test below, which would drop the hamza
        // or madda and leave a bare letter. U+0627 U+0654 gives U+0623, and the extra step skips
        // the mark already used.
        if (i + 1 < s.size()) {
            if (const char16_t composed = composeArabic(c, s.at(i + 1).unicode())) {
                out += QChar(composed);
                ++i;
                continue;
            }
        }
        if (c == 0x06C0 || c == 0x06D5) c = 0x0647;
        if (isCombiningMark(c) || isInvisibleFormat(c) || isDropped(c)) continue;
        if (c == 0x2028 || c == 0x2029) {
            out += QLatin1Char('\n');
        } else if (const char* sym = symbolReplacement(c)) {
            out += QString::fromUtf8(sym);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString PdfText::isolateCodes(const QString& text) {
    // The part before the first hyphen must contain a digit: "A12-7" matches, "follow-up" does
    // not. The lookbehind keeps a match from starting inside a word or number, and its U+200E
    // keeps an already wrapped code from being wrapped twice.
    static const QRegularExpression code(
        QStringLiteral("(?<![\\p{L}\\p{Nd}\u200E\\-\u2010\u2011])[A-Za-z\\p{Nd}]*\\p{Nd}[A-Za-z\\p{"
                       "Nd}]*(?:[-\u2010\u2011][A-Za-z\\p{Nd}]+)+"));
    if (!text.contains(QLatin1Char('-')) && !text.contains(QChar(0x2010)) &&
        !text.contains(QChar(0x2011)))
        return text;
    QString out;
    qsizetype from = 0;
    for (auto it = code.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        out += QChar(0x200E) + m.captured() + QChar(0x200E);
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out;
}

std::optional<bool> PdfText::firstStrongRtl(const QString& text) {
    // Read as whole code points, so letters beyond the basic plane count too. Digits are not
    // strong and are passed over, but U+200E is: once isolateCodes() has wrapped a code at the
    // start of a text, the answer is left to right whatever follows.
    for (const char32_t u : text.toUcs4()) {
        const QChar::Direction d = QChar::direction(u);
        if (d == QChar::DirL || d == QChar::DirLRE || d == QChar::DirLRO) return false;
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO)
            return true;
    }
    return std::nullopt;
}

QString PdfText::clip(const QString& text, int n) {
    // The limit counts UTF-16 units and leaves out the ellipsis: "abcdef" with n = 4 becomes
    // "abcd…", five long.
    if (text.size() <= n) return text;
    return trimEnd(text.left(n)) + QStringLiteral("\u2026");
}

QStringList PdfText::cap(const QStringList& lines, int n) {
    if (lines.size() <= n) return lines;
    QStringList kept = lines.mid(0, n);
    kept << QStringLiteral("\u2026");
    return kept;
}

QString PdfText::prepareParagraph(const QString& text) {
    QStringList kept;
    for (const QString& raw : splitLines(text)) {
        const QString line = trimEnd(raw);
        // Leading blank lines are skipped and a run of them shrinks to one, before the cap, so
        // they do not use up the line limit. Indentation stays, as only line ends are trimmed.
        if (line.isEmpty() && (kept.isEmpty() || kept.last().isEmpty())) continue;
        kept << line;
    }
    // The ellipsis added by cap() or clip() also goes through the table and comes out as three
    // full stops.
    return safe(clip(cap(kept, kParagraphLines).join(QLatin1Char('\n')), kParagraphChars));
}

QString PdfText::prepareCell(const QString& text) {
    QStringList kept;
    for (const QString& raw : splitLines(text)) {
        const QString line = raw.trimmed();
        // Unlike a paragraph, a cell keeps no blank lines and no indentation.
        if (!line.isEmpty()) kept << line;
    }
    return safe(clip(cap(kept, kCellLines).join(QLatin1Char('\n')), kCellChars));
}

QString PdfText::fileNamePart(const QString& text, const QString& fallback) {
    QString s;
    s.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c <= 0x1F) continue;
        if (QStringView(u"\\/:*?\"<>|").contains(ch))
            s += QLatin1Char('-');
        else
            s += ch;
    }
    s = s.trimmed();
    // Text made up of blanks and control characters ends here, and the fallback is returned as
    // given, without replacement or shortening.
    if (s.isEmpty()) return fallback;
    if (s.size() <= kFileNameChars) return s;
    // The cut can fall just after a space, hence the second trim; the result is not empty, because
    // the first character is already known not to be a blank.
    return s.left(kFileNameChars).trimmed();
}
