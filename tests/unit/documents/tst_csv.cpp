/*
 * Checks how CsvKit turns report sections into CSV text and files. Single cells come first, then
 * whole sections built from such cells, in two styles: the default one for reading, with commas
 * and display rows, and one for spreadsheets, with a chosen separator and plain sheet rows where a
 * section has them. The last tests take finished text to disk through share(), which asks a
 * callback for the path, and through save(). The encoding tests compare complete strings, so
 * quoting, line ends and blank lines all count.
 */
#include "export/csv_kit.h"

#include <QTemporaryDir>
#include <QtTest>

// Most slots are table tests: Qt Test runs the plain slot once per row of its _data partner. No
// state is kept between them, and those that touch the disk create their own temporary folder.
class TestCsv : public QObject {
    Q_OBJECT

private slots:
    void cell_data();
    void cell();
    void sections_data();
    void sections();
    void sheetSeparator_data();
    void sheetSeparator();
    void forSheets_data();
    void forSheets();
    void sheetValues();
    void savedFileStartsWithByteOrderMark();
    void shareCancelledWritesNothing();
    void saveIntoMissingFolderFails();
};

// A cell is first judged to be a number-like value or a text. Digits with separators, signs,
// slashes, colons, a decimal point or a percent sign become Latin digits without thousands
// separators. Anything else keeps its characters, is quoted when CSV requires it, and gets a
// leading apostrophe when it would start a formula.
void TestCsv::cell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Persian amount with separators")
        << QStringLiteral("۱٬۲۵۰٬۰۰۰") << QStringLiteral("1250000");
    QTest::newRow("Latin amount with commas")
        << QStringLiteral("1,250,000") << QStringLiteral("1250000");
    QTest::newRow("negative with minus sign") << QStringLiteral("−۵۰۰") << QStringLiteral("-500");
    QTest::newRow("plus sign kept") << QStringLiteral("+12") << QStringLiteral("+12");
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("٤٥٦") << QStringLiteral("456");
    QTest::newRow("Jalali date") << QStringLiteral("۱۴۰۳/۰۲/۱۵") << QStringLiteral("1403/02/15");
    QTest::newRow("time") << QStringLiteral("۰۲:۳۰") << QStringLiteral("02:30");
    QTest::newRow("percent and decimal") << QStringLiteral("۱۲.۵%") << QStringLiteral("12.5%");
    // One letter is enough to make the cell a text, so its Persian digits aren't converted.
    QTest::newRow("digits then letters stay as written")
        << QStringLiteral("۱۲ ساعت") << QStringLiteral("۱۲ ساعت");
    // The comma stays because this isn't a number. It then forces quotes, as it is also the column
    // separator.
    QTest::newRow("digits then Latin letters, comma quoted")
        << QStringLiteral("3 items, 2 left") << QStringLiteral("\"3 items, 2 left\"");
    // Without a digit the sign isn't a number, so it falls under the formula rule and gets both
    // the apostrophe and the quotes.
    QTest::newRow("sign alone is text, neutralised") << QStringLiteral("-") << QStringLiteral("\"'-\"");
    // A number can't begin with a separator. Were the comma dropped, the text would turn into the
    // number 12.
    QTest::newRow("leading separator is text")
        << QStringLiteral(",12") << QStringLiteral("\",12\"");
    QTest::newRow("comma and line break quoted")
        << QStringLiteral("a, b\nc") << QStringLiteral("\"a, b\nc\"");
    QTest::newRow("carriage return quoted") << QStringLiteral("a\rb") << QStringLiteral("\"a\rb\"");
    QTest::newRow("double quote doubled")
        << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \"\"hi\"\"\"");
    QTest::newRow("Persian text unchanged")
        << QStringLiteral("طراحی لوگو") << QStringLiteral("طراحی لوگو");
    QTest::newRow("empty") << QString() << QString();
    // A text a spreadsheet would run as a formula starts with a quote mark and is quoted;
    // the kit's own numbers (signed amounts) stay numbers.
    QTest::newRow("formula") << QStringLiteral("=SUM(A1:A2)") << QStringLiteral("\"'=SUM(A1:A2)\"");
    // The apostrophe goes in first, then the inner quotes are doubled and the whole cell is
    // wrapped.
    QTest::newRow("formula with a comma") << QStringLiteral("=HYPERLINK(\"http://x\",\"y\")")
                                          << QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"");
    // The spaces keep this from being a number, so the plus sign counts as the start of a formula.
    // Compare "+12" above, which passes unchanged.
    QTest::newRow("plus phone number") << QStringLiteral("+98 912 000") << QStringLiteral("\"'+98 912 000\"");
    QTest::newRow("minus text") << QStringLiteral("-2+3+cmd|' /C calc'!A0") << QStringLiteral("\"'-2+3+cmd|' /C calc'!A0\"");
    QTest::newRow("at") << QStringLiteral("@SUM(1)") << QStringLiteral("\"'@SUM(1)\"");
    // A leading tab or carriage return is treated like a formula sign, although the equals sign
    // comes second.
    QTest::newRow("tab") << QStringLiteral("\t=1") << QStringLiteral("\"'\t=1\"");
    QTest::newRow("carriage return first") << QStringLiteral("\r=1") << QStringLiteral("\"'\r=1\"");
    QTest::newRow("full-width equals") << QStringLiteral("\uFF1D1+1") << QStringLiteral("\"'\uFF1D1+1\"");
    // Only the start of a text matters: an equals sign further in needs neither apostrophe nor
    // quotes.
    QTest::newRow("equals inside is text") << QStringLiteral("a=b") << QStringLiteral("a=b");
    // The typographic minus becomes an ASCII hyphen and the separator goes, giving -1250. The
    // number check has to win over the formula check, or amounts would turn into text.
    QTest::newRow("the kit's negative amount") << QStringLiteral("−۱٬۲۵۰") << QStringLiteral("-1250");
    QTest::newRow("the kit's signed amount") << QStringLiteral("+۳۰۰") << QStringLiteral("+300");
}

void TestCsv::cell() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CsvKit::cell(text), expected);
}

// A section is written as title line, header line, then its rows, or the empty text if there are
// no rows. Lines end in CRLF, the last one included.
void TestCsv::sections_data() {
    QTest::addColumn<QList<CsvSection>>("sections");
    QTest::addColumn<QString>("expected");
    const CsvSection tasks{QStringLiteral("Tasks"),
                           {QStringLiteral("Title"), QStringLiteral("Amount")},
                           {{QStringLiteral("Logo"), QStringLiteral("۱٬۰۰۰")},
                            {QStringLiteral("Site, v2"), QStringLiteral("−۲۰")}},
                           std::nullopt};
    const CsvSection empty{
        QStringLiteral("Expenses"), {QStringLiteral("Title")}, {}, QStringLiteral("Nothing")};
    // With neither rows nor empty text, the section stops after its headers and leaves no blank
    // line in their place.
    const CsvSection emptyNoText{
        QStringLiteral("Notes"), {QStringLiteral("Text")}, {}, std::nullopt};
    QTest::newRow("one section") << QList<CsvSection>{tasks}
                                 << QStringLiteral(
                                        "Tasks\r\nTitle,Amount\r\nLogo,1000\r\n"
                                        "\"Site, v2\",-20\r\n");
    QTest::newRow("empty text gives three lines")
        << QList<CsvSection>{empty} << QStringLiteral("Expenses\r\nTitle\r\nNothing\r\n");
    QTest::newRow("no rows and no empty text")
        << QList<CsvSection>{emptyNoText} << QStringLiteral("Notes\r\nText\r\n");
    // The extra CRLF stands between sections only; none follows the last one.
    QTest::newRow("one empty line between sections")
        << QList<CsvSection>{empty, emptyNoText}
        << QStringLiteral("Expenses\r\nTitle\r\nNothing\r\n\r\nNotes\r\nText\r\n");
    QTest::newRow("nothing") << QList<CsvSection>{} << QString();
}

void TestCsv::sections() {
    QFETCH(QList<CsvSection>, sections);
    QFETCH(QString, expected);
    QCOMPARE(CsvKit::encode(sections), expected);
}

// A system separator of semicolon or comma is used once blanks are trimmed. With no system
// separator, a locale with a decimal comma gives a semicolon, since a comma would split its
// numbers, and other locales give a comma.
void TestCsv::sheetSeparator_data() {
    QTest::addColumn<QString>("listSeparator");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale fr(QLocale::French, QLocale::France);
    const QLocale fa(QLocale::Persian, QLocale::Iran);
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    QTest::newRow("system semicolon") << ";" << us << ";";
    QTest::newRow("system comma beats the locale") << "," << de << ",";
    QTest::newRow("system semicolon with blanks") << " ; " << us << ";";
    // An unknown separator leads to a comma even for German: the locale is consulted only when the
    // system value is empty.
    QTest::newRow("other system separator") << "|" << de << ",";
    QTest::newRow("no system: decimal comma") << "" << de << ";";
    QTest::newRow("no system: French") << "" << fr << ";";
    QTest::newRow("no system: Turkish") << "" << tr << ";";
    QTest::newRow("no system: decimal point") << "" << us << ",";
    // The Persian decimal mark is a character of its own and not a comma, so it doesn't call for
    // semicolons.
    QTest::newRow("no system: Persian decimal mark") << "" << fa << ",";
}

void TestCsv::sheetSeparator() {
    QFETCH(QString, listSeparator);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QCOMPARE(QString(CsvKit::sheetSeparator(listSeparator, locale)), expected);
}

void TestCsv::forSheets_data() {
    QTest::addColumn<QList<CsvSection>>("sections");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");
    // The last list holds the sheet rows, which replace the display rows completely. There is one
    // display row but two sheet rows, so the output shows which list was used.
    const CsvSection invoices{QStringLiteral("Invoices"),
                              {QStringLiteral("Number"), QStringLiteral("Date"), QStringLiteral("Total")},
                              {{QStringLiteral("1404-0007"), QStringLiteral("۱۴۰۴/۰۳/۲۵"), QStringLiteral("۱٬۲۵۰٬۰۰۰")}},
                              std::nullopt,
                              {{QStringLiteral("1404-0007"), QStringLiteral("2025-06-15"), QStringLiteral("1250000")},
                               {QStringLiteral("a;b"), QStringLiteral("2025-06-16"), QStringLiteral("-300")}}};
    // Has no sheet rows, so its display rows are written even in sheet style. They still pass
    // through the cell rule, which turns the amount into 1000.
    const CsvSection displayOnly{QStringLiteral("Notes"),
                                 {QStringLiteral("Text"), QStringLiteral("Sum")},
                                 {{QStringLiteral("x"), QStringLiteral("۱٬۰۰۰")}},
                                 QStringLiteral("None")};
    const CsvSection none{QStringLiteral("Empty"), {QStringLiteral("A")}, {}, QStringLiteral("None")};
    QTest::newRow("semicolons, sheet rows, a cell holding the separator quoted")
        << QList<CsvSection>{invoices} << ";"
        << QStringLiteral("Invoices\r\nNumber;Date;Total\r\n1404-0007;2025-06-15;1250000\r\n"
                          "\"a;b\";2025-06-16;-300\r\n");
    // The same "a;b" needs no quotes here. Quoting depends on the separator in use and not on a
    // fixed set of characters.
    QTest::newRow("commas") << QList<CsvSection>{invoices} << ","
                            << QStringLiteral("Invoices\r\nNumber,Date,Total\r\n1404-0007,2025-06-15,1250000\r\n"
                                              "a;b,2025-06-16,-300\r\n");
    QTest::newRow("display rows stand in")
        << QList<CsvSection>{displayOnly, none} << ";"
        << QStringLiteral("Notes\r\nText;Sum\r\nx;1000\r\n\r\nEmpty\r\nA\r\nNone\r\n");
}

void TestCsv::forSheets() {
    QFETCH(QList<CsvSection>, sections);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    // at(0) needs a separator that isn't empty, so new rows must supply one.
    QCOMPARE(CsvKit::encode(sections, CsvStyle{true, separator.at(0)}), expected);
    // For reading, the same sections keep their display rows and commas.
    QVERIFY(!CsvKit::encode(sections).contains(QStringLiteral("2025-06-15")));
}

void TestCsv::sheetValues() {
    // Seconds are rounded to the nearest minute, halves away from zero: 89 s is 1.48 and gives 1,
    // 90 s is 1.5 and gives 2, 5430 s is 90.5 and gives 91, and -30 s gives -1.
    const QList<std::pair<qint64, QString>> minutes{{0, "0"},     {29, "0"},    {30, "1"},
                                                     {89, "1"},   {90, "2"},    {3600, "60"},
                                                     {5430, "91"}, {-30, "-1"}};
    for (const auto& [seconds, expected] : minutes)
        QCOMPARE(CsvKit::sheetMinutes(seconds), expected);
    QCOMPARE(CsvKit::sheetDate(QDate(2025, 3, 21)), QStringLiteral("2025-03-21"));
    // An invalid date gives an empty cell and not a placeholder text.
    QCOMPARE(CsvKit::sheetDate(QDate()), QString());
    QCOMPARE(CsvKit::sheetDate(QDateTime()), QString());
    // Half an hour before midnight the date is still the 21st, so the value isn't moved to another
    // day.
    QCOMPARE(CsvKit::sheetDate(QDateTime(QDate(2025, 3, 21), QTime(23, 30))), QStringLiteral("2025-03-21"));
    QCOMPARE(CsvKit::sheetMoney(-1250000), QStringLiteral("-1250000"));
}

void TestCsv::savedFileStartsWithByteOrderMark() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString asked;
    // The callback receives the suggested file name and answers with the path to write, which may
    // have a different name. Both locals are captured by reference, which is fine because the
    // callback has run by the time share() returns its result.
    const bool saved = CsvKit::share(QStringLiteral("نام\r\n"), QStringLiteral("report.csv"),
                                     [&](const QString& name) -> std::optional<QString> {
                                         asked = name;
                                         return path;
                                     });
    QVERIFY(saved);
    QCOMPARE(asked, QStringLiteral("report.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is opened without the Text flag, so the bytes are compared as stored: the
    // three-byte UTF-8 mark first, then the text with its CRLF intact. Spreadsheet programs use
    // the mark to recognise UTF-8; without it Persian text may come out garbled.
    QCOMPARE(f.readAll(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("نام\r\n").toUtf8());
}

void TestCsv::shareCancelledWritesNothing() {
    QTemporaryDir dir;
    // An empty optional means that the user cancelled. share() reports this as false and not as an
    // error.
    const bool saved = CsvKit::share(QStringLiteral("a"), QStringLiteral("x.csv"),
                                     [](const QString&) { return std::optional<QString>(); });
    QVERIFY(!saved);
    QVERIFY(QDir(dir.path()).isEmpty());
}

// A write that can't be done raises CsvError, so callers can tell it from a cancelled share. The
// folders in the path aren't created on the way.
void TestCsv::saveIntoMissingFolderFails() {
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(
        CsvError, CsvKit::save(QStringLiteral("a"), dir.filePath(QStringLiteral("no/such/x.csv"))));
}

// Starts a QCoreApplication only, so these tests run without a display.
QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
