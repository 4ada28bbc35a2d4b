/*
 * Converts projects between stored maps and typed objects and applies partial edits. Both
 * factories run the same template reader, which needs a uuid and has a fallback for the enums and
 * an empty state for the client and the two dates. toMap mirrors its keys, so the two have to
 * change together. copyWith works on a copy and leaves the project it was called on untouched.
 */
#include "models/project.h"

#include "models/record_io_ondemand.h"

using namespace RecordIo;

namespace {
template <class M>
Project readProject(const M& m) {
    Project r(requiredUuid(m));
    r.title = text(m, "title");
    r.clientUuid = optText(m, "client_uuid");
    r.description = text(m, "description");
    r.status = enumeration(m, "status", kProjectStatusNames, ProjectStatus::active);
    r.budgetType = enumeration(m, "budget_type", kBudgetTypeNames, BudgetType::fixed);
    // The three prices are read whatever the budget type is, so a project that changes its type
    // keeps the amounts entered for the others.
    r.budgetAmount = integer(m, "budget_amount");
    r.hourlyRate = integer(m, "hourly_rate");
    r.monthlyFee = integer(m, "monthly_fee");
    // Unlike a ledger date, a missing start or due date stays empty and is not replaced by the
    // current time.
    r.startDate = optDate(m, "start_date");
    r.dueDate = optDate(m, "due_date");
    r.scope = text(m, "scope");
    r.revisionsIncluded = integer(m, "revisions_included");
    r.extraRevisionFee = integer(m, "extra_revision_fee");
    r.prepaymentPercent = integer(m, "prepayment_percent");
    return r;
}
}  // namespace

Project Project::fromMap(const Json& m) {
    return readProject(m);
}

Project Project::fromOnDemand(const OnDemandMap& m) {
    return readProject(m);
}

Json Project::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["title"] = toJson(title);
    // A project without a client stores null here, not an empty string.
    m["client_uuid"] = toJson(clientUuid);
    m["description"] = toJson(description);
    m["status"] = enumToJson(status, kProjectStatusNames);
    m["budget_type"] = enumToJson(budgetType, kBudgetTypeNames);
    m["budget_amount"] = budgetAmount;
    m["hourly_rate"] = hourlyRate;
    m["monthly_fee"] = monthlyFee;
    m["start_date"] = dateToJson(startDate);
    m["due_date"] = dateToJson(dueDate);
    m["scope"] = toJson(scope);
    m["revisions_included"] = revisionsIncluded;
    m["extra_revision_fee"] = extraRevisionFee;
    m["prepayment_percent"] = prepaymentPercent;
    return m;
}

Project Project::copyWith(const Changes& c) const {
    Project r = *this;
    if (c.title) r.title = *c.title;
    // The client and both dates can be removed as well as replaced. In each of these three blocks
    // the clear flag is tested first and overrides a value passed with it.
    if (c.clearClientUuid)
        r.clientUuid.reset();
    else if (c.clientUuid)
        r.clientUuid = c.clientUuid;
    if (c.description) r.description = *c.description;
    if (c.status) r.status = *c.status;
    // Changing the type alone does not reset the prices; the caller passes any that should change
    // too.
    if (c.budgetType) r.budgetType = *c.budgetType;
    if (c.budgetAmount) r.budgetAmount = *c.budgetAmount;
    if (c.hourlyRate) r.hourlyRate = *c.hourlyRate;
    if (c.monthlyFee) r.monthlyFee = *c.monthlyFee;
    if (c.clearStartDate)
        r.startDate.reset();
    else if (c.startDate)
        r.startDate = c.startDate;
    if (c.clearDueDate)
        r.dueDate.reset();
    else if (c.dueDate)
        r.dueDate = c.dueDate;
    if (c.scope) r.scope = *c.scope;
    if (c.revisionsIncluded) r.revisionsIncluded = *c.revisionsIncluded;
    if (c.extraRevisionFee) r.extraRevisionFee = *c.extraRevisionFee;
    if (c.prepaymentPercent) r.prepaymentPercent = *c.prepaymentPercent;
    return r;
}
