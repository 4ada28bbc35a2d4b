#include "freedesktop_notifier.h"

#include <QCoro/QCoroSignal>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>

#include <QScopeGuard>
#include <optional>

const QString FreedesktopNotifier::kService = QStringLiteral("org.freedesktop.Notifications");
const QString FreedesktopNotifier::kPath = QStringLiteral("/org/freedesktop/Notifications");

namespace {
// A service that does not answer must not hold a reminder back for the bus's default 25 s.
constexpr int kCallTimeoutMs = 5000;
}  // namespace

FreedesktopNotifier::FreedesktopNotifier(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

QCoro::Task<QDBusMessage> FreedesktopNotifier::call(const QString& method,
                                                    const QList<QVariant>& args) {
    if (!bus_.isConnected()) {
        const QString why = bus_.lastError().message();
        throw NotifierError(why.isEmpty() ? QStringLiteral("no session bus") : why);
    }
    QDBusMessage msg = QDBusMessage::createMethodCall(kService, kPath, kService, method);
    msg.setArguments(args);
    // On the heap and released later: the coroutine resumes inside the watcher's own signal, and
    // ending it there must not delete the object that is still emitting.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(msg, kCallTimeoutMs));
    const auto release = qScopeGuard([watcher] { watcher->deleteLater(); });
    if (!watcher->isFinished()) co_await qCoro(watcher, &QDBusPendingCallWatcher::finished);
    const QDBusMessage reply = watcher->reply();
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw NotifierError(reply.errorName() + QStringLiteral(": ") + reply.errorMessage());
    co_return reply;
}

QCoro::Task<void> FreedesktopNotifier::initialise(const NotifierIdentity& identity) {
    appName_ = identity.appName;
    QPointer<FreedesktopNotifier> self(this);
    // Asking for the server's name starts an activatable service and fails when there is none.
    co_await call(QStringLiteral("GetServerInformation"), QList<QVariant>());
    if (!self) co_return;
    bus_.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
}

QCoro::Task<void> FreedesktopNotifier::show(int id, const QString& title, const QString& body) {
    QPointer<FreedesktopNotifier> self(this);
    const uint replaces = shown_.value(id, 0);
    // Built apart: GCC 12 cannot keep a braced list alive across a suspension point.
    QList<QVariant> args;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("zelvant"));
    args << appName_ << replaces << QString() << title << body << QStringList() << hints << int(-1);
    showing_.insert(id);
    QDBusMessage reply;
    std::optional<NotifierError> failed;
    try {
        reply = co_await call(QStringLiteral("Notify"), args);
    } catch (const NotifierError& e) {
        failed = e;  // thrown below: GCC 12 mishandles a rethrow from a coroutine's catch
    }
    if (!self) co_return;
    showing_.remove(id);
    if (failed) {
        withdrawnWhileShowing_.remove(id);
        throw *failed;
    }
    const QList<QVariant> out = reply.arguments();
    if (out.isEmpty() || !out.first().canConvert<uint>())
        throw NotifierError(QStringLiteral("Notify gave no identifier"));
    const uint serverId = out.first().toUInt();
    // Cancelled before the service told us its number: close it now, or it would stay up.
    if (withdrawnWhileShowing_.remove(id)) {
        QList<QVariant> close;
        close << serverId;
        co_await call(QStringLiteral("CloseNotification"), close);
        co_return;
    }
    shown_.insert(id, serverId);
}

QCoro::Task<void> FreedesktopNotifier::withdraw(int id) {
    if (showing_.contains(id)) withdrawnWhileShowing_.insert(id);
    const uint serverId = shown_.take(id);
    if (serverId == 0) co_return;
    QList<QVariant> args;
    args << serverId;
    co_await call(QStringLiteral("CloseNotification"), args);
}

QCoro::Task<void> FreedesktopNotifier::withdrawAll() {
    withdrawnWhileShowing_.unite(showing_);
    const QList<uint> ids = shown_.values();
    shown_.clear();
    std::optional<NotifierError> first;
    for (uint serverId : ids) {
        try {
            QList<QVariant> args;
            args << serverId;
            co_await call(QStringLiteral("CloseNotification"), args);
        } catch (const NotifierError& e) {
            if (!first) first = e;
        }
    }
    if (first) throw *first;
}

void FreedesktopNotifier::onClosed(uint serverId, uint) {
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
        if (*it == serverId) {
            shown_.erase(it);
            return;
        }
    }
}
