#pragma once

#include "models/invoice.h"
#include "models/payment_record.h"
#include "models/project.h"
#include "repos/record_list.h"

#include <QDateTime>
#include <QStringList>

#include <optional>
#include <vector>

// What one client has been billed and has paid, computed on demand and never stored. The
// invoices are the billed ones (no drafts, nothing voided), oldest issue date first; the
// payments are every record whose owning client is this one, transfer halves included, oldest
// first.
struct ClientAccount {
    std::vector<Invoice> invoices;
    std::vector<PaymentRecord> payments;
    qint64 invoiced = 0;
    qint64 received = 0;  // transfer halves count with their sign

    qint64 balance() const { return invoiced - received; }
    // Below 1 counts as settled; an overpaid client owes nothing.
    bool settled() const { return balance() < 1; }
    qint64 shownBalance() const { return balance() < 0 ? 0 : balance(); }
    // What the client has paid beyond what was billed; 0 when not overpaid.
    qint64 credit() const { return balance() < 0 ? -balance() : 0; }
    // The balance line's key and amount: "clients.credit" for an overpaid client.
    QString balanceKey() const;
    qint64 balanceAmount() const { return credit() > 0 ? credit() : shownBalance(); }
    bool hasActivity() const { return !invoices.empty() || !payments.empty(); }
    int openInvoices() const;
    // The latest ordinary payment; transfers between invoices are not payments by the client.
    std::optional<QDateTime> lastPaymentDate() const;
    // The numbers a payment reminder names: invoices neither paid, voided nor draft, in order.
    QStringList unpaidNumbers() const;
    // The reminder for the messenger chips, or "" when nothing is owed.
    QString reminderText(const QString& clientName, const QString& me) const;

    // The client a payment belongs to: its own client, else its invoice's client, else the
    // client of its project (the payment's own, or its invoice's). None when nothing names one.
    static std::optional<QString> owningClient(const PaymentRecord& payment,
                                               const RecordList<Invoice>& invoices,
                                               const RecordList<Project>& projects);

    static ClientAccount of(const RecordList<Invoice>& invoices,
                            const RecordList<Project>& projects,
                            const RecordList<PaymentRecord>& payments, const QString& clientUuid);
    // From the repositories, read once.
    static ClientAccount of(const QString& clientUuid);
};
