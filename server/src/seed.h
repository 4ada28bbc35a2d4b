#pragma once

#include <cstdint>

#include "storage.h"

namespace zs {

// Fills the user's sync records with a realistic Persian sample account (clients, projects,
// tasks, time, invoices, payments, expenses, ledger, notes), written as the program's own record
// maps with stamps at `nowMs`. Must run inside a transaction. Returns the number of records.
int seedDemoData(Storage& store, int64_t userId, int64_t nowMs);

// The same shapes at the scale of a busy studio after some years: about `records` records
// spread over every collection in realistic proportions (many tasks and time entries, fewer
// clients), dated over the past six years. Must run inside a transaction. Returns the number
// of records written.
int seedLargeData(Storage& store, int64_t userId, int64_t nowMs, int records);

}  // namespace zs
