#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// Positions by uuid for one immutable list. A canonical uuid (lower-case hex, 8-4-4-4-12, as the
// program writes them) is held as its 128 bits in an open-addressing table: a lookup reads the
// key's 36 characters once and then compares two integers. Any other key (upper case, foreign
// ids from an old server) is kept by its text beside it, so every stored key is found.
class UuidIndex {
public:
    struct Key {
        std::uint64_t hi = 0, lo = 0;
        bool operator==(const Key&) const = default;
    };

    // The canonical form's bits, or false for anything else.
    static bool parse(QStringView text, Key& out);

    // Later positions win over earlier ones for a repeated key.
    void reserve(qsizetype count);
    void insert(const QString& uuid, qsizetype position);
    qsizetype find(QStringView uuid) const;

private:
    struct Slot {
        Key key;
        qint32 position = -1;  // -1: empty
    };
    std::size_t slotFor(const Key& key) const;
    void grow();

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    QHash<QString, qsizetype> others_;
};
