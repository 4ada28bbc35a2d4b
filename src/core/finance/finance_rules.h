#pragma once

#include "models/expense.h"
#include "models/invoice.h"
#include "models/payment_record.h"
#include "repos/entity_repo.h"

#include <QColor>
#include <QStringList>

// The money rules every finance screen, export and report shares. Amounts are whole toman.
namespace Finance {

// Overdue by date wins over the stored status.
InvoiceStatus displayedStatus(const Invoice& invoice);

// Sum of every payment against the invoice, both halves of transfers included (an outgoing
// half is negative).
qint64 received(const RecordList<PaymentRecord>& payments, const QString& invoiceUuid);
// Total minus received when at least 1, else 0 (settled).
qint64 remaining(const RecordList<PaymentRecord>& payments, const Invoice& invoice);

// Brings the invoice's stored status in line with its payments; saves only on a change. Never
// touches draft or voided, never moves an invoice into overdue, and leaves paid or partial alone
// when no payment is left.
void resettle(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
              const QString& invoiceUuid);

// Translation keys and colours.
QString invoiceStatusKey(InvoiceStatus s);
QColor invoiceStatusColor(InvoiceStatus s);
QString payMethodKey(PayMethod m);
// A transfer half shows as a transfer whatever its stored method.
QString paymentMethodKey(const PaymentRecord& p);
QString expenseCategoryKey(ExpenseCategory c);
QColor expenseCategoryColor(ExpenseCategory c);
// Green for ordinary payments and incoming halves, amber for an outgoing half.
QColor incomeColor(const PaymentRecord& p);

// The same, resolved in the current language.
QString invoiceStatusLabel(InvoiceStatus s);
QString payMethodLabel(PayMethod m);
QString expenseCategoryLabel(ExpenseCategory c);

// The reminder a user sends a client about money owed.
QString paymentReminderText(qint64 amount, const QString& clientName,
                            const QStringList& invoiceNumbers, const QString& me);

}  // namespace Finance
