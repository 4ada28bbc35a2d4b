#pragma once

#include "repos/repositories.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>

// What the client sheet shows, read once when the client is set: contact rows, the account
// (balance, open invoices, last payment), the projects and the payment reminder the messenger
// chips send. The sheet is a snapshot; it does not follow later changes.
class ClientDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString clientUuid READ clientUuid WRITE setClientUuid NOTIFY changed)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString company READ company NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(bool canMessage READ canMessage NOTIFY changed)
    // The account section shows once there is an invoice or a payment.
    Q_PROPERTY(bool hasAccount READ hasAccount NOTIFY changed)
    Q_PROPERTY(bool settled READ settled NOTIFY changed)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    Q_PROPERTY(QString accountText READ accountText NOTIFY changed)
    // [{ uuid, title }] in repository order.
    Q_PROPERTY(QVariantList projects READ projects NOTIFY changed)
    // "" when nothing is owed: the chats then open without a message.
    Q_PROPERTY(QString reminder READ reminder NOTIFY changed)

public:
    explicit ClientDetail(QObject* parent = nullptr);  // over the running context's repositories
    explicit ClientDetail(Repositories& repos, QObject* parent = nullptr);

    QString clientUuid() const { return clientUuid_; }
    void setClientUuid(const QString& uuid);
    bool exists() const { return exists_; }
    QString name() const { return name_; }
    QString company() const { return company_; }
    QString phone() const { return phone_; }
    QString email() const { return email_; }
    QString notes() const { return notes_; }
    bool canMessage() const { return canMessage_; }
    bool hasAccount() const { return hasAccount_; }
    bool settled() const { return settled_; }
    QString balanceText() const { return balanceText_; }
    QString accountText() const { return accountText_; }
    QVariantList projects() const { return projects_; }
    QString reminder() const { return reminder_; }

    // "tel" and "mailto" links; a link the system refuses shows "clients.contact_failed".
    Q_INVOKABLE bool callPhone(QQuickItem* context) const;
    Q_INVOKABLE bool sendEmail(QQuickItem* context) const;
    // The chats, with the reminder when something is owed.
    Q_INVOKABLE bool openWhatsapp(QQuickItem* context) const;
    Q_INVOKABLE bool openTelegram(QQuickItem* context) const;
    // The statement PDF; runs on after the sheet has gone.
    Q_INVOKABLE void exportStatement(QQuickItem* context) const;

    // Recomputes from the repositories (the sheet does so once, when built).
    void load();

signals:
    void changed();

private:
    Repositories& repos_;
    QString clientUuid_;
    bool exists_ = false;
    QString name_, company_, phone_, email_, notes_;
    bool canMessage_ = false;
    bool hasAccount_ = false;
    bool settled_ = true;
    QString balanceText_, accountText_;
    QVariantList projects_;
    QString reminder_;
};
