/*
 * Checks how amount and whole-number fields rewrite their text and caret after an edit, and how a
 * font size is chosen so that a line fits its width. edit() takes the old text, the new text and
 * the caret, and returns a TextEdit with the corrected pair; the typing tests feed that result
 * into the next keystroke. MoneyInputFormatter::of() reads the shared language and number locale,
 * while most other tests pass the separator and digit script directly. The language is not reset
 * between tests, so a test that depends on it sets it itself.
 */
#include "utils/fit_line.h"
#include "utils/formats.h"
#include "utils/input_formatters.h"
#include "utils/localization.h"

#include <QtTest>

// The amount and whole-number field rules, driven as a text field would drive them: the
// previous text, the text after the keystroke or paste, and the caret after it.
class TestInputFormatters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void digitsOf_data();
    void digitsOf();
    void parse_data();
    void parse();
    void initialFor();
    void group();
    void ofFollowsLanguageAndLocale();

    void moneyEdit_data();
    void moneyEdit();
    void typingInPersian();
    void typingZeroInEmptyField();
    void deletingThenTypingBeforeZeros();

    void intEdit_data();
    void intEdit();

    void fitLine_data();
    void fitLine();
    void fitLineBaseSize();
};

namespace {
// Must be called before of() or initialFor(), which read the language; the choice then remains for
// the tests that follow.
void use(const QString& lang) {
    Localization::instance().setLanguage(lang);
}

// Types one character at the caret, as a text field does, and applies the formatter.
TextEdit type(const MoneyInputFormatter& f, const TextEdit& field, QChar key) {
    QString next = field.text;
    next.insert(field.caret, key);
    // The formatter expects the caret as it stands after the keystroke, hence one past the
    // inserted key, together with the text from before it.
    return f.edit(field.text, next, field.caret + 1);
}
}  // namespace

void TestInputFormatters::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // of() and initialFor() take their separator from this locale, so the pin makes them group
    // with a comma on any machine.
    Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestInputFormatters::cleanupTestCase() {
    Formats::setNumberLocale(std::nullopt);
}

void TestInputFormatters::digitsOf_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepZeros");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grouped") << QStringLiteral("1,250,000") << false << QStringLiteral("1250000");
    QTest::newRow("Persian") << QStringLiteral("۱٬۲۵۰") << false << QStringLiteral("1250");
    QTest::newRow("Arabic-Indic") << QStringLiteral("٠٠٤٢") << false << QStringLiteral("42");
    QTest::newRow("keep zeros") << QStringLiteral("٠٠٤٢") << true << QStringLiteral("0042");
    // Zeros alone count as leading zeros, so the result is empty and not "0".
    QTest::newRow("only zeros") << QStringLiteral("000") << false << QString();
    // Runs of digits are joined across the gap between them, so a space works as a thousands
    // separator.
    QTest::newRow("text around") << QStringLiteral("about 12 500 toman") << false
                                 << QStringLiteral("12500");
    QTest::newRow("20 digits keep 15")
        << QStringLiteral("12345678901234567890") << false << QStringLiteral("123456789012345");
    // Leading zeros go before the limit of 15 is applied: 20 characters lose two zeros, and the
    // first 15 of the remaining 18 are kept.
    QTest::newRow("zeros do not count")
        << QStringLiteral("00123456789012345678") << false << QStringLiteral("123456789012345");
    // With keepZeros the two zeros use up part of the limit, leaving room for 13 more digits.
    QTest::newRow("kept zeros count")
        << QStringLiteral("00123456789012345678") << true << QStringLiteral("001234567890123");
    QTest::newRow("empty") << QString() << false << QString();
}

void TestInputFormatters::digitsOf() {
    QFETCH(QString, text);
    QFETCH(bool, keepZeros);
    QFETCH(QString, expected);
    QCOMPARE(MoneyInputFormatter::digitsOf(text, keepZeros), expected);
}

void TestInputFormatters::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    // Empty text and text without digits both read as 0, so the value alone cannot tell an empty
    // field from a zero.
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("no digits") << QStringLiteral("abc") << qint64(0);
    QTest::newRow("grouped") << QStringLiteral("1,250,000") << qint64(1250000);
    QTest::newRow("Persian grouped") << QStringLiteral("۱,۲۵۰,۰۰۰") << qint64(1250000);
    // The text holds eighteen nines and the digit limit keeps fifteen. Fifteen digits stay well
    // inside qint64, so long input is shortened and does not overflow.
    QTest::newRow("15 nines") << QStringLiteral("999,999,999,999,999,999")
                              << qint64(999999999999999);
    QTest::newRow("minus is not a digit") << QStringLiteral("-500") << qint64(500);
}

void TestInputFormatters::parse() {
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(MoneyInputFormatter::parse(text), value);
}

void TestInputFormatters::initialFor() {
    use(QStringLiteral("en"));
    QCOMPARE(MoneyInputFormatter::initialFor(1250000), QStringLiteral("1,250,000"));
    // Zero starts as an empty field, which parse() reads back as 0. A negative amount starts empty
    // as well, so its value is not carried into the field.
    QCOMPARE(MoneyInputFormatter::initialFor(0), QString());
    QCOMPARE(MoneyInputFormatter::initialFor(-5), QString());
    use(QStringLiteral("fa"));
    QCOMPARE(MoneyInputFormatter::initialFor(1250000), QStringLiteral("۱,۲۵۰,۰۰۰"));
    QCOMPARE(MoneyInputFormatter::initialFor(0), QString());
}

void TestInputFormatters::group() {
    const MoneyInputFormatter latin(QStringLiteral(","), false);
    const MoneyInputFormatter persian(QStringLiteral(","), true);
    QCOMPARE(latin.group(QStringLiteral("1250000")), QStringLiteral("1,250,000"));
    QCOMPARE(latin.group(QStringLiteral("125")), QStringLiteral("125"));
    // group() only places separators, counting from the right. Dropping leading zeros is the work
    // of digitsOf().
    QCOMPARE(latin.group(QStringLiteral("0012")), QStringLiteral("0,012"));
    QCOMPARE(latin.group(QString()), QString());
    QCOMPARE(persian.group(QStringLiteral("1234")), QStringLiteral("۱,۲۳۴"));
    QCOMPARE(MoneyInputFormatter(QStringLiteral("."), false).group(QStringLiteral("1234567")),
             QStringLiteral("1.234.567"));
}

void TestInputFormatters::ofFollowsLanguageAndLocale() {
    use(QStringLiteral("en"));
    MoneyInputFormatter f = MoneyInputFormatter::of();
    QCOMPARE(f.separator(), QStringLiteral(","));
    QVERIFY(!f.persian());
    use(QStringLiteral("fa"));
    f = MoneyInputFormatter::of();
    QCOMPARE(f.separator(), QStringLiteral(","));
    QVERIFY(f.persian());

    use(QStringLiteral("en"));
    Formats::setNumberLocale(QLocale(QLocale::German, QLocale::Germany));
    f = MoneyInputFormatter::of();
    // The pin returns before the checks because a failing QCOMPARE leaves the function. The dot
    // expected afterwards also shows that a formatter keeps the separator it was made with.
    Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(f.separator(), QStringLiteral("."));
    QVERIFY(!f.persian());
}

void TestInputFormatters::moneyEdit_data() {
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedCaret");
    // The caret keeps its place by the number of digits in front of it, not by character position:
    // four digits precede it here, and in "1,234" the fourth ends at 5.
    QTest::newRow("fourth digit groups") << "123"
                                         << "1234" << 4 << "1,234" << 5;
    QTest::newRow("digit typed in the middle") << "1,234"
                                               << "15,234" << 2 << "15,234" << 2;
    QTest::newRow("digit typed at the front") << "1,234"
                                              << "91,234" << 1 << "91,234" << 1;
    // When the caret's last digit is followed by a separator, the caret stops in front of that
    // separator, here at 2 and not 3.
    QTest::newRow("insert before a separator regroups") << "1,234"
                                                        << "12,234" << 2 << "12,234" << 2;
    // Three digits precede the caret. The regrouped text gains a comma after the 1, so the third
    // digit now ends at 4.
    QTest::newRow("insert moves the caret over a new separator")
        << "123,456"
        << "1293,456" << 3 << "1,293,456" << 4;
    QTest::newRow("backspace a digit") << "1,234"
                                       << "1,34" << 2 << "134" << 1;
    // The digits have not changed, so the same grouping comes back. The caret lands before the
    // comma, and the next backspace takes the 1.
    QTest::newRow("backspace the separator puts it back") << "1,234"
                                                          << "1234" << 1 << "1,234" << 1;
    QTest::newRow("delete the last digit") << "5"
                                           << "" << 0 << "" << 0;
    QTest::newRow("select all and delete") << "1,234,567"
                                           << "" << 0 << "" << 0;
    // Fifteen digits with four commas make 19 characters, and a caret beyond the cut moves to that
    // end.
    QTest::newRow("paste 20 digits keeps 15")
        << ""
        << "12345678901234567890" << 20 << "123,456,789,012,345" << 19;
    QTest::newRow("a 16th digit is refused")
        << "123,456,789,012,345"
        << "123,456,789,012,3456" << 20 << "123,456,789,012,345" << 19;
    QTest::newRow("paste with text and Persian digits")
        << "" << QStringLiteral("مبلغ ۱۲٬۵۰۰ تومان") << 17 << "12,500" << 6;
    QTest::newRow("paste into the middle") << "1,000"
                                           << "1,999000" << 5 << "1,999,000" << 5;
    // A negative caret means that the position is unknown.
    QTest::newRow("no caret goes to the end") << "123"
                                              << "1234" << -1 << "1,234" << 5;
    // The only digit before the caret was the dropped zero, so the caret goes to 0.
    QTest::newRow("leading zero typed before digits is dropped") << "5"
                                                                 << "05" << 1 << "5" << 0;
    QTest::newRow("letters only") << ""
                                  << "abc" << 3 << "" << 0;
}

void TestInputFormatters::moneyEdit() {
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(int, caret);
    QFETCH(QString, text);
    QFETCH(int, expectedCaret);
    const MoneyInputFormatter f(QStringLiteral(","), false);
    const TextEdit out = f.edit(oldText, newText, caret);
    QCOMPARE(out.text, text);
    QCOMPARE(out.caret, expectedCaret);
}

void TestInputFormatters::typingInPersian() {
    use(QStringLiteral("fa"));
    const MoneyInputFormatter f = MoneyInputFormatter::of();
    TextEdit field;
    // Each key goes into the text and caret returned for the previous one, so the comma that
    // appears with the fourth digit is already there for the next.
    for (const QChar key : QStringLiteral("۱۲۳۴")) field = type(f, field, key);
    QCOMPARE(field.text, QStringLiteral("۱,۲۳۴"));
    QCOMPARE(field.caret, 5);
    // Latin digits typed into the Persian field come out Persian.
    field = type(f, field, u'5');
    QCOMPARE(field.text, QStringLiteral("۱۲,۳۴۵"));
    QCOMPARE(field.caret, 6);
}

void TestInputFormatters::typingZeroInEmptyField() {
    const MoneyInputFormatter f(QStringLiteral(","), false);
    TextEdit field = type(f, {}, u'0');
    // A zero typed into an empty field is dropped as a leading zero, so repeated zeros leave it
    // empty and the 7 stands alone.
    QCOMPARE(field, (TextEdit{QString(), 0}));
    field = type(f, field, u'0');
    QCOMPARE(field, (TextEdit{QString(), 0}));
    field = type(f, field, u'7');
    QCOMPARE(field, (TextEdit{QStringLiteral("7"), 1}));
}

// Deleting the 1 of 1,000 leaves 000 for the moment; the next digit typed clears the zeros
// in front of it and the caret stays just after that digit.
void TestInputFormatters::deletingThenTypingBeforeZeros() {
    const MoneyInputFormatter f(QStringLiteral(","), false);
    TextEdit field = f.edit(QStringLiteral("1,000"), QStringLiteral(",000"), 0);
    // Zeros left by a deletion are kept, though typed leading zeros are dropped. Otherwise
    // deleting the 1 in order to replace it would empty the field.
    QCOMPARE(field, (TextEdit{QStringLiteral("000"), 0}));
    field = type(f, field, u'5');
    // The 5 goes in front of the zeros, which are now ordinary digits of 5000 and stay.
    QCOMPARE(field, (TextEdit{QStringLiteral("5,000"), 1}));

    field = f.edit(QStringLiteral("1,000"), QStringLiteral(",000"), 0);
    field.caret = 3;  // the user moves to the end and types there
    field = type(f, field, u'5');
    // Typed at the end, the 5 makes 0005. The three zeros are now leading and go, and the caret
    // moves from 4 to 1.
    QCOMPARE(field, (TextEdit{QStringLiteral("5"), 1}));
}

void TestInputFormatters::intEdit_data() {
    QTest::addColumn<int>("maxDigits");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedCaret");
    // A limit of 0 means no limit on the number of digits.
    QTest::newRow("digits accepted as typed") << 0 << "123" << 2 << "123" << 2;
    QTest::newRow("letter dropped") << 0 << "12a" << 3 << "12" << 2;
    // The caret again follows the digits before it: of "1a" only the 1 remains, so 2 becomes 1.
    QTest::newRow("letter in the middle") << 0 << "1a23" << 2 << "123" << 1;
    QTest::newRow("Persian digits become Latin") << 0 << QStringLiteral("۱۲") << 2 << "12" << 2;
    QTest::newRow("limit cuts") << 4 << "12345" << 5 << "1234" << 4;
    // The cut is made at the end, so a 9 typed in the middle of a full field pushes out the last
    // digit and the caret stays after the 9.
    QTest::newRow("limit keeps caret in place") << 4 << "19234" << 2 << "1923" << 2;
    QTest::newRow("within the limit") << 4 << "1234" << 4 << "1234" << 4;
    QTest::newRow("minus dropped") << 0 << "-5" << 2 << "5" << 1;
    QTest::newRow("empty") << 3 << "" << 0 << "" << 0;
}

void TestInputFormatters::intEdit() {
    QFETCH(int, maxDigits);
    QFETCH(QString, newText);
    QFETCH(int, caret);
    QFETCH(QString, text);
    QFETCH(int, expectedCaret);
    // The old text is empty for each row, so the table covers only what follows from the new text,
    // the caret and the limit.
    const TextEdit out = IntInputFormatter(maxDigits).edit(QString(), newText, caret);
    QCOMPARE(out.text, text);
    QCOMPARE(out.caret, expectedCaret);
}

void TestInputFormatters::fitLine_data() {
    QTest::addColumn<qreal>("base");
    QTest::addColumn<qreal>("available");
    QTest::addColumn<qreal>("natural");
    QTest::addColumn<qreal>("expected");
    const qreal inf = std::numeric_limits<qreal>::infinity();
    // The size is scaled to 99% of the available width: 30 × 99 / 200 = 14.85.
    QTest::newRow("twice as wide") << 30.0 << 100.0 << 200.0 << 14.85;
    // 13 × 99 / 200 would be about 6.4, so the minimum of 10.5 passed by the test takes over, even
    // though the line is then still too wide.
    QTest::newRow("twice as wide, held at the minimum") << 13.0 << 100.0 << 200.0 << 10.5;
    QTest::newRow("slightly too wide") << 13.0 << 100.0 << 110.0 << 13.0 * 99.0 / 110.0;
    // A line exactly as wide as the space counts as fitting and keeps its full size; the 1% margin
    // applies only once shrinking is needed.
    QTest::newRow("fits") << 13.0 << 100.0 << 100.0 << 13.0;
    QTest::newRow("unbounded width") << 13.0 << inf << 500.0 << 13.0;
    // A width of 0 leaves the base size alone instead of shrinking the text to the minimum.
    QTest::newRow("no width yet") << 13.0 << 0.0 << 500.0 << 13.0;
}

void TestInputFormatters::fitLine() {
    QFETCH(qreal, base);
    QFETCH(qreal, available);
    QFETCH(qreal, natural);
    QFETCH(qreal, expected);
    QCOMPARE(FitLine::fittedSize(base, available, natural, 10.5), expected);
}

void TestInputFormatters::fitLineBaseSize() {
    // The first size given wins, then the second, and 14 is used when neither is set.
    QCOMPARE(FitLine::baseSize(std::nullopt, std::nullopt), 14.0);
    QCOMPARE(FitLine::baseSize(13.0, 16.0), 13.0);
    QCOMPARE(FitLine::baseSize(std::nullopt, 16.0), 16.0);
}

// The formatters and the size rule work on strings and numbers alone, so the tests run without a
// GUI application.
QTEST_GUILESS_MAIN(TestInputFormatters)
#include "tst_input_formatters.moc"
