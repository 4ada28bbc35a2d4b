/*
 * Translates between collections and their stored names through one table indexed by the enum's
 * value; the reverse lookup is empty for an unknown name.
 */
#include "db/collection.h"

namespace {
// Has to follow the enum's order: TimeEntries is 4, so kNames[4] is "time_entries".
constexpr const char* kNames[] = {
    "clients", "projects",       "milestones", "tasks",          "time_entries",
    "invoices", "payment_records", "notes",    "scope_changes",  "expenses",
    "ledger_entries", "ledger_rules", "project_templates",
};
}

QString collectionName(Collection c) { return QString::fromLatin1(kNames[int(c)]); }

QString boxName(Collection c) { return QStringLiteral("col_") + collectionName(c); }

std::optional<Collection> collectionFromName(const QString& name) {
    for (Collection c : kAllCollections)
        if (collectionName(c) == name) return c;
    return std::nullopt;
}
