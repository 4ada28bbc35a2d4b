/*
 * Drives the record store through its public calls and then looks at what reached the disk, the
 * secure entries and the next opening. A test usually writes records, closes or reopens the store,
 * and compares what is read back with what went in; the recovery tests damage or replace files
 * while the store is closed. TempStore supplies the folder and the secure entries, and passing
 * false leaves it unopened so that files can be laid down first. FakeClock fixes the time that
 * stamps are taken from, so it is set up before the store. Tables in the _data slots hold the
 * cases that differ only in their input and result.
 */
#include "db/box_cipher.h"
#include "db/store_error.h"
#include "test_support.h"
#include "utils/trusted_clock.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTest>

namespace {
// The two uuids differ in their second character, so kA sorts before kB; checks on listing order
// rely on that. The letter in each also makes an upper-case copy a different text.
const QString kA = QStringLiteral("0a000000-0000-4000-8000-000000000001");
const QString kB = QStringLiteral("0b000000-0000-4000-8000-000000000002");
// Stamps are compared exactly against this base, for example kNoon + 1, so tests that use it also
// install a FakeClock.
const qint64 kNoon = 1767258000000;  // 2026-01-01 09:00 UTC

// The number n marks which version of a record is held, so a test can tell an overwritten payload
// from a kept one under the same uuid.
Json payload(const QString& uuid, int n) { return Json{{"uuid", uuid.toStdString()}, {"n", n}}; }

// Reads the file directly, past the store, to show what is really on disk. A file that does not
// open reads as empty.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Writes a box the way an older, unencrypted version did.
void writePlainBox(const QString& folder, const QString& name, const Box::Entries& entries) {
    // The null cipher is what makes the box plain. The box is released when the function returns,
    // so its files are no longer held when the store opens the same folder.
    auto box = Box::open(folder, name, nullptr);
    box->putAll(entries);
}
}  // namespace

// Qt Test pairs each _data slot with the slot of the same name and runs that one once per row.
// Tests that touch the store build their own TempStore, so none depends on records left by an
// earlier one.
class TestLocalStore : public QObject {
    Q_OBJECT

private slots:
    void firstStart();
    void operationsRoundTrip();
    void applyRemoteAndMarkClean_data();
    void applyRemoteAndMarkClean();
    void stampsIncrease();
    void clockSetBack();
    void purgeRunsOnce();
    void clearAllDataKeepsSettings();
    void plainBoxIsMigrated();
    void interruptedSignOutIsFinished();
    void emptiedBoxIsReported_data();
    void emptiedBoxIsReported();
    void writesAreSyncedWithinASecond();
    void interruptedMigrationRecovered();
    void unreadableSideFileRemoved();
    void credentialStates_data();
    void credentialStates();
    void lockedBoxIsNeverDeleted();
    void damagedBoxAmongHealthyOnesOnReopen();
    void secureStorageFailureFailsInit();
    void unreadableEnvelopeIsSkipped();
    void syncableUuid_data();
    void syncableUuid();
    void envelopeDecoding_data();
    void envelopeDecoding();
    void trustedClock_data();
    void trustedClock();
};

void TestLocalStore::firstStart() {
    TempStore store;
    const auto key = store.secure()->entries.value(LocalStore::kKeyEntry);
    // Base64 turns each started group of 3 bytes into 4 characters: 32 bytes make 11 groups, hence
    // 44 characters.
    QCOMPARE(key.size(), 44);
    QCOMPARE(QByteArray::fromBase64(key.toLatin1()).size(), 32);
    const std::string set = store.secure()->entries.value(LocalStore::kMigratedEntry).toStdString();
    const Json names = Json::parse(set);
    // The migrated set is complete after the very first start, not filled in as boxes are used.
    // credentialStates expects the same count, so a change in the number of boxes touches both
    // tests.
    QCOMPARE(int(names.size()), 14);
    QCOMPARE(QString::fromStdString(names.front().get<std::string>()), QStringLiteral("col_clients"));  // sorted names
    // With every box encrypted, each entry still fits Windows' credential bound.
    for (const QString& value : store.secure()->entries)
        QVERIFY(value.toUtf8().size() <= SecureStorage::kMaxValueBytes);
    // The purge is marked done even when the new store had nothing to purge, so later starts skip
    // it.
    QCOMPARE(LocalStore::getSetting(QStringLiteral("uuid_purge_done")), QStringLiteral("1"));
    QVERIFY(QFile::exists(QDir(store.folder()).filePath(QStringLiteral("zv_settings.zvb"))));
    QVERIFY(QFile::exists(QDir(store.folder()).filePath(QStringLiteral("col_project_templates.zvb"))));
    // The key never lands in the store's files.
    for (const QString& f : QDir(store.folder()).entryList(QDir::Files))
        QVERIFY(!fileBytes(QDir(store.folder()).filePath(f)).contains(key.toLatin1()));
}

void TestLocalStore::operationsRoundTrip() {
    FakeClock clock(kNoon);
    TempStore store;
    // kB goes in before kA so that the ascending order checked below cannot come from insertion
    // order.
    LocalStore::put(Collection::Notes, kB, payload(kB, 1));
    LocalStore::put(Collection::Notes, kA, payload(kA, 2));
    LocalStore::softDelete(Collection::Notes, kB);
    // No record has this uuid. Deleting it must not create a tombstone, which would show up as a
    // third record and a third dirty one.
    LocalStore::softDelete(Collection::Notes, QStringLiteral("0c000000-0000-4000-8000-000000000003"));
    LocalStore::setSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("t"));
    // An empty optional removes the setting, so it reads back as absent and not as an empty text.
    LocalStore::setSetting(QStringLiteral("token"), std::nullopt);
    // Everything below is read after a fresh opening, so it proves what was stored and not what
    // was in memory.
    store.reopen();

    const auto live = LocalStore::records(Collection::Notes);
    QCOMPARE(live.size(), size_t(1));
    QCOMPARE(live[0].uuid, kA);
    QVERIFY(live[0].payload == payload(kA, 2));
    const auto all = LocalStore::records(Collection::Notes, true);
    QCOMPARE(all.size(), size_t(2));
    QCOMPARE(all[1].uuid, kB);  // ascending uuid order
    // The tombstone stays dirty because the deletion itself still has to be sent to the server.
    QVERIFY(all[1].deleted && all[1].dirty);
    QVERIFY(all[1].payload == payload(kB, 1));  // a tombstone keeps its payload
    QVERIFY(LocalStore::record(Collection::Notes, kB)->deleted);
    QVERIFY(!LocalStore::record(Collection::Notes, QStringLiteral("0c000000-0000-4000-8000-000000000003")));
    QCOMPARE(LocalStore::dirtyRecords(Collection::Notes).size(), size_t(2));
    // Only Notes holds records here, so the total over the store equals its two dirty ones: live
    // kA and deleted kB.
    QCOMPARE(LocalStore::syncCounts(), 2);
    QCOMPARE(LocalStore::getSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));

    // A put on a tombstone brings the record back.
    LocalStore::put(Collection::Notes, kB, payload(kB, 3));
    QVERIFY(!LocalStore::record(Collection::Notes, kB)->deleted);
    QCOMPARE(LocalStore::records(Collection::Notes).size(), size_t(2));
}

void TestLocalStore::applyRemoteAndMarkClean_data() {
    // The local record is stamped exactly kNoon, so the three rows sit one millisecond before it,
    // on it and one after it.
    QTest::addColumn<qint64>("remoteStamp");
    QTest::addColumn<bool>("stored");
    QTest::newRow("older keeps local") << qint64(kNoon - 1) << false;
    QTest::newRow("equal: the server's copy wins") << qint64(kNoon) << true;
    QTest::newRow("newer replaces dirty local") << qint64(kNoon + 1) << true;
}

void TestLocalStore::applyRemoteAndMarkClean() {
    QFETCH(qint64, remoteStamp);
    QFETCH(bool, stored);
    FakeClock clock(kNoon);
    TempStore store;
    LocalStore::put(Collection::Clients, kA, payload(kA, 1));
    // The remote copy differs from the local one in payload, deleted flag and dirty state, so a
    // partly applied copy would fail one of the checks below. With kNoon - 1 the call returns
    // false and n stays 1; with kNoon it returns true and n becomes 9.
    QCOMPARE(LocalStore::applyRemote(Collection::Clients, kA, payload(kA, 9), remoteStamp, true), stored);
    const auto r = *LocalStore::record(Collection::Clients, kA);
    QCOMPARE(r.payload["n"].get<int>(), stored ? 9 : 1);
    // A stored server copy is clean, since the server already has it. A refused one leaves the
    // local edit dirty, still waiting to be sent.
    QCOMPARE(r.dirty, !stored);
    QCOMPARE(r.deleted, stored);
    // There is no local kB to compare with, so even a stamp as low as 7 is accepted.
    QVERIFY(LocalStore::applyRemote(Collection::Clients, kB, payload(kB, 5), 7, false));
    QVERIFY(!LocalStore::record(Collection::Clients, kB)->dirty);

    // markClean clears only what is still the version that was sent.
    LocalStore::put(Collection::Projects, kA, payload(kA, 1));
    LocalStore::put(Collection::Projects, kB, payload(kB, 1));
    // The stamp taken here stands for the version handed to the push; markClean later compares it
    // with the one the record then has.
    const qint64 sentA = LocalStore::record(Collection::Projects, kA)->updatedMs;
    const qint64 sentB = LocalStore::record(Collection::Projects, kB)->updatedMs;
    // The clock has not moved, yet this put gets kNoon + 1. Without that step the edited record
    // would match sentB, be marked clean and never be sent.
    LocalStore::put(Collection::Projects, kB, payload(kB, 2));  // edited during the push
    // A uuid that is not in the box is passed over and does not stop the others from being
    // handled.
    LocalStore::markClean(Collection::Projects, {{kA, sentA}, {kB, sentB}, {QStringLiteral("gone"), 1}});
    QVERIFY(!LocalStore::record(Collection::Projects, kA)->dirty);
    QVERIFY(LocalStore::record(Collection::Projects, kB)->dirty);
    // Marking clean must leave the stamp alone, or the record would look newer than the version
    // the server received.
    QCOMPARE(LocalStore::record(Collection::Projects, kA)->updatedMs, sentA);
}

void TestLocalStore::stampsIncrease() {
    FakeClock clock(kNoon);
    TempStore store;
    LocalStore::put(Collection::Tasks, kA, payload(kA, 1));
    LocalStore::put(Collection::Tasks, kA, payload(kA, 2));
    LocalStore::softDelete(Collection::Tasks, kA);
    // The clock stands still, so each change goes one past the record's previous stamp: the puts
    // give kNoon and kNoon + 1, the delete kNoon + 2.
    QCOMPARE(LocalStore::record(Collection::Tasks, kA)->updatedMs, kNoon + 2);
    clock.set(0);  // a clock at the epoch still stamps at least 1
    // kB is new and has no previous stamp to exceed. kA's much higher stamp has no effect on it,
    // because the increase is kept per record.
    LocalStore::put(Collection::Tasks, kB, payload(kB, 1));
    QCOMPARE(LocalStore::record(Collection::Tasks, kB)->updatedMs, qint64(1));
}

void TestLocalStore::clockSetBack() {
    FakeClock clock(kNoon);
    TempStore store;
    LocalStore::put(Collection::Tasks, kA, payload(kA, 1));
    // One hour is 3600 * 1000 milliseconds.
    clock.advance(-3600 * 1000);
    LocalStore::put(Collection::Tasks, kA, payload(kA, 2));
    // The clock now reads less than the stamp already held, so the new stamp is the old one plus
    // 1. Taking the clock's value would make the later edit look older than the earlier one.
    QCOMPARE(LocalStore::record(Collection::Tasks, kA)->updatedMs, kNoon + 1);
    LocalStore::put(Collection::Tasks, kB, payload(kB, 1));
    // A record without history takes the clock as it is, even when it was set back.
    QCOMPARE(LocalStore::record(Collection::Tasks, kB)->updatedMs, kNoon - 3600 * 1000);
}

void TestLocalStore::purgeRunsOnce() {
    // The store stays closed while the plain boxes are written, and the folder has to be made by
    // hand because no opening has created it yet.
    TempStore store(false);
    QDir().mkpath(store.folder());
    for (const QString& name : {QStringLiteral("col_clients"), QStringLiteral("col_notes")})
        writePlainBox(store.folder(), name, {{QStringLiteral("abc"), QByteArray("{}")}, {kA, StoredRecord{kA}.encode()}});
    store.open();
    QVERIFY(!LocalStore::record(Collection::Clients, QStringLiteral("abc")));
    // Asks the box itself for the key. A lookup through record() also depends on the envelope
    // being readable, so it would say less about whether the entry is gone.
    QVERIFY(!LocalStore::box(Collection::Notes).contains(QStringLiteral("abc")));
    QVERIFY(LocalStore::record(Collection::Notes, kA));
    // Later starts do not look again.
    LocalStore::box(Collection::Notes).put(QStringLiteral("abc"), StoredRecord{QStringLiteral("abc")}.encode());
    store.reopen();
    QVERIFY(LocalStore::box(Collection::Notes).contains(QStringLiteral("abc")));
    // An invalid uuid is in the box at this point, so the zero comes from not looking again and
    // not from having nothing to find.
    QCOMPARE(LocalStore::purgeInvalidUuids(), 0);
}

void TestLocalStore::clearAllDataKeepsSettings() {
    TempStore store;
    LocalStore::put(Collection::Expenses, kA, payload(kA, 1));
    LocalStore::setSetting(QStringLiteral("app_lock_enabled"), QStringLiteral("1"));
    LocalStore::clearAllData();
    store.reopen();
    // The listing includes tombstones, so an empty result shows that the records were removed and
    // not just marked deleted.
    QCOMPARE(LocalStore::records(Collection::Expenses, true).size(), size_t(0));
    QCOMPARE(LocalStore::getSetting(QStringLiteral("app_lock_enabled")), QStringLiteral("1"));
}

void TestLocalStore::plainBoxIsMigrated() {
    TempStore store(false);
    QDir().mkpath(store.folder());
    // The unusual stamp of 5 and the dirty flag are compared as part of the whole record:
    // migration must carry them over unchanged, or an unsent edit would be lost to sync.
    StoredRecord r{kA, payload(kA, 42), 5, false, true};
    writePlainBox(store.folder(), QStringLiteral("col_invoices"), {{kA, r.encode()}});
    writePlainBox(store.folder(), LocalStore::kSettingsBox, {{QStringLiteral("theme_mode"), QByteArray("dark")}});
    const QString data = QDir(store.folder()).filePath(QStringLiteral("col_invoices.zvb"));
    // Shows that the payload is readable in the file beforehand; otherwise its absence after the
    // migration would prove nothing.
    QVERIFY(fileBytes(data).contains("\"n\":42"));
    store.open();
    QVERIFY(*LocalStore::record(Collection::Invoices, kA) == r);
    QCOMPARE(LocalStore::getSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    QVERIFY(!fileBytes(data).contains("\"n\":42"));
    // The side file holds the entries only while a box is being converted. One left behind would
    // be taken for an interrupted migration on the next start.
    QVERIFY(!QFile::exists(LocalStore::sideFilePath(QStringLiteral("col_invoices"))));
    // The first opening read the plain file; this one has to read the encrypted box that replaced
    // it.
    store.reopen();
    QVERIFY(*LocalStore::record(Collection::Invoices, kA) == r);
}

// The power went after the intent reached the disk and before the settings were removed:
// the next opening finishes the sign-out before the session reads the token.
void TestLocalStore::interruptedSignOutIsFinished() {
    TempStore store;
    LocalStore::put(Collection::Tasks, kA, payload(kA, 1));
    // Fills every account setting the store lists, so one added to that list later is covered
    // without a change here.
    for (const QString& key : LocalStore::kAccountSettings)
        LocalStore::setSetting(key, QStringLiteral("x"));
    LocalStore::setSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    // This mark is all that tells the next opening that a sign-out was under way; the records and
    // settings are still in place.
    LocalStore::setSetting(QStringLiteral("signing_out"), QStringLiteral("1"));
    store.reopen();
    QVERIFY(LocalStore::records(Collection::Tasks, true).empty());
    for (const QString& key : LocalStore::kAccountSettings) QVERIFY(!LocalStore::getSetting(key));
    QVERIFY(!LocalStore::getSetting(QStringLiteral("signing_out")));
    // Settings outside the account list belong to the device and outlive a sign-out.
    QCOMPARE(LocalStore::getSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    QVERIFY(LocalStore::emptiedBoxes().isEmpty());  // a sign-out explains the empty boxes
}

void TestLocalStore::emptiedBoxIsReported_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("reported");
    // Both kinds of damage hit Notes only. Tasks also holds a record and must not be named, so the
    // report has to be per box.
    QTest::newRow("file cut to nothing")
        << QStringLiteral("truncate") << QStringList{QStringLiteral("col_notes")};
    QTest::newRow("file gone") << QStringLiteral("remove")
                               << QStringList{QStringLiteral("col_notes")};
    QTest::newRow("signed out") << QStringLiteral("sign out") << QStringList{};
    QTest::newRow("untouched") << QStringLiteral("none") << QStringList{};
}

// A box that held records at the last sync and opens empty is reported, never silent.
void TestLocalStore::emptiedBoxIsReported() {
    QFETCH(QString, how);
    QFETCH(QStringList, reported);
    TempStore store;
    LocalStore::put(Collection::Notes, kA, payload(kA, 1));
    LocalStore::put(Collection::Tasks, kB, payload(kB, 2));
    LocalStore::setSetting(QStringLiteral("sync_cursor"), QStringLiteral("77"));
    // Makes the current contents the last synced state, which the next opening compares the boxes
    // with.
    LocalStore::syncAll();
    if (how == QLatin1String("sign out")) LocalStore::clearAccountData();
    // The file is changed only after the store has closed, so nothing the store still holds can be
    // written over the damage.
    store.close();
    const QString notes = QDir(store.folder()).filePath(QStringLiteral("col_notes.zvb"));
    if (how == QLatin1String("truncate")) QFile::resize(notes, 0);
    if (how == QLatin1String("remove")) QFile::remove(notes);
    store.open();
    QCOMPARE(LocalStore::emptiedBoxes(), reported);
    // The records come back from the server only through a full pull.
    if (how != QLatin1String("sign out"))
        QCOMPARE(LocalStore::getSetting(QStringLiteral("sync_cursor")).has_value(),
                 reported.isEmpty());
    store.reopen();  // reported once: the next commit takes the box as it now is
    QCOMPARE(LocalStore::emptiedBoxes(), QStringList{});
}

// The group commit: one timer, started by the first unsynced write, syncs every written box.
void TestLocalStore::writesAreSyncedWithinASecond() {
    TempStore store;
    LocalStore::put(Collection::Notes, kA, payload(kA, 1));
    LocalStore::setSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    // Both boxes must start out unsynced, or the wait below would pass without the timer having
    // done anything.
    QVERIFY(LocalStore::box(Collection::Notes).hasUnsynced());
    QVERIFY(LocalStore::settingsBox().hasUnsynced());
    // The macro keeps the event loop running while it waits, which the timer needs in order to
    // fire. The limit of 5000 ms leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!LocalStore::box(Collection::Notes).hasUnsynced(), 5000);
    // Checked at once, without a second wait: the settings must have been synced by the same timer
    // run as the notes.
    QVERIFY(!LocalStore::settingsBox().hasUnsynced());
}

void TestLocalStore::interruptedMigrationRecovered() {
    TempStore store;
    LocalStore::put(Collection::Milestones, kB, payload(kB, 1));
    store.close();
    // The plain file was deleted and the set written, but the encrypted copy never arrived.
    const StoredRecord a{kA, payload(kA, 7), 9, false, false};
    // The side file maps each key to its encoded envelope as text. kA exists only here, while kB
    // is also in the encrypted box; its text here is no envelope at all, so using it would make
    // the record unreadable.
    const Json side = {{kA.toStdString(), a.encode().toStdString()}, {kB.toStdString(), "stale copy"}};
    QFile f(LocalStore::sideFilePath(QStringLiteral("col_milestones")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(side.dump()));
    f.close();
    store.open();
    QVERIFY(*LocalStore::record(Collection::Milestones, kA) == a);
    QVERIFY(LocalStore::record(Collection::Milestones, kB)->payload == payload(kB, 1));  // held keys win
    QVERIFY(!QFile::exists(LocalStore::sideFilePath(QStringLiteral("col_milestones"))));
}

void TestLocalStore::unreadableSideFileRemoved() {
    TempStore store;
    store.close();
    QFile f(LocalStore::sideFilePath(QStringLiteral("col_notes")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A side file that does not parse has nothing to recover. It must neither stop the store from
    // opening nor stay to be tried again on each start.
    f.write("{not json");
    f.close();
    store.open();
    QVERIFY(!QFile::exists(LocalStore::sideFilePath(QStringLiteral("col_notes"))));
}

// Whatever state the secure entries are found in, the store's data stays whole: it opens with
// every record, or start-up is refused with nothing touched. Never an empty store.
void TestLocalStore::credentialStates_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("refused");
    QTest::newRow("entries intact") << QStringLiteral("intact") << false;
    // The key cannot be worked out from anything else, so both rows without it are refused. The
    // set can be rebuilt by looking at the box files, so the rows where only the set is wrong open
    // normally.
    QTest::newRow("key missing") << QStringLiteral("key missing") << true;
    QTest::newRow("key and set missing") << QStringLiteral("key and set missing") << true;
    QTest::newRow("set missing") << QStringLiteral("set missing") << false;
    QTest::newRow("set unparsable") << QStringLiteral("set unparsable") << false;
    QTest::newRow("set not a list of names") << QStringLiteral("set not names") << false;
    QTest::newRow("set naming a box that is still plain") << QStringLiteral("set names plain") << false;
}

void TestLocalStore::credentialStates() {
    QFETCH(QString, state);
    QFETCH(bool, refused);
    TempStore store;
    const StoredRecord plainRecord{kB, payload(kB, 2), 4, false, true};
    LocalStore::put(Collection::Clients, kA, payload(kA, 1));
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("t"));
    store.close();
    auto& entries = store.secure()->entries;
    const QString key = entries.value(LocalStore::kKeyEntry);
    if (state.startsWith(QStringLiteral("key missing")) || state == QStringLiteral("key and set missing"))
        entries.remove(LocalStore::kKeyEntry);
    // The text "key and set missing" contains "set missing", so that row loses its set here after
    // losing its key above.
    if (state.contains(QStringLiteral("set missing"))) entries.remove(LocalStore::kMigratedEntry);
    // JSON cut off in the middle of a name. The next state is the other kind of bad set: it parses
    // as a list, but its items are not texts.
    if (state == QStringLiteral("set unparsable")) entries.insert(LocalStore::kMigratedEntry, QStringLiteral("[\"col_cli"));
    if (state == QStringLiteral("set not names")) entries.insert(LocalStore::kMigratedEntry, QStringLiteral("[1,{}]"));
    if (state == QStringLiteral("set names plain")) {
        // An older version's plain file under a name the set already lists.
        Box::deleteFiles(store.folder(), QStringLiteral("col_notes"));
        writePlainBox(store.folder(), QStringLiteral("col_notes"), {{kB, plainRecord.encode()}});
    }
    // Keeps the bytes of every box file, so a refused start can be shown to have changed none of
    // them.
    QMap<QString, QByteArray> before;
    for (const QString& f : QDir(store.folder()).entryList({QStringLiteral("*.zvb")}, QDir::Files))
        before.insert(f, fileBytes(QDir(store.folder()).filePath(f)));

    if (refused) {
        try {
            store.open();
            QFAIL("opened without its key");
        } catch (const StoreError& e) {
            QCOMPARE(e.kind(), StoreError::Kind::SecureStorage);
            QVERIFY2(e.message().contains(QStringLiteral("Nothing was changed")), qPrintable(e.message()));
        }
        // A refused start must leave the store fully closed, since the same process opens it again
        // below.
        QVERIFY(!LocalStore::isOpen());
        QVERIFY(!entries.contains(LocalStore::kKeyEntry));  // no new key that would seal the old data
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QCOMPARE(fileBytes(QDir(store.folder()).filePath(it.key())), it.value());
        entries.insert(LocalStore::kKeyEntry, key);  // the credential store comes back
    }
    store.open();
    // A .lost file would mean that a box had been put aside instead of read.
    QVERIFY(QDir(store.folder()).entryList({QStringLiteral("*.lost")}, QDir::Files).isEmpty());
    QVERIFY(LocalStore::record(Collection::Clients, kA)->payload == payload(kA, 1));
    QCOMPARE(LocalStore::getSetting(QStringLiteral("token")), QStringLiteral("t"));
    if (state == QStringLiteral("set names plain")) {
        QVERIFY(*LocalStore::record(Collection::Notes, kB) == plainRecord);
        // The set already listed this box, yet its plain text is gone from the file. So the
        // opening has to look at the file itself and encrypt it; trusting the list would leave the
        // record readable on disk.
        QVERIFY(!fileBytes(QDir(store.folder()).filePath(QStringLiteral("col_notes.zvb"))).contains("\"n\":2"));
    }
    // The set is whole again, so the next start does not depend on the files alone.
    const Json names = Json::parse(entries.value(LocalStore::kMigratedEntry).toStdString(), nullptr, false);
    QVERIFY(names.is_array());
    QCOMPARE(int(names.size()), 14);
    // The second start runs on the rebuilt set and must find the same data.
    store.reopen();
    QVERIFY(LocalStore::record(Collection::Clients, kA));
    QCOMPARE(LocalStore::getSetting(QStringLiteral("token")), QStringLiteral("t"));
}

// Boxes are read side by side on opening: a damaged one is repaired as before and leaves the
// others whole.
void TestLocalStore::damagedBoxAmongHealthyOnesOnReopen() {
    TempStore store;
    // Five boxes with two records each give the parallel reading several healthy neighbours to mix
    // up with the damaged one.
    const QList<Collection> filled{Collection::Clients, Collection::Projects, Collection::Tasks,
                                   Collection::TimeEntries, Collection::Notes};
    for (Collection c : filled) {
        LocalStore::put(c, kA, payload(kA, 1));
        LocalStore::put(c, kB, payload(kB, 2));
    }
    store.close();
    // A few bytes from the end of the tasks box: its last frame no longer checks out.
    const QString tasks = QDir(store.folder()).filePath(boxName(Collection::Tasks) + Box::dataSuffix());
    QByteArray bytes = fileBytes(tasks);
    // The loop below reaches back 18 bytes from the end, so the file must be longer than that.
    QVERIFY(bytes.size() > 40);
    // In a file of 100 bytes this changes positions 89 down to 82. XOR with a non-zero value
    // changes every byte it touches, so the damage cannot leave the frame as it was.
    for (int i = 1; i <= 8; ++i) bytes[bytes.size() - 10 - i] = char(bytes[bytes.size() - 10 - i] ^ 0x5a);
    {
        // The inner scope closes the file, and so writes out its buffer, before the store reads
        // it.
        QFile f(tasks);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    store.reopen();
    for (Collection c : filled) {
        const auto live = LocalStore::records(c);
        // The last frame of the tasks box is the put of kB, so only kA survives there. The other
        // four boxes keep both records.
        QCOMPARE(int(live.size()), c == Collection::Tasks ? 1 : 2);
    }
    QVERIFY(LocalStore::record(Collection::Tasks, kA).has_value());
    // The damaged box still takes writes, and they last.
    LocalStore::put(Collection::Tasks, kB, payload(kB, 3));
    store.reopen();
    // The repaired kA and the newly written kB are both there, so the repair left an end of file
    // that further frames can follow.
    QCOMPARE(int(LocalStore::records(Collection::Tasks).size()), 2);
}

void TestLocalStore::lockedBoxIsNeverDeleted() {
    TempStore store;
    LocalStore::put(Collection::Clients, kA, payload(kA, 1));
    store.close();
    // Takes the lock of a single box. One held box is enough to refuse the whole store.
    QLockFile lock(QDir(store.folder()).filePath(QStringLiteral("col_clients.lock")));
    QVERIFY(lock.tryLock(0));
    // QLockFile in this process counts as held by a live process for the store's own lock.
    try {
        store.open();
        QFAIL("opened a locked box");
    } catch (const StoreError& e) {
        QCOMPARE(e.kind(), StoreError::Kind::Locked);
    }
    // Boxes opened before the locked one must be let go again; the second open below depends on
    // that.
    QVERIFY(!LocalStore::isOpen());
    lock.unlock();
    store.open();
    QVERIFY(LocalStore::record(Collection::Clients, kA));
}

void TestLocalStore::secureStorageFailureFailsInit() {
    TempStore store(false);
    // Set before the first opening, so the store cannot get or save a key at all.
    store.secure()->failing = true;
    QVERIFY_THROWS_EXCEPTION(StoreError, store.open());
    QVERIFY(!LocalStore::isOpen());
    // No box file may exist yet: the key has to be obtained before anything is written, or data
    // could land on disk without one.
    QVERIFY(!QFile::exists(QDir(store.folder()).filePath(QStringLiteral("zv_settings.zvb"))));
}

// One envelope that does not decode is skipped by every listing and counted, never thrown.
void TestLocalStore::unreadableEnvelopeIsSkipped() {
    TempStore store;
    LocalStore::put(Collection::Clients, kA, payload(kA, 1));
    // Valid JSON with a uuid of the wrong type, next to text that is not JSON at all: both ways in
    // which decoding fails. They are put straight into the boxes because LocalStore::put would
    // encode a proper record.
    LocalStore::box(Collection::Clients).put(kB, QByteArray(R"({"uuid":7,"payload":{}})"));
    LocalStore::box(Collection::Notes).put(kB, QByteArray("{not json"));
    store.reopen();
    // Only kA counts as waiting to be sent; an entry that cannot be decoded has no usable dirty
    // flag.
    QCOMPARE(LocalStore::syncCounts(), 1);
    QCOMPARE(LocalStore::dirtyRecords(Collection::Clients).size(), size_t(1));
    QCOMPARE(LocalStore::dirtyRecords(Collection::Clients)[0].uuid, kA);
    QCOMPARE(LocalStore::records(Collection::Clients, true).size(), size_t(1));
    QVERIFY(LocalStore::records(Collection::Notes, true).empty());
    // Each unreadable entry is named as box, slash, key, and once only, although several listings
    // have passed over it by now.
    QCOMPARE(LocalStore::unreadableEnvelopes(),
             QStringList({QStringLiteral("col_clients/") + kB, QStringLiteral("col_notes/") + kB}));
    LocalStore::markClean(Collection::Notes, {{kB, 5}});
    QVERIFY(LocalStore::box(Collection::Notes).contains(kB));  // kept as found
    // The server's readable copy replaces an unreadable local one.
    QVERIFY(LocalStore::applyRemote(Collection::Clients, kB, payload(kB, 3), 5, false));
    QVERIFY(LocalStore::record(Collection::Clients, kB)->payload == payload(kB, 3));
}

void TestLocalStore::syncableUuid_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("syncable");
    QTest::newRow("lower case") << kA << true;
    QTest::newRow("upper case") << kA.toUpper() << true;
    // In many regular expression engines $ also matches just before a final newline, so a pattern
    // ending in it would let this text through.
    QTest::newRow("final newline") << kA + QStringLiteral("\n") << false;
    QTest::newRow("leading newline") << QStringLiteral("\n") + kA << false;
    QTest::newRow("braces") << QStringLiteral("{") + kA + QStringLiteral("}") << false;
    QTest::newRow("no hyphens") << QString(kA).remove(u'-') << false;
    QTest::newRow("one digit short") << kA.chopped(1) << false;
    QTest::newRow("empty") << QString() << false;
}

void TestLocalStore::syncableUuid() {
    QFETCH(QString, text);
    QFETCH(bool, syncable);
    QCOMPARE(LocalStore::isSyncableUuid(text), syncable);
}

void TestLocalStore::envelopeDecoding_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("updatedMs");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("full") << QByteArray(R"({"uuid":"u","payload":{},"updated_ms":5,"deleted":false,"dirty":true})") << true << qint64(5) << true;
    // Missing fields fall back to 0 and false, unknown ones are ignored, and the order of the
    // fields does not matter.
    QTest::newRow("defaults") << QByteArray(R"({"payload":{"a":1},"uuid":"u","extra":1})") << true << qint64(0) << false;
    // For rows that are not valid the last two columns are only fillers; the test returns before
    // it looks at them.
    QTest::newRow("uuid not text") << QByteArray(R"({"uuid":1,"payload":{}})") << false << qint64(0) << false;
    QTest::newRow("payload not map") << QByteArray(R"({"uuid":"u","payload":[]})") << false << qint64(0) << false;
    QTest::newRow("not json") << QByteArray("{") << false << qint64(0) << false;
}

void TestLocalStore::envelopeDecoding() {
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(qint64, updatedMs);
    QFETCH(bool, dirty);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(StoreError, StoredRecord::decode(text));
        return;
    }
    const StoredRecord r = StoredRecord::decode(text);
    QCOMPARE(r.updatedMs, updatedMs);
    QCOMPARE(r.dirty, dirty);
    // Encoding writes out the fields that had been defaulted, so the short form comes back as an
    // equal record too.
    const StoredRecord back = StoredRecord::decode(r.encode());
    QVERIFY(back == r);
    // The output order is fixed, uuid first and then payload, even for the row whose input began
    // with the payload.
    QVERIFY(r.encode().startsWith("{\"uuid\":\"u\",\"payload\":"));
    QVERIFY(r.encode().contains(",\"updated_ms\":"));
}

void TestLocalStore::trustedClock_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<qint64>>("observed");
    QTest::addColumn<qint64>("machine");
    QTest::addColumn<qint64>("expectedNow");
    QTest::addColumn<QString>("expectedSetting");
    const qint64 day = 86400000;
    // A null text for the stored value means that no setting is written before init, and a null
    // expected setting means that none may appear.
    QTest::newRow("no server time") << QString() << QList<qint64>{} << kNoon << kNoon << QString();
    // The time is the later of machine and server: the machine says kNoon - day, the server said
    // kNoon, so now is kNoon. Only the server's value is saved.
    QTest::newRow("clock set back a day after a sync")
        << QString() << QList<qint64>{kNoon} << kNoon - day << kNoon << QString::number(kNoon);
    QTest::newRow("older server time ignored")
        << QString::number(kNoon) << QList<qint64>{kNoon - 5} << kNoon - day << kNoon << QString::number(kNoon);
    QTest::newRow("non-integer setting ignored") << QStringLiteral("12.5x") << QList<qint64>{} << kNoon - day
                                                 << kNoon - day << QStringLiteral("12.5x");
    QTest::newRow("zero and negative ignored") << QString() << QList<qint64>{0, -5} << kNoon << kNoon << QString();
    // The machine time is used but not stored, so the setting keeps the last server time and a
    // wrong machine clock does not become lasting.
    QTest::newRow("machine ahead wins") << QString::number(kNoon) << QList<qint64>{} << kNoon + day << kNoon + day
                                        << QString::number(kNoon);
}

void TestLocalStore::trustedClock() {
    QFETCH(QString, stored);
    QFETCH(QList<qint64>, observed);
    QFETCH(qint64, machine);
    QFETCH(qint64, expectedNow);
    QFETCH(QString, expectedSetting);
    FakeClock clock(machine);
    TempStore store;
    // Written before init, which takes its starting value from this setting.
    if (!stored.isNull()) LocalStore::setSetting(QStringLiteral("max_server_ms"), stored);
    TrustedClock::init();
    for (qint64 ms : observed) TrustedClock::observeServerMs(Json(ms));
    QCOMPARE(TrustedClock::now().toMSecsSinceEpoch(), expectedNow);
    // An absent setting becomes a null QString, which compares equal to the expected one in the
    // rows without a server time.
    QCOMPARE(LocalStore::getSetting(QStringLiteral("max_server_ms")).value_or(QString()), expectedSetting);
    // A fractional server time counts by its integer part; text is not a number.
    TrustedClock::observeServerMs(Json(double(expectedNow + 10) + 0.9));
    // As a number this would be far above the other value, so accepting the text would show in the
    // maximum below.
    TrustedClock::observeServerMs(Json("99999999999999"));
    QCOMPARE(TrustedClock::maxServerMs(), std::optional<qint64>(expectedNow + 10));
    // New stamps follow the trusted clock.
    LocalStore::put(Collection::Notes, kA, payload(kA, 1));
    // No row has a machine time above expectedNow, so the server value just observed decides. With
    // the clock a day back, the stamp is kNoon + 10 and not kNoon - day.
    QCOMPARE(LocalStore::record(Collection::Notes, kA)->updatedMs, qMax(expectedNow + 10, machine));
}

QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_local_store.moc"
