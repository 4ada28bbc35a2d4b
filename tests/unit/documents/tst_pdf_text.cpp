/*
 * Checks, table by table, how text is prepared before it goes into a PDF: cleaning characters,
 * shortening by length and by lines, marking numeric codes, finding the reading direction and
 * building file names. Nearly all checks come in pairs, where a _data slot fills the rows and Qt
 * Test runs the slot of the same name once per row. The paragraph and cell tables cover the
 * combined result, so their expected texts show bounding and cleaning applied one after the other.
 * No state passes from one row to the next.
 */
#include "pdf/pdf_kit.h"
#include "pdf/pdf_text.h"

#include <QtTest>

class TestPdfText : public QObject {
    Q_OBJECT

private slots:
    void safe_data();
    void safe();
    void clip_data();
    void clip();
    void cap();
    void paragraph_data();
    void paragraph();
    void cell_data();
    void cell();
    void isolateCodes_data();
    void isolateCodes();
    void firstStrongRtl_data();
    void firstStrongRtl();
    void fileNamePart_data();
    void fileNamePart();
};

// Each row gives a raw text and its cleaned form. The expected text must itself be stable, since
// safe() cleans it a second time, so a row may not expect a character that another row removes or
// replaces.
void TestPdfText::safe_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain Persian untouched")
        << QStringLiteral("گزارش ماه") << QStringLiteral("گزارش ماه");
    QTest::newRow("plain Latin untouched")
        << QStringLiteral("Invoice #12, 50%") << QStringLiteral("Invoice #12, 50%");
    // The precomposed letter survives, while the same letter spelled as e plus U+0301 loses its
    // accent in a later row: Latin pairs are not composed first.
    QTest::newRow("accented letter kept") << QStringLiteral("été") << QStringLiteral("été");
    // step 1: compatibility characters
    QTest::newRow("vulgar fraction") << QStringLiteral("\u00BC") << QStringLiteral("1\u20444");
    QTest::newRow("IJ ligature") << QStringLiteral("\u0132") << QStringLiteral("IJ");
    QTest::newRow("trade mark") << QStringLiteral("\u2122") << QStringLiteral("TM");
    QTest::newRow("ellipsis") << QStringLiteral("a\u2026") << QStringLiteral("a...");
    QTest::newRow("high hamza alef") << QStringLiteral("\u0675") << QStringLiteral("\u0627\u0674");
    QTest::newRow("lam-alef presentation form")
        << QStringLiteral("\uFEFB") << QStringLiteral("\u0644\u0627");
    QTest::newRow("fi ligature") << QStringLiteral("\uFB01le") << QStringLiteral("file");
    // Full NFKC normalisation would split this letter into a base and a nukta, and the mark step
    // could then drop the nukta. The row pins that such letters are left whole; the Hebrew row
    // below does the same.
    QTest::newRow("Devanagari nukta letter kept")
        << QStringLiteral("\u0958") << QStringLiteral("\u0958");
    QTest::newRow("Hebrew presentation form kept")
        << QStringLiteral("\uFB2A") << QStringLiteral("\uFB2A");
    // The single character unfolds to D, Z and a caron. The caron then falls to the removal of
    // combining marks, which leaves two plain letters.
    QTest::newRow("decomposition with a mark loses the mark")
        << QStringLiteral("\u01C4") << QStringLiteral("DZ");
    // step 2: Arabic-script compositions
    QTest::newRow("alef madda") << QStringLiteral("\u0627\u0653") << QStringLiteral("\u0622");
    // Composition has to come before the removal of marks: U+0627 with U+0654 becomes the one
    // letter U+0623. In the other order the hamza would be gone and a bare alef would remain.
    QTest::newRow("alef hamza above") << QStringLiteral("\u0627\u0654") << QStringLiteral("\u0623");
    QTest::newRow("waw hamza") << QStringLiteral("\u0648\u0654") << QStringLiteral("\u0624");
    QTest::newRow("alef hamza below") << QStringLiteral("\u0627\u0655") << QStringLiteral("\u0625");
    QTest::newRow("yeh hamza") << QStringLiteral("\u064A\u0654") << QStringLiteral("\u0626");
    QTest::newRow("Farsi yeh hamza") << QStringLiteral("\u06CC\u0654") << QStringLiteral("\u0626");
    QTest::newRow("heh with yeh above") << QStringLiteral("خانۀ") << QStringLiteral("خانه");
    QTest::newRow("ae") << QStringLiteral("\u06D5") << QStringLiteral("\u0647");
    // step 3: combining marks
    QTest::newRow("Latin combining acute") << QStringLiteral("e\u0301") << QStringLiteral("e");
    QTest::newRow("Arabic harakat")
        << QStringLiteral("\u0628\u064E\u0627\u0628\u0651") << QStringLiteral("\u0628\u0627\u0628");
    QTest::newRow("superscript alef") << QStringLiteral("\u0647\u0670") << QStringLiteral("\u0647");
    QTest::newRow("Quranic marks")
        << QStringLiteral("a\u06D6\u06EF\u08D3\u08FFb") << QStringLiteral("ab");
    // Beh has no composed form with madda, so the mark finds no partner and is dropped, unlike the
    // alef madda row above.
    QTest::newRow("madda alone") << QStringLiteral("\u0628\u0653") << QStringLiteral("\u0628");
    // steps 4 to 7
    QTest::newRow("zero-width non-joiner kept")
        << QStringLiteral("می\u200Cروم") << QStringLiteral("می\u200Cروم");
    QTest::newRow("non-joiners of a name and a status kept")
        << QStringLiteral("کتاب\u200Cیار پرداخت\u200Cشده") << QStringLiteral("کتاب\u200Cیار پرداخت\u200Cشده");
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\nb\nc");
    QTest::newRow("invisible format characters")
        << QStringLiteral(
               "\u00ADa\u061C\u180E\u200B\u200D\u200E\u200F\u202A\u202E\u2060\u2064"
               "\u2066\u2069\uFEFFb")
        << QStringLiteral("ab");
    // QStringLiteral takes its length from the array, so the embedded U+0000 reaches safe()
    // instead of ending the text there.
    QTest::newRow("controls dropped, tab and line feed kept")
        << QStringLiteral("a\u0000\u0008\t\n\u000B\u001F\u007Fb") << QStringLiteral("a\t\nb");
    QTest::newRow("emoji with zero-width joiner")
        << QStringLiteral("ok 😀\u200D👍!") << QStringLiteral("ok !");
    // The selector U+FE0F and the keycap U+20E3 go, but the digit and the heart U+2764 they were
    // attached to stay as ordinary characters.
    QTest::newRow("variation selector and keycap")
        << QStringLiteral("1\uFE0F\u20E3 \u2764\uFE0F") << QStringLiteral("1 \u2764");
    QTest::newRow("replacement characters")
        << QStringLiteral("a\uFFFC\uFFFDb") << QStringLiteral("ab");
    QTest::newRow("lone surrogate")
        << QString(QChar(0xD800)) + QStringLiteral("x") << QStringLiteral("x");
    // step 8: symbols
    QTest::newRow("arrows") << QStringLiteral("← ↑ → ↓ ⇒ ➔ ➜")
                            << QStringLiteral("<- ^ -> v => -> ->");
    QTest::newRow("marks") << QStringLiteral("✓✔✗✘★☆") << QStringLiteral("√√××**");
    QTest::newRow("bullets") << QStringLiteral("●○■▪") << QStringLiteral("••••");
    QTest::newRow("empty") << QString() << QString();
}

void TestPdfText::safe() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PdfText::safe(text), expected);
    // Text may pass through the cleaning more than once on its way to the page, so a second pass
    // must be a no-op.
    QCOMPARE(PdfText::safe(expected), expected);  // cleaning twice changes nothing more
    // PdfKit::safe has to give the same result as PdfText::safe for every row, so a change to one
    // must reach the other.
    QCOMPARE(PdfKit::safe(text), expected);
}

// n limits the kept characters and the ellipsis comes on top: "abcdef" with n = 5 gives six
// characters, "abcde…".
void TestPdfText::clip_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shorter") << QStringLiteral("abc") << 5 << QStringLiteral("abc");
    QTest::newRow("exactly n") << QStringLiteral("abcde") << 5 << QStringLiteral("abcde");
    QTest::newRow("longer") << QStringLiteral("abcdef") << 5 << QStringLiteral("abcde…");
    // The first five characters are "ab" and three blanks. Trailing blanks are removed before the
    // ellipsis is added, so it follows the word directly.
    QTest::newRow("cut at blanks") << QStringLiteral("ab   cdef") << 5 << QStringLiteral("ab…");
    QTest::newRow("empty") << QString() << 5 << QString();
}

void TestPdfText::clip() {
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(PdfText::clip(text, n), expected);
}

// The limit counts kept lines, and the "…" is an extra entry: three lines capped at 2 give a list
// of three. A list at or below the limit comes back unchanged, and an empty one gets no ellipsis.
void TestPdfText::cap() {
    const QStringList three{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QCOMPARE(PdfText::cap(three, 3), three);
    QCOMPARE(PdfText::cap(three, 5), three);
    QCOMPARE(PdfText::cap(three, 2),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("…")}));
    QCOMPARE(PdfText::cap({}, 2), QStringList());
}

namespace {
QString numberedLines(int count, const QString& sep = QStringLiteral("\n")) {
    QStringList lines;
    for (int i = 1; i <= count; ++i) lines << QStringLiteral("line %1").arg(i);
    return lines.join(sep);
}
}  // namespace

void TestPdfText::paragraph_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("five empty lines become one")
        << QStringLiteral("first\n\n\n\n\n\nsecond") << QStringLiteral("first\n\nsecond");
    QTest::newRow("blank-only lines count as empty")
        << QStringLiteral("first\n  \n\t\nsecond") << QStringLiteral("first\n\nsecond");
    QTest::newRow("leading empty lines dropped")
        << QStringLiteral("\n\n  \nfirst") << QStringLiteral("first");
    // Blanks at line ends go and CR LF becomes LF, but the final line feed stays. Cells differ
    // here, since they drop empty lines altogether.
    QTest::newRow("CR LF and trailing blanks")
        << QStringLiteral("a  \r\nb\t\r\n") << QStringLiteral("a\nb\n");
    QTest::newRow("leading blanks of a line kept")
        << QStringLiteral("  indented") << QStringLiteral("  indented");
    // The cap's "…" line goes through the cleaning like every printed text.
    QTest::newRow("50 lines print 40 and an ellipsis line")
        << numberedLines(50) << numberedLines(40) + QStringLiteral("\n...");
    QTest::newRow("40 lines stay") << numberedLines(40) << numberedLines(40);
    // A clip by characters cuts inside the line, so the dots follow the last letter without a line
    // feed, unlike the cap by lines above. The single "…" is turned into three dots by the
    // cleaning, giving 2403 characters.
    QTest::newRow("clipped at 2400 characters")
        << QString(3000, QLatin1Char('x'))
        << QString(2400, QLatin1Char('x')) + QStringLiteral("...");
    // Trailing blanks are trimmed while the emoji still ends the line. The cleaning removes the
    // emoji afterwards, which is why the blank before it is still there in the result.
    QTest::newRow("cleaned after bounding")
        << QStringLiteral("می\u200Cروم 😀") << QStringLiteral("می\u200Cروم ");
}

void TestPdfText::paragraph() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PdfText::prepareParagraph(text), expected);
}

void TestPdfText::cell_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trimmed lines, empty ones dropped")
        << QStringLiteral("  a  \r\n\r\n\n  b\n") << QStringLiteral("a\nb");
    QTest::newRow("capped at 8 lines")
        << numberedLines(12) << numberedLines(8) + QStringLiteral("\n...");
    // 599 letters, a blank and 100 more letters make 700. The first 600 end in the blank, which is
    // trimmed, so 599 letters are printed before the dots.
    QTest::newRow("700 characters print 600")
        << QString(599, QLatin1Char('x')) + QStringLiteral(" ") + QString(100, QLatin1Char('z'))
        << QString(599, QLatin1Char('x')) + QStringLiteral("...");
    QTest::newRow("700 letters") << QString(700, QLatin1Char('y'))
                                 << QString(600, QLatin1Char('y')) + QStringLiteral("...");
    QTest::newRow("all blank") << QStringLiteral(" \n \t ") << QString();
}

void TestPdfText::cell() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PdfText::prepareCell(text), expected);
}

// Codes keep their order beside Persian words: each one between left-to-right marks.
void TestPdfText::isolateCodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // U+200E is among the characters safe() removes, so codes have to be marked after the
    // cleaning; marks set earlier would be lost.
    const QString m = QStringLiteral("\u200E");
    QTest::newRow("invoice number in a title")
        << QStringLiteral("شماره فاکتور 1405-003") << QStringLiteral("شماره فاکتور ") + m + "1405-003" + m;
    QTest::newRow("transfer note") << QStringLiteral("انتقال به فاکتور 1405-005")
                                   << QStringLiteral("انتقال به فاکتور ") + m + "1405-005" + m;
    // Only the code made of digits is marked. INV-7 begins with Latin letters, which already run
    // left to right.
    QTest::newRow("two codes") << QStringLiteral("1404-0009 و INV-7")
                               << m + "1404-0009" + m + QStringLiteral(" و INV-7");
    QTest::newRow("card number") << QStringLiteral("6037-9911-2233-4455") << m + "6037-9911-2233-4455" + m;
    QTest::newRow("Persian digits") << QStringLiteral("۱۴۰۵-۰۰۳") << m + QStringLiteral("۱۴۰۵-۰۰۳") + m;
    // The part before the hyphen is a word, not digits, so marks would wrongly turn a Persian
    // phrase into a left-to-right piece.
    QTest::newRow("Persian word with a hyphen stays") << QStringLiteral("فاز-۲") << QStringLiteral("فاز-۲");
    QTest::newRow("a minus sign is no code") << QStringLiteral("-500") << QStringLiteral("-500");
    QTest::newRow("no digits") << QStringLiteral("well-known") << QStringLiteral("well-known");
    QTest::newRow("no hyphen") << QStringLiteral("1405 003") << QStringLiteral("1405 003");
}

void TestPdfText::isolateCodes() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PdfText::isolateCodes(text), expected);
    // A code that already stands between marks must not collect a second pair when the text is
    // prepared again.
    QCOMPARE(PdfText::isolateCodes(expected), expected);  // marked once
}

void TestPdfText::firstStrongRtl_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");  // 1 right to left, 0 left to right, -1 none
    QTest::newRow("Latin title with quotes") << QStringLiteral("\"Fix login, then deploy\"") << 0;
    QTest::newRow("Persian note after digits") << QStringLiteral("۳۰٪ پیش پرداخت") << 1;
    QTest::newRow("Persian, then Latin") << QStringLiteral("طرح Logo") << 1;
    QTest::newRow("Latin, then Persian") << QStringLiteral("Logo طرح") << 0;
    // Digits, separators and the minus sign have no strong direction, so the answer is empty and
    // the caller has to choose one.
    QTest::newRow("digits only") << QStringLiteral("۱۲٬۰۰۰ −۵") << -1;
}

void TestPdfText::firstStrongRtl() {
    QFETCH(QString, text);
    const std::optional<bool> got = PdfText::firstStrongRtl(text);
    // Folds the optional into one int so that "left to right" (0) and "no strong letter" (-1) stay
    // distinct; testing the optional alone would only tell whether there is an answer.
    QTEST(got ? int(*got) : -1, "expected");
}

void TestPdfText::fileNamePart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slashes and a colon")
        << QStringLiteral("Site/App\\v2: launch") << QStringLiteral("Site-App-v2- launch");
    QTest::newRow("every forbidden character")
        << QStringLiteral("a*b?c\"d<e>f|g") << QStringLiteral("a-b-c-d-e-f-g");
    // Control characters are removed without a replacement, while forbidden printable ones become
    // "-". A tab between two words therefore joins them.
    QTest::newRow("controls removed") << QStringLiteral("a\tb\nc\u0001") << QStringLiteral("abc");
    QTest::newRow("trimmed") << QStringLiteral("  پروژه نقش  ") << QStringLiteral("پروژه نقش");
    QTest::newRow("all blank gives the fallback")
        << QStringLiteral("   \t ") << QStringLiteral("fallback");
    QTest::newRow("empty gives the fallback") << QString() << QStringLiteral("fallback");
    QTest::newRow("60 characters stay")
        << QString(60, QLatin1Char('a')) << QString(60, QLatin1Char('a'));
    // The text has 63 characters. Its first 60 end in a blank, so trimming after the cut leaves 59
    // letters and no name ends in a blank.
    QTest::newRow("longer cut to 60 and trimmed")
        << QString(59, QLatin1Char('a')) + QStringLiteral(" bcd") << QString(59, QLatin1Char('a'));
}

void TestPdfText::fileNamePart() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(PdfText::fileNamePart(text, QStringLiteral("fallback")), expected);
}

// Runs on a QCoreApplication, so these text functions have to work without a display.
QTEST_GUILESS_MAIN(TestPdfText)
#include "tst_pdf_text.moc"
