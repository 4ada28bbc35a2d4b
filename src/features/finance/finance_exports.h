#pragma once

#include "export/csv_kit.h"
#include "finance/finance_filter.h"
#include "pdf/pdf_kit.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <utility>
#include <vector>

// What the incomes and expenses exports print: one table and a summary, with the filter's
// description under the title. Texts are finished (digits, dates, amounts by the language).
struct FinanceExportContents {
    QString title;
    QString subtitle;
    QString emptyText;
    QString fileBase;  // without extension
    QString logPrefix;
    QStringList headers;
    QList<QStringList> rows;
    QMap<int, PdfColumnWidth> widths;
    QList<std::pair<QString, QString>> summary;
    QString emphasisLabel;
    QList<CsvSection> csv;
};

namespace FinanceExport {

// The listed incomes in their order; project and client follow the income's invoice and
// project where the income names none, "—" when nothing does.
FinanceExportContents incomes(const std::vector<PaymentRecord>& listed, const FinanceScope& scope);
// The listed expenses, with a summary row per category in order of first occurrence.
FinanceExportContents expenses(const std::vector<Expense>& listed, const FinanceScope& scope);

PdfDocument document(const FinanceExportContents& contents, const PdfKit& kit);

}  // namespace FinanceExport
