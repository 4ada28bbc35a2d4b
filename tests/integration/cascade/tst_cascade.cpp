/*
 * Deletes clients, projects and tasks through the cascade functions and checks three views of the
 * result: the bundle handed back, the repositories, and the raw records in LocalStore. init()
 * wires a new CoreFixture before each test, and the test then fills it by building a Fixture, so
 * the repo providers must be wired before a Fixture is constructed. Records are named by small
 * numbers, which id() turns into uuids. Restoring a bundle is checked against the state before the
 * deletion. The interface language is shared by the whole process, so it is put back to Persian
 * around each test.
 */
#include "app_context.h"
#include "db/store_error.h"
#include "repos/cascade.h"
#include "repos/repos.h"
#include "test_support.h"
#include "timer/timer_controller.h"
#include "utils/localization.h"

#include <QTest>

#include <optional>

namespace {

// Fixture and the tests call this separately for the same record, so equal numbers must give equal
// uuids. The sorted comparisons also need the uuids to sort in the order of their numbers.
QString id(int n) { return testUuid(n); }

// Only the number of files matters to the tests, so the size is arbitrary; the new uuid keeps two
// files of one task apart.
TaskAttachment file(const QString& name) {
    TaskAttachment a;
    a.uuid = newUuid();
    a.name = name;
    a.size = 100;
    return a;
}

// Client 1 owns projects 10 and 11: five tasks (three files), one milestone, one scope change,
// one note. Client 2 owns project 12 with a task of its own. Project 10 also has a time entry,
// an invoice and a payment record, which a cascade must leave alone.
struct Fixture {
    // Owners are saved before the records that point at them. Every save goes through the
    // providers, so constructing a Fixture also emits whatever change signals those saves cause.
    Fixture() {
        Client c1(id(1));
        c1.name = QStringLiteral("Aria");
        clientsRepoProvider().save(c1);
        Client c2(id(2));
        c2.name = QStringLiteral("Behnam");
        clientsRepoProvider().save(c2);
        for (int p : {10, 11, 12}) {
            Project project(id(p));
            project.title = QStringLiteral("project %1").arg(p);
            // Project 12 is the control: it belongs to the other client and must survive each
            // deletion in this class.
            project.clientUuid = p == 12 ? id(2) : id(1);
            projectsRepoProvider().save(project);
        }
        // Pairs of task and project. Tasks 20 to 22 in project 10 and 23 to 24 in project 11 make
        // the five tasks of client 1.
        const std::pair<int, int> tasks[] = {{20, 10}, {21, 10}, {22, 10},
                                             {23, 11}, {24, 11}, {25, 12}};
        for (const auto& [t, p] : tasks) {
            TaskItem task(id(t));
            task.title = QStringLiteral("task %1").arg(t);
            task.projectUuid = id(p);
            if (t == 20)
                task.attachments = {file(QStringLiteral("a.pdf")), file(QStringLiteral("b.png"))};
            // With the two files of task 20 this makes three for client 1. The file of task 25
            // would turn that into four if the count strayed into the other client.
            if (t == 23) task.attachments = {file(QStringLiteral("c.txt"))};
            if (t == 25) task.attachments = {file(QStringLiteral("other.txt"))};
            tasksRepoProvider().save(task);
        }
        Milestone m(id(30));
        m.title = QStringLiteral("beta");
        m.projectUuid = id(11);
        milestonesRepoProvider().save(m);
        ScopeChange s(id(40));
        s.title = QStringLiteral("extra page");
        s.projectUuid = id(10);
        scopeChangesRepoProvider().save(s);
        NoteItem n(id(50));
        n.title = QStringLiteral("call notes");
        n.projectUuid = id(11);
        notesRepoProvider().save(n);
        TimeEntry e(id(60));
        e.projectUuid = id(10);
        e.durationSeconds = 3600;
        timeEntriesRepoProvider().save(e);
        Invoice inv(id(70));
        inv.projectUuid = id(10);
        inv.clientUuid = id(1);
        invoicesRepoProvider().save(inv);
        PaymentRecord pay(id(80));
        pay.projectUuid = id(10);
        paymentRecordsRepoProvider().save(pay);
    }
};

// Sorting makes the comparison independent of the order in which the repository lists its items.
template <typename T>
QStringList uuids(EntityRepo<T>& repo) {
    QStringList out;
    for (const T& r : *repo.items()) out << r.uuid;
    out.sort();
    return out;
}

// Everything of the collection as stored, by uuid, tombstones included.
std::map<QString, StoredRecord> stored(Collection c) {
    std::map<QString, StoredRecord> out;
    // Moving the record in the same call is fine: std::move is only a cast, and the pair builds
    // its key from r.uuid before it takes the record.
    for (StoredRecord& r : LocalStore::records(c, true)) out.emplace(r.uuid, std::move(r));
    return out;
}

std::map<Collection, std::map<QString, StoredRecord>> snapshot() {
    std::map<Collection, std::map<QString, StoredRecord>> out;
    // Every collection gets an entry, even an empty one, so the tests can use at() without a
    // missing key throwing.
    for (Collection c : kAllCollections) out[c] = stored(c);
    return out;
}

}  // namespace

class TestCascade : public QObject {
    Q_OBJECT

private slots:
    // emplace() gives each test its own stores, so deletions in one test can't change the counts
    // in the next.
    void init() {
        fx_.emplace();
        fx_->wire();
        Localization::instance().setLanguage(QStringLiteral("fa"));
    }
    // Runs after a failed test too, so a test that stopped while the language was English doesn't
    // affect the following one.
    void cleanup() {
        fx_.reset();
        Localization::instance().setLanguage(QStringLiteral("fa"));
    }

    void confirmMessage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fa, two projects")
            << "fa" << id(1)
            << QStringLiteral(
                   "این مورد حذف شود؟\n\nهمراه با آن حذف می‌شود: ۲ پروژه، ۵ کار، ۳ فایل، ۱ "
                   "مرحله، ۱ تغییر دامنه، ۱ یادداشت.");
        QTest::newRow("en, two projects")
            << "en" << id(1)
            << QStringLiteral(
                   "Delete this item?\n\nThis also deletes projects: 2, tasks: 5, files: 3, "
                   "milestones: 1, scope changes: 1, notes: 1.");
        // Fixture has no client 3, so the impact is empty and only the bare question remains,
        // without the second paragraph.
        QTest::newRow("client without projects")
            << "en" << id(3) << QStringLiteral("Delete this item?");
    }
    void confirmMessage() {
        QFETCH(QString, language);
        QFETCH(QString, client);
        QFETCH(QString, expected);
        Fixture fixture;
        // Set before the message is built, because the wording, the digits and the separators
        // follow the language in force at that call.
        Localization::instance().setLanguage(language);
        QCOMPARE(cascadeConfirmMessage(clientDeleteImpact(client)), expected);
    }

    // The example of two projects, five tasks with three files and one milestone, nothing else:
    // only the parts above zero, in their order.
    void confirmMessageSkipsZeroParts() {
        Fixture fixture;
        // Taking away the only scope change and the only note brings both counts to zero, so their
        // parts must vanish from the message.
        scopeChangesRepoProvider().remove(id(40));
        notesRepoProvider().remove(id(50));
        // Computed once and worded twice below: the impact holds counts and records, and the
        // language comes in only when the message is made.
        const DeleteImpact impact = clientDeleteImpact(id(1));
        QCOMPARE(int(impact.projects.size()), 2);
        QCOMPARE(int(impact.tasks.size()), 5);
        QCOMPARE(impact.fileCount(), 3);
        QCOMPARE(impact.milestones, 1);
        QCOMPARE(cascadeConfirmMessage(impact),
                 QStringLiteral("این مورد حذف شود؟\n\nهمراه با آن حذف می‌شود: ۲ پروژه، ۵ کار، ۳ "
                                "فایل، ۱ مرحله."));
        Localization::instance().setLanguage(QStringLiteral("en"));
        QCOMPARE(cascadeConfirmMessage(impact),
                 QStringLiteral("Delete this item?\n\nThis also deletes projects: 2, tasks: 5, "
                                "files: 3, milestones: 1."));
        // A single task names itself and its files.
        QCOMPARE(cascadeConfirmMessage(taskDeleteImpact(*tasksRepoProvider().byUuid(id(20)))),
                 QStringLiteral("Delete this item?\n\nThis also deletes tasks: 1, files: 2."));
        // An unknown project gives an empty impact and not an error.
        QVERIFY(projectDeleteImpact(id(99)).isEmpty());
    }

    void clientCascadeAndUndo() {
        Fixture fixture;
        // Taken after the Fixture is complete and before the deletion, as the reference for both
        // the untouched collections and the restored ones.
        const auto before = snapshot();
        const DeletedBundle bundle = deleteClientCascade(id(1));

        QCOMPARE(int(bundle.clients.size()), 1);
        QCOMPARE(int(bundle.projects.size()), 2);
        QCOMPARE(int(bundle.tasks.size()), 5);
        QCOMPARE(int(bundle.milestones.size()), 1);
        QCOMPARE(int(bundle.scopeChanges.size()), 1);
        QCOMPARE(int(bundle.notes.size()), 1);
        QCOMPARE(uuids(clientsRepoProvider()), QStringList{id(2)});
        QCOMPARE(uuids(projectsRepoProvider()), QStringList{id(12)});
        QCOMPARE(uuids(tasksRepoProvider()), QStringList{id(25)});
        QVERIFY(milestonesRepoProvider().items()->empty());
        QVERIFY(scopeChangesRepoProvider().items()->empty());
        QVERIFY(notesRepoProvider().items()->empty());
        for (const auto& [c, uuid] :
             std::vector<std::pair<Collection, QString>>{{Collection::Clients, id(1)},
                                                         {Collection::Projects, id(10)},
                                                         {Collection::Tasks, id(23)},
                                                         {Collection::Milestones, id(30)},
                                                         {Collection::Notes, id(50)}}) {
            // A deleted record stays in the store as a tombstone. It must be dirty as well, which
            // marks it as changed locally.
            const auto r = LocalStore::record(c, uuid);
            QVERIFY(r && r->deleted && r->dirty);
        }
        // Money and time keep naming the removed project and client.
        const auto after = snapshot();
        for (Collection c :
             {Collection::TimeEntries, Collection::Invoices, Collection::PaymentRecords})
            QCOMPARE(after.at(c), before.at(c));
        QCOMPARE(timeEntriesRepoProvider().byUuid(id(60))->projectUuid, id(10));
        QCOMPARE(*invoicesRepoProvider().byUuid(id(70))->clientUuid, id(1));

        bundle.restore();
        const auto restored = snapshot();
        for (Collection c : kAllCollections) {
            // The loop below walks only the old uuids, so the size check is what catches an extra
            // record, such as one restored under a new uuid.
            QCOMPARE(restored.at(c).size(), before.at(c).size());
            for (const auto& [uuid, was] : before.at(c)) {
                const StoredRecord& now = restored.at(c).at(uuid);
                QVERIFY2(now.payload == was.payload, qPrintable(uuid));
                QVERIFY(!now.deleted);
                // Restoring is itself a local change, so the record is dirty whatever its flag was
                // before; that is why the payload is compared and not the whole record.
                QVERIFY(now.dirty);
            }
        }
        QCOMPARE(uuids(tasksRepoProvider()),
                 (QStringList{id(20), id(21), id(22), id(23), id(24), id(25)}));
        QCOMPARE(uuids(clientsRepoProvider()), (QStringList{id(1), id(2)}));
        QCOMPARE(tasksRepoProvider().byUuid(id(20))->attachments.size(), 2);
    }

    void projectCascadeDiscardsItsTimerOnly() {
        Fixture fixture;
        TimerController& timer = app().timer();
        // The timer runs on project 12 while project 10 is deleted, so the cascade has to compare
        // projects before it discards a timer.
        timer.start(id(12));
        deleteProjectCascade(id(10));
        QVERIFY(timer.active());  // another project's timer runs on
        timer.start(id(11), id(23));
        const DeletedBundle bundle = deleteProjectCascade(id(11));
        QVERIFY(!timer.active());
        QCOMPARE(int(bundle.tasks.size()), 2);
        QCOMPARE(uuids(projectsRepoProvider()), QStringList{id(12)});
        bundle.restore();
        // The bundle brings back records only; a discarded timer stays stopped.
        QVERIFY(!timer.active());
        // Project 10 is still gone because its own bundle was dropped above, and this one holds
        // project 11 alone.
        QCOMPARE(uuids(projectsRepoProvider()), (QStringList{id(11), id(12)}));
    }

    void deletingATaskKeepsItsProject() {
        Fixture fixture;
        const DeletedBundle bundle = deleteTask(*tasksRepoProvider().byUuid(id(20)));
        QCOMPARE(int(bundle.tasks.size()), 1);
        QVERIFY(!tasksRepoProvider().byUuid(id(20)));
        QVERIFY(projectsRepoProvider().byUuid(id(10)));
        bundle.restore();
        QCOMPARE(tasksRepoProvider().byUuid(id(20))->attachments.size(), 2);
    }

    void attachmentUsageCacheIsDropped() {
        Fixture fixture;
        const QString key = QStringLiteral("api_cache_v1:attachments");
        LocalStore::setSetting(key, QStringLiteral("{\"at\":1,\"data\":{}}"));
        const DeletedBundle bundle = deleteProjectCascade(id(10));
        QVERIFY(!LocalStore::getSetting(key));
        // The deletion has just dropped the entry, so it is planted again to show that restoring
        // drops it too.
        LocalStore::setSetting(key, QStringLiteral("{\"at\":1,\"data\":{}}"));
        bundle.restore();
        QVERIFY(!LocalStore::getSetting(key));
    }

    // The store gives out after the third removal: those stay removed, nothing else changed.
    void failingWriteStopsTheCascade() {
        Fixture fixture;
        int writes = 0;
        // Connected after the Fixture is built, or its saves would be counted. The third change
        // closes the store, so the fourth write is the one that throws StoreError.
        const QMetaObject::Connection watch = connect(&Repos::events(), &RepoEvents::localChange, [&] {
            if (++writes == 3) fx_->store().close();
        });
        QVERIFY_THROWS_EXCEPTION(StoreError, deleteClientCascade(id(1)));
        // The lambda refers to the local counter, so the connection must end before this function
        // does.
        disconnect(watch);
        // The records can be read only from an open store, and what was written before it closed
        // has to be there still.
        fx_->store().open();
        // Tasks go first, in the order 20, 21, 22, which uses up the three writes. Their projects
        // and the client come later, so a cascade cut short leaves no remaining task without its
        // owner.
        for (const QString& t : {id(20), id(21), id(22)})
            QVERIFY(LocalStore::record(Collection::Tasks, t)->deleted);
        for (const QString& t : {id(23), id(24), id(25)})
            QVERIFY(!LocalStore::record(Collection::Tasks, t)->deleted);
        QVERIFY(!LocalStore::record(Collection::Projects, id(10))->deleted);
        QVERIFY(!LocalStore::record(Collection::Projects, id(11))->deleted);
        QVERIFY(!LocalStore::record(Collection::Clients, id(1))->deleted);
        QVERIFY(!LocalStore::record(Collection::ScopeChanges, id(40))->deleted);
    }

private:
    // An optional lets init() and cleanup() build and destroy the fixture around each test, while
    // the test object itself lives for the whole run.
    std::optional<CoreFixture> fx_;
};

// The tests need an event-capable application object but no window system, so they also run
// without a display.
QTEST_GUILESS_MAIN(TestCascade)
#include "tst_cascade.moc"
