// The finance tabs over a heavy user's store: 10,000 payments, 3,000 invoices, 5,000 expenses,
// 600 projects and 300 clients. Times each tab's screen model after a change of the finance
// filter (period, status, client, a search keystroke, clear) and the summary after a payment is
// saved. Prints "name figure unit" lines; asserts nothing.
#include "bench_support.h"
#include "app_context.h"
#include "finance/finance_filter.h"
#include "finance_lists.h"
#include "finance_summary_model.h"
#include "repos/repos.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Fills the store, then lets one screen model at a time live through the same script of filter
// changes, and lastly times the summary model over saved payments. The models are driven through
// the one FinanceFilterController of the application context, which keeps its state from step to
// step, round to round and tab to tab. The records are stored before the context is created, and
// the models are gone before the context, the repositories and the store are taken down in that
// order.
bench::Random rnd(11);
const QStringList kWords = {"طراحی", "لوگو",   "برای",    "شرکت",    "Website", "redesign",
                                     "جلسه",  "سایت",   "فروشگاه", "invoice", "پرداخت",  "ماهانه",
                                     "hosting", "سرور", "اجاره",   "بیعانه"};

qint64 pick(qint64 lo, qint64 hi) {
    return rnd.pick(lo, hi);
}
QString text(int words) {
    return rnd.words(kWords, words);
}
QDateTime when() {
    // Offsets are seeded but counted from now, so the period filter finds recent records whatever
    // the day; the dates themselves move with the day of the run.
    return rnd.aroundNow(700, 20);
}

// The filter changes a user makes one after another; each is timed on its own.
struct Step {
    const char* name;
    // Makes one change on the shared filter. What it leaves behind is where the next step starts.
    std::function<void(FinanceFilterController&)> apply;
};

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
        c.phone = QStringLiteral("0912%1").arg(pick(1000000, 9999999));
        clients.push_back(c);
    }
    std::vector<Project> projects;
    for (int i = 0; i < 600; ++i) {
        Project p(newUuid());
        p.title = text(3);
        p.clientUuid = clients[std::size_t(pick(0, 299))].uuid;
        projects.push_back(p);
    }
    std::vector<Invoice> invoices;
    for (int i = 0; i < 3000; ++i) {
        Invoice inv(newUuid());
        inv.number = QStringLiteral("INV-%1").arg(1000 + i);
        // A reference into the vector is sound here because projects no longer grows.
        const Project& p = projects[std::size_t(pick(0, 599))];
        inv.projectUuid = p.uuid;
        // Nine invoices in ten take their project's client; the tenth has only a typed name and
        // leaves clientUuid empty.
        if (pick(0, 9) > 0) inv.clientUuid = p.clientUuid;
        else inv.clientName = text(2);
        inv.issueDate = when();
        // Three in four get a due date, 7 to 45 days after issue.
        if (pick(0, 3) > 0) inv.dueDate = inv.issueDate.addDays(pick(7, 45));
        // The bound is drawn again at each test. The first test passes since 0 is below any draw,
        // and a sixth cannot since 5 is not, so an invoice has 1 to 5 items. A single item comes
        // up one time in five, when the second draw is 1.
        for (int k = 0; k < pick(1, 5); ++k)
            inv.items << InvoiceItem{text(3), pick(1, 4), pick(100'000, 20'000'000)};
        // Either no tax or 9 percent.
        inv.taxPercent = pick(0, 1) * 9;
        inv.status = InvoiceStatus(pick(0, 5));
        inv.notes = text(6);
        invoices.push_back(inv);
    }
    std::vector<PaymentRecord> payments;
    for (int i = 0; i < 10'000; ++i) {
        PaymentRecord p(newUuid());
        p.amount = pick(100'000, 90'000'000);
        p.date = when();
        p.method = PayMethod(pick(0, 4));
        // Two payments in three go to an invoice, the third to a project, so no payment carries
        // both.
        if (pick(0, 2) > 0) p.invoiceUuid = invoices[std::size_t(pick(0, 2999))].uuid;
        else p.projectUuid = projects[std::size_t(pick(0, 599))].uuid;
        if (pick(0, 3) == 0) p.note = text(4);
        payments.push_back(p);
    }
    std::vector<Expense> expenses;
    for (int i = 0; i < 5000; ++i) {
        Expense e(newUuid());
        e.amount = pick(10'000, 20'000'000);
        e.date = when();
        e.category = ExpenseCategory(pick(0, 6));
        if (pick(0, 1)) e.projectUuid = projects[std::size_t(pick(0, 599))].uuid;
        e.note = text(3);
        expenses.push_back(e);
    }
    storeAll(clients);
    storeAll(projects);
    storeAll(invoices);
    storeAll(payments);
    storeAll(expenses);
    // Comes after the records are written and before the first use of app(). The filter reference
    // below belongs to the context and ends with it.
    AppContext::create();
    FinanceFilterController& filter = app().financeFilter();

    // The first invoice may be one with only a typed name; the first client then stands in, so the
    // client step has a uuid either way.
    const QString someClient = invoices[0].clientUuid.value_or(clients[0].uuid);
    // The order is part of the measurement, since each step works on the filter the last one left.
    // The status toggles and the client come before clear(), and the searches before an empty
    // query, so that these settings do not pile up over the rounds.
    const std::vector<Step> steps = {
        {"period_this_year", [](auto& f) { f.setPeriod(FinancePeriod::thisYear); }},
        {"status_paid", [](auto& f) { f.toggleStatus(InvoiceStatus::paid); }},
        {"status_overdue", [](auto& f) { f.toggleStatus(InvoiceStatus::overdue); }},
        {"client", [&](auto& f) { f.setClientUuid(someClient, *projectsRepoProvider().items()); }},
        {"clear", [](auto& f) { f.clear(); }},
        {"search_1", [](auto& f) { f.setQuery(QStringLiteral("ط")); }},
        {"search_2", [](auto& f) { f.setQuery(QStringLiteral("طرا")); }},
        {"search_3", [](auto& f) { f.setQuery(QStringLiteral("طراحی")); }},
        {"search_amount", [](auto& f) { f.setQuery(QStringLiteral("۱٬۲۵۰")); }},
        {"search_clear", [](auto& f) { f.setQuery({}); }},
        {"period_all", [](auto& f) { f.setPeriod(FinancePeriod::all); }},
    };

    // Times every step over one model at a time: a filter change rebuilds every tab that is
    // alive, and each tab's share is what a change costs it.
    const auto run = [&](const char* tab, const std::function<std::unique_ptr<QObject>()>& make) {
        QElapsedTimer timer;
        timer.start();
        // Owned as a plain QObject so that one routine serves every tab; its virtual destructor
        // makes that deletion valid. The model dies when this call returns, so the next tab is
        // timed alone.
        std::unique_ptr<QObject> model = make();
        const double first = double(timer.nsecsElapsed()) / 1e6;
        // Five rounds of eleven steps give 55 samples; the median is the 28th in order.
        std::vector<double> all;
        for (int round = 0; round < 5; ++round)
            for (const Step& s : steps) {
                timer.restart();
                // The figure takes in whatever the connected model does before the call returns.
                s.apply(filter);
                all.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        std::printf("finance_%s_first_build %.2f ms\n", tab, first);
        std::printf("finance_%s_filter_change_median %.2f ms\n", tab, median(all));
        std::printf("finance_%s_filter_change_max %.2f ms\n", tab,
                    *std::max_element(all.begin(), all.end()));
    };
    run("incomes", [] { return std::make_unique<IncomesModel>(); });
    run("expenses", [] { return std::make_unique<ExpensesModel>(); });
    // The invoices tab tests every invoice against the scope on each change.
    run("invoices_scope", [] {
        struct Invoices : QObject {
            QMetaObject::Connection c;
            int listed = 0;
        };
        auto o = std::make_unique<Invoices>();
        Invoices* self = o.get();
        // Passing self as the context ties the connection to the object's life, so the lambda
        // cannot run on it after it is deleted. Nothing is counted until the filter changes, so
        // this tab's first-build figure covers only creating and connecting the object.
        self->c = QObject::connect(&app().financeFilter(), &FinanceFilterController::changed, self, [self] {
            // Made once for each change, outside the loop, so its cost is not multiplied by the
            // 3,000 invoices.
            const FinanceScope scope = FinanceScope::watch(app().financeFilter().value());
            // Starts from zero so that the count is of this change alone and not a running total.
            self->listed = 0;
            for (const Invoice& i : *invoicesRepoProvider().items()) self->listed += scope.matchesInvoice(i);
        });
        return std::unique_ptr<QObject>(std::move(o));
    });

    // The summary does not follow the filter; it follows the records.
    {
        // The enclosing block ends the model's life before the context is destroyed below.
        FinanceSummaryModel summary;
        std::vector<double> saves;
        QElapsedTimer timer;
        for (int i = 0; i < 8; ++i) {
            PaymentRecord p = payments[std::size_t(i)];
            // Changes the amount so that the save carries a real difference; eight separate
            // payments are saved once each.
            p.amount += 1;
            timer.restart();
            paymentRecordsRepoProvider().save(p);
            saves.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::printf("finance_summary_payment_saved_median %.2f ms\n", median(saves));
        std::printf("finance_summary_receivables %lld count\n", qint64(summary.receivables().size()));
    }
    std::fflush(stdout);

    AppContext::destroy();
    Repos::resetAll();
    LocalStore::shutdown();
    return 0;
}
