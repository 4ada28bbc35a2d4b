#pragma once

#include "session/auth_forms.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <functional>

// One sign-in screen's requests: runs the session operation, keeps the busy flag and the banner
// text, and reports how it ended through a signal the screen turns into navigation. A flow
// belongs to its screen; answers that arrive after the screen has gone are dropped.
// A "too many requests" answer starts a countdown of the server's window: the banner counts it
// down each second and clears at 0, and the refused request is not sent again before then.
class AuthFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(int waitRemaining READ waitRemaining NOTIFY waitChanged)

public:
    explicit AuthFlow(QObject* parent = nullptr);

    bool busy() const { return busy_; }
    QString error() const { return error_; }
    void setError(const QString& text);
    int waitRemaining() const { return wait_.remaining(); }
    // Whether `operation` may be sent now (not while the server's window for it lasts).
    Q_INVOKABLE bool mayRun(const QString& operation) const;
    ResendCountdown& waitCountdown() { return wait_; }

    // The requests. Each starts only when no other request of this flow runs.
    Q_INVOKABLE void login(const QString& email, const QString& password);
    Q_INVOKABLE void loginVerify(const QString& code, const QString& email,
                                 const QString& password);
    Q_INVOKABLE void resendTwoFactor(const QString& email, const QString& password);
    Q_INVOKABLE void registerAccount(const QString& email, const QString& firstName,
                                     const QString& lastName, const QString& mobile,
                                     const QString& password);
    Q_INVOKABLE void verify(const QString& code, const QString& email);
    Q_INVOKABLE void resend(const QString& email);
    Q_INVOKABLE void forgot(const QString& email);
    Q_INVOKABLE void resetPassword(const QString& code, const QString& email,
                                   const QString& password);

    // The field rules, as translated texts ("" when the value is acceptable).
    Q_INVOKABLE QString emailError(const QString& email) const;
    Q_INVOKABLE QString requiredError(const QString& text) const;
    Q_INVOKABLE QString loginPasswordError(const QString& password) const;
    Q_INVOKABLE QString newPasswordError(const QString& password) const;
    Q_INVOKABLE QString confirmError(const QString& password, const QString& confirm) const;
    Q_INVOKABLE QString mobileError(const QString& mobile) const;
    Q_INVOKABLE QString codeDigits(const QString& text) const {
        return AuthForms::codeDigits(text);
    }
    Q_INVOKABLE QString noticeText(bool hasNotice, const QString& notice) const;
    Q_INVOKABLE QString resendLabel(int remaining) const;

signals:
    void busyChanged();
    void errorChanged();
    void waitChanged();
    // The server refused `operation` for `seconds`.
    void throttled(const QString& operation, int seconds);
    void started(const QString& operation);  // a request went out
    void signedIn();                         // the session is now signed in
    void needsVerification(const QString& email);
    void needsTwoFactor(const QString& email, const QString& password);
    void registered(const QString& email);
    void codeSent();  // verify resend, two-factor resend, forgot
    void passwordReset();
    void failed(const QString& operation);  // the banner now holds why

private:
    // Runs `request`; on success calls `onSuccess`, on failure `onFailure` (or the banner text).
    void run(const QString& operation, std::function<QCoro::Task<void>()> request,
             std::function<void()> onSuccess,
             std::function<bool(const std::exception&)> onFailure = {});
    QCoro::Task<void> runTask(QString operation, std::function<QCoro::Task<void>()> request,
                              std::function<void()> onSuccess,
                              std::function<bool(const std::exception&)> onFailure);
    void setBusy(bool busy);
    void signedInNow();

    void showError(const QString& text);
    void waitTicked();

    bool busy_ = false;
    QString error_;
    ResendCountdown wait_;
    QString throttledOperation_;
    bool waitBanner_ = false;  // the banner shows the countdown
};

struct ResendCountdownForeign {
    Q_GADGET
    QML_FOREIGN(ResendCountdown)
    QML_NAMED_ELEMENT(ResendCountdown)
};
