#pragma once
// The record exchange of one sync request: the stamp rule, the user's cursor and the pull page.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "storage.h"

namespace zs {

constexpr std::array<const char*, 13> kCollections = {
    "clients",          "projects", "milestones",    "tasks",    "time_entries",   "invoices",
    "payment_records",  "notes",    "scope_changes", "expenses", "ledger_entries", "ledger_rules",
    "project_templates"};

int collectionIndex(const std::string& name);

struct PushedRecord {
    std::string collection, uuid, payload;
    int64_t updatedMs = 0;
    bool deleted = false;
};

struct PullPage {
    std::vector<SyncRecord> rows;
    int64_t nextCursor = 0;
    bool hasMore = false;
};

class SyncService {
public:
    explicit SyncService(Storage& store) : store_(store) {}

    // Stores the pushed records that win by stamp and returns the page of changes after
    // `cursor` that the client does not have yet. A large push is stored in several
    // transactions of kChunk records, so that other requests get the database in between; one
    // user's pushes run one at a time, which keeps the sequence numbers of a push contiguous.
    PullPage exchange(int64_t userId, int64_t cursor, std::vector<PushedRecord> pushes);

    static constexpr size_t kChunk = 1000;

private:
    Storage& store_;
    std::array<std::mutex, 64> userLocks_;
};

}  // namespace zs
