/*
 * Holds the editable state of one task between opening it and saving it. load() fills `v_` from
 * the stored task or from the presets, the setters change it and signal only when something
 * differs (setAttachments() signals on each call), validate() checks it, and write() turns it into
 * a TaskItem for the repository. Attachments are tracked apart, in `original_`, `seen_` and
 * `saved_`, so that cleanUp() can tell which stored files nobody refers to any more. The rules
 * that need no form state are free functions in TaskFormRules.
 */
#include "task_form.h"
#include "task_vocabulary.h"

#include "attachments/attachment_service.h"
#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/digits.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTaskForm, "zelvant.taskform")

namespace {

// The position in `names` is taken as the enumerator's value, so the array must list the names in
// enum order, starting from 0. An unknown name gives none, and the setters then ignore it.
template <typename E, std::size_t N>
std::optional<E> fromName(const QString& name, const std::array<const char*, N>& names) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i])) return E(i);
    return std::nullopt;
}

// The reverse of fromName(), with the same demand on order; the value must be a valid index into
// `names`.
template <typename E, std::size_t N>
QString nameOf(E value, const std::array<const char*, N>& names) {
    return QString::fromLatin1(names[std::size_t(value)]);
}

bool isOpenProject(ProjectStatus s) {
    return s == ProjectStatus::lead || s == ProjectStatus::active || s == ProjectStatus::paused ||
           s == ProjectStatus::review;
}

QVariantMap projectOption(const Project& p) {
    QString client;
    if (const auto c = clientsRepoProvider().byUuid(p.clientUuid)) client = c->name;
    return {{QStringLiteral("value"), p.uuid},
            {QStringLiteral("label"), p.title},
            {QStringLiteral("subtitle"), client}};
}

bool holds(const QList<TaskAttachment>& list, const QString& uuid) {
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const TaskAttachment& a) { return a.uuid == uuid; });
}

// Detached from the form, which is gone a second after the sheet closed.
QCoro::Task<void> deleteStored(TaskAttachment a) {
    // The parameter is a copy because this coroutine may still run after the caller's list is
    // gone. cleanUp() does not wait for the result, so a failure has nobody to report to: it is
    // logged here and does not stop the other deletions.
    try {
        co_await attachmentServiceProvider().del(a);
    } catch (const std::exception& e) {
        qCDebug(lcTaskForm).noquote() << "attachment cleanup failed for " + a.uuid + ": " + QString::fromUtf8(e.what());
    }
}

}  // namespace

namespace TaskFormRules {

// The tasks screen's words: one spelling of every key.
QString statusKey(TaskStatus s) { return TaskWords::statusKey(s); }
QString priorityKey(TaskPriority p) { return TaskWords::priorityKey(p); }
QString repeatKey(TaskRepeat r) { return TaskWords::repeatKey(r); }

bool noteCounterVisible(int length) { return length >= kNoteCounterFrom; }

QString checklistCopyText(const QList<ChecklistItem>& items) {
    QStringList lines;
    for (const ChecklistItem& c : items)
        lines << (c.done ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) + c.text;
    return lines.join(QLatin1Char('\n'));
}

// Text that is not a whole number, or one too large for 64 bits, counts as 0: "۹۰" gives 90, "1.5"
// and "" give 0.
qint64 readEstimate(const QString& text) {
    bool ok = false;
    // Persian and Arabic-Indic digits count as the Latin ones.
    const qint64 n = latinDigits(text.trimmed()).toLongLong(&ok);
    return ok ? n : 0;
}

// Of all the files the form has seen, returns those that the surviving version of the task does
// not use. Say the task had file 1, and the user removed it and added file 2. After a save the
// current list survives, so file 1 goes; after a cancel the original list survives, so file 2
// goes.
QList<TaskAttachment> cleanupTargets(bool saved, const QList<TaskAttachment>& seen,
                                     const QList<TaskAttachment>& current,
                                     const QList<TaskAttachment>& original) {
    const QList<TaskAttachment>& kept = saved ? current : original;
    QList<TaskAttachment> out;
    for (const TaskAttachment& a : seen)
        if (!a.uuid.isEmpty() && !holds(kept, a.uuid)) out << a;
    return out;
}

TaskItem build(const std::optional<TaskItem>& existing, const QString& uuid, const Values& v,
               const QDateTime& now) {
    // Starts from the stored task, so fields the form does not edit keep their values.
    TaskItem t = existing ? *existing : TaskItem(uuid);
    if (!existing) {
        t.createdAt = now;
        t.status = TaskStatus::todo;
        t.priority = TaskPriority::medium;
        t.repeat = TaskRepeat::none;
    }
    t.title = v.title.trimmed();
    t.note = v.note.trimmed();
    t.projectUuid = v.projectUuid;
    t.priority = v.priority;
    t.status = v.status;
    t.repeat = v.repeat;
    // The first finish time is kept: a task done on Monday and edited on Wednesday still counts as
    // done on Monday. Any other status clears it, so finishing the task again records a new time.
    if (v.status == TaskStatus::done)
        t.doneAt = existing && existing->doneAt ? existing->doneAt : std::optional<QDateTime>(now);
    else
        t.doneAt.reset();
    t.dueAt = v.dueAt;
    t.estimateMinutes = readEstimate(v.estimateText);
    t.checklist = v.checklist;
    t.attachments = v.attachments;
    return t;
}

// True only for the step into "done", so saving an already finished repeating task again does not
// create another copy. A new repeating task that is saved as done straight away counts as such a
// step.
bool bringsNextOccurrence(const std::optional<TaskItem>& stored, const TaskItem& saved) {
    return saved.status == TaskStatus::done && (!stored || stored->status != TaskStatus::done) &&
           saved.repeat != TaskRepeat::none;
}

}  // namespace TaskFormRules

QVariantMap attachmentToVariant(const TaskAttachment& a) {
    return {{QStringLiteral("uuid"), a.uuid},
            {QStringLiteral("name"), a.name},
            {QStringLiteral("mime"), a.mime},
            {QStringLiteral("size"), a.size}};
}

TaskAttachment attachmentFromVariant(const QVariant& v) {
    const QVariantMap m = v.toMap();
    TaskAttachment a;
    a.uuid = m.value(QStringLiteral("uuid")).toString();
    a.name = m.value(QStringLiteral("name")).toString();
    // Without a "mime" entry the default of TaskAttachment stays; a missing uuid or name becomes
    // empty and a missing size 0.
    a.mime = m.value(QStringLiteral("mime"), a.mime).toString();
    a.size = m.value(QStringLiteral("size")).toLongLong();
    return a;
}

TaskForm::TaskForm(QObject* parent) : RecordForm(parent) {
    // Time can be tracked while the form is open, so the entry list follows the repository without
    // reloading the edited fields.
    connect(timeEntriesRepoProvider().notifier(), &RepoNotifier::changed, this, &TaskForm::readEntries);
    reload();
}

QVariant TaskForm::presetDueAt() const {
    return presetDue_ ? QVariant(*presetDue_) : QVariant::fromValue(nullptr);
}

void TaskForm::setPresetDueAt(const QVariant& v) {
    // Anything that does not convert to a valid date, null included, means no preset.
    const QDateTime d = v.toDateTime();
    const std::optional<QDateTime> next = d.isValid() ? std::optional(d) : std::nullopt;
    if (next == presetDue_) return;
    presetDue_ = next;
    reload();
}

void TaskForm::setPresetProjectUuid(const QString& uuid) {
    if (uuid == presetProject_) return;
    presetProject_ = uuid;
    reload();
}

// Replaces the whole edited state, so changes not yet written are lost. The result tells whether a
// stored task was found; if not, the form stands for a new one.
bool TaskForm::load() {
    const auto task = uuid().isEmpty() ? nullptr : tasksRepoProvider().byUuid(uuid());
    existing_ = task ? std::optional<TaskItem>(*task) : std::nullopt;
    // A new task gets its uuid here and not in write(), so writing twice after one load updates
    // the same record and does not add a second.
    taskUuid_ = task ? task->uuid : newUuid();
    TaskFormRules::Values v;
    if (task) {
        v.title = task->title;
        v.note = task->note;
        // Shown in the digits of the interface language; readEstimate() accepts either kind on the
        // way back. An estimate below 1 shows as an empty field.
        v.estimateText = task->estimateMinutes >= 1
                             ? Formats::faDigitsIfFa(QString::number(task->estimateMinutes))
                             : QString();
        v.priority = task->priority;
        v.status = task->status;
        v.repeat = task->repeat;
        v.checklist = task->checklist;
        v.attachments = task->attachments;
    }
    v.projectUuid = task && task->projectUuid ? task->projectUuid : std::nullopt;
    // The preset only fills a gap: the task's own project wins. The due date below follows the
    // same rule.
    if (!v.projectUuid && !presetProject_.isEmpty()) v.projectUuid = presetProject_;
    v.dueAt = task && task->dueAt ? task->dueAt : presetDue_;
    // Both lists start equal. `original_` then stays fixed until the next load, while `seen_`
    // grows with each file added.
    original_ = v.attachments;
    seen_ = v.attachments;
    saved_ = false;

    const auto projects = projectsRepoProvider().items();
    projectOptions_ = {QVariantMap{{QStringLiteral("value"), QVariant::fromValue(nullptr)},
                                   {QStringLiteral("label"), tr_(QStringLiteral("tasks.no_project"))},
                                   {QStringLiteral("subtitle"), QString()}}};
    // Remembers whether the chosen project is among the open ones, so that it is not listed twice.
    bool ownOffered = false;
    for (const Project& p : *projects) {
        if (!isOpenProject(p.status)) continue;
        projectOptions_ << projectOption(p);
        if (v.projectUuid && p.uuid == *v.projectUuid) ownOffered = true;
    }
    if (v.projectUuid && !ownOffered) {
        // A finished project stays chosen, listed last; a deleted one is cleared.
        if (const Project* own = findByUuid(*projects, v.projectUuid))
            projectOptions_ << projectOption(*own);
        else
            v.projectUuid.reset();
    }
    // Assigned once everything is settled, and before the signals, so listeners never read a
    // half-filled form.
    v_ = v;
    readEntries();
    emit changed();
    return bool(task);
}

// Always rebuilt from nothing; a new task has no entries, yet the signal is still sent so that an
// earlier list disappears from view.
void TaskForm::readEntries() {
    entries_.clear();
    if (existing_) {
        for (const TimeEntry& e : *timeEntriesRepoProvider().items())
            if (e.taskUuid && *e.taskUuid == existing_->uuid) entries_ << e;
        // Newest first. The stable sort keeps entries with the same start in repository order, so
        // rows do not swap places on a refresh.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const TimeEntry& a, const TimeEntry& b) { return a.startedAt > b.startedAt; });
    }
    emit entriesChanged();
}

void TaskForm::setTitle(const QString& t) {
    if (t == v_.title) return;
    v_.title = t;
    emit changed();
}

void TaskForm::setNote(const QString& n) {
    // Cut before comparing, so text that differs only beyond the limit causes no signal. The limit
    // counts UTF-16 units, as noteCounterText() does.
    const QString kept = n.left(TaskFormRules::kMaxNoteLength);
    if (kept == v_.note) return;
    v_.note = kept;
    emit changed();
}

QString TaskForm::estimateDuration() const {
    const qint64 minutes = TaskFormRules::readEstimate(v_.estimateText);
    // Formats::duration() takes seconds: "90" becomes 5400. Without a usable estimate the text is
    // empty.
    return minutes >= 1 ? Formats::duration(minutes * 60) : QString();
}

void TaskForm::setEstimateText(const QString& t) {
    if (t == v_.estimateText) return;
    v_.estimateText = t;
    emit changed();
}

QVariant TaskForm::projectUuid() const {
    return v_.projectUuid ? QVariant(*v_.projectUuid) : QVariant::fromValue(nullptr);
}

void TaskForm::setProjectUuid(const QVariant& value) {
    // Null and "" both stand for no project, which is the value of the first picker option.
    const QString text = value.isNull() ? QString() : value.toString();
    const std::optional<QString> next = text.isEmpty() ? std::nullopt : std::optional(text);
    if (next == v_.projectUuid) return;
    v_.projectUuid = next;
    emit changed();
}

QString TaskForm::priority() const { return nameOf(v_.priority, kTaskPriorityNames); }
void TaskForm::setPriority(const QString& name) {
    const auto p = fromName<TaskPriority>(name, kTaskPriorityNames);
    if (!p || *p == v_.priority) return;
    v_.priority = *p;
    emit changed();
}

QString TaskForm::status() const { return nameOf(v_.status, kTaskStatusNames); }
void TaskForm::setStatus(const QString& name) {
    // Only the edited status changes here; the finish time is settled in TaskFormRules::build()
    // when the task is written.
    const auto s = fromName<TaskStatus>(name, kTaskStatusNames);
    if (!s || *s == v_.status) return;
    v_.status = *s;
    emit changed();
}

QString TaskForm::repeat() const { return nameOf(v_.repeat, kTaskRepeatNames); }
void TaskForm::setRepeat(const QString& name) {
    const auto r = fromName<TaskRepeat>(name, kTaskRepeatNames);
    if (!r || *r == v_.repeat) return;
    v_.repeat = *r;
    emit changed();
}

QVariant TaskForm::dueAt() const {
    return v_.dueAt ? QVariant(*v_.dueAt) : QVariant::fromValue(nullptr);
}

void TaskForm::setDueAt(const QVariant& v) {
    const QDateTime d = v.toDateTime();
    const std::optional<QDateTime> next = d.isValid() ? std::optional(d) : std::nullopt;
    if (next == v_.dueAt) return;
    v_.dueAt = next;
    emit changed();
}

QString TaskForm::dueText() const { return v_.dueAt ? Formats::date(*v_.dueAt) : QString(); }

QVariantList TaskForm::checklist() const {
    QVariantList out;
    for (const ChecklistItem& c : v_.checklist)
        out << QVariantMap{{QStringLiteral("text"), c.text}, {QStringLiteral("done"), c.done}};
    return out;
}

QVariantList TaskForm::attachments() const {
    QVariantList out;
    for (const TaskAttachment& a : v_.attachments) out << attachmentToVariant(a);
    return out;
}

QString TaskForm::noteCounterText() const {
    return Formats::faDigitsIfFa(QString::number(v_.note.size()) + QStringLiteral("/") +
                                 QString::number(TaskFormRules::kMaxNoteLength));
}

QString TaskForm::projectTitle() const {
    if (!v_.projectUuid) return tr_(QStringLiteral("tasks.no_project"));
    const auto p = projectsRepoProvider().byUuid(v_.projectUuid);
    // A project that can no longer be found reads the same as none.
    return p ? p->title : tr_(QStringLiteral("tasks.no_project"));
}

QVariantList TaskForm::statusOptions() const {
    QVariantList out;
    // Options follow the order of the names array, and the value handed out is the name that
    // setStatus() accepts back.
    for (std::size_t i = 0; i < kTaskStatusNames.size(); ++i) {
        const auto s = TaskStatus(i);
        out << QVariantMap{{QStringLiteral("value"), nameOf(s, kTaskStatusNames)},
                           {QStringLiteral("label"), tr_(TaskFormRules::statusKey(s))},
                           {QStringLiteral("color"), TaskWords::statusColor(s)}};
    }
    return out;
}

QVariantList TaskForm::priorityOptions() const {
    QVariantList out;
    for (std::size_t i = 0; i < kTaskPriorityNames.size(); ++i) {
        const auto p = TaskPriority(i);
        out << QVariantMap{{QStringLiteral("value"), nameOf(p, kTaskPriorityNames)},
                           {QStringLiteral("label"), tr_(TaskFormRules::priorityKey(p))},
                           {QStringLiteral("color"), TaskWords::priorityColor(p)}};
    }
    return out;
}

QVariantList TaskForm::repeatOptions() const {
    QVariantList out;
    for (std::size_t i = 0; i < kTaskRepeatNames.size(); ++i) {
        const auto r = TaskRepeat(i);
        out << QVariantMap{{QStringLiteral("value"), nameOf(r, kTaskRepeatNames)},
                           {QStringLiteral("label"), tr_(TaskFormRules::repeatKey(r))}};
    }
    return out;
}

// This and the two visibility checks below look at the task as loaded, not at the project
// currently picked in the form, so picking another one does not make the card appear or vanish
// before a reload.
QString TaskForm::storedProjectUuid() const {
    return existing_ && existing_->projectUuid ? *existing_->projectUuid : QString();
}

bool TaskForm::trackedCardVisible() const {
    // A task without a project still shows the card if time was tracked on it; entriesVisible()
    // asks for both a project and entries. A new task shows neither.
    return existing_ && (!entries_.isEmpty() || existing_->projectUuid);
}

bool TaskForm::entriesVisible() const {
    return existing_ && existing_->projectUuid && !entries_.isEmpty();
}

qint64 TaskForm::entrySeconds() const {
    qint64 sum = 0;
    for (const TimeEntry& e : entries_) sum += e.durationSeconds;
    return sum;
}

QVariantList TaskForm::entries() const {
    QVariantList out;
    for (const TimeEntry& e : entries_)
        out << QVariantMap{{QStringLiteral("uuid"), e.uuid},
                           {QStringLiteral("note"), e.note},
                           {QStringLiteral("date"), Formats::date(e.startedAt)},
                           {QStringLiteral("shortDate"), Formats::shortDate(e.startedAt)},
                           {QStringLiteral("duration"), Formats::duration(e.durationSeconds)}};
    return out;
}

bool TaskForm::addChecklistItem(const QString& text) {
    // Trimmed before the test, so a line of blanks is refused; false tells the caller that nothing
    // was added.
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    v_.checklist << ChecklistItem{t, false};
    emit changed();
    return true;
}

void TaskForm::setChecklistItemDone(int index, bool done) {
    // An index outside the list is ignored, as is a state the item already has.
    if (index < 0 || index >= v_.checklist.size() || v_.checklist[index].done == done) return;
    v_.checklist[index] = ChecklistItem{v_.checklist[index].text, done};
    emit changed();
}

void TaskForm::removeChecklistItem(int index) {
    if (index < 0 || index >= v_.checklist.size()) return;
    // Later items move down by one, so an index taken from an earlier checklist() may then point
    // at a different item.
    v_.checklist.removeAt(index);
    emit changed();
}

void TaskForm::setAttachments(const QVariantList& list) {
    QList<TaskAttachment> next;
    for (const QVariant& v : list) {
        const TaskAttachment a = attachmentFromVariant(v);
        next << a;
        // Files are added to `seen_` and never taken out here. One that is added and removed again
        // before saving is therefore still known to cleanUp().
        if (!holds(seen_, a.uuid)) seen_ << a;
    }
    v_.attachments = next;
    emit changed();
}

void TaskForm::cleanUp() {
    // The outcome hinges on `saved_`, so this belongs after the decision to save or cancel: run
    // before write(), it would treat newly added files as abandoned.
    const auto targets = TaskFormRules::cleanupTargets(saved_, seen_, v_.attachments, original_);
    for (const TaskAttachment& a : targets) deleteStored(a);
}

QString TaskForm::validate() const {
    // Trimmed just as build() trims the title, so a title that would be stored empty is caught
    // here. The result is a message key, empty when there is no objection.
    if (v_.title.trimmed().isEmpty()) return QStringLiteral("validation.title_required");
    return {};
}

QString TaskForm::write() {
    const QDateTime now = Clock::now();
    // The finish time of a task completed now, and the creation time of a new one, both come from
    // this single reading of the clock.
    const TaskItem task = TaskFormRules::build(existing_, taskUuid_, v_, now);
    tasksRepoProvider().save(task);
    // The stored state decides, not the one read when the sheet opened.
    const auto stored = existing_;
    if (TaskFormRules::bringsNextOccurrence(stored, task))
        tasksRepoProvider().save(task.nextOccurrence(newUuid()));
    // From here on cleanUp() keeps the current attachments and no longer the original ones.
    saved_ = true;
    emit changed();
    return task.uuid;
}

// Values are compared as text, so "" finds the option whose value is null. With no match the map
// is empty.
QVariantMap TaskForm::optionOf(const QVariantList& options, const QString& value) {
    for (const QVariant& o : options) {
        const QVariantMap m = o.toMap();
        if (m.value(QStringLiteral("value")).toString() == value) return m;
    }
    return {};
}

QString TaskForm::checklistProgress() const {
    const auto done = std::count_if(v_.checklist.cbegin(), v_.checklist.cend(), [](const ChecklistItem& c) { return c.done; });
    // Two ticked items out of five give "2/5", and an empty checklist gives "0/0".
    return Formats::faDigitsIfFa(QString::number(done) + QLatin1Char('/') + QString::number(v_.checklist.size()));
}
