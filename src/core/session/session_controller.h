#pragma once

#include "session/payment_info.h"
#include "session/session_state.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

class ApiClient;
class ApiException;

// A profile edit: only the members given are sent. The four payment members are cleared on the
// server by an empty text (sent as null); the others send an empty text as it is.
struct ProfileUpdate {
    std::optional<QString> firstName, lastName, mobile, jobTitle, locale;
    std::optional<QString> bankHolderName, bankName, bankCardNumber, bankSheba;

    nlohmann::ordered_json body() const;
};

// The one awaited step of sign-out, so a function rather than a signal; unset skips it.
struct SessionHooks {
    std::function<QCoro::Task<void>()> remoteSignOut;
    // Writes the unsent records to a file of their own before a forced sign-out clears them;
    // unset: LocalStore::keepUnsentAside. Throws when the file cannot be written.
    std::function<QString()> keepUnsentAside;
};

// Whether a user is signed in and who, restored from the settings at start.
class SessionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool authenticated READ isAuthenticated NOTIFY stateChanged)
    Q_PROPERTY(QString fullName READ fullName NOTIFY stateChanged)

public:
    explicit SessionController(QObject* parent = nullptr);

    static SessionState restore();

    const SessionState& state() const { return state_; }
    AuthStage stage() const { return state_.stage; }
    bool isAuthenticated() const { return state_.stage == AuthStage::Authenticated; }
    QString fullName() const { return state_.user ? state_.user->fullName() : QString(); }
    int sessionEpoch() const { return epoch_; }
    PaymentInfo paymentInfo() const { return PaymentInfo::fromProfile(state_.user); }

    SessionHooks& hooks() { return hooks_; }

    // Throws when the result has no map under "user".
    QCoro::Task<void> storeAuth(nlohmann::ordered_json result);
    QCoro::Task<void> logout(bool remote = true);

    // The sign-in requests. Those whose answer is an auth result store it (storeAuth).
    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> loginVerify(QString code, QString email, QString password);
    QCoro::Task<void> registerAccount(QString email, QString firstName, QString lastName, QString locale,
                                      QString mobile, QString password);
    QCoro::Task<void> verify(QString code, QString email);
    QCoro::Task<void> resend(QString email);
    QCoro::Task<void> forgot(QString email);
    QCoro::Task<void> resetPassword(QString code, QString email, QString password);
    // Swallows server failures after handing them to handleApiFailure.
    QCoro::Task<void> refreshProfile();
    // A 401, or a 403 "account_disabled", while signed in ends the session; true when it did.
    QCoro::Task<bool> handleApiFailure(const ApiException& error);
    void setApiClient(ApiClient* client) { api_ = client; }

    // The account's own requests. A failure goes through handleApiFailure first (a 401 ends the
    // session) and then reaches the caller unchanged.
    QCoro::Task<void> updateProfile(ProfileUpdate update);
    QCoro::Task<void> setTwoFactor(bool enabled, QString password);
    QCoro::Task<void> changePassword(QString currentPassword, QString newPassword);
    // On success the local sign-out follows (no remote one: the account is gone).
    QCoro::Task<void> deleteAccount(QString password);
    void replaceUser(const UserProfile& user);  // after a profile change; stage kept

signals:
    void stateChanged(AuthStage previous);
    void leftAuthenticated();
    // Entering the signed-in stage from outside it: the lists are read again.
    void signedIn();
    // Sign-out emptied the store; the stage is still the old one. The wiring connects, in this
    // order: the API cache, the timer, the lists' reload, the sync state.
    void storeCleared();
    // A server-side sign-out (403 "account_disabled"), after the local sign-out.
    void accountDisabled(const QString& reason);
    // A forced sign-out could not keep the unsent records aside, so it kept the whole store and
    // the session instead; the next refusal by the server tries again.
    void unsentNotKept(const QString& error);

private:
    void setState(SessionState next);
    QCoro::Task<void> postAuthResult(QString path, nlohmann::ordered_json payload);
    QCoro::Task<void> postIgnored(QString path, nlohmann::ordered_json payload);
    void storeUser(const nlohmann::ordered_json& answer);

    SessionState state_;
    int epoch_ = 0;
    SessionHooks hooks_;
    ApiClient* api_ = nullptr;
};

// Why the server signed the account out: absent, empty (no reason given) or the reason.
class SessionNoticeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasNotice READ hasNotice NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    using QObject::QObject;

    const std::optional<QString>& notice() const { return notice_; }
    bool hasNotice() const { return notice_.has_value(); }
    QString text() const { return notice_.value_or(QString()); }
    void set(const QString& reason);
    Q_INVOKABLE void clear();

signals:
    void changed();

private:
    std::optional<QString> notice_;
};
