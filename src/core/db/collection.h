#pragma once

#include <QString>

#include <array>
#include <optional>

// The thirteen record collections in the store's canonical order; every loop over all
// collections (opening, purge, counts, clearing, push) walks them in this order.
enum class Collection {
    Clients,
    Projects,
    Milestones,
    Tasks,
    TimeEntries,
    Invoices,
    PaymentRecords,
    Notes,
    ScopeChanges,
    Expenses,
    LedgerEntries,
    LedgerRules,
    ProjectTemplates,
};

inline constexpr std::array<Collection, 13> kAllCollections = {
    Collection::Clients,       Collection::Projects,      Collection::Milestones,
    Collection::Tasks,         Collection::TimeEntries,   Collection::Invoices,
    Collection::PaymentRecords, Collection::Notes,        Collection::ScopeChanges,
    Collection::Expenses,      Collection::LedgerEntries, Collection::LedgerRules,
    Collection::ProjectTemplates,
};

QString collectionName(Collection c);  // "time_entries"
QString boxName(Collection c);         // "col_time_entries"
std::optional<Collection> collectionFromName(const QString& name);
