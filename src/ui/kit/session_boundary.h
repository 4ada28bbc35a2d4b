#pragma once

#include <QObject>
#include <QQmlEngine>

class Records;
class SnackHost;

// The line between one session and the next: a sign-out (the user's, a refused token during
// sync, the forgotten PIN) or a language change. Crossing it drops every undo still on offer,
// dismisses the toast and closes every sheet and dialog opened through Sheets, so nothing of
// the old session is shown over the next one or written into its store.
class SessionBoundary : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    SessionBoundary(Records& records, SnackHost& snacks, QObject* parent = nullptr)
        : QObject(parent), records_(records), snacks_(snacks) {}
    static SessionBoundary* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE void cross();

signals:
    // Open surfaces close on this.
    void crossed();

private:
    Records& records_;
    SnackHost& snacks_;
};
