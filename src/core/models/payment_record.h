/*
 * Declares the payment record and its payment methods. It is a value type: the factories build it
 * from a map, toMap writes it and copyWith returns an edited copy. The transfer fields are left
 * out of Changes, so an edit cannot turn an ordinary payment into a transfer or back.
 */
#pragma once

#include "db/collection.h"
#include "models/record_io.h"

enum class PayMethod { card, transfer, cash, gateway, other };
// Follows the order of PayMethod; a new method goes into the same place in both.
inline constexpr std::array<const char*, 5> kPayMethodNames = {"card", "transfer", "cash",
                                                               "gateway", "other"};

// Money received, optionally against an invoice. A surplus transfer between two invoices is a
// pair of these sharing a transfer group, negative on the giving side.
class PaymentRecord : public SyncEntity {
public:
    static constexpr Collection kCollection = Collection::PaymentRecords;

    // Signed: the giving side of a transfer carries a negative amount, so code that adds up
    // payments must not assume positive values.
    qint64 amount = 0;
    QDateTime date;
    PayMethod method = PayMethod::card;
    std::optional<QString> invoiceUuid;
    std::optional<QString> projectUuid;
    std::optional<QString> clientUuid;
    QString note;
    std::optional<QString> transferInvoiceUuid;
    std::optional<QString> transferGroupUuid;

    struct Changes {
        std::optional<qint64> amount{};
        std::optional<QDateTime> date{};
        std::optional<PayMethod> method{};
        std::optional<QString> invoiceUuid{};
        bool clearInvoiceUuid = false;
        std::optional<QString> projectUuid{};
        bool clearProjectUuid = false;
        std::optional<QString> clientUuid{};
        bool clearClientUuid = false;
        std::optional<QString> note{};
    };

    PaymentRecord() = default;
    explicit PaymentRecord(QString id) : SyncEntity(std::move(id)) {}

    // The group alone decides; transferInvoiceUuid is not looked at.
    bool isTransfer() const { return transferGroupUuid.has_value(); }

    static PaymentRecord fromMap(const Json& m);

    static PaymentRecord fromOnDemand(const RecordIo::OnDemandMap& m);
    Json toMap() const override;
    PaymentRecord copyWith(const Changes& c) const;

    bool operator==(const PaymentRecord&) const = default;
};
