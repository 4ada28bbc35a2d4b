#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The few theme values that carry meaning; everything else is the controls' own styling.
namespace Theme {

inline const QColor kBrand{0xD9, 0x04, 0x29};
inline QColor primary(bool dark) { return dark ? QColor(0xEE, 0x45, 0x60) : kBrand; }
inline QString fontFamily(const QString& language) {
    return language == QStringLiteral("fa") ? QStringLiteral("Vazirmatn") : QStringLiteral("Poppins");
}
inline double bodyLineHeight(const QString& family) {
    return family == QStringLiteral("Vazirmatn") ? 1.75 : 1.45;
}
// The system text scale, kept between 0.9 and 1.2; none counts as 1.0.
inline double clampTextScale(std::optional<double> system) {
    const double value = system.value_or(1.0);
    return value < 0.9 ? 0.9 : (value > 1.2 ? 1.2 : value);
}

}  // namespace Theme
