#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include <optional>

// The sign-in forms' field rules. Each returns the translation key of the field's error, or an
// empty text when the value is acceptable.
namespace AuthForms {
constexpr int kCodeLength = 6;
constexpr int kMinPasswordLength = 8;

QString emailError(const QString& email);             // needs an "@"
QString requiredError(const QString& text);           // trimmed text not empty
QString loginPasswordError(const QString& password);  // not empty, taken as typed
QString newPasswordError(const QString& password);    // at least 8 characters
QString confirmError(const QString& password, const QString& confirm);
QString mobileError(const QString& mobile);  // after normalizeMobile
// What a code field holds: digits of any of the three sets as Latin digits, at most six.
QString codeDigits(const QString& text);
QString codeError(const QString& code);       // exactly six Latin digits
QString resetCodeError(const QString& code);  // six characters once trimmed, nothing else checked
// The login banner for a sign-in notice: none, the bare disabled text, or it with the reason.
QString noticeText(const std::optional<QString>& notice);
}  // namespace AuthForms

// The resend countdown: 90 when started (or the server's window), counted down from a deadline
// on a monotonic clock so that late or missed ticks never stretch the wait; the ticker stops on
// the tick that reaches 0. The tick interval and the clock are parameters so tests drive both.
class ResendCountdown : public QObject {
    Q_OBJECT
    Q_PROPERTY(int remaining READ remaining NOTIFY remainingChanged)
    Q_PROPERTY(bool running READ running NOTIFY remainingChanged)

public:
    static constexpr int kSeconds = 90;
    // The longest window taken from a server, whatever it asks.
    static constexpr int kMaxSeconds = 86400;

    explicit ResendCountdown(QObject* parent = nullptr);

    int remaining() const { return remaining_; }
    bool running() const { return timer_.isActive(); }

    Q_INVOKABLE void start();  // restarts a running countdown from 90
    Q_INVOKABLE void startFor(int seconds);  // from the server's window; 0 or less: finish
    Q_INVOKABLE void stop();
    Q_INVOKABLE void finish();  // straight to 0: resending is allowed at once
    Q_INVOKABLE void tick();    // the whole seconds left to the deadline, by the clock

    // Every countdown built after this call ticks at this interval (tests make it very long).
    static void setTickIntervalMs(int ms);
    // The monotonic clock in milliseconds; empty restores the steady clock.
    static void setClock(std::function<qint64()> nowMs);

signals:
    void remainingChanged();

private:
    QTimer timer_;
    int remaining_ = kSeconds;
    qint64 deadlineMs_ = 0;
};
