#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The surplus transfer for the sheet: the invoices able to take a surplus, and the transfer.
class InvoiceActions : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // [{ uuid, number, subtitle, remainingText }]: open invoices other than the source whose
    // remaining is at least the surplus, of any client, smallest remaining first.
    Q_INVOKABLE QVariantList transferTargets(const QString& sourceUuid, double surplus) const;
    Q_INVOKABLE QString numberOf(const QString& invoiceUuid) const;
    // Moves the whole surplus; false when either invoice is gone or a save failed.
    Q_INVOKABLE bool transfer(const QString& sourceUuid, const QString& targetUuid, double surplus);
};
