/*
 * Keeps a PIN lock whose lasting part (switch, salt, hash and biometrics choice) lives in
 * LocalStore settings and whose current part lives in state_. Construction derives the state from
 * the settings, and later changes go through setState, which signals listeners. verifyPin and
 * authenticate only answer yes or no; unlocking is a separate call for the caller to make. Going
 * to the background notes the time, and resuming locks again once the grace period is exceeded.
 */
#include "security/app_lock.h"

#include "db/local_store.h"
#include "security/pin_hash.h"
#include "utils/clock.h"

#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcAppLock, "zelvant.applock")

const QString AppLockController::kEnabledKey = QStringLiteral("app_lock_enabled");
const QString AppLockController::kSaltKey = QStringLiteral("app_lock_salt");
const QString AppLockController::kHashKey = QStringLiteral("app_lock_hash");
const QString AppLockController::kBiometricsKey = QStringLiteral("app_lock_biometrics");

namespace {
const QString kTrue = QStringLiteral("true");
}

AppLockController::AppLockController(QObject* parent) : QObject(parent), state_(restore()) {}

AppLockState AppLockController::restore() {
    // Without both salt and hash no PIN could ever match: such a lock would only be escapable
    // by wiping the local data, so it reads as off.
    const bool enabled = LocalStore::getSetting(kEnabledKey) == kTrue &&
                         LocalStore::getSetting(kHashKey).has_value() &&
                         LocalStore::getSetting(kSaltKey).has_value();
    const bool biometrics = enabled && LocalStore::getSetting(kBiometricsKey) == kTrue;
    // The last value is the locked flag: an enabled lock starts out locked, so a restart asks for
    // the PIN again.
    return {enabled, biometrics, enabled};
}

void AppLockController::setState(AppLockState next) {
    if (next == state_) return;
    // Assigned before the signal, so that listeners reading the state see the new one.
    state_ = next;
    emit stateChanged();
}

bool AppLockController::verifyPin(const QString& pin) const {
    const auto salt = LocalStore::getSetting(kSaltKey);
    const auto stored = LocalStore::getSetting(kHashKey);
    if (!salt || !stored) return false;
    return PinHash::constantTimeEquals(PinHash::hash(*salt, pin), *stored);
}

void AppLockController::unlock() {
    setState(state_.copyWith({}, {}, false));
}

bool AppLockController::enable(const QString& pin) {
    if (!PinHash::isValidPin(pin)) return false;
    const QString salt = PinHash::newSalt();
    LocalStore::setSetting(kSaltKey, salt);
    LocalStore::setSetting(kHashKey, PinHash::hash(salt, pin));
    // On a first enable the switch is written last: if an earlier write throws, restore still
    // reads the lock as off.
    LocalStore::setSetting(kEnabledKey, kTrue);
    setState(state_.copyWith(true, {}, false));
    return true;
}

void AppLockController::disable() {
    // The switch goes first. Restore needs it, so a stop after this write leaves the lock off, not
    // half set.
    LocalStore::setSetting(kEnabledKey, std::nullopt);
    LocalStore::setSetting(kHashKey, std::nullopt);
    LocalStore::setSetting(kSaltKey, std::nullopt);
    LocalStore::setSetting(kBiometricsKey, std::nullopt);
    backgroundAt_.reset();
    setState({});
}

void AppLockController::setBiometrics(bool on) {
    LocalStore::setSetting(kBiometricsKey, on ? std::optional<QString>(kTrue) : std::nullopt);
    setState(state_.copyWith({}, on, {}));
}

void AppLockController::onBackground() {
    if (state_.enabled) backgroundAt_ = Clock::now();
}

void AppLockController::onResume() {
    if (!state_.enabled || state_.locked) return;
    // Taking the time also clears it, so one spell in the background is judged once and a second
    // resume finds none. A spell of exactly kBackgroundGraceMs does not lock yet.
    const std::optional<QDateTime> since = std::exchange(backgroundAt_, std::nullopt);
    if (since && since->msecsTo(Clock::now()) > kBackgroundGraceMs)
        setState(state_.copyWith({}, {}, true));
}

// The reason is taken by value because a reference could dangle while the coroutine is suspended.
// A missing authenticator and a failed prompt both give false, as an exception does.
QCoro::Task<bool> AppLockController::authenticate(QString reason) {
    std::shared_ptr<LocalAuth> auth = auth_;  // kept alive across the prompt
    if (!auth) co_return false;
    try {
        co_return co_await auth->authenticate(std::move(reason));
    } catch (const std::exception& e) {
        qCDebug(lcAppLock) << "local authentication failed:" << e.what();
    } catch (...) {
    }
    co_return false;
}

QCoro::Task<bool> AppLockController::biometricsAvailable() {
    std::shared_ptr<LocalAuth> auth = auth_;
    if (!auth) co_return false;
    try {
        const BiometricSupport s = co_await auth->support();
        co_return s.deviceSupported&& s.canCheckBiometrics&& s.enrolledBiometrics > 0;
    } catch (const std::exception& e) {
        qCDebug(lcAppLock) << "biometrics check failed:" << e.what();
    } catch (...) {
    }
    co_return false;
}
