// What a power cut leaves of the store. The store's file operations are recorded (through the
// file-sync layer, which every change to its files passes) while a workload runs; the folder is
// then rebuilt at every crash point under four models of what reached the disk, and each state
// is opened with the store. A state fails when it does not open, lacks a record that had been
// made durable (acknowledged, for the ordered model), holds a sync cursor ahead of the records
// it covers, or shows a torn sign-out (one account's records under another or under none).
//
// Models, per crash point k (the first k operations done):
//  - ordered: every operation before k reached the disk, in order; a write at k is also torn
//    after one byte, halfway or one byte short (a killed process, or a disk that keeps order);
//  - unsynced-lost: only what was synced: file bytes as of their last data sync, folder entries
//    as of their folder's last sync;
//  - journal: folder entries and truncations as done (a metadata journal), file bytes only as
//    of their last data sync;
//  - reordered: the journal's state with one file's unsynced bytes reaching the disk and no
//    other's, and the reverse (every file's but one).
#include "api/api_client.h"
#include "db/box.h"
#include "db/local_store.h"
#include "db/memory_secure_storage.h"
#include "repos/repos.h"
#include "scripted_peer.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "utils/file_sync.h"
#include "utils/trusted_clock.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>
#include <mutex>
#include <set>

using Json = nlohmann::ordered_json;
using Event = FileSync::Event;

namespace {

constexpr qint64 kNow = CoreFixture::kDefaultNow;

// Recorded events and the tree read at the start both use paths relative to the root, so they
// share keys and a state can be written out under any other folder.
QString rel(const QString& root, const QString& path) {
    return QDir(root).relativeFilePath(path);
}
// A file directly in the root gives ".", which is also what rel() gives for the root itself, so a
// sync of the root folder matches the files in it.
QString parentOf(const QString& relPath) {
    return QFileInfo(relPath).path();
}

using Files = std::map<QString, QByteArray>;  // relative path -> bytes
using Secure = std::map<QString, QString>;

// Hidden files count as part of the store. Lock files are left out here and in the recorder alike;
// leaving them out in one place only would give the replay files whose history it lacks.
Files readTree(const QString& root) {
    Files out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".lock"))) continue;
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        out[rel(root, path)] = f.readAll();
    }
    return out;
}

// Keeps the operations in the order they were noted. An event's index is the crash point just
// before it, so that order is what the replay and the marks rest on.
class Recorder : public FileSync::Observer {
public:
    explicit Recorder(QString root) : root_(std::move(root)) {}
    void record(const Event& e) override {
        if (e.path.endsWith(QLatin1String(".lock"))) return;
        const std::lock_guard<std::mutex> hold(mutex_);  // boxes are opened on several threads
        Event r = e;
        // A credential event carries a key in its path field, not a file path, so it must not be
        // made relative.
        if (r.kind != Event::Kind::Secure) r.path = rel(root_, r.path);
        if (!r.target.isEmpty()) r.target = rel(root_, r.target);
        events.push_back(std::move(r));
    }
    std::vector<Event> events;

private:
    QString root_;
    std::mutex mutex_;
};

// The credential service writes through at once; its writes take their place among the files'.
class RecordingSecure : public SecureStorage {
public:
    std::optional<QString> read(const QString& key) override { return inner.read(key); }
    void write(const QString& key, const QString& value) override {
        inner.write(key, value);
        FileSync::note(Event{Event::Kind::Secure, key, {}, 0, value.toUtf8()});
    }
    void remove(const QString& key) override {
        inner.remove(key);
        // A null byte array stands for removal; Disk::apply tells it from a stored value with
        // isNull().
        FileSync::note(Event{Event::Kind::Secure, key, {}, 0, QByteArray()});
    }
    MemorySecureStorage inner;
};

// One file's contents apart from its name: data is what the process sees, durable is what the last
// data sync left. Names point here by index, so a rename carries both along.
struct Inode {
    QByteArray data, durable;
    qint64 keptSinceSync = 0;  // the durable bytes no truncation has cut since the last sync
    // Synced bytes that survive under the metadata journal. With 100 durable bytes, a truncation
    // to 40 and a write that grows the file to 60, data has 60 bytes but this gives 40: the cut
    // took effect and the new 20 bytes were never synced. A file not yet synced gives nothing.
    QByteArray journaled() const {
        return durable.left(qMin<qint64>(durable.size(), keptSinceSync));
    }
};

// Simulates the disk from the recorded events. Inodes are never removed, so a synced name can
// still lead to old bytes after the live name has moved on. Names hold indexes rather than
// pointers, which keeps a copied Disk independent and lets the vector grow.
struct Disk {
    std::vector<Inode> inodes;
    std::map<QString, int> live, named;  // the process's folder entries; the synced ones
    Secure secure;

    // The starting files count as fully synced, bytes and names, so no model can lose them before
    // the workload touches them.
    Disk(const Files& initial, Secure s) : secure(std::move(s)) {
        for (const auto& [path, bytes] : initial) {
            inodes.push_back({bytes, bytes, bytes.size()});
            live[path] = named[path] = int(inodes.size()) - 1;
        }
    }

    // Gives a path its inode, making an empty one when the path has no live name. The reference is
    // good only until the next inode is added, as the vector may move.
    Inode& at(const QString& path) {
        auto it = live.find(path);
        if (it == live.end()) {
            inodes.push_back({});
            it = live.emplace(path, int(inodes.size()) - 1).first;
        }
        return inodes[size_t(it->second)];
    }

    // Carries out one event. A tornBytes of zero or more cuts a write to that many leading bytes;
    // other kinds of event ignore it.
    void apply(const Event& e, qsizetype tornBytes = -1) {
        switch (e.kind) {
            case Event::Kind::Create:
                // Creating over an existing name gives it a fresh inode instead of emptying the
                // old one, whose bytes a synced name may still need.
                inodes.push_back({});
                live[e.path] = int(inodes.size()) - 1;
                break;
            case Event::Kind::Write: {
                QByteArray& d = at(e.path).data;
                const QByteArray bytes = tornBytes < 0 ? e.data : e.data.left(tornBytes);
                // A write past the end fills the gap with zeros: 3 bytes at offset 10 of a 4-byte
                // file make it 13 long, with zeros at 4 to 9.
                if (d.size() < e.offset + bytes.size()) d.resize(e.offset + bytes.size(), '\0');
                d.replace(e.offset, bytes.size(), bytes);
                break;
            }
            case Event::Kind::Truncate: {
                Inode& n = at(e.path);
                n.data.resize(e.offset, '\0');
                // The minimum stays until the next data sync. Cut to 40 and then extended to 80,
                // the file still has only 40 of its synced bytes.
                n.keptSinceSync = qMin(n.keptSinceSync, e.offset);
                break;
            }
            case Event::Kind::SyncData: {
                Inode& n = at(e.path);
                // Syncing the bytes does not sync the name. A new file stays absent from the
                // unsynced-lost state until its folder is synced too.
                n.durable = n.data;
                n.keptSinceSync = n.data.size();
                break;
            }
            case Event::Kind::Rename:
                // Without this test, operator[] would insert index 0 for an unknown source and
                // give the target another file's bytes.
                if (live.count(e.path)) {
                    live[e.target] = live[e.path];
                    live.erase(e.path);
                }
                break;
            case Event::Kind::Remove:
                live.erase(e.path);
                break;
            case Event::Kind::SyncFolder:
                // Dropping the folder's synced names first is what makes removals and renames away
                // durable; the copy below then adds the present ones. Only direct children are
                // touched, so a move between folders needs both synced.
                for (auto it = named.begin(); it != named.end();)
                    it = parentOf(it->first) == e.path ? named.erase(it) : std::next(it);
                for (const auto& [path, id] : live)
                    if (parentOf(path) == e.path) named[path] = id;
                break;
            case Event::Kind::Secure:
                // Credentials have no volatile side: every model sees them as they stand at the
                // crash point.
                if (e.data.isNull())
                    secure.erase(e.path);
                else
                    secure[e.path] = QString::fromUtf8(e.data);
                break;
        }
    }

    Files ordered() const {
        Files out;
        for (const auto& [path, id] : live) out[path] = inodes[size_t(id)].data;
        return out;
    }
    Files unsyncedLost() const {
        Files out;
        for (const auto& [path, id] : named) out[path] = inodes[size_t(id)].durable;
        return out;
    }
    // With the defaults this is the plain journal state, as -1 matches no inode. Given
    // onlyVolatile, that inode alone shows its unsynced bytes; given allVolatileBut, the rest show
    // theirs and that one does not.
    Files journal(int onlyVolatile = -1, int allVolatileBut = -1) const {
        Files out;
        for (const auto& [path, id] : live) {
            const Inode& n = inodes[size_t(id)];
            const bool volatileBytes =
                id == onlyVolatile || (allVolatileBut >= 0 && id != allVolatileBut);
            out[path] = volatileBytes ? n.data : n.journaled();
        }
        return out;
    }
};

enum class Model { Ordered, UnsyncedLost, Journal, Reordered };
const char* modelName(Model m) {
    switch (m) {
        case Model::Ordered:
            return "ordered";
        case Model::UnsyncedLost:
            return "unsynced-lost";
        case Model::Journal:
            return "journal";
        case Model::Reordered:
            return "reordered";
    }
    return "";
}

// What the workload had been told was stored: after each call (acknowledged) and after each
// group commit (durable). Records by "collection/uuid" -> stamp.
struct Mark {
    // The number of events recorded when the mark was taken. It binds crash points k >= at, where
    // the operations of the marked call are already done.
    size_t at;
    bool durable;
    QString account;  // the token then, empty when signed out
    std::map<QString, qint64> records;
};

// Records a sync pass pulled, up to the cursor its answer gave.
struct Page {
    // A state whose cursor has reached this value must hold the page's records; one with a lower
    // cursor need not.
    qint64 cursor;
    std::map<QString, qint64> records;
};

// The collection name in the key keeps equal uuids in two collections apart. Needs an open store.
std::map<QString, qint64> storedRecords() {
    std::map<QString, qint64> out;
    for (Collection c : kAllCollections)
        for (const StoredRecord& r : LocalStore::records(c, true))
            out[collectionName(c) + u'/' + r.uuid] = r.updatedMs;
    return out;
}

// Counts states, not records: one check adds at most one to each fault, however many records are
// affected.
struct Figures {
    int states = 0, unopenable = 0, lost = 0, cursorAhead = 0, tornSignOut = 0;
    bool clean() const {
        return unopenable == 0 && lost == 0 && cursorAhead == 0 && tornSignOut == 0;
    }
};

// What one workload leaves for the replay: the starting disk, the events, and the marks and pages
// to judge states by. The recorder must outlive the recording, since the replay reads its events.
struct Run {
    QTemporaryDir docs;
    Files initial;
    Secure initialSecure;
    std::shared_ptr<RecordingSecure> secure = std::make_shared<RecordingSecure>();
    std::unique_ptr<Recorder> recorder;
    std::vector<Mark> marks;
    std::vector<Page> pages;

    QString root() const { return docs.path(); }
    void configure() { LocalStore::configure({root(), secure}); }
    // The folder and the credential entries as they stand become the durable starting point.
    void startRecording(std::optional<Mark> initialMark = std::nullopt) {
        // The tree is taken as the durable start, so the store should be closed here; the
        // workloads call this before init() or after shutdown().
        initial = readTree(root());
        for (auto it = secure->inner.entries.cbegin(); it != secure->inner.entries.cend(); ++it)
            initialSecure[it.key()] = it.value();
        // Such a mark has position 0, so its records are demanded from the very first crash point.
        if (initialMark) marks.push_back(*initialMark);
        recorder = std::make_unique<Recorder>(root());
        FileSync::setObserver(recorder.get());
    }
    void stopRecording() { FileSync::setObserver(nullptr); }
    // Call after the operation it vouches for, and only while a recorder exists. Taken earlier,
    // its position would be too small and would demand records at crash points before they were
    // written.
    void mark(bool durable) {
        marks.push_back({recorder->events.size(), durable,
                         LocalStore::getSetting(QStringLiteral("token")).value_or(QString()),
                         storedRecords()});
    }
    void commit() {
        // The sync comes before the mark, so the mark lies behind the sync's own events and a
        // crash in the middle of them is still judged by the previous one.
        LocalStore::syncAll();
        mark(true);
    }
};

// A record in the form the scripted server sends in its pull answer, as opposed to the bare
// payload below that goes to LocalStore::put.
Json record(const QString& uuid, qint64 stamp, int n) {
    return Json{{"uuid", uuid.toStdString()},
                {"payload",
                 {{"uuid", uuid.toStdString()},
                  {"title", "کار " + std::to_string(n)},
                  {"notes", std::string(120, 'n')}}},
                {"updated_ms", stamp},
                {"deleted", false}};
}

Json payload(const QString& uuid, int n) {
    return Json{{"uuid", uuid.toStdString()},
                {"title", "یادداشت " + std::to_string(n)},
                {"body", std::string(150, 'b')}};
}

// Opens one state; returns its faults.
Figures check(const Run& run, const Files& files, const Secure& secure, size_t k, Model model) {
    Figures f;
    f.states = 1;
    // Each opening syncs what it repairs; in memory those syncs cost nothing.
    static const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/zelvant-crash-XXXXXX")
                                    : QDir::temp().filePath(QStringLiteral("zelvant-crash-XXXXXX"));
    QTemporaryDir dir(base);
    for (const auto& [path, bytes] : files) {
        const QString full = QDir(dir.path()).filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        QFile out(full);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    // Each state gets its own credential store, so what an opening changes there cannot leak into
    // the replay or the next state.
    auto store = std::make_shared<MemorySecureStorage>();
    for (const auto& [key, value] : secure) store->entries.insert(key, value);
    LocalStore::configure({dir.path(), store});
    try {
        LocalStore::init();
    } catch (const std::exception& e) {
        qWarning().noquote() << modelName(model) << "state at" << k << "does not open:" << e.what();
        f.unopenable = 1;
        return f;
    }
    // The token found in the state decides which marks apply. A state caught midway through
    // sign-out may thus be judged as either side, but must match that side completely.
    const QString account = LocalStore::getSetting(QStringLiteral("token")).value_or(QString());
    const std::map<QString, qint64> held = storedRecords();
    // A newer stamp passes too, since the state may already hold a later overwrite than the one
    // the mark saw.
    auto holds = [&](const QString& key, qint64 stamp) {
        auto it = held.find(key);
        return it != held.end() && it->second >= stamp;
    };

    const Mark* expected = nullptr;
    std::set<QString> ours, others;
    for (const Mark& m : run.marks) {
        // Marks are stored in rising position, so the first one beyond k ends the search.
        if (m.at > k) break;
        for (const auto& [key, stamp] : m.records)
            (m.account == account ? ours : others).insert(key);
        // The last fitting mark wins. With a durable mark at 40 and an acknowledged one at 55, a
        // crash at 60 is held to the mark at 55 in the ordered model and to the one at 40 in the
        // others. It stays null when this account has no such mark yet, and then no loss is
        // counted.
        if (m.account == account && (m.durable || model == Model::Ordered)) expected = &m;
    }
    if (expected)
        for (const auto& [key, stamp] : expected->records)
            if (!holds(key, stamp)) {
                qWarning().noquote() << modelName(model) << "state at" << k << "lost" << key;
                f.lost = 1;
                break;
            }
    // A key seen under both accounts is no fault; only one seen solely under another account shows
    // a torn sign-out.
    for (const QString& key : others)
        if (!ours.count(key) && held.count(key)) {
            qWarning().noquote() << modelName(model) << "state at" << k << "holds" << key
                                 << "of another account";
            f.tornSignOut = 1;
            break;
        }
    bool ok = false;
    const qint64 cursor =
        LocalStore::getSetting(QStringLiteral("sync_cursor")).value_or(QString()).toLongLong(&ok);
    for (const Page& p : run.pages) {
        // Nothing to compare when the cursor is missing or not a number, when nobody is signed in,
        // or when the cursor has not reached this page.
        if (!ok || !account.size() || cursor < p.cursor) continue;
        for (const auto& [key, stamp] : p.records)
            if (!holds(key, stamp)) {
                qWarning().noquote() << modelName(model) << "state at" << k << "cursor" << cursor
                                     << "is ahead of" << key;
                f.cursorAhead = 1;
                break;
            }
    }
    // Closes the store while its folder still exists; the temporary folder goes when this function
    // returns.
    LocalStore::shutdown();
    TrustedClock::resetForTests();
    return f;
}

// Walks the events once, judging the disk before each is applied and once more after the last, so
// n events give n + 1 crash points. Returns the summed figures by model; a model that never
// produced a state has no entry.
std::map<Model, Figures> replay(const Run& run) {
    std::map<Model, Figures> out;
    // Kept by model because the same bytes are held to different marks: acknowledged ones in the
    // ordered model, durable ones elsewhere.
    std::map<Model, std::set<size_t>> seen;  // states already opened, by content
    const std::vector<Event>& events = run.recorder->events;
    Disk disk(run.initial, run.initialSecure);
    auto consider = [&](Model m, const Files& files, size_t k) {
        // The same bytes can be judged against another mark further on, so the mark counts too.
        const auto markIndex =
            std::upper_bound(run.marks.begin(), run.marks.end(), k,
                             [](size_t v, const Mark& mk) { return v < mk.at; }) -
            run.marks.begin();
        size_t h = size_t(markIndex);
        for (const auto& [path, bytes] : files) h = h * 1000003u + qHash(path) * 31u + qHash(bytes);
        // The credentials are part of the state: equal files may open differently with other
        // entries.
        for (const auto& [key, value] : disk.secure)
            h = h * 1000003u + qHash(key) * 31u + qHash(value);
        if (!seen[m].insert(h).second) return;
        const Figures f = check(run, files, disk.secure, k, m);
        Figures& t = out[m];
        t.states += f.states;
        t.unopenable += f.unopenable;
        t.lost += f.lost;
        t.cursorAhead += f.cursorAhead;
        t.tornSignOut += f.tornSignOut;
    };
    for (size_t k = 0; k <= events.size(); ++k) {
        consider(Model::Ordered, disk.ordered(), k);
        consider(Model::UnsyncedLost, disk.unsyncedLost(), k);
        consider(Model::Journal, disk.journal(), k);
        // Only inodes whose visible bytes differ from the journaled ones can make a reordered
        // state of their own; the rest would repeat the journal's.
        std::set<int> differing;
        for (const auto& [path, id] : disk.live)
            if (disk.inodes[size_t(id)].data != disk.inodes[size_t(id)].journaled())
                differing.insert(id);
        for (int id : differing) {
            consider(Model::Reordered, disk.journal(id), k);
            consider(Model::Reordered, disk.journal(-1, id), k);
        }
        // The state after the last event has been judged, and there is no event left to apply.
        if (k == events.size()) break;
        const Event& e = events[k];
        // A write torn after its first byte, halfway, and one byte short of its end.
        if (e.kind == Event::Kind::Write && e.data.size() > 1)
            for (const qsizetype cut :
                 std::set<qsizetype>{1, e.data.size() / 2, e.data.size() - 1}) {
                // The tear goes into a copy, as the real disk takes the whole write below. It is
                // judged at k, not k + 1, because the write never finished. The set drops equal
                // cuts: 100 bytes give 1, 50 and 99, while 2 bytes give just 1.
                Disk torn = disk;
                torn.apply(e, cut);
                consider(Model::Ordered, torn.ordered(), k);
            }
        disk.apply(e);
    }
    return out;
}

QString uuidOf(int n) {
    return testUuid(n);
}

}  // namespace

class TestCrashStates : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void workloads_data();
    void workloads();
    void cleanup();
};

void TestCrashStates::initTestCase() {
    // Thousands of openings; only the faults found are of interest.
    QLoggingCategory::setFilterRules(QStringLiteral("zelvant.*=false"));
}

// Runs after each row, also when a QVERIFY has left the workload early; in that case this is what
// detaches the observer.
void TestCrashStates::cleanup() {
    FileSync::setObserver(nullptr);
    LocalStore::shutdown();
    Repos::resetAll();
    TrustedClock::resetForTests();
}

// The row names are compared literally in workloads(), so a new row needs a branch there under the
// same text.
void TestCrashStates::workloads_data() {
    QTest::addColumn<QString>("workload");
    for (const char* w : {"new records", "overwrites with compaction",
                          "migration from a plain store", "sync pass", "sign-out and sign-in"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

// Each branch prepares a store, records a run on it and leaves marks behind; the common end
// replays the recording. What happens before startRecording() is taken as already safe on disk, so
// setup that should face crashes belongs after it.
void TestCrashStates::workloads() {
    QFETCH(QString, workload);
    FakeClock clock(kNow);
    Run run;
    run.configure();

    if (workload == QLatin1String("new records")) {
        // Recording starts before the first init(), so the creation of the store itself is cut at
        // each step too, from an empty folder.
        run.startRecording();
        LocalStore::init();
        run.commit();
        const Collection order[] = {Collection::Tasks, Collection::Notes, Collection::Clients};
        for (int i = 0; i < 30; ++i) {
            clock.advance(40);
            LocalStore::put(order[i % 3], uuidOf(i), payload(uuidOf(i), i));
            // Deletes the record put three steps earlier: i = 6 deletes number 3. Three steps back
            // is the same collection, as there are three in turn.
            if (i % 7 == 6) LocalStore::softDelete(order[(i - 3) % 3], uuidOf(i - 3));
            run.mark(false);
            // Commits fall after i = 7, 15 and 23. Records 24 to 29 are therefore only
            // acknowledged, and just the ordered model demands them.
            if (i % 8 == 7) run.commit();
        }
        LocalStore::shutdown();
    } else if (workload == QLatin1String("overwrites with compaction")) {
        LocalStore::init();
        for (int i = 0; i < 10; ++i)
            LocalStore::put(Collection::Notes, uuidOf(i), payload(uuidOf(i), i));
        LocalStore::shutdown();
        run.startRecording();
        LocalStore::init();
        // The ten records were in the starting tree, so they can be called durable without a new
        // commit.
        run.mark(true);
        for (int round = 0; round < 9; ++round)
            for (int i = 0; i < 10; ++i) {
                clock.advance(25);
                // The uuids stay the same through 90 overwrites, so a lost overwrite shows only as
                // an older stamp. The changing number gives each version its own title.
                LocalStore::put(Collection::Notes, uuidOf(i), payload(uuidOf(i), round * 10 + i));
                run.mark(false);
                if (i % 5 == 4) run.commit();
            }
        LocalStore::shutdown();
    } else if (workload == QLatin1String("migration from a plain store")) {
        const QString folder = QDir(run.root()).filePath(LocalStore::kFolderName);
        // Filled by hand while the boxes are written, because LocalStore is not open yet. The
        // account is empty, as no token is stored.
        Mark before{0, true, QString(), {}};
        auto plain = [&](const QString& name, Collection c, int from, int count) {
            auto box = Box::open(folder, name, nullptr);
            Box::Entries entries;
            for (int i = from; i < from + count; ++i) {
                // Fixed stamps, so the mark knows them exactly: the tasks run from kNow - 1000 to
                // kNow - 981. Migration must keep these, since a lower stamp counts as a lost
                // record.
                const StoredRecord r{uuidOf(i), payload(uuidOf(i), i), kNow - 1000 + i, false,
                                     false};
                entries.emplace_back(r.uuid, r.encode());
                before.records[collectionName(c) + u'/' + r.uuid] = r.updatedMs;
            }
            box->putAll(entries);
        };
        plain(QStringLiteral("col_tasks"), Collection::Tasks, 0, 20);
        plain(QStringLiteral("col_notes"), Collection::Notes, 100, 6);
        {
            // The inner scope lets go of the settings box before the starting tree is read.
            auto settings = Box::open(folder, LocalStore::kSettingsBox, nullptr);
            settings->put(QStringLiteral("theme_mode"), QByteArray("dark"));
        }
        // From here the old records are demanded at every crash point in all four models, so no
        // step of the migration may leave them out of reach.
        run.startRecording(before);
        LocalStore::init();
        run.mark(false);
        run.commit();
        LocalStore::shutdown();
    } else if (workload == QLatin1String("sync pass")) {
        LocalStore::init();
        LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("account-a"));
        LocalStore::setSetting(QStringLiteral("user"), QStringLiteral("{\"id\":1}"));
        for (int i = 0; i < 8; ++i)
            LocalStore::put(Collection::Tasks, uuidOf(i), payload(uuidOf(i), i));
        // Read while the store is open; the mark then requires these local tasks to survive the
        // sync pass.
        Mark before{0, true, QStringLiteral("account-a"), storedRecords()};
        LocalStore::shutdown();
        run.startRecording(before);
        LocalStore::init();

        ScriptedPeer peer;
        Json pull = Json::object();
        Page page{kNow + 5000, {}};
        int n = 1000;
        for (Collection c : kAllCollections) {
            if (c == Collection::ProjectTemplates) continue;
            Json list = Json::array();
            // The counter runs on across collections and starts at 1000, so no uuid repeats and
            // none meets the eight local tasks.
            for (int i = 0; i < 6; ++i, ++n) {
                list.push_back(record(uuidOf(n), kNow + 4000 + n, n));
                page.records[collectionName(c) + u'/' + uuidOf(n)] = kNow + 4000 + n;
            }
            pull[collectionName(c).toStdString()] = std::move(list);
        }
        // Pages carry no position. They can be listed before the sync because a state whose cursor
        // is still behind is skipped.
        run.pages.push_back(page);
        // Nothing rejected and no further page, so this single answer is the whole pass.
        const Json answer{{"size_rejected", Json::array()},
                          {"pull", pull},
                          {"next_cursor_ms", page.cursor},
                          {"server_ms", page.cursor},
                          {"has_more", false}};
        peer.answer(200, QByteArray::fromStdString(answer.dump()));
        ApiClient client;
        client.setBaseUrl(peer.base());
        SessionController session;
        session.setApiClient(&client);
        SyncEngine engine(session);
        engine.setApiClient(&client);
        QVERIFY(await(engine.sync()));
        run.mark(false);
        run.commit();
        LocalStore::shutdown();
    } else if (workload == QLatin1String("sign-out and sign-in")) {
        LocalStore::init();
        LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("account-a"));
        LocalStore::setSetting(QStringLiteral("user"), QStringLiteral("{\"id\":1}"));
        LocalStore::setSetting(QStringLiteral("sync_cursor"), QString::number(kNow));
        // Odd numbers go to Projects and even ones to Expenses, so sign-out has records in two
        // collections and could be caught between them.
        for (int i = 0; i < 12; ++i)
            LocalStore::put(i % 2 ? Collection::Projects : Collection::Expenses, uuidOf(i),
                            payload(uuidOf(i), i));
        Mark before{0, true, QStringLiteral("account-a"), storedRecords()};
        LocalStore::shutdown();
        run.startRecording(before);
        LocalStore::init();
        {
            SessionController session;
            await(session.logout(false));
            // Marked durable with no commit in between: once logout() has returned, the sign-out
            // itself is expected to hold. From then on a state with no token must show none of the
            // records of account-a, while one that still has that token must show all twelve.
            run.mark(true);
            await(session.storeAuth(Json{{"token", "account-b"}, {"user", {{"id", 2}}}}));
            run.mark(false);
        }
        // The first record of account-b, whose key the marks list under that account alone.
        LocalStore::put(Collection::Notes, uuidOf(500), payload(uuidOf(500), 500));
        run.mark(false);
        run.commit();
        LocalStore::shutdown();
    }
    // Must come before the replay: its openings change files as well, and recording them would
    // lengthen the event list while it is being walked.
    run.stopRecording();
    // With no events the replay would open just the starting state and prove nothing.
    QVERIFY(!run.recorder->events.empty());

    const std::map<Model, Figures> figures = replay(run);
    bool clean = true;
    for (const auto& [model, f] : figures) {
        // Stable lines: the closing figures of the crash-state run.
        printf(
            "crash_states %-30s %-14s states %5d unopenable %d lost %d cursor_ahead %d "
            "torn_sign_out %d\n",
            qPrintable(workload), modelName(model), f.states, f.unopenable, f.lost, f.cursorAhead,
            f.tornSignOut);
        // Gathered instead of checked at once, so the lines of the remaining models are still
        // printed after a fault.
        clean = clean && f.clean();
    }
    fflush(stdout);
    QVERIFY2(clean,
             "a crash state does not open, lost a record, or is out of step (see the lines above)");
}

QTEST_GUILESS_MAIN(TestCrashStates)
#include "tst_crash_states.moc"
