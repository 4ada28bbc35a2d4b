#pragma once

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>

// The app lock's asynchronous questions for QML: each answers through a callback once the
// platform has answered (any error counts as "no").
class AppLockTasks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE void biometricsAvailable(const QJSValue& callback);
    Q_INVOKABLE void authenticate(const QString& reason, const QJSValue& callback);
};
