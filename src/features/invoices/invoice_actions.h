#pragma once

#include "repos/repositories.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The surplus transfer for the sheet: the invoices able to take a surplus, and the transfer.
class InvoiceActions : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit InvoiceActions(QObject* parent = nullptr);  // over the running context's repositories
    explicit InvoiceActions(Repositories& repos, QObject* parent = nullptr)
        : QObject(parent), repos_(repos) {}

    // The surplus is read from the store here, never handed over from QML: received above the
    // stored invoice's total, 0 when none or when the invoice is gone.
    Q_INVOKABLE qint64 surplusOf(const QString& sourceUuid) const;
    Q_INVOKABLE QString surplusText(const QString& sourceUuid) const;
    // [{ uuid, number, subtitle, remainingText }]: open invoices other than the source whose
    // remaining is at least the surplus, of any client, smallest remaining first.
    Q_INVOKABLE QVariantList transferTargets(const QString& sourceUuid) const;
    Q_INVOKABLE QString numberOf(const QString& invoiceUuid) const;
    // Moves the whole surplus as it stands now; false when there is none, either invoice is gone
    // or a save failed.
    Q_INVOKABLE bool transfer(const QString& sourceUuid, const QString& targetUuid);

private:
    Repositories& repos_;
};
