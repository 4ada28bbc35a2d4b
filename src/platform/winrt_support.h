#pragma once

#include <QtGlobal>

// C++/WinRT (toasts, Windows Hello) comes with the Windows SDK of MSVC builds; mingw-w64 has no
// such headers, so its build shows notifications through the tray only and has no Hello.
#if defined(Q_OS_WIN) && __has_include(<winrt/Windows.Foundation.h>)
#define ZELVANT_HAS_WINRT 1
#else
#define ZELVANT_HAS_WINRT 0
#endif
