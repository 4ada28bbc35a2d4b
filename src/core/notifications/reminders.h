#pragma once

#include "models/invoice.h"
#include "models/ledger.h"
#include "models/task_item.h"
#include "notifications/desktop_notifier.h"
#include "notifications/reminder_settings.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class NotificationScheduler;

// The program's desktop reminders. Every operation first makes sure the notification service is
// up and does nothing (false, 0) while it is not; failures go to the debug log only.
class Reminders {
public:
    static constexpr int kTimerCheckId = 1;
    static constexpr int kTestId = 2;
    static constexpr int kMaxTasks = 30;
    static constexpr int kMaxInvoices = 20;
    static constexpr int kMaxLedgerEntries = 10;
    static constexpr std::chrono::seconds kTestDelay{5};

    using NotifierFactory = std::function<std::unique_ptr<DesktopNotifier>()>;
    using ProjectName = std::function<QString(const std::optional<QString>& projectUuid)>;

    // The platform's notification service; installed by the program, fakes by tests.
    static void setNotifierFactory(NotifierFactory factory);
    // Forgets the service and its error, so the next call initialises again.
    static void reset();

    // Initialises on first use. A call made while that is still running gets false at once.
    static QCoro::Task<bool> ensureAvailable();
    static bool isAvailable();
    static std::optional<QString> lastError();

    static QCoro::Task<void> scheduleTimerCheck(std::chrono::seconds after, QString name);
    static QCoro::Task<void> cancelTimerCheck();
    static QCoro::Task<void> cancelAll();
    // No permission dialog exists on the desktop: granted when the service is there.
    static QCoro::Task<bool> requestPermission();
    static QCoro::Task<bool> sendTest();
    static QCoro::Task<int> pendingCount();
    static bool openSystemSettings() { return false; }

    // Rebuilds the due reminders from the data: the earliest open tasks, unpaid invoices and
    // unpaid ledger expenses at `time` on their day, and cancels every other due reminder.
    static QCoro::Task<void> rescheduleDueDates(ReminderTime time, std::vector<Invoice> invoices,
                                                std::vector<LedgerEntry> ledgerEntries,
                                                ProjectName projectName,
                                                std::vector<TaskItem> tasks);

    // The stable identifier of a record's reminder: 31 bits, never 1 or 2 (those are taken).
    static int idFor(const QString& uuid);

    // The schedule, once the service is up (tests look into it).
    static NotificationScheduler* scheduler();

    // Runs a reminder call on its own; its errors are already logged.
    static void detach(QCoro::Task<void>&& task);

private:
    static void scheduleAt(int id, const QDateTime& localMoment, const QString& title,
                           const QString& body);
};
