#pragma once

// The process-wide controllers reach QML as singletons whose instance the application built.

#include "app_context.h"
#include "app_root_controller.h"
#include "notifications/reminder_prompt.h"
#include "notifications/reminder_scheduler.h"
#include "notifications/reminder_settings.h"
#include "security/app_lock.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "session/session_controller.h"
#include "theme/theme_mode.h"
#include "update/update_checker.h"
#include "utils/localization.h"

#include <QAbstractItemModel>
#include <QJSEngine>
#include <QQmlEngine>

namespace qmltypes {

template <typename T>
T* cppOwned(T* object) {
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

// Qt 6.4 describes the item-model base class in no QML module; without it the tools cannot
// resolve any of our list models.
struct ItemModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};

struct L10nForeign {
    Q_GADGET
    QML_FOREIGN(Localization)
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
public:
    static Localization* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&Localization::instance());
    }
};

struct SessionForeign {
    Q_GADGET
    QML_FOREIGN(SessionController)
    QML_NAMED_ELEMENT(Session)
    QML_SINGLETON
public:
    static SessionController* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&sessionProvider());
    }
};

struct SessionNoticeForeign {
    Q_GADGET
    QML_FOREIGN(SessionNoticeController)
    QML_NAMED_ELEMENT(SessionNotice)
    QML_SINGLETON
public:
    static SessionNoticeController* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&sessionNoticeProvider());
    }
};

struct ThemeModeForeign {
    Q_GADGET
    QML_FOREIGN(ThemeModeController)
    QML_NAMED_ELEMENT(ThemeMode)
    QML_SINGLETON
public:
    static ThemeModeController* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&themeModeProvider());
    }
};

struct AppRootForeign {
    Q_GADGET
    QML_FOREIGN(AppRootController)
    QML_NAMED_ELEMENT(AppRoot)
    QML_SINGLETON
public:
    static AppRootController* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(AppRootController::instance());
    }
};

struct AppLockForeign {
    Q_GADGET
    QML_FOREIGN(AppLockController)
    QML_NAMED_ELEMENT(AppLock)
    QML_SINGLETON
public:
    static AppLockController* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&appLockProvider());
    }
};

struct UpdateCheckForeign {
    Q_GADGET
    QML_FOREIGN(UpdateChecker)
    QML_NAMED_ELEMENT(UpdateCheck)
    QML_SINGLETON
public:
    static UpdateChecker* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&updateCheckerProvider());
    }
};

struct RemindersEnabledForeign {
    Q_GADGET
    QML_FOREIGN(RemindersEnabled)
    QML_NAMED_ELEMENT(RemindersEnabled)
    QML_SINGLETON
public:
    static RemindersEnabled* create(QQmlEngine*, QJSEngine*) { return cppOwned(&remindersEnabledProvider()); }
};

struct ReminderTimeForeign {
    Q_GADGET
    QML_FOREIGN(ReminderTimeController)
    QML_NAMED_ELEMENT(ReminderTime)
    QML_SINGLETON
public:
    static ReminderTimeController* create(QQmlEngine*, QJSEngine*) { return cppOwned(&reminderTimeProvider()); }
};

struct ReminderSchedulerForeign {
    Q_GADGET
    QML_FOREIGN(ReminderScheduler)
    QML_NAMED_ELEMENT(ReminderScheduler)
    QML_SINGLETON
public:
    static ReminderScheduler* create(QQmlEngine*, QJSEngine*) { return cppOwned(&reminderSchedulerProvider()); }
};

struct ReminderPromptForeign {
    Q_GADGET
    QML_FOREIGN(ReminderPromptController)
    QML_NAMED_ELEMENT(ReminderPrompt)
    QML_SINGLETON
public:
    static ReminderPromptController* create(QQmlEngine*, QJSEngine*) { return cppOwned(&reminderPromptProvider()); }
};

struct HomeTabForeign {
    Q_GADGET
    QML_FOREIGN(HomeTabController)
    QML_NAMED_ELEMENT(HomeTab)
    QML_SINGLETON
public:
    static HomeTabController* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&homeTabProvider());
    }
};

struct SearchFocusRequestForeign {
    Q_GADGET
    QML_FOREIGN(SearchFocusRequest)
    QML_NAMED_ELEMENT(SearchFocusRequest)
    QML_SINGLETON
public:
    static SearchFocusRequest* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&searchFocusRequestProvider());
    }
};

struct TasksViewForeign {
    Q_GADGET
    QML_FOREIGN(TasksViewController)
    QML_NAMED_ELEMENT(TasksView)
    QML_SINGLETON
public:
    static TasksViewController* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&tasksViewProvider());
    }
};

struct FinanceTabRequestForeign {
    Q_GADGET
    QML_FOREIGN(FinanceTabRequest)
    QML_NAMED_ELEMENT(FinanceTabRequest)
    QML_SINGLETON
public:
    static FinanceTabRequest* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&financeTabRequestProvider());
    }
};

struct HomeNavForeign {
    Q_GADGET
    QML_FOREIGN(HomeNav)
    QML_NAMED_ELEMENT(HomeNav)
    QML_SINGLETON
public:
    static HomeNav* create(QQmlEngine*, QJSEngine*) { return cppOwned(&homeNavProvider()); }
};

// The home shell's hooks: first-frame work, exit question, timer shortcut.
struct ShellForeign {
    Q_GADGET
    QML_FOREIGN(HomeShellController)
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
public:
    static HomeShellController* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(&homeShellProvider());
    }
};

}  // namespace qmltypes
