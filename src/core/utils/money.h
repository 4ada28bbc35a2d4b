#pragma once

#include <QtGlobal>
#include <QtNumeric>

#include <limits>
#include <optional>

// Money is whole toman in 64 bits. No amount, invoice line, subtotal or total the user can save
// goes beyond kLimit (the largest amount the words on an invoice can spell), and no product or
// sum of money wraps: the checked forms give nothing past the bound, the saturating ones stop
// at the ends of 64 bits, so a list's total of stored (possibly synced) records never turns sign.
namespace Money {

inline constexpr qint64 kLimit = 1'000'000'000'000'000LL;

inline bool inRange(qint64 v) {
    return v >= -kLimit && v <= kLimit;
}

// a × b, or nothing when the product leaves [−kLimit, kLimit].
inline std::optional<qint64> checkedMul(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qMulOverflow(a, b, &r) || !inRange(r)) return std::nullopt;
    return r;
}

// a + b, or nothing when the sum leaves [−kLimit, kLimit].
inline std::optional<qint64> checkedAdd(qint64 a, qint64 b) {
    qint64 r = 0;
    if (qAddOverflow(a, b, &r) || !inRange(r)) return std::nullopt;
    return r;
}

inline qint64 add(qint64 a, qint64 b) {
    qint64 r = 0;
    if (!qAddOverflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

inline qint64 sub(qint64 a, qint64 b) {
    qint64 r = 0;
    if (!qSubOverflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

inline qint64 mul(qint64 a, qint64 b) {
    qint64 r = 0;
    if (!qMulOverflow(a, b, &r)) return r;
    return (a < 0) == (b < 0) ? std::numeric_limits<qint64>::max()
                              : std::numeric_limits<qint64>::min();
}

// A number from QML (a double) as whole toman: rounded, nothing for what is not finite, and
// held at the ends of 64 bits.
inline qint64 whole(double amount) {
    if (!(amount == amount) || amount == std::numeric_limits<double>::infinity() ||
        amount == -std::numeric_limits<double>::infinity())
        return 0;
    if (amount >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (amount <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qRound64(amount);
}

// sum += amount, saturating.
inline void addTo(qint64& sum, qint64 amount) {
    sum = add(sum, amount);
}

}  // namespace Money
