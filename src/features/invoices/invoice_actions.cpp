/*
 * Connects the transfer sheet to the surplus rules in Finance. Both operations look their invoices
 * up by uuid in the repositories at call time and round the sheet's double to a whole amount
 * first, so the listing and the transfer work with the same figure.
 */
#include "invoice_actions.h"

#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "repos/repos.h"
#include "utils/formats.h"

#include <QDebug>

#include <cmath>

namespace {

// NaN and infinity have no whole value and become 0; 1250.5 becomes 1251.
qint64 whole(double amount) {
    return std::isfinite(amount) ? qRound64(amount) : 0;
}

}  // namespace

QVariantList InvoiceActions::transferTargets(const QString& sourceUuid, double surplus) const {
    const auto invoices = invoicesRepoProvider().items();
    const auto payments = paymentRecordsRepoProvider().items();
    const auto clients = clientsRepoProvider().items();
    const Invoice* source = findByUuid(*invoices, sourceUuid);
    QVariantList out;
    // An unknown source gives an empty list, not an error.
    if (!source) return out;
    for (const Invoice& t : Finance::transferTargets(*invoices, *payments, *source, whole(surplus))) {
        QStringList sub;
        const Client* c = findByUuid(*clients, t.clientUuid);
        // The client record's present name wins; the name stored on the invoice serves when that
        // record is not found.
        const QString name = c ? c->name : t.clientName;
        if (!name.isEmpty()) sub << name;
        sub << Formats::date(t.issueDate);
        out << QVariantMap{{QStringLiteral("uuid"), t.uuid},
                           {QStringLiteral("number"), t.number},
                           {QStringLiteral("subtitle"), Formats::join(sub)},
                           {QStringLiteral("remainingText"),
                            Formats::money(Finance::remaining(*payments, t))}};
    }
    return out;
}

QString InvoiceActions::numberOf(const QString& invoiceUuid) const {
    const auto i = invoicesRepoProvider().byUuid(invoiceUuid);
    return i ? i->number : QString();
}

bool InvoiceActions::transfer(const QString& sourceUuid, const QString& targetUuid, double surplus) {
    const auto source = invoicesRepoProvider().byUuid(sourceUuid);
    const auto target = invoicesRepoProvider().byUuid(targetUuid);
    if (!source || !target) return false;
    // A standard exception from the transfer is logged and turned into false, so the sheet has one
    // failure result to handle.
    try {
        return Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(),
                                        whole(surplus), *source, *target);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("surplus transfer failed: ") + QString::fromUtf8(e.what());
        return false;
    }
}
