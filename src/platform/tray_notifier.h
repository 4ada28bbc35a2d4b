#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "notifications/desktop_notifier.h"

class QSystemTrayIcon;

// Windows: notifications as balloon/toast messages of the program's tray icon.
class TrayNotifier : public DesktopNotifier {
public:
    TrayNotifier() = default;
    TrayNotifier(const TrayNotifier&) = delete;
    TrayNotifier& operator=(const TrayNotifier&) = delete;
    ~TrayNotifier() override;

    QCoro::Task<void> initialise(const NotifierIdentity& identity) override;
    QCoro::Task<void> show(int id, const QString& title, const QString& body) override;
    QCoro::Task<void> withdraw(int id) override;  // a shown message cannot be taken back
    QCoro::Task<void> withdrawAll() override;

private:
    QSystemTrayIcon* tray_ = nullptr;
};

#endif
