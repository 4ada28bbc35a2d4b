#include "open_storage.h"

#include "postgres_storage.h"
#include "sqlite_storage.h"

namespace zs {

bool isPostgresUri(const std::string& db) {
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Storage> openStorage(const std::string& db, int poolSize) {
    if (isPostgresUri(db)) return std::make_unique<PostgresStorage>(db, poolSize);
    return std::make_unique<SqliteStorage>(db);
}

}  // namespace zs
