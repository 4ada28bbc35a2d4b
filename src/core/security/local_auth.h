#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// What the platform says about biometric unlocking on this machine.
struct BiometricSupport {
    bool deviceSupported = false;
    bool canCheckBiometrics = false;
    int enrolledBiometrics = 0;
};

// The operating system's local authentication (biometrics or the device credential). The real
// one lives in the platform layer; tests inject their own. Either operation may throw.
class LocalAuth {
public:
    virtual ~LocalAuth() = default;
    virtual QCoro::Task<BiometricSupport> support() = 0;
    // Shows the platform's own prompt with the reason; true when the user was verified.
    virtual QCoro::Task<bool> authenticate(QString reason) = 0;
};
