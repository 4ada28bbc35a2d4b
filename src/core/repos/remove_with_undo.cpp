/*
 * Removes a record known only by its collection and uuid and returns what is needed to put it
 * back. The collection picks a typed repository, which looks the uuid up; a hit is copied and
 * passed to the typed removeRecord, a miss returns none before anything is touched.
 */
#include "repos/remove_with_undo.h"

namespace {

template <StoredEntity T>
std::optional<RemovedRecord> removeFrom(EntityRepo<T>& repo, const QString& uuid) {
    const auto found = repo.byUuid(uuid);
    if (!found) return std::nullopt;
    // The copy stands on its own while removeRecord takes the record out and then captures it for
    // the undo. The result also holds the repository by reference, so it must not be restored
    // after Repos::resetAll.
    return removeRecord(repo, T(*found));
}

}  // namespace

std::optional<RemovedRecord> removeRecord(Collection collection, const QString& uuid) {
    switch (collection) {
        case Collection::Clients:
            return removeFrom(clientsRepoProvider(), uuid);
        case Collection::Projects:
            return removeFrom(projectsRepoProvider(), uuid);
        case Collection::Milestones:
            return removeFrom(milestonesRepoProvider(), uuid);
        case Collection::Tasks:
            return removeFrom(tasksRepoProvider(), uuid);
        case Collection::TimeEntries:
            return removeFrom(timeEntriesRepoProvider(), uuid);
        case Collection::Invoices:
            return removeFrom(invoicesRepoProvider(), uuid);
        case Collection::PaymentRecords:
            return removeFrom(paymentRecordsRepoProvider(), uuid);
        case Collection::Notes:
            return removeFrom(notesRepoProvider(), uuid);
        case Collection::ScopeChanges:
            return removeFrom(scopeChangesRepoProvider(), uuid);
        case Collection::Expenses:
            return removeFrom(expensesRepoProvider(), uuid);
        case Collection::LedgerEntries:
            return removeFrom(ledgerEntriesRepoProvider(), uuid);
        case Collection::LedgerRules:
            return removeFrom(ledgerRulesRepoProvider(), uuid);
        case Collection::ProjectTemplates:
            return removeFrom(projectTemplatesRepoProvider(), uuid);
    }
    return std::nullopt;
}
