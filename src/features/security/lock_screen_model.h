#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

class AppLockController;

// The PIN pad over the locked program: entered digits (always Latin), the wrong-attempt mark,
// the biometric key and the forgotten-PIN sign-out.
class LockScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int entered READ entered NOTIFY changed)
    Q_PROPERTY(bool wrong READ wrong NOTIFY changed)
    Q_PROPERTY(bool biometricKey READ biometricKey NOTIFY changed)
    Q_PROPERTY(bool prompting READ prompting NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    static constexpr int kPinLength = 4;

    explicit LockScreenModel(QObject* parent = nullptr);
    LockScreenModel(AppLockController& lock, QObject* parent);

    int entered() const { return int(pin_.size()); }
    bool wrong() const { return wrong_; }
    bool biometricKey() const { return available_; }
    bool prompting() const { return prompting_; }
    bool busy() const { return busy_; }

    // The screen has opened: when biometrics are on, ask whether they are available and prompt.
    Q_INVOKABLE void start();
    Q_INVOKABLE void pressDigit(int digit);
    // A typed key: a digit of any of the three sets counts as that digit. False when ignored.
    Q_INVOKABLE bool pressKey(const QString& text);
    Q_INVOKABLE void backspace();
    Q_INVOKABLE void biometric();
    // Signs out (emptying the local data) and then removes the lock; the pad stays up until then.
    Q_INVOKABLE void forgetPin();
    // Before the forgotten-PIN question: a last push, then forgetAsked with the question, which
    // counts the changes the sign-out would still lose.
    Q_INVOKABLE void prepareForget();
    static QString forgetQuestion(int unsent);

signals:
    void changed();
    void forgetAsked(const QString& question);

private:
    QCoro::Task<void> probeAndPrompt();
    QCoro::Task<void> prompt();
    QCoro::Task<void> signOut();
    QCoro::Task<void> askForget();

    AppLockController& lock_;
    QString pin_;
    bool wrong_ = false;
    bool available_ = false;
    bool prompting_ = false;
    bool busy_ = false;
    bool preparing_ = false;
};
