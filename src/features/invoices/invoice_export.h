#pragma once

#include "export/csv_kit.h"
#include "finance/finance_filter.h"
#include "models/invoice.h"
#include "models/payment_record.h"
#include "pdf/pdf_kit.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QQuickItem>
#include <QStringList>

#include <functional>
#include <vector>

// The printed forms of invoices: one invoice as a PDF, and the listed invoices as a PDF or CSV
// with a section per invoice. Texts are finished here (digits, dates, amounts by the language).
namespace InvoiceExport {

// What one invoice's PDF prints, taken from the form's current values.
struct Sheet {
    Invoice invoice;
    QString clientName;                   // "" when no client exists
    QString projectTitle;                 // "" when no project exists
    std::vector<PaymentRecord> payments;  // this invoice's payments
    QList<QPair<QString, QString>> payeeRows;
};

// One payment as the tables print it: date, method, description, amount (transfer halves
// signed, with their transfer wording).
QStringList paymentCells(const PaymentRecord& payment, const RecordList<Invoice>& invoices);
QStringList itemCells(const InvoiceItem& item);
// The same cells for spreadsheets: plain integers and ISO dates.
QStringList paymentSheetCells(const PaymentRecord& payment, const RecordList<Invoice>& invoices);
QStringList itemSheetCells(const InvoiceItem& item);

// The invoice's totals box: subtotal, the discount taken off (when there is one), the tax as its
// percentage and its amount (when there is one), and the total.
QList<std::pair<QString, QString>> totalsRows(const Invoice& invoice);

PdfDocument invoiceDocument(const Sheet& sheet, const RecordList<Invoice>& invoices,
                            const PdfKit& kit);
QString invoiceFileName(const Invoice& invoice);

// The list export over the listed invoices in their order.
struct ListContents {
    QString title;
    QString subtitle;
    QString fileBase;
    QStringList headers;
    QList<QStringList> rows;
    QList<QStringList> sheetRows;  // the same rows for spreadsheets
    qint64 total = 0;
    qint64 received = 0;
    qint64 remaining = 0;
    struct Detail {
        QString caption;
        QList<QStringList> items;
        QList<QStringList> payments;
        QList<QStringList> sheetItems;
        QList<QStringList> sheetPayments;
    };
    QList<Detail> details;
};
ListContents listContents(const std::vector<Invoice>& listed,
                          const RecordList<PaymentRecord>& payments, const FinanceScope& scope);
PdfDocument listDocument(const ListContents& contents, const PdfKit& kit);
QList<CsvSection> listCsv(const ListContents& contents);

// Builds the document with the kit of the interface language, asks where to save it and opens
// it; a failure is logged with the prefix and shown as "reports.pdf_failed" for 4 seconds.
// Gives "saved", "cancelled" or "failed".
QCoro::Task<QString> sharePdf(QQuickItem* context, QString fileName,
                              std::function<PdfDocument(const PdfKit&)> build, QString logPrefix);

}  // namespace InvoiceExport
