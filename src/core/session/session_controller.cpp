#include "session/session_controller.h"

#include "api/api_client.h"
#include "db/local_store.h"
#include "db/store_error.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSession, "zelvant.session")

using Json = nlohmann::ordered_json;

// The state is restored without a signal, since nobody can be connected yet; users of the
// controller must read the state once themselves.
SessionController::SessionController(QObject* parent) : QObject(parent), state_(restore()) {}

SessionState SessionController::restore() {
    const auto token = LocalStore::getSetting(QStringLiteral("token"));
    const auto user = LocalStore::getSetting(QStringLiteral("user"));
    // Half a session is none: token and profile must both be there.
    if (!token || !user) return SessionState::signedOut();
    const std::string text = user->toStdString();
    // With exceptions off, broken JSON yields a discarded value, which is no object either, so the
    // check below covers both broken text and JSON of another type.
    Json map = Json::parse(text, nullptr, false);
    if (!map.is_object()) {
        // A profile we cannot read is no session; signing in again writes a good one.
        qCWarning(lcSession) << "stored profile is unreadable; starting signed out";
        return SessionState::signedOut();
    }
    return {AuthStage::Authenticated, UserProfile::fromMap(map)};
}

QCoro::Task<void> SessionController::storeAuth(Json result) {
    if (auto it = result.find("token"); it != result.end() && it->is_string())
        LocalStore::setSetting(QStringLiteral("token"), QString::fromStdString(it->get<std::string>()));
    auto user = result.find("user");
    if (user == result.end() || !user->is_object())
        throw StoreError(StoreError::Kind::Decode, QStringLiteral("The answer holds no user."));
    const UserProfile profile = UserProfile::fromMap(*user);
    LocalStore::setSetting(QStringLiteral("user"), QString::fromStdString(profile.toMap().dump()));
    const AuthStage before = state_.stage;
    // Durable before any record of the new account can be: a power cut must not leave its
    // records in a store that looks signed out (the next account would push them).
    if (before != AuthStage::Authenticated) LocalStore::syncAll();
    setState({AuthStage::Authenticated, profile});
    if (before != AuthStage::Authenticated) emit signedIn();
    co_return;
}

QCoro::Task<void> SessionController::logout(bool remote) {
    // Signed out by the server (or after the account's deletion) nothing could be pushed first
    // and nobody was asked: what is unsent is kept aside rather than wiped. When that file
    // cannot be written nothing ends: the store and the session stay, so the records are
    // neither lost nor handed to the next account.
    if (!remote) {
        try {
            if (hooks_.keepUnsentAside)
                hooks_.keepUnsentAside();
            else
                LocalStore::keepUnsentAside();
        } catch (const std::exception& e) {
            qCWarning(lcSession) << "could not keep the unsent records aside; store kept:"
                                 << e.what();
            emit unsentNotKept(QString::fromUtf8(e.what()));
            co_return;
        }
    }
    ++epoch_;
    if (remote && hooks_.remoteSignOut) {
        QPointer<SessionController> self(this);
        try {
            co_await hooks_.remoteSignOut();
        } catch (const std::exception& e) {
            qCInfo(lcSession) << "remote sign-out failed, signing out locally:" << e.what();
        }
        if (!self) co_return;
    }
    // Token, profile, cursor and last-sync time go with the records, in an order no power cut
    // tears.
    LocalStore::clearAccountData();
    emit storeCleared();
    setState(SessionState::signedOut());
}

void SessionController::replaceUser(const UserProfile& user) { setState(state_.copyWith(user)); }

void SessionController::setState(SessionState next) {
    const AuthStage previous = state_.stage;
    state_ = std::move(next);
    // Receivers get the old stage as the argument and read the new one from the controller.
    emit stateChanged(previous);
    // Fires only on the way out of a session; replacing the profile of a signed-in user emits
    // stateChanged alone.
    if (previous == AuthStage::Authenticated && state_.stage != AuthStage::Authenticated) emit leftAuthenticated();
}

void SessionNoticeController::set(const QString& reason) {
    // A reason of blanks becomes an empty notice, which still counts as set: the account is
    // disabled, but no reason was given.
    notice_ = reason.trimmed();
    emit changed();
}

void SessionNoticeController::clear() {
    // Clearing twice emits changed only once.
    if (!notice_) return;
    notice_.reset();
    emit changed();
}

namespace {
Json body(std::initializer_list<std::pair<const char*, QString>> members) {
    Json out = Json::object();
    for (const auto& [key, value] : members) out[key] = value.toStdString();
    return out;
}

QString disabledReason(const ApiException& e) {
    // Missing data or a reason that is not a string gives an empty text, so the notice can still
    // be shown without it.
    if (!e.data() || !e.data()->is_object()) return {};
    auto it = e.data()->find("reason");
    if (it == e.data()->end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>()).trimmed();
}
}  // namespace

// An injected client wins; otherwise the provider is asked anew on each call.
static ApiClient& api(ApiClient* injected) { return injected ? *injected : apiClientProvider(); }

// The wrappers build their bodies outside any coroutine (GCC 12 miscompiles braced lists there).
// Answers can outlive the controller that asked (it goes with the application context), so every
// resumption checks that it is still there.
QCoro::Task<void> SessionController::postAuthResult(QString path, Json payload) {
    QPointer<SessionController> self(this);
    // Errors are not caught here, so they reach the form that awaits the request.
    Json answer = co_await api(api_).post(path, std::move(payload));
    if (!self) co_return;
    co_await storeAuth(std::move(answer));
}

QCoro::Task<void> SessionController::postIgnored(QString path, Json payload) {
    // For requests that start no session: the answer is dropped, but a failure still throws. No
    // member is touched after the wait, so no guard is needed.
    co_await api(api_).post(path, std::move(payload));
}

QCoro::Task<void> SessionController::login(QString email, QString password) {
    // Path and body are passed by value into the coroutine, so they outlive this plain function,
    // which returns at once.
    return postAuthResult(QStringLiteral("auth/login"), body({{"email", email}, {"password", password}}));
}

QCoro::Task<void> SessionController::loginVerify(QString code, QString email, QString password) {
    // Email and password are sent again along with the code, so the caller has to keep them until
    // this step.
    return postAuthResult(QStringLiteral("auth/login/verify"),
                          body({{"email", email}, {"password", password}, {"code", code}}));
}

QCoro::Task<void> SessionController::registerAccount(QString email, QString firstName, QString lastName,
                                                     QString locale, QString mobile, QString password) {
    // Registering signs nobody in; verify() is the request that takes the code and stores a
    // session.
    return postIgnored(QStringLiteral("auth/register"),
                       body({{"first_name", firstName}, {"last_name", lastName}, {"mobile", mobile},
                             {"email", email}, {"password", password}, {"locale", locale}}));
}

QCoro::Task<void> SessionController::verify(QString code, QString email) {
    return postAuthResult(QStringLiteral("auth/verify"), body({{"email", email}, {"code", code}}));
}

QCoro::Task<void> SessionController::resend(QString email) {
    return postIgnored(QStringLiteral("auth/resend"), body({{"email", email}}));
}

QCoro::Task<void> SessionController::forgot(QString email) {
    return postIgnored(QStringLiteral("auth/forgot"), body({{"email", email}}));
}

QCoro::Task<void> SessionController::resetPassword(QString code, QString email, QString password) {
    return postAuthResult(QStringLiteral("auth/reset"), body({{"email", email}, {"code", code}, {"password", password}}));
}

QCoro::Task<void> SessionController::refreshProfile() {
    QPointer<SessionController> self(this);
    // Compared after the wait. The stage alone would not do: after a sign-out and a new sign-in it
    // is Authenticated again, but the epoch has moved on.
    const int epoch = epoch_;
    // The failure is carried out of the handler because co_await is not allowed inside a catch
    // block.
    std::optional<ApiException> failure;
    std::optional<Json> answer;
    try {
        answer = co_await api(api_).get(QStringLiteral("me"));
    } catch (const ApiException& e) {
        failure = e;
    }
    // A profile asked for by a session that has since ended must not sign anybody back in.
    if (!self || !isAuthenticated() || epoch_ != epoch) co_return;
    if (failure) {
        // The result is ignored: a failure that does not end the session, such as a 500, leaves
        // the known profile in place and is not reported to the caller.
        co_await handleApiFailure(*failure);
        co_return;
    }
    co_await storeAuth(std::move(*answer));
}

QCoro::Task<bool> SessionController::handleApiFailure(const ApiException& error) {
    if (!isAuthenticated()) co_return false;
    // True only when the session ended: a sign-out that kept the store leaves it running.
    if (error.statusCode() == 401) {
        co_await logout(false);
        co_return !isAuthenticated();
    }
    if (error.statusCode() == 403 && error.message() == QLatin1String("account_disabled")) {
        const QString reason = disabledReason(error);
        QPointer<SessionController> self(this);
        co_await logout(false);
        if (!self || isAuthenticated()) co_return false;
        emit accountDisabled(reason);
        co_return true;
    }
    co_return false;
}

// ---- the account's own requests ------------------------------------------------------------

Json ProfileUpdate::body() const {
    // Fields without a value are left out of the body, which keeps "not changed" apart from
    // "emptied".
    Json out = Json::object();
    const auto plain = [&](const char* key, const std::optional<QString>& value) {
        if (value) out[key] = value->toStdString();
    };
    // An empty payment member clears the value on the server, which takes null for that.
    const auto clearable = [&](const char* key, const std::optional<QString>& value) {
        if (!value) return;
        if (value->isEmpty())
            out[key] = nullptr;
        else
            out[key] = value->toStdString();
    };
    // These are sent as they are, so an empty text goes out as "" and not as null.
    plain("first_name", firstName);
    plain("last_name", lastName);
    plain("mobile", mobile);
    plain("job_title", jobTitle);
    plain("locale", locale);
    clearable("bank_holder_name", bankHolderName);
    clearable("bank_name", bankName);
    clearable("bank_card_number", bankCardNumber);
    clearable("bank_sheba", bankSheba);
    return out;
}

// Counterpart of storeAuth for account requests: it touches neither token nor stage signals such
// as signedIn, and throws before saving anything if the answer holds no user.
void SessionController::storeUser(const Json& answer) {
    auto user = answer.find("user");
    if (user == answer.end() || !user->is_object())
        throw StoreError(StoreError::Kind::Decode, QStringLiteral("The answer holds no user."));
    const UserProfile profile = UserProfile::fromMap(*user);
    LocalStore::setSetting(QStringLiteral("user"), QString::fromStdString(profile.toMap().dump()));
    replaceUser(profile);
}

namespace {
// The answer of a request made by a session that has since ended belongs to nobody.
struct SessionMark {
    SessionMark(SessionController* session, int epochNow) : self(session), epoch(epochNow) {}
    QPointer<SessionController> self;
    int epoch;
    // The pointer is tested first, since the other two conditions read through it.
    bool stillCurrent() const { return self && self->isAuthenticated() && self->sessionEpoch() == epoch; }
};
}  // namespace

// Each request is written out in full: a coroutine that hands a request on to another
// coroutine through a std::function parameter is destroyed twice by GCC 12.
QCoro::Task<void> SessionController::updateProfile(ProfileUpdate update) {
    // Taken before the first suspension, while the controller is certain to exist and the epoch is
    // that of the asking session.
    const SessionMark mark(this, epoch_);
    // Fetched before the wait, so sending does not go through the controller again.
    ApiClient* client = &api(api_);
    Json payload = update.body();
    std::optional<ApiException> failure;
    Json answer;
    try {
        answer = co_await client->put(std::move(payload));
    } catch (const ApiException& e) {
        failure = e;
    }
    if (failure) {
        // Handled first, so a 401 has already signed the user out when the form sees the error.
        // With the controller gone, only the throw below remains.
        if (mark.self) co_await handleApiFailure(*failure);
        throw *failure;
    }
    // An outdated answer is dropped silently, and the task still ends normally.
    if (mark.stillCurrent()) storeUser(answer);
}

QCoro::Task<void> SessionController::setTwoFactor(bool enabled, QString password) {
    const SessionMark mark(this, epoch_);
    ApiClient* client = &api(api_);
    Json payload = Json::object();
    payload["enabled"] = enabled;
    payload["password"] = password.toStdString();
    std::optional<ApiException> failure;
    Json answer;
    try {
        // The answer carries the user again, so the changed setting reaches the stored profile
        // through storeUser.
        answer = co_await client->post(QStringLiteral("me/two-factor"), std::move(payload));
    } catch (const ApiException& e) {
        failure = e;
    }
    if (failure) {
        if (mark.self) co_await handleApiFailure(*failure);
        throw *failure;
    }
    if (mark.stillCurrent()) storeUser(answer);
}

QCoro::Task<void> SessionController::changePassword(QString currentPassword, QString newPassword) {
    const SessionMark mark(this, epoch_);
    ApiClient* client = &api(api_);
    Json payload = Json::object();
    payload["current_password"] = currentPassword.toStdString();
    payload["password"] = newPassword.toStdString();
    std::optional<ApiException> failure;
    try {
        // The answer is not used: token, profile and state stay as they are after a successful
        // change.
        co_await client->post(QStringLiteral("me/password"), std::move(payload));
    } catch (const ApiException& e) {
        failure = e;
    }
    if (failure) {
        if (mark.self) co_await handleApiFailure(*failure);
        throw *failure;
    }
}

QCoro::Task<void> SessionController::deleteAccount(QString password) {
    const SessionMark mark(this, epoch_);
    ApiClient* client = &api(api_);
    Json payload = Json::object();
    payload["password"] = password.toStdString();
    std::optional<ApiException> failure;
    try {
        co_await client->del(QStringLiteral("me"), std::move(payload));
    } catch (const ApiException& e) {
        failure = e;
    }
    if (failure) {
        if (mark.self) co_await handleApiFailure(*failure);
        throw *failure;
    }
    // The account no longer exists on the server, so there is nothing to sign out of remotely. A
    // session started in the meantime is left alone.
    if (mark.stillCurrent()) co_await logout(false);
}
