#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <functional>

class SessionController;

// One account request of a profile sheet: the password change, the two-factor switch or the
// account deletion. It checks the sheet's fields first (`refused(key)`, nothing sent), keeps
// the busy mark while the request runs and ends in `succeeded()` or `failed(text)`, the text
// already translated. A sheet owns its action; an answer arriving after it went is dropped.
// The deletion, like every sign-out, first pushes what it can; when changes would still be lost
// it stops with `unsentAsked(question)` and goes on only through deleteAnyway.
class AccountAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit AccountAction(QObject* parent = nullptr);
    AccountAction(SessionController& session, QObject* parent = nullptr);

    bool busy() const { return busy_; }

    Q_INVOKABLE void changePassword(const QString& currentPassword, const QString& newPassword);
    Q_INVOKABLE void setTwoFactor(bool enabled, const QString& password);
    Q_INVOKABLE void deleteAccount(const QString& typedPhrase, const QString& password);
    Q_INVOKABLE void deleteAnyway(const QString& typedPhrase, const QString& password);
    // The question asked when `unsent` changes have not reached the server.
    static QString unsentQuestion(int unsent);
    // The last push before the deletion, returning what is still unsent (unset: the sync's).
    void setPushFirst(std::function<QCoro::Task<int>()> push) { pushFirst_ = std::move(push); }

    // The delete button's rule, against the translated phrase.
    Q_INVOKABLE bool deleteAllowed(const QString& typedPhrase, const QString& password) const;

signals:
    void busyChanged();
    void refused(const QString& key);
    void succeeded();
    void failed(const QString& message);
    void unsentAsked(const QString& question);

private:
    void run(std::function<QCoro::Task<void>()> request);
    QCoro::Task<void> runTask(std::function<QCoro::Task<void>()> request);
    void setBusy(bool busy);
    SessionController& session() const;
    QCoro::Task<void> pushThenDelete(QString password);

    SessionController* session_ = nullptr;
    std::function<QCoro::Task<int>()> pushFirst_;
    bool busy_ = false;
};
