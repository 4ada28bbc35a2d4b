/*
 * Reads and writes notes as stored maps through one reader shared by both factories, and applies
 * partial edits on a copy of the note.
 */
#include "models/note_item.h"

#include "models/record_io_ondemand.h"

using namespace RecordIo;

namespace {
template <class M>
NoteItem readNoteItem(const M& m) {
    NoteItem r(requiredUuid(m));
    r.title = text(m, "title");
    r.body = text(m, "body");
    r.projectUuid = optText(m, "project_uuid");
    r.pinned = boolean(m, "pinned", false);
    // Read as an instant rather than a date: it marks a moment, which toMap writes in UTC.
    r.updatedAt = instantOrNow(m, "updated_at");
    return r;
}
}  // namespace

NoteItem NoteItem::fromMap(const Json& m) {
    return readNoteItem(m);
}

NoteItem NoteItem::fromOnDemand(const OnDemandMap& m) {
    return readNoteItem(m);
}

Json NoteItem::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["title"] = toJson(title);
    m["body"] = toJson(body);
    m["project_uuid"] = toJson(projectUuid);
    m["pinned"] = pinned;
    m["updated_at"] = instantToJson(updatedAt);
    return m;
}

NoteItem NoteItem::copyWith(const Changes& c) const {
    NoteItem r = *this;
    if (c.title) r.title = *c.title;
    if (c.body) r.body = *c.body;
    // Detaching the note from its project wins over moving it to another one.
    if (c.clearProjectUuid)
        r.projectUuid.reset();
    else if (c.projectUuid)
        r.projectUuid = c.projectUuid;
    if (c.pinned) r.pinned = *c.pinned;
    // An edit does not refresh the time by itself; the caller has to pass a new updatedAt along
    // with the changed text.
    if (c.updatedAt) r.updatedAt = *c.updatedAt;
    return r;
}
