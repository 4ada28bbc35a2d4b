/*
 * Drives the PIN pad: digits gather in pin_ until the length is reached and AppLockController
 * verifies them, while a biometric prompt can unlock on its own path. The forgotten-PIN path first
 * pushes unsent changes to word the question, then signs out and disables the lock. The waiting
 * parts are coroutines that nobody awaits, so they hold a QPointer and check it before touching
 * members again. busy_ marks a running sign-out and shuts out the other input.
 */
#include "lock_screen_model.h"

#include "app_context.h"
#include "security/app_lock.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "utils/digits.h"
#include "utils/formats.h"
#include "utils/haptics.h"
#include "utils/localization.h"

#include <QPointer>

LockScreenModel::LockScreenModel(QObject* parent) : LockScreenModel(app().appLock(), parent) {}

LockScreenModel::LockScreenModel(AppLockController& lock, QObject* parent)
    : QObject(parent), lock_(lock) {}

void LockScreenModel::start() {
    if (lock_.biometrics()) probeAndPrompt();
}

QCoro::Task<void> LockScreenModel::probeAndPrompt() {
    QPointer<LockScreenModel> self(this);
    const bool available = co_await lock_.biometricsAvailable();
    if (!self) co_return;
    available_ = available;
    emit changed();
    if (available) co_await prompt();
}

void LockScreenModel::pressDigit(int digit) {
    if (busy_ || digit < 0 || digit > 9 || pin_.size() >= kPinLength) return;
    Haptics::tick();
    pin_ += QChar(u'0' + digit);
    wrong_ = false;
    // The last digit verifies at once. pin_ is emptied before the result is looked at, so after a
    // wrong 1-2-3-4 the next digit starts a new attempt at length 1.
    if (pin_.size() == kPinLength) {
        const bool ok = lock_.verifyPin(pin_);
        pin_.clear();
        if (ok) {
            Haptics::success();
            emit changed();
            // Unlocking comes last, and no member is used after it, in case the screen goes away
            // with the lock.
            lock_.unlock();
            return;
        }
        Haptics::tick();
        wrong_ = true;
    }
    emit changed();
}

bool LockScreenModel::pressKey(const QString& text) {
    if (text.size() != 1) return false;
    const int digit = Digits::valueOf(text.at(0));
    if (digit < 0) return false;
    pressDigit(digit);
    // True says that the key was a digit, even if pressDigit() dropped it because the pad was
    // busy.
    return true;
}

void LockScreenModel::backspace() {
    if (busy_ || pin_.isEmpty()) return;
    pin_.chop(1);
    emit changed();
}

void LockScreenModel::biometric() {
    if (busy_ || prompting_) return;
    prompt();
}

QCoro::Task<void> LockScreenModel::prompt() {
    // Checked here as well as in biometric(), because probeAndPrompt() comes straight to this
    // method.
    if (prompting_) co_return;
    QPointer<LockScreenModel> self(this);
    prompting_ = true;
    emit changed();
    const bool ok = co_await lock_.authenticate(tr_(QStringLiteral("security.biometric_reason")));
    if (!self) co_return;
    prompting_ = false;
    emit changed();
    // A sign-out may have begun while the prompt was open; a late "yes" must not unlock over it.
    if (ok && !busy_) {
        Haptics::success();
        lock_.unlock();
    }
}

QString LockScreenModel::forgetQuestion(int unsent) {
    const QString question = tr_(QStringLiteral("security.forgot_confirm"));
    if (unsent <= 0) return question;
    const QString count = Formats::faDigitsIfFa(QString::number(unsent));
    return question + QStringLiteral("\n\n") +
           tr_(QStringLiteral("settings.logout_pending"), {{QStringLiteral("count"), count}});
}

void LockScreenModel::prepareForget() {
    if (busy_ || preparing_) return;
    askForget();
}

QCoro::Task<void> LockScreenModel::askForget() {
    preparing_ = true;
    QPointer<LockScreenModel> self(this);
    int unsent = 0;
    // Without a running context nothing is pushed and the count stays 0, which leaves the plain
    // question.
    if (AppContext::instance()) unsent = co_await app().sync().pushBeforeSignOut();
    if (!self) co_return;
    preparing_ = false;
    emit forgetAsked(forgetQuestion(unsent));
}

void LockScreenModel::forgetPin() {
    if (busy_) return;
    signOut();
}

QCoro::Task<void> LockScreenModel::signOut() {
    busy_ = true;
    pin_.clear();
    emit changed();
    // Sign-out first: removing the lock first would uncover the signed-in screens, data and
    // all, for as long as the server takes to answer.
    QPointer<LockScreenModel> self(this);
    // The lock needs a pointer of its own because lock_ cannot be reached once the model is gone.
    QPointer<AppLockController> lock(&lock_);
    try {
        co_await app().session().logout(true);
    } catch (const std::exception&) {
        // The data may still be there: stay locked and let the user try again.
        if (self) {
            busy_ = false;
            emit changed();
        }
        co_return;
    }
    // Done even if the pad has gone meanwhile, as the sign-out has succeeded. busy_ stays set, so
    // a pad still showing takes no more input.
    if (lock) lock->disable();
}
