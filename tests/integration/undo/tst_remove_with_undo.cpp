// Removing one record keeps the way back: the same record saved again, live and dirty.
#include "repos/remove_with_undo.h"
#include "test_support.h"

#include <QTest>

namespace {
// Pads the number to 12 digits, so id(1) ends in 000000000001; a test can name a record again
// without keeping its uuid.
QString id(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QChar('0'));
}

// One record of a collection, saved through its repository; returns its stored payload.
Json seed(Collection c, const QString& uuid) {
    switch (c) {
        case Collection::Notes: {
            NoteItem n(uuid);
            n.title = QStringLiteral("یادداشت");
            n.body = QStringLiteral("متن");
            n.pinned = true;
            n.projectUuid = id(99);
            n.updatedAt = QDateTime::fromMSecsSinceEpoch(1700000000000);
            notesRepoProvider().save(n);
            return n.toMap();
        }
        case Collection::Milestones: {
            Milestone m(uuid);
            m.title = QStringLiteral("Design");
            m.projectUuid = id(99);
            milestonesRepoProvider().save(m);
            return m.toMap();
        }
        // Every collection without a case of its own is seeded as an expense. A new row in
        // removeThenRestore_data() needs its case here, or the record is saved in one collection
        // and looked for in another.
        default: {
            Expense e(uuid);
            e.note = QStringLiteral("Hosting");
            e.amount = 450000;
            e.date = QDateTime::fromMSecsSinceEpoch(1700000000000);
            expensesRepoProvider().save(e);
            return e.toMap();
        }
    }
}
}  // namespace

// Works on the local store alone, with no server or session. Each test gets a new store and a fake
// clock, so the stamps depend on what the test does and not on the time of day.
class TestRemoveWithUndo : public QObject {
    Q_OBJECT

private slots:
    void init() {
        store_ = std::make_unique<TempStore>();
        clock_ = std::make_unique<FakeClock>(1750000000000);
    }
    void cleanup() {
        // Goes first, so that the repositories drop their records while the clock and the store
        // are still in place.
        Repos::resetAll();
        clock_.reset();
        store_.reset();
    }

    void removeThenRestore_data() {
        QTest::addColumn<int>("collection");
        // The collection travels as an int, which Qt Test can store in a column without
        // registering the enum; the test casts it back.
        QTest::newRow("note") << int(Collection::Notes);
        QTest::newRow("milestone") << int(Collection::Milestones);
        QTest::newRow("expense") << int(Collection::Expenses);
    }
    void removeThenRestore() {
        QFETCH(int, collection);
        const auto c = Collection(collection);
        const Json payload = seed(c, id(1));
        // A bystander: the count goes from 2 to 1 and back to 2, which shows that only the named
        // record is touched.
        seed(c, id(2));
        // Saving leaves the record dirty. Marking it clean, with its current stamp, makes sure
        // that the dirty marks seen later come from the removal and the restore.
        LocalStore::markClean(c, {{id(1), LocalStore::record(c, id(1))->updatedMs}});
        QVERIFY(!LocalStore::record(c, id(1))->dirty);

        std::optional<RemovedRecord> removed = removeRecord(c, id(1));
        QVERIFY(removed);
        QCOMPARE(removed->uuid(), id(1));
        QCOMPARE(repoFor(c).count(), 1);
        // The removed record is gone from the repository but stays in the store as a dirty
        // tombstone, which a sync can send.
        auto tomb = LocalStore::record(c, id(1));
        QVERIFY(tomb && tomb->deleted && tomb->dirty);
        const qint64 removedAt = tomb->updatedMs;

        // Gives the restore a later time than the removal, so that its stamp can be the newer one.
        clock_->advance(5000);
        removed->restore();
        QCOMPARE(repoFor(c).count(), 2);
        auto back = LocalStore::record(c, id(1));
        QVERIFY(back);
        QVERIFY(!back->deleted);
        QVERIFY(back->dirty);  // the server hears of it again
        QVERIFY(back->updatedMs > removedAt);
        QVERIFY(back->payload == payload);  // the very same record
        // And it survives a reload from the files.
        repoFor(c).reload();
        QCOMPARE(repoFor(c).count(), 2);
    }

    void unknownUuidTouchesNothing() {
        seed(Collection::Notes, id(1));
        // An unknown uuid gives an empty optional, and no tombstone is written for it.
        QVERIFY(!removeRecord(Collection::Notes, id(7)));
        QVERIFY(!LocalStore::record(Collection::Notes, id(7)));
        QCOMPARE(notesRepoProvider().count(), 1);
    }

    // The typed form removes exactly the given record and puts back the copy it was given,
    // even when the repository's record changes in between.
    void typedFormRestoresTheRemovedCopy() {
        seed(Collection::Notes, id(1));
        // A copy, not a reference into the repository, so it is still whole after the removal and
        // can be compared at the end.
        const NoteItem before = *notesRepoProvider().byUuid(id(1));
        RemovedRecord removed = removeRecord(notesRepoProvider(), before);
        QVERIFY(!notesRepoProvider().byUuid(id(1)));
        removed.restore();
        QCOMPARE(*notesRepoProvider().byUuid(id(1)), before);
    }

private:
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<FakeClock> clock_;
};

QTEST_GUILESS_MAIN(TestRemoveWithUndo)
#include "tst_remove_with_undo.moc"
