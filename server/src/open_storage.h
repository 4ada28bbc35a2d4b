#pragma once

#include <memory>
#include <string>

#include "clock.h"
#include "storage.h"

namespace zs {

// Whether `--db` names a PostgreSQL database (a "postgresql://" or "postgres://" URI) rather
// than a SQLite file.
bool isPostgresUri(const std::string& db);

// The backend `--db` names, schema created or migrated. `poolSize`: connections per process
// (PostgreSQL only; SQLite has one).
std::unique_ptr<Storage> openStorage(const std::string& db, int poolSize = 10);

// The debug clock's offset kept in the store, so that every process on it reads the same time.
void shareClockOffset(Clock& clock, Storage& store);

}  // namespace zs
