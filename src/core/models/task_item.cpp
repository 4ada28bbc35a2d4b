/*
 * Stores and reads tasks with their embedded checklist and attachments, and works out how a
 * repeating task goes on. The ordinary and the fast reader share one template per type, so both
 * apply the same keys and defaults. On the repetition side, nextOccurrence builds the following
 * task and takes its due date from nextDueDate, which like isOverdue counts from the local start
 * of today.
 */
#include "models/task_item.h"

#include "models/record_io_ondemand.h"
#include "utils/clock.h"

using namespace RecordIo;

namespace {
template <class M>
ChecklistItem readChecklistItem(const M& m) {
    ChecklistItem r;
    r.text = RecordIo::text(m, "t");
    // A line without "d" counts as still open.
    r.done = boolean(m, "d", false);
    return r;
}
}  // namespace

ChecklistItem ChecklistItem::fromMap(const Json& m) {
    return readChecklistItem(m);
}

Json ChecklistItem::toMap() const {
    Json m = Json::object();
    m["t"] = toJson(text);
    m["d"] = done;
    return m;
}

bool TaskAttachment::isImage() const {
    return mime.startsWith(QLatin1String("image/")) && mime != QLatin1String("image/svg+xml");
}

namespace {
template <class M>
TaskAttachment readTaskAttachment(const M& m) {
    TaskAttachment r;
    r.uuid = text(m, "uuid");
    r.name = text(m, "name");
    r.mime = text(m, "mime", "application/octet-stream");
    // Sizes come from several writers; any number is taken and truncated.
    r.size = truncatedInteger(m, "size");
    return r;
}
}  // namespace

TaskAttachment TaskAttachment::fromMap(const Json& m) {
    return readTaskAttachment(m);
}

Json TaskAttachment::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["name"] = toJson(name);
    m["mime"] = toJson(mime);
    m["size"] = size;
    return m;
}

namespace {
// Asks for 13 keys, each once, as OnDemandMap::find demands; it has room for 24.
template <class M>
TaskItem readTaskItem(const M& m) {
    TaskItem r(requiredUuid(m));
    r.title = text(m, "title");
    r.note = text(m, "note");
    r.projectUuid = optText(m, "project_uuid");
    r.status = enumeration(m, "status", kTaskStatusNames, TaskStatus::todo);
    r.priority = enumeration(m, "priority", kTaskPriorityNames, TaskPriority::medium);
    // The due date is read as a date and not shifted to local time, unlike created_at and done_at,
    // which are instants.
    r.dueAt = optDate(m, "due_at");
    r.estimateMinutes = integer(m, "estimate_minutes");
    // The lambda is generic because the elements are Json in one reader and OnDemandMap in the
    // other.
    readList(m, "checklist", r.checklist, [](const auto& e) { return readChecklistItem(e); });
    readList(m, "attachments", r.attachments,
             [](const auto& e) { return readTaskAttachment(e); });
    r.createdAt = instantOrNow(m, "created_at");
    r.doneAt = optInstant(m, "done_at");
    r.repeat = enumeration(m, "repeat", kTaskRepeatNames, TaskRepeat::none);
    return r;
}
}  // namespace

TaskItem TaskItem::fromMap(const Json& m) {
    return readTaskItem(m);
}

TaskItem TaskItem::fromOnDemand(const OnDemandMap& m) {
    return readTaskItem(m);
}

Json TaskItem::toMap() const {
    Json m = Json::object();
    m["uuid"] = toJson(uuid);
    m["title"] = toJson(title);
    m["note"] = toJson(note);
    m["project_uuid"] = toJson(projectUuid);
    m["status"] = enumToJson(status, kTaskStatusNames);
    m["priority"] = enumToJson(priority, kTaskPriorityNames);
    m["due_at"] = dateToJson(dueAt);
    m["estimate_minutes"] = estimateMinutes;
    Json list = Json::array();
    for (const auto& c : checklist) list.push_back(c.toMap());
    m["checklist"] = std::move(list);
    // The move left list without a defined content, so the attachments need a fresh array; with
    // none to add it is stored as an empty list.
    list = Json::array();
    for (const auto& a : attachments) list.push_back(a.toMap());
    m["attachments"] = std::move(list);
    m["created_at"] = instantToJson(createdAt);
    m["done_at"] = instantToJson(doneAt);
    m["repeat"] = enumToJson(repeat, kTaskRepeatNames);
    return m;
}

// An absent value means "keep", so removing a project, due date or done time needs its own clear
// flag. When both the flag and a new value are given, the flag wins.
TaskItem TaskItem::copyWith(const Changes& c) const {
    TaskItem r = *this;
    if (c.title) r.title = *c.title;
    if (c.note) r.note = *c.note;
    if (c.clearProjectUuid)
        r.projectUuid.reset();
    else if (c.projectUuid)
        r.projectUuid = c.projectUuid;
    if (c.status) r.status = *c.status;
    if (c.priority) r.priority = *c.priority;
    if (c.clearDueAt)
        r.dueAt.reset();
    else if (c.dueAt)
        r.dueAt = c.dueAt;
    if (c.estimateMinutes) r.estimateMinutes = *c.estimateMinutes;
    if (c.checklist) r.checklist = *c.checklist;
    if (c.attachments) r.attachments = *c.attachments;
    if (c.clearDoneAt)
        r.doneAt.reset();
    else if (c.doneAt)
        r.doneAt = c.doneAt;
    if (c.repeat) r.repeat = *c.repeat;
    return r;
}

// A task due today is not overdue yet: one due on 20 March becomes so at midnight, when 21 March
// begins.
bool TaskItem::isOverdue() const {
    return status != TaskStatus::done && dueAt && *dueAt < startOfToday();
}

std::optional<QDateTime> TaskItem::nextDueDate() const {
    if (repeat == TaskRepeat::none) return std::nullopt;
    const QDateTime today = startOfToday();
    QDateTime base = dueAt ? *dueAt : today;
    // A late task does not get a next date that has already passed: weekly, due 1 June and
    // completed 10 June, it comes back on 17 June and not on 8 June.
    if (base < today) base = today;
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    switch (repeat) {
        case TaskRepeat::daily:
            return base.addMSecs(kDayMs);
        case TaskRepeat::weekly:
            return base.addMSecs(7 * kDayMs);
        case TaskRepeat::monthly: {
            const QDate d = base.toLocalTime().date();
            // Going through the first of the month finds the target month and its length, also
            // from December into January. The day is then capped: 31 January gives 28 February, or
            // 29 in a leap year. The result is local midnight, so a time of day in the due date is
            // dropped.
            const QDate first = QDate(d.year(), d.month(), 1).addMonths(1);
            return QDate(first.year(), first.month(), qMin(d.day(), first.daysInMonth()))
                .startOfDay();
        }
        // Already returned above; the case keeps the switch complete.
        case TaskRepeat::none:
            break;
    }
    return std::nullopt;
}

// The new task needs a uuid of its own from the caller. Attachments and doneAt are not carried
// over, and without a repetition the due date is none.
TaskItem TaskItem::nextOccurrence(const QString& newUuid) const {
    TaskItem r(newUuid);
    r.title = title;
    r.note = note;
    r.projectUuid = projectUuid;
    r.status = TaskStatus::todo;
    r.priority = priority;
    r.dueAt = nextDueDate();
    r.estimateMinutes = estimateMinutes;
    r.checklist.reserve(checklist.size());
    // The lines are kept but unticked, so the work starts over.
    for (const auto& c : checklist) r.checklist.append(ChecklistItem{c.text, false});
    r.createdAt = Clock::now();
    // Carried over so that completing the new task can lead to another one.
    r.repeat = repeat;
    return r;
}
