/*
 * Turns invoices and their lines into stored maps and back, and derives the money figures from the
 * lines. Parsed Json and the on-demand map share one template reader, so a key read there must
 * match the one toMap writes. Totals are not stored: subtotal feeds tax, and both feed total, in
 * saturating arithmetic.
 */
#include "models/invoice.h"

#include "models/record_io_ondemand.h"
#include "utils/money.h"

using namespace RecordIo;

namespace {
template <class M>
InvoiceItem readInvoiceItem(const M& m) {
    InvoiceItem r;
    r.title = text(m, "title");
    r.qty = integer(m, "qty", 1);
    r.unitPrice = integer(m, "unit_price");
    return r;
}
}  // namespace

InvoiceItem InvoiceItem::fromMap(const Json& m) {
    return readInvoiceItem(m);
}

Json InvoiceItem::toMap() const {
    Json m = Json::object();
    m["title"] = toJson(title);
    m["qty"] = qty;
    m["unit_price"] = unitPrice;
    return m;
}

namespace {
template <class M>
Invoice readInvoice(const M& m) {
    Invoice r(requiredUuid(m));
    r.number = text(m, "number");
    r.clientUuid = optText(m, "client_uuid");
    r.clientName = text(m, "client_name");
    r.projectUuid = optText(m, "project_uuid");
    // A missing or unreadable issue date becomes the time of reading, so two reads of such a map
    // can differ.
    r.issueDate = dateOrNow(m, "issue_date");
    r.dueDate = optDate(m, "due_date");
    readList(m, "items", r.items, [](const auto& e) { return readInvoiceItem(e); });
    r.discount = integer(m, "discount");
    r.taxPercent = integer(m, "tax_percent");
    // An unknown status name reads as draft, which isOverdue never reports.
    r.status = enumeration(m, "status", kInvoiceStatusNames, InvoiceStatus::draft);
    r.notes = text(m, "notes");
    return r;
}
}  // namespace

Invoice Invoice::fromMap(const Json& m) {
    return readInvoice(m);
}

Invoice Invoice::fromOnDemand(const OnDemandMap& m) {
    return readInvoice(m);
}

Json Invoice::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["number"] = toJson(number);
    m["client_uuid"] = toJson(clientUuid);
    m["client_name"] = toJson(clientName);
    m["project_uuid"] = toJson(projectUuid);
    m["issue_date"] = dateToJson(issueDate);
    m["due_date"] = dateToJson(dueDate);
    Json list = Json::array();
    for (const auto& i : items) list.push_back(i.toMap());
    m["items"] = std::move(list);
    m["discount"] = discount;
    m["tax_percent"] = taxPercent;
    // The name is picked by the enum's numeric value, so kInvoiceStatusNames must keep the order
    // of InvoiceStatus.
    m["status"] = enumToJson(status, kInvoiceStatusNames);
    m["notes"] = toJson(notes);
    return m;
}

Invoice Invoice::copyWith(const Changes& c) const {
    Invoice r = *this;
    if (c.status) r.status = *c.status;
    return r;
}

qint64 InvoiceItem::lineTotal() const {
    return Money::mul(qty, unitPrice);
}

qint64 Invoice::subtotal() const {
    qint64 sum = 0;
    for (const auto& i : items) Money::addTo(sum, i.lineTotal());
    return sum;
}

qint64 Invoice::tax() const {
    // With subtotal 1100, discount 50 and 9 percent, base is 1050: 10 × 9 + 450 / 100 = 94.
    const qint64 base = Money::sub(subtotal(), discount);
    // base × tax ÷ 100 in two parts, so the product never has to fit on its own; both parts
    // truncate toward zero as one division would.
    return Money::add(Money::mul(base / 100, taxPercent), Money::mul(base % 100, taxPercent) / 100);
}

qint64 Invoice::total() const {
    return Money::add(Money::sub(subtotal(), discount), tax());
}

// Sums the lines again with checked steps, since the saturating subtotal would hide an overflow;
// the first failure ends it.
bool Invoice::moneyInRange() const {
    qint64 sum = 0;
    for (const auto& i : items) {
        const auto line = Money::checkedMul(i.qty, i.unitPrice);
        if (!line) return false;
        const auto next = Money::checkedAdd(sum, *line);
        if (!next) return false;
        sum = *next;
    }
    return Money::inRange(discount) && Money::inRange(total());
}

bool Invoice::isOverdue() const {
    if (status == InvoiceStatus::paid || status == InvoiceStatus::voided ||
        status == InvoiceStatus::draft)
        return false;
    // Strictly before today's midnight: an invoice due today is not overdue until tomorrow.
    // Without a due date it never is, even when the stored status says overdue.
    return dueDate && *dueDate < startOfToday();
}
