// Loads 100,000 records into the thirteen repositories (envelope and record decoding included)
// and times uuid lookups on a 20,000-task list. Prints figures; asserts nothing.
#include "db/local_store.h"
#include "db/memory_secure_storage.h"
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

std::mt19937_64 rng(42);
qint64 pick(qint64 lo, qint64 hi) {
    return std::uniform_int_distribution<qint64>(lo, hi)(rng);
}
QString text(int words) {
    static const QStringList pool = {"طراحی", "لوگو", "برای",  "شرکت",    "Website", "redesign",
                                     "جلسه",  "با",   "مشتری", "invoice", "پرداخت",  "ماهانه"};
    QStringList out;
    for (int i = 0; i < words; ++i) out << pool[pick(0, pool.size() - 1)];
    return out.join(' ');
}
QDateTime when() {
    return QDateTime::fromMSecsSinceEpoch(pick(1'672'531'200'000, 1'800'000'000'000));
}

template <typename T>
T make(const QString& uuid);

template <>
Client make(const QString& u) {
    Client r(u);
    r.name = text(2), r.company = text(2), r.phone = "09121234567", r.email = "a@b.ir";
    r.notes = text(8);
    return r;
}
template <>
Project make(const QString& u) {
    Project r(u);
    r.title = text(3), r.clientUuid = newUuid(), r.description = text(15);
    r.budgetAmount = pick(0, 900'000'000), r.startDate = when(), r.dueDate = when(),
    r.scope = text(10);
    return r;
}
template <>
Milestone make(const QString& u) {
    Milestone r(u);
    r.projectUuid = newUuid(), r.title = text(3), r.amount = pick(0, 90'000'000),
    r.dueDate = when();
    return r;
}
template <>
TaskItem make(const QString& u) {
    TaskItem r(u);
    r.title = text(4), r.note = text(12), r.projectUuid = newUuid(), r.dueAt = when();
    r.estimateMinutes = pick(0, 600), r.createdAt = when();
    for (qint64 i = pick(0, 4); i > 0; --i) r.checklist.append({text(3), pick(0, 1) == 1});
    if (pick(0, 4) == 0)
        r.attachments.append({newUuid(), "shot.png", "image/png", pick(0, 1 << 22)});
    return r;
}
template <>
TimeEntry make(const QString& u) {
    TimeEntry r(u);
    r.projectUuid = newUuid(), r.taskUuid = newUuid(), r.startedAt = when();
    r.durationSeconds = pick(60, 20'000), r.note = text(4);
    return r;
}
template <>
Invoice make(const QString& u) {
    Invoice r(u);
    r.number = QString::number(pick(1000, 9999)), r.clientUuid = newUuid(), r.clientName = text(2);
    r.issueDate = when(), r.dueDate = when(), r.taxPercent = 9, r.notes = text(6);
    for (qint64 i = pick(1, 5); i > 0; --i)
        r.items.append({text(3), pick(1, 5), pick(1, 9'000'000)});
    return r;
}
template <>
PaymentRecord make(const QString& u) {
    PaymentRecord r(u);
    r.amount = pick(1, 90'000'000), r.date = when(), r.invoiceUuid = newUuid(), r.note = text(3);
    return r;
}
template <>
NoteItem make(const QString& u) {
    NoteItem r(u);
    r.title = text(3), r.body = text(60), r.updatedAt = when();
    return r;
}
template <>
ScopeChange make(const QString& u) {
    ScopeChange r(u);
    r.projectUuid = newUuid(), r.title = text(3), r.description = text(12), r.createdAt = when();
    return r;
}
template <>
Expense make(const QString& u) {
    Expense r(u);
    r.amount = pick(1, 9'000'000), r.date = when(), r.note = text(4);
    return r;
}
template <>
LedgerEntry make(const QString& u) {
    LedgerEntry r(u);
    r.title = text(2), r.amount = pick(1, 9'000'000), r.date = when(), r.ruleUuid = newUuid();
    return r;
}
template <>
LedgerRule make(const QString& u) {
    LedgerRule r(u);
    r.title = text(2), r.amount = pick(1, 9'000'000), r.startDate = when();
    return r;
}
template <>
ProjectTemplate make(const QString& u) {
    ProjectTemplate r(u);
    r.name = text(2), r.description = text(12), r.scope = text(8), r.createdAt = when();
    return r;
}

// Writes n records in one batch, as a migration would.
template <typename T>
void fill(int n) {
    Box::Entries entries;
    entries.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const T r = make<T>(newUuid());
        entries.emplace_back(
            r.uuid, StoredRecord{r.uuid, r.toMap(), 1'700'000'000'000 + i, false, false}.encode());
    }
    LocalStore::box(T::kCollection).putAll(entries);
}

}  // namespace

// Reads every stored text of the collection with both readers; counts the texts the fast one
// refused.
template <typename T>
void readBoth(double& fastMs, double& ordinaryMs, qsizetype& refused) {
    std::vector<QByteArray> texts;
    LocalStore::box(T::kCollection).forEach([&](const QString&, const BoxValue& v) {
        if (v) texts.push_back(*v);
    });
    QElapsedTimer t;
    t.start();
    for (const QByteArray& text : texts) {
        std::optional<T> out;
        if (!StoredReader::readFast<T>(text, out)) ++refused;
    }
    fastMs += double(t.nsecsElapsed()) / 1e6;
    t.restart();
    for (const QByteArray& text : texts) (void)StoredReader::readOrdinary<T>(text);
    ordinaryMs += double(t.nsecsElapsed()) / 1e6;
}

int main(int argc, char** argv) {
    // As the program does; --keep-tz measures without it.
    if (!(argc > 1 && qstrcmp(argv[1], "--keep-tz") == 0)) Clock::pinSystemZone();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LocalStore::configure({dir.path(), std::make_shared<MemorySecureStorage>()});
    LocalStore::init();

    // A heavy user's store: 100,000 records, tasks and time the largest share.
    fill<TaskItem>(20'000);
    fill<TimeEntry>(30'000);
    fill<LedgerEntry>(12'000);
    fill<PaymentRecord>(8'000);
    fill<Invoice>(6'000);
    fill<NoteItem>(5'000);
    fill<Expense>(6'000);
    fill<Milestone>(4'000);
    fill<Project>(2'500);
    fill<Client>(2'000);
    fill<ScopeChange>(2'000);
    fill<LedgerRule>(1'000);
    fill<ProjectTemplate>(1'500);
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
        "full load of the 13 repositories, all 100,000 decoded (5 runs): min %.1f ms,"
        " median %.1f ms (target < 300 ms)\n",
        *std::min_element(cold.begin(), cold.end()), median(cold));
    std::printf("full_load_median %.1f ms\n", median(cold));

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
    Repos::resetAll();
    for (Collection c : kAllCollections) repoFor(c);

    std::printf(
        "peak memory: %ld KiB with the store filled, %ld KiB with the repositories loaded\n",
        rssFilled, peakRssKb());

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
            keys.push_back((*list)[pick(0, list->size() - 1)].uuid);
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
