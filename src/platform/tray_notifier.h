#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "notifications/desktop_notifier.h"

#include <memory>

class QSystemTrayIcon;

// Windows: notifications as balloon/toast messages of the program's tray icon, and, where the
// toast platform accepts the program's application user model id, scheduled toasts that Windows
// shows on time even while the program is closed.
class TrayNotifier : public DesktopNotifier {
public:
    TrayNotifier();
    TrayNotifier(const TrayNotifier&) = delete;
    TrayNotifier& operator=(const TrayNotifier&) = delete;
    ~TrayNotifier() override;

    QCoro::Task<void> initialise(const NotifierIdentity& identity) override;
    QCoro::Task<void> show(int id, const QString& title, const QString& body) override;
    // A tray message cannot be taken back; a scheduled or listed toast can.
    QCoro::Task<void> withdraw(int id) override;
    QCoro::Task<void> withdrawAll() override;

    bool schedulesWhileClosed() const override;
    QCoro::Task<void> scheduleAt(int id, qint64 atMs, const QString& title,
                                 const QString& body) override;

private:
    struct Toasts;  // the WinRT side, kept out of this header

    QSystemTrayIcon* tray_ = nullptr;
    std::unique_ptr<Toasts> toasts_;
};

#endif
