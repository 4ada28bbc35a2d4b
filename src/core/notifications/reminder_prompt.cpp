/*
 * Applies the rules of the one-time reminders offer: begin() uses the offer up, and answer()
 * passes the sheet's reply to answered(), which either switches reminders off or brings up the
 * notification service and runs the prepared schedule at once.
 */
#include "notifications/reminder_prompt.h"

#include "notifications/reminder_scheduler.h"
#include "notifications/reminder_settings.h"
#include "notifications/reminders.h"

#include <QPointer>

ReminderPromptController::ReminderPromptController(RemindersEnabled& enabled,
                                                   ReminderScheduler& scheduler, QObject* parent)
    : QObject(parent), enabled_(enabled), scheduler_(scheduler) {}

bool ReminderPromptController::begin(bool callerIsCurrentRoute) {
    if (!enabled_.shouldPrompt() || !enabled_.value() || !callerIsCurrentRoute) return false;
    enabled_.markPrompted();
    return true;
}

void ReminderPromptController::answer(bool yes) {
    // The pointer is a parameter, not a capture: parameters live in the coroutine frame, while the
    // lambda itself is gone after this statement.
    Reminders::detach([](QPointer<ReminderPromptController> self, bool yes) -> QCoro::Task<void> {
        if (self) co_await self->answered(yes);
    }(this, yes));
}

QCoro::Task<bool> ReminderPromptController::answered(bool yes) {
    if (!yes) {
        enabled_.set(false);
        co_return false;
    }
    QPointer<ReminderPromptController> self(this);
    const bool granted = co_await Reminders::requestPermission();
    // The controller may be destroyed during the await; its signal and scheduler_ are then out of
    // reach.
    if (!self) co_return granted;
    if (!granted) {
        emit denied();
        co_return false;
    }
    co_await scheduler_.flush();
    co_return true;
}
