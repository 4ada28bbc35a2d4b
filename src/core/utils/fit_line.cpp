/*
 * Chooses a font size and scales it down in proportion when the text is too wide.
 */
#include "utils/fit_line.h"

#include <cmath>

namespace FitLine {

qreal baseSize(std::optional<qreal> given, std::optional<qreal> surrounding) {
    if (given && *given > 0) return *given;
    if (surrounding && *surrounding > 0) return *surrounding;
    return kDefaultSize;
}

qreal fittedSize(qreal baseSize, qreal availableWidth, qreal naturalWidth, qreal minFontSize) {
    if (!std::isfinite(availableWidth) || availableWidth <= 0) return baseSize;
    if (!(naturalWidth > availableWidth)) return baseSize;
    // The factor 0.99 leaves a small margin: size 14, width 200 in a space of 100 gives 6.93.
    const qreal size = baseSize * availableWidth * 0.99 / naturalWidth;
    return size < minFontSize ? minFontSize : size;
}

}  // namespace FitLine
