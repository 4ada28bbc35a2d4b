/*
 * Drives the account requests (sign-in, registration, codes, password reset) for the screens and
 * reports the outcome through signals and one error text. An entry method checks its input where
 * needed and hands a request with its callbacks to run(), which refuses it while another is under
 * way or the same operation is still throttled. runTask() then awaits the request and either calls
 * the success callback, lets the failure callback claim the exception, or shows a message. The
 * countdown in wait_ is shared between the throttle check and the error text, which it rewrites on
 * each tick while waitBanner_ is set.
 */
#include "auth_flow.h"

#include "api/api_exception.h"
#include "app_context.h"
#include "session/auth_errors.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "utils/digits.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QPointer>

namespace {
// The form checks return an empty key for valid input, so it must stay an empty text here instead
// of being looked up.
QString translated(const QString& key) {
    return key.isEmpty() ? QString() : Localization::instance().t(key);
}

// Null when the exception is not an API error. The pointer refers to the caller's exception and is
// good only as long as that lives.
const ApiException* apiError(const std::exception& e) {
    return dynamic_cast<const ApiException*>(&e);
}

bool hasMessage(const std::exception& e, const char* message) {
    const ApiException* api = apiError(e);
    return api && api->message() == QLatin1String(message);
}

// The reason is optional in the reply: a missing body, a body that is not an object, or a reason
// that is not a string all give an empty text, and the account still counts as disabled.
QString disabledReason(const ApiException& e) {
    if (!e.data() || !e.data()->is_object()) return {};
    auto it = e.data()->find("reason");
    if (it == e.data()->end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>()).trimmed();
}
// A sign-in's first sync starts with the sign-in itself, not with the screen, which the root
// may already have replaced by the home shell. Started, not awaited.
QCoro::Task<void> thenSync(QCoro::Task<void> signIn) {
    // A failed sign-in throws here and skips the sync, and the exception travels on to runTask().
    co_await std::move(signIn);
    if (AppContext::instance()) app().sync().sync();
}
}  // namespace

AuthFlow::AuthFlow(QObject* parent) : QObject(parent), wait_(this) {
    wait_.setObjectName(QStringLiteral("waitCountdown"));
    connect(&wait_, &ResendCountdown::remainingChanged, this, &AuthFlow::waitTicked);
    wait_.finish();
}

// For texts that are not the countdown. Clearing waitBanner_ first keeps the next tick from
// overwriting the new message with the remaining seconds.
void AuthFlow::setError(const QString& text) {
    waitBanner_ = false;
    showError(text);
}

// Changes the text without touching waitBanner_, which is why the countdown uses it directly. An
// unchanged text emits nothing.
void AuthFlow::showError(const QString& text) {
    if (error_ == text) return;
    error_ = text;
    emit errorChanged();
}

// A running request blocks every operation, a countdown just the one that was throttled: after
// "resend" is told to wait, "verify" can still go out. The names are compared as text, so each
// entry method has to keep its own.
bool AuthFlow::mayRun(const QString& operation) const {
    return !busy_ && (wait_.remaining() <= 0 || operation != throttledOperation_);
}

void AuthFlow::waitTicked() {
    // Sent on each tick, even when another message has replaced the banner, because the wait
    // itself goes on.
    emit waitChanged();
    if (!waitBanner_) return;
    if (wait_.remaining() <= 0) {
        waitBanner_ = false;
        showError({});
        return;
    }
    showError(resendLabel(wait_.remaining()));
}

void AuthFlow::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busyChanged();
}

void AuthFlow::signedInNow() {
    emit signedIn();
}

void AuthFlow::run(const QString& operation, std::function<QCoro::Task<void>()> request,
                   std::function<void()> onSuccess,
                   std::function<bool(const std::exception&)> onFailure) {
    // A refused call ends silently: no signal, no error text, neither callback.
    if (!mayRun(operation)) return;
    // The returned task is not kept. A QCoro task starts at once and runs on after its handle is
    // gone, so runTask() has to deal with every exception itself.
    runTask(operation, std::move(request), std::move(onSuccess), std::move(onFailure));
}

// The parameters are taken by value so that they live in the coroutine's frame; references would
// dangle once run() has returned at the first suspension.
QCoro::Task<void> AuthFlow::runTask(QString operation, std::function<QCoro::Task<void>()> request,
                                    std::function<void()> onSuccess,
                                    std::function<bool(const std::exception&)> onFailure) {
    // The flow may be destroyed while the request is pending, and a plain this would not reveal
    // it.
    QPointer<AuthFlow> self(this);
    setBusy(true);
    setError({});
    emit started(operation);
    std::exception_ptr failure;
    try {
        co_await request();
    } catch (...) {
        // Kept rather than handled on the spot, so that the check of self comes before either
        // outcome touches a member.
        failure = std::current_exception();
    }
    if (!self) co_return;  // the screen has gone; nothing left to update
    // Cleared before the callbacks and signals below, so that a handler can start the next
    // operation right away; mayRun() would refuse it otherwise.
    setBusy(false);
    if (!failure) {
        onSuccess();
        co_return;
    }
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // True means the callback has dealt with the failure as a next step of the flow: no error
        // text appears and failed() is not emitted.
        if (onFailure && onFailure(e)) co_return;
        if (authErrorKey(e) == QLatin1String("auth.resend_wait")) {
            const int seconds = authWaitSeconds(e);
            // Remembers which operation must wait. With 30 seconds for "resend", mayRun() refuses
            // another "resend" until the countdown reaches 0, while the banner counts down with
            // it.
            throttledOperation_ = operation;
            wait_.startFor(seconds);
            waitBanner_ = true;
            // Not setError(), which would clear the waitBanner_ just set and leave the text
            // standing still.
            showError(resendLabel(wait_.remaining()));
            emit throttled(operation, seconds);
        } else {
            setError(authErrorMessage(e));
        }
    } catch (...) {
        // Reached by a thrown object that does not derive from std::exception, about which nothing
        // more can be told.
        setError(translated(QStringLiteral("common.error_network")));
    }
    // Follows throttled() as well, so a listener to both hears of a throttled request twice.
    emit failed(operation);
}

void AuthFlow::login(const QString& email, const QString& password) {
    // run() checks this again, but too late: the session notice would already have been cleared by
    // a second attempt during a running request.
    if (busy_) return;
    if (AppContext::instance()) app().sessionNotice().clear();
    const QString trimmed = email.trimmed();
    run(
        QStringLiteral("login"),
        [=] { return thenSync(app().session().login(trimmed, password)); },
        [this] { signedInNow(); },
        [this, trimmed, password](const std::exception& e) {
            // These two replies lead to another screen rather than to an error. The password goes
            // along with two_factor_required because loginVerify() and resendTwoFactor() have to
            // send it again.
            if (hasMessage(e, "email_not_verified")) {
                emit needsVerification(trimmed);
                return true;
            }
            if (hasMessage(e, "two_factor_required")) {
                emit needsTwoFactor(trimmed, password);
                return true;
            }
            const ApiException* api = apiError(e);
            if (api && api->statusCode() == 403 &&
                api->message() == QLatin1String("account_disabled")) {
                // A disabled account is told through the session notice and not through the error
                // text; an empty reason is passed on too.
                app().sessionNotice().set(disabledReason(*api));
                return true;
            }
            return false;
        });
}

void AuthFlow::loginVerify(const QString& code, const QString& email, const QString& password) {
    // Checked ahead of the code, so that a second submit cannot put a validation error on the
    // screen while a request is running.
    if (busy_) return;
    if (const QString key = AuthForms::codeError(code); !key.isEmpty())
        return setError(translated(key));
    run(
        QStringLiteral("loginVerify"),
        [=] { return thenSync(app().session().loginVerify(code, email, password)); },
        [this] { signedInNow(); });
}

// Asks for a new code by repeating the sign-in with the same credentials. The two_factor_required
// reply is therefore the expected result; should the server accept the sign-in outright, the user
// is simply signed in.
void AuthFlow::resendTwoFactor(const QString& email, const QString& password) {
    run(
        QStringLiteral("resendTwoFactor"),
        [=] { return thenSync(app().session().login(email, password)); },
        [this] { signedInNow(); },
        [this](const std::exception& e) {
            if (!hasMessage(e, "two_factor_required")) return false;
            emit codeSent();  // a new code is on its way
            return true;
        });
}

void AuthFlow::registerAccount(const QString& email, const QString& firstName,
                               const QString& lastName, const QString& mobile,
                               const QString& password) {
    const QString trimmed = email.trimmed();
    // The current interface language is read now and sent with the registration as the account's
    // locale.
    const QString locale = Localization::instance().language();
    const QString first = firstName.trimmed(), last = lastName.trimmed(),
                  phone = normalizeMobile(mobile);
    run(
        QStringLiteral("register"),
        [=] {
            return app().session().registerAccount(trimmed, first, last, locale, phone, password);
        },
        [this, trimmed] { emit registered(trimmed); });
}

void AuthFlow::verify(const QString& code, const QString& email) {
    if (busy_) return;
    if (const QString key = AuthForms::codeError(code); !key.isEmpty())
        return setError(translated(key));
    run(
        QStringLiteral("verify"), [=] { return thenSync(app().session().verify(code, email)); },
        [this] { signedInNow(); });
}

void AuthFlow::resend(const QString& email) {
    run(
        QStringLiteral("resend"), [=] { return app().session().resend(email); },
        [this] { emit codeSent(); });
}

void AuthFlow::forgot(const QString& email) {
    if (busy_) return;
    if (const QString key = AuthForms::emailError(email); !key.isEmpty())
        return setError(translated(key));
    // The request gets the trimmed address, as in login() and registerAccount().
    const QString trimmed = email.trimmed();
    run(
        QStringLiteral("forgot"), [=] { return app().session().forgot(trimmed); },
        [this] { emit codeSent(); });
}

void AuthFlow::resetPassword(const QString& code, const QString& email, const QString& password) {
    if (busy_) return;
    // The code is checked before the password and the first problem wins, so one message is shown
    // at a time.
    QString key = AuthForms::resetCodeError(code);
    if (key.isEmpty()) key = AuthForms::newPasswordError(password);
    if (!key.isEmpty()) return setError(translated(key));
    // Code and address lose surrounding spaces; the password is sent exactly as typed, since
    // spaces may belong to it.
    const QString trimmedCode = code.trimmed(), trimmedEmail = email.trimmed();
    // No sync here: the home shell starts one when it opens.
    run(
        QStringLiteral("reset"),
        [=] { return app().session().resetPassword(trimmedCode, trimmedEmail, password); },
        [this] { emit passwordReset(); });
}

// This and the checks below serve the form fields: they return the translated message, or an empty
// text when there is nothing to report, and leave the flow's own error text alone.
QString AuthFlow::emailError(const QString& email) const {
    return translated(AuthForms::emailError(email));
}
QString AuthFlow::requiredError(const QString& text) const {
    return translated(AuthForms::requiredError(text));
}
QString AuthFlow::loginPasswordError(const QString& password) const {
    return translated(AuthForms::loginPasswordError(password));
}
QString AuthFlow::newPasswordError(const QString& password) const {
    return translated(AuthForms::newPasswordError(password));
}
QString AuthFlow::confirmError(const QString& password, const QString& confirm) const {
    return translated(AuthForms::confirmError(password, confirm));
}
QString AuthFlow::mobileError(const QString& mobile) const {
    return translated(AuthForms::mobileError(mobile));
}

QString AuthFlow::noticeText(bool hasNotice, const QString& notice) const {
    // The flag keeps "no notice" apart from a notice with an empty reason, which disabledReason()
    // can produce.
    return AuthForms::noticeText(hasNotice ? std::optional<QString>(notice) : std::nullopt);
}

QString AuthFlow::resendLabel(int remaining) const {
    const Localization& l10n = Localization::instance();
    // Below 1 the wait is over and the plain resend label returns. With 42 left the text carries
    // 42, in Persian digits when the language is fa; the error banner shows this same text.
    if (remaining < 1) return l10n.t(QStringLiteral("auth.resend_code"));
    return l10n.t(QStringLiteral("auth.resend_wait"),
                  {{QStringLiteral("seconds"), Formats::faDigitsIfFa(QString::number(remaining))}});
}
