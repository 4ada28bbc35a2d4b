#pragma once

#include <QString>
#include <QStringList>

// Text preparation shared by every printed document: the cleaning that keeps characters the
// bundled fonts cannot draw out of the PDF, and the bounds that keep one long note from
// producing pages of text.
namespace PdfText {

QString safe(const QString& text);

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
