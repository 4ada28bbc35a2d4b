#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The text size chosen in the system's settings, as a factor of the normal size (none when the
// platform does not say). The root clamps it (Theme::clampTextScale).
namespace SystemTextScale {

// Windows keeps a percentage (100 … 225) under the accessibility settings.
std::optional<double> fromWindowsPercent(const QVariant& value);
// GNOME's "text-scaling-factor", as `gsettings get` prints it ("1.25").
std::optional<double> fromGnomeSetting(const QString& printed);

// Reads the platform's value and hands it to `done`: at once on Windows, once the settings tool
// has answered on Linux, never when there is nothing to read. Nothing blocks.
void read(QObject* context, std::function<void(std::optional<double>)> done);

}  // namespace SystemTextScale
