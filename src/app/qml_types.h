#pragma once

// The process-wide controllers reach QML as singletons whose instance the application built.

#include "app_context.h"
#include "app_root_controller.h"
#include "session/session_controller.h"
#include "theme/theme_mode.h"
#include "utils/localization.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace qmltypes {

template <typename T>
T* cppOwned(T* object) {
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

struct L10nForeign {
    Q_GADGET
    QML_FOREIGN(Localization)
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
public:
    static Localization* create(QQmlEngine*, QJSEngine*) { return cppOwned(&Localization::instance()); }
};

struct SessionForeign {
    Q_GADGET
    QML_FOREIGN(SessionController)
    QML_NAMED_ELEMENT(Session)
    QML_SINGLETON
public:
    static SessionController* create(QQmlEngine*, QJSEngine*) { return cppOwned(&sessionProvider()); }
};

struct SessionNoticeForeign {
    Q_GADGET
    QML_FOREIGN(SessionNoticeController)
    QML_NAMED_ELEMENT(SessionNotice)
    QML_SINGLETON
public:
    static SessionNoticeController* create(QQmlEngine*, QJSEngine*) { return cppOwned(&sessionNoticeProvider()); }
};

struct ThemeModeForeign {
    Q_GADGET
    QML_FOREIGN(ThemeModeController)
    QML_NAMED_ELEMENT(ThemeMode)
    QML_SINGLETON
public:
    static ThemeModeController* create(QQmlEngine*, QJSEngine*) { return cppOwned(&themeModeProvider()); }
};

struct AppRootForeign {
    Q_GADGET
    QML_FOREIGN(AppRootController)
    QML_NAMED_ELEMENT(AppRoot)
    QML_SINGLETON
public:
    static AppRootController* create(QQmlEngine*, QJSEngine*) { return cppOwned(AppRootController::instance()); }
};

}  // namespace qmltypes
