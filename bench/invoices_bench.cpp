// The invoices tab and form over a heavy user's store: 3,000 invoices, 10,000 payments, 300
// clients and 600 projects. Times the tab's model after a search keystroke, opening an invoice in
// the form, one edit of the discount (totals and suggestions recomputed), and the list PDF of 200
// invoices. Prints "name figure unit" lines; asserts nothing.
#include "bench_support.h"
#include "app_context.h"
#include "finance/finance_filter.h"
#include "invoice_export.h"
#include "invoice_form.h"
#include "invoices_model.h"
#include "repos/repos.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Fills the store and times four user actions in turn: searching the tab, opening the form,
// editing the discount and exporting the list. InvoicesModel is alive while the shared filter
// changes, so the search figure includes its reaction, and its listed invoices later supply the
// PDF. The records have to be stored before the context, model and forms that use them are
// created.
bench::Random rnd(17);
const QStringList kWords = {"طراحی", "لوگو", "برای", "شرکت", "Website", "redesign",
                                     "جلسه", "سایت", "فروشگاه", "hosting", "سرور", "ماهانه"};

qint64 pick(qint64 lo, qint64 hi) {
    return rnd.pick(lo, hi);
}
QString text(int words) {
    return rnd.words(kWords, words);
}
QDateTime when() {
    return rnd.aroundNow(700, 20);
}

using bench::median;
using bench::medianMs;
using bench::ms;
using bench::storeAll;

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication qapp(argc, argv);
    const bench::Store benchStore;

    std::vector<Client> clients;
    for (int i = 0; i < 300; ++i) {
        Client c(newUuid());
        c.name = text(2);
        clients.push_back(c);
    }
    std::vector<Project> projects;
    for (int i = 0; i < 600; ++i) {
        Project p(newUuid());
        p.title = text(3);
        p.clientUuid = clients[std::size_t(pick(0, 299))].uuid;
        p.budgetType = BudgetType(pick(0, 2));
        // Both rates are set whatever budget type was drawn.
        p.hourlyRate = 500'000;
        p.monthlyFee = 20'000'000;
        projects.push_back(p);
    }
    std::vector<Invoice> invoices;
    for (int i = 0; i < 3000; ++i) {
        Invoice inv(newUuid());
        // Padded to four digits: 1404-0001 up to 1404-3000.
        inv.number = QStringLiteral("1404-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        const Project& p = projects[std::size_t(pick(0, 599))];
        inv.projectUuid = p.uuid;
        // Copied from the project, so an invoice and its project name the same client.
        inv.clientUuid = p.clientUuid;
        inv.issueDate = when();
        // The bound is drawn anew at each test, giving 1 to 5 items; drawing it once before the
        // loop would change every record after it.
        for (int k = 0; k < pick(1, 5); ++k)
            inv.items << InvoiceItem{text(3), pick(1, 4), pick(100'000, 20'000'000)};
        inv.status = InvoiceStatus(pick(0, 5));
        invoices.push_back(inv);
    }
    std::vector<PaymentRecord> payments;
    for (int i = 0; i < 10'000; ++i) {
        PaymentRecord p(newUuid());
        p.amount = pick(100'000, 90'000'000);
        p.date = when();
        // Every payment belongs to an invoice, a little over three for each on average.
        p.invoiceUuid = invoices[std::size_t(pick(0, 2999))].uuid;
        payments.push_back(p);
    }
    storeAll(clients);
    storeAll(projects);
    storeAll(invoices);
    storeAll(payments);
    AppContext::create();

    InvoicesModel model;
    FinanceFilterController& filter = app().financeFilter();
    int keystroke = 0;
    const QStringList queries = {QStringLiteral("ط"), QStringLiteral("طر"), QStringLiteral("طرا"), QString()};
    std::printf("invoices_tab_search_keystroke %.2f ms\n", medianMs(9, [&] {
                    // Nine runs cycle through the four queries, the empty one included, and end on
                    // the first again.
                    filter.setQuery(queries[keystroke++ % queries.size()]);
                }));
    // Needed because the last run leaves a search in place, which would narrow the list the PDF
    // takes its invoices from.
    filter.clear();

    const QString someInvoice = invoices[1500].uuid;
    std::printf("invoice_form_open %.2f ms\n", medianMs(9, [&] {
                    // A new form in each run, so the figure covers creating, filling and
                    // destroying it.
                    InvoiceForm form;
                    form.setUuid(someInvoice);
                }));
    // One form stays open for all the edits, so opening it is not counted again.
    InvoiceForm form;
    form.setUuid(someInvoice);
    int edit = 0;
    std::printf("invoice_form_discount_edit %.2f ms\n", medianMs(9, [&] {
                    // The discount grows from 1,000 to 9,000 over the runs, so each is a real
                    // change. The totals and suggestions are then read so that anything worked out
                    // on demand falls inside the timing.
                    form.setDiscountText(QString::number(1000 * (++edit)));
                    (void)form.totalText();
                    (void)form.remainingText();
                    (void)form.quickAdds();
                }));

    // Copies the first 200; the list must hold at least that many, which is why the filter is
    // cleared first.
    std::vector<Invoice> some(model.listed().begin(), model.listed().begin() + 200);
    // Loaded outside the timer, so the PDF figure leaves it out.
    const PdfKit kit = PdfKit::load(true, QStringLiteral("fa"));
    std::printf("invoices_list_pdf_200 %.0f ms\n", medianMs(3, [&] {
                    const auto contents = InvoiceExport::listContents(
                        some, *paymentRecordsRepoProvider().items(), FinanceScope::watch(filter.value()));
                    (void)InvoiceExport::listDocument(contents, kit).bytes();
                }));
    return 0;
}
