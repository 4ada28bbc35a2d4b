#pragma once

#include "security/local_auth.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <memory>
#include <optional>

struct AppLockState {
    bool enabled = false;
    bool biometrics = false;
    bool locked = false;

    AppLockState copyWith(std::optional<bool> enabled, std::optional<bool> biometrics,
                          std::optional<bool> locked) const {
        return {enabled.value_or(this->enabled), biometrics.value_or(this->biometrics),
                locked.value_or(this->locked)};
    }
    friend bool operator==(const AppLockState&, const AppLockState&) = default;
};

// The four-digit PIN lock of this machine, kept in the settings box (never synchronised,
// survives sign-out). An enabled lock starts locked and locks again after more than 45 seconds
// in the background.
class AppLockController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(bool biometrics READ biometrics NOTIFY stateChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)

public:
    static const QString kEnabledKey;
    static const QString kSaltKey;
    static const QString kHashKey;
    static const QString kBiometricsKey;
    static constexpr qint64 kBackgroundGraceMs = 45'000;

    explicit AppLockController(QObject* parent = nullptr);  // reads the settings

    // Reads the state the settings describe; a lock without its salt or hash reads as disabled.
    static AppLockState restore();

    const AppLockState& state() const { return state_; }
    bool enabled() const { return state_.enabled; }
    bool biometrics() const { return state_.biometrics; }
    bool locked() const { return state_.locked; }
    std::optional<QDateTime> backgroundAt() const { return backgroundAt_; }

    void setLocalAuth(std::shared_ptr<LocalAuth> auth) { auth_ = std::move(auth); }

    Q_INVOKABLE bool verifyPin(const QString& pin) const;
    Q_INVOKABLE void unlock();
    // Sets or changes the PIN with a new salt. Anything but four Latin digits is refused (false).
    Q_INVOKABLE bool enable(const QString& pin);
    Q_INVOKABLE void disable();
    Q_INVOKABLE void setBiometrics(bool on);
    void onBackground();
    void onResume();

    // Both count any platform error as "no".
    QCoro::Task<bool> authenticate(QString reason);
    QCoro::Task<bool> biometricsAvailable();

signals:
    void stateChanged();

private:
    void setState(AppLockState next);

    AppLockState state_;
    std::optional<QDateTime> backgroundAt_;
    std::shared_ptr<LocalAuth> auth_;
};
