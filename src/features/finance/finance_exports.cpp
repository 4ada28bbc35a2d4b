/*
 * Turns listed incomes or expenses into finished export contents, and lays those contents out as a
 * PDF. incomes() and expenses() walk the list once, building two parallel sets of rows: display
 * texts for the PDF and the CSV section, and sheet values made by CsvKit. The totals gathered on
 * the way become the summary. document() only arranges what is already in FinanceExportContents,
 * so wording and amounts are settled before it runs.
 */
#include "finance_exports.h"

#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"

namespace {

QString moneyToman(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

// Used for display rows only; the sheet rows keep an empty cell where the printed table shows the
// placeholder.
QString orNone(const QString& text) {
    return text.isEmpty() ? Formats::kNone : text;
}

// The Persian name is decoded as UTF-8 and the other as Latin-1, so a non-ASCII name belongs in
// the first argument.
QString fileBase(const char* persian, const char* other) {
    return Formats::isFa() ? QString::fromUtf8(persian) : QString::fromLatin1(other);
}

}  // namespace

namespace FinanceExport {

// Rows keep the order of the list. Headers, widths, display rows and sheet rows all share one
// column order, so a new column has to be added to all four at the same position.
FinanceExportContents incomes(const std::vector<PaymentRecord>& listed, const FinanceScope& scope) {
    FinanceExportContents c;
    c.title = tr_(QStringLiteral("finance.incomes_pdf_title"));
    c.subtitle = scope.describe();
    c.emptyText = tr_(QStringLiteral("reports.pdf_empty"));
    c.fileBase = fileBase("دریافتی-ها", "incomes");
    c.logPrefix = QStringLiteral("incomes PDF export failed: ");
    c.headers = {tr_(QStringLiteral("reports.col_date")), tr_(QStringLiteral("reports.col_desc")),
                 tr_(QStringLiteral("reports.project")), tr_(QStringLiteral("reports.client")),
                 tr_(QStringLiteral("finance.amount"))};
    // Keyed by column index: date and amount have fixed widths, and the text columns share the
    // rest in the ratio 3:2:2.
    c.widths = {{0, PdfColumnWidth::fixed(90)},
                {1, PdfColumnWidth::flex(3)},
                {2, PdfColumnWidth::flex(2)},
                {3, PdfColumnWidth::flex(2)},
                {4, PdfColumnWidth::fixed(85)}};
    qint64 total = 0;
    QList<QStringList> sheetRows;
    for (const PaymentRecord& p : listed) {
        // Transfer halves enter with their sign, so +500 and −500 cancel in the total when both
        // are listed, though each still adds one to the count.
        Money::addTo(total, p.amount);
        QString desc;
        QString amount;
        if (p.isTransfer()) {
            desc = Finance::transferLabel(scope.invoices(), p);
            // The sign is written by hand and the amount made positive, so it is not shown twice:
            // -500 becomes "−" followed by the text for 500. Ordinary incomes carry no sign.
            amount = (p.amount < 0 ? QStringLiteral("−") : QStringLiteral("+")) +
                     Formats::money(p.amount < 0 ? -p.amount : p.amount);
        } else {
            // An income without a note is described by its payment method, so the description
            // column still says something.
            desc = p.note.isEmpty() ? Finance::payMethodLabel(p.method) : p.note;
            amount = Formats::money(p.amount);
        }
        c.rows << QStringList{Formats::date(p.date), desc,
                              orNone(scope.projectTitle(scope.incomeProject(p))),
                              orNone(scope.clientName(scope.incomeClient(p))), amount};
        sheetRows << QStringList{
            CsvKit::sheetDate(p.date), desc, scope.projectTitle(scope.incomeProject(p)),
            scope.clientName(scope.incomeClient(p)), CsvKit::sheetMoney(p.amount)};
    }
    const QString totalLabel = tr_(QStringLiteral("finance.total_income"));
    c.summary = {{tr_(QStringLiteral("finance.count")), Formats::number(qint64(listed.size()))},
                 {totalLabel, moneyToman(total)}};
    // Uses the same string as the summary row, which lets the totals box find the row to stress by
    // its label.
    c.emphasisLabel = totalLabel;
    c.csv = {CsvSection{c.title, c.headers, c.rows, c.emptyText, sheetRows}};
    return c;
}

// Like incomes(), but also sums by category and exports the summary as a second CSV section.
FinanceExportContents expenses(const std::vector<Expense>& listed, const FinanceScope& scope) {
    FinanceExportContents c;
    c.title = tr_(QStringLiteral("finance.expenses_pdf_title"));
    c.subtitle = scope.describe();
    c.emptyText = tr_(QStringLiteral("reports.pdf_empty"));
    c.fileBase = fileBase("هزینه-ها", "expenses");
    c.logPrefix = QStringLiteral("expenses PDF export failed: ");
    c.headers = {tr_(QStringLiteral("reports.col_date")), tr_(QStringLiteral("finance.category")),
                 tr_(QStringLiteral("reports.col_desc")), tr_(QStringLiteral("reports.project")),
                 tr_(QStringLiteral("finance.amount"))};
    c.widths = {{0, PdfColumnWidth::fixed(90)},
                {1, PdfColumnWidth::flex(2)},
                {2, PdfColumnWidth::flex(3)},
                {3, PdfColumnWidth::flex(2)},
                {4, PdfColumnWidth::fixed(85)}};
    qint64 total = 0;
    QList<ExpenseCategory> order;
    QHash<int, qint64> sums;
    QList<QStringList> sheetRows;
    for (const Expense& e : listed) {
        Money::addTo(total, e.amount);
        // The hash has no fixed order, so this list remembers when a category first appeared. Rent
        // 100, travel 50, rent 30 gives rent 130, then travel 50, and a total of 180.
        if (!order.contains(e.category)) order << e.category;
        Money::addTo(sums[int(e.category)], e.amount);
        c.rows << QStringList{Formats::date(e.date), Finance::expenseCategoryLabel(e.category),
                              orNone(e.note), orNone(scope.projectTitle(e.projectUuid)),
                              Formats::money(e.amount)};
        sheetRows << QStringList{CsvKit::sheetDate(e.date),
                                 Finance::expenseCategoryLabel(e.category), e.note,
                                 scope.projectTitle(e.projectUuid), CsvKit::sheetMoney(e.amount)};
    }
    const QString toman = tr_(QStringLiteral("common.toman"));
    for (ExpenseCategory cat : order)
        c.summary << std::pair{Finance::expenseCategoryLabel(cat),
                               Formats::money(sums.value(int(cat))) + QLatin1Char(' ') + toman};
    const QString totalLabel = tr_(QStringLiteral("finance.total_expenses"));
    // Appended after the categories so that the total is the last row, and before summaryRows is
    // built so that the CSV summary has it too.
    c.summary << std::pair{totalLabel, moneyToman(total)};
    c.emphasisLabel = totalLabel;
    QList<QStringList> summaryRows;
    for (const auto& [label, value] : c.summary) summaryRows << QStringList{label, value};
    // Built again from the sums rather than from the summary texts, because sheet cells take
    // CsvKit's form of the amount. It must follow the same row order as summaryRows: categories
    // first, then the total.
    QList<QStringList> sheetSummary;
    for (ExpenseCategory cat : order)
        sheetSummary << QStringList{Finance::expenseCategoryLabel(cat),
                                    CsvKit::sheetMoney(sums.value(int(cat)))};
    sheetSummary << QStringList{totalLabel, CsvKit::sheetMoney(total)};
    c.csv = {
        CsvSection{c.title, c.headers, c.rows, std::nullopt, sheetRows},
        CsvSection{tr_(QStringLiteral("finance.summary_section")),
                   {tr_(QStringLiteral("finance.category")), tr_(QStringLiteral("finance.amount"))},
                   summaryRows,
                   std::nullopt,
                   sheetSummary}};
    return c;
}

// The blocks are listed in page order: header with the filter description, table, then the summary
// box. The same layout serves incomes and expenses.
PdfDocument document(const FinanceExportContents& c, const PdfKit& kit) {
    return kit.document([&] {
        QList<PdfBlock> blocks;
        blocks << kit.header(c.title, {c.subtitle}) << kit.gap(10);
        blocks << kit.table(c.emptyText, c.headers, c.rows, c.widths);
        blocks << kit.sectionTitle(tr_(QStringLiteral("finance.summary_section")))
               << kit.totalsBox(c.summary, c.emphasisLabel);
        return blocks;
    });
}

}  // namespace FinanceExport
