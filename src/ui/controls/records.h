#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

// What one deletion took away, held by the toast's undo action. `restore()` puts it back once;
// after the session ends (sign-out, language change) it is dropped and restores nothing, so an
// old account's records never reach the next one's store.
class UndoHandle : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // "" when the deletion happened, else the translation key of why not.
    Q_PROPERTY(QString error READ error CONSTANT)
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)

public:
    UndoHandle(std::function<void()> restore, QString error);

    QString error() const { return error_; }
    bool live() const { return bool(restore_); }
    // False when dropped, used already or refused by the store.
    Q_INVOKABLE bool restore();
    void drop();

signals:
    void liveChanged();

private:
    std::function<void()> restore_;
    QString error_;
};

// Deleting records, for the pages: the page asks (Sheets.deleteWithUndo), these remove and hand
// back an UndoHandle for the toast. Null when there was nothing to remove.
class Records : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // No default constructor: QML takes the instance from create(), never builds its own.
    explicit Records(QObject* parent) : QObject(parent) {}
    static Records* create(QQmlEngine*, QJSEngine*);

    // One record of any collection ("notes", "expenses" …).
    Q_INVOKABLE UndoHandle* remove(const QString& collection, const QString& uuid);
    // A client, project or task with everything that belongs to it.
    Q_INVOKABLE UndoHandle* deleteClient(const QString& clientUuid);
    Q_INVOKABLE UndoHandle* deleteProject(const QString& projectUuid);
    Q_INVOKABLE UndoHandle* deleteTask(const QString& taskUuid);

    // The questions that list what a cascade would take.
    Q_INVOKABLE QString clientConfirmMessage(const QString& clientUuid) const;
    Q_INVOKABLE QString projectConfirmMessage(const QString& projectUuid) const;
    Q_INVOKABLE QString taskConfirmMessage(const QString& taskUuid) const;

    // Every undo still on offer restores nothing from now on.
    void dropPending();
    int pendingCount() const;

private:
    UndoHandle* handle(std::function<std::function<void()>()> remove);

    QList<QPointer<UndoHandle>> pending_;
};
