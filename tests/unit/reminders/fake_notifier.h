/*
 * Stands in for the desktop's notification service in the reminder tests. Calls on the notifier
 * write what they were given, or a count, into a plain record that the test owns; the test sets
 * the switches in that record beforehand to make initialising or scheduling fail. As the record
 * lies outside the notifier, it carries on when one notifier is destroyed and another is built.
 */
#pragma once

#include "notifications/desktop_notifier.h"

#include <QList>
#include <QString>

// Records what the reminders hand to the desktop; can be told to be missing.
struct FakeDesktop {
    struct Shown {
        int id;
        QString title;
        QString body;
    };
    struct Scheduled {
        int id;
        qint64 atMs;
        QString title;
    };
    QString failInit;  // non-empty: initialise raises this
    bool keepsSchedule = false;  // the system shows scheduled ones itself (Windows toasts)
    QString failSchedule;        // non-empty: handing one to the system raises this
    int initialised = 0;
    QList<Shown> shown;
    QList<Scheduled> scheduled;
    QList<int> withdrawn;
    int withdrawAll = 0;
};

class FakeNotifier : public DesktopNotifier {
public:
    explicit FakeNotifier(FakeDesktop& desk) : desk_(desk) {}

    QCoro::Task<void> initialise(const NotifierIdentity& identity) override {
        // Counted before it can fail, so refused attempts show up in the count too.
        ++desk_.initialised;
        if (!desk_.failInit.isEmpty()) throw NotifierError(desk_.failInit);
        if (identity.appName != QStringLiteral("Zelvant"))
            throw NotifierError(QStringLiteral("wrong name"));
        co_return;
    }
    QCoro::Task<void> show(int id, const QString& title, const QString& body) override {
        desk_.shown.append({id, title, body});
        co_return;
    }
    QCoro::Task<void> withdraw(int id) override {
        desk_.withdrawn.append(id);
        co_return;
    }
    QCoro::Task<void> withdrawAll() override {
        ++desk_.withdrawAll;
        co_return;
    }
    bool schedulesWhileClosed() const override { return desk_.keepsSchedule; }
    QCoro::Task<void> scheduleAt(int id, qint64 atMs, const QString& title, const QString&) override {
        // Raised before the append: a refused hand-over leaves nothing in scheduled.
        if (!desk_.failSchedule.isEmpty()) throw NotifierError(desk_.failSchedule);
        desk_.scheduled.append({id, atMs, title});
        co_return;
    }

private:
    // Borrowed, not owned; the desk has to outlive the notifier.
    FakeDesktop& desk_;
};
