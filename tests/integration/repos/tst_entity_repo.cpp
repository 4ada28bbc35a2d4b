/*
 * Checks the record repositories against a temporary store: what a save, removal, reload or
 * partial refresh does to the list in memory, to the stored record, to the change notice and to
 * the event that tells the sync engine. A repository loads its collection when first asked for and
 * replaces its list on a change, so lists handed out earlier serve as snapshots to compare with.
 * Tests that play the sync engine write to LocalStore directly and then ask for a reload or
 * refresh. Store and repositories are renewed around each test, the repositories going before the
 * store they read from.
 */
#include "repos/repos.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

Client client(const QString& uuid, const QString& name) {
    Client c(uuid);
    c.name = name;
    return c;
}

// uuids that sort in the order of their number, so the store's order is predictable
QString id(int n) { return testUuid(n); }

QStringList names(const EntityRepo<Client>& repo) {
    QStringList out;
    for (const Client& c : *repo.items()) out << c.name;
    return out;
}

// A Qt message handler is a plain function and cannot capture anything, so what it collects has to
// live outside the test class. A test clears the list before using it.
QStringList messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& msg) {
    messages << msg;
}

}  // namespace

class TestEntityRepo : public QObject {
    Q_OBJECT

private slots:
    // The store has to exist before a test asks for its first repository, because that already
    // reads from it.
    void init() {
        store_ = std::make_unique<TempStore>();
        syncCalls_ = 0;
        connect(&Repos::events(), &RepoEvents::localChange, this, [this] { ++syncCalls_; });
    }
    void cleanup() {
        // This object serves all the tests, so a connection left behind could count a later save
        // twice, or keep throwing after syncErrorsNeverReachTheCaller.
        disconnect(&Repos::events(), nullptr, this, nullptr);
        Repos::resetAll();
        store_.reset();
    }

    void saveKeepsPositionAndAppendsNew() {
        auto& repo = clientsRepoProvider();
        // Saved in the order 3, 1, 2 so that the order of saving differs from the store's order 1,
        // 2, 3 and the two can be told apart.
        repo.save(client(id(3), "c"));
        repo.save(client(id(1), "a"));
        repo.save(client(id(2), "b"));
        QCOMPARE(names(repo), (QStringList{"c", "a", "b"}));  // new ones at the end
        const auto before = repo.items();
        repo.save(client(id(1), "a2"));
        QCOMPARE(names(repo), (QStringList{"c", "a2", "b"}));
        // A list once handed out never changes.
        QCOMPARE((*before)[1].name, QString("a"));
        // One event for each of the four saves, the overwrite included.
        QCOMPARE(syncCalls_, 4);
        // A reload brings the store's order (ascending uuid).
        repo.reload();
        QCOMPARE(names(repo), (QStringList{"a2", "b", "c"}));
    }

    void notifiesOncePerChange() {
        auto& repo = clientsRepoProvider();
        QSignalSpy spy(repo.notifier(), &RepoNotifier::changed);
        repo.save(client(id(1), "a"));
        QCOMPARE(spy.count(), 1);
        repo.save(client(id(1), "b"));
        QCOMPARE(spy.count(), 2);
        repo.remove(id(1));
        QCOMPARE(spy.count(), 3);
        repo.remove(id(1));  // nothing left to remove: the list stays, no notice
        QCOMPARE(spy.count(), 3);
        // A reload gives notice even though the list is as empty as before.
        repo.reload();
        QCOMPARE(spy.count(), 4);
    }

    void saveWritesTheStoreBeforeShowing() {
        auto& repo = tasksRepoProvider();
        TaskItem t(id(1));
        t.title = "write first";
        int seen = 0;
        // The slot runs inside save, so its checks see the state halfway through: the record is
        // stored and marked dirty, the event for sync is still to come. The count in seen proves
        // that the checks ran at all.
        QObject::connect(repo.notifier(), &RepoNotifier::changed, this, [&] {
            ++seen;
            const auto stored = LocalStore::record(Collection::Tasks, id(1));
            QVERIFY(stored && !stored->deleted && stored->dirty);
            QCOMPARE(stored->payload.dump(), t.toMap().dump());
            QCOMPARE(syncCalls_, 0);  // the sync engine hears of it last
        });
        repo.save(t);
        QCOMPARE(seen, 1);
        QCOMPARE(syncCalls_, 1);
    }

    // The reverse order of save: the record leaves the list and the notice goes out first, and the
    // tombstone is written after that. Inside the slot the stored record must therefore still be
    // alive.
    void removeHidesBeforeTheTombstone() {
        auto& repo = tasksRepoProvider();
        repo.save(TaskItem(id(1)));
        int seen = 0;
        // Connected after the save, so the one notice counted is that of the removal.
        QObject::connect(repo.notifier(), &RepoNotifier::changed, this, [&] {
            ++seen;
            QVERIFY(repo.items()->empty());
            const auto stored = LocalStore::record(Collection::Tasks, id(1));
            QVERIFY(stored && !stored->deleted);
        });
        repo.remove(id(1));
        QCOMPARE(seen, 1);
        const auto stored = LocalStore::record(Collection::Tasks, id(1));
        QVERIFY(stored && stored->deleted && stored->dirty);
        // One event from the save and one from the removal.
        QCOMPARE(syncCalls_, 2);
    }

    // No tombstone is made up for a record the store has never held, yet the event still goes out.
    void removeOfAnUnknownUuidStillTellsSync() {
        auto& repo = notesRepoProvider();
        repo.remove(id(9));
        QVERIFY(!LocalStore::record(Collection::Notes, id(9)));
        QCOMPARE(syncCalls_, 1);
    }

    void syncErrorsNeverReachTheCaller() {
        // Joins the counter connected in init. The exception has to be stopped inside the
        // repository, or the save below would throw and the removal would never be reached.
        connect(&Repos::events(), &RepoEvents::localChange, this, [] { throw std::runtime_error("offline"); });
        auto& repo = expensesRepoProvider();
        Expense e(id(1));
        e.amount = 5;
        repo.save(e);
        repo.remove(id(1));
        QVERIFY(repo.items()->empty());
    }

    void failedStoreWriteLeavesTheList() {
        auto& repo = clientsRepoProvider();
        repo.save(client(id(1), "a"));
        QSignalSpy spy(repo.notifier(), &RepoNotifier::changed);
        const auto before = repo.items();
        // Closing the store makes the next write fail. A save writes before it touches the list,
        // so the error leaves the list, the notices and the event count of 1 from the first save
        // as they were.
        store_->close();
        QVERIFY_THROWS_EXCEPTION(StoreError, repo.save(client(id(2), "b")));
        QCOMPARE(repo.items(), before);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(syncCalls_, 1);
        // A failed tombstone write: the record has left the list already.
        QVERIFY_THROWS_EXCEPTION(StoreError, repo.remove(id(1)));
        QVERIFY(repo.items()->empty());
        store_->open();
        // The tombstone was never written, so the store still holds the live record and a reload
        // shows it again.
        repo.reload();  // and comes back from the store
        QCOMPARE(names(repo), QStringList{"a"});
    }

    // Below 24 elements a lookup scans the list; from 24 on, the first lookup builds an index. The
    // index belongs to one list, so the list that replaces it after a save starts without one.
    void indexFrom24Elements() {
        auto& repo = tasksRepoProvider();
        for (int i = 1; i <= 23; ++i) repo.save(TaskItem(id(i)));
        QVERIFY(repo.byUuid(id(23)));
        QVERIFY(!repo.items()->hasIndex());  // 23: scanned
        repo.save(TaskItem(id(24)));
        QVERIFY(!repo.items()->hasIndex());  // built on the first lookup only
        QCOMPARE(repo.byUuid(id(7))->uuid, id(7));
        QVERIFY(repo.items()->hasIndex());
        QVERIFY(!repo.byUuid(id(99)));
        // A save replaces the list; the new one gets its own index.
        const auto old = repo.items();
        TaskItem t(id(25));
        t.title = "new";
        repo.save(t);
        QVERIFY(!repo.items()->hasIndex());
        QCOMPARE(repo.byUuid(id(25))->title, QString("new"));
        QVERIFY(repo.items()->hasIndex());
        QVERIFY(!findByUuid(*old, std::optional<QString>(id(25))));  // the old index is not stale
        QVERIFY(!repo.byUuid(std::nullopt));
    }

    // Pins down which duplicate wins on either side of the threshold. With 31 elements the index
    // is used, and the later entry for uuid 5 replaces the earlier one, giving "dup". With two
    // elements the scan stops at the first match, giving "first".
    void duplicatesShortListFirstIndexLast() {
        std::vector<Client> items;
        for (int i = 0; i < 30; ++i) items.push_back(client(id(i), QString::number(i)));
        items.push_back(client(id(5), "dup"));
        const RecordList<Client> big(items);
        QCOMPARE(findByUuid(big, std::optional<QString>(id(5)))->name, QString("dup"));
        const RecordList<Client> small({client(id(1), "first"), client(id(1), "second")});
        QCOMPARE(findByUuid(small, std::optional<QString>(id(1)))->name, QString("first"));
        QVERIFY(!findByUuid(small, std::nullopt));
    }

    // What byUuid returns must stay readable after the list it came from has been replaced, so a
    // caller can hold on to it across a removal or reload.
    void foundRecordOutlivesTheList() {
        auto& repo = clientsRepoProvider();
        repo.save(client(id(1), "a"));
        const auto found = repo.byUuid(id(1));
        repo.remove(id(1));
        repo.reload();
        QCOMPARE(found->name, QString("a"));
    }

    void badStoredRecordIsSkippedAndKept() {
        FakeClock clock(1'742'536'800'000);
        // Six records: 1 to 3 are good, 4 has a number for a title, 5 is not JSON, and 6 has a
        // fractional estimate but is deleted. That leaves 3 listed and 2 unreadable, since a
        // tombstone's payload does not count.
        for (int i = 1; i <= 3; ++i) {
            TaskItem t(id(i));
            t.title = QString::number(i);
            LocalStore::put(Collection::Tasks, t.uuid, t.toMap());
        }
        LocalStore::put(Collection::Tasks, id(4),
                        Json{{"uuid", id(4).toStdString()}, {"title", 5}});
        // Written through the box, as LocalStore::put takes Json and could not store broken text.
        LocalStore::box(Collection::Tasks).put(id(5), QByteArray("{not json"));
        LocalStore::put(Collection::Tasks, id(6),
                        Json{{"uuid", id(6).toStdString()}, {"estimate_minutes", 1.5}});
        LocalStore::softDelete(Collection::Tasks, id(6));  // a bad tombstone is no one's concern
        const QByteArray badBefore = **LocalStore::box(Collection::Tasks).get(id(4));

        messages.clear();
        // Installed before the repository is first asked for, because that load already logs. The
        // reload that follows must then add nothing.
        auto* previous = qInstallMessageHandler(collect);
        auto& repo = tasksRepoProvider();
        repo.reload();
        qInstallMessageHandler(previous);

        QCOMPARE(repo.items()->size(), 3);
        QCOMPARE(repo.byUuid(id(2))->title, QString("2"));
        QCOMPARE(Repos::unreadableCount(Collection::Tasks), 2);
        const auto bad = Repos::unreadableRecords();
        QCOMPARE(bad.size(), std::size_t(2));
        QCOMPARE(bad[0].uuid, id(4));
        QVERIFY2(bad[0].reason.contains("title"), qPrintable(bad[0].reason));
        QCOMPARE(bad[1].uuid, id(5));
        // Left in the store exactly as it was.
        QCOMPARE(**LocalStore::box(Collection::Tasks).get(id(4)), badBefore);
        QVERIFY(LocalStore::box(Collection::Tasks).contains(id(5)));
        // Logged once each, however often the collection is loaded.
        const auto logged = [] {
            return messages.filter(QStringLiteral("skipped unreadable record")).size();
        };
        QCOMPARE(logged(), 2);
        // The uuid of record 4 occurs in one message, the collection's name in both.
        QVERIFY(messages.filter(id(4)).size() == 1 && messages.filter("tasks").size() == 2);
        qInstallMessageHandler(collect);
        repo.reload();
        qInstallMessageHandler(previous);
        QCOMPARE(logged(), 2);
        QCOMPARE(Repos::unreadableCount(Collection::Tasks), 2);  // recounted, not added up
        // Saving a good version over it heals it.
        repo.save(TaskItem(id(4)));
        // Record 4 now decodes and joins 1 to 3, making 4; record 5 stays the one unreadable
        // entry.
        repo.reload();
        QCOMPARE(repo.items()->size(), 4);
        QCOMPARE(Repos::unreadableCount(Collection::Tasks), 1);
    }

    void reloadReadsChangedRecordsAgain() {
        auto& repo = clientsRepoProvider();
        repo.save(client(id(1), "a"));
        repo.save(client(id(2), "b"));
        repo.reload();
        // Kept to show at the end that none of the reloads altered a list handed out before.
        const auto first = repo.items();
        // A newer version arrives from the server; another record becomes a tombstone.
        QVERIFY(LocalStore::applyRemote(
            Collection::Clients, id(2), client(id(2), "b2").toMap(),
            LocalStore::record(Collection::Clients, id(2))->updatedMs + 1, false));
        // Deleted here and stored again further down: the record must vanish with one reload and
        // come back with its new name in the next, not with the one decoded earlier.
        LocalStore::softDelete(Collection::Clients, id(1));
        repo.reload();
        QCOMPARE(names(repo), QStringList{"b2"});
        LocalStore::put(Collection::Clients, id(1), client(id(1), "a3").toMap());
        repo.reload();
        QCOMPARE(names(repo), (QStringList{"a3", "b2"}));
        QCOMPARE((*first)[0].name, QString("a"));
    }

    // Taking in only the records a page brought gives what a full reload gives: changed,
    // new, deleted, unreadable, healed, unknown and repeated uuids, in one notification.
    void refreshByUuidsMatchesAFullReload() {
        // Filled straight into the box before the repository exists, so its first load sees all 40
        // entries and lists 39, because the name of number 7 is not text.
        Box::Entries entries;
        for (int i = 0; i < 40; ++i) {
            Json payload = client(id(i), QString::number(i)).toMap();
            if (i == 7) payload["name"] = 7;  // unreadable until healed below
            entries.emplace_back(id(i), StoredRecord{id(i), payload, 1, false, false}.encode());
        }
        LocalStore::box(Collection::Clients).putAll(entries);
        auto& repo = clientsRepoProvider();
        QCOMPARE(repo.items()->size(), 39);
        QCOMPARE(Repos::unreadableCount(Collection::Clients), 1);
        // After this the list in memory is no longer the one that was loaded, and a refresh that
        // started from the loaded one would lose the saved name.
        repo.save(client(id(3), "saved here"));  // the list moves past the loaded one

        const auto remote = [](int n, const QString& name, bool deleted = false) {
            QVERIFY(LocalStore::applyRemote(Collection::Clients, id(n), client(id(n), name).toMap(),
                                            4'000'000'000'000, deleted));  // newer than any here
        };
        remote(2, "two changed");
        remote(5, "", true);
        remote(7, "seven healed");
        remote(50, "new fifty");
        remote(51, "new fifty-one");
        LocalStore::box(Collection::Clients).put(id(9), QByteArray("{not json"));
        const auto untouched = repo.byUuid(id(20));

        QSignalSpy spy(repo.notifier(), &RepoNotifier::changed);
        // In turn: changed, deleted, healed, broken, two new ones, one of these repeated, and one
        // the store does not have. The repeat must not add a second entry, nor the unknown uuid an
        // empty one, and the eight uuids give a single notice.
        repo.refresh({id(2), id(5), id(7), id(9), id(50), id(51), id(50), id(99)});
        QCOMPARE(spy.count(), 1);

        // Compares by uuid and name and leaves the order out, so the refreshed list may be
        // arranged differently from a reloaded one.
        const auto byUuid = [](const EntityRepo<Client>& r) {
            QMap<QString, QString> out;
            for (const Client& c : *r.items()) out.insert(c.uuid, c.name);
            return out;
        };
        const QMap<QString, QString> refreshed = byUuid(repo);
        QCOMPARE(refreshed.value(id(2)), QString("two changed"));
        QCOMPARE(refreshed.value(id(3)), QString("saved here"));
        QCOMPARE(refreshed.value(id(7)), QString("seven healed"));
        QVERIFY(!refreshed.contains(id(5)) && !refreshed.contains(id(9)));
        QCOMPARE(repo.byUuid(id(51))->name, QString("new fifty-one"));
        // The 40 counts the healed record 7 along with the 39 that loaded.
        QCOMPARE(repo.items()->size(), 40 - 2 + 2);  // 5 and 9 gone, 50 and 51 new
        QCOMPARE(repo.byUuid(id(20))->name, untouched->name);
        // Record 7 has left the list of unreadable ones and record 9 has joined it, so a refresh
        // updates that list in both directions.
        const auto bad = Repos::unreadableRecords();
        QCOMPARE(bad.size(), std::size_t(1));
        QCOMPARE(bad[0].uuid, id(9));

        repo.reload();
        // The full reload is the yardstick: it must find the same records and names as the refresh
        // did.
        QCOMPARE(byUuid(repo), refreshed);
        QCOMPARE(Repos::unreadableCount(Collection::Clients), 1);
    }

    void largeCollectionLoadsInOrder() {
        // Large enough to be decoded in slices; bad entries sit in different slices.
        const int n = 9000;
        Box::Entries entries;
        for (int i = 0; i < n; ++i) {
            Json payload = client(id(i), QString::number(i)).toMap();
            if (i == 10 || i == 8999) payload["name"] = i;  // unreadable
            // Entry 4500 is a tombstone. With 10 and 8999 unreadable, three of the 9000 are
            // missing from the list, which leaves 8997.
            entries.emplace_back(id(i), StoredRecord{id(i), payload, 1, i == 4500, false}.encode());
        }
        LocalStore::box(Collection::Clients).putAll(entries);
        auto& repo = clientsRepoProvider();
        QCOMPARE(repo.items()->size(), n - 3);
        // Strictly ascending uuids show that the slices were joined in the right order and that no
        // record was taken in twice.
        for (qsizetype i = 1; i < repo.items()->size(); ++i)
            QVERIFY((*repo.items())[i - 1].uuid < (*repo.items())[i].uuid);
        QCOMPARE(repo.byUuid(id(4499))->name, QString("4499"));
        QVERIFY(!repo.byUuid(id(4500)));
        const auto bad = Repos::unreadableRecords();
        QCOMPARE(bad.size(), std::size_t(2));
        // The unreadable ones come in uuid order too, although they were found in different
        // slices.
        QCOMPARE(bad[0].uuid, id(10));
        QCOMPARE(bad[1].uuid, id(8999));
        repo.reload();
        QCOMPARE(repo.items()->size(), n - 3);
    }

    void reloadReposByName() {
        // Both repositories are asked for before the records arrive, so they have loaded empty
        // lists and show the records only after a reload.
        auto& tasks = tasksRepoProvider();
        auto& clients = clientsRepoProvider();
        QSignalSpy taskSpy(tasks.notifier(), &RepoNotifier::changed);
        QSignalSpy clientSpy(clients.notifier(), &RepoNotifier::changed);
        // As the sync engine does: records arrive in the store behind the repositories' back.
        LocalStore::applyRemote(Collection::Tasks, id(1), TaskItem(id(1)).toMap(), 10, false);
        LocalStore::applyRemote(Collection::Clients, id(1), client(id(1), "x").toMap(), 10, false);
        // Names without a repository behind them are passed over without an error or a notice.
        reloadRepos({"settings", "nope"});
        QCOMPARE(taskSpy.count() + clientSpy.count(), 0);
        reloadRepos({"tasks"});
        QCOMPARE(taskSpy.count(), 1);
        QCOMPARE(clientSpy.count(), 0);
        QCOMPARE(tasks.items()->size(), 1);
        QVERIFY(clients.items()->empty());
        reloadAllRepos();
        // The tasks are reloaded a second time although nothing in them has changed, so the notice
        // comes again.
        QCOMPARE(taskSpy.count(), 2);
        QCOMPARE(clientSpy.count(), 1);
        QCOMPARE(names(clients), QStringList{"x"});
    }

    // Fixes the names and order of the reload table, so a collection added or moved there has to
    // be changed here as well. The last loop checks that each collection leads to its own
    // repository and not to a neighbour's.
    void reloadersTableOrder() {
        QStringList keys;
        for (const auto& [name, fn] : repoReloaders()) keys << name;
        QCOMPARE(keys,
                 (QStringList{"clients", "projects", "milestones", "tasks", "time_entries",
                              "invoices", "payment_records", "notes", "scope_changes", "expenses",
                              "ledger_entries", "ledger_rules", "project_templates"}));
        for (Collection c : kAllCollections) QCOMPARE(repoFor(c).collection(), c);
    }

    void newUuidIsLowerCaseV4() {
        // The third group starts with the version digit 4 and the fourth with 8, 9, a or b, the
        // standard variant. Capitals do not match.
        static const QRegularExpression v4(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString u = newUuid();
            QVERIFY2(v4.match(u).hasMatch(), qPrintable(u));
            // A new uuid must also pass the store's own test, or the records created with it could
            // not be synced.
            QVERIFY(LocalStore::isSyncableUuid(u));
            seen.insert(u);
        }
        QCOMPARE(seen.size(), 200);
    }

    void recordsSurviveARestart() {
        LedgerRule r(id(1));
        r.title = "اجاره";
        r.amount = 12'000'000;
        r.startDate = QDate(2025, 3, 21).startOfDay();
        ledgerRulesRepoProvider().save(r);
        // Drops the lists in memory before the store is reopened; otherwise the comparison could
        // succeed without the record having been read back. It covers the whole rule, so the text
        // outside ASCII, the large amount and the date must all survive.
        Repos::resetAll();
        store_->reopen();
        QCOMPARE(*ledgerRulesRepoProvider().byUuid(id(1)), r);
    }

private:
    // Must outlive the repositories that read from it. Tests also close and reopen it to provoke
    // failed writes or to imitate a restart.
    std::unique_ptr<TempStore> store_;
    // Local change events since init, which is how tests see what the sync engine would be told.
    int syncCalls_ = 0;
};

QTEST_GUILESS_MAIN(TestEntityRepo)
#include "tst_entity_repo.moc"
