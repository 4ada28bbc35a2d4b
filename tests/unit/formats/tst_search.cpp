/*
 * Tests the text search: searchNormalize, which brings Persian, Arabic and Latin spellings to one
 * form, and SearchQuery, which splits a normalized query into terms and looks for them in a list
 * of fields. Normalization is checked first by hand-written pairs and then against stepByStep, a
 * slow and plain model of the same rules. The query tests build on that form, since a query and a
 * field match when their normalized texts do. A change to the rules has to be made in
 * searchNormalize and in stepByStep together, or sameAsTheStepsOneByOne fails.
 */
#include "utils/search.h"

#include <QtTest>

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void normalize_data();
    void normalize();
    void sameAsTheStepsOneByOne();
    void emptyQueries_data();
    void emptyQueries();
    void terms();
    void matches_data();
    void matches();
};

void TestSearch::normalize_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lower case") << QStringLiteral("Logo DESIGN") << QStringLiteral("logo design");
    QTest::newRow("accented lower case")
        << QStringLiteral("ÉTÉ Şube") << QStringLiteral("été şube");
    QTest::newRow("Persian digits") << QStringLiteral("۱۲۳") << QStringLiteral("123");
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("٤٥٦") << QStringLiteral("456");
    QTest::newRow("Arabic yeh and kaf") << QStringLiteral("كتاب علي") << QStringLiteral("کتاب علی");
    QTest::newRow("heh with yeh above") << QStringLiteral("خانۀ") << QStringLiteral("خانه");
    QTest::newRow("teh marbuta") << QStringLiteral("مدرسة") << QStringLiteral("مدرسه");
    QTest::newRow("alef forms") << QStringLiteral("أإآ") << QStringLiteral("ااا");
    // The non-joiner turns into a space instead of vanishing, so the two halves become separate
    // words.
    QTest::newRow("zero-width non-joiner")
        << QStringLiteral("می\u200Cروم") << QStringLiteral("می روم");
    QTest::newRow("direction marks")
        << QStringLiteral("\u200Fabc\u200Edef\u200B") << QStringLiteral("abc def");
    // Commas are dropped without leaving a space, so that a grouped amount becomes one run of
    // digits.
    QTest::newRow("grouping commas") << QStringLiteral("1,250٬000") << QStringLiteral("1250000");
    QTest::newRow("Arabic comma") << QStringLiteral("الف، ب") << QStringLiteral("الف ب");
    // Dropping the comma leaves two spaces side by side, so white space has to be collapsed after
    // the commas are gone.
    QTest::newRow("comma between spaces") << QStringLiteral("a , b") << QStringLiteral("a b");
    QTest::newRow("runs of white space") << QStringLiteral("  a \t\n b  ") << QStringLiteral("a b");
    QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << QStringLiteral("a b");
    QTest::newRow("outside the basic plane kept") << QStringLiteral("😀 A") << QStringLiteral("😀 a");
    QTest::newRow("empty") << QString() << QString();
}

void TestSearch::normalize() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(searchNormalize(text), expected);
    QCOMPARE(searchNormalize(expected), expected);  // the normal form is stable
}

namespace {
// The seven steps written out one after the other, to hold the one-pass version to them.
QString stepByStep(QString s) {
    // Lower-casing can lengthen the text: U+0130 becomes an i followed by a combining dot. A
    // one-pass version can't assume one output character per input character.
    s = s.toLower();
    for (int d = 0; d < 10; ++d) {
        // Maps each digit by its offset from zero in its block: with d = 3, U+06F3 and U+0663 both
        // become 3.
        s.replace(QChar(char16_t(0x06F0 + d)), QChar(char16_t(u'0' + d)));
        s.replace(QChar(char16_t(0x0660 + d)), QChar(char16_t(u'0' + d)));
    }
    s.replace(QChar(0x064A), QChar(0x06CC));
    s.replace(QChar(0x0643), QChar(0x06A9));
    s.replace(QChar(0x06C0), QChar(0x0647));
    s.replace(QChar(0x0629), QChar(0x0647));
    for (char16_t alef : {0x0623, 0x0625, 0x0622}) s.replace(QChar(alef), QChar(0x0627));
    // Marks become spaces before the final simplified(), which then trims them at the ends and
    // merges them with neighbouring spaces.
    for (char16_t mark = 0x200B; mark <= 0x200F; ++mark) s.replace(QChar(mark), QChar(u' '));
    for (char16_t comma : {u',', char16_t(0x066C), char16_t(0x060C)}) s.remove(QChar(comma));
    return s.simplified();
}
}  // namespace

void TestSearch::sameAsTheStepsOneByOne() {
    // Every character of the basic plane alone, between letters, and next to spaces.
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        // A lone surrogate is half of a pair and not a character.
        if (QChar::isSurrogate(c)) continue;
        const QChar ch{char16_t(c)};
        // The three settings tell removal, replacement and trimming apart. A comma gives an empty
        // text, "ab" and "x"; a non-joiner gives an empty text, "a b" and "x".
        for (const QString& text : {QString(ch), QStringLiteral("A") + ch + QStringLiteral("b"),
                                    QStringLiteral(" x ") + ch + QStringLiteral(" ")}) {
            if (searchNormalize(text) != stepByStep(text))
                QFAIL(qPrintable(QStringLiteral("U+%1 differs").arg(uint(c), 4, 16, QChar(u'0'))));
        }
    }
    // Random texts over an alphabet of the characters the steps change.
    const QString alphabet = QStringLiteral(
        "aZ\u0130 \u03A3\t\n,\u066C\u060C\u200B\u200C\u200D\u200E\u200F\u00A0"
        "يكۀةأإآ۰۹٠٩09😀𝟘ÉŞکیا");
    // The fixed seed yields the same texts on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int i = 0; i < 20000; ++i) {
        QString text;
        // The length is 0 to 11, so empty texts are tried as well.
        const int len = int(rng.bounded(12));
        // Picks single UTF-16 units, so the emoji and the double-struck zero in the alphabet can
        // be torn apart. Both versions must agree on such halves too.
        for (int k = 0; k < len; ++k) text += alphabet.at(int(rng.bounded(alphabet.size())));
        if (searchNormalize(text) != stepByStep(text))
            QFAIL(qPrintable(QStringLiteral("differs for \"%1\"").arg(text)));
    }
}

// Texts that aren't empty as typed but normalize to nothing must count as empty queries.
void TestSearch::emptyQueries_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("   ");
    QTest::newRow("zero-width only") << QStringLiteral("\u200C\u200B");
    QTest::newRow("commas only") << QStringLiteral(", ،");
}

void TestSearch::emptyQueries() {
    QFETCH(QString, text);
    const SearchQuery q(text);
    QVERIFY(q.isEmpty());
    // An empty query matches even an empty list of fields, while a query with terms finds nothing
    // there (the "no fields" row below).
    QVERIFY(q.matches({}));
    QVERIFY(q.matches({QStringLiteral("anything")}));
}

void TestSearch::terms() {
    // Terms come out normalized and in the order typed, and the extra spaces yield no empty terms.
    QCOMPARE(SearchQuery(QStringLiteral("  Logo  ۱۲۳ كتاب ")).terms(),
             (QStringList{QStringLiteral("logo"), QStringLiteral("123"), QStringLiteral("کتاب")}));
}

// Many rows come in pairs with query and field swapped, which shows that both sides are
// normalized.
void TestSearch::matches_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("expected");
    QTest::newRow("Arabic kaf finds Persian kaf")
        << QStringLiteral("كتاب") << QStringList{QStringLiteral("کتاب فارسی")} << true;
    QTest::newRow("Arabic yeh finds Persian yeh")
        << QStringLiteral("علي") << QStringList{QStringLiteral("پروژه علی")} << true;
    QTest::newRow("Persian digits find Latin")
        << QStringLiteral("۱۲۳") << QStringList{QStringLiteral("Invoice 123")} << true;
    QTest::newRow("Latin digits find Persian")
        << QStringLiteral("123") << QStringList{QStringLiteral("فاکتور ۱۲۳")} << true;
    QTest::newRow("non-joiner finds space")
        << QStringLiteral("می\u200Cروم") << QStringList{QStringLiteral("می روم")} << true;
    QTest::newRow("space finds non-joiner")
        << QStringLiteral("می روم") << QStringList{QStringLiteral("می\u200Cروم")} << true;
    QTest::newRow("grouped amount finds plain")
        << QStringLiteral("1,250") << QStringList{QStringLiteral("1250 toman")} << true;
    QTest::newRow("plain amount finds Persian grouped")
        << QStringLiteral("1250") << QStringList{QStringLiteral("۱٬۲۵۰ تومان")} << true;
    QTest::newRow("two spaces between terms")
        << QStringLiteral("logo  acme") << QStringList{QStringLiteral("Acme logo")} << true;
    // Each term may be found in a different field, but none may be missing, as the "one term
    // missing" row shows.
    QTest::newRow("term in another field")
        << QStringLiteral("acme logo")
        << QStringList{QStringLiteral("Logo design"), QStringLiteral("Acme Co")} << true;
    QTest::newRow("substring anywhere")
        << QStringLiteral("sign") << QStringList{QStringLiteral("Logo design")} << true;
    QTest::newRow("one term missing")
        << QStringLiteral("logo website") << QStringList{QStringLiteral("Logo design")} << false;
    QTest::newRow("empty fields skipped")
        << QStringLiteral("logo") << QStringList{QString(), QStringLiteral("logo"), QString()}
        << true;
    QTest::newRow("no fields") << QStringLiteral("logo") << QStringList{} << false;
    // Fields joined without a separator would read "logo designacme" and match by accident.
    QTest::newRow("a term does not span two fields")
        << QStringLiteral("designacme")
        << QStringList{QStringLiteral("Logo design"), QStringLiteral("Acme")} << false;
}

void TestSearch::matches() {
    QFETCH(QString, query);
    QFETCH(QStringList, fields);
    QFETCH(bool, expected);
    const SearchQuery q(query);
    // Guards the rows that expect true: a query that came out empty would match anything and let
    // them pass for the wrong reason.
    QVERIFY(!q.isEmpty());
    QCOMPARE(q.matches(fields), expected);
}

// Runs without a GUI application, since the tests handle nothing but strings.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
