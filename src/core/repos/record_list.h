#pragma once

#include "repos/uuid_index.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// An immutable list of records. Lookups by uuid on lists of 24 and more go through an index
// built on the first lookup and owned by the list, so it can never outlive or disagree with it.
template <typename T>
class RecordList {
public:
    static constexpr qsizetype kIndexThreshold = 24;

    RecordList() = default;
    explicit RecordList(std::vector<T> items) : items_(std::move(items)) {}
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    const std::vector<T>& items() const { return items_; }
    qsizetype size() const { return qsizetype(items_.size()); }
    bool empty() const { return items_.empty(); }
    const T& operator[](qsizetype i) const { return items_[std::size_t(i)]; }
    auto begin() const { return items_.cbegin(); }
    auto end() const { return items_.cend(); }

    // Position of the element with that uuid, or -1. Short lists are scanned and give the
    // first match; the index gives the last one when a uuid occurs twice.
    qsizetype indexOf(const QString& uuid) const {
        if (size() < kIndexThreshold) {
            for (std::size_t i = 0; i < items_.size(); ++i)
                if (items_[i].uuid == uuid) return qsizetype(i);
            return -1;
        }
        buildIndex();
        return index_->find(uuid);
    }

    // The index is built on first use; a list about to be read from several threads builds it
    // first, on one.
    void buildIndex() const {
        if (index_ || size() < kIndexThreshold) return;
        auto idx = std::make_unique<UuidIndex>();
        idx->reserve(size());
        for (std::size_t i = 0; i < items_.size(); ++i) idx->insert(items_[i].uuid, qsizetype(i));
        index_ = std::move(idx);
    }

    const T* find(const QString& uuid) const {
        const qsizetype i = indexOf(uuid);
        return i < 0 ? nullptr : &items_[std::size_t(i)];
    }

    bool hasIndex() const { return index_ != nullptr; }

private:
    std::vector<T> items_;
    mutable std::unique_ptr<const UuidIndex> index_;
};

template <typename T>
using RecordListPtr = std::shared_ptr<const RecordList<T>>;

// The element with that uuid, or nullptr (also when uuid is none); valid while the list lives.
template <typename T>
const T* findByUuid(const RecordList<T>& list, const std::optional<QString>& uuid) {
    if (!uuid) return nullptr;
    return list.find(*uuid);
}

// Any other sequence of records is scanned.
template <typename Range>
auto findByUuid(const Range& list, const std::optional<QString>& uuid) -> decltype(&*list.begin()) {
    if (!uuid) return nullptr;
    for (const auto& r : list)
        if (r.uuid == *uuid) return &r;
    return nullptr;
}
