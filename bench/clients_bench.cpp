// The clients page over a heavy user's store: 1,500 clients, 4,000 projects, 8,000 invoices and
// 30,000 payments. Times the list's first build, one keystroke of search, a payment saved (the
// card figures are recounted), the account of one client and its statement (rows and PDF).
// Prints "name figure unit" lines; asserts nothing.
#include "bench_support.h"
#include "client_statement.h"
#include "clients_model.h"
#include "finance/client_account.h"
#include "repos/repos.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Builds linked records in memory, writes them to the store in one go, then puts one ClientsModel
// and the statement code through their work under a timer. Clients come first, then projects,
// invoices and payments, because each later kind picks its uuids from the vectors before it. All
// random values come from this one generator, so adding, removing or reordering a draw changes
// every record built after it. The model stays alive through the search and payment timings, and
// is destroyed before the repositories and the store it reads from.
bench::Random rnd(11);
const QStringList kWords = {"سارا",  "رضایی", "استودیو", "نیلگون", "Omid", "Karimi",
                                     "شرکت", "طراحی", "Studio",  "Trading", "پارس", "مهر"};

qint64 pick(qint64 lo, qint64 hi) {
    return rnd.pick(lo, hi);
}
QString text(int words) {
    return rnd.words(kWords, words);
}
// A fixed span of 50,000,000 seconds, about 578 days, so the records do not slide with the day the
// benchmark is run.
QDateTime when() {
    return rnd.between(1'700'000'000'000, 1'750'000'000'000);
}

using bench::median;
using bench::medianMs;
using bench::ms;
using bench::storeAll;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must be a named variable: its temporary folder holds the store's files and is removed when
    // the object dies, so it has to outlive everything below.
    const bench::Store benchStore;

    std::vector<Client> clients;
    for (int i = 0; i < 1500; ++i) {
        Client c(newUuid());
        c.name = text(2), c.company = text(2);
        // The lower bound keeps the random part at seven digits, so each number has eleven.
        c.phone = QStringLiteral("0912%1").arg(pick(1'000'000, 9'999'999));
        c.email = QStringLiteral("c%1@example.ir").arg(i);
        clients.push_back(c);
    }
    // Takes the vector by reference and is called only once it is full. The bound 1499 is tied by
    // hand to the 1500 of the loop above, as are 7999 and 3999 below to theirs.
    const auto anyClient = [&] { return clients[std::size_t(pick(0, 1499))].uuid; };
    std::vector<Project> projects;
    for (int i = 0; i < 4000; ++i) {
        Project p(newUuid());
        p.title = text(3), p.clientUuid = anyClient();
        projects.push_back(p);
    }
    std::vector<Invoice> invoices;
    for (int i = 0; i < 8000; ++i) {
        Invoice inv(newUuid());
        inv.number = QStringLiteral("INV-%1").arg(i);
        inv.clientUuid = anyClient();
        inv.issueDate = when();
        inv.status = InvoiceStatus(pick(0, 5));
        // Inside braces the three draws run left to right by the language's rule, so the same seed
        // gives the same item with any compiler.
        inv.items = {InvoiceItem{text(2), pick(1, 5), pick(100'000, 9'000'000)}};
        invoices.push_back(inv);
    }
    std::vector<PaymentRecord> payments;
    for (int i = 0; i < 30'000; ++i) {
        PaymentRecord p(newUuid());
        p.amount = pick(100'000, 9'000'000), p.date = when();
        // Spreads the payments over the three ways one can reach a client: through an invoice,
        // through a project, or directly. Each gets about 10,000 of the 30,000.
        switch (pick(0, 2)) {
            case 0: p.invoiceUuid = invoices[std::size_t(pick(0, 7999))].uuid; break;
            case 1: p.projectUuid = projects[std::size_t(pick(0, 3999))].uuid; break;
            default: p.clientUuid = anyClient(); break;
        }
        payments.push_back(p);
    }
    storeAll(clients);
    storeAll(projects);
    storeAll(invoices);
    storeAll(payments);

    QElapsedTimer timer;
    timer.start();
    // Held by pointer so that it can be destroyed by hand at the end, before the repositories go.
    auto owned = std::make_unique<ClientsModel>();
    ClientsModel& model = *owned;
    const double first = ms(timer);

    const QStringList typed = {QStringLiteral("س"), QStringLiteral("سا"), QStringLiteral("سار"),
                               QStringLiteral("سارا")};
    std::vector<double> keystroke;
    // Eight rounds of four prefixes give 32 samples. The search is emptied between rounds outside
    // the timer, so the one-letter search starts from the full list each time.
    for (int round = 0; round < 8; ++round) {
        for (const QString& t : typed) {
            timer.restart();
            model.setSearchText(t);
            keystroke.push_back(ms(timer));
        }
        model.setSearchText({});
    }

    std::vector<double> paymentSaved;
    for (int i = 0; i < 8; ++i) {
        PaymentRecord p = payments[std::size_t(i)];
        // One unit more makes the saved record differ from the stored one. The copy and the change
        // come before the restart and are not timed.
        p.amount += 1;
        timer.restart();
        paymentRecordsRepoProvider().save(p);  // the model recounts the cards
        paymentSaved.push_back(ms(timer));
    }

    std::vector<double> account, statement;
    // Fetched once, outside the timers, so the statement figure covers making the rows and not
    // getting the lists.
    const auto allInvoices = invoicesRepoProvider().items();
    const auto allPayments = paymentRecordsRepoProvider().items();
    for (int i = 0; i < 8; ++i) {
        const Client& c = clients[std::size_t(i)];
        timer.restart();
        const ClientAccount a = ClientAccount::of(c.uuid);
        account.push_back(ms(timer));
        timer.restart();
        const ClientStatementContents made =
            ClientStatement::contents(c, a, {*allInvoices, *allPayments, QDate(2025, 6, 15), {}, {}});
        statement.push_back(ms(timer));
    }
    const Client& c = clients[0];
    // A single run from start to end: loading the kit, the account, the rows and the PDF bytes. It
    // therefore includes work that the account and rows figures also measure.
    timer.restart();
    const PdfKit kit = PdfKit::load(true, QStringLiteral("fa"));
    const ClientStatementContents made = ClientStatement::contents(
        c, ClientAccount::of(c.uuid), {*allInvoices, *allPayments, QDate(2025, 6, 15), {}, {}});
    const QByteArray pdf = ClientStatement::document(made, kit).bytes();
    const double pdfMs = ms(timer);

    std::printf("clients_model_first_build %.2f ms\n", first);
    std::printf("clients_model_search_keystroke_median %.2f ms\n", median(keystroke));
    std::printf("clients_model_search_keystroke_max %.2f ms\n",
                *std::max_element(keystroke.begin(), keystroke.end()));
    std::printf("clients_model_payment_saved_median %.2f ms\n", median(paymentSaved));
    std::printf("client_account_median %.2f ms\n", median(account));
    std::printf("client_statement_rows_median %.2f ms\n", median(statement));
    std::printf("client_statement_pdf %.2f ms\n", pdfMs);
    std::printf("client_statement_pdf_size %lld bytes\n", static_cast<long long>(pdf.size()));
    std::fflush(stdout);

    // Users go before what they use: the model, then the repositories, then the store.
    owned.reset();
    Repos::resetAll();
    LocalStore::shutdown();
    return 0;
}
