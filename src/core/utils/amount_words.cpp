/*
 * Writes a whole amount in Persian, Turkish, French or English words. spell() takes off the sign,
 * refuses sizes above kLimit and hands the rest to the speller of the language. Each speller cuts
 * the number into groups of three digits with groupsOf, walks them from the highest down, skips
 * the zero ones, words the others mostly through its own below-thousand helper and adds the scale
 * name. Zero leaves a speller with no words at all, so spell() supplies that word itself.
 */
#include "amount_words.h"

#include <QStringList>

#include <array>

namespace {

// Groups of three digits, least significant first.
std::array<int, 6> groupsOf(qint64 n) {
    // 1234567 gives {567, 234, 1, 0, 0, 0}. Six groups hold numbers below 10^18, well above
    // kLimit. n must not be negative: % would then give negative groups, which the spellers use as
    // table indexes.
    std::array<int, 6> groups{};
    for (int& g : groups) {
        g = static_cast<int>(n % 1000);
        n /= 1000;
    }
    return groups;
}

// ---- Persian: every part joined by " و ", hundreds as one word (دویست, سیصد …).

QString faBelowThousand(int n) {
    static const char* const ones[] = {"", "یک", "دو", "سه", "چهار", "پنج", "شش", "هفت", "هشت", "نه",
                                       "ده", "یازده", "دوازده", "سیزده", "چهارده", "پانزده", "شانزده",
                                       "هفده", "هجده", "نوزده"};
    static const char* const tens[] = {"", "", "بیست", "سی", "چهل", "پنجاه", "شصت", "هفتاد", "هشتاد", "نود"};
    static const char* const hundreds[] = {"", "یکصد", "دویست", "سیصد", "چهارصد", "پانصد", "ششصد", "هفتصد",
                                           "هشتصد", "نهصد"};
    QStringList parts;
    if (n >= 100) parts << QString::fromUtf8(hundreds[n / 100]);
    n %= 100;
    // From 20 up the tens word goes first and the unit is left for the next test; 1 to 19 go
    // straight to ones, which has a single word for each. 345 gives سیصد و چهل و پنج.
    if (n >= 20) {
        parts << QString::fromUtf8(tens[n / 10]);
        n %= 10;
    }
    if (n > 0) parts << QString::fromUtf8(ones[n]);
    return parts.join(QStringLiteral(" و "));
}

QString spellFa(qint64 amount) {
    // 10^12 and 10^15 read as تریلیون and هزار تریلیون, as Iranian budgets print them.
    static const char* const scales[] = {"", "هزار", "میلیون", "میلیارد", "تریلیون", "هزار تریلیون"};
    const auto groups = groupsOf(amount);
    QStringList parts;
    for (int i = 5; i >= 0; --i) {
        if (groups[i] == 0) continue;
        QString part = faBelowThousand(groups[i]);
        if (i > 0) part += QLatin1Char(' ') + QString::fromUtf8(scales[i]);
        parts << part;
    }
    // Groups are joined by the same و as the parts inside them: 1250 gives یک هزار و دویست و
    // پنجاه.
    return parts.join(QStringLiteral(" و "));
}

// ---- English (American style: no "and", hyphenated tens).

QString enBelowThousand(int n) {
    static const char* const ones[] = {"", "one", "two", "three", "four", "five", "six", "seven", "eight",
                                       "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen",
                                       "sixteen", "seventeen", "eighteen", "nineteen"};
    static const char* const tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy",
                                       "eighty", "ninety"};
    QStringList parts;
    if (n >= 100) parts << QString::fromLatin1(ones[n / 100]) + QStringLiteral(" hundred");
    n %= 100;
    if (n >= 20) {
        // A unit is hyphenated to its ten, so 342 gives "three hundred forty-two", while 340 ends
        // in plain "forty".
        QString t = QString::fromLatin1(tens[n / 10]);
        if (n % 10) t += QLatin1Char('-') + QString::fromLatin1(ones[n % 10]);
        parts << t;
    } else if (n > 0) {
        parts << QString::fromLatin1(ones[n]);
    }
    return parts.join(QLatin1Char(' '));
}

// 1000005 has the groups 5, 0 and 1 and gives "one million five": the empty thousands group adds
// neither a number nor its scale.
QString spellEn(qint64 amount) {
    static const char* const scales[] = {"", "thousand", "million", "billion", "trillion", "quadrillion"};
    const auto groups = groupsOf(amount);
    QStringList parts;
    for (int i = 5; i >= 0; --i) {
        if (groups[i] == 0) continue;
        QString part = enBelowThousand(groups[i]);
        if (i > 0) part += QLatin1Char(' ') + QString::fromLatin1(scales[i]);
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// ---- Turkish: "yüz" and "bin" take no "bir" before them.

QString trBelowThousand(int n) {
    static const char* const ones[] = {"", "bir", "iki", "üç", "dört", "beş", "altı", "yedi", "sekiz", "dokuz"};
    static const char* const tens[] = {"", "on", "yirmi", "otuz", "kırk", "elli", "altmış", "yetmiş", "seksen",
                                       "doksan"};
    QStringList parts;
    if (n >= 100) {
        // The digit is written only from 200 up: 100 is "yüz", 200 is "iki yüz".
        if (n / 100 > 1) parts << QString::fromUtf8(ones[n / 100]);
        parts << QStringLiteral("yüz");
    }
    n %= 100;
    // Turkish teens are simply ten and unit, so ones can stop at nine: 15 gives "on beş".
    if (n >= 10) parts << QString::fromUtf8(tens[n / 10]);
    if (n % 10) parts << QString::fromUtf8(ones[n % 10]);
    return parts.join(QLatin1Char(' '));
}

QString spellTr(qint64 amount) {
    static const char* const scales[] = {"", "bin", "milyon", "milyar", "trilyon", "katrilyon"};
    const auto groups = groupsOf(amount);
    QStringList parts;
    for (int i = 5; i >= 0; --i) {
        if (groups[i] == 0) continue;
        // Only a thousands group of exactly 1 drops its number: 1000 is "bin", but 21000 is "yirmi
        // bir bin" and 1000000 is "bir milyon".
        if (i == 1 && groups[i] == 1) {
            parts << QStringLiteral("bin");
            continue;
        }
        QString part = trBelowThousand(groups[i]);
        if (i > 0) part += QLatin1Char(' ') + QString::fromUtf8(scales[i]);
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// ---- French (traditional spelling): "et un", soixante-dix, quatre-vingt(s), cent(s), mille
// invariable, long-scale million/milliard/billion/billiard with their plurals.

QString frBelowHundred(int n, bool final) {
    static const char* const ones[] = {"", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf",
                                       "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize",
                                       "dix-sept", "dix-huit", "dix-neuf"};
    static const char* const tens[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};
    // The table runs to 19 because the seventies and nineties below also take their second half
    // from it.
    if (n < 20) return QString::fromUtf8(ones[n]);
    if (n < 70) {
        QString t = QString::fromUtf8(tens[n / 10]);
        const int u = n % 10;
        // Reached for 21, 31, 41, 51 and 61, which take "et un"; other units get a hyphen, as in
        // "vingt-deux".
        if (u == 1) return t + QStringLiteral(" et un");
        if (u > 0) t += QLatin1Char('-') + QString::fromUtf8(ones[u]);
        return t;
    }
    if (n < 80) {
        // 70 to 79 count on from sixty: 75 has r = 15 and gives "soixante-quinze". Only 71 takes
        // "et".
        const int r = n - 60;
        return r == 11 ? QStringLiteral("soixante et onze") : QStringLiteral("soixante-") + QString::fromUtf8(ones[r]);
    }
    // 80 to 99 count on from eighty without "et": 81 is "quatre-vingt-un", 91 is
    // "quatre-vingt-onze". Only 80 itself can carry the s.
    const int r = n - 80;
    if (r == 0) return final ? QStringLiteral("quatre-vingts") : QStringLiteral("quatre-vingt");
    return QStringLiteral("quatre-vingt-") + QString::fromUtf8(ones[r]);
}

// `final`: nothing follows but a noun (million …), so "cents" and "quatre-vingts" keep their s.
QString frBelowThousand(int n, bool final) {
    QStringList parts;
    const int h = n / 100, rest = n % 100;
    if (h > 0) {
        // A single hundred takes no "un". From 200 up the s needs both an empty rest and `final`:
        // 200 is "deux cents", 201 is "deux cent un", 200000 is "deux cent mille".
        if (h == 1) parts << QStringLiteral("cent");
        else parts << frBelowHundred(h, false) + (rest == 0 && final ? QStringLiteral(" cents") : QStringLiteral(" cent"));
    }
    // A zero rest must be left out, since joining its empty word would leave a space at the end.
    if (rest > 0) parts << frBelowHundred(rest, final);
    return parts.join(QLatin1Char(' '));
}

QString spellFr(qint64 amount) {
    static const char* const scales[] = {"", "mille", "million", "milliard", "billion", "billiard"};
    const auto groups = groupsOf(amount);
    QStringList parts;
    for (int i = 5; i >= 0; --i) {
        const int g = groups[i];
        if (g == 0) continue;
        if (i == 0) {
            parts << frBelowThousand(g, true);
        } else if (i == 1) {
            // "mille" is invariable and takes no "un"; a number before it loses its plural s.
            parts << (g == 1 ? QStringLiteral("mille") : frBelowThousand(g, false) + QStringLiteral(" mille"));
        } else {
            // From a million up the scale is a noun with its own plural, and the number before it
            // is final: 80000000 gives "quatre-vingts millions", 1000000 gives "un million".
            QString noun = QString::fromUtf8(scales[i]);
            if (g > 1) noun += QLatin1Char('s');
            parts << frBelowThousand(g, true) + QLatin1Char(' ') + noun;
        }
    }
    return parts.join(QLatin1Char(' '));
}

}  // namespace

namespace AmountWords {

QString spell(qint64 amount, const QString& language) {
    const bool negative = amount < 0;
    // Negated in unsigned arithmetic: the smallest qint64 has no positive counterpart.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(amount) : static_cast<quint64>(amount);
    if (magnitude > static_cast<quint64>(kLimit)) return {};
    // Fits, as the magnitude is at most 10^15 here.
    const auto n = static_cast<qint64>(magnitude);

    QString words, zero, minus;
    if (language == QLatin1String("fa")) {
        words = spellFa(n); zero = QStringLiteral("صفر"); minus = QStringLiteral("منفی ");
    } else if (language == QLatin1String("tr")) {
        words = spellTr(n); zero = QStringLiteral("sıfır"); minus = QStringLiteral("eksi ");
    } else if (language == QLatin1String("fr")) {
        words = spellFr(n); zero = QStringLiteral("zéro"); minus = QStringLiteral("moins ");
    } else {
        words = spellEn(n); zero = QStringLiteral("zero"); minus = QStringLiteral("minus ");
    }
    if (n == 0) return zero;
    // The minus words end in a space, so they go straight before the number: -5 in English gives
    // "minus five".
    return negative ? minus + words : words;
}

}  // namespace AmountWords
