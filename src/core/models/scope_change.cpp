/*
 * Converts scope changes to and from their stored map and makes edited copies. One template serves
 * both readers, as the RecordIo functions are overloaded for Json and OnDemandMap, so defaults and
 * keys cannot drift apart between them.
 */
#include "models/scope_change.h"

#include "models/record_io_ondemand.h"

using namespace RecordIo;

namespace {
template <class M>
ScopeChange readScopeChange(const M& m) {
    ScopeChange r(requiredUuid(m));
    r.projectUuid = text(m, "project_uuid");
    r.title = text(m, "title");
    r.description = text(m, "description");
    r.extraCost = integer(m, "extra_cost");
    r.extraDays = integer(m, "extra_days");
    // An unknown status reads as proposed, so a damaged name does not turn into an approval.
    r.status = enumeration(m, "status", kScopeStatusNames, ScopeStatus::proposed);
    r.createdAt = instantOrNow(m, "created_at");
    return r;
}
}  // namespace

ScopeChange ScopeChange::fromMap(const Json& m) {
    return readScopeChange(m);
}

// Does not call m.finish(); until the caller has done so, repeated keys and unread fields are
// unchecked.
ScopeChange ScopeChange::fromOnDemand(const OnDemandMap& m) {
    return readScopeChange(m);
}

Json ScopeChange::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["project_uuid"] = toJson(projectUuid);
    m["title"] = toJson(title);
    m["description"] = toJson(description);
    m["extra_cost"] = extraCost;
    m["extra_days"] = extraDays;
    m["status"] = enumToJson(status, kScopeStatusNames);
    m["created_at"] = instantToJson(createdAt);
    return m;
}

// An empty but present title replaces the old one; only an absent one keeps it.
ScopeChange ScopeChange::copyWith(const Changes& c) const {
    ScopeChange r = *this;
    if (c.title) r.title = *c.title;
    if (c.description) r.description = *c.description;
    if (c.extraCost) r.extraCost = *c.extraCost;
    if (c.extraDays) r.extraDays = *c.extraDays;
    if (c.status) r.status = *c.status;
    return r;
}
