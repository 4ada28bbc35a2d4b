/*
 * Sets the width, 900 and up, that counts as wide.
 */
#pragma once

#include <QtGlobal>

namespace Adaptive {
constexpr qreal kWideWidth = 900;
constexpr bool isWide(qreal availableWidth) { return availableWidth >= kWideWidth; }
}  // namespace Adaptive
