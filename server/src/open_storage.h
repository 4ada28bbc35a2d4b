#pragma once

#include <memory>
#include <string>

#include "storage.h"

namespace zs {

// Whether `--db` names a PostgreSQL database (a "postgresql://" or "postgres://" URI) rather
// than a SQLite file.
bool isPostgresUri(const std::string& db);

// The backend `--db` names, schema created or migrated. `poolSize`: connections per process
// (PostgreSQL only; SQLite has one).
std::unique_ptr<Storage> openStorage(const std::string& db, int poolSize = 10);

}  // namespace zs
