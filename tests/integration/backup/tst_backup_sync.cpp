// A restored backup against the reference server: restored records are dirty, so they reach a
// new account's server on the next sync; and restoring an old backup into the same account lets
// the server's newer edits win, because each restored record keeps its stamp and has the
// backup's copy as its base.
#include "api/api_client.h"
#include "backup/account_backup.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "test_support.h"

#include <QTest>

namespace {
const QString kPass = QStringLiteral("a long passphrase");

Json note(const QString& uuid, const std::string& title, const std::string& body) {
    return Json{{"uuid", uuid.toStdString()}, {"title", title}, {"body", body}};
}

// One machine signed in to one account, with its own store, client, session and engine. The
// constructor body logs in once all members exist, so the account must already be on the server.
// LocalStore calls name no device, so the tests finish with one Device before building the next.
struct Device {
    Device(ReferenceServer& server, const QString& email) : email(email) {
        client.setBaseUrl(server.base());
        session.setApiClient(&client);
        engine.setApiClient(&client);
        await(session.login(email, QStringLiteral("password-123")));
    }
    // The body runs before any member is destroyed, so the repos are reset while the store still
    // exists.
    ~Device() { Repos::resetAll(); }
    bool sync() { return await(engine.sync()); }

    QString email;
    TempStore store;
    ApiClient client;
    SessionController session;
    // Built from session, so it must stay declared after it.
    SyncEngine engine{session};
};
}  // namespace

class TestBackupSync : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { server_.reset(); }
    void restoredRecordsReachANewAccount();
    void serverEditsAfterTheBackupStillWin();

private:
    std::unique_ptr<ReferenceServer> server_;
};

// Runs before each test, so both accounts are created on a new server object. The counter gives
// them different mobile numbers, ending in 1 and 2.
void TestBackupSync::init() {
    server_ = std::make_unique<ReferenceServer>();
    if (!server_->isRunning()) QSKIP("reference server not built");
    int n = 0;
    for (const char* email : {"old@example.com", "new@example.com"})
        QVERIFY(server_->admin(
            {QStringLiteral("create-user"), QStringLiteral("--email"), QString::fromLatin1(email),
             QStringLiteral("--password"), QStringLiteral("password-123"),
             QStringLiteral("--first-name"), QStringLiteral("Sara"), QStringLiteral("--last-name"),
             QStringLiteral("Karimi"), QStringLiteral("--mobile"),
             QStringLiteral("0912123456%1").arg(++n), QStringLiteral("--fast-hash")}));
}

void TestBackupSync::restoredRecordsReachANewAccount() {
    QByteArray file;
    {
        Device old(*server_, QStringLiteral("old@example.com"));
        LocalStore::put(Collection::Notes, testUuid(1), note(testUuid(1), "synced", "a"));
        QVERIFY(old.sync());
        // Put after the last sync, so this device never sends it and the backup is its one way
        // out.
        LocalStore::put(Collection::Notes, testUuid(2), note(testUuid(2), "unsent", "b"));
        file = AccountBackup::seal(AccountBackup::collect(), kPass, BackupKdfLimits::fastest());
    }
    {
        Device fresh(*server_, QStringLiteral("new@example.com"));
        QVERIFY(fresh.sync());
        const RestoreSummary s = AccountBackup::restore(AccountBackup::open(file, kPass));
        QCOMPARE(s.added, 2);
        // Both count as unsent, including the note that was already synced on the old account.
        QCOMPARE(LocalStore::syncCounts(), 2);
        QVERIFY(fresh.sync());
        QCOMPARE(LocalStore::syncCounts(), 0);
    }
    // Its store starts empty, so both notes can have come from the server alone.
    Device other(*server_, QStringLiteral("new@example.com"));
    QVERIFY(other.sync());
    QCOMPARE(LocalStore::records(Collection::Notes).size(), size_t(2));
    QVERIFY(LocalStore::record(Collection::Notes, testUuid(2))->payload.at("title") == "unsent");
}

void TestBackupSync::serverEditsAfterTheBackupStillWin() {
    QByteArray file;
    {
        Device a(*server_, QStringLiteral("old@example.com"));
        LocalStore::put(Collection::Notes, testUuid(1), note(testUuid(1), "first", "kept"));
        QVERIFY(a.sync());
        file = AccountBackup::seal(AccountBackup::collect(), kPass, BackupKdfLimits::fastest());
    }
    {
        // Another device edits the note after the backup was made.
        Device b(*server_, QStringLiteral("old@example.com"));
        // Syncing first gives this device the note, so the put below edits the known copy instead
        // of creating an unrelated one.
        QVERIFY(b.sync());
        LocalStore::put(Collection::Notes, testUuid(1), note(testUuid(1), "edited later", "kept"));
        QVERIFY(b.sync());
    }
    // A new machine restores the old backup before its first sync.
    Device c(*server_, QStringLiteral("old@example.com"));
    // The restored note is dirty, but its base equals its content, so there is no local change to
    // set against the server's later title.
    QCOMPARE(AccountBackup::restore(AccountBackup::open(file, kPass)).added, 1);
    QVERIFY(c.sync());
    // A second round would send back an old title left over from the first; the checks after it
    // show that the edit held.
    QVERIFY(c.sync());
    QVERIFY(LocalStore::record(Collection::Notes, testUuid(1))->payload.at("title") ==
            "edited later");
    QCOMPARE(LocalStore::syncCounts(), 0);
    // A device that never held the backup shows what the server kept.
    Device d(*server_, QStringLiteral("old@example.com"));
    QVERIFY(d.sync());
    QVERIFY(LocalStore::record(Collection::Notes, testUuid(1))->payload.at("title") ==
            "edited later");
}

QTEST_GUILESS_MAIN(TestBackupSync)
#include "tst_backup_sync.moc"
