/*
 * Checks that an account's local data survives being sealed into an encrypted file and restored,
 * and that bad input is refused whole. Small helpers build payloads, seal them, turn a thrown
 * error into its kind and capture the store as a comparable map. Data runs from LocalStore or a
 * hand-built BackupContents through seal and open, then back into LocalStore or out through the
 * inspector process. LocalStore calls name no store, so the scope of the CoreFixture around them
 * decides which one they reach.
 */
#include "backup/account_backup.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QTest>

#include <map>

namespace {
const QString kPass = QStringLiteral("کلید پشتیبان ۱۴۰۵");

// n lands in both the title and a number field, so one integer shows which copy of a record a test
// is reading. The Persian title word is also the probe for readable text in the sealed file.
Json payload(const QString& uuid, int n) {
    return Json{{"uuid", uuid.toStdString()}, {"title", "رکورد " + std::to_string(n)}, {"n", n}};
}

// The size says 5 while the round trip's lookup returns 6 bytes for this file, and all 6 are
// expected back: the bytes come from the lookup, the name and mime type from here.
Json taskWithAttachment(const QString& uuid, const QString& fileUuid) {
    return Json{{"uuid", uuid.toStdString()},
                {"title", "task"},
                {"attachments", Json::array({Json{{"uuid", fileUuid.toStdString()},
                                                  {"name", "قرارداد.pdf"},
                                                  {"mime", "application/pdf"},
                                                  {"size", 5}}})}};
}

using Snapshot = std::map<QString, StoredRecord>;  // "collection/uuid"

// Keying by collection as well as uuid keeps records apart when two collections use the same uuid.
Snapshot snapshot() {
    Snapshot s;
    for (Collection c : kAllCollections)
        for (auto& r : LocalStore::records(c, true))
            s[collectionName(c) + QLatin1Char('/') + r.uuid] = r;
    return s;
}

QByteArray sealed(const BackupContents& c, const QString& pass = kPass) {
    return AccountBackup::seal(c, pass, BackupKdfLimits::fastest());
}

// A file that opens yields -1, which then shows up as a mismatch with the expected kind.
// Exceptions other than BackupError pass through and fail the test.
BackupErrorKind failureOf(const QByteArray& file, const QString& pass = kPass) {
    try {
        AccountBackup::open(file, pass);
    } catch (const BackupError& e) {
        return e.kind();
    }
    return BackupErrorKind(-1);
}
}  // namespace

class TestAccountBackup : public QObject {
    Q_OBJECT

private slots:
    void roundTripIntoFreshStore();
    void newestStampBesideExistingRecords();
    void damagedFiles_data();
    void damagedFiles();
    void failedRestoreWritesNothing();
    void inspectorReadsBackup();
};

// Records (live, tombstones, clean and dirty with their bases), attachments and the account's
// settings come back equal in a fresh store; the token and the machine's settings never travel.
void TestAccountBackup::roundTripIntoFreshStore() {
    QByteArray file;
    Snapshot before;
    {
        // The block ends this fixture before the second one is created, so just the sealed bytes
        // and the snapshot cross over to the fresh store.
        CoreFixture fx;
        LocalStore::put(Collection::Clients, testUuid(1), payload(testUuid(1), 1));
        LocalStore::put(Collection::Clients, testUuid(2), payload(testUuid(2), 2));
        LocalStore::softDelete(Collection::Clients, testUuid(2));
        // Order matters: the remote copy at stamp 1234 arrives first, so the later put edits a
        // clean record and the store keeps a base for it.
        LocalStore::applyRemote(Collection::Invoices, testUuid(3), payload(testUuid(3), 3), 1234,
                                false);
        LocalStore::put(Collection::Invoices, testUuid(3), payload(testUuid(3), 33));  // has a base
        LocalStore::put(Collection::Tasks, testUuid(4),
                        taskWithAttachment(testUuid(4), testUuid(9)));
        LocalStore::put(Collection::Tasks, testUuid(5),
                        taskWithAttachment(testUuid(5), testUuid(8)));
        LocalStore::applyRemote(Collection::ProjectTemplates, testUuid(6), payload(testUuid(6), 6),
                                999, false);
        for (const char* k :
             {"token", "sync_cursor", "app_lock_hash", "theme_mode", "max_server_ms"})
            LocalStore::setSetting(QString::fromLatin1(k), QStringLiteral("machine"));
        LocalStore::setSetting(QStringLiteral("active_timer"), QStringLiteral("{\"t\":1}"));
        before = snapshot();
        QVERIFY(before.at("tasks/" + testUuid(4)).dirty);
        QVERIFY(before.at("invoices/" + testUuid(3)).base.has_value());

        // Only the file of task 4 is on this machine.
        const auto lookup = [](const QString& uuid) -> std::optional<QByteArray> {
            // The explicit length keeps the zero byte and the one after it; built from the literal
            // alone, the array would stop after four bytes.
            if (uuid == testUuid(9)) return QByteArray("%PDF\x00\xff", 6);
            return std::nullopt;
        };
        // Task 5 names file 8, for which the lookup returns nothing. Collecting must go on without
        // it, hence the one attachment expected below.
        file = sealed(AccountBackup::collect(lookup));
        // Nothing readable travels in the clear.
        QVERIFY(!file.contains("رکورد"));
        QVERIFY(!file.contains("active_timer"));
    }
    CoreFixture fx;
    LocalStore::setSetting(QStringLiteral("app_lock_hash"), QStringLiteral("here"));
    const QString path = QDir(fx.store().documentsDir()).filePath(QStringLiteral("b.zvbackup"));
    AccountBackup::writeFile(path, file);
    const RestoreSummary summary = AccountBackup::restoreFile(path, kPass);
    QCOMPARE(summary.added, int(before.size()));
    QCOMPARE(summary.replaced + summary.keptLocal, 0);
    QCOMPARE(summary.settings, 1);
    QCOMPARE(summary.attachments.size(), size_t(1));
    QCOMPARE(summary.attachments[0],
             (BackupAttachment{testUuid(9), QStringLiteral("قرارداد.pdf"),
                               QStringLiteral("application/pdf"), QByteArray("%PDF\x00\xff", 6)}));

    fx.store().reopen();  // what was restored is on the disk
    const Snapshot after = snapshot();
    QCOMPARE(after.size(), before.size());
    for (const auto& [key, was] : before) {
        const StoredRecord& now = after.at(key);
        QCOMPARE(now.uuid, was.uuid);
        QCOMPARE(QString::fromStdString(now.payload.dump()),
                 QString::fromStdString(was.payload.dump()));
        // Restoring must keep the old stamp; a new one would make an old backup look like the
        // latest edit.
        QCOMPARE(now.updatedMs, was.updatedMs);
        QCOMPARE(now.deleted, was.deleted);
        QVERIFY2(now.dirty, qPrintable(key));  // the next sync pushes it
        // A dirty record keeps its own base; a clean one has the backup's copy as its base.
        const RecordBase expected = was.dirty ? was.base.value_or(RecordBase{})
                                              : RecordBase{was.payload, was.updatedMs, was.deleted};
        // For example, template 6 was clean at stamp 999, so it returns dirty with a base of n 6
        // at 999. A dirty record that had no base must not gain one, as that would claim a synced
        // copy that never existed.
        if (was.dirty && !was.base)
            QVERIFY(!now.base);
        else
            QCOMPARE(now.base.value(), expected);
    }
    QCOMPARE(LocalStore::getSetting(QStringLiteral("active_timer")), QStringLiteral("{\"t\":1}"));
    for (const char* k : {"token", "sync_cursor", "theme_mode", "max_server_ms"})
        QVERIFY2(!LocalStore::getSetting(QString::fromLatin1(k)), k);
    QCOMPARE(LocalStore::getSetting(QStringLiteral("app_lock_hash")), QStringLiteral("here"));
}

// Beside existing records a backup's envelope wins only with a greater stamp; local records it
// does not hold stay, and a local setting is not overwritten.
void TestAccountBackup::newestStampBesideExistingRecords() {
    CoreFixture fx;
    BackupContents c;
    c.records.push_back({Collection::Notes,
                         {StoredRecord{testUuid(1), payload(testUuid(1), 1), 200, false, false},
                          StoredRecord{testUuid(2), payload(testUuid(2), 2), 200, false, false},
                          StoredRecord{testUuid(3), payload(testUuid(3), 3), 200, false, false},
                          StoredRecord{testUuid(4), payload(testUuid(4), 4), 200, true, false}}});
    // The round trip shows collect leaving the token out. Restore has to refuse it as well, since
    // a file's contents need not have come from collect.
    c.settings = {{QStringLiteral("active_timer"), QStringLiteral("theirs")},
                  {QStringLiteral("token"), QStringLiteral("stolen")}};
    // Local payloads use ten times the backup's n, so n shows the winner. Stamps sit around the
    // backup's 200: 199 loses, 200 ties and stays, 201 stays, 150 loses to a tombstone, and record
    // 5 has no counterpart, so it enters no count.
    LocalStore::applyRemote(Collection::Notes, testUuid(1), payload(testUuid(1), 10), 199, false);
    LocalStore::applyRemote(Collection::Notes, testUuid(2), payload(testUuid(2), 20), 200, false);
    LocalStore::applyRemote(Collection::Notes, testUuid(3), payload(testUuid(3), 30), 201, false);
    LocalStore::applyRemote(Collection::Notes, testUuid(4), payload(testUuid(4), 40), 150, false);
    LocalStore::applyRemote(Collection::Notes, testUuid(5), payload(testUuid(5), 50), 100, false);
    LocalStore::setSetting(QStringLiteral("active_timer"), QStringLiteral("mine"));

    const auto s = AccountBackup::restore(AccountBackup::open(sealed(c), kPass));
    QCOMPARE(s.added, 0);
    QCOMPARE(s.replaced, 2);
    QCOMPARE(s.keptLocal, 2);
    QCOMPARE(s.settings, 0);

    struct Want {
        int n;
        int payloadN;
        qint64 stamp;
        bool deleted;
        bool dirty;
    };
    // Replaced records come out dirty though the backup holds them as clean, because they still
    // have to be pushed; the kept ones stay clean.
    for (const Want& w : {Want{1, 1, 200, false, true}, Want{2, 20, 200, false, false},
                          Want{3, 30, 201, false, false}, Want{4, 4, 200, true, true},
                          Want{5, 50, 100, false, false}}) {
        const auto r = LocalStore::record(Collection::Notes, testUuid(w.n));
        QVERIFY(r);
        QCOMPARE(r->payload.at("n").get<int>(), w.payloadN);
        QCOMPARE(r->updatedMs, w.stamp);
        QCOMPARE(r->deleted, w.deleted);
        QCOMPARE(r->dirty, w.dirty);
    }
    QCOMPARE(LocalStore::getSetting(QStringLiteral("active_timer")), QStringLiteral("mine"));
    QVERIFY(!LocalStore::getSetting(QStringLiteral("token")));
}

void TestAccountBackup::damagedFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<int>("kind");

    CoreFixture fx;
    BackupContents c;
    std::vector<StoredRecord> many;
    for (int i = 1; i <= 3000; ++i)  // more than one records chunk
        many.push_back(StoredRecord{testUuid(i), payload(testUuid(i), i), i, false, true});
    c.records.push_back({Collection::TimeEntries, many});
    c.attachments.push_back({testUuid(1), "a", "b", QByteArray(1000, 'x')});
    const QByteArray good = sealed(c);
    QCOMPARE(AccountBackup::open(good, kPass).recordCount(), 3000);

    const int wrong = int(BackupErrorKind::wrongPassphrase);
    const int damaged = int(BackupErrorKind::damaged);
    auto flip = [&](qsizetype at) {
        QByteArray b = good;
        b[at] = char(b[at] ^ 0x01);
        return b;
    };
    // The field sizes add up to 99, the offset of the first chunk. Offset 12 falls in the 8 bytes
    // at 11 to 18, 30 in the 16 bytes at 27 to 42, and header - 20 = 79 in the 16 bytes at 67 to
    // 82. A change to the header's layout must be repeated here, or the flips hit other fields.
    const qsizetype header = 8 + 2 + 1 + 8 + 8 + 16 + 24 + 16 + 16;
    // The same words as kPass with 1405 in ASCII digits: the two digit forms must not be treated
    // as one.
    QTest::newRow("wrong passphrase") << good << QStringLiteral("کلید پشتیبان 1405") << wrong;
    QTest::newRow("empty passphrase") << good << QString() << int(BackupErrorKind::emptyPassphrase);
    QTest::newRow("flipped magic") << flip(0) << kPass << damaged;
    QTest::newRow("flipped cost") << flip(12) << kPass << damaged;
    QTest::newRow("flipped salt") << flip(30) << kPass << damaged;
    QTest::newRow("flipped key check") << flip(header - 20) << kPass << damaged;
    QTest::newRow("flipped first chunk") << flip(header + 10) << kPass << damaged;
    QTest::newRow("flipped middle") << flip(good.size() / 2) << kPass << damaged;
    QTest::newRow("flipped last byte") << flip(good.size() - 1) << kPass << damaged;
    QTest::newRow("cut in the header") << good.left(40) << kPass << damaged;
    QTest::newRow("cut after the header") << good.left(header) << kPass << damaged;
    QTest::newRow("cut in the middle") << good.left(good.size() / 2) << kPass << damaged;
    QTest::newRow("cut one byte short") << good.left(good.size() - 1) << kPass << damaged;
    // Read as a length, the first four zeros would announce an empty chunk, so data after the
    // final chunk has to be refused whatever it says.
    QTest::newRow("bytes appended") << good + QByteArray(8, '\0') << kPass << damaged;
    QTest::newRow("empty file") << QByteArray() << kPass << damaged;
    QByteArray newer = good;
    // This is the first byte of the two-byte field after the 8-byte magic. The kind must be
    // newerVersion and not damaged, so the field has to be judged before any check that covers the
    // whole header.
    newer[8] = 2;
    QTest::newRow("later format") << newer << kPass << int(BackupErrorKind::newerVersion);

    // Whole chunks dropped from the end: the last chunk present is not the final one.
    qsizetype pos = header;
    qsizetype lastChunkStart = pos;
    // Each chunk is a 4-byte little-endian length and that many bytes. With lengths 100 and 20 the
    // starts are 99 and 203 and the walk ends at 227, leaving 203 in lastChunkStart. The top byte
    // is widened before its shift because 24 places could overflow a signed int.
    while (pos < good.size()) {
        lastChunkStart = pos;
        const quint32 len = quint8(good[pos]) | quint8(good[pos + 1]) << 8 |
                            quint8(good[pos + 2]) << 16 | quint32(quint8(good[pos + 3])) << 24;
        pos += 4 + len;
    }
    QTest::newRow("last chunk dropped") << good.left(lastChunkStart) << kPass << damaged;
}

void TestAccountBackup::damagedFiles() {
    QFETCH(QByteArray, file);
    QFETCH(QString, pass);
    QFETCH(int, kind);
    CoreFixture fx;
    QCOMPARE(int(failureOf(file, pass)), kind);
}

// A restore that fails on the last chunk has not written the records of the chunks before it.
void TestAccountBackup::failedRestoreWritesNothing() {
    CoreFixture fx;
    BackupContents c;
    std::vector<StoredRecord> many;
    for (int i = 1; i <= 3000; ++i)
        many.push_back(StoredRecord{testUuid(i), payload(testUuid(i), i), 500, false, false});
    c.records.push_back({Collection::Expenses, many});
    c.settings = {{QStringLiteral("active_timer"), QStringLiteral("x")}};
    QByteArray file = sealed(c);
    // Three bytes from the end lies in the last chunk, so the chunks before it are still intact
    // and could have been written.
    file[file.size() - 3] = char(file[file.size() - 3] ^ 0x40);
    // Shares uuid 1 with the backup, so an overwritten record would show in the snapshot as well
    // as an added one.
    LocalStore::put(Collection::Expenses, testUuid(1), payload(testUuid(1), 1));
    const Snapshot before = snapshot();
    const QString path = QDir(fx.store().documentsDir()).filePath(QStringLiteral("b.zvbackup"));
    AccountBackup::writeFile(path, file);
    // The right passphrase gets as far as the damaged chunk and the other is refused; store and
    // settings must be untouched either way.
    for (const QString& pass : {kPass, QStringLiteral("another one")}) {
        QVERIFY_THROWS_EXCEPTION(BackupError, AccountBackup::restoreFile(path, pass));
        QVERIFY(snapshot() == before);
        QVERIFY(!LocalStore::getSetting(QStringLiteral("active_timer")));
    }
    QVERIFY_THROWS_EXCEPTION(BackupError,
                             AccountBackup::restoreFile(path + QStringLiteral(".none"), kPass));
}

// The inspector's "backup" verb lists what the file holds, never a setting's value, and tells a
// wrong passphrase (77) from a damaged file (65).
void TestAccountBackup::inspectorReadsBackup() {
    CoreFixture fx;
    BackupContents c;
    c.createdMs = 1767258000000;
    c.appVersion = QStringLiteral("9.9.9");
    c.records.push_back({Collection::Clients,
                         {StoredRecord{testUuid(1), payload(testUuid(1), 1), 7, false, true},
                          StoredRecord{testUuid(2), payload(testUuid(2), 2), 8, true, false}}});
    // The value is 12 characters long, and that length is all the inspector may print of it.
    c.settings = {{QStringLiteral("active_timer"), QStringLiteral("secret-value")}};
    c.attachments.push_back(
        {testUuid(3), QStringLiteral("x.png"), QStringLiteral("image/png"), QByteArray(12, 'p')});
    const QDir dir(fx.store().documentsDir());
    const QString path = dir.filePath(QStringLiteral("b.zvbackup"));
    AccountBackup::writeFile(path, sealed(c));
    QByteArray broken = sealed(c);
    broken[broken.size() - 5] = char(broken[broken.size() - 5] ^ 1);
    AccountBackup::writeFile(path + QStringLiteral(".bad"), broken);

    // Sends the passphrase as a line on standard input, not as an argument. Closing the write
    // channel gives the child end of file once the buffered bytes are out, so it does not wait for
    // more.
    auto run = [&](const QString& file, const QString& pass, const QStringList& extra) {
        QProcess p;
        p.start(QStringLiteral(INSPECTOR_PATH),
                QStringList{QStringLiteral("backup"), file} + extra);
        p.write(pass.toUtf8() + "\n");
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
    };
    const auto [rc, text] = run(path, kPass, {QStringLiteral("--records")});
    QCOMPARE(rc, 0);
    QVERIFY2(text.contains(QStringLiteral("created 2026-01-01T09:00:00.000Z by 9.9.9")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("records clients live 1 tombstones 1 dirty 1")));
    QVERIFY(text.contains(QStringLiteral("setting active_timer (12 bytes)")));
    QVERIFY(text.contains(QStringLiteral("attachment ") + testUuid(3) +
                          QStringLiteral(" image/png 12 bytes x.png")));
    QVERIFY(text.contains(QStringLiteral("clients {\"uuid\":\"") + testUuid(1)));
    QVERIFY(!text.contains(QStringLiteral("secret-value")));
    QCOMPARE(run(path, QStringLiteral("not it"), {}).first, 77);
    QCOMPARE(run(path + QStringLiteral(".bad"), kPass, {}).first, 65);
    QCOMPARE(run(path + QStringLiteral(".none"), kPass, {}).first, 66);
}

QTEST_GUILESS_MAIN(TestAccountBackup)
#include "tst_account_backup.moc"
