/*
 * Works out sizes, year ranges and scroll offsets from plain numbers, keeping no state; month
 * figures come from Jalali.
 */
#include "control_rules.h"

#include "jalali.h"

#include <algorithm>
#include <cmath>

namespace ControlRules {

FigureRowLayout figureRow(const QList<qreal>& naturalWidths, qreal availableWidth) {
    FigureRowLayout out;
    qreal sum = 0;
    for (qreal w : naturalWidths) {
        sum += w;
        // Tenths of a unit as whole numbers, at least 1 so that an empty figure keeps a share:
        // 52.34 gives 523.
        out.weights << std::max(1, int(std::lround(w * 10)));
    }
    const auto n = naturalWidths.size();
    if (n > 0 && sum > 0 && std::isfinite(availableWidth)) {
        const qreal room = std::max<qreal>(0, availableWidth - qreal(n - 1) * kFigureGap);
        // Only ever shrinks, with 1% to spare: two widths of 100 in 174 leave room for 160, so the
        // scale is 160 * 0.99 / 200 = 0.792.
        out.scale = std::min<qreal>(1, room * 0.99 / sum);
    }
    out.valueSize = std::max(10.5, 14 * out.scale);
    out.labelSize = std::max(9.5, 11 * out.scale);
    return out;
}

qreal optionSheetOffset(int currentIndex) {
    return currentIndex > 2 ? (currentIndex - 2) * kOptionRowHeight : 0;
}

YearRange yearRange(bool jalali, int givenYear) {
    YearRange r = jalali ? YearRange{1393, 1420} : YearRange{2015, 2040};
    r.first = std::min(r.first, givenYear);
    r.last = std::max(r.last, givenYear);
    return r;
}

qreal yearGridOffset(int year, int firstYear) {
    // Whole division finds the row: 2030 counted from 2015 is in row 3, and 3 * 52 - 60 = 96.
    const qreal offset = qreal((year - firstYear) / 4) * 52 - 60;
    return std::clamp<qreal>(offset, 0, 4000);
}

int jalaliLeadingBlanks(int year, int month) {
    return Jalali::weekdayIndex(Jalali::toGregorian(year, month, 1));
}

int jalaliMonthDays(int year, int month) {
    return Jalali::monthLength(year, month);
}

}  // namespace ControlRules
