#pragma once

#include "export/csv_kit.h"
#include "ledger_month.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// One table of the exported ledger month, shared by the PDF and the CSV.
struct LedgerExportTable {
    QString title;
    QStringList headers;
    QList<QStringList> rows;
    QList<bool> incomeRows;  // per row: its amount is coloured as income in the PDF
    int amountColumn = 0;
};

// The exported month, texts already translated and formatted.
struct LedgerExportContents {
    QString title;
    QString monthLabel;
    QList<std::pair<QString, QString>> summary;
    LedgerExportTable byCategory;
    LedgerExportTable entries;
    std::optional<LedgerExportTable> rules;  // only while some rule is active
    QString emptyText;
};

class PdfDocument;
class PdfKit;

namespace LedgerExport {

// The month's contents; `rules` are all rules (the table keeps the active ones), `now` decides
// what is overdue and which instalment a rule is at.
LedgerExportContents contents(const LedgerMonthFigures& month, const std::vector<LedgerRule>& rules,
                              const QDateTime& now);

QList<CsvSection> csvSections(const LedgerExportContents& c);
// "دخل-و-خرج" in Persian, "personal-ledger" otherwise, then the Jalali month as "-1404-03"
// (so a second month does not take the first one's name), then the extension.
QString fileName(int monthIndex, const QString& extension);

// The ledger month as a printed document, laid out in the kit's direction.
PdfDocument document(const LedgerExportContents& c, const PdfKit& kit);

}  // namespace LedgerExport
