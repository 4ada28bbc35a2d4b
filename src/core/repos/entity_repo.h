#pragma once

#include "db/local_store.h"
#include "models/records.h"
#include "repos/record_list.h"
#include "repos/stored_reader.h"

#include <QObject>
#include <QSet>

#include <functional>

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
    virtual void refresh(const QStringList& uuids) = 0;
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
// Before some records of the collection are read again: their old problems are gone.
void forgetUnreadable(Collection c, const QSet<QString>& uuids);
void reportUnreadable(Collection c, const QString& uuid, const QString& reason);
// Runs fn over [0, n) in contiguous slices, on a few threads for large collections, and returns
// once all are done. fn must only read shared state and write its own slice.
void runChunked(std::size_t n, const std::function<void(std::size_t, std::size_t)>& fn);
}  // namespace RepoDetail

// The in-memory, observable list of the live records of one collection.
template <StoredEntity T>
class EntityRepo : public RepoBase {
public:
    using List = RecordListPtr<T>;

    EntityRepo() : RepoBase(T::kCollection) { items_ = load(); }
    ~EntityRepo() override = default;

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

    // Takes in the stored state of these records only, in one replacement of the list: a pulled
    // page changes some hundreds of records of a list that may hold tens of thousands, and
    // decoding the whole collection again for it would hold the interface for long.
    void refresh(const QStringList& uuids) override {
        // Stale texts in the cache (of records saved here since) only ever miss.
        if (!cache_) {
            reload();
            return;
        }
        const Collection c = T::kCollection;
        const QSet<QString> wanted(uuids.cbegin(), uuids.cend());
        RepoDetail::forgetUnreadable(c, wanted);
        const Box& box = LocalStore::box(c);
        const List current = items_;
        std::vector<T> next = current->items();
        QSet<QString> gone;
        for (const QString& uuid : wanted) {
            const BoxValue* value = box.get(uuid);
            std::optional<T> live;
            if (value && *value) {
                try {
                    live = StoredReader::read<T>(**value);
                } catch (const std::exception& e) {
                    RepoDetail::reportUnreadable(c, uuid, QString::fromUtf8(e.what()));
                }
            }
            const qsizetype at = current->indexOf(uuid);
            if (live) {
                cache_->texts.insert(uuid, **value);
                if (at >= 0)
                    next[std::size_t(at)] = std::move(*live);
                else
                    next.push_back(std::move(*live));
            } else {
                cache_->texts.remove(uuid);
                if (at >= 0) gone.insert(uuid);
            }
        }
        if (!gone.isEmpty())
            std::erase_if(next, [&](const T& r) { return gone.contains(r.uuid); });
        cache_->list = std::make_shared<const RecordList<T>>(std::move(next));
        replace(cache_->list);
    }

private:
    // Decodes the collection. Entries whose stored text is the very one read by the previous
    // load (same shared buffer) reuse that load's record; only changed ones are parsed again.
    List load() {
        const Collection c = T::kCollection;
        RepoDetail::beginLoad(c);
        std::vector<std::pair<QString, QByteArray>> raw;
        const Box& box = LocalStore::box(c);
        raw.reserve(std::size_t(box.size()));
        box.forEach([&](const QString& key, const BoxValue& value) {
            if (value) raw.emplace_back(key, *value);
        });
        const std::size_t n = raw.size();
        std::vector<T> decoded(n);
        std::vector<QString> problems(n);
        enum : signed char { kTombstone, kLive, kUnreadable };
        std::vector<signed char> kind(n, kTombstone);
        const LoadCache* cache = cache_.get();
        // Built here: the decode threads below only read it.
        if (cache) cache->list->buildIndex();
        RepoDetail::runChunked(n, [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const auto& [key, text] = raw[i];
                if (cache) {
                    auto hit = cache->texts.constFind(key);
                    if (hit != cache->texts.cend() && hit->constData() == text.constData() &&
                        hit->size() == text.size()) {
                        if (const T* same = cache->list->find(key)) {
                            decoded[i] = *same;
                            kind[i] = kLive;
                            continue;
                        }
                    }
                }
                try {
                    std::optional<T> live = StoredReader::read<T>(text);
                    if (!live) continue;
                    decoded[i] = std::move(*live);
                    kind[i] = kLive;
                } catch (const std::exception& e) {
                    kind[i] = kUnreadable;
                    problems[i] = QString::fromUtf8(e.what());
                }
            }
        });
        auto next = std::make_unique<LoadCache>();
        next->texts.reserve(qsizetype(n));
        std::vector<T> items;
        items.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            if (kind[i] == kUnreadable) RepoDetail::reportUnreadable(c, raw[i].first, problems[i]);
            if (kind[i] != kLive) continue;
            next->texts.insert(raw[i].first, raw[i].second);
            items.push_back(std::move(decoded[i]));
        }
        next->list = std::make_shared<const RecordList<T>>(std::move(items));
        cache_ = std::move(next);
        return cache_->list;
    }

    struct LoadCache {
        List list;
        // uuid → the stored text its record in `list` was decoded from (held, so its buffer
        // cannot be reused)
        QHash<QString, QByteArray> texts;
    };

    void replace(List next) {
        items_ = std::move(next);
        notifyChanged();
    }

    List items_;
    std::unique_ptr<LoadCache> cache_;
};
