/*
 * Converts ledger entries and recurring rules between stored maps and typed objects, and answers
 * the reminder and overdue questions for an entry. Each record has one template reader shared by
 * fromMap and fromOnDemand, so both sources use the same keys and fallbacks, and toMap writes
 * those keys back. copyWith returns an altered copy and leaves the original alone. A new field has
 * to go into both the reader and toMap, or it is lost on the next save and load.
 */
#include "models/ledger.h"

#include "models/record_io_ondemand.h"

using namespace RecordIo;

namespace {
template <class M>
LedgerEntry readLedgerEntry(const M& m) {
    // The uuid is read first because it has no fallback: a map without one cannot become an entry.
    LedgerEntry r(requiredUuid(m));
    r.kind = enumeration(m, "kind", kLedgerKindNames, LedgerKind::expense);
    r.title = text(m, "title");
    r.amount = integer(m, "amount");
    r.date = dateOrNow(m, "date");
    r.category = enumeration(m, "category", kLedgerCategoryNames, LedgerCategory::other);
    // An entry stored without the flag counts as paid, so isOverdue does not report it.
    r.paid = boolean(m, "paid", true);
    r.ruleUuid = optText(m, "rule_uuid");
    r.remindDaysBefore = integer(m, "remind_days_before");
    r.note = text(m, "note");
    return r;
}
}  // namespace

LedgerEntry LedgerEntry::fromMap(const Json& m) {
    return readLedgerEntry(m);
}

LedgerEntry LedgerEntry::fromOnDemand(const OnDemandMap& m) {
    return readLedgerEntry(m);
}

Json LedgerEntry::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["kind"] = enumToJson(kind, kLedgerKindNames);
    m["title"] = toJson(title);
    m["amount"] = amount;
    m["date"] = dateToJson(date);
    m["category"] = enumToJson(category, kLedgerCategoryNames);
    m["paid"] = paid;
    // Without a rule the key is still written, with null as its value.
    m["rule_uuid"] = toJson(ruleUuid);
    m["remind_days_before"] = remindDaysBefore;
    m["note"] = toJson(note);
    return m;
}

LedgerEntry LedgerEntry::copyWith(const Changes& c) const {
    LedgerEntry r = *this;
    if (c.paid) r.paid = *c.paid;
    return r;
}

// Goes to local time before taking the calendar date, since a UTC value can fall on another day.
// With a date of 3 March 2025 and 5 reminder days the result is the start of 26 February.
QDateTime LedgerEntry::remindOn() const {
    return date.toLocalTime().date().addDays(-remindDaysBefore).startOfDay();
}

// Compares with the start of the day, not with `now` itself, so an unpaid entry dated this morning
// becomes overdue only once the next local day begins.
bool LedgerEntry::isOverdue(const QDateTime& now) const {
    return !paid && date < startOfDay(now);
}

namespace {
template <class M>
LedgerRule readLedgerRule(const M& m) {
    LedgerRule r(requiredUuid(m));
    r.kind = enumeration(m, "kind", kLedgerKindNames, LedgerKind::expense);
    r.title = text(m, "title");
    r.amount = integer(m, "amount");
    r.startDate = dateOrNow(m, "start_date");
    r.category = enumeration(m, "category", kLedgerCategoryNames, LedgerCategory::other);
    // The fallback is a day that every month has.
    r.dayOfMonth = integer(m, "day_of_month", 1);
    r.endDate = optDate(m, "end_date");
    r.active = boolean(m, "active", true);
    r.remindDaysBefore = integer(m, "remind_days_before", 2);
    r.note = text(m, "note");
    return r;
}
}  // namespace

LedgerRule LedgerRule::fromMap(const Json& m) {
    return readLedgerRule(m);
}

LedgerRule LedgerRule::fromOnDemand(const OnDemandMap& m) {
    return readLedgerRule(m);
}

Json LedgerRule::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["kind"] = enumToJson(kind, kLedgerKindNames);
    m["title"] = toJson(title);
    m["amount"] = amount;
    m["start_date"] = dateToJson(startDate);
    m["category"] = enumToJson(category, kLedgerCategoryNames);
    m["day_of_month"] = dayOfMonth;
    m["end_date"] = dateToJson(endDate);
    m["active"] = active;
    m["remind_days_before"] = remindDaysBefore;
    m["note"] = toJson(note);
    return m;
}

LedgerRule LedgerRule::copyWith(const Changes& c) const {
    LedgerRule r = *this;
    if (c.kind) r.kind = *c.kind;
    if (c.title) r.title = *c.title;
    if (c.amount) r.amount = *c.amount;
    if (c.startDate) r.startDate = *c.startDate;
    if (c.category) r.category = *c.category;
    if (c.dayOfMonth) r.dayOfMonth = *c.dayOfMonth;
    // The clear flag wins over a new value. An empty endDate in the changes means "keep", so
    // removing the date needs its own signal.
    if (c.clearEndDate)
        r.endDate.reset();
    else if (c.endDate)
        r.endDate = c.endDate;
    if (c.active) r.active = *c.active;
    if (c.remindDaysBefore) r.remindDaysBefore = *c.remindDaysBefore;
    if (c.note) r.note = *c.note;
    return r;
}
