#pragma once

#include <QList>
#include <QtGlobal>

// Sizing and scrolling rules of the shared controls, kept apart from QML so they are tested
// as plain functions.
namespace ControlRules {

// A row of labelled figures that always fits one line.
struct FigureRowLayout {
    qreal scale = 1;
    qreal valueSize = 14;
    qreal labelSize = 11;
    QList<int> weights;  // share of the row for each figure
};
constexpr qreal kFigureGap = 14;
// naturalWidths: each figure's larger of its label width (11 px) and value width (14 px bold).
FigureRowLayout figureRow(const QList<qreal>& naturalWidths, qreal availableWidth);

// The option sheet opens with the current option as the third row.
constexpr qreal kOptionRowHeight = 48;
qreal optionSheetOffset(int currentIndex);

// Year ranges of the year-and-month dialog, widened to hold the given year.
struct YearRange {
    int first = 0;
    int last = 0;
};
YearRange yearRange(bool jalali, int givenYear);
// Scroll offset of the year grid (4 columns, 52 px rows) that shows about the given year.
qreal yearGridOffset(int year, int firstYear);

// The Jalali month grid: empty cells before day 1 (Saturday = 0) and the number of days.
int jalaliLeadingBlanks(int year, int month);
int jalaliMonthDays(int year, int month);

// Touch target of the copy button for an icon size.
constexpr qreal copyTargetSize(qreal iconSize) {
    return iconSize >= 20 ? 44 : 38;
}

// The sheet header starts where the body starts, but never closer to the edge than 20.
constexpr qreal sheetHeaderStartPadding(qreal bodyStartPadding) {
    return bodyStartPadding < 20 ? 20 : bodyStartPadding;
}

}  // namespace ControlRules
