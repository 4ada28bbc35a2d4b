/*
 * Moves an overpayment from one invoice to another as a pair of payment records, and takes such
 * pairs, or a whole invoice, apart again. The halves have opposite amounts, each names the other's
 * invoice, and both carry one group id, by which undoTransfer finds them. Transfer and undo change
 * the payments first and call resettle afterwards, so that it works on the new records. Deleting
 * an invoice runs the undo for its transfers before it detaches the ordinary payments.
 */
#include "finance/surplus_transfer.h"

#include "finance/finance_rules.h"
#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <algorithm>

namespace Finance {

namespace {

// Goes negative when more was received than the invoice's total.
qint64 openAmount(const RecordList<PaymentRecord>& payments, const Invoice& invoice) {
    return invoice.total() - received(payments, invoice.uuid);
}

// A missing identifier and an empty one are treated alike, so deleteInvoiceCascade fills in both.
bool blank(const std::optional<QString>& s) {
    return !s || s->isEmpty();
}

}  // namespace

std::vector<Invoice> transferTargets(const RecordList<Invoice>& invoices,
                                     const RecordList<PaymentRecord>& payments,
                                     const Invoice& source, qint64 surplus) {
    std::vector<std::pair<qint64, Invoice>> found;
    for (const Invoice& inv : invoices) {
        if (inv.uuid == source.uuid) continue;
        if (inv.status == InvoiceStatus::voided || inv.status == InvoiceStatus::draft ||
            inv.status == InvoiceStatus::paid)
            continue;
        const qint64 open = openAmount(payments, inv);
        // An invoice that could take just a part is left out, so a surplus is not split: for 500,
        // open amounts of 500 and 800 qualify and 300 does not.
        if (open >= surplus) found.emplace_back(open, inv);
    }
    // The open amount travels with each invoice so that sorting need not compute it again; equal
    // amounts keep the order of the invoice list.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Invoice> out;
    out.reserve(found.size());
    for (auto& [open, inv] : found) out.push_back(std::move(inv));
    return out;
}

bool transferSurplus(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                     qint64 surplus, const Invoice& source, const Invoice& target) {
    if (surplus < 1 || source.uuid == target.uuid) return false;
    const QString group = newUuid();
    const QDateTime now = Clock::now();

    const PaymentRecord* latest = nullptr;
    const auto list = payments.items();
    for (const PaymentRecord& p : *list) {
        // Earlier transfers are passed over, so the project and client come from an ordinary
        // payment. The latest date wins, and on equal dates the first in the list.
        if (p.invoiceUuid != source.uuid || p.isTransfer()) continue;
        if (!latest || p.date > latest->date) latest = &p;
    }

    PaymentRecord out(newUuid());
    out.amount = -surplus;
    out.date = now;
    out.method = PayMethod::other;
    out.invoiceUuid = source.uuid;
    // If an ordinary payment was found, its project and client are taken even when empty; the
    // source invoice supplies them only when there is no such payment.
    out.projectUuid = latest ? latest->projectUuid : source.projectUuid;
    out.clientUuid = latest ? latest->clientUuid : source.clientUuid;
    out.transferInvoiceUuid = target.uuid;
    out.transferGroupUuid = group;

    PaymentRecord in(newUuid());
    in.amount = surplus;
    in.date = now;
    in.method = PayMethod::other;
    in.invoiceUuid = target.uuid;
    in.projectUuid = target.projectUuid;
    in.clientUuid = target.clientUuid;
    in.transferInvoiceUuid = source.uuid;
    in.transferGroupUuid = group;

    try {
        payments.save(out);
        payments.save(in);
    } catch (const std::exception&) {
        // The in half too: a save that failed after writing must not leave half a transfer.
        for (const QString& id : {in.uuid, out.uuid}) {
            // Each removal has its own try, so a failure on one half does not keep the other from
            // being removed.
            try {
                payments.remove(id);
            } catch (const std::exception&) {
            }
        }
        return false;
    }
    // Outside the try on purpose of order: both halves are stored by now, and an exception from
    // here on would reach the caller without removing them.
    resettle(payments, invoices, source.uuid);
    resettle(payments, invoices, target.uuid);
    return true;
}

bool undoTransfer(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                  const PaymentRecord& half) {
    if (!half.transferGroupUuid) return false;
    try {
        // The group is copied out first, so that no record is removed while the repository's list
        // is being walked.
        std::vector<PaymentRecord> group;
        for (const PaymentRecord& p : *payments.items())
            if (p.transferGroupUuid == half.transferGroupUuid) group.push_back(p);
        QStringList touched;
        for (const PaymentRecord& p : group) {
            payments.remove(p.uuid);
            if (p.invoiceUuid && !touched.contains(*p.invoiceUuid)) touched << *p.invoiceUuid;
        }
        for (const QString& id : touched) resettle(payments, invoices, id);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void deleteInvoiceCascade(EntityRepo<PaymentRecord>& payments, EntityRepo<Invoice>& invoices,
                          const QString& invoiceUuid) {
    // Read up front because the detached payments may need its project and client. Without a
    // matching invoice the payments are still detached, but blank fields end up unset.
    const auto invoice = invoices.byUuid(invoiceUuid);
    std::vector<PaymentRecord> linked;
    for (const PaymentRecord& p : *payments.items())
        if (p.invoiceUuid == invoiceUuid) linked.push_back(p);

    for (const PaymentRecord& p : linked) {
        if (!p.isTransfer()) continue;
        // Undoing one half also removes its partner, which may be further down this list.
        if (const auto current = payments.byUuid(p.uuid))
            undoTransfer(payments, invoices, *current);
    }
    for (const PaymentRecord& p : linked) {
        if (p.isTransfer()) continue;
        PaymentRecord kept = p.copyWith({.clearInvoiceUuid = true});
        if (blank(kept.projectUuid))
            kept.projectUuid = invoice ? invoice->projectUuid : std::nullopt;
        if (blank(kept.clientUuid)) kept.clientUuid = invoice ? invoice->clientUuid : std::nullopt;
        payments.save(kept);
    }
    // Comes last, so the invoice still exists while its transfers are undone and re-settled, and
    // stays if saving a payment throws.
    invoices.remove(invoiceUuid);
}

QString transferLabel(const RecordList<Invoice>& invoices, const PaymentRecord& half, LabelUse use) {
    const Invoice* other =
        half.transferInvoiceUuid ? invoices.find(*half.transferInvoiceUuid) : nullptr;
    const QString number =
        !other ? tr_(QStringLiteral("finance.transfer_unknown_invoice"))
        : use == LabelUse::screen ? Formats::code(other->number)
                                  : other->number;
    // The sign alone decides the direction: the negative half sits on the source and reads as
    // outgoing, anything else as incoming.
    return tr_(half.amount >= 0 ? QStringLiteral("finance.transfer_in_note")
                                : QStringLiteral("finance.transfer_out_note"),
               {{QStringLiteral("invoice"), number}});
}

}  // namespace Finance
