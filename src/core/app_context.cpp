#include "app_context.h"

#include "api/api_cache.h"
#include "api/api_client.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "theme/theme_mode.h"
#include "timer/timer_controller.h"

#include <memory>

namespace {
std::unique_ptr<AppContext>& holder() {
    static std::unique_ptr<AppContext> ctx;
    return ctx;
}
}  // namespace

AppContext::AppContext()
    : session_(new SessionController(this)),
      notice_(new SessionNoticeController(this)),
      themeMode_(new ThemeModeController(this)),
      sync_(new SyncEngine(*session_, this)),
      timer_(new TimerController(this)),
      timerTick_(new TimerTick(this)),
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
    hooks.remoteSignOut = []() -> QCoro::Task<void> {
        co_await apiClientProvider().post(QStringLiteral("auth/logout"));
    };
}

AppContext& AppContext::create() {
    holder().reset();
    Repos::resetAll();  // lists of an earlier start-up belong to a store that is gone
    holder().reset(new AppContext());
    return *holder();
}

AppContext* AppContext::instance() {
    return holder().get();
}
void AppContext::destroy() {
    Repos::setLocalChangeListener(nullptr);
    holder().reset();
}

SessionController& sessionProvider() {
    return AppContext::instance()->session();
}
PaymentInfo paymentInfoProvider() {
    return sessionProvider().paymentInfo();
}
SessionNoticeController& sessionNoticeProvider() {
    return AppContext::instance()->sessionNotice();
}
ThemeModeController& themeModeProvider() {
    return AppContext::instance()->themeMode();
}
SyncEngine& syncEngineProvider() {
    return AppContext::instance()->sync();
}
TimerController& timerProvider() {
    return AppContext::instance()->timer();
}
TimerTick& timerTickProvider() {
    return AppContext::instance()->timerTick();
}
HomeTabController& homeTabProvider() {
    return AppContext::instance()->homeTab();
}
SearchFocusRequest& searchFocusRequestProvider() {
    return AppContext::instance()->searchFocusRequest();
}
TasksViewController& tasksViewProvider() {
    return AppContext::instance()->tasksView();
}
FinanceTabRequest& financeTabRequestProvider() {
    return AppContext::instance()->financeTabRequest();
}
HomeNav& homeNavProvider() {
    return AppContext::instance()->homeNav();
}
HomeShellController& homeShellProvider() {
    return AppContext::instance()->homeShell();
}
