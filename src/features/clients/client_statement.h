#pragma once

#include "finance/client_account.h"
#include "models/client.h"
#include "pdf/pdf_kit.h"
#include "repos/repositories.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>
#include <utility>

class QQuickItem;

// What a client statement prints: everything billed, everything received, what is still owed
// and the user's payee details. Texts are finished (digits, dates, amounts by the language).
struct ClientStatementContents {
    QString title;
    QStringList headerLines;
    QList<std::pair<QString, QString>> figures;  // invoiced, received, balance
    QString balanceLabel;                        // the emphasised figure
    QStringList invoiceHeaders;
    QMap<int, PdfColumnWidth> invoiceWidths;
    QList<QStringList> invoiceRows;
    QStringList paymentHeaders;
    QMap<int, PdfColumnWidth> paymentWidths;
    QList<QStringList> paymentRows;
    QList<std::pair<QString, QString>> payTo;  // translated labels
    QString fileName;
};

namespace ClientStatement {

struct Inputs {
    const RecordList<Invoice>& invoices;        // all of them: payments name any invoice
    const RecordList<PaymentRecord>& payments;  // all of them: received per invoice
    QDate today;
    std::optional<QString> me;  // the signed-in user's full name, none without a profile
    QList<QPair<QString, QString>> payeeRows;  // (label key, value)
};

// The signed amount of a transfer half: "+" for zero or more, a hyphen-minus below.
QString signedAmount(qint64 amount);
// Total minus what the invoice received, kept between 0 and the total: an invoice whose
// surplus went elsewhere still shows at most its total.
qint64 remaining(qint64 total, qint64 received);

ClientStatementContents contents(const Client& client, const ClientAccount& account,
                                 const Inputs& in);
PdfDocument document(const ClientStatementContents& contents, const PdfKit& kit);

// Builds the statement from the repositories and the session, asks where to save it and opens
// it; a failure is a "reports.pdf_failed" toast for 4 seconds. The repositories are copied: the
// export runs on after the caller has gone.
QCoro::Task<void> exportFor(QQuickItem* context, Repositories repos, QString clientUuid);

}  // namespace ClientStatement
