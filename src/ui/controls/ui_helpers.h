#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>

// Small window and platform services the shared controls need: the clipboard, haptic pulses,
// the window an item lives in, and taking the keyboard focus away before a sheet opens.
class Ui : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Height of the on-screen keyboard (0 on most desktops); sheets and toasts sit above it.
    Q_PROPERTY(qreal keyboardHeight READ keyboardHeight NOTIFY keyboardHeightChanged)

public:
    explicit Ui(QObject* parent = nullptr);

    qreal keyboardHeight() const;

    Q_INVOKABLE void copyText(const QString& text) const;
    Q_INVOKABLE QString clipboardText() const;
    Q_INVOKABLE void hapticTick() const;
    Q_INVOKABLE void hapticStart() const;
    Q_INVOKABLE void hapticSuccess() const;
    // The top item of the context's window, where sheets and dialogs are parented so that they
    // outlive the view that opened them; null when it is not shown. The context may be an item,
    // a window, or a popup (a sheet opening another sheet), which is no item of its own: its
    // window is found through the item it is shown over.
    Q_INVOKABLE QQuickItem* windowRoot(QObject* context) const;
    Q_INVOKABLE void clearFocus(QObject* context) const;
    static QQuickWindow* windowOf(QObject* context);
    Q_INVOKABLE bool isWide(qreal width) const;
    // Whether the text's own direction is right to left (its first strong letter).
    Q_INVOKABLE bool isRightToLeft(const QString& text) const { return text.isRightToLeft(); }

    // The engine behind an item. Items that controls build in C++ (a popup's content item, say)
    // have no QML context of their own, so the nearest ancestor or the window that has one answers.
    static QQmlEngine* engineOf(QQuickItem* item);

signals:
    void keyboardHeightChanged();
};
