/*
 * Computes a client's account from the invoice, project and payment lists. of() gathers the billed
 * invoices and the payments that owningClient() assigns to the client, sorts both by date and then
 * sums them; the other methods only read that result. An account therefore shows the lists as they
 * were when of() ran, and a later change needs a new one.
 */
#include "finance/client_account.h"

#include "finance/finance_rules.h"
#include "repos/repos.h"
#include "utils/money.h"

#include <algorithm>

namespace {

// An empty uuid counts as none, so the next candidate in owningClient() gets its turn.
bool named(const std::optional<QString>& uuid) {
    return uuid && !uuid->isEmpty();
}

}  // namespace

// Billed 1000 and received 1200 leave a balance of -200, so a credit of 200 and the credit key; an
// exactly settled account keeps the balance key.
QString ClientAccount::balanceKey() const {
    return credit() > 0 ? QStringLiteral("clients.credit") : QStringLiteral("clients.balance");
}

int ClientAccount::openInvoices() const {
    // of() has already left out drafts and voided invoices, so whatever is not paid counts as open
    // here.
    return int(std::count_if(invoices.begin(), invoices.end(),
                             [](const Invoice& i) { return i.status != InvoiceStatus::paid; }));
}

std::optional<QDateTime> ClientAccount::lastPaymentDate() const {
    std::optional<QDateTime> latest;
    for (const PaymentRecord& p : payments)
        if (!p.isTransfer() && (!latest || p.date > *latest)) latest = p.date;
    return latest;
}

QStringList ClientAccount::unpaidNumbers() const {
    QStringList out;
    for (const Invoice& i : invoices)
        if (i.status != InvoiceStatus::paid && i.status != InvoiceStatus::voided &&
            i.status != InvoiceStatus::draft)
            out << i.number;
    return out;
}

QString ClientAccount::reminderText(const QString& clientName, const QString& me) const {
    if (settled()) return {};
    return Finance::paymentReminderText(balance(), clientName, unpaidNumbers(), me);
}

std::optional<QString> ClientAccount::owningClient(const PaymentRecord& payment,
                                                   const RecordList<Invoice>& invoices,
                                                   const RecordList<Project>& projects) {
    if (named(payment.clientUuid)) return payment.clientUuid;
    const Invoice* invoice =
        named(payment.invoiceUuid) ? findByUuid(invoices, payment.invoiceUuid) : nullptr;
    // The payment's own project goes before the invoice's, but a project is consulted only after
    // the invoice's client: a payment naming project A and an invoice of client B belongs to B,
    // whoever A's client is.
    const std::optional<QString> projectUuid =
        named(payment.projectUuid) ? payment.projectUuid
                                   : (invoice ? invoice->projectUuid : std::nullopt);
    if (invoice && named(invoice->clientUuid)) return invoice->clientUuid;
    if (named(projectUuid)) {
        const Project* project = findByUuid(projects, projectUuid);
        if (project && named(project->clientUuid)) return project->clientUuid;
    }
    return std::nullopt;
}

ClientAccount ClientAccount::of(const RecordList<Invoice>& invoices,
                                const RecordList<Project>& projects,
                                const RecordList<PaymentRecord>& payments,
                                const QString& clientUuid) {
    ClientAccount a;
    // Without this, an invoice whose client is stored as an empty string would match.
    if (clientUuid.isEmpty()) return a;
    for (const Invoice& i : invoices)
        if (i.clientUuid == clientUuid && i.status != InvoiceStatus::draft &&
            i.status != InvoiceStatus::voided)
            a.invoices.push_back(i);
    for (const PaymentRecord& p : payments)
        if (owningClient(p, invoices, projects) == clientUuid) a.payments.push_back(p);
    // Stable, so records with the same date keep their list order.
    std::stable_sort(a.invoices.begin(), a.invoices.end(),
                     [](const Invoice& x, const Invoice& y) { return x.issueDate < y.issueDate; });
    std::stable_sort(
        a.payments.begin(), a.payments.end(),
        [](const PaymentRecord& x, const PaymentRecord& y) { return x.date < y.date; });
    for (const Invoice& i : a.invoices) Money::addTo(a.invoiced, i.total());
    for (const PaymentRecord& p : a.payments) Money::addTo(a.received, p.amount);
    return a;
}

ClientAccount ClientAccount::of(const QString& clientUuid) {
    const auto invoices = invoicesRepoProvider().items();
    const auto projects = projectsRepoProvider().items();
    const auto payments = paymentRecordsRepoProvider().items();
    return of(*invoices, *projects, *payments, clientUuid);
}
