// Store benchmark: 100,000 envelopes of about 400 bytes over the thirteen collections.
// Prints put latency, the cost of making writes durable, open (init) time, compaction time and peak
// memory, next to SQLite (one table, WAL) holding and reading the same rows, measured in the same
// run.
//   store_bench [--count N] [--dir DIR]
#include "db/box.h"
#include "db/local_store.h"
#include "db/memory_secure_storage.h"
#include "db/stored_record.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// Finds the status line that starts with the field's name, cuts the name off and keeps the first
// number: "VmRSS:    5120 kB" gives 5120, in kB. The caller passes the colon too, so that a longer
// field name cannot match. Gives -1 when the file cannot be opened, as on systems without /proc,
// or when the field is not there.
qint64 statusKb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The title grows by whole words until it holds at least 200 bytes, not letters: a Persian letter
// takes two bytes in UTF-8, so such words fill it sooner. The notes run from 60 to 119 bytes with
// i, which keeps the records from being all of one size.
Json payloadFor(const QString& uuid, int i, QRandomGenerator& rng) {
    static const char* words[] = {"طراحی", "لوگو", "وبسایت", "design", "review", "invoice", "جلسه", "تحویل"};
    std::string title;
    while (title.size() < 200) title += std::string(words[rng.bounded(8)]) + " ";
    return Json{{"uuid", uuid.toStdString()},     {"title", title},          {"amount", qint64(rng.bounded(1, 90000000))},
                {"status", "inProgress"},          {"created_at", "2026-03-01T10:15:00.000"}, {"project_uuid", nullptr},
                {"notes", std::string(size_t(60 + i % 60), 'n')}};
}

// Child modes run in their own process so peak memory belongs to the open alone.
int openStore(const QString& dir, const QString& key) {
    // Read before the store is set up, so that the parent can subtract what the bare process
    // already used.
    const qint64 base = statusKb("VmRSS:");
    auto secure = std::make_shared<MemorySecureStorage>();
    // This process starts with an empty key storage, so the parent's key has to be in it before
    // init() opens the files written under that key.
    secure->entries.insert(LocalStore::kKeyEntry, key);
    secure->entries.insert(LocalStore::kMigratedEntry, QStringLiteral("[\"zv_settings\",\"col_clients\",\"col_projects\",\"col_milestones\",\"col_tasks\",\"col_time_entries\",\"col_invoices\",\"col_payment_records\",\"col_notes\",\"col_scope_changes\",\"col_expenses\",\"col_ledger_entries\",\"col_ledger_rules\",\"col_project_templates\"]"));
    LocalStore::configure({dir, secure});
    QElapsedTimer t;
    t.start();
    LocalStore::init();
    const qint64 ns = t.nsecsElapsed();
    qint64 live = 0;
    for (Collection c : kAllCollections) live += LocalStore::box(c).size();
    // runChild() reads these by position: nanoseconds, peak kB, baseline kB, record count.
    // openSqlite() prints the same four in the same order, and anything else on standard output
    // would make the parent give up.
    printf("%lld %lld %lld %lld\n", ns, statusKb("VmHWM:"), base, live);
    return 0;
}

// The time covers opening the file and copying each row into an ordered map under "box/key", so
// that SQLite's figure too is for rows held in memory, not just for a file opened.
int openSqlite(const QString& path) {
    const qint64 base = statusKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT box, key, value FROM entries", -1, &st, nullptr);
    std::map<QString, QByteArray> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString key = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + QLatin1Char('/') +
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        // The length is passed because the blob may hold zero bytes, and the bytes are copied
        // because SQLite's pointer is good only until the next step.
        rows.emplace(key, QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(st, 2)), sqlite3_column_bytes(st, 2)));
    }
    sqlite3_finalize(st);
    const qint64 ns = t.nsecsElapsed();
    printf("%lld %lld %lld %lld\n", ns, statusKb("VmHWM:"), base, qint64(rows.size()));
    sqlite3_close(db);
    return 0;
}

// Runs this same program in a child mode and waits for it without a time limit. A child that fails
// ends the whole benchmark, since there would be nothing to compare.
QList<qint64> runChild(const QStringList& args) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    QList<qint64> out;
    for (const QByteArray& v : p.readAllStandardOutput().trimmed().split(' ')) out << v.toLongLong();
    // A child that printed nothing is caught here as well: splitting empty output gives one empty
    // item, not four.
    if (p.exitCode() != 0 || out.size() != 4) {
        fprintf(stderr, "child %s failed: %s\n", qPrintable(args.join(' ')), p.readAllStandardError().constData());
        exit(1);
    }
    return out;
}

// Sorts the caller's vector in place and turns nanoseconds into microseconds. p is a share from 0
// to 1, and the index is rounded down: of 200 values, 0.99 gives 199 * 0.99 = 197.01, so v[197],
// and 1.0 gives the largest. v must not be empty.
double pct(std::vector<qint64>& v, double p) {
    std::sort(v.begin(), v.end());
    return double(v[size_t(double(v.size() - 1) * p)]) / 1000.0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child modes come first, so that a child neither makes a temporary folder nor fills a
    // store of its own before it measures.
    if (args.size() == 4 && args[1] == QLatin1String("--open-store")) return openStore(args[2], args[3]);
    if (args.size() == 3 && args[1] == QLatin1String("--open-sqlite")) return openSqlite(args[2]);

    int count = 100000;
    // indexOf() gives -1 for an option that is absent, and one that comes last without a value is
    // ignored; both leave the default.
    if (int i = int(args.indexOf(QStringLiteral("--count"))); i > 0 && i + 1 < args.size()) count = args[i + 1].toInt();
    QTemporaryDir tmp;
    QString dir = tmp.path();
    if (int i = int(args.indexOf(QStringLiteral("--dir"))); i > 0 && i + 1 < args.size()) dir = args[i + 1];

    auto secure = std::make_shared<MemorySecureStorage>();
    LocalStore::configure({dir, secure});
    LocalStore::init();
    const QString key = secure->entries.value(LocalStore::kKeyEntry);

    // The fixed seed repeats the payloads' random parts from run to run; the uuids still differ.
    QRandomGenerator rng(7);
    std::vector<qint64> putNs;
    putNs.reserve(size_t(count));
    qint64 payloadBytes = 0;
    sqlite3* db = nullptr;
    const QString sqlitePath = QDir(dir).filePath(QStringLiteral("baseline.sqlite"));
    sqlite3_open(sqlitePath.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE entries(box TEXT, key TEXT, value BLOB, PRIMARY KEY(box, key))",
                 nullptr, nullptr, nullptr);
    // One transaction holds all the inserts. They are not timed; they only prepare the file that
    // the SQLite child reads.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO entries VALUES(?,?,?)", -1, &ins, nullptr);
    QElapsedTimer t;
    for (int i = 0; i < count; ++i) {
        // Deals the records out in turn. With thirteen collections, 100,000 records give the first
        // four 7,693 each and the others 7,692.
        const Collection c = kAllCollections[size_t(i) % kAllCollections.size()];
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Json payload = payloadFor(uuid, i, rng);
        // The uuid and payload are made before the clock starts, so the figure is for put() alone.
        t.start();
        LocalStore::put(c, uuid, payload);
        putNs.push_back(t.nsecsElapsed());
        // The group commit's timer gets its turns between puts, as in the program.
        if (i % 200 == 0) QCoreApplication::processEvents();
        // Read back from the box, so that SQLite is given the very bytes the store holds and both
        // sides carry the same load.
        const QByteArray envelope = **LocalStore::box(c).get(uuid);
        payloadBytes += envelope.size();
        const QByteArray boxName = ::boxName(c).toUtf8();
        const QByteArray k = uuid.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy. The buffers end with this round of the
        // loop, while the bindings outlive sqlite3_reset().
        sqlite3_bind_text(ins, 1, boxName.constData(), int(boxName.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(ins, 3, envelope.constData(), int(envelope.size()), SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // Closing the last connection brings the write-ahead log into the database file, before the
    // child opens it.
    sqlite3_close(db);

    // A durability point (before a sync cursor, a sign-out): one put, then every box synced.
    std::vector<qint64> commitNs;
    // These notes go to the store only, so in a fresh folder a count of 100,000 shows 100,200 live
    // envelopes next to 100,000 SQLite rows.
    for (int i = 0; i < 200; ++i) {
        const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        LocalStore::put(Collection::Notes, uuid, payloadFor(uuid, i, rng));
        t.start();
        LocalStore::syncAll();
        commitNs.push_back(t.nsecsElapsed());
    }

    // Compaction of the largest box after touching a fifth of its records again.
    Box& tasks = LocalStore::box(Collection::Tasks);
    const QStringList keys = tasks.keys();
    Box::Entries again;
    for (qsizetype i = 0; i < keys.size() / 5; ++i) again.emplace_back(keys[i], *tasks.get(keys[i]));
    // Written one at a time, not as one batch, and with unchanged values: the number of live keys
    // stays the same while compact() gets older copies to drop. Of 7,692 keys, 1,538 are written
    // again.
    for (const auto& e : again) tasks.putAll({e});
    t.start();
    tasks.compact();
    const double compactMs = double(t.nsecsElapsed()) / 1e6;
    // The store has to be shut down before the child opens the same folder.
    LocalStore::shutdown();

    const QList<qint64> store = runChild({QStringLiteral("--open-store"), dir, key});
    const QList<qint64> lite = runChild({QStringLiteral("--open-sqlite"), sqlitePath});
    const double initMs = double(store[0]) / 1e6, liteMs = double(lite[0]) / 1e6;
    const double payloadMb = double(payloadBytes) / 1048576.0;
    const double peakMb = double(store[1]) / 1024.0, baseMb = double(store[2]) / 1024.0;
    printf("envelopes            %d (%.1f MiB of envelope text, %lld live after reopen)\n", count, payloadMb, store[3]);
    printf("put latency          median %.1f us, p99 %.1f us, max %.1f us\n", pct(putNs, 0.5), pct(putNs, 0.99), pct(putNs, 1.0));
    printf("sync all (1 put)     median %.1f us, p99 %.1f us\n", pct(commitNs, 0.5),
           pct(commitNs, 0.99));
    printf("compaction           %.1f ms (col_tasks, %lld live)\n", compactMs, qint64(keys.size()));
    printf("init (open)          %.1f ms\n", initMs);
    printf("sqlite open+read     %.1f ms (%lld rows)\n", liteMs, lite[3]);
    printf("init / sqlite        %.2fx\n", initMs / liteMs);
    printf("peak memory (open)   %.1f MiB, %.1f MiB above the process baseline\n", peakMb, peakMb - baseMb);
    printf("sqlite peak memory   %.1f MiB, %.1f MiB above the process baseline\n", double(lite[1]) / 1024.0,
           double(lite[1] - lite[2]) / 1024.0);
    // The memory gained by opening, over the envelope text from the main loop; the 200 notes added
    // later are not in payloadMb. A gain of 80 MiB for 40 MiB of text prints 2.00x.
    printf("peak / payload       %.2fx (above baseline)\n", (peakMb - baseMb) / payloadMb);
    return 0;
}
