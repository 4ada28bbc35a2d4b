#pragma once

#include <QObject>
#include <QQmlEngine>

// Asks the window's search palette to open, from any screen (the dashboard's search field, the
// shortcut), optionally with the text already typed.
class SearchPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void open(const QString& text = {}) { emit openRequested(text); }

signals:
    void openRequested(const QString& text);
};
