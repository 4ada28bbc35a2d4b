#pragma once

#include "session/payment_info.h"
#include "session/session_state.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

// What sign-out and sign-in reach in other parts of the program. Each is filled by the part
// that owns it; an unset hook is skipped.
struct SessionHooks {
    std::function<QCoro::Task<void>()> remoteSignOut;
    std::function<void()> clearApiCache;
    std::function<void()> discardTimer;
    std::function<void()> reloadAllRepos;
    std::function<void()> resetSync;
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
    void replaceUser(const UserProfile& user);  // after a profile change; stage kept

signals:
    void stateChanged(AuthStage previous);
    void leftAuthenticated();

private:
    void setState(SessionState next);

    SessionState state_;
    int epoch_ = 0;
    SessionHooks hooks_;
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
