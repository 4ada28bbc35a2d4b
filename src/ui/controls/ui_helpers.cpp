/*
 * Gives QML controls the clipboard, haptics, keyboard height and focus handling, and finds the
 * window or engine behind an object. windowRoot() and clearFocus() both rest on windowOf(), and do
 * without a window by returning null or doing nothing.
 */
#include "ui_helpers.h"

#include "utils/adaptive.h"
#include "utils/haptics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QQuickWindow>

Ui::Ui(QObject* parent) : QObject(parent) {
    if (QInputMethod* im = QGuiApplication::inputMethod())
        connect(im, &QInputMethod::keyboardRectangleChanged, this, &Ui::keyboardHeightChanged);
}

qreal Ui::keyboardHeight() const {
    const QInputMethod* im = QGuiApplication::inputMethod();
    // A hidden keyboard counts as 0, whatever rectangle the input method still reports.
    return im && im->isVisible() ? im->keyboardRectangle().height() : 0;
}

void Ui::copyText(const QString& text) const {
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(text);
}

QString Ui::clipboardText() const {
    QClipboard* c = QGuiApplication::clipboard();
    return c ? c->text() : QString();
}

void Ui::hapticTick() const {
    Haptics::tick();
}
void Ui::hapticStart() const {
    Haptics::start();
}
void Ui::hapticSuccess() const {
    Haptics::success();
}

// Climbs the QObject parents until something leads to a window. The first item met ends the
// search, even when it is in no window and the result is null.
QQuickWindow* Ui::windowOf(QObject* context) {
    for (QObject* o = context; o; o = o->parent()) {
        if (auto* item = qobject_cast<QQuickItem*>(o)) return item->window();
        if (auto* window = qobject_cast<QQuickWindow*>(o)) return window;
        // A popup: the item it is shown over ("parent"), else the one it holds.
        for (const char* name : {"parent", "contentItem"}) {
            // A missing property, or one that holds no item, converts to null, and the search goes
            // on.
            const QVariant v = o->property(name);
            if (auto* item = v.value<QQuickItem*>(); item && item->window()) return item->window();
        }
    }
    return nullptr;
}

QQuickItem* Ui::windowRoot(QObject* context) const {
    QQuickWindow* window = windowOf(context);
    return window ? window->contentItem() : nullptr;
}

void Ui::clearFocus(QObject* context) const {
    QQuickWindow* window = windowOf(context);
    if (!window) return;
    // Dropping the item's own focus flag matters too: otherwise its focus scope would hand focus
    // back to it when next activated.
    if (QQuickItem* focused = window->activeFocusItem()) focused->setFocus(false);
    window->contentItem()->forceActiveFocus();
}

bool Ui::isWide(qreal width) const {
    return Adaptive::isWide(width);
}

QQmlEngine* Ui::engineOf(QQuickItem* item) {
    for (QQuickItem* a = item; a; a = a->parentItem())
        if (QQmlEngine* engine = qmlEngine(a)) return engine;
    // The window is asked last, after every visual ancestor lacked a QML context.
    return item && item->window() ? qmlEngine(item->window()) : nullptr;
}
