/*
 * Carries a deletion from the question to the undo. The delete methods hand ask a function that
 * does the removing; ask captures a toast host and, unless the caller has already confirmed, opens
 * a dialog and parks the rest in a PendingAnswer. After a yes, the returned bundle goes to
 * offerUndo, whose toast restores it through a DeletedBundleHandle. The host travels along: the
 * handle becomes its parent, while a refusal or a failed delete destroys it.
 */
#include "cascade_flow.h"

#include "repos/repos.h"
#include "snack_host.h"
#include "ui_helpers.h"
#include "utils/localization.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

Q_LOGGING_CATEGORY(lcCascade, "zelvant.cascade")

namespace {

void report(SnackTarget* host) {
    if (host) host->show(tr_(QStringLiteral("common.error_failed")));
}

// Waits for the confirmation dialog's answer; lives until then.
class PendingAnswer : public QObject {
    Q_OBJECT

public:
    PendingAnswer(std::function<void(bool)> done, QObject* parent)
        : QObject(parent), done_(std::move(done)) {}

public slots:
    // The callback is moved out first, so a second signal before deleteLater() takes effect does
    // nothing. Only a real boolean true counts as yes; a dialog closed without a value means no.
    void finished(const QVariant& result) {
        auto done = std::move(done_);
        deleteLater();
        if (done) done(result.typeId() == QMetaType::Bool && result.toBool());
    }

private:
    std::function<void(bool)> done_;
};

}  // namespace

DeletedBundleHandle::DeletedBundleHandle(DeletedBundle bundle, SnackTarget* host)
    : bundle_(std::move(bundle)), host_(host) {
    // As a child the host lives as long as the handle, so restore() can still report a failure on
    // it.
    if (host) host->setParent(this);
}

bool DeletedBundleHandle::restore() {
    try {
        bundle_.restore();
        return true;
    } catch (const std::exception& e) {
        qCDebug(lcCascade) << "restore failed:" << e.what();
        report(host_);
        return false;
    }
}

QString CascadeFlow::clientConfirmMessage(const QString& clientUuid) const {
    return cascadeConfirmMessage(clientDeleteImpact(clientUuid));
}

QString CascadeFlow::projectConfirmMessage(const QString& projectUuid) const {
    return cascadeConfirmMessage(projectDeleteImpact(projectUuid));
}

QString CascadeFlow::taskConfirmMessage(const QString& taskUuid) const {
    // A task that is no longer there gives the message for an empty impact.
    auto task = tasksRepoProvider().byUuid(taskUuid);
    return cascadeConfirmMessage(task ? taskDeleteImpact(*task) : DeleteImpact{});
}

void CascadeFlow::deleteClient(QQuickItem* context, const QString& clientUuid,
                               const QJSValue& onDone) {
    ask(
        context, clientConfirmMessage(clientUuid), false,
        [clientUuid] { return deleteClientCascade(clientUuid); }, onDone);
}

void CascadeFlow::deleteProject(QQuickItem* context, const QString& projectUuid,
                                const QJSValue& onDone) {
    ask(
        context, projectConfirmMessage(projectUuid), false,
        [projectUuid] { return deleteProjectCascade(projectUuid); }, onDone);
}

void CascadeFlow::deleteTaskWithUndo(QQuickItem* context, const QString& taskUuid, bool confirmed,
                                     const QJSValue& onDone) {
    auto task = tasksRepoProvider().byUuid(taskUuid);
    // With no such task there is nothing to ask: onDone gets false at once and no dialog opens.
    if (!task) {
        if (onDone.isCallable()) QJSValue(onDone).call({false});
        return;
    }
    // The removal may run long after this method has returned, so it carries its own copy: the
    // task as it was when the question was asked.
    const TaskItem copy = *task;
    ask(
        context, cascadeConfirmMessage(taskDeleteImpact(copy)), confirmed,
        [copy] { return deleteTask(copy); }, onDone);
}

// The Sheets singleton reached through a small object that imports the module: naming it from
// a singleton of the same module would make the two depend on each other.
QObject* CascadeFlow::sheetsBridge(QQmlEngine* engine) {
    if (!engine) return nullptr;
    // The bridge belongs to the engine that created it, so a call from another engine builds a new
    // one.
    if (bridge_ && qmlEngine(bridge_) == engine) return bridge_;
    QQmlComponent component(engine);
    component.setData(
        "import QtQuick\nimport Zelvant\nQtObject {\n"
        "  function confirmDelete(context, message) { return Sheets.confirmDelete(context, "
        "message) }\n}",
        QUrl(QStringLiteral("qrc:/Zelvant/cascade_bridge.qml")));
    QObject* created = component.create();
    if (!created) {
        qCWarning(lcCascade) << "confirmation bridge:" << component.errorString();
        return nullptr;
    }
    // The parent and C++ ownership together keep the JavaScript garbage collector from taking the
    // bridge between calls.
    created->setParent(this);
    QJSEngine::setObjectOwnership(created, QJSEngine::CppOwnership);
    bridge_ = created;
    return bridge_;
}

void CascadeFlow::offerUndo(QJSEngine* js, SnackTarget* host, DeletedBundle bundle) {
    if (!host || !js) return;
    auto* handle = new DeletedBundleHandle(std::move(bundle), host);
    // The handle has no parent, so the garbage collector frees it, with its bundle and host, once
    // nothing in JavaScript refers to it.
    QJSEngine::setObjectOwnership(handle, QJSEngine::JavaScriptOwnership);
    // The closure keeps the bundle alive exactly as long as the toast keeps its action.
    QJSValue bind =
        js->evaluate(QStringLiteral("(function(b) { return function() { b.restore() } })"));
    // The outer function is called right away and returns the inner one with b bound to the
    // handle; that inner function is the toast's action.
    QJSValue action = bind.call({js->newQObject(handle)});
    host->show(tr_(QStringLiteral("common.deleted")), tr_(QStringLiteral("common.undo")), action);
}

void CascadeFlow::ask(QQuickItem* context, const QString& message, bool confirmed,
                      std::function<DeletedBundle()> remove, QJSValue onDone) {
    // The engine and the host are held weakly, because either may be destroyed while the dialog is
    // open.
    QPointer<QQmlEngine> engine(Ui::engineOf(context));
    SnackTarget* host = SnackHost::instance()->capture(context);
    if (host) QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    QPointer<SnackTarget> hostRef(host);
    auto finish = [onDone](bool deleted) mutable {
        if (onDone.isCallable()) onDone.call({deleted});
    };
    // Deletes, offers the undo, then reports true. When the removal throws, the error is shown
    // before the host is deleted, since no handle exists to own it, and onDone gets false.
    auto run = [engine, hostRef, remove = std::move(remove), finish]() mutable {
        DeletedBundle bundle;
        try {
            bundle = remove();
        } catch (const std::exception& e) {
            qCDebug(lcCascade) << "delete failed:" << e.what();
            report(hostRef);
            delete hostRef.data();
            finish(false);
            return;
        }
        offerUndo(engine, hostRef, std::move(bundle));
        finish(true);
    };
    if (confirmed) {
        run();
        return;
    }
    QObject* dialog = nullptr;
    if (QObject* sheets = sheetsBridge(engine)) {
        QVariant shown;
        QMetaObject::invokeMethod(sheets, "confirmDelete", Q_RETURN_ARG(QVariant, shown),
                                  Q_ARG(QVariant, QVariant::fromValue<QObject*>(context)),
                                  Q_ARG(QVariant, message));
        dialog = shown.value<QObject*>();
    }
    // Reached both when the bridge could not be built and when it returned no dialog. Nothing is
    // deleted without an answer.
    if (!dialog) {
        qCWarning(lcCascade) << "no confirmation dialog could be shown";
        delete host;
        finish(false);
        return;
    }
    QPointer<QQuickItem> view(context);
    auto* pending = new PendingAnswer(
        [view, hostRef, run, finish](bool ok) mutable {
            // A yes counts only while the asking view still exists; otherwise it ends like a no.
            if (ok && view) {
                run();
                return;
            }
            delete hostRef.data();
            finish(false);
        },
        this);
    // Connected by name, because the dialog is known here only as a QObject and its signal is
    // looked up at run time.
    connect(dialog, SIGNAL(finished(QVariant)), pending, SLOT(finished(QVariant)));
}

#include "cascade_flow.moc"
