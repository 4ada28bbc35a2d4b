/*
 * Reads the theme choice from the settings at construction and writes it back on each set, using
 * the same three names both ways.
 */
#include "theme/theme_mode.h"

#include "db/local_store.h"

#include <QLoggingCategory>

ThemeModeController::ThemeModeController(QObject* parent)
    : QObject(parent), mode_(parse(LocalStore::getSetting(QStringLiteral("theme_mode")))) {}

// Absent or unknown text means System, so setByName with a misspelt name selects System too.
ThemeModeController::Mode ThemeModeController::parse(const std::optional<QString>& stored) {
    if (stored == QStringLiteral("light")) return Mode::Light;
    if (stored == QStringLiteral("dark")) return Mode::Dark;
    return Mode::System;
}

QString ThemeModeController::name(Mode mode) {
    switch (mode) {
        case Mode::Light: return QStringLiteral("light");
        case Mode::Dark: return QStringLiteral("dark");
        case Mode::System: break;
    }
    return QStringLiteral("system");
}

void ThemeModeController::set(Mode mode) {
    if (mode != mode_) {
        mode_ = mode;
        emit modeChanged();
    }
    // Written even when the mode is unchanged; only the signal depends on a change.
    LocalStore::setSetting(QStringLiteral("theme_mode"), name(mode));
}

void ThemeModeController::setByName(const QString& n) { set(parse(n)); }
