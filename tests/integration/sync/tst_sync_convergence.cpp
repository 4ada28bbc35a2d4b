#include "sync_convergence.h"
#include "test_support.h"

#include <QLoggingCategory>
#include <QTest>

#include <memory>

// Three devices editing the same account in random order must end up holding what the server
// holds, whatever their clocks and however their edits collide, and keep every field edit that
// no later edit replaced.
class TestSyncConvergence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { server_.reset(); }
    void threeDevicesConverge_data();
    void threeDevicesConverge();

private:
    std::unique_ptr<ReferenceServer> server_;
};

void TestSyncConvergence::initTestCase() {
    if (!ReferenceServer::isBuilt()) QSKIP("reference server not built");
    // Offline devices fail their syncs on purpose; those lines say nothing here.
    QLoggingCategory::setFilterRules(QStringLiteral("zelvant.sync.warning=false"));
    server_ = std::make_unique<ReferenceServer>();
    QVERIFY(server_->isRunning());
}

void TestSyncConvergence::threeDevicesConverge_data() {
    QTest::addColumn<uint>("seed");
    // Fixed seeds so a failure replays; bench/sync_convergence_bench runs many more. Seeds 15
    // and 16 lose field edits when a conflict is settled per whole record.
    for (uint seed : {30u, 42u, 55u, 1234u, 15u, 16u})
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestSyncConvergence::threeDevicesConverge() {
    QFETCH(uint, seed);
    // Each seed signs in to an account of its own.
    const ConvergenceResult r = runSyncConvergence(*server_, seed);
    QVERIFY2(r.ran, qPrintable(r.setupError));
    QVERIFY2(r.operations > 0 && r.records > 0, "the run made no records to compare");
    QVERIFY2(r.divergences == 0, qPrintable(QStringLiteral("%1 divergences:\n").arg(r.divergences) +
                                            r.details.join(QLatin1Char('\n'))));
    QVERIFY2(r.lostFieldEdits == 0,
             qPrintable(QStringLiteral("%1 lost field edits:\n").arg(r.lostFieldEdits) +
                        r.details.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestSyncConvergence)
#include "tst_sync_convergence.moc"
