#include "repos/uuid_index.h"

#include <array>

namespace {

// Hex digit values for 'a'-'f' and '0'-'9'; -1 for everything else, upper case included, so
// that an upper-case key keeps its own identity as text.
constexpr std::array<signed char, 128> kHex = [] {
    std::array<signed char, 128> t{};
    t.fill(-1);
    for (int c = '0'; c <= '9'; ++c) t[std::size_t(c)] = static_cast<signed char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[std::size_t(c)] = static_cast<signed char>(c - 'a' + 10);
    return t;
}();

std::uint64_t mix(const UuidIndex::Key& k) {
    // Version-4 uuids are random already; the multiply spreads any that are not.
    return (k.hi ^ (k.lo * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
}

}  // namespace

namespace {
// Where the 32 hex digits stand in the 36 characters.
constexpr std::array<int, 32> kDigitAt = [] {
    std::array<int, 32> at{};
    int n = 0;
    for (int i = 0; i < 36; ++i)
        if (i != 8 && i != 13 && i != 18 && i != 23) at[std::size_t(n++)] = i;
    return at;
}();
}  // namespace

// Branch-free over the digits: one table read each, a bad character only marks the result.
bool UuidIndex::parse(QStringView text, Key& out) {
    if (text.size() != 36) return false;
    const char16_t* c = text.utf16();
    if ((c[8] ^ u'-') | (c[13] ^ u'-') | (c[18] ^ u'-') | (c[23] ^ u'-')) return false;
    int bad = 0;
    std::uint64_t words[2];
    for (int half = 0; half < 2; ++half) {
        std::uint64_t w = 0;
        for (int d = 0; d < 16; ++d) {
            const char16_t ch = c[kDigitAt[std::size_t(half * 16 + d)]];
            const int v = kHex[ch & 0x7F] | -int(ch >> 7);
            bad |= v;
            w = (w << 4) | std::uint64_t(v & 0xF);
        }
        words[half] = w;
    }
    if (bad < 0) return false;
    out = {words[0], words[1]};
    return true;
}

void UuidIndex::reserve(qsizetype count) {
    std::size_t capacity = 16;
    while (capacity < std::size_t(count) * 2) capacity <<= 1;
    if (capacity > slots_.size()) {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        used_ = 0;
        for (const Slot& s : old)
            if (s.position >= 0) {
                Slot& to = slots_[slotFor(s.key)];
                if (to.position < 0) ++used_;
                to = s;
            }
    }
}

std::size_t UuidIndex::slotFor(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = std::size_t(mix(key) >> 7) & mask;
    while (slots_[i].position >= 0 && !(slots_[i].key == key)) i = (i + 1) & mask;
    return i;
}

void UuidIndex::grow() {
    reserve(qsizetype(slots_.empty() ? 8 : slots_.size()));
}

void UuidIndex::insert(const QString& uuid, qsizetype position) {
    Key key;
    if (!parse(uuid, key)) {
        others_.insert(uuid, position);
        return;
    }
    // Half full at most: probes stay short.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slots_[slotFor(key)];
    if (slot.position < 0) ++used_;
    slot.key = key;
    slot.position = qint32(position);
}

qsizetype UuidIndex::find(QStringView uuid) const {
    Key key;
    if (!parse(uuid, key)) return others_.isEmpty() ? -1 : others_.value(uuid.toString(), -1);
    if (slots_.empty()) return -1;
    const Slot& slot = slots_[slotFor(key)];
    return slot.position;
}
