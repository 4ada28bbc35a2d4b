/*
 * Builds templates from existing projects, converts them to and from stored maps, and applies
 * partial edits. A template comes either from fromProject, which copies the terms and stamps the
 * creation time, or from a stored map through the reader shared by both factories. A new term has
 * to be added to fromProject as well as to the reader, toMap and copyWith, or templates silently
 * go without it.
 */
#include "models/project_template.h"

#include "models/record_io_ondemand.h"
#include "utils/clock.h"

using namespace RecordIo;

ProjectTemplate ProjectTemplate::fromProject(const Project& p, const QString& name,
                                             const QString& uuid) {
    // The template gets its own uuid from the caller; the project's uuid is not carried over, and
    // no link back to the project is kept.
    ProjectTemplate r(uuid);
    r.name = name;
    r.description = p.description;
    r.budgetType = p.budgetType;
    r.budgetAmount = p.budgetAmount;
    r.hourlyRate = p.hourlyRate;
    r.monthlyFee = p.monthlyFee;
    r.scope = p.scope;
    // Copied as it stands, even when zero: a project with 0 revisions and 0 percent prepayment
    // gives a template with 0 and 0, not the defaults of 2 and 30.
    r.revisionsIncluded = p.revisionsIncluded;
    r.extraRevisionFee = p.extraRevisionFee;
    r.prepaymentPercent = p.prepaymentPercent;
    r.createdAt = Clock::now();
    return r;
}

namespace {
template <class M>
ProjectTemplate readProjectTemplate(const M& m) {
    ProjectTemplate r(requiredUuid(m));
    r.name = text(m, "name");
    r.description = text(m, "description");
    r.budgetType = enumeration(m, "budget_type", kBudgetTypeNames, BudgetType::fixed);
    r.budgetAmount = integer(m, "budget_amount");
    r.hourlyRate = integer(m, "hourly_rate");
    r.monthlyFee = integer(m, "monthly_fee");
    r.scope = text(m, "scope");
    // This fallback and the 30 percent below repeat the member initializers in the header, so a
    // map lacking the keys gives the same terms as a new template. Keep them in step.
    r.revisionsIncluded = integer(m, "revisions_included", 2);
    r.extraRevisionFee = integer(m, "extra_revision_fee");
    r.prepaymentPercent = integer(m, "prepayment_percent", 30);
    r.createdAt = instantOrNow(m, "created_at");
    return r;
}
}  // namespace

ProjectTemplate ProjectTemplate::fromMap(const Json& m) {
    return readProjectTemplate(m);
}

ProjectTemplate ProjectTemplate::fromOnDemand(const OnDemandMap& m) {
    return readProjectTemplate(m);
}

Json ProjectTemplate::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["name"] = toJson(name);
    m["description"] = toJson(description);
    m["budget_type"] = enumToJson(budgetType, kBudgetTypeNames);
    m["budget_amount"] = budgetAmount;
    m["hourly_rate"] = hourlyRate;
    m["monthly_fee"] = monthlyFee;
    m["scope"] = toJson(scope);
    m["revisions_included"] = revisionsIncluded;
    m["extra_revision_fee"] = extraRevisionFee;
    m["prepayment_percent"] = prepaymentPercent;
    // Stored in UTC, so the creation time names the same moment on a machine in another time zone.
    m["created_at"] = instantToJson(createdAt);
    return m;
}

// No clear flags are needed, because no field of a template is optional.
ProjectTemplate ProjectTemplate::copyWith(const Changes& c) const {
    ProjectTemplate r = *this;
    if (c.name) r.name = *c.name;
    if (c.description) r.description = *c.description;
    if (c.budgetType) r.budgetType = *c.budgetType;
    if (c.budgetAmount) r.budgetAmount = *c.budgetAmount;
    if (c.hourlyRate) r.hourlyRate = *c.hourlyRate;
    if (c.monthlyFee) r.monthlyFee = *c.monthlyFee;
    if (c.scope) r.scope = *c.scope;
    if (c.revisionsIncluded) r.revisionsIncluded = *c.revisionsIncluded;
    if (c.extraRevisionFee) r.extraRevisionFee = *c.extraRevisionFee;
    if (c.prepaymentPercent) r.prepaymentPercent = *c.prepaymentPercent;
    if (c.createdAt) r.createdAt = *c.createdAt;
    return r;
}
