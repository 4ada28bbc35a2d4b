#pragma once

#include "repos/repositories.h"

#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>

// The finance steps a sheet or a row starts once the user has agreed: removing an income (and
// settling its invoice again), undoing a surplus transfer from either half.
class FinanceActions : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit FinanceActions(QObject* parent = nullptr);  // over the running context's repositories
    explicit FinanceActions(Repositories& repos, QObject* parent = nullptr);

    Q_INVOKABLE bool isTransfer(const QString& paymentUuid) const;
    // Removes an ordinary income, no undo; its invoice is settled again. False when it is gone
    // already or the store failed.
    Q_INVOKABLE bool removeIncome(const QString& paymentUuid);
    // Removes both halves and settles both invoices again; false on failure.
    Q_INVOKABLE bool undoTransfer(const QString& paymentUuid);

private:
    Repositories& repos_;
};

// Messenger chat links for QML: whether a phone can be messaged, and opening a chat with a
// prepared message. A link the system refuses shows "clients.contact_failed".
class MessagingLinks : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Messaging)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE bool canMessage(const QString& phone) const;
    // The message travels in the link.
    Q_INVOKABLE bool openWhatsapp(QQuickItem* context, const QString& phone,
                                  const QString& message = {});
    // Telegram links carry no text: the message goes to the clipboard first.
    Q_INVOKABLE bool openTelegram(QQuickItem* context, const QString& phone,
                                  const QString& message = {});
};
