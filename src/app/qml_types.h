#pragma once

// The process-wide controllers reach QML as singletons whose instance the application built.

#include "app_context.h"
#include "app_root_controller.h"
#include "finance/finance_filter.h"
#include "notifications/autostart_entry.h"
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

// One line per singleton: the QML name, the C++ type and the expression of the instance the
// application built. The macro expands to the QML_FOREIGN + QML_SINGLETON struct that the type
// registrar and qmllint read (Qt 6.4 offers no registration they see besides this).
#define ZELVANT_QML_SINGLETON(Type, Name, instanceExpr)                        \
    struct Name##Singleton {                                                   \
        Q_GADGET                                                               \
        QML_FOREIGN(Type)                                                      \
        QML_NAMED_ELEMENT(Name)                                                \
        QML_SINGLETON                                                          \
    public:                                                                    \
        static Type* create(QQmlEngine*, QJSEngine*) { return cppOwned(instanceExpr); } \
    };

ZELVANT_QML_SINGLETON(Localization, L10n, &Localization::instance())
ZELVANT_QML_SINGLETON(AppRootController, AppRoot, AppRootController::instance())
ZELVANT_QML_SINGLETON(SessionController, Session, &app().session())
ZELVANT_QML_SINGLETON(SessionNoticeController, SessionNotice, &app().sessionNotice())
ZELVANT_QML_SINGLETON(ThemeModeController, ThemeMode, &app().themeMode())
ZELVANT_QML_SINGLETON(AppLockController, AppLock, &app().appLock())
ZELVANT_QML_SINGLETON(UpdateChecker, UpdateCheck, &app().updateChecker())
ZELVANT_QML_SINGLETON(RemindersEnabled, RemindersEnabled, &app().remindersEnabled())
ZELVANT_QML_SINGLETON(ReminderTimeController, ReminderTime, &app().reminderTime())
ZELVANT_QML_SINGLETON(ReminderScheduler, ReminderScheduler, &app().reminderScheduler())
ZELVANT_QML_SINGLETON(ReminderPromptController, ReminderPrompt, &app().reminderPrompt())
// A setting of the machine, not of the session: one entry for the program, whoever signs in.
ZELVANT_QML_SINGLETON(AutostartEntry, Autostart, &AutostartEntry::instance())
ZELVANT_QML_SINGLETON(HomeTabController, HomeTab, &app().homeTab())
ZELVANT_QML_SINGLETON(SearchFocusRequest, SearchFocusRequest, &app().searchFocusRequest())
ZELVANT_QML_SINGLETON(TasksViewController, TasksView, &app().tasksView())
ZELVANT_QML_SINGLETON(FinanceTabRequest, FinanceTabRequest, &app().financeTabRequest())
// The one filter of the finance tabs, for the run of the program.
ZELVANT_QML_SINGLETON(FinanceFilterController, FinanceFilter, &app().financeFilter())
ZELVANT_QML_SINGLETON(HomeNav, HomeNav, &app().homeNav())
// The home shell's steps: first-frame work, exit question, timer shortcut.
ZELVANT_QML_SINGLETON(HomeShellController, Shell, &app().homeShell())

}  // namespace qmltypes
