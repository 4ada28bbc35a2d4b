/*
 * Removes one record, after a question if needed, and offers to bring it back. removeWithUndo()
 * captures the toast host and creates a PendingRemoval, whose answer() is called directly when the
 * removal is already confirmed and otherwise by the dialog through a script function. After a
 * removal, answer() passes the record and the host to an UndoAction, which the toast's button
 * runs. The host thus changes owner twice: from the script engine to the question, then to the
 * undo action.
 */
#include "record_undo.h"

#include "snack_host.h"
#include "ui_helpers.h"
#include "utils/localization.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

Q_LOGGING_CATEGORY(lcRecordUndo, "zelvant.undo")

namespace {

// A script function that hands its argument to `method` of `target`.
QJSValue forwarder(QJSEngine* engine, QObject* target, const char* method) {
    // The returned function refers to `target` and so keeps a target without a parent from being
    // collected. That is what holds an UndoAction alive while its toast is shown.
    QJSValue make = engine->evaluate(QStringLiteral(
        "(function (target, method) { return function (value) { target[method](value) } })"));
    return make.call({engine->newQObject(target), QString::fromLatin1(method)});
}

void report(QJSValue& onDone, bool removed) {
    if (onDone.isCallable()) onDone.call({removed});
}

}  // namespace

RecordUndo* RecordUndo::instance() {
    static RecordUndo* undo = new RecordUndo();
    return undo;
}

RecordUndo* RecordUndo::create(QQmlEngine*, QJSEngine*) {
    // The engine would otherwise own what this factory returns and could delete an object that C++
    // code still reaches through instance().
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void RecordUndo::removeWithUndo(QQuickItem* context, const QString& collection, const QString& uuid,
                                const QString& message, bool confirmed, const QJSValue& onDone) {
    QJSValue done = onDone;
    const std::optional<Collection> c = collectionFromName(collection);
    if (!c) {
        qCWarning(lcRecordUndo) << "no collection named" << collection;
        report(done, false);
        return;
    }
    QQmlEngine* engine = Ui::engineOf(context);
    // May be null when the view is in no window. The removal can still go ahead, but without a
    // toast and so without an undo.
    SnackTarget* host = SnackHost::instance()->capture(context);
    // Having `this` as parent keeps the script engine from collecting the question while it is
    // open.
    auto* pending = new PendingRemoval(*c, uuid, host, engine, done, this);
    if (confirmed) {
        pending->answer(true);
        return;
    }
    // The question is the shared one of the Sheets singleton, reached through a small script
    // object of the caller's engine.
    QVariant dialog;
    if (engine) {
        QQmlComponent asker(engine);
        asker.setData(
            "import QtQml; import Zelvant\n"
            "QtObject { function ask(context, message, answer) {"
            " return Sheets.confirmDelete(context, message, answer) } }",
            QUrl(QStringLiteral("qrc:/Zelvant/record_undo_asker.qml")));
        std::unique_ptr<QObject> object(asker.create());
        if (object)
            QMetaObject::invokeMethod(
                object.get(), "ask", Q_RETURN_ARG(QVariant, dialog),
                Q_ARG(QVariant, QVariant::fromValue(static_cast<QObject*>(context))),
                Q_ARG(QVariant, message),
                Q_ARG(QVariant, QVariant::fromValue(forwarder(engine, pending, "answer"))));
        else
            qCWarning(lcRecordUndo) << "confirmation unavailable:" << asker.errorString();
    }
    // No window to ask in: nothing is removed unasked.
    if (!dialog.value<QObject*>()) pending->answer(false);
}

PendingRemoval::PendingRemoval(Collection collection, QString uuid, SnackTarget* host,
                               QJSEngine* engine, QJSValue onDone, QObject* parent)
    : QObject(parent),
      collection_(collection),
      uuid_(std::move(uuid)),
      host_(host),
      engine_(engine),
      onDone_(std::move(onDone)) {
    if (host) {
        // capture() left the host to the script engine. It is taken back here, or the collector
        // could delete it while the user is still deciding.
        QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
        host->setParent(this);
    }
}

void PendingRemoval::answer(bool confirmed) {
    // Scheduled first so that each return below is covered. Deletion waits for the event loop
    // because the script that called this is still running.
    deleteLater();
    if (!confirmed) {
        report(onDone_, false);
        return;
    }
    std::optional<RemovedRecord> removed;
    try {
        removed = removeRecord(collection_, uuid_);
    } catch (const std::exception& e) {
        // The record has left the list already; it comes back with the next reload.
        qCWarning(lcRecordUndo) << "remove failed:" << e.what();
        if (host_) host_->show(tr_(QStringLiteral("common.error_failed")));
        report(onDone_, false);
        return;
    }
    // Nothing was there to remove. This is not a failure, so no toast appears and the caller just
    // hears false.
    if (!removed) {
        report(onDone_, false);
        return;
    }
    if (host_ && engine_) {
        // The toast may outlive this question: the host moves to the undo action, which the
        // script engine releases once the toast lets go of it.
        SnackTarget* host = host_.data();
        auto* action = new UndoAction(*removed, host);
        // Without this move the host would be deleted together with this object, and a failed undo
        // would have nowhere to report.
        host->setParent(action);
        host->show(tr_(QStringLiteral("common.deleted")), tr_(QStringLiteral("common.undo")),
                   forwarder(engine_, action, "run"));
    }
    report(onDone_, true);
}

// Runs once per toast, because SnackHost::triggerAction() clears the stored action before calling
// it. Its local copy of the function keeps this object alive during the call.
void UndoAction::run() {
    try {
        removed_.restore();
    } catch (const std::exception& e) {
        qCWarning(lcRecordUndo) << "undo failed:" << e.what();
        if (host_) host_->show(tr_(QStringLiteral("common.error_failed")));
    }
}
