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
#include <type_traits>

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

    // The record with that uuid (a text, an optional text or none), sharing ownership of the
    // list it was found in. A template so that a plain text is not copied into an optional.
    template <typename Key>
    std::shared_ptr<const T> byUuid(const Key& uuid) const {
        const T* found = nullptr;
        if constexpr (std::is_same_v<Key, QString>)
            found = items_->find(uuid);
        else if constexpr (std::is_same_v<Key, std::optional<QString>>)
            found = findByUuid(*items_, uuid);
        else
            found = findByUuid(*items_, std::optional<QString>(uuid));
        if (!found) return nullptr;
        return std::shared_ptr<const T>(items_, found);
    }

    // Stored first, then shown: a record becomes visible only once it is on disk.
    // A store error reaches the caller and leaves the list as it was.
    void save(const T& record) { save(record, false); }
    // A record every device derives alike (LocalStore::putDerived).
    void saveDerived(const T& record) { save(record, true); }
    void save(const T& record, bool derived) {
        if (derived)
            LocalStore::putDerived(T::kCollection, record.uuid, record.toMap());
        else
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
        // The texts follow `next` position by position; records saved here since the cache was
        // made have none (an empty text matches no stored one).
        std::vector<QByteArray> texts = cache_->textsFor(*current);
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
                if (at >= 0) {
                    next[std::size_t(at)] = std::move(*live);
                    texts[std::size_t(at)] = **value;
                } else {
                    next.push_back(std::move(*live));
                    texts.push_back(**value);
                }
            } else if (at >= 0) {
                gone.insert(uuid);
            }
        }
        if (!gone.isEmpty()) {
            std::size_t kept = 0;
            for (std::size_t i = 0; i < next.size(); ++i) {
                if (gone.contains(next[i].uuid)) continue;
                if (kept != i) {
                    next[kept] = std::move(next[i]);
                    texts[kept] = std::move(texts[i]);
                }
                ++kept;
            }
            next.erase(next.begin() + std::ptrdiff_t(kept), next.end());
            texts.resize(kept);
        }
        cache_->list = std::make_shared<const RecordList<T>>(std::move(next));
        cache_->texts = std::move(texts);
        replace(cache_->list);
    }

private:
    // Decodes the collection. Entries whose stored text is the very one read by the previous
    // load (same shared buffer) reuse that load's record; only changed ones are parsed again.
    List load() {
        const Collection c = T::kCollection;
        RepoDetail::beginLoad(c);
        // The box is not written during the load: its keys and texts are read in place.
        std::vector<std::pair<const QString*, const QByteArray*>> raw;
        const Box& box = LocalStore::box(c);
        raw.reserve(std::size_t(box.size()));
        box.forEach([&](const QString& key, const BoxValue& value) {
            if (value) raw.emplace_back(&key, &*value);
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
                const QString& key = *raw[i].first;
                const QByteArray& text = *raw[i].second;
                if (cache) {
                    const qsizetype at = cache->list->indexOf(key);
                    if (at >= 0) {
                        const QByteArray& was = cache->texts[std::size_t(at)];
                        if (was.constData() == text.constData() && was.size() == text.size()) {
                            decoded[i] = (*cache->list)[at];
                            kind[i] = kLive;
                            continue;
                        }
                    }
                }
                try {
                    std::optional<T> live = StoredReader::read<T>(text);
                    if (!live) continue;
                    // The box's key is the same text: one buffer for both, not two.
                    if (live->uuid == key) live->uuid = key;
                    decoded[i] = std::move(*live);
                    kind[i] = kLive;
                } catch (const std::exception& e) {
                    kind[i] = kUnreadable;
                    problems[i] = QString::fromUtf8(e.what());
                }
            }
        });
        // The live records close up in place: no second array of records at any time.
        auto next = std::make_unique<LoadCache>();
        next->texts.reserve(n);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (kind[i] == kUnreadable) RepoDetail::reportUnreadable(c, *raw[i].first, problems[i]);
            if (kind[i] != kLive) continue;
            next->texts.push_back(*raw[i].second);
            if (kept != i) decoded[kept] = std::move(decoded[i]);
            ++kept;
        }
        decoded.erase(decoded.begin() + std::ptrdiff_t(kept), decoded.end());
        next->list = std::make_shared<const RecordList<T>>(std::move(decoded));
        cache_ = std::move(next);
        return cache_->list;
    }

    struct LoadCache {
        List list;
        // The stored text each record of `list` was decoded from, by position (held, so that
        // its buffer cannot be reused for another text)
        std::vector<QByteArray> texts;

        // The texts for another list, by its positions, found through the uuids.
        std::vector<QByteArray> textsFor(const RecordList<T>& other) const {
            if (&other == list.get()) return texts;
            std::vector<QByteArray> out(std::size_t(other.size()));
            for (qsizetype i = 0; i < other.size(); ++i)
                if (const qsizetype at = list->indexOf(other[i].uuid); at >= 0)
                    out[std::size_t(i)] = texts[std::size_t(at)];
            return out;
        }
    };

    void replace(List next) {
        items_ = std::move(next);
        notifyChanged();
    }

    List items_;
    std::unique_ptr<LoadCache> cache_;
};
