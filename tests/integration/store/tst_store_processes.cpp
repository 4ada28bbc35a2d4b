/*
 * Checks what can only be seen with more than one process: locking between them, the loss after a
 * kill, and an inspector program that reads a store's folder from outside. The child program opens
 * a store on a folder and key file given as arguments, and reports through its output and exit
 * code. The inspector tests close the store first, arrange its files by hand, run the verify and
 * dump commands, and compare the folder before and after. The key reaches the inspector through a
 * separate file holding the base64 text from the secure entries.
 */
#include "db/box.h"
#include "db/box_cipher.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>

namespace {
QString child() { return testProgramPath(QStringLiteral("store_child")); }
// Pads the number to 12 decimal digits, so 7 ends in 000000000007. The kill test looks up the
// child's records by these uuids, so both programs must build them alike.
QString uuidOf(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }
}  // namespace

class TestStoreProcesses : public QObject {
    Q_OBJECT

private slots:
    void secondProcessIsRefused();
    void killedWriterLosesNothingCompleted_data();
    void killedWriterLosesNothingCompleted();
    void inspectorReportsWithoutWriting();
    void inspectorReadsWhatTheStoreWouldRecover();
};

void TestStoreProcesses::secondProcessIsRefused() {
    QTemporaryDir dir;
    const QString keys = QDir(dir.path()).filePath(QStringLiteral("keys.json"));
    QProcess holder;
    holder.start(child(), {QStringLiteral("hold"), dir.path(), keys});
    // The second process may start only after the holder has reported that it is open; otherwise
    // either of them could get the lock first.
    QVERIFY(holder.waitForReadyRead(20000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));

    QProcess second;
    second.start(child(), {QStringLiteral("open"), dir.path(), keys});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 3);  // refused as locked, and nothing deleted
    // A killed process cannot release its lock, so the third opening has to recognise that the
    // owner is gone.
    holder.kill();
    holder.waitForFinished();

    // Once the holder is gone (even killed), the store opens again.
    QProcess third;
    third.start(child(), {QStringLiteral("open"), dir.path(), keys});
    QVERIFY(third.waitForFinished(20000));
    QCOMPARE(third.exitCode(), 0);
}

void TestStoreProcesses::killedWriterLosesNothingCompleted_data() {
    QTest::addColumn<quint32>("seed");
    // The seed fixes the waiting times, so a failing row can be run again with the same delays,
    // though the write that gets cut off still varies.
    for (quint32 seed : {1u, 7u, 42u, 99u, 1234u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

// SIGKILL at a random moment of a burst of writes: every write that returned is there after
// reopening, and at most the one frame that was being written is lost.
void TestStoreProcesses::killedWriterLosesNothingCompleted() {
#ifdef Q_OS_WIN
    QSKIP("POSIX signals");
#else
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    QTemporaryDir dir;
    const QString keys = QDir(dir.path()).filePath(QStringLiteral("keys.json"));
    // The highest write number the child has confirmed, kept over all rounds; -1 means none yet.
    int acknowledged = -1;
    // The rounds share one folder and key file, so the second and third children open a store that
    // a kill has left behind.
    for (int round = 0; round < 3; ++round) {
        QProcess writer;
        // Keeps error output apart from the numbers, which are read from standard output alone.
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(child(), {QStringLiteral("burst"), dir.path(), keys});
        QVERIFY(writer.waitForStarted());
        // The bound is exclusive, so the wait is between 200 and 799 ms.
        QTest::qWait(int(200 + rng.bounded(600)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(20000));
        const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            bool ok = false;
            // The empty piece after the last newline is no number and is skipped. A number cut
            // short by the kill, such as 12 from 123, is smaller than the real one, so it cannot
            // raise the maximum falsely.
            const int n = line.trimmed().toInt(&ok);
            if (ok) acknowledged = qMax(acknowledged, n);
        }
        QVERIFY2(!lines.isEmpty() && !lines.first().startsWith("error"), lines.first().constData());
    }
    // Without confirmed writes the loop below would have next to nothing to check.
    QVERIFY(acknowledged > 0);

    // The store is now opened in this process, with the same key file the children used, so it
    // must also be shut down here.
    LocalStore::configure({dir.path(), std::make_shared<FileSecureStorage>(keys)});
    LocalStore::init();
    const auto records = LocalStore::records(Collection::Tasks);
    for (int i = 0; i <= acknowledged; ++i) {
        const auto r = LocalStore::record(Collection::Tasks, uuidOf(i));
        QVERIFY2(r.has_value(), qPrintable(QStringLiteral("write %1 of %2 lost").arg(i).arg(acknowledged)));
        // The padding grows with the write number and starts again at 700: write 705 carries 5
        // characters. Checking the length catches a record that is present but holds another
        // write's content.
        QCOMPARE(r->payload["pad"].get<std::string>().size(), size_t(i % 700));
    }
    // Only the write in flight may have reached the file without its acknowledgement.
    QVERIFY(records.size() >= size_t(acknowledged + 1));
    QVERIFY(records.size() <= size_t(acknowledged + 2));
    LocalStore::shutdown();
#endif
}

void TestStoreProcesses::inspectorReportsWithoutWriting() {
    const QString a = uuidOf(1);
    TempStore store;
    LocalStore::put(Collection::Notes, a, Json{{"uuid", a.toStdString()}, {"title", "یادداشت"}});
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("secret-token"));
    store.close();
    QTemporaryDir keys;
    const QString keyFile = QDir(keys.path()).filePath(QStringLiteral("key"));
    QFile k(keyFile);
    QVERIFY(k.open(QIODevice::WriteOnly));
    k.write(store.secure()->entries.value(LocalStore::kKeyEntry).toLatin1());
    k.close();
    const QString notes = QDir(store.folder()).filePath(QStringLiteral("col_notes.zvb"));
    {
        QFile f(notes);
        QVERIFY(f.open(QIODevice::Append));
        // Four bytes are too few for a whole frame, like a write cut off by a power loss.
        f.write("torn");
    }
    // Lists names with sizes in a fixed order, so a file that was cut, extended, added or removed
    // makes the lists differ.
    const auto snapshot = [&] {
        QStringList sizes;
        for (const QFileInfo& fi : QDir(store.folder()).entryInfoList(QDir::Files, QDir::Name))
            sizes << fi.fileName() + QLatin1Char('=') + QString::number(fi.size());
        return sizes;
    };
    const QStringList before = snapshot();

    QProcess verify;
    verify.start(QStringLiteral(INSPECTOR_PATH), {QStringLiteral("verify"), store.folder(), QStringLiteral("--key-file"), keyFile});
    QVERIFY(verify.waitForFinished(20000));
    const QString report = QString::fromUtf8(verify.readAllStandardOutput());
    // Damage gives exit code 1, although the good frame before it was read and counted.
    QCOMPARE(verify.exitCode(), 1);
    QVERIFY2(report.contains(QStringLiteral("col_notes: 1 frames good, 1 live, 0 stale, 0 unreadable records; DAMAGED at")), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("col_clients: 0 frames good")));

    QProcess dump;
    dump.start(QStringLiteral(INSPECTOR_PATH), {QStringLiteral("dump"), store.folder(), QStringLiteral("--key-file"), keyFile});
    QVERIFY(dump.waitForFinished(20000));
    const QList<QByteArray> lines = dump.readAllStandardOutput().trimmed().split('\n');
    // The single line is the note. The settings box also holds an entry, the token, and a dump
    // must leave it out.
    QCOMPARE(lines.size(), 1);
    const Json row = Json::parse(lines.first().toStdString());
    QVERIFY(row["box"] == "col_notes" && row["key"] == a.toStdString());
    QVERIFY(row["envelope"]["payload"]["title"] == "یادداشت");
    QVERIFY(!lines.first().contains("secret-token"));
    QCOMPARE(snapshot(), before);  // nothing cut, nothing written

    QProcess wrongKey;
    QFile w(keyFile);
    QVERIFY(w.open(QIODevice::WriteOnly));
    // The replacement has the right length and encoding, so it gets past any check of form and
    // fails only against the box.
    w.write(QByteArray(32, 'x').toBase64());
    w.close();
    wrongKey.start(QStringLiteral(INSPECTOR_PATH), {QStringLiteral("verify"), store.folder(), QStringLiteral("--key-file"), keyFile});
    QVERIFY(wrongKey.waitForFinished(20000));
    QVERIFY(QString::fromUtf8(wrongKey.readAllStandardOutput()).contains(QStringLiteral("under another key")));
}

// A store caught mid-compaction and mid-migration: the inspector shows the records the next
// start will have, from the files the store will take them from, and writes nothing.
void TestStoreProcesses::inspectorReadsWhatTheStoreWouldRecover() {
    const QString a = uuidOf(1), b = uuidOf(2), c = uuidOf(3);
    // Builds a clean record with a fixed stamp; only the title differs, and it tells which file a
    // record was taken from.
    const auto envelope = [](const QString& uuid, const char* title) {
        return StoredRecord{uuid, Json{{"uuid", uuid.toStdString()}, {"title", title}}, 5, false,
                            false}
            .encode();
    };
    TempStore store;
    LocalStore::put(Collection::Notes, a, Json{{"uuid", a.toStdString()}, {"title", "old"}});
    LocalStore::put(Collection::Tasks, c, Json{{"uuid", c.toStdString()}, {"title", "task"}});
    const QString key = store.secure()->entries.value(LocalStore::kKeyEntry);
    store.close();
    const QDir folder(store.folder());
    // Notes: the compaction's rename reached the disk only as newer frames under the old name.
    QFile::copy(folder.filePath(QStringLiteral("col_notes.zvb")),
                folder.filePath(QStringLiteral("col_notes.zvc")));
    {
        // Newer frame appended to the compaction file, written under the store's key.
        QTemporaryDir scratch;
        // The newer frame is added to a copy in another folder, so the store's own data file keeps
        // only the old title.
        QFile::copy(folder.filePath(QStringLiteral("col_notes.zvb")),
                    QDir(scratch.path()).filePath(QStringLiteral("col_notes.zvb")));
        auto box = Box::open(scratch.path(), QStringLiteral("col_notes"),
                             std::make_shared<BoxCipher>(QByteArray::fromBase64(key.toLatin1())));
        box->put(a, envelope(a, "new"));
        // Releases the box so that its file is complete and closed before it is copied.
        box.reset();
        // QFile::copy does not overwrite, so the earlier copy has to go first or the newer frames
        // would never arrive.
        QFile::remove(folder.filePath(QStringLiteral("col_notes.zvc")));
        QFile::copy(QDir(scratch.path()).filePath(QStringLiteral("col_notes.zvb")),
                    folder.filePath(QStringLiteral("col_notes.zvc")));
    }
    // Tasks: only the compaction file is left.
    QFile::rename(folder.filePath(QStringLiteral("col_tasks.zvb")),
                  folder.filePath(QStringLiteral("col_tasks.zvc")));
    // Clients: an interrupted migration's side file.
    {
        // The record for b exists only in this side file, since nothing was put into Clients. That
        // is why the report counts one entry as not in the box yet.
        QFile side(LocalStore::sideFilePath(QStringLiteral("col_clients")));
        QVERIFY(side.open(QIODevice::WriteOnly));
        side.write(QByteArray::fromStdString(
            Json{{b.toStdString(), envelope(b, "from side").toStdString()}}.dump()));
    }
    QTemporaryDir keys;
    const QString keyFile = QDir(keys.path()).filePath(QStringLiteral("key"));
    QFile k(keyFile);
    QVERIFY(k.open(QIODevice::WriteOnly));
    k.write(key.toLatin1());
    k.close();
    // Taken after all the files are arranged, so a later difference can only come from the
    // inspector.
    const QStringList before = folder.entryList(QDir::Files, QDir::Name);

    QProcess verify;
    verify.start(QStringLiteral(INSPECTOR_PATH),
                 {QStringLiteral("verify"), store.folder(), QStringLiteral("--key-file"), keyFile});
    QVERIFY(verify.waitForFinished(20000));
    const QString report = QString::fromUtf8(verify.readAllStandardOutput());
    // Leftovers that the next start can resolve are reported but are not damage, so the exit code
    // is 0 here and not 1.
    QCOMPARE(verify.exitCode(), 0);
    QVERIFY2(report.contains(QStringLiteral("col_notes: compaction file beside the data file; the "
                                            "store will keep the compaction file")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("col_tasks: only a compaction file")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("col_tasks: 1 frames good, 1 live")),
             qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("1 entries, 1 not in the box yet")),
             qPrintable(report));

    QProcess dump;
    dump.start(QStringLiteral(INSPECTOR_PATH),
               {QStringLiteral("dump"), store.folder(), QStringLiteral("--key-file"), keyFile});
    QVERIFY(dump.waitForFinished(20000));
    // Keyed by uuid alone, without the box name; the three uuids differ, so no row replaces
    // another.
    std::map<std::string, std::string> titles;
    for (const QByteArray& line : dump.readAllStandardOutput().trimmed().split('\n')) {
        const Json row = Json::parse(line.toStdString());
        titles[row["key"].get<std::string>()] =
            row["envelope"]["payload"]["title"].get<std::string>();
    }
    // The title "new" is only in the compaction file, so the dump followed the same choice that
    // verify announced.
    QCOMPARE(titles[a.toStdString()], std::string("new"));
    QCOMPARE(titles[b.toStdString()], std::string("from side"));
    QCOMPARE(titles[c.toStdString()], std::string("task"));
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name), before);

    // And the store itself opens with the same records.
    store.open();
    // These are the titles the dump gave. If the store changes how it picks between files, the
    // inspector has to change with it, or one of the two sets of checks fails.
    QVERIFY(LocalStore::record(Collection::Notes, a)->payload["title"] == "new");
    QVERIFY(LocalStore::record(Collection::Clients, b)->payload["title"] == "from side");
    QVERIFY(LocalStore::record(Collection::Tasks, c)->payload["title"] == "task");
}

QTEST_GUILESS_MAIN(TestStoreProcesses)
#include "tst_store_processes.moc"
