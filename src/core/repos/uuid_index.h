#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// Positions by uuid for one immutable list. A canonical uuid (lower-case hex, 8-4-4-4-12, as the
// program writes them) is held as its 128 bits: the open-addressing table has 8-byte slots (a
// 32-bit tag from the key's hash and the position), the keys themselves stand in a dense array
// by position. A lookup reads the key's 36 characters once, touches one slot of a table that
// stays in the cache and, when the tag matches, one key. Any other key (upper case, foreign ids
// from an old server) is kept by its text beside it, so every stored key is found.
class UuidIndex {
public:
    struct Key {
        std::uint64_t hi = 0, lo = 0;
        bool operator==(const Key&) const = default;
    };

    // The canonical form's bits, or false for anything else.
    static bool parse(QStringView text, Key& out);

    // Later positions win over earlier ones for a repeated key. A position holds one key: a
    // second key inserted at a taken position replaces the first there.
    void reserve(qsizetype count);
    void insert(const QString& uuid, qsizetype position);
    qsizetype find(QStringView uuid) const;

private:
    struct Slot {
        std::uint32_t tag = 0;
        qint32 position = -1;  // -1: empty
    };
    static_assert(sizeof(Slot) == 8);
    std::size_t slotFor(const Key& key, std::uint64_t hash) const;
    void rehash(std::size_t capacity);

    std::vector<Slot> slots_;
    std::vector<Key> keys_;  // by position; only the positions some slot names are meaningful
    std::size_t used_ = 0;
    int shift_ = 64;  // a hash's top bits pick its first slot
    QHash<QString, qsizetype> others_;
};
