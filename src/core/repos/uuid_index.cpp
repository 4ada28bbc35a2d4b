#include "repos/uuid_index.h"

#include <array>
#include <bit>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

std::uint64_t mix(const UuidIndex::Key& k) {
    // Version-4 uuids are random already; the multiply spreads any that are not.
    return (k.hi ^ (k.lo * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
}

}  // namespace

#if defined(__SSE2__)
// All 36 characters at once, branch-free: UTF-16 narrowed to bytes (anything above U+00FF
// saturates to 0x00 or 0xFF, neither a digit nor a hyphen), classified, turned into nibbles,
// the hyphens squeezed out by byte shifts and the nibbles paired into the 16 bytes.
bool UuidIndex::parse(QStringView text, Key& out) {
    if (text.size() != 36) return false;
    const auto* p = reinterpret_cast<const __m128i*>(text.utf16());
    const __m128i a = _mm_packus_epi16(_mm_loadu_si128(p), _mm_loadu_si128(p + 1));
    const __m128i b = _mm_packus_epi16(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3));
    const __m128i c = _mm_packus_epi16(_mm_loadl_epi64(p + 4), _mm_setzero_si128());
    // Signed compares: bytes from 0x80 up are negative and fail both ranges.
    const auto range = [](__m128i x, char lo, char hi) {
        return _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(char(lo - 1))),
                             _mm_cmpgt_epi8(_mm_set1_epi8(char(hi + 1)), x));
    };
    const __m128i letterA = range(a, 'a', 'f'), letterB = range(b, 'a', 'f'),
                  letterC = range(c, 'a', 'f');
    const int hexA = _mm_movemask_epi8(_mm_or_si128(range(a, '0', '9'), letterA));
    const int hexB = _mm_movemask_epi8(_mm_or_si128(range(b, '0', '9'), letterB));
    const int hexC = _mm_movemask_epi8(_mm_or_si128(range(c, '0', '9'), letterC));
    const int dashA = _mm_movemask_epi8(_mm_cmpeq_epi8(a, _mm_set1_epi8('-')));
    const int dashB = _mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8('-')));
    // Hyphens at 8 and 13 of the first sixteen, at 18 and 23 (2 and 7) of the next.
    if ((hexA != 0xDEFF) | (dashA != 0x2100) | (hexB != 0xFF7B) | (dashB != 0x0084) |
        ((hexC & 0xF) != 0xF))
        return false;
    const auto nibbles = [](__m128i x, __m128i letter) {
        return _mm_sub_epi8(_mm_sub_epi8(x, _mm_set1_epi8('0')),
                            _mm_and_si128(letter, _mm_set1_epi8('a' - '0' - 10)));
    };
    const __m128i na = nibbles(a, letterA), nb = nibbles(b, letterB), nc = nibbles(c, letterC);
    const auto keep = [](__m128i x, int from, int to) {  // bytes [from, to) of x, zeros elsewhere
        const auto bits = [](int n) { return n >= 8 ? ~0LL : n <= 0 ? 0LL : (1LL << (8 * n)) - 1; };
        const __m128i below = _mm_set_epi64x(bits(to - 8), bits(to));
        const __m128i under = _mm_set_epi64x(bits(from - 8), bits(from));
        return _mm_and_si128(x, _mm_andnot_si128(under, below));
    };
    // Digits 0-7, 9-12, 14-17 and 19-22, 24-35 of the text, sixteen to a register.
    const __m128i d1 = _mm_or_si128(
        _mm_or_si128(keep(na, 0, 8), keep(_mm_srli_si128(na, 1), 8, 12)),
        _mm_or_si128(keep(_mm_srli_si128(na, 2), 12, 14), _mm_slli_si128(nb, 14)));
    const __m128i d2 =
        _mm_or_si128(_mm_or_si128(keep(_mm_srli_si128(nb, 3), 0, 4), keep(_mm_srli_si128(nb, 4), 4, 12)),
                     _mm_slli_si128(nc, 12));
    // Each pair of nibbles (first one high) to a byte, in the 16-bit lanes, then narrowed.
    const auto pairs = [](__m128i d) {
        return _mm_and_si128(_mm_or_si128(_mm_slli_epi16(d, 4), _mm_srli_epi16(d, 8)),
                             _mm_set1_epi16(0x00FF));
    };
    const __m128i bytes = _mm_packus_epi16(pairs(d1), pairs(d2));
    out = {__builtin_bswap64(std::uint64_t(_mm_cvtsi128_si64(bytes))),
           __builtin_bswap64(std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(bytes, bytes))))};
    return true;
}
#else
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

#endif

void UuidIndex::reserve(qsizetype count) {
    keys_.reserve(std::size_t(count));
    std::size_t capacity = 16;
    while (capacity < std::size_t(count) * 2) capacity <<= 1;
    if (capacity > slots_.size()) rehash(capacity);
}

void UuidIndex::rehash(std::size_t capacity) {
    const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    shift_ = 64 - std::countr_zero(capacity);
    used_ = 0;
    for (const Slot& s : old)
        if (s.position >= 0) {
            // A slot whose position took another key since lands on that key's slot.
            const Key& key = keys_[std::size_t(s.position)];
            const std::uint64_t hash = mix(key);
            Slot& to = slots_[slotFor(key, hash)];
            if (to.position < 0) ++used_;
            to = {std::uint32_t(hash), s.position};
        }
}

// The key's own slot, or the empty one where it would go.
std::size_t UuidIndex::slotFor(const Key& key, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const auto tag = std::uint32_t(hash);
    std::size_t i = std::size_t(hash >> shift_);
    for (;;) {
        const Slot& s = slots_[i];
        if (s.position < 0 || (s.tag == tag && keys_[std::size_t(s.position)] == key)) return i;
        i = (i + 1) & mask;
    }
}

void UuidIndex::insert(const QString& uuid, qsizetype position) {
    Key key;
    if (!parse(uuid, key)) {
        others_.insert(uuid, position);
        return;
    }
    // Half full at most: probes stay short.
    if ((used_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const std::uint64_t hash = mix(key);
    Slot& slot = slots_[slotFor(key, hash)];
    if (slot.position < 0) ++used_;
    if (std::size_t(position) >= keys_.size()) keys_.resize(std::size_t(position) + 1);
    keys_[std::size_t(position)] = key;
    slot = {std::uint32_t(hash), qint32(position)};
}

qsizetype UuidIndex::find(QStringView uuid) const {
    Key key;
    if (!parse(uuid, key)) return others_.isEmpty() ? -1 : others_.value(uuid.toString(), -1);
    if (slots_.empty()) return -1;
    return slots_[slotFor(key, mix(key))].position;
}
