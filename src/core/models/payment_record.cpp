/*
 * Converts payments between stored maps and typed objects, with one template reader behind both
 * factories, and builds edited copies. The links to an invoice, a project and a client are
 * independent and optional, so each can be set, kept or removed by itself. The two transfer fields
 * are loaded and saved but cannot be edited through copyWith.
 */
#include "models/payment_record.h"

#include "models/record_io_ondemand.h"

using namespace RecordIo;

namespace {
template <class M>
PaymentRecord readPaymentRecord(const M& m) {
    PaymentRecord r(requiredUuid(m));
    r.amount = integer(m, "amount");
    r.date = dateOrNow(m, "date");
    r.method = enumeration(m, "method", kPayMethodNames, PayMethod::card);
    r.invoiceUuid = optText(m, "invoice_uuid");
    r.projectUuid = optText(m, "project_uuid");
    r.clientUuid = optText(m, "client_uuid");
    r.note = text(m, "note");
    // Both transfer keys are null or absent on an ordinary payment, which leaves the fields empty
    // and isTransfer false.
    r.transferInvoiceUuid = optText(m, "transfer_invoice_uuid");
    r.transferGroupUuid = optText(m, "transfer_group_uuid");
    return r;
}
}  // namespace

PaymentRecord PaymentRecord::fromMap(const Json& m) {
    return readPaymentRecord(m);
}

PaymentRecord PaymentRecord::fromOnDemand(const OnDemandMap& m) {
    return readPaymentRecord(m);
}

Json PaymentRecord::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["amount"] = amount;
    m["date"] = dateToJson(date);
    m["method"] = enumToJson(method, kPayMethodNames);
    m["invoice_uuid"] = toJson(invoiceUuid);
    m["project_uuid"] = toJson(projectUuid);
    m["client_uuid"] = toJson(clientUuid);
    m["note"] = toJson(note);
    m["transfer_invoice_uuid"] = toJson(transferInvoiceUuid);
    m["transfer_group_uuid"] = toJson(transferGroupUuid);
    return m;
}

// Starts from a full copy, so the uuid and the transfer fields carry over and one half of a
// transfer stays tied to its group.
PaymentRecord PaymentRecord::copyWith(const Changes& c) const {
    PaymentRecord r = *this;
    if (c.amount) r.amount = *c.amount;
    if (c.date) r.date = *c.date;
    if (c.method) r.method = *c.method;
    // For each of the three links the clear flag is tested before the new value, so clearing wins
    // if both are given.
    if (c.clearInvoiceUuid)
        r.invoiceUuid.reset();
    else if (c.invoiceUuid)
        r.invoiceUuid = c.invoiceUuid;
    if (c.clearProjectUuid)
        r.projectUuid.reset();
    else if (c.projectUuid)
        r.projectUuid = c.projectUuid;
    if (c.clearClientUuid)
        r.clientUuid.reset();
    else if (c.clientUuid)
        r.clientUuid = c.clientUuid;
    if (c.note) r.note = *c.note;
    return r;
}
