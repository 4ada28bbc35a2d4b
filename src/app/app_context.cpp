/*
 * Builds the one set of controllers the program runs on and keeps it behind create(), instance()
 * and destroy(). The constructor makes the controllers, puts an override client in place, sets the
 * sign-out request and then connects the signals. From there control arrives through signals: a
 * cleared store resets caches, timer, lists, sync and view state in turn, while repository and
 * timer events go on to sync, the timer and the reminders. app() needs create() to have finished.
 */
#include "app_context.h"

#include "api/api_cache.h"
#include "api/api_client.h"
#include "finance/finance_filter.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "notifications/reminder_prompt.h"
#include "notifications/reminder_scheduler.h"
#include "notifications/reminder_settings.h"
#include "notifications/reminders.h"
#include "repos/repos.h"
#include "search/global_search.h"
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

// Members are initialised in the order the header declares them, whatever the order here, and
// several are dereferenced at once: homeNav_ needs homeTab_, tasksView_ and financeTab_ to exist
// already. A new controller must be declared below those it takes by reference.
AppContext::AppContext(Overrides overrides)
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
      financeFilter_(new FinanceFilterController(this)),
      homeNav_(new HomeNav(*homeTab_, *tasksView_, *financeTab_, this)),
      homeShell_(new HomeShellController(*session_, *sync_, *timer_, this)),
      globalSearch_(new GlobalSearch(
          {clientsRepoProvider(), projectsRepoProvider(), tasksRepoProvider(),
           invoicesRepoProvider(), paymentRecordsRepoProvider(), expensesRepoProvider(),
           notesRepoProvider(), ledgerEntriesRepoProvider()},
          this)) {
    if (overrides.api) {
        session_->setApiClient(overrides.api);
        sync_->setApiClient(overrides.api);
        update_->setApiClient(overrides.api);
    }
    // Copied out because the hook runs after overrides is gone. With no override,
    // apiClientProvider() is asked at sign-out, not now.
    ApiClient* api = overrides.api;
    session_->hooks().remoteSignOut = [api]() -> QCoro::Task<void> {
        co_await (api ? *api : apiClientProvider()).post(QStringLiteral("auth/logout"));
    };
    connectServices();
}

void AppContext::connectServices() {
    // Sign-out: Qt calls the slots in the order they were connected; this order is the rule.
    connect(session_, &SessionController::storeCleared, this, [] { ApiCache::clearAll(); });
    connect(session_, &SessionController::storeCleared, timer_, &TimerController::discard);
    connect(session_, &SessionController::storeCleared, this, [] { reloadAllRepos(); });
    connect(session_, &SessionController::storeCleared, sync_, &SyncEngine::resetForLogout);
    // The run's view state belongs to the account that made it.
    connect(session_, &SessionController::storeCleared, this, [this] {
        financeFilter_->reset();
        financeTab_->clear();
        tasksView_->setView(TasksViewController::Today);
        homeTab_->setTab(HomeTabController::kDashboard);
    });
    connect(session_, &SessionController::signedIn, this, [] { reloadAllRepos(); });
    connect(session_, &SessionController::accountDisabled, notice_, &SessionNoticeController::set);

    connect(&Repos::events(), &RepoEvents::localChange, sync_, &SyncEngine::noteLocalChange);
    connect(&Repos::events(), &RepoEvents::projectDeleting, timer_, &TimerController::discardIfOn);

    connect(timer_, &TimerController::forgottenCheckDue, this,
            [this](qint64 delaySeconds, const QString& title) {
                if (!remindersEnabled_->value()) return;
                Reminders::detach(Reminders::scheduleTimerCheck(std::chrono::seconds(delaySeconds), title));
            });
    // Not gated on remindersEnabled_ as scheduling is, so a check scheduled before reminders were
    // switched off can still be cancelled.
    connect(timer_, &TimerController::forgottenCheckCancelled, this,
            [] { Reminders::detach(Reminders::cancelTimerCheck()); });
}

AppContext::~AppContext() = default;

AppContext& AppContext::create() {
    return create(Overrides{});
}

AppContext& AppContext::create(Overrides overrides) {
    // The old context goes before the lists are reset and the new one is built, so create() never
    // holds two at once.
    holder().reset();
    Repos::resetAll();  // lists of an earlier start-up belong to a store that is gone
    // The constructor runs before the pointer is stored, so instance() is null until it returns;
    // code reached from it must not call app().
    holder().reset(new AppContext(overrides));
    return *holder();
}

AppContext* AppContext::instance() {
    return holder().get();
}

void AppContext::destroy() {
    holder().reset();
}

// Defined here because the header only forward-declares PaymentInfo, and returning it by value
// needs the full type.
PaymentInfo AppContext::paymentInfo() const {
    return session_->paymentInfo();
}

AppContext& app() {
    Q_ASSERT(AppContext::instance());
    return *AppContext::instance();
}
