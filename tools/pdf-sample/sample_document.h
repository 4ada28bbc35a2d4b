#pragma once

#include "pdf/pdf_kit.h"

// A multi-page document holding every block of the kit, a table that runs over three pages,
// long paragraphs and text with every character class the cleaning handles.
namespace PdfSample {

inline constexpr int kTableRows = 90;

// The id written in the first column of the long table's row `row` (Latin in both languages,
// so that its position on the page can be checked).
QString rowId(int row);

PdfDocument build(const PdfKit& kit);

// Every text the document prints, as handed to the kit, split where the document wraps or
// cleans it: a reader must find each of them in the extracted text.
QStringList printedTexts(bool rtl);

}  // namespace PdfSample
