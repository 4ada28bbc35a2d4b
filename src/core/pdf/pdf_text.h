#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Text preparation shared by every printed document: the cleaning that keeps characters the
// bundled fonts cannot draw out of the PDF, and the bounds that keep one long note from
// producing pages of text.
namespace PdfText {

// The cleaning of every printed text. The zero-width non-joiner is kept: Persian spelling
// needs it ("کتاب‌یار") and the kit's fonts and shaping draw it.
QString safe(const QString& text);

// Codes such as an invoice number ("1405-003"): digits joined by hyphens, with letters or not,
// each wrapped in left-to-right marks so that beside Persian words they keep their order
// (after an Arabic letter the digits turn Arabic numbers and the hyphen would take the
// paragraph's direction). Applied by the kit after the cleaning, which removes marks typed in.
QString isolateCodes(const QString& text);

// The direction of the text's first strong character: true right to left, false left to
// right, nothing when it has none.
std::optional<bool> firstStrongRtl(const QString& text);

// At most n characters; a longer text is cut, its trailing blanks dropped, and "…" appended.
QString clip(const QString& text, int n);
// The first n lines, plus a "…" line when there were more.
QStringList cap(const QStringList& lines, int n);

QString prepareParagraph(const QString& text);
QString prepareCell(const QString& text);

QString fileNamePart(const QString& text, const QString& fallback);

inline constexpr int kParagraphLines = 40;
inline constexpr int kParagraphChars = 2400;
inline constexpr int kCellLines = 8;
inline constexpr int kCellChars = 600;
inline constexpr int kSubsectionChars = 300;
inline constexpr int kFileNameChars = 60;

}  // namespace PdfText
