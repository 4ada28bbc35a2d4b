/*
 * Sends the account requests of a profile sheet one at a time. A public method checks its fields
 * with ProfileRules and hands run() a function that starts the session call; runTask() awaits it
 * under the busy mark and turns an exception into a translated message. The deletion puts a push
 * in front and stops to ask when changes remain unsent.
 */
#include "account_action.h"

#include "app_context.h"
#include "session/auth_errors.h"
#include "session/profile_rules.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QPointer>

AccountAction::AccountAction(QObject* parent) : QObject(parent) {}

AccountAction::AccountAction(SessionController& session, QObject* parent)
    : QObject(parent), session_(&session) {}

// The pointer is null for an action created without a session; the running context's session is
// then looked up at each call.
SessionController& AccountAction::session() const { return session_ ? *session_ : app().session(); }

void AccountAction::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
}

// Takes a function rather than a started task, so a call refused for being busy has sent nothing.
void AccountAction::run(std::function<QCoro::Task<void>()> request) {
    if (busy_) return;
    runTask(std::move(request));
}

// The function is taken by value and lives in the coroutine's frame, which keeps the captured
// passwords alive until the request has ended.
QCoro::Task<void> AccountAction::runTask(std::function<QCoro::Task<void>()> request) {
    QPointer<AccountAction> self(this);
    setBusy(true);
    QString failure;
    bool didFail = false;
    try {
        co_await request();
    } catch (const std::exception& e) {
        // A flag of its own, so that a failure with an empty message is still reported as one.
        didFail = true;
        failure = authErrorMessage(e);
    }
    if (!self) co_return;
    // Cleared before the outcome is emitted, so a handler can start the next request right away.
    setBusy(false);
    if (didFail)
        emit failed(failure);
    else
        emit succeeded();
}

void AccountAction::changePassword(const QString& currentPassword, const QString& newPassword) {
    if (busy_) return;
    if (const QString key = ProfileRules::changePasswordError(currentPassword, newPassword); !key.isEmpty()) {
        emit refused(key);
        return;
    }
    SessionController* s = &session();
    run([s, currentPassword, newPassword] { return s->changePassword(currentPassword, newPassword); });
}

void AccountAction::setTwoFactor(bool enabled, const QString& password) {
    if (busy_) return;
    if (const QString key = ProfileRules::twoFactorError(password); !key.isEmpty()) {
        emit refused(key);
        return;
    }
    SessionController* s = &session();
    run([s, enabled, password] { return s->setTwoFactor(enabled, password); });
}

bool AccountAction::deleteAllowed(const QString& typedPhrase, const QString& password) const {
    return ProfileRules::deleteAllowed(typedPhrase, tr_(QStringLiteral("settings.delete_phrase")), password);
}

QString AccountAction::unsentQuestion(int unsent) {
    return tr_(QStringLiteral("settings.delete_pending"),
               {{QStringLiteral("count"), Formats::faDigitsIfFa(QString::number(unsent))}});
}

void AccountAction::deleteAccount(const QString& typedPhrase, const QString& password) {
    if (busy_ || !deleteAllowed(typedPhrase, password)) return;
    pushThenDelete(password);
}

// The password is copied because the caller's reference may be gone by the time the push has
// ended.
QCoro::Task<void> AccountAction::pushThenDelete(QString password) {
    QPointer<AccountAction> self(this);
    setBusy(true);
    int unsent = 0;
    if (pushFirst_)
        unsent = co_await pushFirst_();
    else if (AppContext::instance())
        unsent = co_await app().sync().pushBeforeSignOut();
    if (!self) co_return;
    // run() refuses while busy_ is set, so the mark has to be dropped before the deletion is
    // handed over; runTask() sets it again.
    setBusy(false);
    if (unsent > 0) {
        emit unsentAsked(unsentQuestion(unsent));
        co_return;
    }
    SessionController* s = &session();
    run([s, password] { return s->deleteAccount(password); });
}

// Skips the push, since this is the answer to the unsent question. The phrase and password are
// checked again because the call brings them anew.
void AccountAction::deleteAnyway(const QString& typedPhrase, const QString& password) {
    if (busy_ || !deleteAllowed(typedPhrase, password)) return;
    SessionController* s = &session();
    run([s, password] { return s->deleteAccount(password); });
}
