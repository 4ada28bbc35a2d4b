/*
 * Reads and writes milestones as stored maps and applies partial edits. fromMap and fromOnDemand
 * share one template reader, so a key or fallback changed there holds for both sources, and toMap
 * must be changed along with it.
 */
#include "models/milestone.h"

#include "models/record_io_ondemand.h"

using namespace RecordIo;

namespace {
template <class M>
Milestone readMilestone(const M& m) {
    Milestone r(requiredUuid(m));
    // Unlike the uuid, a missing project reference does not stop the milestone from loading.
    r.projectUuid = text(m, "project_uuid");
    r.title = text(m, "title");
    r.amount = integer(m, "amount");
    r.dueDate = optDate(m, "due_date");
    r.status = enumeration(m, "status", kMilestoneStatusNames, MilestoneStatus::pending);
    r.sort = integer(m, "sort");
    return r;
}
}  // namespace

Milestone Milestone::fromMap(const Json& m) {
    return readMilestone(m);
}

Milestone Milestone::fromOnDemand(const OnDemandMap& m) {
    return readMilestone(m);
}

Json Milestone::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["project_uuid"] = toJson(projectUuid);
    m["title"] = toJson(title);
    m["amount"] = amount;
    // No due date gives null, which optDate reads back from a Json map as no date.
    m["due_date"] = dateToJson(dueDate);
    m["status"] = enumToJson(status, kMilestoneStatusNames);
    m["sort"] = sort;
    return m;
}

Milestone Milestone::copyWith(const Changes& c) const {
    Milestone r = *this;
    if (c.title) r.title = *c.title;
    if (c.amount) r.amount = *c.amount;
    // Clearing is tested first, so it beats a new due date given in the same call.
    if (c.clearDueDate)
        r.dueDate.reset();
    else if (c.dueDate)
        r.dueDate = c.dueDate;
    if (c.status) r.status = *c.status;
    if (c.sort) r.sort = *c.sort;
    return r;
}
