#pragma once

#include "repos/remove_with_undo.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

class SnackTarget;

// Confirm, remove, offer undo: the deletion of one record of any collection as screens use it.
class RecordUndo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static RecordUndo* instance();
    static RecordUndo* create(QQmlEngine*, QJSEngine*);

    // Captures the toast host from `context` first (the view may go away), asks confirmDelete
    // with `message` (default "common.confirm_delete") unless `confirmed`, removes the record and
    // shows "common.deleted" with the action "common.undo", which saves the same record again.
    // `onDone(removed)` hears once whether the record was removed.
    Q_INVOKABLE void removeWithUndo(QQuickItem* context, const QString& collection,
                                    const QString& uuid, const QString& message = {},
                                    bool confirmed = false, const QJSValue& onDone = {});

private:
    explicit RecordUndo(QObject* parent = nullptr) : QObject(parent) {}
};

// One question under way; lives until it is answered.
class PendingRemoval : public QObject {
    Q_OBJECT

public:
    PendingRemoval(Collection collection, QString uuid, SnackTarget* host, QJSEngine* engine,
                   QJSValue onDone, QObject* parent);
    Q_INVOKABLE void answer(bool confirmed);

private:
    Collection collection_;
    QString uuid_;
    QPointer<SnackTarget> host_;
    QPointer<QJSEngine> engine_;
    QJSValue onDone_;
};

// The toast's undo action; owned by the script engine, so it goes with the toast.
class UndoAction : public QObject {
    Q_OBJECT

public:
    explicit UndoAction(RemovedRecord removed, QPointer<SnackTarget> host)
        : removed_(std::move(removed)), host_(std::move(host)) {}
    Q_INVOKABLE void run();

private:
    RemovedRecord removed_;
    QPointer<SnackTarget> host_;
};
