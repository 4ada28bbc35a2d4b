#pragma once

#include "notifications/desktop_notifier.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

// One notification waiting for its moment.
struct PendingNotification {
    int id = 0;
    qint64 atMs = 0;  // absolute instant, milliseconds since the Unix epoch (UTC)
    QString title;
    QString body;

    bool operator==(const PendingNotification&) const = default;
};

// Keeps notifications for absolute instants and shows each through the desktop service when its
// moment comes. The service itself can only show at once, so the schedule lives here and in the
// settings box: what fell due while the program was closed is shown on the next start.
class NotificationScheduler : public QObject {
    Q_OBJECT

public:
    static const QString kSettingKey;  // "scheduled_notifications"
    // Wakes at least this often, so a machine that slept does not fire late by the sleep's length.
    static constexpr int kMaxWaitMs = 60 * 1000;

    // Reads the stored schedule; the store must be open. Nothing fires until start().
    explicit NotificationScheduler(DesktopNotifier& notifier, QObject* parent = nullptr);
    ~NotificationScheduler() override;

    // Shows what fell due meanwhile, then follows the clock.
    void start();

    // Replaces any notification with the same id.
    void schedule(const PendingNotification& n);
    void cancel(int id);
    void cancelAll();
    // Ordered by instant, then id.
    std::vector<PendingNotification> pending() const;

    // Shows and forgets every notification whose instant is not after now. The timer calls it;
    // tests call it after moving the clock.
    void fireDue();

    // Decoding of the stored form; entries that cannot be read are dropped.
    static QString encode(const QMap<int, PendingNotification>& items);
    static QMap<int, PendingNotification> decode(const QString& text);

signals:
    void fired(int id);

private:
    void changed();
    void arm();
    void persist();

    DesktopNotifier& notifier_;
    QMap<int, PendingNotification> items_;
    QTimer wake_;
    QTimer persistSoon_;
    bool started_ = false;
    bool dirty_ = false;
};
