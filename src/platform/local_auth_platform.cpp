/*
 * Supplies builds without C++/WinRT with a fallback authenticator that refuses every attempt.
 */
#include "local_auth_platform.h"

#include "winrt_support.h"

QCoro::Task<BiometricSupport> NoBiometricsAuth::support() {
    co_return BiometricSupport{};
}

QCoro::Task<bool> NoBiometricsAuth::authenticate(QString) {
    // Completes without suspending or prompting; the reason is ignored.
    co_return false;
}

#if !ZELVANT_HAS_WINRT
std::shared_ptr<LocalAuth> makePlatformLocalAuth() {
    return std::make_shared<NoBiometricsAuth>();
}
#endif
