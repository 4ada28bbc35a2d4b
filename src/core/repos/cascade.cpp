/*
 * Works out what hangs on a client, project or task, words the confirmation question, deletes it
 * all and can put it back. The impact functions only read the repositories, and their result feeds
 * the message. The delete functions copy the records into a bundle while removing them one by one,
 * children before their parent, and restoring saves that bundle in the opposite order. Deletions
 * that start from a project or client announce each project before touching its records.
 */
#include "repos/cascade.h"

#include "api/api_cache.h"
#include "repos/repos.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QSet>

namespace {

// Invalidated whenever tasks are removed or brought back, since attachments belong to tasks.
// deleteProjectWithChildren leaves this to its callers, so a client with many projects needs it
// just once.
const QString kAttachmentsCache = QStringLiteral("attachments");

// Handles record types whose projectUuid is a plain QString as well as those where it is optional;
// an unset one belongs to no project. The decltype must stay without extra parentheses, or it
// would yield a const reference and never equal QString.
template <typename T>
bool belongs(const T& record, const QSet<QString>& projects) {
    if constexpr (std::is_same_v<decltype(record.projectUuid), QString>)
        return projects.contains(record.projectUuid);
    else
        return record.projectUuid && projects.contains(*record.projectUuid);
}

// Returns copies, so the caller can go on reading them while removals replace the repository's
// list.
template <typename T>
std::vector<T> childrenOf(EntityRepo<T>& repo, const QSet<QString>& projects) {
    std::vector<T> out;
    for (const T& r : *repo.items())
        if (belongs(r, projects)) out.push_back(r);
    return out;
}

template <typename T>
int countOf(EntityRepo<T>& repo, const QSet<QString>& projects) {
    int n = 0;
    for (const T& r : *repo.items())
        if (belongs(r, projects)) ++n;
    return n;
}

// The tasks are copied whole because fileCount needs their attachments; for the other kinds a
// number is enough.
DeleteImpact impactOver(std::vector<Project> projects) {
    QSet<QString> ids;
    for (const Project& p : projects) ids.insert(p.uuid);
    DeleteImpact impact;
    impact.projects = std::move(projects);
    // Without projects nothing can match, so the four scans are skipped and the counts stay at
    // zero.
    if (ids.isEmpty()) return impact;
    impact.tasks = childrenOf(tasksRepoProvider(), ids);
    impact.milestones = countOf(milestonesRepoProvider(), ids);
    impact.scopeChanges = countOf(scopeChangesRepoProvider(), ids);
    impact.notes = countOf(notesRepoProvider(), ids);
    return impact;
}

// Each removal replaces the list and notifies observers, so five records mean five updates. An
// exception leaves the remaining records in place.
template <typename T>
void removeAll(EntityRepo<T>& repo, const std::vector<T>& records) {
    for (const T& r : records) repo.remove(r.uuid);
}

template <typename T>
void saveAll(EntityRepo<T>& repo, const std::vector<T>& records) {
    for (const T& r : records) repo.save(r);
}

template <typename T>
void append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Has to run before the first removal, so that a directly connected listener still finds the
// project and its records.
void announceProjectDeleting(const QString& projectUuid) {
    emit Repos::events().projectDeleting(projectUuid);
}

}  // namespace

int DeleteImpact::fileCount() const {
    int n = 0;
    for (const TaskItem& t : tasks) n += int(t.attachments.size());
    return n;
}

// Files need no test of their own: they are counted from the tasks, so without tasks there are
// none.
bool DeleteImpact::isEmpty() const {
    return projects.empty() && tasks.empty() && milestones == 0 && scopeChanges == 0 && notes == 0;
}

bool DeletedBundle::isEmpty() const {
    return clients.empty() && projects.empty() && tasks.empty() && milestones.empty() &&
           scopeChanges.empty() && notes.empty();
}

void DeletedBundle::restore() const {
    saveAll(clientsRepoProvider(), clients);
    saveAll(projectsRepoProvider(), projects);
    saveAll(tasksRepoProvider(), tasks);
    saveAll(milestonesRepoProvider(), milestones);
    saveAll(scopeChangesRepoProvider(), scopeChanges);
    saveAll(notesRepoProvider(), notes);
    ApiCache::invalidate(kAttachmentsCache);
}

// The client itself is not part of the impact, so one without projects gives an empty result and
// the plain question.
DeleteImpact clientDeleteImpact(const QString& clientUuid) {
    std::vector<Project> projects;
    for (const Project& p : *projectsRepoProvider().items())
        if (p.clientUuid && *p.clientUuid == clientUuid) projects.push_back(p);
    return impactOver(std::move(projects));
}

DeleteImpact projectDeleteImpact(const QString& projectUuid) {
    std::vector<Project> projects;
    if (auto p = projectsRepoProvider().byUuid(projectUuid)) projects.push_back(*p);
    return impactOver(std::move(projects));
}

DeleteImpact taskDeleteImpact(const TaskItem& task) {
    DeleteImpact impact;
    impact.tasks.push_back(task);
    return impact;
}

QString cascadeConfirmMessage(const DeleteImpact& impact) {
    const Localization& l10n = Localization::instance();
    const QString base = l10n.t(QStringLiteral("common.confirm_delete"));
    if (impact.isEmpty()) return base;
    // The order here is the order in the message, and zero counts are skipped: one project with
    // three tasks and two files lists just those three items. As the impact is not empty, at least
    // one item remains.
    const std::pair<const char*, int> counts[] = {
        {"common.cascade_projects", int(impact.projects.size())},
        {"common.cascade_tasks", int(impact.tasks.size())},
        {"common.cascade_files", impact.fileCount()},
        {"common.cascade_milestones", impact.milestones},
        {"common.cascade_changes", impact.scopeChanges},
        {"common.cascade_notes", impact.notes},
    };
    QStringList parts;
    for (const auto& [key, n] : counts)
        if (n > 0)
            parts << l10n.t(QString::fromLatin1(key),
                            {{QStringLiteral("count"), Formats::number(n)}});
    const QString items = parts.join(l10n.isFa() ? QStringLiteral("، ") : QStringLiteral(", "));
    return base + QStringLiteral("\n\n") +
           l10n.t(QStringLiteral("common.cascade_note"), {{QStringLiteral("items"), items}});
}

DeletedBundle deleteProjectWithChildren(const QString& projectUuid) {
    DeletedBundle bundle;
    // The pointer shares ownership of the list it was found in, so the record can still be copied
    // into the bundle after remove() has replaced that list.
    auto project = projectsRepoProvider().byUuid(projectUuid);
    const QSet<QString> ids{projectUuid};
    // All children are collected before the first write, so the bundle shows the state before the
    // deletion.
    bundle.tasks = childrenOf(tasksRepoProvider(), ids);
    bundle.milestones = childrenOf(milestonesRepoProvider(), ids);
    bundle.scopeChanges = childrenOf(scopeChangesRepoProvider(), ids);
    bundle.notes = childrenOf(notesRepoProvider(), ids);
    removeAll(tasksRepoProvider(), bundle.tasks);
    removeAll(milestonesRepoProvider(), bundle.milestones);
    removeAll(scopeChangesRepoProvider(), bundle.scopeChanges);
    removeAll(notesRepoProvider(), bundle.notes);
    // When the project is not found, its children are still removed and the bundle holds only
    // them.
    if (project) {
        projectsRepoProvider().remove(projectUuid);
        bundle.projects.push_back(*project);
    }
    return bundle;
}

DeletedBundle deleteProjectCascade(const QString& projectUuid) {
    announceProjectDeleting(projectUuid);
    DeletedBundle bundle = deleteProjectWithChildren(projectUuid);
    ApiCache::invalidate(kAttachmentsCache);
    return bundle;
}

DeletedBundle deleteClientCascade(const QString& clientUuid) {
    DeletedBundle bundle;
    auto client = clientsRepoProvider().byUuid(clientUuid);
    // The uuids are gathered first because every project deletion replaces the list this loop
    // walks over.
    std::vector<QString> projects;
    for (const Project& p : *projectsRepoProvider().items())
        if (p.clientUuid && *p.clientUuid == clientUuid) projects.push_back(p.uuid);
    // The parts are merged by kind: two projects with three and two tasks give one bundle with
    // five tasks, which restore() can save after all the projects.
    for (const QString& p : projects) {
        announceProjectDeleting(p);
        const DeletedBundle part = deleteProjectWithChildren(p);
        append(bundle.projects, part.projects);
        append(bundle.tasks, part.tasks);
        append(bundle.milestones, part.milestones);
        append(bundle.scopeChanges, part.scopeChanges);
        append(bundle.notes, part.notes);
    }
    // The client goes last, so if a store error ends the loop early it is still there as the
    // parent of the projects left.
    if (client) {
        clientsRepoProvider().remove(clientUuid);
        bundle.clients.push_back(*client);
    }
    ApiCache::invalidate(kAttachmentsCache);
    return bundle;
}

// The task is read again after the removal has replaced the repository's list, so the caller must
// keep it alive independently of that list. No project is announced, since the project stays.
DeletedBundle deleteTask(const TaskItem& task) {
    tasksRepoProvider().remove(task.uuid);
    ApiCache::invalidate(kAttachmentsCache);
    DeletedBundle bundle;
    bundle.tasks.push_back(task);
    return bundle;
}
