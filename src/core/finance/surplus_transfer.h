#pragma once

#include "models/invoice.h"
#include "models/payment_record.h"
#include "repos/entity_repo.h"

#include <vector>

// Moving the overpaid part of one invoice onto another open invoice, as two linked payment
// records (negative on the source, positive on the target) sharing a transfer group.
namespace Finance {

// Open invoices other than the source (not voided, draft or paid) that can absorb the whole
// surplus, smallest remaining first.
std::vector<Invoice> transferTargets(const RecordList<Invoice>& invoices,
                                     const RecordList<PaymentRecord>& payments,
                                     const Invoice& source, qint64 surplus);

// Saves both halves and re-settles both invoices. On a failed save the halves are removed
// again as far as possible, nothing is re-settled and the result is false. A surplus below 1
// or a target equal to the source is refused.
bool transferSurplus(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                     qint64 surplus, const Invoice& source, const Invoice& target);

// Removes every record of the half's group and re-settles each invoice involved, once, in order
// of first appearance. False for an ordinary payment or on an error (what was removed stays
// removed).
bool undoTransfer(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                  const PaymentRecord& half);

// Deletes the invoice: its transfers are undone, its ordinary payments stay as incomes without
// invoice, tied to the invoice's project and client where they had none.
void deleteInvoiceCascade(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                          const QString& invoiceUuid);

// "Transfer from/to <number>", with a placeholder for an invoice that no longer exists.
// On screen the other invoice's number is kept in one left-to-right piece (Formats::code); a
// document or CSV cell gets it bare.
enum class LabelUse { document, screen };
QString transferLabel(const RecordList<Invoice>& invoices, const PaymentRecord& half,
                      LabelUse use = LabelUse::document);

}  // namespace Finance
