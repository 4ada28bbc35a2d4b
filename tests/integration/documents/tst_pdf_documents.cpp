// The sample documents as a reader sees them: text extracted with poppler's pdftotext.
#include "sample_document.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the standard output, or nothing when the program can't start, takes over 60 seconds,
// crashes or exits with an error. Callers don't tell these apart: the empty text makes their own
// checks fail.
QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    // Waiting comes first because the exit status and code mean something only once the process
    // has ended. A program that never started fails here as well.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// Extracted text may hold presentation forms and direction marks; compare logical text.
QString logical(const QString& text) {
    QString s = text.normalized(QString::NormalizationForm_KC);
    // The zero-width non-joiner is drawn (it keeps "پروژه‌ها" apart) but has no glyph of its
    // own, so the extractor gives the word back without it (and without the break opportunity
    // the kit puts after it): both sides leave them out.
    s.remove(QRegularExpression(QStringLiteral("[\u200B\u200C\u200E\u200F\u202A-\u202E]")));
    return s;
}

// The letters in reading order. Blanks are left out: the line breaks are the layout's, and the
// extractor's own bidi pass moves neutrals and their blanks around numbers. Poppler also gives a lam-alef ligature back in visual order ("ال" for "لا"), so both sides
// spell it that way.
QString letters(const QString& text) {
    QString s = logical(text);
    s.remove(QRegularExpression(QStringLiteral("\\s+")));
    // Comes after logical(), which has already split the ligature into two letters. Text that has
    // alef before lam is left as it is, so both spellings end up equal.
    s.replace(QStringLiteral("\u0644\u0627"), QStringLiteral("\u0627\u0644"));
    return s;
}

// Pages count from 1. The same number as first and last page limits the extraction to one page,
// and the final dash sends the text to standard output.
QString pageText(const QString& pdf, int page) {
    const QString n = QString::number(page);
    return logical(QString::fromUtf8(
        run(QStringLiteral("pdftotext"),
            {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")})));
}

// The result is already reduced by letters(), so whatever is searched for in it must be reduced
// the same way. The form feeds between pages go with the other white space.
QString documentText(const QString& pdf) {
    return letters(QString::fromUtf8(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})));
}

// Gives -1 when pdfinfo fails or prints no page count, a value no expected count can equal.
int pageCount(const QString& pdf) {
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdf}));
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A word with its place on the page, in points from the top left corner. The bottom edge isn't
// kept, since words are matched to a line by their top.
struct Word {
    QString text;
    double xMin, yMin, xMax;
};

QList<Word> words(const QString& pdf, int page) {
    const QString n = QString::number(page);
    const QString html = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), n,
                                          QStringLiteral("-l"), n, pdf, QStringLiteral("-")}));
    // Relies on the attribute order pdftotext prints. The text group may stop at the first "<"
    // because that character is escaped inside a word.
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"[\\d.]+\">([^<]*)</word>"));
    QList<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Captures 1 to 3 are the left, top and right edges, in the order of the struct's fields;
        // capture 4 is the text.
        out << Word{logical(m.captured(4)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                    m.captured(3).toDouble()};
    }
    return out;
}

}  // namespace

class TestPdfDocuments : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fiveLaidOutPages_data();
    void fiveLaidOutPages();
    void everyTextInReadingOrder_data();
    void everyTextInReadingOrder();
    void persianInReadingOrder();
    void persianWordsComeBackWhole();
    void cleanedTextPrinted();
    void onlyTheBundledFonts_data();
    void onlyTheBundledFonts();
    void metadata_data();
    void metadata();
    void missingGlyphsLeftOut();
    void tableHeaderOnEveryPage_data();
    void tableHeaderOnEveryPage();
    void noLabelOrRowLeftAlone();
    void firstColumnStandsAtTheStart_data();
    void firstColumnStandsAtTheStart();
    void cellColorUsesLogicalColumns_data();
    void cellColorUsesLogicalColumns();
    void cancelledShareWritesNothing();
    void signedAmountKeepsItsSignOnTheLeft_data();
    void signedAmountKeepsItsSignOnTheLeft();

private:
    // Holds the two sample files for the whole run and is deleted together with the test object.
    QTemporaryDir dir_;
    // Paths of the Persian and English samples, set once in initTestCase() and only read
    // afterwards.
    QString fa_, en_;
};

// Builds both samples once, since most tests only read them. If a check fails here, Qt Test skips
// all the test functions, so a missing tool is reported once and not as many confusing failures.
void TestPdfDocuments::initTestCase() {
    for (const char* tool : {"pdftotext", "pdfinfo", "pdffonts"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty(),
                 "poppler-utils is needed");
    QVERIFY(dir_.isValid());
    fa_ = dir_.filePath(QStringLiteral("sample-fa.pdf"));
    en_ = dir_.filePath(QStringLiteral("sample-en.pdf"));
    PdfSample::build(PdfKit::load(true)).save(fa_);
    PdfSample::build(PdfKit::load(false)).save(en_);
}

// Also called by other data functions that need the same two rows, so a row added here runs in
// those tests too.
void TestPdfDocuments::fiveLaidOutPages_data() {
    QTest::addColumn<bool>("rtl");
    QTest::newRow("fa") << true;
    QTest::newRow("en") << false;
}

void TestPdfDocuments::fiveLaidOutPages() {
    QFETCH(bool, rtl);
    const QString pdf = rtl ? fa_ : en_;
    QCOMPARE(pageCount(pdf), 5);
    for (int page = 1; page <= 5; ++page) {
        // The footer carries the page number and the total, so it can be right only if the page
        // count was known when the page was drawn.
        const QString footer = QStringLiteral("Zelvant \u2014 %1/5").arg(page);
        QVERIFY2(pageText(pdf, page).contains(footer), qPrintable(footer));
    }
    QVERIFY(pageText(pdf, 2).contains(QStringLiteral("Zelvant \u2014 2/5")));
    // Guards against a footer that is repeated unchanged or drawn on top of another page's.
    QVERIFY(!pageText(pdf, 2).contains(QStringLiteral("Zelvant \u2014 1/5")));
}

void TestPdfDocuments::persianInReadingOrder() {
    // Without blanks a phrase is found even when the layout broke it over two lines; each phrase
    // goes through letters() for the same reason.
    const QString page1 = letters(pageText(fa_, 1));
    for (const QString& phrase :
         {QStringLiteral("خلاصه کار"),
          QStringLiteral("طراحی صفحه اصلی و فهرست محصولات با هماهنگی کارفرما انجام شد"),
          QStringLiteral("بند دوم پس از پنج سطر خالی."),
          QStringLiteral("یادداشت های جلسه با کارفرما"),  // the joiner printed as a blank
          QStringLiteral("موردی برای نمایش نیست")})
        QVERIFY2(page1.contains(letters(phrase)), qPrintable(phrase));
    // Initial peh, medial teh and Farsi yeh are glyphs reached only through shaping rules:
    // they need the run's source text to come back.
    QVERIFY(page1.contains(letters(QStringLiteral("استودیو نقش"))));
    // Needs no letters() call: the word has no blank and no lam-alef pair, so it would come out
    // the same.
    QVERIFY(page1.contains(QStringLiteral("پروژه")));
}

// A search for a Persian word finds it: the extractor gives every word back unbroken, however
// short its line or cell.
void TestPdfDocuments::persianWordsComeBackWhole() {
    // Collects the runs of Arabic-script letters in a text. Digits, Latin letters, punctuation and
    // the non-joiner all end a word, so "کار12" gives just "کار".
    const auto words = [](const QString& text) {
        QSet<QString> out;
        QString word;
        // The same lam-alef swap as in letters(), which can't be used here because it removes the
        // blanks that separate the words.
        const QString s = logical(text).replace(QStringLiteral("\u0644\u0627"),
                                                QStringLiteral("\u0627\u0644"));
        // The blank added at the end closes a word that reaches the end of the text; without it
        // the last word would be lost.
        for (const QChar c : s + QLatin1Char(' ')) {
            if ((c.isLetter() || c.isMark()) && c.script() == QChar::Script_Arabic) {
                word += c;
            } else if (!word.isEmpty()) {
                out.insert(word);
                word.clear();
            }
        }
        return out;
    };
    const QSet<QString> extracted =
        words(QString::fromUtf8(run(QStringLiteral("pdftotext"), {fa_, QStringLiteral("-")})));
    QStringList broken;
    // The expected words come from the text after PdfKit::safe(), since the cleaned form is what
    // gets printed.
    for (const QString& text : PdfSample::printedTexts(true))
        for (const QString& word : words(PdfKit::safe(text)))
            if (!extracted.contains(word)) broken << word;
    // A word used in several texts would otherwise be reported once for each.
    broken.removeDuplicates();
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral(" | "))));
}

void TestPdfDocuments::everyTextInReadingOrder_data() {
    fiveLaidOutPages_data();
}

// Search, copy and screen readers see the document's text: every text handed to the kit comes
// back, in logical order, letters and digits as written.
void TestPdfDocuments::everyTextInReadingOrder() {
    QFETCH(bool, rtl);
    // The whole document is searched at once, so a text may stand on whichever page the layout
    // gave it.
    const QString all = documentText(rtl ? fa_ : en_);
    QStringList missing;
    for (const QString& text : PdfSample::printedTexts(rtl)) {
        // A colon between a Persian word and a number is a neutral: the extractor's own bidi
        // pass may put it on either side of the number, so the pieces are looked for apart.
        for (const QString& piece : PdfKit::safe(text).split(QLatin1Char(':'))) {
            // A text that ends in a colon leaves an empty last piece, which is contained in
            // everything and so passes.
            const QString expected = letters(piece);
            // Gathered instead of failing at once, so one run shows every text that was lost.
            if (!all.contains(expected)) missing << expected;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(" | "))));
}

void TestPdfDocuments::cleanedTextPrinted() {
    // The extractor may order the arrow and the dots differently in a right-to-left line, so three
    // readings are accepted below.
    const QString fa = pageText(fa_, 1);
    // In a right-to-left line the arrow's "<" is drawn mirrored, and read back as drawn.
    QVERIFY2(fa.contains(QStringLiteral("<- ...")) || fa.contains(QStringLiteral("... >-")) ||
                 fa.contains(QStringLiteral(">- ...")),
             qPrintable(fa));
    const QString en = pageText(en_, 1);
    QVERIFY(en.contains(QStringLiteral("softhyphen zero width")));
    // NFKC in logical() would by itself turn a trade mark sign into TM and an ellipsis into three
    // dots. It leaves arrows alone, so "->" shows that the replacement happened before printing.
    QVERIFY(en.contains(QStringLiteral("TM ... -> => √ × * • fi e end")));
    for (const QString& text : {fa, en}) {
        // U+FFFD would mean a character the extractor could not map back to text. The raw arrow
        // U+2192 must be gone because it is printed as "->".
        QVERIFY(!text.contains(QChar(0xFFFD)));
        QVERIFY(!text.contains(QStringLiteral("\u2192")));
    }
}

void TestPdfDocuments::onlyTheBundledFonts_data() {
    fiveLaidOutPages_data();
}

void TestPdfDocuments::onlyTheBundledFonts() {
    QFETCH(bool, rtl);
    const QStringList lines = QString::fromUtf8(run(QStringLiteral("pdffonts"), {rtl ? fa_ : en_}))
                                  .split(QLatin1Char('\n'));
    // name type... emb sub uni object generation; the type may be two words.
    QStringList names;
    // The first two lines are the column titles and the rule beneath them.
    for (const QString& l : lines.mid(2)) {
        const QStringList cols = l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Skips the empty piece after the last line break, and keeps the column arithmetic below
        // from starting at a negative position.
        if (cols.size() < 6) continue;
        const QString name = cols.first();
        // Subsets are named with a six-letter tag and a plus sign.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+")).match(name).hasMatch(),
                 qPrintable(l));
        // Counted from the end because the type may take one word or two. In "ABCDEF+Name CID
        // TrueType Identity-H yes yes yes 12 0" there are nine columns, so the flags start at
        // index 4.
        const QStringList flags = cols.mid(cols.size() - 5, 3);
        QCOMPARE(flags, (QStringList{QStringLiteral("yes"), QStringLiteral("yes"),
                                     QStringLiteral("yes")}));  // embedded, subset, Unicode map
        // Drops the six letters and the plus sign, leaving the face name.
        names << name.mid(7);
    }
    names.sort();
    // One face may be embedded as several subsets with different tags, which count once here.
    names.removeDuplicates();
    QCOMPARE(names,
             (QStringList{QStringLiteral("Vazirmatn-Bold"), QStringLiteral("Vazirmatn-Regular")}));
}

void TestPdfDocuments::metadata_data() {
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("language");
    QTest::newRow("fa") << true << QStringLiteral("گزارش پروژه\u200Cها") << QStringLiteral("fa");
    QTest::newRow("en") << false << QStringLiteral("Project report") << QStringLiteral("en");
}

void TestPdfDocuments::metadata() {
    QFETCH(bool, rtl);
    QFETCH(QString, title);
    QFETCH(QString, language);
    const QString pdf = rtl ? fa_ : en_;
    QProcess p;
    // Starts the process directly instead of through run(), which drops the error output that is
    // checked below. ISO dates let QDateTime parse the creation date whatever the locale.
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-isodates"), pdf});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    // The language is added after the fact: the file must still read cleanly.
    QCOMPARE(p.readAllStandardError(), QByteArray());
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // Finds a line by its label at the line start, so a label inside another value doesn't match.
    // A missing field gives an empty string, which fails the comparison.
    auto field = [&](const QString& name) {
        const auto m = QRegularExpression(QStringLiteral("^%1:\\s+(.*)$").arg(name),
                                          QRegularExpression::MultilineOption)
                           .match(info);
        return m.hasMatch() ? m.captured(1).trimmed() : QString();
    };
    QCOMPARE(field(QStringLiteral("Title")), title);
    QCOMPARE(field(QStringLiteral("Author")), QStringLiteral("Zelvant"));
    const QDateTime created =
        QDateTime::fromString(field(QStringLiteral("CreationDate")), Qt::ISODate);
    QVERIFY2(created.isValid(), qPrintable(info));
    // Ten minutes either way leave room for a slow run between building the samples and reading
    // them here. The absolute value is needed because secsTo() is signed.
    QVERIFY(qAbs(created.secsTo(QDateTime::currentDateTime())) < 600);

    // The catalog in force is the last one written for the trailer's /Root.
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Latin-1 maps each byte to one character, so the binary parts of the file can't upset the
    // search.
    const auto root = QRegularExpression(QStringLiteral("/Root (\\d+) 0 R"))
                          .globalMatch(QString::fromLatin1(bytes));
    QString rootId;
    // Keeps the last match: an update appended to a PDF brings its own trailer, and that one
    // replaces those before it.
    for (auto it = root; it.hasNext();) rootId = it.next().captured(1);
    QVERIFY(!rootId.isEmpty());
    // The line break in front keeps object 2 from matching inside "12 0 obj". Searching from the
    // end finds the newest copy of an object that was written again.
    const qsizetype at = bytes.lastIndexOf(QByteArray("\n") + rootId.toLatin1() + " 0 obj");
    QVERIFY(at >= 0);
    // Cuts out this one object, so the type and language are looked for in the catalog and not
    // elsewhere in the file.
    const QByteArray catalog = bytes.mid(at, bytes.indexOf("endobj", at) - at);
    QVERIFY2(catalog.contains("/Type /Catalog"), catalog.constData());
    QVERIFY2(catalog.contains("/Lang (" + language.toLatin1() + ")"), catalog.constData());
}

// A character neither face has is left out, not drawn as an empty box: the page looks exactly
// like the page without it.
void TestPdfDocuments::missingGlyphsLeftOut() {
    QTemporaryDir dir;
    QList<QImage> pages;
    // The second text is the first with one Han and one Hiragana character put in, one beside
    // Persian letters and one between Latin ones.
    for (const QString& text :
         {QStringLiteral("سلام دنیا ab"), QStringLiteral("سلام \u6F22دنیا a\u3042b")}) {
        const PdfKit kit = PdfKit::load(true);
        // The number of pages made so far, 0 and then 1, keeps the files of the two rounds apart.
        const QString pdf = dir.filePath(QStringLiteral("g%1.pdf").arg(pages.size()));
        kit.document([&] { return QList<PdfBlock>{kit.paragraph(text)}; }).save(pdf);
        const QString png = dir.filePath(QStringLiteral("g%1").arg(pages.size()));
        // With -singlefile the image is named exactly after the given root, without a page number.
        // pdftoppm adds the .png ending itself.
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
             QStringLiteral("-singlefile"), pdf, png});
        pages << QImage(png + QStringLiteral(".png"));
        QVERIFY(!pages.last().isNull());
    }
    // Pixel equality also catches a leftover gap: a character that was left undrawn but still took
    // up width would shift its neighbours.
    QCOMPARE(pages.at(1), pages.at(0));
}

void TestPdfDocuments::signedAmountKeepsItsSignOnTheLeft_data() {
    QTest::addColumn<QString>("sign");
    QTest::newRow("minus") << QStringLiteral("-");
    QTest::newRow("minus sign") << QStringLiteral("\u2212");
    QTest::newRow("plus") << QStringLiteral("+");
}

// A Persian table cell holding only a signed amount reads like the screen: the sign to the
// left of the digits, the digits still against the cell's start.
void TestPdfDocuments::signedAmountKeepsItsSignOnTheLeft() {
    QFETCH(QString, sign);
    QTemporaryDir dir;
    const PdfKit kit = PdfKit::load(true);
    // Each call overwrites the same two files. That does no harm, because the image is loaded and
    // copied before the next call.
    auto render = [&](const QString& text) {
        const QString pdf = dir.filePath(QStringLiteral("s.pdf"));
        kit.document([&] { return QList<PdfBlock>{kit.paragraph(text)}; }).save(pdf);
        const QString png = dir.filePath(QStringLiteral("s"));
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                         QStringLiteral("-singlefile"), pdf, png});
        const QImage page(png + QStringLiteral(".png"));
        // Only the top of the page: the footer is the same in both.
        return page.copy(0, 0, page.width(), page.height() / 3).convertToFormat(QImage::Format_RGB32);
    };
    // The smallest rectangle around all dark pixels, or an empty one when the area is blank. Grey
    // values from 200 up are taken as background, which leaves out the faintest smoothing at the
    // edges.
    auto ink = [](const QImage& img) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 200) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QString digits = QStringLiteral("۳۰۰,۰۰۰");
    const QImage plain = render(digits);
    const QImage withSign = render(sign + digits);
    const QRect d = ink(plain);
    const QRect s = ink(withSign);
    QVERIFY(!d.isEmpty());
    // Equal right edges show that the sign pushed nothing aside: the digits stand where they stood
    // without it.
    QCOMPARE(s.right(), d.right());
    // The ink must reach at least three pixels further left, so a difference in edge smoothing
    // can't pass for a sign.
    QVERIFY2(s.left() < d.left() - 2, "the sign stands to the left of the digits");
}

// Wherever the page breaks, a caption stays with the table it introduces and a table's last row
// is not alone on the next page.
void TestPdfDocuments::noLabelOrRowLeftAlone() {
    QTemporaryDir dir;
    const PdfKit kit = PdfKit::load(false);
    const QString pdf = dir.filePath(QStringLiteral("b.pdf"));
    auto pageOf = [&](const QString& word, int pages) {
        for (int p = 1; p <= pages; ++p)
            if (pageText(pdf, p).contains(word)) return p;
        return 0;
    };
    for (double above = 640; above <= 764; above += 4) {
        kit.document([&] {
               return QList<PdfBlock>{
                   kit.gap(above), kit.caption(QStringLiteral("CAPTIONX"), 9, PdfColors::gray, 2),
                   kit.table(QString(), {QStringLiteral("HEADX"), QStringLiteral("Amount")},
                             {{QStringLiteral("ROWONE"), QStringLiteral("1")},
                              {QStringLiteral("ROWTWO"), QStringLiteral("2")},
                              {QStringLiteral("ROWTHREE"), QStringLiteral("3")}},
                             {})};
           }).save(pdf);
        const int pages = pageCount(pdf);
        const QString at = QStringLiteral("with %1 points above").arg(above);
        QVERIFY2(pageOf(QStringLiteral("CAPTIONX"), pages) == pageOf(QStringLiteral("ROWONE"), pages),
                 qPrintable(at));
        QVERIFY2(pageOf(QStringLiteral("ROWTWO"), pages) == pageOf(QStringLiteral("ROWTHREE"), pages),
                 qPrintable(at));
    }
}

void TestPdfDocuments::tableHeaderOnEveryPage_data() {
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("fa") << true
                        << QStringList{QStringLiteral("شناسه"), QStringLiteral("عنوان کار"),
                                       QStringLiteral("وضعیت"), QStringLiteral("مبلغ")};
    QTest::newRow("en") << false
                        << QStringList{QStringLiteral("Id"), QStringLiteral("Task"),
                                       QStringLiteral("Status"), QStringLiteral("Hours"),
                                       QStringLiteral("Amount")};
}

void TestPdfDocuments::tableHeaderOnEveryPage() {
    QFETCH(bool, rtl);
    QFETCH(QStringList, headers);
    const QString pdf = rtl ? fa_ : en_;
    int tablePages = 0;
    // Gathered over all the pages, so a row lost at a page break shows up as a missing id at the
    // end.
    QSet<QString> seenRows;
    for (int page = 1; page <= pageCount(pdf); ++page) {
        const QString text = pageText(pdf, page);
        bool hasRows = false;
        for (int r = 0; r < PdfSample::kTableRows; ++r) {
            if (text.contains(PdfSample::rowId(r))) {
                hasRows = true;
                seenRows.insert(PdfSample::rowId(r));
            }
        }
        // Pages without table rows need no header and aren't counted.
        if (!hasRows) continue;
        ++tablePages;
        // Compared without blanks, since a header such as "عنوان کار" may be broken over two lines
        // in a narrow column.
        for (const QString& h : headers)
            QVERIFY2(letters(text).contains(letters(h)),
                     qPrintable(QStringLiteral("page %1: %2").arg(page).arg(h)));
    }
    // The header check means little unless the table runs over several pages, so at least three
    // are required.
    QVERIFY(tablePages >= 3);
    QCOMPARE(seenRows.size(), PdfSample::kTableRows);
}

void TestPdfDocuments::firstColumnStandsAtTheStart_data() {
    fiveLaidOutPages_data();
}

void TestPdfDocuments::firstColumnStandsAtTheStart() {
    QFETCH(bool, rtl);
    // Page 2 of the sample has to hold table rows. Words are needed here and not plain text,
    // because the test is about positions.
    const QList<Word> all = words(rtl ? fa_ : en_, 2);
    int checked = 0;
    for (const Word& id : all) {
        if (!id.text.startsWith(QStringLiteral("R-"))) continue;
        for (const Word& other : all) {
            // Words whose tops differ by at most 2 points count as one table row. Comparing
            // addresses skips the id itself, even if another word has the same text.
            if (&other == &id || qAbs(other.yMin - id.yMin) > 2) continue;
            if (rtl)
                QVERIFY2(id.xMin > other.xMax, qPrintable(id.text + QLatin1Char(' ') + other.text));
            else
                QVERIFY2(id.xMax < other.xMin, qPrintable(id.text + QLatin1Char(' ') + other.text));
        }
        ++checked;
    }
    // Without this the test would pass on a page that has no row ids.
    QVERIFY(checked > 10);
}

void TestPdfDocuments::cellColorUsesLogicalColumns_data() {
    fiveLaidOutPages_data();
}

// Only the first logical column is coloured, and it is the widest one: in Persian the green
// text and the wide column stand at the right.
void TestPdfDocuments::cellColorUsesLogicalColumns() {
    QFETCH(bool, rtl);
    const PdfKit kit = PdfKit::load(rtl);
    // Every call of the colour function is noted here, to show which cells the kit asks about and
    // by which indexes.
    QList<QPair<int, int>> asked;
    // The return type must be written out, because the two returns have different types and the
    // lambda couldn't deduce one.
    const PdfCellColor color = [&](int row, int column) -> std::optional<QColor> {
        asked << qMakePair(row, column);
        if (column == 0) return QColor(Qt::green);
        return std::nullopt;
    };
    const QList<QStringList> rows{
        {QStringLiteral("WWWW"), QStringLiteral("b"), QStringLiteral("c")},
        {QStringLiteral("WWWW"), QStringLiteral("e"), QStringLiteral("f")}};
    // The colour function and the rows are locals captured by reference, so they have to outlive
    // the building and saving of the document.
    const PdfDocument doc = kit.document([&] {
        return QList<PdfBlock>{
            kit.table(QString(), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                      rows, {{0, PdfColumnWidth::fixed(400)}}, color)};
    });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("c.pdf"));
    doc.save(pdf);
    // Two rows of three columns make six calls, so the header row isn't asked about. The pair (1,
    // 2) shows that both indexes count from zero.
    QCOMPARE(asked.size(), 6);
    QVERIFY(asked.contains(qMakePair(1, 2)));

    // At 40 dots per inch the 400-point column is about 222 pixels wide (400 / 72 * 40), enough to
    // tell left from right.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("c"))});
    const QImage img(dir.filePath(QStringLiteral("c.png")));
    QVERIFY(!img.isNull());
    // The starting values are reversed on purpose: if no green pixel turns up, maxX stays -1 and
    // the check after the loop fails.
    int minX = img.width(), maxX = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor px = img.pixelColor(x, y);
            // White, grey and black have equal channels and never pass the margin of 60, while
            // pure and lightly smoothed green do.
            if (px.green() > px.red() + 60 && px.green() > px.blue() + 60) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
        }
    }
    QVERIFY(maxX >= 0);
    // The 400-point column takes the page's right (Persian) or left (English) two thirds.
    if (rtl)
        QVERIFY2(minX > img.width() * 0.3, qPrintable(QString::number(minX)));
    else
        QVERIFY2(maxX < img.width() * 0.7, qPrintable(QString::number(maxX)));
    const QString text = pageText(pdf, 1);
    QVERIFY(text.contains(QStringLiteral("WWWW")));
}

void TestPdfDocuments::cancelledShareWritesNothing() {
    const PdfKit kit = PdfKit::load(true);
    const PdfDocument doc =
        kit.document([&] { return QList<PdfBlock>{kit.paragraph(QStringLiteral("متن"))}; });
    QTemporaryDir dir;
    QStringList opened;
    // An empty optional from chooseSavePath stands for a dialog the user cancelled. share() then
    // returns false and the opening hook is not called.
    PdfShareHooks hooks{[](const QString&) { return std::optional<QString>(); },
                        [&](const QString& path) { opened << path; }};
    QVERIFY(!PdfKit::share(doc, QStringLiteral("x.pdf"), hooks));
    QVERIFY(opened.isEmpty());
    const QString target = dir.filePath(QStringLiteral("x.pdf"));
    // Only the path hook is replaced; the opening hook stays and goes on writing to the same list.
    hooks.chooseSavePath = [&](const QString&) { return std::optional<QString>(target); };
    QVERIFY(PdfKit::share(doc, QStringLiteral("x.pdf"), hooks));
    // Exactly one entry also confirms that the cancelled attempt before it opened nothing.
    QCOMPARE(opened, QStringList{target});
    QCOMPARE(pageCount(target), 1);
    // A folder that does not exist is an error, not a silent success.
    hooks.chooseSavePath = [&](const QString&) {
        return std::optional<QString>(dir.filePath(QStringLiteral("no/such/x.pdf")));
    };
    QVERIFY_THROWS_EXCEPTION(PdfError, PdfKit::share(doc, QStringLiteral("x.pdf"), hooks));
}

// Uses the full application macro, unlike a test without a GUI, because Qt's font classes need a
// GUI application object.
QTEST_MAIN(TestPdfDocuments)
#include "tst_pdf_documents.moc"
