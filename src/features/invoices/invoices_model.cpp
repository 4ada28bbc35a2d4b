/*
 * Turns the stored invoices into the rows of a list and into three sums, and exports or deletes
 * what is listed. collect does the main work: it filters and sorts the invoices, adds up the
 * payments by invoice, and leaves its results in mutable fields that the text getters and exportAs
 * read later. Those fields therefore describe the last collect, not the repositories at the moment
 * of reading. Changes in the filter or in the four followed repositories lead back to a refresh.
 */
#include "invoices_model.h"

#include "app_context.h"
#include "exports.h"
#include "finance/finance_filter.h"
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "invoice_export.h"
#include "ui_context.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <QPointer>

#include <algorithm>

InvoicesModel::InvoicesModel(QObject* parent) : InvoicesModel(app().repos(), parent) {}

InvoicesModel::InvoicesModel(Repositories& repos, QObject* parent)
    : RecordListModel(parent), repos_(repos) {
    // The filter comes from the running context even when the repositories are passed in, so this
    // constructor needs app() to be ready.
    connect(&app().financeFilter(), &FinanceFilterController::changed, this,
            &RecordListModel::refresh);
    follow(repos_.invoices().notifier());
    follow(repos_.paymentRecords().notifier());
    follow(repos_.clients().notifier());
    follow(repos_.projects().notifier());
    // Stays in the body: by now repos_ is bound and virtual calls reach this class's overrides.
    refresh();
}

QHash<int, QByteArray> InvoicesModel::recordRoles() const {
    return {{NumberRole, "number"},           {StatusTextRole, "statusText"},
            {StatusColorRole, "statusColor"}, {SubtitleRole, "subtitle"},
            {TotalRole, "totalText"},         {ReceivedRole, "receivedText"},
            {RemainingRole, "remainingText"}, {SettledRole, "settled"}};
}

QString InvoicesModel::totalText() const {
    return Formats::money(total_);
}

QString InvoicesModel::receivedText() const {
    return Formats::money(received_);
}

QString InvoicesModel::remainingText() const {
    return Formats::money(remaining_);
}

std::vector<Invoice> InvoicesModel::ordered(const RecordList<Invoice>& invoices,
                                            const FinanceScope& scope) {
    std::vector<Invoice> out;
    for (const Invoice& i : invoices)
        if (scope.matchesInvoice(i)) out.push_back(i);
    // A plain sort could shuffle invoices issued at the same moment between refreshes; the stable
    // one keeps them in repository order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Invoice& a, const Invoice& b) { return a.issueDate > b.issueDate; });
    return out;
}

std::vector<RecordListModel::Row> InvoicesModel::collect(int& total) const {
    const FinanceFilter& filter = app().financeFilter().value();
    const FinanceScope scope = FinanceScope::watch(filter);
    const auto payments = repos_.paymentRecords().items();
    active_ = filter.isActive();
    listed_ = ordered(scope.invoices(), scope);
    // Counted before matchesInvoice is applied, so it can exceed the number of rows: 10 invoices
    // with 3 matching give total 10 and a recordCount of 3.
    total = int(scope.invoices().size());
    // The sums are members that survive between calls, so each pass has to start them from zero.
    total_ = received_ = remaining_ = 0;

    // One pass over the payments, transfer halves included.
    QHash<QString, qint64> receivedBy;
    for (const PaymentRecord& p : *payments)
        if (p.invoiceUuid && !p.invoiceUuid->isEmpty())
            Money::addTo(receivedBy[*p.invoiceUuid], p.amount);

    const QString toman = tr_(QStringLiteral("common.toman"));
    const QString receivedLabel = tr_(QStringLiteral("projects.received")) + QStringLiteral(": ");
    const QString remainingLabel = tr_(QStringLiteral("finance.remaining")) + QStringLiteral(": ");
    std::vector<Row> rows;
    rows.reserve(listed_.size());
    for (const Invoice& i : listed_) {
        const qint64 sum = i.total();
        // An invoice without payments has no key in the hash, and value() then gives 0.
        const qint64 got = receivedBy.value(i.uuid);
        // An overpaid invoice has nothing left rather than a negative rest. With invoices of 100
        // and 200 that received 130 and 50, the rests are 0 and 150, so remaining_ is 150, not the
        // 120 that total_ minus received_ would give.
        const qint64 left = std::max<qint64>(0, sum - got);
        total_ += sum;
        received_ += got;
        if (left >= 1) remaining_ += left;
        QString client = scope.clientName(i.clientUuid);
        // The name kept on the invoice stands in when the scope has none for its client.
        if (client.isEmpty()) client = i.clientName;
        QStringList sub;
        if (!client.isEmpty()) sub << client;
        sub << Formats::date(i.issueDate);
        const InvoiceStatus shown = Finance::displayedStatus(i);
        // The values follow the order of the Role enum, so a new role has to be added at the same
        // position here as there.
        rows.push_back(
            {i.uuid,
             {i.number, Finance::invoiceStatusLabel(shown),
              Finance::invoiceStatusColor(shown).name(), Formats::join(sub),
              Formats::money(sum) + QLatin1Char(' ') + toman, receivedLabel + Formats::money(got),
              remainingLabel + Formats::money(left), left == 0}});
    }
    return rows;
}

void InvoicesModel::exportAs(QQuickItem* context, const QString& format) {
    const FinanceScope scope = FinanceScope::watch(app().financeFilter().value());
    const auto payments = repos_.paymentRecords().items();
    // The invoices are those of the last collect, in list order, while the payments are read
    // afresh.
    InvoiceExport::ListContents contents = InvoiceExport::listContents(listed_, *payments, scope);
    if (const auto style = Exports::csvStyleFor(format)) {
        ui().exports().exportCsv(context, contents.fileBase + QStringLiteral(".csv"),
                                 InvoiceExport::listCsv(contents), *style);
    } else if (format == QLatin1String("pdf")) {
        QPointer<InvoicesModel> self(this);
        // The lambda captures nothing and takes its values as parameters: parameters are copied
        // into the coroutine's frame, whereas captures would die with the temporary lambda at the
        // first suspension.
        [](QPointer<InvoicesModel> self, QQuickItem* context,
           InvoiceExport::ListContents contents) -> QCoro::Task<void> {
            const QString name = contents.fileBase + QStringLiteral(".pdf");
            // Built outside the co_await: g++ 12 destroys a capturing lambda of a co_await
            // expression twice.
            auto shared = InvoiceExport::sharePdf(
                context, name,
                [contents](const PdfKit& kit) {
                    return InvoiceExport::listDocument(contents, kit);
                },
                QStringLiteral("invoices PDF export failed: "));
            const QString outcome = co_await std::move(shared);
            // The model may have been destroyed while the PDF was being made; the QPointer is then
            // null and no signal is sent.
            if (self) emit self->pdfExportFinished(outcome);
        }(self, context, std::move(contents));
    }
}

// The list itself is not touched here; the rows change through the notifiers followed in the
// constructor. A standard exception from the cascade becomes false.
bool InvoicesModel::remove(const QString& uuid) {
    try {
        Finance::deleteInvoiceCascade(repos_.paymentRecords(), repos_.invoices(), uuid);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
