#include "app_context.h"

#include "repos/repos.h"
#include "session/session_controller.h"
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
      timer_(new TimerController(this)),
      timerTick_(new TimerTick(this)) {
    session_->hooks().reloadAllRepos = [] { reloadAllRepos(); };
    session_->hooks().discardTimer = [t = timer_] { t->discard(); };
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
TimerController& timerProvider() {
    return AppContext::instance()->timer();
}
TimerTick& timerTickProvider() {
    return AppContext::instance()->timerTick();
}
