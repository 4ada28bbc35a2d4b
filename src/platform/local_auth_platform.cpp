/*
 * Supplies the authentication that refuses every request, and the factory that returns it outside
 * Windows.
 */
#include "local_auth_platform.h"

QCoro::Task<BiometricSupport> NoBiometricsAuth::support() {
    co_return BiometricSupport{};
}

QCoro::Task<bool> NoBiometricsAuth::authenticate(QString) {
    co_return false;
}

#ifndef Q_OS_WIN
std::shared_ptr<LocalAuth> makePlatformLocalAuth() {
    return std::make_shared<NoBiometricsAuth>();
}
#endif
