#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

class QQuickWindow;
class SnackHost;

// A toast host captured from a view: the window to show in and whether the toast floats above
// the home shell's bottom chrome. It keeps working after the view that captured it is gone.
class SnackTarget : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool aboveChrome READ aboveChrome CONSTANT)

public:
    SnackTarget(SnackHost& host, QQuickWindow* window, QQmlEngine* engine, bool aboveChrome);

    bool aboveChrome() const { return aboveChrome_; }
    Q_INVOKABLE void show(const QString& message, const QString& actionLabel = {},
                          const QJSValue& onAction = {}, int durationMs = 0);

private:
    QPointer<SnackHost> host_;
    QPointer<QQuickWindow> window_;
    QPointer<QQmlEngine> engine_;
    bool aboveChrome_;
};

// The one toast of the whole program and the shared bottom inset (the height of the bottom
// chrome on screen, published by SnackAnchor). A new toast always replaces the old one.
class SnackHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal bottomInset READ bottomInset NOTIFY bottomInsetChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    // The shown toast's height with its 12 px gap, 0 when none or when it sits at the top (over
    // a sheet): floating buttons rise by it.
    Q_PROPERTY(qreal clearance READ clearance NOTIFY clearanceChanged)

public:
    static constexpr int kDefaultMs = 3200;
    static constexpr int kDefaultWithActionMs = 5000;

    explicit SnackHost(QObject* parent);  // no default: QML takes the instance from create()
    static SnackHost* create(QQmlEngine*, QJSEngine*);

    // Null when the view is not in a window. aboveChrome: a bool, or undefined to decide by
    // whether the view is the navigator's first page.
    Q_INVOKABLE SnackTarget* capture(QQuickItem* context, const QVariant& aboveChrome = {});
    Q_INVOKABLE void showSnack(QQuickItem* context, const QString& message,
                               const QString& actionLabel = {}, const QJSValue& onAction = {},
                               int durationMs = 0);
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void triggerAction();  // the toast's action: close first, then run it
    Q_INVOKABLE void publishInset(qreal height);
    Q_INVOKABLE int remainingMs() const;
    Q_INVOKABLE int durationMs() const { return timer_.interval(); }

    qreal bottomInset() const { return bottomInset_; }
    QString message() const { return message_; }
    bool showing() const { return !toast_.isNull(); }
    qreal clearance() const;
    QQuickItem* toast() const { return toast_; }

    void show(QQuickWindow* window, QQmlEngine* engine, bool aboveChrome, const QString& message,
              const QString& actionLabel, const QJSValue& onAction, int durationMs);

signals:
    void bottomInsetChanged();
    void currentChanged();
    void clearanceChanged();

private:
    QPointer<QQuickItem> toast_;
    QJSValue onAction_;
    QString message_;
    QTimer timer_;
    qreal bottomInset_ = 0;
};
