/*
 * Builds the export of one ledger month in two stages. contents turns the figures, entries and
 * rules into finished, translated text, and csvSections and document then lay that same text out
 * as CSV or PDF, so both formats show the same values. Each table carries its amount column and a
 * list of income flags parallel to its rows, which the PDF uses for colouring. No state is kept
 * between calls; the current time is passed in.
 */
#include "ledger_export.h"

#include "pdf/pdf_kit.h"
#include "utils/formats.h"
#include "utils/localization.h"

namespace {

QString t(const char* key) {
    return tr_(QString::fromLatin1(key));
}

QString withToman(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + t("common.toman");
}

QString entryStatus(const LedgerEntry& e, const QDateTime& now) {
    // Paid is tested first, so a paid entry never shows as overdue, however old its date.
    if (e.paid) return t("ledger.status_paid");
    return e.isOverdue(now) ? t("ledger.overdue") : t("ledger.unpaid");
}

}  // namespace

namespace LedgerExport {

LedgerExportContents contents(const LedgerMonthFigures& month, const std::vector<LedgerRule>& rules,
                              const QDateTime& now) {
    LedgerExportContents c;
    c.title = t("ledger.export_title");
    c.monthLabel = LedgerView::monthLabel(month.monthIndex);
    c.emptyText = t("reports.pdf_empty");

    // The sign is written by hand in front of the absolute value. Income 300 and expense 500 give
    // a balance of -200, shown as "−" followed by the money text of 200 and the currency word.
    const qint64 balance = month.balance();
    c.summary << std::pair{t("ledger.income"), withToman(month.income)}
              << std::pair{t("ledger.expense"), withToman(month.expense)}
              << std::pair{t("ledger.balance"), (balance < 0 ? QStringLiteral("−") : QString()) +
                                                    withToman(balance < 0 ? -balance : balance)};
    // The summary has three pairs, or five when something is committed; both outputs take their
    // length from this list.
    if (month.committed > 0)
        c.summary << std::pair{t("ledger.committed"), withToman(month.committed)}
                  << std::pair{t("ledger.earned"), withToman(month.earned)};

    const QString amountHeader =
        t("reports.col_amount") + QStringLiteral(" (") + t("common.toman") + QLatin1Char(')');
    // Both tables below walk these groups, so the entries appear in the same category order as the
    // totals.
    const auto groups = LedgerView::groups(month.entries);

    c.byCategory.title = t("ledger.export_by_category");
    c.byCategory.headers = {t("finance.category"), t("finance.count"), amountHeader};
    // Zero-based position of amountHeader in the headers; moving a column means changing this too,
    // or the colour lands on the wrong cells.
    c.byCategory.amountColumn = 2;
    for (const auto& g : groups) {
        c.byCategory.rows << QStringList{ledgerCategoryLabel(g.category),
                                         Formats::number(qint64(g.items.size())),
                                         LedgerView::signedMoney(g.kind, g.total)};
        // One flag for each row, added right after it: the PDF looks the flag up by row number, so
        // a row without its flag would shift the colours of those below.
        c.byCategory.incomeRows << (g.kind == LedgerKind::income);
    }

    c.entries.title = t("ledger.export_entries");
    c.entries.headers = {t("reports.col_desc"), t("finance.category"), t("reports.col_date"),
                         t("ledger.col_status"), amountHeader};
    c.entries.amountColumn = 4;
    for (const auto& g : groups) {
        for (const LedgerEntry& e : g.items) {
            QString description = LedgerView::entryTitle(e);
            // An entry with progress gets it after its title, in brackets; the others keep the
            // bare title. All rules are passed, inactive ones included.
            if (const auto p = LedgerView::entryProgress(e, rules))
                description += QStringLiteral(" (") +
                               tr_(QStringLiteral("ledger.instalment"),
                                   {{QStringLiteral("current"), Formats::number(p->current)},
                                    {QStringLiteral("total"), Formats::number(p->total)}}) +
                               QLatin1Char(')');
            c.entries.rows << QStringList{description, ledgerCategoryLabel(e.category),
                                          Formats::date(e.date), entryStatus(e, now),
                                          LedgerView::signedMoney(e.kind, e.amount)};
            c.entries.incomeRows << (e.kind == LedgerKind::income);
        }
    }

    LedgerExportTable ruleTable;
    ruleTable.title = t("ledger.rules_title");
    ruleTable.headers = {t("ledger.entry_title"),      t("finance.category"),
                         t("ledger.day_of_month"),     amountHeader,
                         t("ledger.col_instalments"), t("ledger.col_remaining")};
    ruleTable.amountColumn = 3;
    for (const LedgerRule& r : rules) {
        // Inactive rules get neither a row nor a flag, which keeps the two lists in step.
        if (!r.active) continue;
        QString instalments, remaining;
        // A rule without progress keeps both strings empty, so its row still has six cells to
        // match the six headers.
        if (const auto p = LedgerProgress::of(r, now)) {
            instalments = tr_(QStringLiteral("ledger.instalment_short"),
                              {{QStringLiteral("current"), Formats::number(p->current)},
                               {QStringLiteral("total"), Formats::number(p->total)}});
            remaining = Formats::money(p->remaining);
        }
        ruleTable.rows << QStringList{r.title,
                                      ledgerCategoryLabel(r.category),
                                      Formats::number(r.dayOfMonth),
                                      LedgerView::signedMoney(r.kind, r.amount),
                                      instalments,
                                      remaining};
        ruleTable.incomeRows << (r.kind == LedgerKind::income);
    }
    // Left unset when no active rule exists, which makes both outputs drop the section instead of
    // printing an empty one.
    if (!ruleTable.rows.isEmpty()) c.rules = ruleTable;
    return c;
}

QList<CsvSection> csvSections(const LedgerExportContents& c) {
    QList<CsvSection> out;
    CsvSection head;
    head.title = c.title + QStringLiteral(" — ") + c.monthLabel;
    QStringList values;
    // The label and value pairs are turned on their side: labels become the header line and values
    // the single row beneath it, so three pairs make three columns.
    for (const auto& [label, value] : c.summary) {
        head.headers << label;
        values << value;
    }
    head.rows << values;
    out << head;
    out << CsvSection{c.byCategory.title, c.byCategory.headers, c.byCategory.rows, c.emptyText};
    out << CsvSection{c.entries.title, c.entries.headers, c.entries.rows, c.emptyText};
    // Needs no text for the empty case, because contents sets this table only when it has rows.
    if (c.rules) out << CsvSection{c.rules->title, c.rules->headers, c.rules->rows, std::nullopt};
    return out;
}

// The extension comes without its dot, which the pattern already ends with. Year 1403, month 2 and
// "csv" give "personal-ledger-1403-02.csv" outside Persian; the zero padding keeps the months of a
// year in order when sorted by name.
QString fileName(int monthIndex, const QString& extension) {
    const auto [year, month] = LedgerMonths::fromIndex(monthIndex);
    return (Formats::isFa() ? QStringLiteral("دخل-و-خرج") : QStringLiteral("personal-ledger")) +
           QStringLiteral("-%1-%2.").arg(year).arg(month, 2, 10, QLatin1Char('0')) + extension;
}

PdfDocument document(const LedgerExportContents& c, const PdfKit& kit) {
    const auto incomeColour = [](const LedgerExportTable& table) -> PdfCellColor {
        // By value: the kit may keep the callback past this call.
        return [income = table.incomeRows, amountColumn = table.amountColumn](
                   int row, int column) -> std::optional<QColor> {
            // Income amounts are coloured and everything else keeps the default. The row is
            // checked against both ends of the list before it is used as an index.
            if (column == amountColumn && row >= 0 && row < income.size() && income[row])
                return PdfColors::success;
            return std::nullopt;
        };
    };
    // Pairs a heading with its table, and passes the shared empty text for a month without rows.
    const auto section = [&](const LedgerExportTable& table,
                             const QMap<int, PdfColumnWidth>& widths) -> QList<PdfBlock> {
        return {kit.sectionTitle(table.title),
                kit.table(c.emptyText, table.headers, table.rows, widths, incomeColour(table))};
    };
    return kit.document([&] {
        QList<PdfBlock> blocks;
        blocks << kit.header(c.title, {c.monthLabel}) << kit.gap(14);
        blocks << kit.summaryCards(c.summary);
        // The widths are keyed by column position, so they have to change together with the
        // headers set in contents.
        blocks << section(c.byCategory, {{0, PdfColumnWidth::flex(3)},
                                         {1, PdfColumnWidth::fixed(52)},
                                         {2, PdfColumnWidth::fixed(92)}});
        blocks << section(c.entries, {{0, PdfColumnWidth::flex(3)},
                                      {1, PdfColumnWidth::flex(2)},
                                      {2, PdfColumnWidth::fixed(80)},
                                      {3, PdfColumnWidth::fixed(62)},
                                      {4, PdfColumnWidth::fixed(80)}});
        // The optional is tested before it is dereferenced; without active rules the document ends
        // with the entries.
        if (c.rules)
            blocks << section(*c.rules, {{0, PdfColumnWidth::flex(3)},
                                         {1, PdfColumnWidth::flex(2)},
                                         {2, PdfColumnWidth::fixed(42)},
                                         {3, PdfColumnWidth::fixed(76)},
                                         {4, PdfColumnWidth::fixed(56)},
                                         {5, PdfColumnWidth::fixed(76)}});
        return blocks;
    });
}

}  // namespace LedgerExport
