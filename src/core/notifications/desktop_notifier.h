#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <stdexcept>

// A failure of the desktop notification service, with a text fit for the debug log.
class NotifierError : public std::runtime_error {
public:
    explicit NotifierError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// How the program names itself to the notification service.
struct NotifierIdentity {
    QString appName;         // "Zelvant"
    QString appUserModelId;  // Windows shell identity
    QString appGuid;         // fixed; Windows toast activator
};

// What the operating system offers: showing a notification now and taking one back. The schedule
// itself is kept by NotificationScheduler on top; a service that also keeps a schedule of its own
// (Windows toasts) is handed each notification as well, so it is shown while the program is closed.
// Errors are raised as NotifierError.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;

    // Reaches the service; raises when it is not there.
    virtual QCoro::Task<void> initialise(const NotifierIdentity& identity) = 0;
    // Shows a notification now; showing an id again replaces the earlier one where the service can.
    virtual QCoro::Task<void> show(int id, const QString& title, const QString& body) = 0;
    // Takes a shown or system-scheduled notification back where the service can; unknown ids
    // are ignored.
    virtual QCoro::Task<void> withdraw(int id) = 0;
    // Takes back everything this program has shown or handed to the system's schedule.
    virtual QCoro::Task<void> withdrawAll() = 0;

    // True when the service shows scheduled notifications itself, whether the program runs or not.
    virtual bool schedulesWhileClosed() const { return false; }
    // Hands a notification to the system's schedule for `atMs` (UTC milliseconds), replacing one
    // with the same id. Only called when schedulesWhileClosed().
    virtual QCoro::Task<void> scheduleAt(int /*id*/, qint64 /*atMs*/, const QString& /*title*/,
                                         const QString& /*body*/) {
        throw NotifierError(QStringLiteral("this service keeps no schedule"));
        co_return;
    }
};
