/*
 * Turns one client's account into a finished PDF statement in three stages: gather the data, turn
 * it into display texts, lay those out as blocks. The first two meet in the contents structure, so
 * the layout stage needs no records, only ready strings. The export coroutine drives all stages,
 * waits for a save path before sharing the PDF, and reports a failure through a toast host
 * captured at the start.
 */
#include "client_statement.h"

#include "app_context.h"
#include "finance/finance_rules.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "ui_context.h"
#include "utils/clock.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QDebug>
#include <QJSEngine>
#include <QPointer>

#include <algorithm>

namespace {

QString t(const char* key) {
    return tr_(QString::fromLatin1(key));
}

QString moneyToman(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + t("common.toman");
}

}  // namespace

namespace ClientStatement {

// The sign is written here and the amount is passed on as a magnitude, so -5000 becomes "-"
// followed by the text for 5000, and 0 gets a "+".
QString signedAmount(qint64 amount) {
    return (amount < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
           Formats::money(amount < 0 ? -amount : amount);
}

// With a total of 100, receiving 30 leaves 70 and receiving 120 gives -20, raised to 0. A net
// received of -20, possible when transfers out outweigh payments, gives 120, cut back to 100.
qint64 remaining(qint64 total, qint64 received) {
    // Never below 0, also for an invoice whose discount exceeds its lines.
    return std::max<qint64>(0, std::min(total - received, total));
}

ClientStatementContents contents(const Client& client, const ClientAccount& account,
                                 const Inputs& in) {
    ClientStatementContents c;
    c.title =
        tr_(QStringLiteral("clients.statement_title"), {{QStringLiteral("client"), client.name}});
    if (!client.company.isEmpty()) c.headerLines << client.company;
    // The document's digits, whatever the number was typed in.
    if (!client.phone.isEmpty()) c.headerLines << Formats::faDigitsIfFa(client.phone);
    c.headerLines << t("clients.statement_date") + QStringLiteral(": ") + Formats::date(in.today);
    if (in.me) c.headerLines << t("clients.statement_from") + QStringLiteral(": ") + *in.me;

    // An overpaid client reads what they have in hand, not a balance of 0.
    c.balanceLabel = tr_(account.balanceKey());
    // The balance label must be set before this list, which reuses it for the third figure. The
    // layout later passes the same string to the totals box to pick the emphasised row, so the two
    // have to stay identical.
    c.figures = {{t("clients.statement_invoiced"), moneyToman(account.invoiced)},
                 {t("finance.total_income"), moneyToman(account.received)},
                 {c.balanceLabel, moneyToman(account.balanceAmount())}};

    c.invoiceHeaders = {t("finance.invoice_number"), t("finance.issue_date"),
                        t("finance.due_date"),       t("finance.total"),
                        t("finance.received"),       t("finance.remaining"),
                        t("finance.status")};
    // Keys are column positions, so headers, widths and the cells of each row must change
    // together. The invoice number takes the flexible width and the other six columns are fixed.
    c.invoiceWidths = {{0, PdfColumnWidth::flex(2)},   {1, PdfColumnWidth::fixed(62)},
                       {2, PdfColumnWidth::fixed(62)}, {3, PdfColumnWidth::fixed(66)},
                       {4, PdfColumnWidth::fixed(66)}, {5, PdfColumnWidth::fixed(66)},
                       {6, PdfColumnWidth::fixed(58)}};
    for (const Invoice& i : account.invoices) {
        const qint64 total = i.total();
        // Summed over all payments rather than the account's own list, so the figure covers
        // whatever was booked on this invoice.
        const qint64 received = Finance::received(in.payments, i.uuid);
        c.invoiceRows << QStringList{i.number,
                                     Formats::date(i.issueDate),
                                     i.dueDate ? Formats::date(*i.dueDate) : Formats::kNone,
                                     Formats::money(total),
                                     Formats::money(received),
                                     Formats::money(remaining(total, received)),
                                     Finance::invoiceStatusLabel(Finance::displayedStatus(i))};
    }

    c.paymentHeaders = {t("finance.date"), t("finance.method"), t("finance.invoice_number"),
                        t("finance.amount")};
    c.paymentWidths = {{0, PdfColumnWidth::fixed(80)},
                       {1, PdfColumnWidth::flex(2)},
                       {2, PdfColumnWidth::flex(2)},
                       {3, PdfColumnWidth::fixed(90)}};
    for (const PaymentRecord& p : account.payments) {
        // An empty uuid counts as no invoice. A uuid that matches no record also ends up as a null
        // pointer, and both cases print the "no invoice" text below.
        const Invoice* invoice = p.invoiceUuid && !p.invoiceUuid->isEmpty()
                                     ? findByUuid(in.invoices, p.invoiceUuid)
                                     : nullptr;
        // Transfers carry an explicit sign because one half adds to an invoice or account and the
        // other takes away; ordinary payments print the plain amount.
        c.paymentRows << QStringList{
            Formats::date(p.date), tr_(Finance::paymentMethodKey(p)),
            invoice ? invoice->number : t("finance.no_invoice"),
            p.isTransfer() ? signedAmount(p.amount) : Formats::money(p.amount)};
    }

    for (const auto& [key, value] : in.payeeRows) c.payTo.append({tr_(key), value});
    c.fileName = QStringLiteral("statement-") +
                 PdfKit::fileNamePart(client.name, QStringLiteral("client")) +
                 QStringLiteral(".pdf");
    return c;
}

PdfDocument document(const ClientStatementContents& c, const PdfKit& kit) {
    return kit.document([&] {
        QList<PdfBlock> blocks;
        blocks << kit.header(c.title, c.headerLines) << kit.gap(6) << kit.summaryCards(c.figures);
        blocks << kit.sectionTitle(t("finance.tab_invoices"))
               << kit.table(t("finance.empty_invoices"), c.invoiceHeaders, c.invoiceRows,
                            c.invoiceWidths);
        blocks << kit.sectionTitle(t("finance.payments_section"))
               << kit.table(t("clients.no_payments_yet"), c.paymentHeaders, c.paymentRows,
                            c.paymentWidths);
        blocks << kit.gap(10) << kit.totalsBox(c.figures, c.balanceLabel);
        // Without payee rows the whole section is left out, heading included, instead of printing
        // an empty box.
        if (!c.payTo.isEmpty())
            blocks << kit.sectionTitle(t("finance.pay_to")) << kit.totalsBox(c.payTo);
        return blocks;
    });
}

// The repositories and uuid are taken by value so they live in the coroutine's own frame. The
// context is a raw pointer and may dangle after the wait, so it is used only before the first
// suspension.
QCoro::Task<void> exportFor(QQuickItem* context, Repositories repos, QString clientUuid) {
    // The toast host first: the sheet that asked may be gone by the time the dialog answers.
    QPointer<SnackTarget> host = ui().snackHost().capture(context);
    // Keeps the QML garbage collector from deleting the host while the dialog is open. In exchange
    // this function has to release it, which the last line does after success and failure alike.
    if (host) QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    bool failed = false;
    try {
        const auto client = repos.clients().byUuid(clientUuid);
        if (!client) throw std::runtime_error("client not found");
        const auto invoices = repos.invoices().items();
        const auto projects = repos.projects().items();
        const auto payments = repos.paymentRecords().items();
        const ClientAccount account =
            ClientAccount::of(*invoices, *projects, *payments, clientUuid);
        std::optional<QString> me;
        PaymentInfo payee;
        // Without a running application context the statement is still made, just without a sender
        // name and with default payee details.
        if (AppContext::instance()) {
            const SessionController& session = app().session();
            if (session.state().user) me = session.state().user->fullName();
            payee = session.paymentInfo();
        }
        // The inputs hold references to the two lists. The local snapshots above keep those lists
        // alive for the call, and the result owns its texts.
        const ClientStatementContents made =
            contents(*client, account,
                     {*invoices, *payments, Clock::now().toLocalTime().date(), me, payee.rows()});
        const PdfKit kit = PdfKit::load(Formats::isFa(), Formats::language());
        const PdfDocument pdf = document(made, kit);
        const std::optional<QString> path =
            co_await fileDialogsProvider().chooseSavePath(made.fileName);
        // The path was already chosen by the awaited dialog, so the first hook ignores the
        // suggested name and hands back that answer, including an empty one. The second hook opens
        // the saved file.
        const PdfShareHooks hooks{
            [path](const QString&) { return path; },
            [](const QString& saved) { fileDialogsProvider().openDocument(saved); }};
        PdfKit::share(pdf, made.fileName, hooks);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("statement PDF export failed: ") +
                                  QString::fromUtf8(e.what());
        failed = true;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("statement PDF export failed: unknown error");
        failed = true;
    }
    // The pointer clears itself if the host was destroyed during the wait, in which case the
    // failure is only logged.
    if (host && failed) host->show(t("reports.pdf_failed"), {}, {}, 4000);
    if (host) host->deleteLater();
}

}  // namespace ClientStatement
