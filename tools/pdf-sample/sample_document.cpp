/*
 * Builds a sample PDF in Persian or English, and lists the texts printed in it. Both start from
 * the same place: texts picks the wording for the language and makes the long paragraph, and
 * tableRows makes the table from it. PdfSample::build turns them into blocks through the kit,
 * while PdfSample::printedTexts flattens them into a list. A text added to one of these two does
 * not reach the other by itself, so they have to be changed together.
 */
#include "sample_document.h"

QString PdfSample::rowId(int row) {
    // Rows count from 0 but ids from 1, padded to three digits: row 0 gives R-001 and row 41 gives
    // R-042. Longer numbers are not cut.
    return QStringLiteral("R-%1").arg(row + 1, 3, 10, QLatin1Char('0'));
}

namespace {

// All wording for one language. Both languages fill the same fields, so a new field needs a value
// in persian and in english, except longParagraph, which texts derives.
struct Texts {
    QString title;
    QStringList headerLines;
    QList<std::pair<QString, QString>> cards;
    QString section1, section2, section3;
    QString subsection;
    QString sentence;  // the long paragraph repeats it
    QString secondParagraph;
    QString longParagraph;
    QString cleaned;
    QStringList tableHeaders;
    QString emptyText;
    QString rowTitle;
    QList<std::pair<QString, QString>> totals;
    QString emphasis;
    QString dateLabel, note, signatureLabel;
    QList<std::pair<QString, QString>> parties;
};

// Replaces only the ten ASCII digits and leaves other characters alone. The Persian digits lie in
// order from U+06F0, so '7' becomes U+06F7.
QString persianDigits(QString s) {
    for (int d = 0; d < 10; ++d) s.replace(QChar(char16_t(u'0' + d)), QChar(char16_t(0x06F0 + d)));
    return s;
}

Texts persian() {
    Texts t;
    t.title = QStringLiteral("گزارش پروژه‌ها");
    t.headerLines = {QStringLiteral("کارفرما: استودیو نقش"), QStringLiteral("تاریخ: ۱۴۰۳/۰۲/۱۵")};
    t.cards = {{QStringLiteral("درآمد"), QStringLiteral("۱۲٬۵۰۰٬۰۰۰ تومان")},
               {QStringLiteral("هزینه"), QStringLiteral("۳٬۲۰۰٬۰۰۰ تومان")},
               {QStringLiteral("مانده"), QStringLiteral("۹٬۳۰۰٬۰۰۰ تومان")}};
    t.section1 = QStringLiteral("خلاصه کار");
    t.section2 = QStringLiteral("فهرست کارها");
    t.section3 = QStringLiteral("جمع‌بندی");
    t.subsection = QStringLiteral("یادداشت‌های جلسه با کارفرما");
    t.sentence = QStringLiteral(
        "طراحی صفحه اصلی و فهرست محصولات با هماهنگی کارفرما انجام شد و نسخه "
        "نخست برای بازبینی فرستاده شد.");
    t.secondParagraph = QStringLiteral("بند دوم پس از پنج سطر خالی.");
    // Puts hard cases for text cleaning in one line: a zero-width non-joiner inside a word,
    // direction marks, a soft hyphen, a ligature form, letters followed by combining marks,
    // symbols, and emoji joined by U+200D.
    t.cleaned = QStringLiteral(
        "پاک‌سازی: می\u200Cروم \u200Fمتن\u200E ۱۲٪ ½ \u2026 → ✓ ★ ● "
        "ﻻ "
        "اٴ "
        "\u0627\u0653 "
        "\u0628\u064E\u0627\u0628 خانۀ 😀\u200D👍 \u00ADپایان");
    t.tableHeaders = {QStringLiteral("شناسه"), QStringLiteral("عنوان کار"), QStringLiteral("وضعیت"),
                      QStringLiteral("ساعت"), QStringLiteral("مبلغ")};
    t.emptyText = QStringLiteral("موردی برای نمایش نیست");
    // The %1 is filled with the row number in tableRows.
    t.rowTitle = QStringLiteral("طراحی صفحه شماره %1");
    t.totals = {{QStringLiteral("جمع کل"), QStringLiteral("۱۲٬۵۰۰٬۰۰۰ تومان")},
                {QStringLiteral("پرداخت‌شده"), QStringLiteral("۳٬۰۰۰٬۰۰۰ تومان")},
                {QStringLiteral("مانده"), QStringLiteral("۹٬۵۰۰٬۰۰۰ تومان")}};
    // The same wording as the label of the last total, to which it refers; change both together.
    t.emphasis = QStringLiteral("مانده");
    t.dateLabel = QStringLiteral("تاریخ");
    t.note = QStringLiteral("این صورتحساب پس از امضای هر دو طرف معتبر است.");
    t.signatureLabel = QStringLiteral("امضا");
    t.parties = {{QStringLiteral("کارفرما"), QStringLiteral("استودیو نقش")},
                 {QStringLiteral("مجری"), QStringLiteral("سارا احمدی")}};
    return t;
}

Texts english() {
    Texts t;
    t.title = QStringLiteral("Project report");
    t.headerLines = {QStringLiteral("Client: Naqsh Studio"), QStringLiteral("Date: 2024-05-04")};
    t.cards = {{QStringLiteral("Income"), QStringLiteral("12,500,000 toman")},
               {QStringLiteral("Expenses"), QStringLiteral("3,200,000 toman")},
               {QStringLiteral("Balance"), QStringLiteral("9,300,000 toman")}};
    t.section1 = QStringLiteral("Summary of work");
    t.section2 = QStringLiteral("Task list");
    t.section3 = QStringLiteral("Conclusion");
    t.subsection = QStringLiteral("Notes from the client meeting");
    t.sentence = QStringLiteral(
        "The home page and the product list were designed together with the "
        "client and the first version was sent for review.");
    t.secondParagraph = QStringLiteral("Second paragraph after five empty lines.");
    // The Latin counterpart: a soft hyphen, a zero-width space, the single-character fi ligature,
    // an e with a separate accent, joined emoji and a U+FEFF in the middle of the text.
    t.cleaned = QStringLiteral(
        "Cleaning: soft\u00ADhyphen \u200Bzero width ½ ™ \u2026 → ⇒ ✓ ✗ ★ ● ﬁ e\u0301 "
        "😀\u200D👍 \uFEFFend");
    t.tableHeaders = {QStringLiteral("Id"), QStringLiteral("Task"), QStringLiteral("Status"),
                      QStringLiteral("Hours"), QStringLiteral("Amount")};
    t.emptyText = QStringLiteral("Nothing to show");
    t.rowTitle = QStringLiteral("Design of page %1");
    t.totals = {{QStringLiteral("Total"), QStringLiteral("12,500,000 toman")},
                {QStringLiteral("Paid"), QStringLiteral("3,000,000 toman")},
                {QStringLiteral("Balance due"), QStringLiteral("9,500,000 toman")}};
    // Has to stay equal to the label of the last total above.
    t.emphasis = QStringLiteral("Balance due");
    t.dateLabel = QStringLiteral("Date");
    t.note = QStringLiteral("This invoice is valid once signed by both parties.");
    t.signatureLabel = QStringLiteral("Signature");
    t.parties = {{QStringLiteral("Client"), QStringLiteral("Naqsh Studio")},
                 {QStringLiteral("Contractor"), QStringLiteral("Sara Ahmadi")}};
    return t;
}

Texts texts(bool fa) {
    Texts t = fa ? persian() : english();
    // Six copies of the sentence make a paragraph long enough to wrap over several lines. Each
    // copy is followed by a space, so the words at the joins do not run together.
    for (int i = 0; i < 6; ++i) t.longParagraph += t.sentence + QLatin1Char(' ');
    // Five line breaks in a row test how a run of empty lines is handled between two paragraphs.
    t.longParagraph += QStringLiteral("\n\n\n\n\n") + t.secondParagraph;
    return t;
}

// The cells are in the order of tableHeaders: id, title, status, hours, amount. PdfSample::build
// refers to these columns by number, so a new order must be carried over there.
QList<QStringList> tableRows(const Texts& t, bool fa) {
    const QStringList statuses =
        fa ? QStringList{QStringLiteral("انجام‌شده"), QStringLiteral("در جریان"),
                         QStringLiteral("باز")}
           : QStringList{QStringLiteral("Done"), QStringLiteral("In progress"),
                         QStringLiteral("Open")};
    QList<QStringList> rows;
    for (int r = 0; r < PdfSample::kTableRows; ++r) {
        // Hours go from 1:30 to 9:30 and then start again, so row 9 is back at 1:30.
        QString hours = QString::number(1 + r % 9) + QStringLiteral(":30");
        // Row 0 gives 150,000 and row 1 gives 300,000.
        QString amount = QStringLiteral("%1,000").arg((r + 1) * 150);
        QString title = t.rowTitle.arg(r + 1);
        // Digits are changed only after the numbers are filled in; doing it earlier would also
        // change the 1 in the title's %1 placeholder. The comma becomes U+066C, the Arabic
        // thousands separator. The id keeps its ASCII digits in both languages.
        if (fa) {
            hours = persianDigits(hours);
            amount = persianDigits(amount).replace(QLatin1Char(','), QChar(0x066C));
            title = persianDigits(title);
        }
        // Hits rows 5, 22, 39 and so on, as far as the table reaches.
        if (r % 17 == 5) title += QStringLiteral("\n") + t.subsection;  // a two-line cell
        rows << QStringList{PdfSample::rowId(r), title, statuses.at(r % 3), hours, amount};
    }
    return rows;
}

}  // namespace

// Texts that occur more than once in the document, such as the subsection title, may be repeated
// in the list.
QStringList PdfSample::printedTexts(bool rtl) {
    const Texts t = texts(rtl);
    QStringList out{t.title};
    out << t.headerLines;
    for (const auto& [label, value] : t.cards) out << label << value;
    // The long paragraph is represented by its two parts, the sentence and the second paragraph,
    // since the whole is broken over lines. The cleaning sample is not listed.
    out << t.section1 << t.section2 << t.section3 << t.subsection << t.sentence << t.secondParagraph
        << t.emptyText << t.tableHeaders;
    for (const QStringList& row : tableRows(t, rtl)) {
        // A cell with a line break gives one entry per line, so row 5 adds its title and the
        // subsection text separately.
        for (const QString& cell : row) out << cell.split(QLatin1Char('\n'));
    }
    for (const auto& [label, value] : t.totals) out << label << value;
    out << t.dateLabel << t.note << t.signatureLabel;
    for (const auto& [title, name] : t.parties) out << title << name;
    return out;
}

// The language follows the kit's direction, so a right-to-left kit gets the Persian texts and the
// other one the English.
PdfDocument PdfSample::build(const PdfKit& kit) {
    const bool fa = kit.rtl();
    const Texts t = texts(fa);
    const QList<QStringList> rows = tableRows(t, fa);
    // Colours the amount in every third row. tableRows uses the same remainder to give those rows
    // the first status, the finished one.
    PdfCellColor color = [](int row, int column) -> std::optional<QColor> {
        if (column == 4 && row % 3 == 0) return PdfColors::success;
        return std::nullopt;
    };
    // The id and hours columns have fixed widths, as their texts are short and even. The other
    // three have flex weights of 3, 1.2 and 1.4, with the largest for the title.
    QMap<int, PdfColumnWidth> widths{{0, PdfColumnWidth::fixed(52)},
                                     {1, PdfColumnWidth::flex(3)},
                                     {2, PdfColumnWidth::flex(1.2)},
                                     {3, PdfColumnWidth::fixed(50)},
                                     {4, PdfColumnWidth::flex(1.4)}};

    // The callback refers to the local texts, rows, widths and colour function by reference, so it
    // may be called only until build returns.
    return kit.document([&] {
        // The order here is the order in the document. The table without rows comes first to show
        // the empty text, and the long paragraph is used three times to fill space around the page
        // breaks.
        return QList<PdfBlock>{
            kit.header(t.title, t.headerLines),
            kit.summaryCards(t.cards),
            kit.sectionTitle(t.section1),
            kit.paragraph(t.longParagraph),
            kit.subsectionTitle(t.subsection),
            kit.paragraph(t.cleaned),
            kit.table(t.emptyText, t.tableHeaders, {}),
            kit.sectionTitle(t.section2),
            kit.table(t.emptyText, t.tableHeaders, rows, widths, color),
            kit.sectionTitle(t.section3),
            kit.paragraph(t.longParagraph),
            kit.paragraph(t.longParagraph),
            kit.totalsBox(t.totals, t.emphasis),
            kit.signatures(t.dateLabel, t.note, t.parties, t.signatureLabel),
        };
    });
}
