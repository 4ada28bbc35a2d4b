/*
 * Reformats amount and whole-number fields as they are edited. Each edit() strips the new text to
 * Latin digits, rebuilds the text, and places the caret by counting digits rather than characters,
 * because separators move as the number grows. Grouping follows the style that
 * MoneyInputFormatter::of() reads from Formats::money, so typed and displayed amounts look alike.
 */
#include "utils/input_formatters.h"

#include "utils/digits.h"
#include "utils/formats.h"

#include <algorithm>

namespace {

int digitCountBefore(const QString& text, int caret) {
    const int end = std::clamp(caret, 0, int(text.size()));
    int count = 0;
    for (int i = 0; i < end; ++i)
        if (Digits::valueOf(text.at(i)) >= 0) ++count;
    return count;
}

}  // namespace

MoneyInputFormatter::MoneyInputFormatter(QString separator, bool persian)
    : separator_(std::move(separator)), persian_(persian) {}

MoneyInputFormatter MoneyInputFormatter::of() {
    // 1000 is the smallest amount with a group separator, so the first non-digit is taken as that
    // separator. The comma remains if the sample has none.
    const QString sample = Formats::money(1000);
    QString separator = QStringLiteral(",");
    for (const QChar c : sample) {
        if (!c.isDigit()) {
            separator = QString(c);
            break;
        }
    }
    const bool persian = !sample.isEmpty() && !(sample.at(0) >= u'0' && sample.at(0) <= u'9');
    return MoneyInputFormatter(separator, persian);
}

QString MoneyInputFormatter::digitsOf(const QString& text, bool keepLeadingZeros) {
    QString out;
    out.reserve(kMaxDigits);
    for (const QChar c : text) {
        const int v = Digits::valueOf(c);
        if (v < 0) continue;
        if (v == 0 && out.isEmpty() && !keepLeadingZeros) continue;
        out.append(QChar(u'0' + v));
        // Stopping at 15 digits keeps parse() well inside the range of qint64, so its conversion
        // cannot overflow.
        if (out.size() == kMaxDigits) break;
    }
    return out;
}

qint64 MoneyInputFormatter::parse(const QString& text) {
    const QString digits = digitsOf(text);
    return digits.isEmpty() ? 0 : digits.toLongLong();
}

QString MoneyInputFormatter::initialFor(qint64 amount) {
    return amount > 0 ? Formats::money(amount) : QString();
}

QString MoneyInputFormatter::group(const QString& digits) const {
    QString out;
    out.reserve(digits.size() + digits.size() / 3 * separator_.size());
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // n - i digits are left to write, so groups are counted from the right: 12345 breaks
        // before index 2.
        if (i > 0 && (n - i) % 3 == 0) out += separator_;
        QChar c = digits.at(i);
        const int v = Digits::valueOf(c);
        if (v >= 0) c = QChar(char16_t((persian_ ? 0x06F0 : u'0') + v));
        out += c;
    }
    return out;
}

TextEdit MoneyInputFormatter::edit(const QString& oldText, const QString& newText,
                                   int caret) const {
    QString raw = digitsOf(newText, true);
    int removed = 0;
    // Leading zeros go only when a digit was added; deleting the digit in front of zeros
    // leaves them until the next keystroke instead of swallowing them at once.
    if (digitsOf(oldText, true).size() < raw.size()) {
        while (removed < raw.size() && raw.at(removed) == u'0') ++removed;
        raw.remove(0, removed);
    }
    if (raw.isEmpty()) return {QString(), 0};

    const int caretPos = caret < 0 ? int(newText.size()) : caret;
    // The caret is held as a number of digits to its left, less the stripped zeros. Typing 5 into
    // 1,234 gives 1,2534 with caret 4, so k is 3; the text becomes 12,534 and the loop below stops
    // just after the 5, again at 4.
    const int k = std::clamp(digitCountBefore(newText, caretPos) - removed, 0, int(raw.size()));

    const QString text = group(raw);
    int pos = 0;
    for (int seen = 0; seen < k && pos < text.size(); ++pos)
        if (Digits::valueOf(text.at(pos)) >= 0) ++seen;
    return {text, pos};
}

IntInputFormatter::IntInputFormatter(int maxDigits) : maxDigits_(std::max(0, maxDigits)) {}

TextEdit IntInputFormatter::edit(const QString& oldText, const QString& newText, int caret) const {
    Q_UNUSED(oldText);
    QString d = digitsOnly(newText);
    if (maxDigits_ > 0 && d.size() > maxDigits_) d.truncate(maxDigits_);
    const int caretPos = caret < 0 ? int(newText.size()) : caret;
    if (d == newText) return {newText, std::clamp(caretPos, 0, int(newText.size()))};
    // Truncation may have cut digits that stood before the caret, hence the upper bound.
    return {d, std::min(digitCountBefore(newText, caretPos), int(d.size()))};
}
