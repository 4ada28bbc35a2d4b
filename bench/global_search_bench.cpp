// The search palette over the heavy user's store of 100,000 records: building its index, each
// keystroke of typed queries (the index search alone and with the palette's display rows), and
// the first keystroke after a save. Prints "name figure unit" lines; asserts nothing.
#include "bench_support.h"
#include "global_search_model.h"
#include "heavy_store.h"
#include "repos/repos.h"
#include "search/global_search.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void print(const char* name, double value, const char* unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
}

// Every prefix of each query, as typed.
std::vector<QString> keystrokes(const QStringList& queries) {
    // The query "zzzz" gives z, zz, zzz and zzzz. Prefixes grow by one UTF-16 unit, and an empty
    // query gives none.
    std::vector<QString> out;
    for (const QString& q : queries)
        for (qsizetype n = 1; n <= q.size(); ++n) out.push_back(q.left(n));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    bench::Store storage;
    const int records = bench::fillHeavyStore();
    std::printf("global_search_records %d count\n", records);

    // Eight of the kinds in the store are searched; milestones, time entries and the others are
    // filled but not handed over.
    GlobalSearch search({clientsRepoProvider(), projectsRepoProvider(), tasksRepoProvider(),
                         invoicesRepoProvider(), paymentRecordsRepoProvider(),
                         expensesRepoProvider(), notesRepoProvider(), ledgerEntriesRepoProvider()});
    QElapsedTimer t;
    t.start();
    // Built ahead of the queries, so that its cost is reported alone and not charged to the first
    // keystroke.
    search.prepare();
    print("global_search_index_build", bench::ms(t), "ms");

    // A copy, used twice: its number is one of the typed queries, and the copy is later edited and
    // saved back.
    const Invoice sample = (*invoicesRepoProvider().items())[42];
    // Persian and Latin words, an invoice number, an amount in Persian digits with separators, a
    // word spelled with the Arabic kaf, and a text that none of the generated words contain.
    const QStringList queries = {QStringLiteral("طراحی لوگو"),
                                 QStringLiteral("website redesign"),
                                 sample.number,
                                 QStringLiteral("۱٬۲۵۰٬۰۰۰"),
                                 QStringLiteral("كتاب"),
                                 QStringLiteral("zzzz")};
    const std::vector<QString> typed = keystrokes(queries);

    // Times `one` for each prefix over three rounds, then prints the median and the maximum of all
    // samples together. The maximum therefore includes any first-call cost in round one.
    const auto figures = [&](const char* median, const char* max, auto&& one) {
        std::vector<double> v;
        for (int round = 0; round < 3; ++round)
            for (const QString& q : typed) {
                QElapsedTimer k;
                k.start();
                one(q);
                v.push_back(bench::ms(k));
                // Printed after the sample is taken, so listing each keystroke doesn't add to its
                // own time.
                if (round == 0 && qEnvironmentVariableIsSet("GLOBAL_SEARCH_EACH"))
                    std::printf("  %s %.2f\n", qPrintable(q), v.back());
            }
        print(median, bench::median(v), "ms");
        print(max, *std::max_element(v.begin(), v.end()), "ms");
    };
    std::size_t sink = 0;
    figures("global_search_keystroke_median", "global_search_keystroke_max", [&](const QString& q) {
        sink += search.search(q, GlobalSearchModel::kPerKind).size();
    });

    GlobalSearchModel model(search, nullptr);
    figures("global_search_model_keystroke_median", "global_search_model_keystroke_max",
            [&](const QString& q) { model.setSearchText(q); });

    // One save marks its kind stale: the next keystroke re-reads it.
    Invoice edited = sample;
    // The note holds the very word searched for next.
    edited.notes = QStringLiteral("ویرایش شده");
    invoicesRepoProvider().save(edited);
    // Restarted after the save, so the figure covers the search and the re-reading but not the
    // write.
    t.restart();
    (void)search.search(QStringLiteral("ویرایش"), 5);
    print("global_search_keystroke_after_save", bench::ms(t), "ms");
    // The same measurement for tasks, which at 20,000 records are over three times as many as the
    // 6,000 invoices.
    TaskItem task = (*tasksRepoProvider().items())[7];
    task.title = QStringLiteral("طراحی دوباره");
    tasksRepoProvider().save(task);
    t.restart();
    (void)search.search(QStringLiteral("طراحی"), 5);
    print("global_search_keystroke_after_task_save", bench::ms(t), "ms");
    return sink == 0 ? 1 : 0;
}
