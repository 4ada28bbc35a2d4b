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

}  // namespace PdfSample
