/*
 * Turns changes in the data, the settings and the session into one delayed rescheduling. Each
 * signal lands in rebuild(), which stores a snapshot of the inputs as job_ and restarts the timer;
 * the timeout or flush() then runs that job. With reminders off or nobody signed in there is no
 * job, and both do nothing.
 */
#include "notifications/reminder_scheduler.h"

#include "notifications/reminder_settings.h"
#include "notifications/reminders.h"
#include "repos/repos.h"
#include "session/session_controller.h"

ReminderScheduler::ReminderScheduler(RemindersEnabled& enabled, ReminderTimeController& time,
                                     SessionController& session, QObject* parent)
    : QObject(parent), enabled_(enabled), time_(time), session_(session) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The job stays in job_ after its run, so a later flush() runs the same snapshot again.
        if (job_) Reminders::detach((*job_)());
    });
    connect(&enabled_, &RemindersEnabled::changed, this, &ReminderScheduler::rebuild);
    connect(&time_, &ReminderTimeController::changed, this, &ReminderScheduler::rebuild);
    connect(&session_, &SessionController::stateChanged, this, &ReminderScheduler::rebuild);
    for (RepoBase* repo :
         std::initializer_list<RepoBase*>{&tasksRepoProvider(), &invoicesRepoProvider(),
                                          &projectsRepoProvider(), &ledgerEntriesRepoProvider()})
        connect(repo->notifier(), &RepoNotifier::changed, this, &ReminderScheduler::rebuild);
    rebuild();
}

ReminderScheduler::~ReminderScheduler() {
    timer_.stop();
}

void ReminderScheduler::rebuild() {
    timer_.stop();
    if (!enabled_.value() || !session_.isAuthenticated()) {
        job_.reset();  // what is already scheduled stays
        return;
    }
    // The lists as they are now; a later change prepares a new job.
    job_ = [time = time_.value(), tasks = tasksRepoProvider().items(),
            invoices = invoicesRepoProvider().items(), projects = projectsRepoProvider().items(),
            entries = ledgerEntriesRepoProvider().items()]() -> QCoro::Task<void> {
        // Not a coroutine itself: the data goes into by-value parameters of rescheduleDueDates(),
        // so a run owns what it works on.
        return Reminders::rescheduleDueDates(
            time, invoices->items(), entries->items(),
            [projects](const std::optional<QString>& uuid) {
                const Project* p = findByUuid(*projects, uuid);
                return p ? p->title : QString();
            },
            tasks->items());
    };
    // Each rebuild starts the wait anew: changes at 0, 400 and 900 ms give one run, at 1900 ms.
    timer_.start();
    ++generation_;
    emit generationChanged();
}

QCoro::Task<void> ReminderScheduler::flush() {
    timer_.stop();
    if (!job_) co_return;
    const auto job = *job_;  // a rebuild while it runs must not pull it away
    co_await job();
}

void ReminderScheduler::flushLater() {
    Reminders::detach(flush());
}
