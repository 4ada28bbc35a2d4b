#pragma once

#include "notifications/desktop_notifier.h"

#include <memory>

// The notification service of the platform the program runs on.
std::unique_ptr<DesktopNotifier> makeDesktopNotifier();
