#include <QtGlobal>

#ifdef Q_OS_WIN

#include "tray_notifier.h"

#include <QIcon>
#include <QSystemTrayIcon>

TrayNotifier::~TrayNotifier() {
    delete tray_;
}

QCoro::Task<void> TrayNotifier::initialise(const NotifierIdentity& identity) {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        throw NotifierError(QStringLiteral("no system tray"));
    if (!QSystemTrayIcon::supportsMessages())
        throw NotifierError(QStringLiteral("the tray shows no messages"));
    if (!tray_) {
        tray_ = new QSystemTrayIcon(QIcon(QStringLiteral(":/images/logo.png")));
        tray_->setToolTip(identity.appName);
    }
    tray_->show();
    co_return;
}

QCoro::Task<void> TrayNotifier::show(int, const QString& title, const QString& body) {
    if (!tray_) throw NotifierError(QStringLiteral("tray not initialised"));
    tray_->showMessage(title, body, QSystemTrayIcon::Information);
    co_return;
}

QCoro::Task<void> TrayNotifier::withdraw(int) {
    co_return;
}

QCoro::Task<void> TrayNotifier::withdrawAll() {
    co_return;
}

#endif
