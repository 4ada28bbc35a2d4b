// The invoices tab and form over a heavy user's store: 3,000 invoices, 10,000 payments, 300
// clients and 600 projects. Times the tab's model after a search keystroke, opening an invoice in
// the form, one edit of the discount (totals and suggestions recomputed), and the list PDF of 200
// invoices. Prints "name figure unit" lines; asserts nothing.
#include "app_context.h"
#include "db/local_store.h"
#include "db/memory_secure_storage.h"
#include "finance/finance_filter.h"
#include "invoice_export.h"
#include "invoice_form.h"
#include "invoices_model.h"
#include "repos/repos.h"
#include "utils/localization.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

namespace {

std::mt19937_64 rng(17);
qint64 pick(qint64 lo, qint64 hi) {
    return std::uniform_int_distribution<qint64>(lo, hi)(rng);
}
QString text(int words) {
    static const QStringList pool = {"طراحی", "لوگو", "برای", "شرکت", "Website", "redesign",
                                     "جلسه", "سایت", "فروشگاه", "hosting", "سرور", "ماهانه"};
    QStringList out;
    for (int i = 0; i < words; ++i) out << pool[pick(0, pool.size() - 1)];
    return out.join(' ');
}
QDateTime when() {
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() -
                                          pick(-20, 700) * 24LL * 3600 * 1000);
}

template <typename T>
void store(const std::vector<T>& records) {
    Box::Entries entries;
    entries.reserve(records.size());
    qint64 stamp = 1'700'000'000'000;
    for (const T& r : records)
        entries.emplace_back(r.uuid, StoredRecord{r.uuid, r.toMap(), ++stamp, false, false}.encode());
    LocalStore::box(T::kCollection).putAll(entries);
}

double medianMs(int runs, const std::function<void()>& work) {
    std::vector<double> v;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        v.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication qapp(argc, argv);
    QTemporaryDir dir;
    LocalStore::configure({dir.path(), std::make_shared<MemorySecureStorage>()});
    LocalStore::init();
    Localization::instance().setLanguage(QStringLiteral("fa"));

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
        p.hourlyRate = 500'000;
        p.monthlyFee = 20'000'000;
        projects.push_back(p);
    }
    std::vector<Invoice> invoices;
    for (int i = 0; i < 3000; ++i) {
        Invoice inv(newUuid());
        inv.number = QStringLiteral("1404-%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        const Project& p = projects[std::size_t(pick(0, 599))];
        inv.projectUuid = p.uuid;
        inv.clientUuid = p.clientUuid;
        inv.issueDate = when();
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
        p.invoiceUuid = invoices[std::size_t(pick(0, 2999))].uuid;
        payments.push_back(p);
    }
    store(clients);
    store(projects);
    store(invoices);
    store(payments);
    AppContext::create();

    InvoicesModel model;
    FinanceFilterController& filter = app().financeFilter();
    int keystroke = 0;
    const QStringList queries = {QStringLiteral("ط"), QStringLiteral("طر"), QStringLiteral("طرا"), QString()};
    std::printf("invoices_tab_search_keystroke %.2f ms\n", medianMs(9, [&] {
                    filter.setQuery(queries[keystroke++ % queries.size()]);
                }));
    filter.clear();

    const QString someInvoice = invoices[1500].uuid;
    std::printf("invoice_form_open %.2f ms\n", medianMs(9, [&] {
                    InvoiceForm form;
                    form.setUuid(someInvoice);
                }));
    InvoiceForm form;
    form.setUuid(someInvoice);
    int edit = 0;
    std::printf("invoice_form_discount_edit %.2f ms\n", medianMs(9, [&] {
                    form.setDiscountText(QString::number(1000 * (++edit)));
                    (void)form.totalText();
                    (void)form.remainingText();
                    (void)form.quickAdds();
                }));

    std::vector<Invoice> some(model.listed().begin(), model.listed().begin() + 200);
    const PdfKit kit = PdfKit::load(true, QStringLiteral("fa"));
    std::printf("invoices_list_pdf_200 %.0f ms\n", medianMs(3, [&] {
                    const auto contents = InvoiceExport::listContents(
                        some, *paymentRecordsRepoProvider().items(), FinanceScope::watch(filter.value()));
                    (void)InvoiceExport::listDocument(contents, kit).bytes();
                }));
    return 0;
}
