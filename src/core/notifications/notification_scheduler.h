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
    // The system's own schedule holds it too and shows it on time, running or not.
    bool bySystem = false;

    bool operator==(const PendingNotification&) const = default;
    bool sameContent(const PendingNotification& o) const {
        return id == o.id && atMs == o.atMs && title == o.title && body == o.body;
    }
};

// Keeps notifications for absolute instants and shows each through the desktop service when its
// moment comes. The schedule lives here and in the settings box; where the service keeps a
// schedule of its own, each notification is handed to it as well and it shows them itself. What
// fell due while the program was closed and nobody showed is summed up in one notification on
// the next start, however many there were.
class NotificationScheduler : public QObject {
    Q_OBJECT

public:
    static const QString kSettingKey;  // "scheduled_notifications"
    // Wakes at least this often, so a machine that slept does not fire late by the sleep's length.
    static constexpr int kMaxWaitMs = 60 * 1000;
    // The start-up summary of missed notifications; no record's reminder uses 0.
    static constexpr int kMissedSummaryId = 0;
    // Missed notifications named in the summary's body.
    static constexpr int kMissedListed = 3;

    // Reads the stored schedule; the store must be open. Nothing fires until start().
    explicit NotificationScheduler(DesktopNotifier& notifier, QObject* parent = nullptr);
    ~NotificationScheduler() override;

    // Shows what fell due while the program was closed (one of them as it is, two or more as one
    // summary), then follows the clock.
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

    // The summary of `missed` (two or more), earliest first.
    static PendingNotification missedSummary(const std::vector<PendingNotification>& missed);

    // Decoding of the stored form; entries that cannot be read are dropped.
    static QString encode(const QMap<int, PendingNotification>& items);
    static QMap<int, PendingNotification> decode(const QString& text);

signals:
    void fired(int id);

private:
    void fire(bool atStart);
    void handOver(PendingNotification n);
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
