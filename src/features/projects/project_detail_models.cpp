/*
 * Connects the project page to the repositories: an overview object, list models for the sections
 * and forms for scope changes and milestones. Data flows one way: actions and forms save to a
 * repository, its notifier triggers a refresh, and the texts are built anew from the stored
 * records through the ProjectDetail functions. The list models share a project uuid and filter by
 * it in collect(), where some also update a summary beside the rows. Actions called from the page
 * turn standard exceptions from a save into a return value or a log line, since QML cannot catch
 * them.
 */
#include "project_detail_models.h"

#include "attachments/attachment_service.h"
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "project_vocabulary.h"
#include "repos/repos.h"
#include "task_form.h"
#include "utils/clock.h"
#include "utils/digits.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QColor>
#include <QDebug>
#include <QPointer>

#include <algorithm>

using namespace ProjectDetail;

namespace {

// Colour 0 means none and becomes an empty string; others become text such as "#1db954".
QString colorName(QRgb c) { return c == 0 ? QString() : QColor(c).name(); }

QVariantList chipList(const QList<Chip>& chips) {
    QVariantList out;
    for (const Chip& c : chips)
        out << QVariantMap{{QStringLiteral("text"), c.text},
                           {QStringLiteral("color"), colorName(c.color)}};
    return out;
}

// The month is chosen by the local date, so it turns over at local midnight rather than at UTC
// midnight.
DateRange currentMonth() { return DateRanges::jalaliMonthOf(Clock::now().toLocalTime().date()); }

}  // namespace

// ---------------------------------------------------------------- overview

ProjectOverview::ProjectOverview(QObject* parent) : QObject(parent) {
    // The figures combine tasks, payments, time and scope changes, while the names come from
    // projects and clients, so a change in any of the six recomputes everything.
    for (RepoNotifier* n :
         {projectsRepoProvider().notifier(), clientsRepoProvider().notifier(),
          tasksRepoProvider().notifier(), paymentRecordsRepoProvider().notifier(),
          timeEntriesRepoProvider().notifier(), scopeChangesRepoProvider().notifier()})
        connect(n, &RepoNotifier::changed, this, &ProjectOverview::refresh);
    // Labels and numbers are handed out as finished text, so they must be read again after a
    // language change.
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &ProjectOverview::refresh);
}

void ProjectOverview::setProjectUuid(const QString& uuid) {
    if (uuid == projectUuid_) return;
    projectUuid_ = uuid;
    refresh();
}

void ProjectOverview::refresh() {
    const auto p = projectsRepoProvider().byUuid(projectUuid_);
    // Keeps a copy, so the getters need no lookup and pushDue() has a fallback record.
    project_ = p ? std::optional<Project>(*p) : std::nullopt;
    clientName_.clear();
    // Cleared before the lookup, so an unknown project does not show the figures of the one
    // before.
    figures_ = {};
    if (project_) {
        if (const auto c = clientsRepoProvider().byUuid(project_->clientUuid)) clientName_ = c->name;
        figures_ = figures(projectUuid_, tasksRepoProvider().items()->items(),
                           paymentRecordsRepoProvider().items()->items(),
                           timeEntriesRepoProvider().items()->items(),
                           scopeChangesRepoProvider().items()->items(), currentMonth());
    }
    // Sent even when no project was found, so that bound views empty themselves.
    emit changed();
}

QString ProjectOverview::budgetType() const {
    return project_ ? ProjectWords::budgetTypeName(project_->budgetType) : QString();
}

QString ProjectOverview::statusName() const {
    return project_ ? ProjectWords::statusName(project_->status) : QString();
}

QString ProjectOverview::statusLabel() const {
    return project_ ? ProjectWords::statusLabel(project_->status) : QString();
}

QString ProjectOverview::statusColor() const {
    return project_ ? ProjectWords::statusColor(project_->status).name() : QString();
}

QString ProjectOverview::dueText() const {
    return project_ && project_->dueDate ? Formats::date(*project_->dueDate) : QString();
}

QString ProjectOverview::percentText() const {
    // Rounded, not cut: 2 of 3 tasks give 66.67 and show as 67 percent.
    return Formats::percent(qint64(std::llround(progress() * 100)));
}

QVariantList ProjectOverview::summaryRows() const {
    QVariantList out;
    if (!project_) return out;
    // The qualifier is needed, because inside this member the plain name finds the method and not
    // the free function.
    for (const SummaryRow& r : ProjectDetail::summaryRows(*project_, figures_))
        out << QVariantMap{{QStringLiteral("key"), r.key},
                           {QStringLiteral("label"), tr_(r.key)},
                           {QStringLiteral("value"), r.value},
                           {QStringLiteral("color"), colorName(r.color)}};
    return out;
}

QVariantList ProjectOverview::termChips() const {
    return project_ ? chipList(ProjectDetail::termChips(*project_)) : QVariantList{};
}

// Approves the change and reports how many days the due date could move; it does not move it.
// Returns -1 for an unknown change and 0 when there is nothing to push. A change with 5 extra days
// returns 5 if the project has a due date, otherwise 0.
int ProjectOverview::approve(const QString& changeUuid) {
    const auto change = scopeChangesRepoProvider().byUuid(changeUuid);
    if (!change) return -1;
    ScopeChange::Changes c;
    c.status = ScopeStatus::approved;
    scopeChangesRepoProvider().save(change->copyWith(c));
    // Looked up through the change's own project, which need not be the one this object shows.
    const auto project = projectsRepoProvider().byUuid(change->projectUuid);
    if (change->extraDays <= 0 || !project || !project->dueDate) return 0;
    return int(change->extraDays);
}

// A failed save gives the same -1 as an unknown change, so the caller has one failure value to
// test.
int ProjectOverview::approveScope(const QString& changeUuid) {
    try {
        return approve(changeUuid);
    } catch (const std::exception& e) {
        qDebug().noquote() << "scope approval failed: " + QString::fromUtf8(e.what());
        return -1;
    }
}

// Returns true once the rejection is saved; an unknown change and a failed save both give false.
bool ProjectOverview::rejectScope(const QString& changeUuid) {
    const auto change = scopeChangesRepoProvider().byUuid(changeUuid);
    if (!change) return false;
    ScopeChange::Changes c;
    c.status = ScopeStatus::rejected;
    try {
        scopeChangesRepoProvider().save(change->copyWith(c));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool ProjectOverview::push(const QString& projectUuid, const std::optional<Project>& shown,
                           qint64 days) {
    const auto stored = projectsRepoProvider().byUuid(projectUuid);
    // The stored record comes first, so edits made since the last refresh are not overwritten by
    // the shown copy, which serves just as a fallback.
    const std::optional<Project> base = stored ? std::optional<Project>(*stored) : shown;
    if (!base || !base->dueDate) return false;
    Project::Changes c;
    // Counts from the current due date, so a second call moves it by the same days again.
    c.dueDate = pushedDue(*base->dueDate, days);
    projectsRepoProvider().save(base->copyWith(c));
    return true;
}

bool ProjectOverview::pushDue(int days) {
    try {
        return push(projectUuid_, project_, days);
    } catch (const std::exception&) {
        return false;
    }
}

// ---------------------------------------------------------------- lists

void ProjectListModel::setProjectUuid(const QString& uuid) {
    if (uuid == projectUuid_) return;
    // Set before refresh(), because collect() filters by it.
    projectUuid_ = uuid;
    emit projectUuidChanged();
    refresh();
}

ScopeChangesModel::ScopeChangesModel(QObject* parent) : ProjectListModel(parent) {
    follow(scopeChangesRepoProvider().notifier());
    refresh();
}

QHash<int, QByteArray> ScopeChangesModel::recordRoles() const {
    return {{TitleRole, "title"},         {DescriptionRole, "description"},
            {StatusLabelRole, "statusLabel"}, {StatusColorRole, "statusColor"},
            {ChipsRole, "chips"},         {ProposedRole, "proposed"}};
}

std::vector<RecordListModel::Row> ScopeChangesModel::collect(int& total) const {
    std::vector<Row> rows;
    // Reset at the start, so the flag describes this pass alone and drops once the last proposal
    // is decided.
    hasProposed_ = false;
    for (const ScopeChange& c :
         scopeChangesOf(projectUuid_, scopeChangesRepoProvider().items()->items())) {
        // Handed out as a role too, so a view can tell open proposals apart without comparing
        // translated labels.
        const bool proposed = c.status == ScopeStatus::proposed;
        hasProposed_ = hasProposed_ || proposed;
        rows.push_back({c.uuid,
                        {c.title, c.description, tr_(scopeStatusKey(c.status)),
                         colorName(scopeStatusColor(c.status)), chipList(scopeChips(c)),
                         proposed}});
    }
    total = int(rows.size());
    return rows;
}

MilestonesModel::MilestonesModel(QObject* parent) : ProjectListModel(parent) {
    follow(milestonesRepoProvider().notifier());
    // The rows come from milestones alone, but the sum check also depends on the project's budget
    // and the approved extras, so both of those repositories are followed.
    follow(projectsRepoProvider().notifier());
    follow(scopeChangesRepoProvider().notifier());
    refresh();
}

QHash<int, QByteArray> MilestonesModel::recordRoles() const {
    return {{TitleRole, "title"},         {PositionRole, "positionText"},
            {StatusLabelRole, "statusLabel"}, {StatusColorRole, "statusColor"},
            {AmountRole, "amountText"},   {DueRole, "dueText"},
            {PaidRole, "paid"}};
}

std::vector<RecordListModel::Row> MilestonesModel::collect(int& total) const {
    const std::vector<Milestone> list =
        milestonesOf(projectUuid_, milestonesRepoProvider().items()->items());
    std::vector<Row> rows;
    const QString toman = tr_(QStringLiteral("common.toman"));
    int position = 0;
    for (const Milestone& m : list) {
        // Numbered from 1 in display order, independent of the stored sort: sorts 0, 5, 9 show as
        // 1, 2, 3.
        ++position;
        rows.push_back({m.uuid,
                        {m.title, Formats::number(position),
                         ProjectWords::milestoneStatusLabel(m.status),
                         colorName(milestoneColor(m.status)),
                         m.amount > 0 ? Formats::money(m.amount) + QLatin1Char(' ') + toman
                                      : QString(),
                         m.dueDate ? Formats::shortDate(*m.dueDate) : QString(),
                         m.status == MilestoneStatus::paid}});
    }
    // Starts as not shown, and stays so when the project is not found.
    sum_ = {};
    if (const auto p = projectsRepoProvider().byUuid(projectUuid_)) {
        // Just the approved extras are needed here, so the other lists and the month are left
        // empty.
        const Figures f = figures(projectUuid_, {}, {}, {},
                                  scopeChangesRepoProvider().items()->items(), {});
        sum_ = sumCheck(*p, list, f.approvedExtras);
    }
    total = int(rows.size());
    return rows;
}

// Empty when the check does not apply; otherwise confirms the match or names both amounts.
QString MilestonesModel::sumText() const {
    if (!sum_.shown) return {};
    if (sum_.ok) return tr_(QStringLiteral("milestones.sum_ok"));
    return tr_(QStringLiteral("milestones.sum_mismatch"),
               {{QStringLiteral("sum"), Formats::money(sum_.sum)},
                {QStringLiteral("total"), Formats::money(sum_.total)}});
}

QString MilestonesModel::sumColor() const {
    // Meaningful only together with a non-empty sumText(); a hidden check also yields the mismatch
    // colour.
    return colorName(sum_.ok ? kSumOk : kSumMismatch);
}

void MilestonesModel::saveOrder(const QString& projectUuid, int from, int to) {
    // A filtered copy, so the saves below cannot disturb the order being worked through.
    const std::vector<Milestone> list =
        milestonesOf(projectUuid, milestonesRepoProvider().items()->items());
    for (const auto& [uuid, sort] : reorderedSorts(list, from, to)) {
        // Read again by uuid before saving; a milestone that is no longer found is skipped and the
        // rest still get their positions.
        const auto m = milestonesRepoProvider().byUuid(uuid);
        if (!m) continue;
        Milestone::Changes c;
        c.sort = sort;
        milestonesRepoProvider().save(m->copyWith(c));
    }
}

bool MilestonesModel::move(int from, int to) {
    try {
        saveOrder(projectUuid_, from, to);
        // Indices out of range save nothing and also end here with true.
        return true;
    } catch (const std::exception&) {
        // The milestones are saved one by one, so a failure can leave some already written.
        // Reading again brings the rows back in line with what is stored.
        refresh();
        return false;
    }
}

// Moves the milestone one status on. The result is not success but whether to offer recording a
// payment: true just when it reaches paid with an amount other than 0. An unknown or already paid
// milestone gives false and is not saved.
bool MilestonesModel::advance(const QString& milestoneUuid) {
    const auto m = milestonesRepoProvider().byUuid(milestoneUuid);
    if (!m) return false;
    const std::optional<MilestoneStatus> next = nextStatus(m->status);
    if (!next) return false;
    Milestone::Changes c;
    c.status = *next;
    milestonesRepoProvider().save(m->copyWith(c));
    return asksForPayment(*next, m->amount);
}

bool MilestonesModel::markNext(const QString& milestoneUuid) {
    try {
        return advance(milestoneUuid);
    } catch (const std::exception&) {
        // A failed save must not lead to a payment offer, so it gives false as well.
        return false;
    }
}

ProjectTasksModel::ProjectTasksModel(QObject* parent) : ProjectListModel(parent) {
    follow(tasksRepoProvider().notifier());
    refresh();
}

QHash<int, QByteArray> ProjectTasksModel::recordRoles() const { return {{DoneRole, "done"}}; }

std::vector<RecordListModel::Row> ProjectTasksModel::collect(int& total) const {
    std::vector<Row> rows;
    // The row key is the task's uuid, and the done flag is the single value beside it.
    for (const TaskItem& t : tasksOf(projectUuid_, tasksRepoProvider().items()->items()))
        rows.push_back({t.uuid, {t.status == TaskStatus::done}});
    total = int(rows.size());
    return rows;
}

ProjectFilesModel::ProjectFilesModel(QObject* parent) : ProjectListModel(parent) {
    // Attachments are stored inside their tasks, so the task repository is the one to follow.
    follow(tasksRepoProvider().notifier());
    refresh();
}

QHash<int, QByteArray> ProjectFilesModel::recordRoles() const {
    return {{AttachmentRole, "attachment"}, {TaskUuidRole, "taskUuid"}, {TaskTitleRole, "taskTitle"}};
}

std::vector<RecordListModel::Row> ProjectFilesModel::collect(int& total) const {
    const std::vector<FileRow> list = files(projectUuid_, tasksRepoProvider().items()->items());
    std::vector<Row> rows;
    for (const FileRow& f : list) {
        // A file without uuid still needs a row key of its own.
        const QString key = f.attachment.uuid.isEmpty()
                                ? f.taskUuid + QLatin1Char('/') + f.attachment.name
                                : f.attachment.uuid;
        rows.push_back({key, {attachmentToVariant(f.attachment), f.taskUuid, f.taskTitle}});
    }
    // Built from the same list as the rows, so count and size always describe what is shown. The
    // size is formatted first and its digits adapted to the language afterwards.
    summary_ = tr_(QStringLiteral("projects.files_summary"),
                   {{QStringLiteral("count"), Formats::number(qint64(list.size()))},
                    {QStringLiteral("size"),
                     Formats::faDigitsIfFa(AttachmentService::humanSize(totalSize(list)))}});
    total = int(rows.size());
    return rows;
}

// Takes one attachment out of its task and saves the task; the stored file is left alone. Returns
// false without saving when the task or the attachment is not found. `removed` may be null.
bool ProjectFilesModel::detach(const QString& taskUuid, const QString& attachmentUuid,
                               TaskAttachment* removed) {
    const auto task = tasksRepoProvider().byUuid(taskUuid);
    if (!task) return false;
    QList<TaskAttachment> kept;
    bool found = false;
    for (const TaskAttachment& a : task->attachments) {
        // Stops matching after the first hit, so if two entries share a uuid the second one is
        // kept.
        if (!found && a.uuid == attachmentUuid) {
            found = true;
            // Copied out now, because the saved task will no longer hold the data needed to delete
            // the file.
            if (removed) *removed = a;
            continue;
        }
        kept << a;
    }
    if (!found) return false;
    TaskItem::Changes c;
    c.attachments = kept;
    tasksRepoProvider().save(task->copyWith(c));
    return true;
}

// Drops the reference first and deletes the file second. If the save fails, the method returns
// before the deletion, and the task does not end up pointing to a missing file.
void ProjectFilesModel::removeFile(const QString& taskUuid, const QString& attachmentUuid) {
    TaskAttachment removed;
    try {
        if (!detach(taskUuid, attachmentUuid, &removed)) return;
    } catch (const std::exception& e) {
        qDebug().noquote() << "attachment cleanup failed for " + attachmentUuid + ": " +
                                  QString::fromUtf8(e.what());
        return;
    }
    // Sent once the task is saved, without waiting for the file to be deleted.
    emit fileRemoved(attachmentUuid);
    // Not awaited: the coroutine starts at once and goes on by itself after this method has
    // returned.
    deleteStored(removed);
}

// Takes the attachment by value, since the caller's local is gone by the time the coroutine
// resumes; a reference would dangle.
QCoro::Task<void> ProjectFilesModel::deleteStored(TaskAttachment attachment) {
    // The model can be destroyed while the deletion is pending, and the pointer then becomes null.
    QPointer<ProjectFilesModel> self(this);
    try {
        co_await attachmentServiceProvider().del(attachment);
    } catch (const std::exception& e) {
        // Logged and not passed on, as no caller is waiting for the result.
        qDebug().noquote() << "attachment cleanup failed for " + attachment.uuid + ": " +
                                  QString::fromUtf8(e.what());
    } catch (...) {
        qDebug().noquote() << "attachment cleanup failed for " + attachment.uuid;
    }
    // Runs after a failed deletion too, so the storage figures are read again in either case.
    if (self) storageInfoProvider().refresh();
}

ProjectPaymentsModel::ProjectPaymentsModel(QObject* parent) : ProjectListModel(parent) {
    follow(paymentRecordsRepoProvider().notifier());
    // A transfer's label is worked out from the invoices, so a change there can alter the text of
    // a payment row.
    follow(invoicesRepoProvider().notifier());
    refresh();
}

QHash<int, QByteArray> ProjectPaymentsModel::recordRoles() const {
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {DateRole, "dateText"},
            {ToneRole, "tone"},   {GlyphRole, "glyph"},       {NegativeRole, "negative"},
            {TransferRole, "transfer"}};
}

std::vector<RecordListModel::Row> ProjectPaymentsModel::collect(int& total) const {
    const auto payments = paymentRecordsRepoProvider().items();
    const auto invoices = invoicesRepoProvider().items();
    // Points into `payments`, which therefore has to stay in scope until the rows are built.
    std::vector<const PaymentRecord*> list;
    for (const PaymentRecord& p : *payments)
        if (p.projectUuid == projectUuid_) list.push_back(&p);
    // Newest first; payments with the same date keep their stored order.
    std::stable_sort(list.begin(), list.end(), [](const PaymentRecord* a, const PaymentRecord* b) {
        return a->date > b->date;
    });
    const QString toman = tr_(QStringLiteral("common.toman"));
    std::vector<Row> rows;
    for (const PaymentRecord* p : list) {
        const bool transfer = p->isTransfer();
        const bool negative = p->amount < 0;
        QStringList parts;
        QString title;
        QString glyph = QStringLiteral("arrow_down_left");
        if (transfer) {
            // The sign is written by hand, so an incoming transfer gets a visible plus, and the
            // amount is formatted without its own sign: -500 becomes "−" followed by 500.
            title = (negative ? QStringLiteral("−") : QStringLiteral("+")) +
                    Formats::money(negative ? -p->amount : p->amount) + QLatin1Char(' ') + toman;
            parts << Finance::transferLabel(*invoices, *p, Finance::LabelUse::screen);
            glyph = negative ? QStringLiteral("arrow_out") : QStringLiteral("arrow_in");
        } else {
            title = Formats::money(p->amount) + QLatin1Char(' ') + toman;
            parts << Finance::payMethodLabel(p->method);
            if (!p->note.isEmpty()) parts << p->note;
        }
        // The negative role marks outgoing transfers only; an ordinary payment below 0 is not
        // flagged.
        rows.push_back({p->uuid,
                        {title, Formats::join(parts), Formats::shortDate(p->date),
                         Finance::incomeColor(*p).name(), glyph, negative && transfer, transfer}});
    }
    total = int(rows.size());
    return rows;
}

ProjectTimeModel::ProjectTimeModel(QObject* parent) : ProjectListModel(parent) {
    follow(timeEntriesRepoProvider().notifier());
    // The subtitle shows the task's title, so renaming a task must rebuild these rows.
    follow(tasksRepoProvider().notifier());
    refresh();
}

QHash<int, QByteArray> ProjectTimeModel::recordRoles() const {
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {DurationRole, "durationText"},
            {BillableRole, "billable"}};
}

std::vector<RecordListModel::Row> ProjectTimeModel::collect(int& total) const {
    const auto entries = timeEntriesRepoProvider().items();
    const auto tasks = tasksRepoProvider().items();
    std::vector<const TimeEntry*> list;
    qint64 seconds = 0;
    for (const TimeEntry& e : *entries) {
        if (e.projectUuid != projectUuid_) continue;
        list.push_back(&e);
        // Summed in seconds and formatted once at the end, so rounding in the single rows cannot
        // add up in the total.
        seconds += e.durationSeconds;
    }
    std::stable_sort(list.begin(), list.end(), [](const TimeEntry* a, const TimeEntry* b) {
        return a->startedAt > b->startedAt;
    });
    std::vector<Row> rows;
    for (const TimeEntry* e : list) {
        QStringList sub;
        // An entry without a task, or with one that is not found, shows just its date and time.
        if (const TaskItem* t = findByUuid(*tasks, e->taskUuid)) sub << t->title;
        sub << Formats::shortDate(e->startedAt) + Formats::dot() + Formats::time(e->startedAt);
        // The note serves as the title; an entry without one is named by its date.
        rows.push_back({e->uuid,
                        {e->note.isEmpty() ? Formats::date(e->startedAt) : e->note,
                         Formats::join(sub), Formats::duration(e->durationSeconds),
                         e->billable}});
    }
    total_ = Formats::duration(seconds);
    total = int(rows.size());
    return rows;
}

// ---------------------------------------------------------------- forms

ScopeChangeForm::ScopeChangeForm(QObject* parent) : RecordForm(parent) { reload(); }

bool ScopeChangeForm::load() {
    const auto c = scopeChangesRepoProvider().byUuid(uuid());
    // The whole record is kept, so write() can carry over the fields this form does not show.
    existing_ = c ? std::optional<ScopeChange>(*c) : std::nullopt;
    title_ = c ? c->title : QString();
    description_ = c ? c->description : QString();
    extraCost_ = c ? c->extraCost : 0;
    // Zero days appear as an empty field; write() turns an empty field back into 0.
    extraDays_ = c && c->extraDays != 0 ? Formats::faDigitsIfFa(QString::number(c->extraDays)) : QString();
    emit fieldsChanged();
    return c != nullptr;
}

QString ScopeChangeForm::validate() const {
    return title_.trimmed().isEmpty() ? QStringLiteral("validation.title_required") : QString();
}

QString ScopeChangeForm::write() {
    ScopeChange c = existing_ ? *existing_ : ScopeChange(newUuid());
    // Project, status and creation time are set for a new change only, so editing an approved one
    // leaves it approved and in its place in the list.
    if (!existing_) {
        c.projectUuid = projectUuid_;
        c.status = ScopeStatus::proposed;
        c.createdAt = Clock::now();
    }
    c.title = title_.trimmed();
    c.description = description_.trimmed();
    c.extraCost = extraCost_;
    bool ok = false;
    // The field may hold the localised digits written by load(), which toLongLong() does not read,
    // so they are converted first. Empty or non-numeric text fails to parse and counts as 0 days.
    const qint64 days = latinDigits(extraDays_.trimmed()).toLongLong(&ok);
    c.extraDays = ok ? days : 0;
    scopeChangesRepoProvider().save(c);
    return c.uuid;
}

MilestoneForm::MilestoneForm(QObject* parent) : RecordForm(parent) { reload(); }

bool MilestoneForm::load() {
    const auto m = milestonesRepoProvider().byUuid(uuid());
    existing_ = m ? std::optional<Milestone>(*m) : std::nullopt;
    title_ = m ? m->title : QString();
    amount_ = m ? m->amount : 0;
    // An invalid date stands for no due date, here and in write().
    due_ = m && m->dueDate ? *m->dueDate : QDateTime();
    emit fieldsChanged();
    return m != nullptr;
}

QString MilestoneForm::dueText() const {
    return due_.isValid() ? Formats::shortDate(due_) : QString();
}

QString MilestoneForm::validate() const {
    return title_.trimmed().isEmpty() ? QStringLiteral("validation.title_required") : QString();
}

QString MilestoneForm::write() {
    Milestone m = existing_ ? *existing_ : Milestone(newUuid());
    if (!existing_) {
        m.projectUuid = projectUuid_;
        m.status = MilestoneStatus::pending;
        // Puts a new milestone last: after sorts 0, 1, 2 it gets 3. The list is read at saving
        // time, so milestones added while the form was open are counted.
        m.sort = nextSort(milestonesOf(projectUuid_, milestonesRepoProvider().items()->items()));
    }
    m.title = title_.trimmed();
    m.amount = amount_;
    // Clearing the date in the form also removes it from an existing milestone.
    m.dueDate = due_.isValid() ? std::optional<QDateTime>(due_) : std::nullopt;
    milestonesRepoProvider().save(m);
    return m.uuid;
}
