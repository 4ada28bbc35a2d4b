#pragma once

#include "security/local_auth.h"

#include <memory>

// The machine's local authentication: Windows Hello on Windows builds with C++/WinRT (MSVC);
// elsewhere, the mingw-w64 build included, a layer that reports no biometrics, so the PIN pad
// is the only way in.
std::shared_ptr<LocalAuth> makePlatformLocalAuth();

class NoBiometricsAuth : public LocalAuth {
public:
    QCoro::Task<BiometricSupport> support() override;
    QCoro::Task<bool> authenticate(QString reason) override;
};
