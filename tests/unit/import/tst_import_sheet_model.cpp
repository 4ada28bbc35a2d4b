#include "import_sheet_model.h"
#include "repos/repos.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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
    QVERIFY(undo.undo());
    QCOMPARE(timeEntriesRepoProvider().count(), 0);
    QCOMPARE(clientsRepoProvider().count(), 1);  // the client saved by hand stays
    QVERIFY(!undo.undo());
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
