/*
 * Turns numbers, amounts, dates and time spans into display text that follows the interface
 * language. The language is asked of the localization service on every call, so a language change
 * shows in the next formatted string, and the fa branches swap in Persian digits, Jalali months
 * and direction marks as the last steps. money() is the one formatter that also depends on the
 * number locale, whose symbols are kept in a function-local state until setNumberLocale() drops
 * them. Invalid dates come out as the dash in kNone, so callers need no check of their own.
 */
#include "utils/formats.h"

#include "utils/jalali.h"
#include "utils/localization.h"

#include <array>

const QString Formats::kNone = QStringLiteral("—");

namespace {

using Names = std::array<const char16_t*, 12>;

constexpr Names kJalaliFa = {u"فروردین", u"اردیبهشت", u"خرداد", u"تیر", u"مرداد", u"شهریور",
                             u"مهر",     u"آبان",     u"آذر",   u"دی",  u"بهمن",  u"اسفند"};
constexpr Names kJalaliLatin = {u"Farvardin", u"Ordibehesht", u"Khordad", u"Tir",
                                u"Mordad",    u"Shahrivar",   u"Mehr",    u"Aban",
                                u"Azar",      u"Dey",         u"Bahman",  u"Esfand"};
constexpr Names kGregorianEn = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
constexpr Names kGregorianTr = {u"Oca", u"Şub", u"Mar", u"Nis", u"May", u"Haz",
                                u"Tem", u"Ağu", u"Eyl", u"Eki", u"Kas", u"Ara"};
constexpr Names kGregorianFr = {u"janv.", u"févr.", u"mars",  u"avr.", u"mai",  u"juin",
                                u"juil.", u"août",  u"sept.", u"oct.", u"nov.", u"déc."};

// What money() takes from the number locale, read once: QLocale lookups are not free and
// amounts are formatted for every row of every list.
struct NumberSymbols {
    QString groupSeparator;
    QString negativeSign;
    char16_t zeroDigit = u'0';
};

// Starts from a Latin zero and replaces it just when the locale's zero is a single UTF-16 unit,
// because money() builds each digit by adding 0 to 9 to that unit.
NumberSymbols symbolsOf(const QLocale& locale) {
    NumberSymbols s;
    s.groupSeparator = locale.groupSeparator();
    s.negativeSign = locale.negativeSign();
    if (s.negativeSign.isEmpty()) s.negativeSign = QStringLiteral("-");
    const QString zero = locale.zeroDigit();
    // Digit sets outside the basic plane cannot be substituted one unit per digit; they are
    // rare enough for Latin digits to be the honest answer.
    if (zero.size() == 1) s.zeroDigit = zero.at(0).unicode();
    return s;
}

// The two fields go together: symbols is derived from override, or from the system locale without
// one, and has to be emptied whenever override changes.
struct NumberLocaleState {
    std::optional<QLocale> override;
    std::optional<NumberSymbols> symbols;
};

NumberLocaleState& numberState() {
    static NumberLocaleState state;
    return state;
}

// Fills the cache on first use. The reference points into the cached optional, so it must not be
// held across setNumberLocale(), which empties it.
const NumberSymbols& symbols() {
    auto& state = numberState();
    if (!state.symbols) state.symbols = symbolsOf(state.override.value_or(QLocale::system()));
    return *state.symbols;
}

// English is the answer for every language but tr and fr, fa included, so a Gregorian month name
// requested in Persian comes out in English.
const Names& gregorianNames(const QString& language) {
    if (language == u"tr") return kGregorianTr;
    if (language == u"fr") return kGregorianFr;
    return kGregorianEn;
}

// Pads but does not cut: 7 gives "07" and 123 gives "123", so clock() can show more than 99 hours.
QString twoDigits(qint64 n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

}  // namespace

bool Formats::isFa() {
    return Localization::instance().isFa();
}

QString Formats::language() {
    return Localization::instance().language();
}

// Replaces ASCII digits alone, by their distance from '0': '5' becomes U+06F5. Letters, separators
// and digits of other sets pass through, so running it twice changes nothing more.
QString Formats::faDigits(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c >= u'0' && c <= u'9') c = QChar(char16_t(0x06F0 + (c.unicode() - u'0')));
    return out;
}

QString Formats::faDigitsIfFa(const QString& text) {
    return isFa() ? faDigits(text) : text;
}

QString Formats::dot() {
    return isFa() ? QStringLiteral("\u200F، ") : QStringLiteral(" · ");
}

QString Formats::wideDot() {
    return isFa() ? QStringLiteral("   ،   ") : QStringLiteral("   ·   ");
}

QString Formats::directed(const QString& line) {
    // A line that already begins with the right-to-left mark is left alone. That happens in join()
    // when the first part is empty, since the text then starts with the mark of dot().
    if (!isFa() || line.startsWith(QChar(0x200F))) return line;
    return QChar(0x200F) + line;
}

QString Formats::join(const QStringList& parts) {
    return directed(parts.join(dot()));
}

QString Formats::code(const QString& text) {
    if (!isFa() || text.isEmpty()) return text;
    // The left-to-right marks on both ends become part of the string, so the result is for display
    // and no longer equals the code it was made from.
    return QChar(0x200E) + text + QChar(0x200E);
}

QString Formats::number(qint64 n) {
    return faDigitsIfFa(QString::number(n));
}

QString Formats::money(qint64 amount) {
    const NumberSymbols& sym = symbols();
    // Through unsigned so that the most negative amount has a magnitude too.
    quint64 magnitude = amount < 0 ? quint64(0) - quint64(amount) : quint64(amount);
    // The largest magnitude, 9223372036854775808, has 19 digits, so 24 units are enough.
    char16_t digits[24];
    int count = 0;
    // Collects digits from the lowest up. The body runs before the test so that 0 still yields one
    // digit.
    do {
        digits[count++] = char16_t(sym.zeroDigit + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);

    QString out;
    out.reserve(count + (count / 3) * sym.groupSeparator.size() + 2);
    if (amount < 0) out += sym.negativeSign;
    // Writes the digits back from the highest; i is the number of digits still to come, and a
    // separator follows when that is a positive multiple of 3. For 1234567 this happens at i = 6
    // and i = 3, giving 1,234,567 with a comma as separator.
    for (int i = count - 1; i >= 0; --i) {
        out += QChar(digits[i]);
        if (i > 0 && i % 3 == 0) out += sym.groupSeparator;
    }
    // Only Latin digits change here; a number locale with its own digit set has already supplied
    // them through zeroDigit.
    return faDigitsIfFa(out);
}

QString Formats::percent(qint64 n) {
    if (isFa()) return faDigits(QString::number(n)) + QChar(0x066A);
    return QString::number(n) + QLatin1Char('%');
}

QString Formats::date(const QDate& d) {
    if (!d.isValid()) return kNone;
    const QString lang = language();
    if (lang == u"fa") {
        // The calendar covers a limited range of years; the optional form turns a date outside it
        // into kNone instead of an exception. As an example, 20 March 2024 is 1 Farvardin 1403.
        const auto j = Jalali::tryFromGregorian(d);
        if (!j) return kNone;
        return faDigits(QStringLiteral("%1 %2 %3")
                            .arg(j->day)
                            .arg(QString::fromUtf16(kJalaliFa[j->month - 1]))
                            .arg(j->year));
    }
    const QString month = QString::fromUtf16(gregorianNames(lang)[d.month() - 1]);
    // Day first for Turkish and French ("20 mars 2024"), month first with a comma for the rest
    // ("Mar 20, 2024").
    if (lang == u"tr" || lang == u"fr")
        return QStringLiteral("%1 %2 %3").arg(d.day()).arg(month).arg(d.year());
    return QStringLiteral("%1 %2, %3").arg(month).arg(d.day()).arg(d.year());
}

QString Formats::date(const QDateTime& d) {
    // Converted to local time before the day is taken, since a moment late in the evening in UTC
    // may already belong to the next local day.
    return d.isValid() ? date(d.toLocalTime().date()) : kNone;
}

QString Formats::shortDate(const QDate& d) {
    if (!d.isValid()) return kNone;
    const QString lang = language();
    if (lang == u"fa") {
        const auto j = Jalali::tryFromGregorian(d);
        if (!j) return kNone;
        return faDigits(QString::number(j->day)) + QLatin1Char(' ') +
               QString::fromUtf16(kJalaliFa[j->month - 1]);
    }
    const QString month = QString::fromUtf16(gregorianNames(lang)[d.month() - 1]);
    if (lang == u"tr" || lang == u"fr") return QString::number(d.day()) + QLatin1Char(' ') + month;
    return month + QLatin1Char(' ') + QString::number(d.day());
}

QString Formats::shortDate(const QDateTime& d) {
    return d.isValid() ? shortDate(d.toLocalTime().date()) : kNone;
}

QString Formats::monthName(int month, bool jalali) {
    if (month < 1 || month > 12) return {};
    // Jalali names exist in two scripts: Persian for fa, Latin transliteration for every other
    // language.
    if (jalali) return QString::fromUtf16((isFa() ? kJalaliFa : kJalaliLatin)[month - 1]);
    return QString::fromUtf16(gregorianNames(language())[month - 1]);
}

QString Formats::duration(qint64 seconds) {
    // Whole minutes, with the remaining seconds dropped: 3725 gives 1 hour and 2 minutes, and 59
    // gives 0 minutes. The hour part is left out when it is zero.
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const QString m = QString::number(minutes) + tr_(QStringLiteral("common.minute_short"));
    if (hours == 0) return faDigitsIfFa(m);
    return faDigitsIfFa(QString::number(hours) + tr_(QStringLiteral("common.hour_short")) +
                        QLatin1Char(' ') + m);
}

QString Formats::clock(qint64 seconds) {
    // A negative span (a clock set back under a running timer) keeps its sign instead of
    // showing negative fields.
    const bool negative = seconds < 0;
    // Negated as unsigned, so the lowest 64-bit value has a magnitude as well. 3725 becomes
    // 01:02:05 and -5 becomes -00:00:05.
    const quint64 s = negative ? quint64(0) - quint64(seconds) : quint64(seconds);
    const QString text = (negative ? QStringLiteral("-") : QString()) +
                         twoDigits(qint64(s / 3600)) + QLatin1Char(':') +
                         twoDigits(qint64(s % 3600 / 60)) + QLatin1Char(':') +
                         twoDigits(qint64(s % 60));
    return faDigitsIfFa(text);
}

QString Formats::time(const QDateTime& d) {
    if (!d.isValid()) return kNone;
    const QTime t = d.toLocalTime().time();
    return faDigitsIfFa(twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute()));
}

QLocale Formats::numberLocale() {
    return numberState().override.value_or(QLocale::system());
}

void Formats::setNumberLocale(std::optional<QLocale> locale) {
    auto& state = numberState();
    state.override = std::move(locale);
    // Without this money() would go on using the separator, sign and digits of the previous
    // locale.
    state.symbols.reset();
}
