/*
 * Tests whether a stored payload can be read by running its collection's own fromMap and dropping
 * the record, so the check follows the same rules as real reading.
 */
#include "models/records.h"

namespace {
// For a task, a title stored as a number returns the reader's message, while an unknown status
// returns none, because enumerations fall back to their default.
template <typename T>
std::optional<QString> tryRead(const Json& payload) {
    try {
        (void)T::fromMap(payload);
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}
}  // namespace

std::optional<QString> payloadProblem(Collection c, const Json& payload) {
    // There is no default label, so compilers can warn about a Collection without a case; a value
    // outside the list falls through to the text at the end.
    switch (c) {
        case Collection::Clients:
            return tryRead<Client>(payload);
        case Collection::Projects:
            return tryRead<Project>(payload);
        case Collection::Milestones:
            return tryRead<Milestone>(payload);
        case Collection::Tasks:
            return tryRead<TaskItem>(payload);
        case Collection::TimeEntries:
            return tryRead<TimeEntry>(payload);
        case Collection::Invoices:
            return tryRead<Invoice>(payload);
        case Collection::PaymentRecords:
            return tryRead<PaymentRecord>(payload);
        case Collection::Notes:
            return tryRead<NoteItem>(payload);
        case Collection::ScopeChanges:
            return tryRead<ScopeChange>(payload);
        case Collection::Expenses:
            return tryRead<Expense>(payload);
        case Collection::LedgerEntries:
            return tryRead<LedgerEntry>(payload);
        case Collection::LedgerRules:
            return tryRead<LedgerRule>(payload);
        case Collection::ProjectTemplates:
            return tryRead<ProjectTemplate>(payload);
    }
    return QStringLiteral("unknown collection");
}
