#pragma once

#include "models/invoice.h"
#include "models/payment_record.h"
#include "repos/record_list.h"
#include "record_list_model.h"
#include "repos/repositories.h"

#include <QQmlEngine>
#include <QQuickItem>

#include <vector>

class FinanceScope;

// The invoices tab: the invoices the finance filter lets through, newest issue date first, with
// what each has received and has left, and the three totals of the list.
class InvoicesModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString totalText READ totalText NOTIFY contentChanged)
    Q_PROPERTY(QString receivedText READ receivedText NOTIFY contentChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY contentChanged)
    Q_PROPERTY(int recordCount READ recordCount NOTIFY contentChanged)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY contentChanged)

public:
    enum Role {
        NumberRole = FirstRecordRole,
        StatusTextRole,
        StatusColorRole,
        SubtitleRole,   // client and issue date
        TotalRole,      // amount + toman
        ReceivedRole,   // "Received: …"
        RemainingRole,  // "Remaining: …"
        SettledRole,    // nothing left to pay
    };
    Q_ENUM(Role)

    explicit InvoicesModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit InvoicesModel(Repositories& repos, QObject* parent = nullptr);

    QString totalText() const;
    QString receivedText() const;
    QString remainingText() const;
    int recordCount() const { return int(listed_.size()); }
    bool filterActive() const { return active_; }
    const std::vector<Invoice>& listed() const { return listed_; }
    qint64 total() const { return total_; }
    qint64 received() const { return received_; }
    qint64 remaining() const { return remaining_; }

    // Newest issue date first; equal dates keep the repository order.
    static std::vector<Invoice> ordered(const RecordList<Invoice>& invoices,
                                        const FinanceScope& scope);

    // "pdf" or "csv" over the listed invoices; the outcome is a toast.
    Q_INVOKABLE void exportAs(QQuickItem* context, const QString& format);
    // Deletes the invoice with its payments' links (transfers undone, incomes kept).
    Q_INVOKABLE bool remove(const QString& uuid);

signals:
    void pdfExportFinished(const QString& outcome);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    Repositories& repos_;
    mutable std::vector<Invoice> listed_;
    mutable qint64 total_ = 0;
    mutable qint64 received_ = 0;
    mutable qint64 remaining_ = 0;
    mutable bool active_ = false;
};
