#include "quick_file_dialogs.h"

#include "utils/localization.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

QQuickWindow* activeWindow() {
    // The focus window is null while another program has the focus, and it may be a window of
    // another kind, so the first visible Quick window is the fallback.
    if (auto* w = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow())) return w;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (auto* q = qobject_cast<QQuickWindow*>(w); q && q->isVisible()) return q;
    return nullptr;
}

// Turns the dialog's accepted()/rejected() into one signal that a coroutine can await.
class DialogWaiter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Called by the dialog (AppFileDialog.qml) when it closes.
    Q_INVOKABLE void answer(bool accepted) { emit done(accepted); }
public slots:
    // The confirm dialog's finished(result): true only when its action was pressed.
    void finished(const QVariant& result) { emit done(result.toBool()); }
signals:
    void done(bool accepted);
};

}  // namespace

QCoro::Task<std::optional<QString>> QuickFileDialogs::chooseOpenFile() {
    co_return co_await run(false, {});
}

QCoro::Task<std::optional<QString>> QuickFileDialogs::chooseSavePath(QString suggestedName) {
    co_return co_await run(true, suggestedName);
}

void QuickFileDialogs::openDocument(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QCoro::Task<bool> QuickFileDialogs::confirmReplace(QString path) {
    QQuickWindow* window = activeWindow();
    QQmlEngine* engine = window ? qmlEngine(window) : nullptr;
    if (!engine) co_return false;
    QQmlComponent component(engine,
                            QUrl(QStringLiteral("qrc:/Zelvant/ui/controls/ConfirmDialog.qml")));
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
        {{QStringLiteral("parent"), QVariant::fromValue<QObject*>(window->contentItem())},
         {QStringLiteral("message"), tr_(QStringLiteral("common.replace_file_confirm"),
                                         {{QStringLiteral("name"), QFileInfo(path).fileName()}})},
         {QStringLiteral("actionLabel"), tr_(QStringLiteral("common.replace"))},
         {QStringLiteral("destructive"), true}}));
    if (!dialog) co_return false;
    DialogWaiter waiter;
    QObject::connect(dialog.get(), SIGNAL(finished(QVariant)), &waiter, SLOT(finished(QVariant)));
    QMetaObject::invokeMethod(dialog.get(), "open");
    co_return co_await qCoro(&waiter, &DialogWaiter::done);
}

QCoro::Task<std::optional<QString>> QuickFileDialogs::run(bool save, QString suggestedName) {
    QQuickWindow* window = activeWindow();
    QQmlEngine* engine = window ? qmlEngine(window) : nullptr;
    if (!engine) throw FileDialogError(QStringLiteral("no window to open a file dialog over"));
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Zelvant/ui/controls/AppFileDialog.qml")));
    DialogWaiter waiter;
    std::unique_ptr<QObject> dialog(component.createWithInitialProperties(
        {{QStringLiteral("waiter"), QVariant::fromValue<QObject*>(&waiter)}}));
    if (!dialog) throw FileDialogError(component.errorString());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog->setProperty("parentWindow", QVariant::fromValue<QWindow*>(window));
    dialog->setProperty("fileMode", save ? 2 : 0);  // FileDialog.SaveFile : FileDialog.OpenFile
    // FileDialog.DontConfirmOverwrite: the program asks itself (confirmReplace), once.
    if (!dialog->setProperty("options", QVariant(0x4)))
        qDebug() << "file dialog: the overwrite question could not be turned off";
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(documents));
    if (save) {
        dialog->setProperty("selectedFile",
                            QUrl::fromLocalFile(QDir(documents).filePath(suggestedName)));
        // Qt 6.4's own dialog labels its button "Open" in save mode too.
        dialog->setProperty("acceptLabel", tr_(QStringLiteral("common.save")));
    }
    // The second press of a double click on an export button would land on the drawn dialog's
    // overlay and dismiss it (read as a cancel): open only once a double click is over, so that
    // press reaches the button, which ignores it while its export runs.
    QTimer doubleClick;
    doubleClick.setSingleShot(true);
    doubleClick.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    co_await doubleClick;
    QMetaObject::invokeMethod(dialog.get(), "open");
    const bool accepted = co_await qCoro(&waiter, &DialogWaiter::done);
    if (!accepted) co_return std::nullopt;
    const QUrl chosen = dialog->property("selectedFile").toUrl();
    if (!chosen.isLocalFile())
        throw FileDialogError(QStringLiteral("the chosen file is not local"));
    co_return chosen.toLocalFile();
}

#include "quick_file_dialogs.moc"
