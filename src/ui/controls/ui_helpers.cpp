/*
 * Forwards calls to Qt's input method, clipboard and window focus and to the haptics and adaptive
 * helpers. The input method and clipboard are fetched and null-checked at each use, so a missing
 * one gives 0, an empty string or no action. No state is kept: the keyboard height is worked out
 * on every read, and the input method's own signal tells bindings to read it again.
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

QQuickItem* Ui::windowRoot(QQuickItem* item) const {
    return item && item->window() ? item->window()->contentItem() : nullptr;
}

void Ui::clearFocus(QQuickItem* item) const {
    if (!item || !item->window()) return;
    // Focus is taken from the field first, then the content item claims it, so the window still
    // has an active focus item afterwards.
    if (QQuickItem* focused = item->window()->activeFocusItem()) focused->setFocus(false);
    item->window()->contentItem()->forceActiveFocus();
}

bool Ui::isWide(qreal width) const {
    return Adaptive::isWide(width);
}

QQmlEngine* Ui::engineOf(QQuickItem* item) {
    for (QQuickItem* a = item; a; a = a->parentItem())
        if (QQmlEngine* engine = qmlEngine(a)) return engine;
    return item && item->window() ? qmlEngine(item->window()) : nullptr;
}
