#include "import_sheet_model.h"
#include "repos/repos.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

const char* kHeader =
    "User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,End "
    "time,Duration,Tags,Amount (USD)\r\n";

QString writeFile(const QTemporaryDir& dir, int rows) {
    QByteArray out(kHeader);
    for (int i = 0; i < rows; ++i)
        out += QStringLiteral(
                   "Sam,s@example.com,Acme,Website,,Work %1,Yes,2024-03-01,09:00:00,"
                   "2024-03-01,10:00:00,01:00:00,,\r\n")
                   .arg(i)
                   .toUtf8();
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(out);
    return path;
}

}  // namespace

class TestImportSheetModel : public QObject {
    Q_OBJECT

private slots:
    void init() { fx_.emplace(); }
    void cleanup() { fx_.reset(); }

    void recordsAddedAfterThePlanAreMatchedBeforeWriting();
    void writingLetsTheWindowDraw();
    void goingAwayWhilePlanningIsSafe();

private:
    std::optional<CoreFixture> fx_;
    QTemporaryDir dir_;
};

// A client saved between the preview and Confirm (a sync, another window) is matched, not
// created a second time.
void TestImportSheetModel::recordsAddedAfterThePlanAreMatchedBeforeWriting() {
    ImportSheetModel model;
    model.loadFile(writeFile(dir_, 3));
    QTRY_VERIFY(model.ready());
    QCOMPARE(model.plan()->clients.created, 1);

    Client acme(newUuid());
    acme.name = QStringLiteral("ACME");
    clientsRepoProvider().save(acme);
    QSignalSpy applied(&model, &ImportSheetModel::applied);
    model.confirm();
    QTRY_COMPARE(applied.count(), 1);
    QCOMPARE(clientsRepoProvider().count(), 1);
    QCOMPARE(projectsRepoProvider().items()->items()[0].clientUuid, std::optional(acme.uuid));
    QCOMPARE(timeEntriesRepoProvider().count(), 3);
    // The same plan is never written twice.
    QVERIFY(!model.ready());
    model.confirm();
    QCOMPARE(timeEntriesRepoProvider().count(), 3);

    ImportUndo undo;
    QSignalSpy undone(&undo, &ImportUndo::finished);
    QVERIFY(undo.undo());
    QVERIFY(!undo.undo());  // one undo, even while the first is under way
    QTRY_COMPARE(undone.count(), 1);
    QCOMPARE(undone.at(0).at(0).toBool(), true);
    QCOMPARE(timeEntriesRepoProvider().count(), 0);
    QCOMPARE(clientsRepoProvider().count(), 1);  // the client saved by hand stays
    QVERIFY(!undo.undo());
}

// Confirm writes in steps: the event loop runs between them (the window draws its progress),
// the lists change once at the end, and the one undo takes the whole import back.
void TestImportSheetModel::writingLetsTheWindowDraw() {
    ImportSheetModel model;
    model.loadFile(writeFile(dir_, 9'000));
    QTRY_VERIFY_WITH_TIMEOUT(model.ready(), 20000);
    QSignalSpy applied(&model, &ImportSheetModel::applied);
    QList<double> seen;
    connect(&model, &ImportSheetModel::changed, this, [&] { seen << model.progress(); });
    int ticks = 0;
    QTimer tick;
    tick.setInterval(0);
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start();
    model.confirm();
    QCOMPARE(applied.count(), 0);  // handed back to the event loop before it was done
    QVERIFY(model.busy());
    QCOMPARE(timeEntriesRepoProvider().count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, 20000);
    tick.stop();
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QVERIFY(!model.busy());
    QCOMPARE(timeEntriesRepoProvider().count(), 9000);
    // Rising, through steps in between, to the end.
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));
    QVERIFY(std::any_of(seen.begin(), seen.end(), [](double p) { return p > 0.2 && p < 0.9; }));
    QCOMPARE(model.progress(), 1.0);
    ImportUndo undo;
    QSignalSpy undone(&undo, &ImportUndo::finished);
    QList<double> undoSeen;
    connect(&undo, &ImportUndo::changed, this, [&] { undoSeen << undo.progress(); });
    ticks = 0;
    tick.start();
    QVERIFY(undo.undo());
    QVERIFY(undo.busy());
    QCOMPARE(timeEntriesRepoProvider().count(), 9000);  // the lists change once, at the end
    QTRY_COMPARE_WITH_TIMEOUT(undone.count(), 1, 20000);
    tick.stop();
    QVERIFY2(ticks >= 3, qPrintable(QString::number(ticks)));
    QVERIFY(!undo.busy());
    QVERIFY(
        std::any_of(undoSeen.begin(), undoSeen.end(), [](double p) { return p > 0.2 && p < 0.9; }));
    QCOMPARE(timeEntriesRepoProvider().count(), 0);
    QCOMPARE(clientsRepoProvider().count(), 0);
}

void TestImportSheetModel::goingAwayWhilePlanningIsSafe() {
    const QString path = writeFile(dir_, 50'000);
    {
        ImportSheetModel model;
        model.loadFile(path);
        QVERIFY(model.busy());
    }
    // The worker ends at its next progress report; nothing was written.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(timeEntriesRepoProvider().count(), 0);
    QVERIFY(LocalStore::records(Collection::TimeEntries, true).empty());
}

QTEST_MAIN(TestImportSheetModel)
#include "tst_import_sheet_model.moc"
