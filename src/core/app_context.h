/*
 * Holds the app's controllers behind one QObject and declares free accessor functions beside it.
 * create() and destroy() bound the life of the context, and the getters turn its stored pointers
 * into references. The controller types are only forward-declared, so code that uses one must also
 * include that controller's own header.
 */
#pragma once

#include <QObject>

class SessionController;
class SessionNoticeController;
class ThemeModeController;
class SyncEngine;
class TimerController;
class TimerTick;
class RemindersEnabled;
class ReminderTimeController;
class ReminderScheduler;
class ReminderPromptController;
class AppLockController;
class UpdateChecker;
class HomeTabController;
class SearchFocusRequest;
class TasksViewController;
class FinanceTabRequest;
class HomeNav;
class HomeShellController;

// Owns the process-wide controllers. Built once the store is open, before any screen.
class AppContext : public QObject {
    Q_OBJECT

public:
    // A reference taken from an earlier context must not be kept across this call.
    static AppContext& create();  // replaces any earlier context (start-up retry, tests)
    static AppContext* instance();
    static void destroy();
    ~AppContext() override;

    // The getters dereference without a check. A controller that asks for another one while the
    // context is still being built must find that pointer already set, so construction order
    // matters.
    SessionController& session() { return *session_; }
    SessionNoticeController& sessionNotice() { return *notice_; }
    ThemeModeController& themeMode() { return *themeMode_; }
    SyncEngine& sync() { return *sync_; }
    TimerController& timer() { return *timer_; }
    TimerTick& timerTick() { return *timerTick_; }
    RemindersEnabled& remindersEnabled() { return *remindersEnabled_; }
    ReminderTimeController& reminderTime() { return *reminderTime_; }
    ReminderScheduler& reminderScheduler() { return *reminderScheduler_; }
    ReminderPromptController& reminderPrompt() { return *reminderPrompt_; }
    AppLockController& appLock() { return *appLock_; }
    UpdateChecker& updateChecker() { return *update_; }
    HomeTabController& homeTab() { return *homeTab_; }
    SearchFocusRequest& searchFocusRequest() { return *searchFocus_; }
    TasksViewController& tasksView() { return *tasksView_; }
    FinanceTabRequest& financeTabRequest() { return *financeTab_; }
    HomeNav& homeNav() { return *homeNav_; }
    HomeShellController& homeShell() { return *homeShell_; }

private:
    // Private, so outside code has to go through create().
    AppContext();

    // Raw pointers without initialisers: they hold no usable value until the constructor assigns
    // them, and their own destruction frees nothing.
    SessionController* session_;
    SessionNoticeController* notice_;
    ThemeModeController* themeMode_;
    SyncEngine* sync_;
    TimerController* timer_;
    TimerTick* timerTick_;
    RemindersEnabled* remindersEnabled_;
    ReminderTimeController* reminderTime_;
    ReminderScheduler* reminderScheduler_;
    ReminderPromptController* reminderPrompt_;
    AppLockController* appLock_;
    UpdateChecker* update_;
    HomeTabController* homeTab_;
    SearchFocusRequest* searchFocus_;
    TasksViewController* tasksView_;
    FinanceTabRequest* financeTab_;
    HomeNav* homeNav_;
    HomeShellController* homeShell_;
};

// Enough to declare the function below, which returns it by value; a caller needs the full
// definition.
struct PaymentInfo;

SessionController& sessionProvider();
// Returns a value, not a reference like its neighbours, so call it again after the profile
// changes.
PaymentInfo paymentInfoProvider();  // derived from the signed-in profile; empty when signed out
SessionNoticeController& sessionNoticeProvider();
ThemeModeController& themeModeProvider();
SyncEngine& syncEngineProvider();
TimerController& timerProvider();
TimerTick& timerTickProvider();
RemindersEnabled& remindersEnabledProvider();
ReminderTimeController& reminderTimeProvider();
ReminderScheduler& reminderSchedulerProvider();
ReminderPromptController& reminderPromptProvider();
AppLockController& appLockProvider();
UpdateChecker& updateCheckerProvider();
HomeTabController& homeTabProvider();
SearchFocusRequest& searchFocusRequestProvider();
TasksViewController& tasksViewProvider();
FinanceTabRequest& financeTabRequestProvider();
HomeNav& homeNavProvider();
HomeShellController& homeShellProvider();
