/*
 * Stateless geometry, where autoScrollStep() gives the signed step that scrolled() applies.
 */
#include "task_board_rules.h"

#include <algorithm>

qreal TaskBoardRules::columnWidth(qreal windowWidth) {
    return std::min(0.78 * windowWidth, kMaxColumnWidth);
}

qreal TaskBoardRules::autoScrollStep(qreal x, qreal width, bool rtl) {
    qreal step = 0;
    if (x < kEdge)
        step = -kStep;
    else if (x > width - kEdge)
        step = kStep;
    return rtl ? -step : step;
}

qreal TaskBoardRules::scrolled(qreal offset, qreal step, qreal extent) {
    // std::clamp needs ordered bounds, so a negative extent counts as 0.
    return std::clamp(offset + step, qreal(0), std::max(qreal(0), extent));
}
