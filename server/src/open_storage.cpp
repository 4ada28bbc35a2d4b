/*
 * Picks the storage backend from the form of the --db value and ties the debug clock to a setting
 * in that store.
 */
#include "open_storage.h"

#include <string>

#include "postgres_storage.h"
#include "sqlite_storage.h"

namespace zs {

bool isPostgresUri(const std::string& db) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::unique_ptr<Storage> openStorage(const std::string& db, int poolSize) {
    if (isPostgresUri(db)) return std::make_unique<PostgresStorage>(db, poolSize);
    return std::make_unique<SqliteStorage>(db);
}

void shareClockOffset(Clock& clock, Storage& store) {
    static constexpr const char* kKey = "debug.clock_offset_ms";
    auto read = [&store] {
        const auto v = store.setting(kKey);
        return v ? std::stoll(*v) : 0LL;
    };
    clock.share(
        [&store, read] {
            int64_t offset = 0;
            store.transaction([&] { offset = read(); });
            return offset;
        },
        [&store, read](int64_t ms) {
            // Adds to the stored offset: 5000 kept and 1000 given makes 6000.
            store.transaction([&] { store.setSetting(kKey, std::to_string(read() + ms)); });
        });
}

}  // namespace zs
