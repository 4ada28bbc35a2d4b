#pragma once

#include <QtGlobal>

#include <optional>

// The size rule of a one-line text that shrinks to the width it is given.
namespace FitLine {

constexpr qreal kDefaultSize = 14;  // when neither the surrounding nor the given style sets one

// The base size: the given style's size over the surrounding one, else kDefaultSize.
qreal baseSize(std::optional<qreal> given, std::optional<qreal> surrounding);

// naturalWidth is the text's one-line width at baseSize. An infinite or non-positive
// available width (an unconstrained layout) keeps the base size.
qreal fittedSize(qreal baseSize, qreal availableWidth, qreal naturalWidth, qreal minFontSize);

}  // namespace FitLine
