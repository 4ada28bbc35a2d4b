#pragma once

#include <QObject>

class SessionController;
class SessionNoticeController;
class ThemeModeController;
class SyncEngine;
class TimerController;
class TimerTick;
class AppLockController;
class UpdateChecker;

// Owns the process-wide controllers. Built once the store is open, before any screen.
class AppContext : public QObject {
    Q_OBJECT

public:
    static AppContext& create();  // replaces any earlier context (start-up retry, tests)
    static AppContext* instance();
    static void destroy();

    SessionController& session() { return *session_; }
    SessionNoticeController& sessionNotice() { return *notice_; }
    ThemeModeController& themeMode() { return *themeMode_; }
    SyncEngine& sync() { return *sync_; }
    TimerController& timer() { return *timer_; }
    TimerTick& timerTick() { return *timerTick_; }
    AppLockController& appLock() { return *appLock_; }
    UpdateChecker& updateChecker() { return *update_; }

private:
    AppContext();

    SessionController* session_;
    SessionNoticeController* notice_;
    ThemeModeController* themeMode_;
    SyncEngine* sync_;
    TimerController* timer_;
    TimerTick* timerTick_;
    AppLockController* appLock_;
    UpdateChecker* update_;
};

struct PaymentInfo;

SessionController& sessionProvider();
PaymentInfo paymentInfoProvider();  // derived from the signed-in profile; empty when signed out
SessionNoticeController& sessionNoticeProvider();
ThemeModeController& themeModeProvider();
SyncEngine& syncEngineProvider();
TimerController& timerProvider();
TimerTick& timerTickProvider();
AppLockController& appLockProvider();
UpdateChecker& updateCheckerProvider();
