/*
 * Picks the notifier class at compile time and hands the caller sole ownership of it.
 */
#include "desktop_notifiers.h"

#ifdef Q_OS_WIN
#include "tray_notifier.h"
#else
#include "freedesktop_notifier.h"
#endif

std::unique_ptr<DesktopNotifier> makeDesktopNotifier() {
#ifdef Q_OS_WIN
    return std::make_unique<TrayNotifier>();
#else
    return std::make_unique<FreedesktopNotifier>();
#endif
}
