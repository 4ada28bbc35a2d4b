/*
 * Compares the text that Formats and the digit helpers produce with literal strings, for the
 * languages fa, en, tr and fr. Two pieces of shared state steer the Formats results: the language
 * held by the Localization singleton and the number locale held by Formats. The locale is pinned
 * once for the run, while the language goes back to en before each test and is then switched
 * inside the test bodies. Table-driven tests fetch their columns by name, set the language first
 * and only then call the formatter, because the result depends on the language in force at that
 * moment.
 */
#include "utils/digits.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QtTest>

#include <limits>

// Formats and the digit operations, in each language. The number locale is pinned to
// English so that the grouping separator does not depend on the machine running the tests.
class TestFormats : public QObject {
    Q_OBJECT

private slots:
    // QtTest finds these three slots by name: initTestCase runs once before the first test,
    // cleanupTestCase once after the last, and init before each test function and each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void faDigits();
    void detailLineSeparator();
    // QtTest treats a slot ending in _data as the table builder for the slot without that suffix,
    // not as a test. Rename the two together, or the test runs without its rows and QFETCH fails.
    void number_data();
    void number();
    void money_data();
    void money();
    void moneyFollowsNumberLocale_data();
    void moneyFollowsNumberLocale();
    void percent_data();
    void percent();
    void date_data();
    void date();
    void dateOfNone();
    void monthName_data();
    void monthName();
    void duration_data();
    void duration();
    void clock_data();
    void clock();
    void time_data();
    void time();

    void latinDigits_data();
    void latinDigits();
    void digitsOnly();
    void mobile_data();
    void mobile();
};

namespace {
// The language belongs to a shared instance, so it stays in force after the caller returns, until
// the next call or the next init().
void use(const QString& lang) {
    Localization::instance().setLanguage(lang);
}
}  // namespace

void TestFormats::initTestCase() {
    // Comes first so that paths asked of QStandardPaths from here on lead to test locations
    // instead of the user's own data.
    QStandardPaths::setTestModeEnabled(true);
    Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestFormats::cleanupTestCase() {
    // Passing no locale withdraws the pin set in initTestCase.
    Formats::setNumberLocale(std::nullopt);
}

void TestFormats::init() {
    // faDigits ends with the language at fa, and detailLineSeparator, which follows it, expects
    // the en separator before it calls use(). Without this reset the outcome would depend on the
    // order of the tests.
    use(QStringLiteral("en"));
}

void TestFormats::faDigits() {
    // faDigits() converts whatever the language is: en is in force here. Only the faDigitsIfFa()
    // variant below looks at the language.
    QCOMPARE(Formats::faDigits(QStringLiteral("a0123456789b")), QStringLiteral("a۰۱۲۳۴۵۶۷۸۹b"));
    // Only ASCII digits are mapped. The Arabic-Indic three stays as it is, unlike in
    // latinDigits(), which converts both scripts.
    QCOMPARE(Formats::faDigits(QStringLiteral("٣ and ۳")), QStringLiteral("٣ and ۳"));
    QCOMPARE(Formats::faDigitsIfFa(QStringLiteral("12")), QStringLiteral("12"));
    use(QStringLiteral("fa"));
    QVERIFY(Formats::isFa());
    QCOMPARE(Formats::faDigitsIfFa(QStringLiteral("12")), QStringLiteral("۱۲"));
}

// A middle dot between Persian digits reads as a zero; Persian lines take a bullet and the
// right-to-left paragraph direction even when they hold no letter.
void TestFormats::detailLineSeparator() {
    // In en the separator is a middle dot with a space on each side, and directed() returns its
    // text unchanged.
    QCOMPARE(Formats::dot(), QStringLiteral(" · "));
    QCOMPARE(Formats::directed(QStringLiteral("×1 · 8")), QStringLiteral("×1 · 8"));
    use(QStringLiteral("fa"));
    QVERIFY(!Formats::dot().contains(QChar(0x00B7)));
    const QString letterless = QStringLiteral("×۱، ۸");
    // Persian digits, the multiplication sign and the Arabic comma are not strong characters in
    // the bidirectional algorithm, so the bare text has no right-to-left direction until
    // directed() gives it one.
    QVERIFY(!letterless.isRightToLeft());
    QVERIFY(Formats::directed(letterless).isRightToLeft());
    // A second pass adds no second mark, so a line that was already directed may go through again.
    QCOMPARE(Formats::directed(Formats::directed(letterless)), Formats::directed(letterless));

    // A line that starts with a Latin name still reads right to left, and the mark in the
    // separator keeps the date's digits out of the name's run.
    const QString named = Formats::join({QStringLiteral("Omid Karimi"), QStringLiteral("۱۳ خرداد")});
    QVERIFY(named.isRightToLeft());
    // One U+200F opens the line and another stands between the Latin name and the Arabic comma.
    // The date gets no mark of its own.
    QCOMPARE(named, QStringLiteral("\u200FOmid Karimi\u200F، ۱۳ خرداد"));
    // In fa a code is enclosed in U+200E marks, which keep its two digit groups in left-to-right
    // order inside a right-to-left line. Its digits stay Latin.
    QCOMPARE(Formats::code(QStringLiteral("1405-005")), QStringLiteral("\u200E1405-005\u200E"));
    // An empty code stays empty instead of becoming two invisible marks, so the result still tests
    // as empty.
    QCOMPARE(Formats::code(QString()), QString());
    use(QStringLiteral("en"));
    QCOMPARE(Formats::join({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a · b"));
    QCOMPARE(Formats::code(QStringLiteral("1405-005")), QStringLiteral("1405-005"));
}

void TestFormats::number_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    // number() does not group digits in any of these rows; grouping is left to money(). In fa only
    // the digits change, and a minus sign stays in front as typed in ASCII.
    QTest::newRow("fa") << "fa" << qint64(1250000) << QStringLiteral("۱۲۵۰۰۰۰");
    QTest::newRow("fa negative") << "fa" << qint64(-5) << QStringLiteral("-۵");
    QTest::newRow("en") << "en" << qint64(1250000) << QStringLiteral("1250000");
    QTest::newRow("fr") << "fr" << qint64(0) << QStringLiteral("0");
}

void TestFormats::number() {
    QFETCH(QString, lang);
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    use(lang);
    QCOMPARE(Formats::number(n), expected);
}

void TestFormats::money_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("expected");
    // The comma comes from the pinned locale, not from the language, so tr and fr show it too. The
    // language decides only the script of the digits.
    QTest::newRow("fa") << "fa" << qint64(1250000) << QStringLiteral("۱,۲۵۰,۰۰۰");
    QTest::newRow("en") << "en" << qint64(1250000) << QStringLiteral("1,250,000");
    QTest::newRow("tr") << "tr" << qint64(1250000) << QStringLiteral("1,250,000");
    QTest::newRow("fr") << "fr" << qint64(1250000) << QStringLiteral("1,250,000");
    QTest::newRow("zero") << "en" << qint64(0) << QStringLiteral("0");
    QTest::newRow("three digits") << "en" << qint64(999) << QStringLiteral("999");
    QTest::newRow("four digits") << "en" << qint64(1000) << QStringLiteral("1,000");
    QTest::newRow("negative") << "en" << qint64(-1250000) << QStringLiteral("-1,250,000");
    QTest::newRow("fa negative") << "fa" << qint64(-1000) << QStringLiteral("-۱,۰۰۰");
    // Guards the group count against the sign: "-100000" is seven characters long, and counting
    // the minus as a digit would give "-,100,000".
    QTest::newRow("negative six digits") << "en" << qint64(-100000) << QStringLiteral("-100,000");
    QTest::newRow("largest") << "en" << std::numeric_limits<qint64>::max()
                             << QStringLiteral("9,223,372,036,854,775,807");
    // The magnitude of this value is one more than the largest qint64, so code that negates the
    // amount before formatting it would overflow here.
    QTest::newRow("smallest") << "en" << std::numeric_limits<qint64>::min()
                              << QStringLiteral("-9,223,372,036,854,775,808");
}

void TestFormats::money() {
    QFETCH(QString, lang);
    QFETCH(qint64, amount);
    QFETCH(QString, expected);
    use(lang);
    QCOMPARE(Formats::money(amount), expected);
}

void TestFormats::moneyFollowsNumberLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");
    // The locale chooses the separator and the language chooses the digits: German gives a dot in
    // both rows, with Latin digits under en and Persian ones under fa.
    QTest::newRow("German system, en")
        << QLocale(QLocale::German, QLocale::Germany) << "en" << QStringLiteral("1.250.000");
    QTest::newRow("German system, fa")
        << QLocale(QLocale::German, QLocale::Germany) << "fa" << QStringLiteral("۱.۲۵۰.۰۰۰");
    // The Persian locale brings its own digits along with its own separator, so Persian digits
    // appear although the language is en.
    QTest::newRow("Persian system, en")
        << QLocale(QLocale::Persian, QLocale::Iran) << "en" << QStringLiteral("۱٬۲۵۰٬۰۰۰");
}

void TestFormats::moneyFollowsNumberLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    use(lang);
    Formats::setNumberLocale(locale);
    const QString text = Formats::money(1250000);
    // The pin goes back before the comparison because a failing QCOMPARE returns from the function
    // at once. init() resets only the language, so a later test would otherwise run with this
    // row's locale.
    Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(text, expected);
}

void TestFormats::percent_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    // The argument is already a whole percentage, so 45 means 45% and not a fraction, and values
    // above 100 are not capped. Persian uses its own percent sign.
    QTest::newRow("fa") << "fa" << qint64(45) << QStringLiteral("۴۵٪");
    QTest::newRow("en") << "en" << qint64(45) << QStringLiteral("45%");
    QTest::newRow("en over 100") << "en" << qint64(120) << QStringLiteral("120%");
    QTest::newRow("fr") << "fr" << qint64(0) << QStringLiteral("0%");
}

void TestFormats::percent() {
    QFETCH(QString, lang);
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    use(lang);
    QCOMPARE(Formats::percent(n), expected);
}

void TestFormats::date_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("brief");
    // This day is 1 Farvardin 1404, the Jalali new year. The day before is 30 Esfand 1403, a date
    // that exists only in a leap year, so the first two rows cover both sides of the year
    // boundary.
    const QDate nowruz(2025, 3, 21);
    QTest::newRow("fa nowruz") << "fa" << nowruz << QStringLiteral("۱ فروردین ۱۴۰۴")
                               << QStringLiteral("۱ فروردین");
    QTest::newRow("fa leap day") << "fa" << QDate(2025, 3, 20) << QStringLiteral("۳۰ اسفند ۱۴۰۳")
                                 << QStringLiteral("۳۰ اسفند");
    // Six months of 31 days and three of 30 make 276 days, which lead from 21 March to 22
    // December, the first day of the tenth month.
    QTest::newRow("fa autumn") << "fa" << QDate(2025, 12, 22) << QStringLiteral("۱ دی ۱۴۰۴")
                               << QStringLiteral("۱ دی");
    QTest::newRow("en") << "en" << nowruz << QStringLiteral("Mar 21, 2025")
                        << QStringLiteral("Mar 21");
    // The day has no leading zero. The en form puts the month first and a comma before the year,
    // while tr and fr start with the day.
    QTest::newRow("en two digits")
        << "en" << QDate(2024, 12, 3) << QStringLiteral("Dec 3, 2024") << QStringLiteral("Dec 3");
    QTest::newRow("tr") << "tr" << nowruz << QStringLiteral("21 Mar 2025")
                        << QStringLiteral("21 Mar");
    QTest::newRow("tr August") << "tr" << QDate(2025, 8, 30) << QStringLiteral("30 Ağu 2025")
                               << QStringLiteral("30 Ağu");
    // French abbreviations keep their own form: "mars" is written whole, "févr." ends in a dot.
    QTest::newRow("fr") << "fr" << nowruz << QStringLiteral("21 mars 2025")
                        << QStringLiteral("21 mars");
    QTest::newRow("fr February") << "fr" << QDate(2025, 2, 3) << QStringLiteral("3 févr. 2025")
                                 << QStringLiteral("3 févr.");
}

void TestFormats::date() {
    QFETCH(QString, lang);
    QFETCH(QDate, day);
    QFETCH(QString, full);
    QFETCH(QString, brief);
    use(lang);
    QCOMPARE(Formats::date(day), full);
    QCOMPARE(Formats::shortDate(day), brief);
    // Late in the evening is still the same local day.
    const QDateTime evening(day, QTime(23, 59));
    // A QDateTime built from a date and a time is local. Taking its day in UTC would move 23:59
    // into the next day west of Greenwich.
    QCOMPARE(Formats::date(evening), full);
    QCOMPARE(Formats::shortDate(evening), brief);
}

void TestFormats::dateOfNone() {
    // Default-constructed dates are invalid, and each language shows them as a dash, so a caller
    // can pass an unset date without checking it first.
    for (const char* lang : {"fa", "en", "tr", "fr"}) {
        use(QString::fromLatin1(lang));
        QCOMPARE(Formats::date(QDate()), QStringLiteral("—"));
        QCOMPARE(Formats::date(QDateTime()), QStringLiteral("—"));
        QCOMPARE(Formats::shortDate(QDate()), QStringLiteral("—"));
        QCOMPARE(Formats::shortDate(QDateTime()), QStringLiteral("—"));
        QCOMPARE(Formats::time(QDateTime()), QStringLiteral("—"));
    }
    // Beyond the Jalali calendar's years a Persian date is not made up.
    use(QStringLiteral("fa"));
    QCOMPARE(Formats::date(QDate(4000, 1, 1)), QStringLiteral("—"));
    use(QStringLiteral("en"));
    // The limit belongs to the Jalali conversion alone: the same day prints normally in a language
    // that uses the Gregorian calendar.
    QCOMPARE(Formats::date(QDate(4000, 1, 1)), QStringLiteral("Jan 1, 4000"));
}

void TestFormats::monthName_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("jalali");
    QTest::addColumn<QString>("expected");
    // The flag picks the calendar and the language picks the spelling: Jalali names are in Persian
    // script under fa and in Latin letters under the other languages.
    QTest::newRow("fa Farvardin") << "fa" << 1 << true << QStringLiteral("فروردین");
    QTest::newRow("fa Ordibehesht") << "fa" << 2 << true << QStringLiteral("اردیبهشت");
    QTest::newRow("fa Esfand") << "fa" << 12 << true << QStringLiteral("اسفند");
    QTest::newRow("en Esfand") << "en" << 12 << true << QStringLiteral("Esfand");
    QTest::newRow("fr Mordad") << "fr" << 5 << true << QStringLiteral("Mordad");
    QTest::newRow("tr Dey") << "tr" << 10 << true << QStringLiteral("Dey");
    QTest::newRow("en Jan") << "en" << 1 << false << QStringLiteral("Jan");
    // There are no Persian spellings for Gregorian months here; fa gives the English abbreviation.
    QTest::newRow("fa Gregorian is English") << "fa" << 9 << false << QStringLiteral("Sep");
    QTest::newRow("tr Şub") << "tr" << 2 << false << QStringLiteral("Şub");
    QTest::newRow("fr août") << "fr" << 8 << false << QStringLiteral("août");
    QTest::newRow("fr déc.") << "fr" << 12 << false << QStringLiteral("déc.");
    // Months count from 1. A number outside 1 to 12 gives an empty string in either calendar.
    QTest::newRow("month 0") << "fa" << 0 << true << QString();
    QTest::newRow("month 13") << "en" << 13 << false << QString();
}

void TestFormats::monthName() {
    QFETCH(QString, lang);
    QFETCH(int, month);
    QFETCH(bool, jalali);
    QFETCH(QString, expected);
    use(lang);
    QCOMPARE(Formats::monthName(month, jalali), expected);
}

void TestFormats::duration_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("hours");  // empty under one hour
    QTest::addColumn<QString>("minutes");
    // Leftover seconds are dropped, not rounded: 3599 s is 59 minutes and 59 s is 0 minutes. The
    // hour part appears from 3600 s on, and the minutes are then shown even when they are 0.
    QTest::newRow("en 3599") << "en" << qint64(3599) << QString() << QStringLiteral("59");
    QTest::newRow("en 3600") << "en" << qint64(3600) << QStringLiteral("1") << QStringLiteral("0");
    QTest::newRow("en 0") << "en" << qint64(0) << QString() << QStringLiteral("0");
    QTest::newRow("en 59 s") << "en" << qint64(59) << QString() << QStringLiteral("0");
    // 90061 s is 25 × 3600 + 60 + 1, so 25 hours and 1 minute. Hours are not carried over into
    // days.
    QTest::newRow("en 90061") << "en" << qint64(90061) << QStringLiteral("25")
                              << QStringLiteral("1");
    QTest::newRow("fa 3599") << "fa" << qint64(3599) << QString() << QStringLiteral("۵۹");
    QTest::newRow("fa 3600") << "fa" << qint64(3600) << QStringLiteral("۱") << QStringLiteral("۰");
    QTest::newRow("tr 5400") << "tr" << qint64(5400) << QStringLiteral("1") << QStringLiteral("30");
}

void TestFormats::duration() {
    QFETCH(QString, lang);
    QFETCH(qint64, seconds);
    QFETCH(QString, hours);
    QFETCH(QString, minutes);
    use(lang);
    // The unit labels come from the translations of the current language, so use(lang) has to run
    // before this. The test therefore checks the numbers and the layout, not the wording of the
    // labels.
    const QString m = minutes + tr_(QStringLiteral("common.minute_short"));
    const QString expected =
        hours.isEmpty() ? m : hours + tr_(QStringLiteral("common.hour_short")) + u' ' + m;
    QCOMPARE(Formats::duration(seconds), expected);
}

void TestFormats::clock_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("expected");
    // Each part is padded to two digits, and the hours may grow beyond that: 360000 s gives
    // "100:00:00".
    QTest::newRow("en 90061") << "en" << qint64(90061) << QStringLiteral("25:01:01");
    QTest::newRow("fa 90061") << "fa" << qint64(90061) << QStringLiteral("۲۵:۰۱:۰۱");
    QTest::newRow("zero") << "en" << qint64(0) << QStringLiteral("00:00:00");
    QTest::newRow("59 s") << "fr" << qint64(59) << QStringLiteral("00:00:59");
    QTest::newRow("100 h") << "en" << qint64(360000) << QStringLiteral("100:00:00");
    // The sign is written once, in front of the split magnitude: 90 s is 1 minute and 30 seconds.
    // Splitting the negative number itself would put a sign on more than one part.
    QTest::newRow("negative keeps its sign") << "en" << qint64(-90) << QStringLiteral("-00:01:30");
}

void TestFormats::clock() {
    QFETCH(QString, lang);
    QFETCH(qint64, seconds);
    QFETCH(QString, expected);
    use(lang);
    QCOMPARE(Formats::clock(seconds), expected);
}

void TestFormats::time_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en morning") << "en" << QDateTime(QDate(2025, 3, 21), QTime(9, 5))
                                << QStringLiteral("09:05");
    QTest::newRow("fa morning") << "fa" << QDateTime(QDate(2025, 3, 21), QTime(9, 5))
                                << QStringLiteral("۰۹:۰۵");
    // 23:59:59 stays 23:59; rounding up would show midnight of the next day.
    QTest::newRow("evening, seconds dropped")
        << "tr" << QDateTime(QDate(2025, 3, 21), QTime(23, 59, 59)) << QStringLiteral("23:59");
    QTest::newRow("midnight") << "en" << QDateTime(QDate(2025, 3, 21), QTime(0, 0))
                              << QStringLiteral("00:00");
}

void TestFormats::time() {
    QFETCH(QString, lang);
    QFETCH(QDateTime, at);
    QFETCH(QString, expected);
    use(lang);
    QCOMPARE(Formats::time(at), expected);
    // The same instant given in UTC is shown in local time.
    QCOMPARE(Formats::time(at.toUTC()), expected);
}

void TestFormats::latinDigits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Persian") << QStringLiteral("۰۱۲۳۴۵۶۷۸۹") << QStringLiteral("0123456789");
    QTest::newRow("Arabic-Indic") << QStringLiteral("٠١٢٣٤٥٦٧٨٩") << QStringLiteral("0123456789");
    // Only digits are replaced. The Persian thousands separator between them and the surrounding
    // letters stay in place.
    QTest::newRow("mixed with text")
        << QStringLiteral("قیمت: ۱٬۲۵۰ و ٣ abc 7") << QStringLiteral("قیمت: 1٬250 و 3 abc 7");
    // The emoji and the double-struck zero each take two UTF-16 units and must come through whole.
    // The zero is a decimal digit in Unicode, yet it is not converted.
    QTest::newRow("outside the basic plane") << QStringLiteral("😀۱𝟘") << QStringLiteral("😀1𝟘");
    QTest::newRow("empty") << QString() << QString();
}

void TestFormats::latinDigits() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The leading :: is needed because, inside the class, the bare name finds the test slot, which
    // takes no arguments. digitsOnly() below has the same clash.
    QCOMPARE(::latinDigits(text), expected);
}

void TestFormats::digitsOnly() {
    QCOMPARE(::digitsOnly(QStringLiteral("+98 (912) ۳۴۵-٦٧٨٩")), QStringLiteral("989123456789"));
    // The double-struck zero is dropped here, not turned into 0, so what remains holds plain
    // digits only.
    QCOMPARE(::digitsOnly(QStringLiteral("😀𝟘abc")), QString());
    QCOMPARE(::digitsOnly(QString()), QString());
}

void TestFormats::mobile_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<bool>("valid");
    // The normalized form is 09 followed by nine digits. A country prefix, with +, with 00 or
    // bare, is replaced by that leading 0.
    QTest::newRow("+98 with spaces")
        << QStringLiteral("+98 912 345 6789") << QStringLiteral("09123456789") << true;
    QTest::newRow("Persian digits, leading zero")
        << QStringLiteral("۰۹۱۲۳۴۵۶۷۸۹") << QStringLiteral("09123456789") << true;
    QTest::newRow("Arabic-Indic digits")
        << QStringLiteral("٠٩١٢٣٤٥٦٧٨٩") << QStringLiteral("09123456789") << true;
    QTest::newRow("0098") << QStringLiteral("0098 912 345 6789") << QStringLiteral("09123456789")
                          << true;
    QTest::newRow("98 without plus")
        << QStringLiteral("989123456789") << QStringLiteral("09123456789") << true;
    QTest::newRow("ten digits") << QStringLiteral("912-345-6789") << QStringLiteral("09123456789")
                                << true;
    QTest::newRow("nine digits stay")
        << QStringLiteral("912345678") << QStringLiteral("912345678") << false;
    // A bare 98 counts as the country prefix when ten digits follow it, as in the twelve-digit row
    // above. Here only nine follow, so the text is left alone.
    QTest::newRow("98 with eleven digits stays")
        << QStringLiteral("98912345678") << QStringLiteral("98912345678") << false;
    // 0098 is replaced even when too few digits follow, so this gives 0912345, which then fails
    // validation.
    QTest::newRow("0098 too short")
        << QStringLiteral("0098912345") << QStringLiteral("0912345") << false;
    // Eleven digits are not enough to be valid; the number must also start with 09.
    QTest::newRow("landline") << QStringLiteral("021-12345678") << QStringLiteral("02112345678")
                              << false;
    QTest::newRow("too long") << QStringLiteral("091234567890") << QStringLiteral("091234567890")
                              << false;
    QTest::newRow("empty") << QString() << QString() << false;
}

void TestFormats::mobile() {
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QFETCH(bool, valid);
    QCOMPARE(normalizeMobile(text), normalized);
    // Validation receives the raw text, not the normalized one, so it has to accept spaces,
    // prefixes and Persian digits itself.
    QCOMPARE(isValidMobile(text), valid);
}

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
