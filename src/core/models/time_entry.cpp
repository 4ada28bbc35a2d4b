/*
 * Converts time entries to and from their stored map and makes edited copies. Both readers go
 * through one template, so an entry reads the same from Json and from the stored text.
 */
#include "models/time_entry.h"

#include "models/record_io_ondemand.h"

using namespace RecordIo;

namespace {
template <class M>
TimeEntry readTimeEntry(const M& m) {
    TimeEntry r(requiredUuid(m));
    r.projectUuid = text(m, "project_uuid");
    // The task is optional, while a missing project reads as an empty text.
    r.taskUuid = optText(m, "task_uuid");
    r.startedAt = instantOrNow(m, "started_at");
    r.durationSeconds = integer(m, "duration_seconds");
    r.note = text(m, "note");
    // Entries without the field count as billable.
    r.billable = boolean(m, "billable", true);
    return r;
}
}  // namespace

TimeEntry TimeEntry::fromMap(const Json& m) {
    return readTimeEntry(m);
}

// The caller still has to call m.finish() before relying on the entry.
TimeEntry TimeEntry::fromOnDemand(const OnDemandMap& m) {
    return readTimeEntry(m);
}

Json TimeEntry::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["project_uuid"] = toJson(projectUuid);
    m["task_uuid"] = toJson(taskUuid);
    m["started_at"] = instantToJson(startedAt);
    m["duration_seconds"] = durationSeconds;
    m["note"] = toJson(note);
    m["billable"] = billable;
    return m;
}

TimeEntry TimeEntry::copyWith(const Changes& c) const {
    TimeEntry r = *this;
    if (c.projectUuid) r.projectUuid = *c.projectUuid;
    // Clearing comes first, so the flag wins over a task given along with it.
    if (c.clearTaskUuid)
        r.taskUuid.reset();
    else if (c.taskUuid)
        r.taskUuid = c.taskUuid;
    if (c.startedAt) r.startedAt = *c.startedAt;
    if (c.durationSeconds) r.durationSeconds = *c.durationSeconds;
    if (c.note) r.note = *c.note;
    if (c.billable) r.billable = *c.billable;
    return r;
}
