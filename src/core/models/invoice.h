#pragma once

#include "db/collection.h"
#include "models/record_io.h"

#include <QList>

enum class InvoiceStatus { draft, sent, partial, paid, overdue, voided };
inline constexpr std::array<const char*, 6> kInvoiceStatusNames = {"draft", "sent",    "partial",
                                                                   "paid",  "overdue", "voided"};

// One line of an invoice; embedded, no identity of its own.
struct InvoiceItem {
    QString title;
    qint64 qty = 1;
    qint64 unitPrice = 0;

    static InvoiceItem fromMap(const Json& m);
    Json toMap() const;
    // qty × unit price, saturating (a stored line from elsewhere may be beyond the bound).
    qint64 lineTotal() const;
    bool operator==(const InvoiceItem&) const = default;
};

class Invoice : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::Invoices;

    QString number;
    std::optional<QString> clientUuid;
    QString clientName;
    std::optional<QString> projectUuid;
    QDateTime issueDate;
    std::optional<QDateTime> dueDate;
    QList<InvoiceItem> items;
    qint64 discount = 0;
    qint64 taxPercent = 0;
    InvoiceStatus status = InvoiceStatus::draft;
    QString notes;

    // Only the status changes in place; any other edit builds a new invoice from the form.
    struct Changes {
        std::optional<InvoiceStatus> status{};
    };

    Invoice() = default;
    explicit Invoice(QString id) : SyncEntity(std::move(id)) {}

    static Invoice fromMap(const Json& m);

    static Invoice fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    Invoice copyWith(const Changes& c) const;

    // Saturating, so an invoice beyond the money bound never reads as a smaller one.
    qint64 subtotal() const;
    // The tax on the discounted amount, truncated toward zero.
    qint64 tax() const;
    // The discounted amount and its tax.
    qint64 total() const;
    // Every line, the subtotal, the discount and the total within the money bound (Money::kLimit).
    bool moneyInRange() const;
    // Sent, partial or overdue, with a due date before the start of today.
    bool isOverdue() const;

    bool operator==(const Invoice&) const = default;
};
