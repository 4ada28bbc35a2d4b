#pragma once

#include "db/local_store.h"
#include "models/records.h"
#include "repos/record_list.h"

#include <QObject>

#include <memory>
#include <optional>

// Tells observers that a repository replaced its list; fired once per change, synchronously.
class RepoNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed();
};

// What every repository shares, so code can reach one by its collection.
class RepoBase {
public:
    explicit RepoBase(Collection c) : collection_(c), notifier_(std::make_unique<RepoNotifier>()) {}
    virtual ~RepoBase() = default;
    RepoBase(const RepoBase&) = delete;
    RepoBase& operator=(const RepoBase&) = delete;

    Collection collection() const { return collection_; }
    RepoNotifier* notifier() const { return notifier_.get(); }
    virtual void reload() = 0;
    virtual qsizetype count() const = 0;

protected:
    void notifyChanged() { emit notifier_->changed(); }

private:
    Collection collection_;
    std::unique_ptr<RepoNotifier> notifier_;
};

namespace RepoDetail {
// Background notice to the sync engine after a local change; its errors never reach the caller.
void noteLocalChange();
// Skips and reports a stored entry that cannot be read; the store keeps it untouched.
void beginLoad(Collection c);
void reportUnreadable(Collection c, const QString& uuid, const QString& reason);
}  // namespace RepoDetail

// The in-memory, observable list of the live records of one collection.
template <StoredEntity T>
class EntityRepo : public RepoBase {
public:
    using List = RecordListPtr<T>;

    EntityRepo() : RepoBase(T::kCollection) { items_ = load(); }

    // The current list; it never changes, a change replaces it.
    List items() const { return items_; }
    qsizetype count() const override { return items_->size(); }

    // The record with that uuid, sharing ownership of the list it was found in.
    std::shared_ptr<const T> byUuid(const std::optional<QString>& uuid) const {
        const T* found = findByUuid(*items_, uuid);
        if (!found) return nullptr;
        return std::shared_ptr<const T>(items_, found);
    }

    // Stored first, then shown: a record becomes visible only once it is on disk.
    // A store error reaches the caller and leaves the list as it was.
    void save(const T& record) {
        LocalStore::put(T::kCollection, record.uuid, record.toMap());
        std::vector<T> next = items_->items();
        const qsizetype at = items_->indexOf(record.uuid);
        if (at >= 0)
            next[std::size_t(at)] = record;
        else
            next.push_back(record);
        replace(std::make_shared<const RecordList<T>>(std::move(next)));
        RepoDetail::noteLocalChange();
    }

    // Hidden first, then tombstoned: the record leaves the screens before the write.
    void remove(const QString& uuid) {
        const List current = items_;
        std::vector<T> next;
        next.reserve(std::size_t(current->size()));
        for (const T& r : *current)
            if (r.uuid != uuid) next.push_back(r);
        if (qsizetype(next.size()) != current->size())
            replace(std::make_shared<const RecordList<T>>(std::move(next)));
        LocalStore::softDelete(T::kCollection, uuid);
        RepoDetail::noteLocalChange();
    }

    void reload() override { replace(load()); }

private:
    static List load() {
        const Collection c = T::kCollection;
        RepoDetail::beginLoad(c);
        std::vector<T> out;
        const Box& box = LocalStore::box(c);
        out.reserve(std::size_t(box.size()));
        box.forEach([&](const QString& key, const BoxValue& value) {
            if (!value) return;
            try {
                StoredRecord env = StoredRecord::decode(*value);
                if (env.deleted) return;
                out.push_back(T::fromMap(env.payload));
            } catch (const std::exception& e) {
                RepoDetail::reportUnreadable(c, key, QString::fromUtf8(e.what()));
            }
        });
        return std::make_shared<const RecordList<T>>(std::move(out));
    }

    void replace(List next) {
        items_ = std::move(next);
        notifyChanged();
    }

    List items_;
};
