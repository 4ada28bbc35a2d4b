#pragma once

#include "repos/entity_repo.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Process-wide repositories, one per collection, created on first use (the store must be open).
EntityRepo<Client>& clientsRepoProvider();
EntityRepo<Project>& projectsRepoProvider();
EntityRepo<Milestone>& milestonesRepoProvider();
EntityRepo<TaskItem>& tasksRepoProvider();
EntityRepo<TimeEntry>& timeEntriesRepoProvider();
EntityRepo<Invoice>& invoicesRepoProvider();
EntityRepo<PaymentRecord>& paymentRecordsRepoProvider();
EntityRepo<NoteItem>& notesRepoProvider();
EntityRepo<ScopeChange>& scopeChangesRepoProvider();
EntityRepo<Expense>& expensesRepoProvider();
EntityRepo<LedgerEntry>& ledgerEntriesRepoProvider();
EntityRepo<LedgerRule>& ledgerRulesRepoProvider();
EntityRepo<ProjectTemplate>& projectTemplatesRepoProvider();

// The repository of a collection, created if needed.
RepoBase& repoFor(Collection c);

// A new random version-4 uuid, lower case with hyphens.
QString newUuid();

// Collection name → reload of its repository, in the holders' order. A repository not yet
// created has nothing to bring in line: it reads the store when first used.
const std::vector<std::pair<QString, std::function<void()>>>& repoReloaders();
// Unknown names are ignored.
void reloadRepos(const QStringList& collections);
void reloadAllRepos();
// Brings the repository of `c`, if created, in line with the stored state of these records.
void refreshRepo(Collection c, const QStringList& uuids);

// A stored entry a repository could not read. It stays in the store as it is.
struct UnreadableRecord {
    Collection collection;
    QString uuid;
    QString reason;
};

// What the repositories as a whole announce; the application wiring connects the listeners.
class RepoEvents : public QObject {
    Q_OBJECT

signals:
    // After every local save and remove (the sync engine follows it). A listener that throws
    // never reaches the caller.
    void localChange();
    // A project and its children are about to be deleted (a timer on it goes with it).
    void projectDeleting(const QString& projectUuid);
};

namespace Repos {
RepoEvents& events();
// Entries skipped by the latest load of each collection, in collection order.
std::vector<UnreadableRecord> unreadableRecords();
int unreadableCount(Collection c);
// Upper bound of threads decoding one large collection (default 4; 1 decodes inline).
void setMaxDecodeThreads(int n);
// Drops every repository (tests, or a store opened anew).
void resetAll();
}  // namespace Repos
