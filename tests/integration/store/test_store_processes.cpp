/*
 * Tests the store across process boundaries, with the store_child program as the other process.
 * One test keeps the store open in a child and checks that a second child is turned away until the
 * first is gone. The other kills a writing child several times, collects the write numbers it
 * printed, then opens the same folder in this process and looks for each of those records. Child
 * and test share the folder, the key file, the exit codes and the way uuids and payload sizes
 * follow from an index.
 */
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>

namespace {
QString child() { return testProgramPath(QStringLiteral("store_child")); }
// Must give the same text as the child's burst loop: index 7 becomes
// 00000000-0000-4000-8000-000000000007.
QString uuidOf(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }
}  // namespace

class TestStoreProcesses : public QObject {
    Q_OBJECT

private slots:
    void secondProcessIsRefused();
    void killedWriterLosesNothingCompleted_data();
    void killedWriterLosesNothingCompleted();
};

void TestStoreProcesses::secondProcessIsRefused() {
    QTemporaryDir dir;
    const QString keys = QDir(dir.path()).filePath(QStringLiteral("keys.json"));
    QProcess holder;
    holder.start(child(), {QStringLiteral("hold"), dir.path(), keys});
    // The child prints its line only after the store is open, so waiting for it makes sure the
    // lock is held before the second process starts.
    QVERIFY(holder.waitForReadyRead(20000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("open"));

    QProcess second;
    second.start(child(), {QStringLiteral("open"), dir.path(), keys});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 3);  // refused as locked, and nothing deleted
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
    for (quint32 seed : {1u, 7u, 42u, 99u, 1234u}) QTest::newRow(qPrintable(QString::number(seed))) << seed;
}

// SIGKILL at a random moment of a burst of writes: every write that returned is there after
// reopening, and at most the one frame that was being written is lost.
void TestStoreProcesses::killedWriterLosesNothingCompleted() {
#ifdef Q_OS_WIN
    QSKIP("POSIX signals");
#else
    QFETCH(quint32, seed);
    // The seed fixes the delays, though where in the burst a kill lands still depends on the
    // machine.
    QRandomGenerator rng(seed);
    QTemporaryDir dir;
    const QString keys = QDir(dir.path()).filePath(QStringLiteral("keys.json"));
    // Highest write number reported over all rounds. Each child counts from 0 again, so if one
    // round reaches 500 and the next 300, this stays at 500.
    int acknowledged = -1;
    for (int round = 0; round < 3; ++round) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(child(), {QStringLiteral("burst"), dir.path(), keys});
        QVERIFY(writer.waitForStarted());
        // Waits between 200 and 799 ms before the kill.
        QTest::qWait(int(200 + rng.bounded(600)));
        ::kill(pid_t(writer.processId()), SIGKILL);
        QVERIFY(writer.waitForFinished(20000));
        const QList<QByteArray> lines = writer.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            bool ok = false;
            const int n = line.trimmed().toInt(&ok);
            if (ok) acknowledged = qMax(acknowledged, n);
        }
        // A child that could not open the store after the previous kill prints an error line
        // first, and that line becomes the failure message.
        QVERIFY2(!lines.isEmpty() && !lines.first().startsWith("error"), lines.first().constData());
    }
    QVERIFY(acknowledged > 0);

    LocalStore::configure({dir.path(), std::make_shared<FileSecureStorage>(keys)});
    LocalStore::init();
    const auto records = LocalStore::records(Collection::Tasks);
    for (int i = 0; i <= acknowledged; ++i) {
        const auto r = LocalStore::record(Collection::Tasks, uuidOf(i));
        QVERIFY2(r.has_value(), qPrintable(QStringLiteral("write %1 of %2 lost").arg(i).arg(acknowledged)));
        // Checks the content as well as the presence: write 1405 must carry 1405 % 700 = 5 padding
        // characters.
        QCOMPARE(r->payload["pad"].get<std::string>().size(), size_t(i % 700));
    }
    // Only the write in flight may have reached the file without its acknowledgement.
    QVERIFY(records.size() >= size_t(acknowledged + 1));
    // If 500 was the last number reported, writes 0 to 500 give 501 records, and one unreported
    // write makes at most 502.
    QVERIFY(records.size() <= size_t(acknowledged + 2));
    LocalStore::shutdown();
#endif
}

QTEST_GUILESS_MAIN(TestStoreProcesses)
#include "test_store_processes.moc"
