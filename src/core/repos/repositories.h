#pragma once

#include "repos/repos.h"

// The store's repositories as one input: models and forms take it in their constructor, so a
// test hands in its own and the wiring holds the running one (`app().repos()`). Each accessor
// reaches the collection's repository, created on first use (the store must be open).
class Repositories {
public:
    EntityRepo<Client>& clients() const { return clientsRepoProvider(); }
    EntityRepo<Project>& projects() const { return projectsRepoProvider(); }
    EntityRepo<Milestone>& milestones() const { return milestonesRepoProvider(); }
    EntityRepo<TaskItem>& tasks() const { return tasksRepoProvider(); }
    EntityRepo<TimeEntry>& timeEntries() const { return timeEntriesRepoProvider(); }
    EntityRepo<Invoice>& invoices() const { return invoicesRepoProvider(); }
    EntityRepo<PaymentRecord>& paymentRecords() const { return paymentRecordsRepoProvider(); }
    EntityRepo<NoteItem>& notes() const { return notesRepoProvider(); }
    EntityRepo<ScopeChange>& scopeChanges() const { return scopeChangesRepoProvider(); }
    EntityRepo<Expense>& expenses() const { return expensesRepoProvider(); }
    EntityRepo<LedgerEntry>& ledgerEntries() const { return ledgerEntriesRepoProvider(); }
    EntityRepo<LedgerRule>& ledgerRules() const { return ledgerRulesRepoProvider(); }
    EntityRepo<ProjectTemplate>& projectTemplates() const { return projectTemplatesRepoProvider(); }
};
