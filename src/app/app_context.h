#pragma once

#include "repos/repositories.h"

#include <QObject>

class ApiClient;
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
class FinanceFilterController;
class HomeNav;
class HomeShellController;
class GlobalSearch;
struct PaymentInfo;

// The application wiring: builds the process-wide controllers once the store is open, hands
// each its dependencies by reference and connects the signals between them. Nothing under
// src/core includes this file; core objects only emit signals and take references.
class AppContext : public QObject {
    Q_OBJECT

public:
    // Services a test may put in place of the real ones; null means "build the real one".
    struct Overrides {
        ApiClient* api = nullptr;  // used by the session, the sync engine and the update check
    };

    // Replaces any earlier context (start-up retry, tests).
    static AppContext& create();
    static AppContext& create(Overrides overrides);
    static AppContext* instance();
    static void destroy();
    ~AppContext() override;

    Repositories& repos() { return repos_; }
    SessionController& session() { return *session_; }
    PaymentInfo paymentInfo() const;  // from the signed-in profile; empty when signed out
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
    FinanceFilterController& financeFilter() { return *financeFilter_; }
    HomeNav& homeNav() { return *homeNav_; }
    HomeShellController& homeShell() { return *homeShell_; }
    GlobalSearch& globalSearch() { return *globalSearch_; }

private:
    explicit AppContext(Overrides overrides);
    void connectServices();

    Repositories repos_;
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
    FinanceFilterController* financeFilter_;
    HomeNav* homeNav_;
    HomeShellController* homeShell_;
    GlobalSearch* globalSearch_;
};

// The context of the running program; it must exist (create() ran).
AppContext& app();
