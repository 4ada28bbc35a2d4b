#pragma once

#include "repos/cascade.h"

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <functional>

class SnackTarget;

// A deletion's bundle held by the undo toast; restore() puts everything back.
class DeletedBundleHandle : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    DeletedBundleHandle(DeletedBundle bundle, SnackTarget* host);

    const DeletedBundle& bundle() const { return bundle_; }
    // False (with a toast saying so) when the store refused a write.
    Q_INVOKABLE bool restore();

private:
    DeletedBundle bundle_;
    QPointer<SnackTarget> host_;
};

// Deleting a client, a project or a task with everything that belongs to it: ask with what
// would go, delete, and offer to undo it all from the toast. The toast host is captured before
// asking, since the calling view may be gone by the time the answer comes. onDone(deleted) is
// called once: false when the user said no, the view went away meanwhile or the store refused a
// write (a toast then says so; what was removed before the failure stays removed).
class CascadeFlow : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Cascade)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString clientConfirmMessage(const QString& clientUuid) const;
    Q_INVOKABLE QString projectConfirmMessage(const QString& projectUuid) const;
    Q_INVOKABLE QString taskConfirmMessage(const QString& taskUuid) const;

    Q_INVOKABLE void deleteClient(QQuickItem* context, const QString& clientUuid,
                                  const QJSValue& onDone = {});
    Q_INVOKABLE void deleteProject(QQuickItem* context, const QString& projectUuid,
                                   const QJSValue& onDone = {});
    Q_INVOKABLE void deleteTaskWithUndo(QQuickItem* context, const QString& taskUuid,
                                        bool confirmed = false, const QJSValue& onDone = {});
    // The undo toast "common.deleted" with the action "common.undo" for a bundle.
    static void offerUndo(QJSEngine* js, SnackTarget* host, DeletedBundle bundle);

private:
    QObject* sheetsBridge(QQmlEngine* engine);
    void ask(QQuickItem* context, const QString& message, bool confirmed,
             std::function<DeletedBundle()> remove, QJSValue onDone);

    QPointer<QObject> bridge_;
};
