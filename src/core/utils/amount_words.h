#pragma once

#include <QString>

// A whole amount written out in words, as invoices print the amount due beside its figures.
// Languages: "fa", "en", "tr", "fr" (anything else reads as "en"). Amounts up to 10^15 in size;
// larger ones give an empty text, so a caller prints only the figures rather than wrong words.
namespace AmountWords {

inline constexpr qint64 kLimit = 1'000'000'000'000'000LL;

QString spell(qint64 amount, const QString& language);

}  // namespace AmountWords
