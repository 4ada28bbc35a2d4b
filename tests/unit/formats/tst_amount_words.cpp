/*
 * Tests how amounts are written out in words in Persian, English, Turkish and French. One
 * data-driven test passes language and amount to AmountWords::spell and compares the whole string,
 * so spaces and joining words count too. Another covers amounts outside the limit and a language
 * that falls back to English.
 */
#include <QtTest>

#include "utils/amount_words.h"

class TestAmountWords : public QObject {
    Q_OBJECT

private slots:
    void spells_data();
    void spells();
    void beyondTheLimitGivesNothing();
};

void TestAmountWords::spells_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QString>("words");

    // The words need fromUtf8, as fromLatin1 would garble the Persian, Turkish and French letters.
    // Language and amount form the row name that a failure reports.
    const auto row = [](const char* lang, qint64 amount, const char* words) {
        QTest::addRow("%s %lld", lang, static_cast<long long>(amount))
            << QString::fromLatin1(lang) << amount << QString::fromUtf8(words);
    };
    row("fa", 0, "صفر");
    row("fa", 7, "هفت");
    row("fa", 15, "پانزده");
    row("fa", 21, "بیست و یک");
    row("fa", 100, "یکصد");
    row("fa", 250, "دویست و پنجاه");
    row("fa", 1'000, "یک هزار");
    row("fa", 12'500, "دوازده هزار و پانصد");
    row("fa", 1'000'000, "یک میلیون");
    row("fa", 1'000'000'001, "یک میلیارد و یک");
    row("fa", 2'350'000, "دو میلیون و سیصد و پنجاه هزار");
    row("fa", 1'001'000, "یک میلیون و یک هزار");
    row("fa", 999'999'999'999'999, "نهصد و نود و نه تریلیون و نهصد و نود و نه میلیارد و "
                                   "نهصد و نود و نه میلیون و نهصد و نود و نه هزار و نهصد و نود و نه");
    row("fa", 1'000'000'000'000'000, "یک هزار تریلیون");
    row("fa", -40, "منفی چهل");

    row("en", 0, "zero");
    row("en", 13, "thirteen");
    row("en", 45, "forty-five");
    row("en", 100, "one hundred");
    row("en", 101, "one hundred one");
    row("en", 1'000'000, "one million");
    row("en", 1'000'000'001, "one billion one");
    row("en", 12'345'678, "twelve million three hundred forty-five thousand six hundred seventy-eight");
    row("en", 1'000'000'000'000'000, "one quadrillion");

    row("tr", 100, "yüz");
    // "bir" is dropped before "bin" only when the thousands group is exactly 1, so 101,001 keeps
    // it.
    row("tr", 1'000, "bin");
    row("tr", 1'200, "bin iki yüz");
    row("tr", 2'000, "iki bin");
    row("tr", 1'000'000, "bir milyon");
    row("tr", 101'001, "yüz bir bin bir");

    row("fr", 21, "vingt et un");
    row("fr", 71, "soixante et onze");
    // The plural s stays at the end of the number and before "millions" but goes before another
    // numeral or "mille": 200,000 is "deux cent mille", 200,000,000 "deux cents millions".
    row("fr", 80, "quatre-vingts");
    row("fr", 81, "quatre-vingt-un");
    row("fr", 99, "quatre-vingt-dix-neuf");
    row("fr", 200, "deux cents");
    row("fr", 201, "deux cent un");
    row("fr", 1'000, "mille");
    row("fr", 80'000, "quatre-vingt mille");
    row("fr", 200'000, "deux cent mille");
    row("fr", 1'000'000, "un million");
    row("fr", 200'000'000, "deux cents millions");
    row("fr", 2'000'000'001, "deux milliards un");
}

void TestAmountWords::spells() {
    QFETCH(QString, language);
    QFETCH(qint64, amount);
    QFETCH(QString, words);
    QCOMPARE(AmountWords::spell(amount, language), words);
}

void TestAmountWords::beyondTheLimitGivesNothing() {
    QVERIFY(AmountWords::spell(AmountWords::kLimit + 1, "fa").isEmpty());
    // The lowest qint64 has no positive counterpart, so it must be turned away without negating
    // it.
    QVERIFY(AmountWords::spell(std::numeric_limits<qint64>::min(), "en").isEmpty());
    QCOMPARE(AmountWords::spell(5, "de"), QStringLiteral("five"));
}

QTEST_APPLESS_MAIN(TestAmountWords)
#include "tst_amount_words.moc"
