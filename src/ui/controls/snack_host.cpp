/*
 * Shows one toast at a time in a window and runs its action. capture() resolves a view to its
 * window and engine while the view still exists, and the resulting SnackTarget later passes them
 * to SnackHost::show(). That builds the toast, starts the timer and keeps the action until
 * dismiss() or triggerAction() ends it. Showing, timeout and action all go through dismiss(), so
 * the state is cleared in one place.
 */
#include "snack_host.h"

#include "ui_context.h"
#include "ui_helpers.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>

Q_LOGGING_CATEGORY(lcSnack, "zelvant.snack")

namespace {
const QUrl kToastUrl(QStringLiteral("qrc:/Zelvant/ui/controls/Toast.qml"));

// Matches by class name, which needs no access to Qt's private StackView header.
bool isStackView(const QQuickItem* item) {
    return item && item->inherits("QQuickStackView");
}

// True when the view sits on the first page of the outermost stack navigator.
bool onFirstPage(QQuickItem* context) {
    QQuickItem* page = nullptr;
    QQuickItem* stack = nullptr;
    // Climbs to the window's root item without stopping at the first stack, so the outermost one
    // wins. For a view in a stack nested inside a page of another, `page` ends as that outer page.
    for (QQuickItem* a = context; a && a->parentItem(); a = a->parentItem()) {
        if (isStackView(a->parentItem())) {
            page = a;
            stack = a->parentItem();
        }
    }
    if (!stack) return false;
    QQuickItem* first = nullptr;
    // Calls StackView's get(0) by name; if the call fails, `first` stays null and the answer is
    // false.
    QMetaObject::invokeMethod(stack, "get", Q_RETURN_ARG(QQuickItem*, first), Q_ARG(int, 0));
    return first && first == page;
}
}  // namespace

SnackTarget::SnackTarget(SnackHost& host, QQuickWindow* window, QQmlEngine* engine,
                         bool aboveChrome)
    : host_(&host), window_(window), engine_(engine), aboveChrome_(aboveChrome) {}

void SnackTarget::show(const QString& message, const QString& actionLabel, const QJSValue& onAction,
                       int durationMs) {
    if (!host_ || !window_ || !engine_) return;  // the window itself has gone: nowhere to show it
    host_->show(window_, engine_, aboveChrome_, message, actionLabel, onAction, durationMs);
}

SnackHost::SnackHost(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SnackHost::dismiss);
}

SnackHost* SnackHost::create(QQmlEngine*, QJSEngine*) {
    SnackHost* one = &ui().snackHost();
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

SnackTarget* SnackHost::capture(QQuickItem* context, const QVariant& aboveChrome) {
    if (!context || !context->window()) return nullptr;
    QQmlEngine* engine = Ui::engineOf(context);
    if (!engine) return nullptr;
    // Only a real bool decides; undefined or any other type falls back to the view's place in the
    // navigator.
    const bool above =
        aboveChrome.typeId() == QMetaType::Bool ? aboveChrome.toBool() : onFirstPage(context);
    auto* target = new SnackTarget(*this, context->window(), engine, above);
    QJSEngine::setObjectOwnership(target, QJSEngine::JavaScriptOwnership);
    return target;
}

void SnackHost::showSnack(QQuickItem* context, const QString& message, const QString& actionLabel,
                          const QJSValue& onAction, int durationMs) {
    if (SnackTarget* target = capture(context)) {
        target->show(message, actionLabel, onAction, durationMs);
        // The target was never handed to script, and the toast does not depend on it, so it can go
        // right away.
        target->deleteLater();
    }
}

void SnackHost::show(QQuickWindow* window, QQmlEngine* engine, bool aboveChrome,
                     const QString& message, const QString& actionLabel, const QJSValue& onAction,
                     int durationMs) {
    // The old toast goes before the new one is built, so a failed build leaves none on screen.
    dismiss();
    QQmlComponent component(engine, kToastUrl);
    QObject* created =
        component.createWithInitialProperties({{QStringLiteral("message"), message},
                                               {QStringLiteral("actionLabel"), actionLabel},
                                               {QStringLiteral("aboveChrome"), aboveChrome}},
                                              engine->rootContext());
    auto* item = qobject_cast<QQuickItem*>(created);
    if (!item) {
        qCWarning(lcSnack) << "toast could not be built:" << component.errorString();
        delete created;
        return;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    // Two parents are needed: the QObject parent deletes the toast with its window, the visual
    // parent puts it on screen.
    item->setParent(window->contentItem());
    item->setParentItem(window->contentItem());
    toast_ = item;
    connect(item, &QQuickItem::heightChanged, this, &SnackHost::clearanceChanged);
    message_ = message;
    onAction_ = onAction;
    const bool hasAction = !actionLabel.isEmpty();
    // Zero or a negative duration means the default: 5000 ms with an action label, 3200 ms
    // without; 1500 stays 1500.
    timer_.start(durationMs > 0 ? durationMs : (hasAction ? kDefaultWithActionMs : kDefaultMs));
    emit currentChanged();
    emit clearanceChanged();
}

void SnackHost::dismiss() {
    timer_.stop();
    // Done even when the toast is already gone with its window, so the script function is not kept
    // alive.
    onAction_ = QJSValue();
    if (!toast_) return;
    // Gone from the screen at once; deleted later because the toast's own button may be asking.
    QQuickItem* old = toast_;
    // Cleared before the item is touched, so anything that reacts already sees no toast showing.
    toast_ = nullptr;
    old->setVisible(false);
    disconnect(old, nullptr, this, nullptr);
    old->setParentItem(nullptr);
    old->deleteLater();
    message_.clear();
    emit currentChanged();
    emit clearanceChanged();
}

void SnackHost::triggerAction() {
    // Copied first because dismiss() clears the member. Closing before the call also lets the
    // action show a toast of its own, which a later dismiss() would take down.
    const QJSValue action = onAction_;
    dismiss();
    if (action.isCallable()) {
        // A script exception does not propagate into C++; it comes back as an error value.
        const QJSValue result = action.call();
        if (result.isError()) qCWarning(lcSnack) << "toast action failed:" << result.toString();
    }
}

void SnackHost::publishInset(qreal height) {
    // qFuzzyCompare is relative and unsuited to zero, so both sides are shifted by 1: 0 against 0
    // compares 1 with 1 and emits nothing.
    if (qFuzzyCompare(height + 1, bottomInset_ + 1)) return;
    bottomInset_ = height;
    emit bottomInsetChanged();
}

qreal SnackHost::clearance() const {
    if (!toast_ || toast_->property("overSheet").toBool()) return 0;
    // A toast 48 high gives 60.
    return toast_->height() + 12;
}

int SnackHost::remainingMs() const {
    // An inactive QTimer reports -1, which callers get as 0.
    return timer_.isActive() ? timer_.remainingTime() : 0;
}
