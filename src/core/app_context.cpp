/*
 * Builds the program's controllers as one set, wires them together and hands them out through the
 * free provider functions. holder() keeps the single AppContext; create() replaces it and
 * destroy() drops it. The constructor links the parts by callbacks: the session's hooks reach the
 * repositories, the API cache, the timer and the sync engine, and a local change in the
 * repositories is reported to the sync engine. Repos and TimerController are given callbacks that
 * point into the context, so these have to be withdrawn when it goes.
 */
#include "app_context.h"

#include "api/api_cache.h"
#include "api/api_client.h"
#include "notifications/reminder_prompt.h"
#include "notifications/reminder_scheduler.h"
#include "notifications/reminder_settings.h"
#include "notifications/reminders.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "security/app_lock.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "theme/theme_mode.h"
#include "timer/timer_controller.h"
#include "update/update_checker.h"

#include <memory>

namespace {
std::unique_ptr<AppContext>& holder() {
    static std::unique_ptr<AppContext> ctx;
    return ctx;
}
}  // namespace

// Members are initialised in the order the class declares them, so session_ must be declared
// before sync_ and reminderScheduler_, and the other dereferenced parts before their users.
// instance() is still null while this runs: a part must not call the providers from its
// constructor.
AppContext::AppContext()
    : session_(new SessionController(this)),
      notice_(new SessionNoticeController(this)),
      themeMode_(new ThemeModeController(this)),
      sync_(new SyncEngine(*session_, this)),
      timer_(new TimerController(this)),
      timerTick_(new TimerTick(this)),
      remindersEnabled_(new RemindersEnabled(this)),
      reminderTime_(new ReminderTimeController(this)),
      reminderScheduler_(new ReminderScheduler(*remindersEnabled_, *reminderTime_, *session_, this)),
      reminderPrompt_(new ReminderPromptController(*remindersEnabled_, *reminderScheduler_, this)),
      appLock_(new AppLockController(this)),
      update_(new UpdateChecker(QStringLiteral(ZELVANT_VERSION), this)),
      homeTab_(new HomeTabController(this)),
      searchFocus_(new SearchFocusRequest(this)),
      tasksView_(new TasksViewController(this)),
      financeTab_(new FinanceTabRequest(this)),
      homeNav_(new HomeNav(*homeTab_, *tasksView_, *financeTab_, this)),
      homeShell_(new HomeShellController(this)) {
    SessionHooks& hooks = session_->hooks();
    hooks.reloadAllRepos = [] { reloadAllRepos(); };
    session_->onAccountDisabled = [this](const QString& reason) { notice_->set(reason); };
    hooks.clearApiCache = [] { ApiCache::clearAll(); };
    hooks.discardTimer = [t = timer_] { t->discard(); };
    hooks.resetSync = [this] { sync_->resetForLogout(); };
    Repos::setLocalChangeListener([this] { sync_->noteLocalChange(); });
    // These hooks are plain functions that cannot await, so the reminder tasks are detached.
    TimerController::setReminderHooks(
        {[this] { return remindersEnabled_->value(); },
         [](qint64 delaySeconds, const QString& title) {
             Reminders::detach(Reminders::scheduleTimerCheck(std::chrono::seconds(delaySeconds), title));
         },
         [] { Reminders::detach(Reminders::cancelTimerCheck()); }});
    // request() reads the token from the settings as it builds the request, so this post is signed
    // only while that setting is still there.
    hooks.remoteSignOut = []() -> QCoro::Task<void> { co_await apiClientProvider().post(QStringLiteral("auth/logout")); };
}

// The first hook captures this and would dangle in TimerController.
AppContext::~AppContext() { TimerController::setReminderHooks({}); }

AppContext& AppContext::create() {
    // The old context goes before the new one is built; the other way round, its destructor would
    // wipe the timer hooks the new constructor had just set.
    holder().reset();
    Repos::resetAll();  // lists of an earlier start-up belong to a store that is gone
    holder().reset(new AppContext());
    return *holder();
}

// Null before create() and after destroy().
AppContext* AppContext::instance() {
    return holder().get();
}
void AppContext::destroy() {
    Repos::setLocalChangeListener(nullptr);
    holder().reset();
}

// The providers dereference instance() unchecked, so they may be called only between create() and
// destroy(). Do not keep their references across another create().
SessionController& sessionProvider() { return AppContext::instance()->session(); }
PaymentInfo paymentInfoProvider() { return sessionProvider().paymentInfo(); }
SessionNoticeController& sessionNoticeProvider() { return AppContext::instance()->sessionNotice(); }
ThemeModeController& themeModeProvider() { return AppContext::instance()->themeMode(); }
SyncEngine& syncEngineProvider() { return AppContext::instance()->sync(); }
TimerController& timerProvider() { return AppContext::instance()->timer(); }
TimerTick& timerTickProvider() { return AppContext::instance()->timerTick(); }
RemindersEnabled& remindersEnabledProvider() { return AppContext::instance()->remindersEnabled(); }
ReminderTimeController& reminderTimeProvider() { return AppContext::instance()->reminderTime(); }
ReminderScheduler& reminderSchedulerProvider() { return AppContext::instance()->reminderScheduler(); }
ReminderPromptController& reminderPromptProvider() { return AppContext::instance()->reminderPrompt(); }
AppLockController& appLockProvider() { return AppContext::instance()->appLock(); }
UpdateChecker& updateCheckerProvider() { return AppContext::instance()->updateChecker(); }
HomeTabController& homeTabProvider() { return AppContext::instance()->homeTab(); }
SearchFocusRequest& searchFocusRequestProvider() { return AppContext::instance()->searchFocusRequest(); }
TasksViewController& tasksViewProvider() { return AppContext::instance()->tasksView(); }
FinanceTabRequest& financeTabRequestProvider() { return AppContext::instance()->financeTabRequest(); }
HomeNav& homeNavProvider() { return AppContext::instance()->homeNav(); }
HomeShellController& homeShellProvider() { return AppContext::instance()->homeShell(); }
