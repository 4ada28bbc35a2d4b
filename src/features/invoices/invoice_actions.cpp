/*
 * Finds how much an invoice was overpaid, lists the invoices that could take that amount, and
 * moves it. Every step works from the source's uuid and recomputes the surplus through
 * surplusOf(), so the list and the transfer do not rely on a figure shown earlier. The Finance
 * functions choose the targets and write the transfer; the code here looks up records and formats
 * text.
 */
#include "invoice_actions.h"

#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "app_context.h"
#include "utils/formats.h"

#include "utils/localization.h"
#include "utils/money.h"

#include <QDebug>

InvoiceActions::InvoiceActions(QObject* parent) : InvoiceActions(app().repos(), parent) {}

qint64 InvoiceActions::surplusOf(const QString& sourceUuid) const {
    const auto source = repos_.invoices().byUuid(sourceUuid);
    if (!source) return 0;
    const qint64 received = Finance::received(*repos_.paymentRecords().items(), sourceUuid);
    // Received 1300 on a total of 1000 gives 300; received 800 gives -200, which is raised to 0.
    return std::max<qint64>(0, Money::sub(received, source->total()));
}

QString InvoiceActions::surplusText(const QString& sourceUuid) const {
    return Formats::money(surplusOf(sourceUuid)) + QLatin1Char(' ') +
           tr_(QStringLiteral("common.toman"));
}

QVariantList InvoiceActions::transferTargets(const QString& sourceUuid) const {
    const qint64 surplus = surplusOf(sourceUuid);
    const auto invoices = repos_.invoices().items();
    const auto payments = repos_.paymentRecords().items();
    const auto clients = repos_.clients().items();
    const Invoice* source = findByUuid(*invoices, sourceUuid);
    QVariantList out;
    // An unknown source gives an empty list, and the check must precede the loop, which
    // dereferences the pointer.
    if (!source) return out;
    for (const Invoice& t : Finance::transferTargets(*invoices, *payments, *source, surplus)) {
        QStringList sub;
        const Client* c = findByUuid(*clients, t.clientUuid);
        // The client's current name is preferred; the name stored on the invoice is used when no
        // client record matches.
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
    // Set inside a Persian sentence ("مازاد فاکتور …"): kept in one left-to-right piece.
    const auto i = repos_.invoices().byUuid(invoiceUuid);
    return i ? Formats::code(i->number) : QString();
}

bool InvoiceActions::transfer(const QString& sourceUuid, const QString& targetUuid) {
    const auto source = repos_.invoices().byUuid(sourceUuid);
    const auto target = repos_.invoices().byUuid(targetUuid);
    // Computed again at this moment, so payments changed since the targets were listed are taken
    // into account.
    const qint64 surplus = surplusOf(sourceUuid);
    if (!source || !target || surplus <= 0) return false;
    try {
        return Finance::transferSurplus(repos_.paymentRecords(), repos_.invoices(),
                                        surplus, *source, *target);
    } catch (const std::exception& e) {
        // An exception is logged and becomes false, the same answer as for a missing invoice or no
        // surplus, so callers cannot tell these cases apart.
        qDebug().noquote() << QStringLiteral("surplus transfer failed: ") + QString::fromUtf8(e.what());
        return false;
    }
}
