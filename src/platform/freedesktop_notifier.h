#pragma once

#include "notifications/desktop_notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications on the session bus).
class FreedesktopNotifier : public QObject, public DesktopNotifier {
    Q_OBJECT

public:
    static const QString kService;  // "org.freedesktop.Notifications"
    static const QString kPath;     // "/org/freedesktop/Notifications"

    // The session bus by default; tests hand in a private one.
    explicit FreedesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    QCoro::Task<void> initialise(const NotifierIdentity& identity) override;
    QCoro::Task<void> show(int id, const QString& title, const QString& body) override;
    QCoro::Task<void> withdraw(int id) override;
    QCoro::Task<void> withdrawAll() override;

    // The service's identifier of what we showed under `id`, 0 when nothing is shown.
    uint shownAs(int id) const { return shown_.value(id, 0); }

private slots:
    void onClosed(uint serverId, uint reason);

private:
    QCoro::Task<QDBusMessage> call(const QString& method, const QList<QVariant>& args);

    QDBusConnection bus_;
    QString appName_ = QStringLiteral("Zelvant");
    QHash<int, uint>
        shown_;  // our id → the service's id, so a new one replaces and a cancel closes it
    QSet<int> showing_;                // Notify sent, its answer not yet here
    QSet<int> withdrawnWhileShowing_;  // cancelled in that window
};
