/*
 * Holds the theme choice as an enum for C++ and as a name for QML, with parse and name converting
 * between them.
 */
#pragma once

#include <QObject>

#include <optional>

// Light, dark or follow the system; stored as "theme_mode".
class ThemeModeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString mode READ modeName NOTIFY modeChanged)

public:
    enum class Mode { Light, Dark, System };

    explicit ThemeModeController(QObject* parent = nullptr);  // reads the store

    // Accepts anything; what it doesn't recognise becomes System.
    static Mode parse(const std::optional<QString>& stored);
    static QString name(Mode mode);

    Mode mode() const { return mode_; }
    QString modeName() const { return name(mode_); }
    void set(Mode mode);
    Q_INVOKABLE void setByName(const QString& name);

signals:
    void modeChanged();

private:
    Mode mode_;
};
