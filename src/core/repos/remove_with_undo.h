#pragma once

#include "repos/repos.h"

#include <functional>
#include <optional>

// One record taken out of its repository, kept so that it can be put back: undo saves the very
// same record again, which revives it with the same uuid, a new stamp and the dirty flag.
class RemovedRecord {
public:
    RemovedRecord(Collection collection, QString uuid, std::function<void()> saveAgain)
        : collection_(collection), uuid_(std::move(uuid)), saveAgain_(std::move(saveAgain)) {}

    Collection collection() const { return collection_; }
    const QString& uuid() const { return uuid_; }

    // A store error reaches the caller; the record then stays removed.
    void restore() const { saveAgain_(); }

private:
    Collection collection_;
    QString uuid_;
    std::function<void()> saveAgain_;
};

// Removes the record through its repository (hidden at once, then tombstoned).
template <StoredEntity T>
RemovedRecord removeRecord(EntityRepo<T>& repo, const T& record) {
    repo.remove(record.uuid);
    return RemovedRecord(T::kCollection, record.uuid, [&repo, record] { repo.save(record); });
}

// The live record with that uuid in the collection's repository, removed; none when the
// repository does not hold it (nothing is touched then, so there is nothing to undo).
std::optional<RemovedRecord> removeRecord(Collection collection, const QString& uuid);
