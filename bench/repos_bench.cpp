// Loads 100,000 records (--records N: that many) into the thirteen repositories (envelope and
// record decoding included) and times uuid lookups on a 20,000-task list. Prints figures; asserts
// nothing.
#include "db/local_store.h"
#include "db/memory_secure_storage.h"
#include "heavy_store.h"
#include "repos/repos.h"
#include "repos/stored_reader.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

long peakRssKb() {
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS c{};
    GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c);
    return long(c.PeakWorkingSetSize / 1024);
#else
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
#endif
}

}  // namespace

// Reads every stored text of the collection with both readers; counts the texts the fast one
// refused.
template <typename T>
void readBoth(double& fastMs, double& ordinaryMs, qsizetype& refused) {
    // The texts are copied out first, so both readers are timed on the same bytes and the walk
    // through the box is in neither figure. Entries without a value are skipped.
    std::vector<QByteArray> texts;
    LocalStore::box(T::kCollection).forEach([&](const QString&, const BoxValue& v) {
        if (v) texts.push_back(*v);
    });
    QElapsedTimer t;
    t.start();
    for (const QByteArray& text : texts) {
        std::optional<T> out;
        // A refusal is only counted. The text is not handed to the ordinary reader here, since the
        // loop below reads all of them anyway.
        if (!StoredReader::readFast<T>(text, out)) ++refused;
    }
    // Added rather than assigned: main passes the same totals for every record type.
    fastMs += double(t.nsecsElapsed()) / 1e6;
    t.restart();
    for (const QByteArray& text : texts) (void)StoredReader::readOrdinary<T>(text);
    ordinaryMs += double(t.nsecsElapsed()) / 1e6;
}

int main(int argc, char** argv) {
    // As the program does; --keep-tz measures without it. --records N scales the store.
    bool keepTz = false;
    int records = 100'000;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--keep-tz") == 0) keepTz = true;
        if (qstrcmp(argv[i], "--records") == 0 && i + 1 < argc)
            records = std::max(1, std::atoi(argv[++i]));
    }
    if (!keepTz) Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LocalStore::configure({dir.path(), std::make_shared<MemorySecureStorage>()});
    LocalStore::init();

    bench::fillHeavyStore(records);
    int total = 0;
    qint64 bytes = 0;
    for (Collection c : kAllCollections) {
        total += int(LocalStore::box(c).size());
        LocalStore::box(c).forEach(
            [&](const QString&, const BoxValue& v) { bytes += v ? v->size() : 0; });
    }
    const long rssFilled = peakRssKb();
    std::printf("records in store: %d, %.1f MB of envelope text (%lld bytes on average)\n", total,
                double(bytes) / 1e6, qlonglong(bytes / qMax(1, total)));

    QElapsedTimer timer;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };

    // Cold: every envelope parsed and every record decoded, as at start-up or after sign-in.
    std::vector<double> cold;
    for (int i = 0; i < 5; ++i) {
        Repos::resetAll();
        timer.restart();
        for (Collection c : kAllCollections) repoFor(c);
        cold.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(
        "full load of the 13 repositories, all %d decoded (5 runs): min %.1f ms,"
        " median %.1f ms (target < 300 ms at 100,000)\n",
        total, *std::min_element(cold.begin(), cold.end()), median(cold));
    std::printf("full_load_median %.1f ms\n", median(cold));
    // --loads-only: stop here, for profiling the load.
    if (argc > 1 && qstrcmp(argv[argc - 1], "--loads-only") == 0) {
        std::printf("peak memory: %ld KiB with the repositories loaded\n", peakRssKb());
        return 0;
    }

    std::printf(
        "peak memory: %ld KiB with the store filled, %ld KiB with the repositories loaded\n",
        rssFilled, peakRssKb());

    // After the peak: the records of one thread come from other heaps than those of four, and
    // the freed ones of the first kind are kept by the allocator.
    std::vector<double> single;
    Repos::setMaxDecodeThreads(1);
    for (int i = 0; i < 3; ++i) {
        Repos::resetAll();
        timer.restart();
        for (Collection c : kAllCollections) repoFor(c);
        single.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Repos::setMaxDecodeThreads(4);
    std::printf("the same on one thread (3 runs): min %.1f ms, median %.1f ms\n",
                *std::min_element(single.begin(), single.end()), median(single));
    // The repositories stay loaded for what follows, as in the program.
    Repos::resetAll();
    for (Collection c : kAllCollections) repoFor(c);

    // Warm: reloadAllRepos when nothing changed, and after a pull changed 1 % of the records.
    std::vector<double> warm;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        reloadAllRepos();
        warm.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("reloadAllRepos, store unchanged: median %.1f ms\n", median(warm));
    for (Collection c : kAllCollections) {
        int k = 0;
        for (const StoredRecord& r : LocalStore::records(c))
            if (k++ % 100 == 0)
                LocalStore::applyRemote(c, r.uuid, r.payload, r.updatedMs + 1, false);
    }
    timer.restart();
    reloadAllRepos();
    std::printf("reloadAllRepos after 1 %% of the records changed: %.1f ms\n",
                double(timer.nsecsElapsed()) / 1e6);

    // Baseline in the same run: envelope decoding alone, without the record types.
    timer.restart();
    qsizetype envelopes = 0;
    for (Collection c : kAllCollections) envelopes += qsizetype(LocalStore::records(c).size());
    std::printf("baseline, envelopes only (LocalStore::records): %.1f ms for %lld\n",
                double(timer.nsecsElapsed()) / 1e6, qlonglong(envelopes));

    // Where the time goes: JSON parsing of the stored texts, then the record types' reading.
    std::vector<Json> payloads;
    payloads.reserve(std::size_t(envelopes));
    timer.restart();
    for (Collection c : kAllCollections)
        LocalStore::box(c).forEach([&](const QString&, const BoxValue& v) {
            if (v) payloads.push_back(Json::parse(v->constData(), v->constData() + v->size()));
        });
    std::printf("  of which JSON parsing alone: %.1f ms\n", double(timer.nsecsElapsed()) / 1e6);
    timer.restart();
    std::size_t at = 0;
    qsizetype decoded = 0;
    for (Collection c : kAllCollections) {
        const auto n = std::size_t(LocalStore::box(c).size());
        for (std::size_t i = 0; i < n; ++i, ++at) {
            const Json& p = payloads[at]["payload"];
            if (!payloadProblem(c, p)) ++decoded;
        }
    }
    std::printf("  record reading (fromMap) alone: %.1f ms for %lld\n",
                double(timer.nsecsElapsed()) / 1e6, qlonglong(decoded));
    payloads.clear();
    payloads.shrink_to_fit();

    double fastMs = 0, ordinaryMs = 0;
    qsizetype refused = 0;
    readBoth<TaskItem>(fastMs, ordinaryMs, refused);
    readBoth<TimeEntry>(fastMs, ordinaryMs, refused);
    readBoth<LedgerEntry>(fastMs, ordinaryMs, refused);
    readBoth<PaymentRecord>(fastMs, ordinaryMs, refused);
    readBoth<Invoice>(fastMs, ordinaryMs, refused);
    readBoth<NoteItem>(fastMs, ordinaryMs, refused);
    readBoth<Expense>(fastMs, ordinaryMs, refused);
    readBoth<Milestone>(fastMs, ordinaryMs, refused);
    readBoth<Project>(fastMs, ordinaryMs, refused);
    readBoth<Client>(fastMs, ordinaryMs, refused);
    readBoth<ScopeChange>(fastMs, ordinaryMs, refused);
    readBoth<LedgerRule>(fastMs, ordinaryMs, refused);
    readBoth<ProjectTemplate>(fastMs, ordinaryMs, refused);
    std::printf("stored_read_fast %.1f ms\n", fastMs);
    std::printf("stored_read_ordinary %.1f ms\n", ordinaryMs);
    std::printf("stored_read_refused %lld records\n", qlonglong(refused));

    int unreadable = 0;
    for (Collection c : kAllCollections) unreadable += Repos::unreadableCount(c);
    std::printf("unreadable records: %d\n", unreadable);

    auto& tasks = tasksRepoProvider();
    const auto list = tasks.items();
    std::vector<QString> keys;
    keys.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        // Mostly hits, some misses, as tiles resolving deleted references do.
        if (i % 20 == 0)
            keys.push_back(newUuid());
        else
            keys.push_back((*list)[bench::pick(0, list->size() - 1)].uuid);
    }
    tasks.byUuid(keys[0]);  // the first lookup builds the index: timed separately below

    qint64 hits = 0;
    timer.restart();
    for (const QString& k : keys)
        if (tasks.byUuid(k)) ++hits;
    const double lookupNs = double(timer.nsecsElapsed());
    std::printf(
        "1,000,000 byUuid on %lld tasks: %.1f ms, %.1f ns per lookup (target < 60 ns),"
        " %lld hits\n",
        qlonglong(list->size()), lookupNs / 1e6, lookupNs / 1e6, qlonglong(hits));
    std::printf("by_uuid %.1f ns\n", lookupNs / 1e6);

    // Where that time goes: the same lookups over 1,000 keys whose texts stay in the cache, so
    // that only the index's own memory is cold.
    hits = 0;
    timer.restart();
    for (int round = 0; round < 1000; ++round)
        for (int i = 0; i < 1000; ++i)
            if (tasks.byUuid(keys[std::size_t(i)])) ++hits;
    std::printf("by_uuid_hot_keys %.1f ns\n", double(timer.nsecsElapsed()) / 1e6);

    // The same without taking a share of the list: what the index itself costs.
    hits = 0;
    timer.restart();
    for (const QString& k : keys)
        if (list->find(k)) ++hits;
    std::printf("1,000,000 RecordList::find on the same list: %.1f ns per lookup, %lld hits\n",
                double(timer.nsecsElapsed()) / 1e6, qlonglong(hits));

    hits = 0;
    timer.restart();
    for (const QString& k : keys)
        if (findByUuid(*list, std::optional<QString>(k))) ++hits;
    const double rawNs = double(timer.nsecsElapsed());
    std::printf("1,000,000 findByUuid on the same list: %.1f ns per lookup, %lld hits\n",
                rawNs / 1e6, qlonglong(hits));

    timer.restart();
    const RecordList<TaskItem> fresh(list->items());
    const double copyMs = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    fresh.find(keys[1]);
    std::printf("copying the 20,000-task list: %.2f ms; building its index: %.2f ms\n", copyMs,
                double(timer.nsecsElapsed()) / 1e6);
    std::printf("peak memory at end, baselines included: %ld KiB\n", peakRssKb());

    Repos::resetAll();
    LocalStore::shutdown();
    return 0;
}
