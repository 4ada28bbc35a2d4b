/*
 * Converts expenses to and from their map form and makes edited copies, with one template behind
 * both readers so that their defaults agree.
 */
#include "models/expense.h"

#include "models/record_io_ondemand.h"

using namespace RecordIo;

namespace {
template <class M>
Expense readExpense(const M& m) {
    Expense r(requiredUuid(m));
    r.amount = integer(m, "amount");
    r.date = dateOrNow(m, "date");
    // The category is looked up by name, with other passed as the fallback.
    r.category = enumeration(m, "category", kExpenseCategoryNames, ExpenseCategory::other);
    r.projectUuid = optText(m, "project_uuid");
    r.note = text(m, "note");
    return r;
}
}  // namespace

Expense Expense::fromMap(const Json& m) {
    return readExpense(m);
}

Expense Expense::fromOnDemand(const OnDemandMap& m) {
    return readExpense(m);
}

Json Expense::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["amount"] = amount;
    m["date"] = dateToJson(date);
    m["category"] = enumToJson(category, kExpenseCategoryNames);
    m["project_uuid"] = toJson(projectUuid);
    m["note"] = toJson(note);
    return m;
}

Expense Expense::copyWith(const Changes& c) const {
    Expense r = *this;
    if (c.amount) r.amount = *c.amount;
    if (c.date) r.date = *c.date;
    if (c.category) r.category = *c.category;
    // Clearing wins: if a change sets both the flag and a new project, the expense ends up without
    // a project.
    if (c.clearProjectUuid)
        r.projectUuid.reset();
    else if (c.projectUuid)
        r.projectUuid = c.projectUuid;
    // An empty note in the change erases the old one.
    if (c.note) r.note = *c.note;
    return r;
}
