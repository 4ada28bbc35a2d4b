// "Export everything" and "Restore" on the settings tab of the real program: the passphrase
// sheet (twice to export), the save path, the restore beside the store, and the errors that
// leave the sheet open and the store as it was. With ZELVANT_BACKUP_SHOTS=<dir> `screenshots`
// writes the section and the sheets in fa and en.
#include "api/api_client.h"
#include "attachments/attachment_service.h"
#include "app_context.h"
#include "backup/account_backup.h"
#include "db/local_store.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "scripted_peer.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "test_support.h"
#include "ui_context.h"
#include "ui_test_support.h"
#include "utils/file_dialogs.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <map>

// Drives the backup sheet with typed keys and clicks, then opens the written file with
// AccountBackup::open() to check its contents. init() sets up a scripted server, a temporary
// store, the program and fake file dialogs; start() then brings the program to a signed-in
// settings tab in the language and window size the test asks for. The dialogs return a path set in
// advance, the peer decides which attachments can be fetched, and the toast text tells how a run
// ended. files_ is shared between the tests, so an exported file outlives the test that wrote it.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {
const QString kPass = QStringLiteral("یک عبارت بلند");

// Answers the file questions without a native dialog. The coroutines return without suspending, so
// the sheet gets its answer straight away, and a path that was not set comes back as an empty
// optional. A test sets savePath or openPath before the click that leads to the question.
class FakeDialogs : public FileDialogs {
public:
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    int saveAsked = 0;
    QString suggested;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override {
        co_return std::optional<QString>(openPath);
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override {
        ++saveAsked;
        suggested = suggestedName;
        co_return std::optional<QString>(savePath);
    }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString&) override {}
};
}  // namespace

class TestBackupSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    void init();
    void cleanup();

    // Slots run in the order declared here, and this one expects that all.zvbackup does not exist
    // yet. The attachment test below writes the same path in files_, which lives as long as the
    // test object, so moving it up would break that check.
    void exportThenRestore();
    void exportFetchesAttachments_data();
    void exportFetchesAttachments();
    void screenshots();

private:
    void start(const QString& language, QSize size = {500, 900});
    void typeInto(const QString& field, const QString& text) {
        // The editable part is found under the field's name plus "Input", for example
        // backupPassphraseInput. Its text is emptied first, so a second call replaces what an
        // earlier one typed instead of adding to it.
        QQuickItem* input = ui_->find(field + QStringLiteral("Input"));
        QVERIFY(input);
        input->setProperty("text", QString());
        input->forceActiveFocus();
        ui_->typeText(text);
    }
    QString snack() const { return ui().snackHost().message(); }

    std::optional<ScriptedPeer> peer_;
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
    std::shared_ptr<FakeDialogs> dialogs_;
    QTemporaryDir files_;
};

void TestBackupSheet::init() {
    uitest::qmlProblems().clear();
    peer_.emplace();
    peer_->answer(200,
                  R"({"used":0,"limit":104857600,"unlimited":false,"max_file_bytes":10485760})");
    // Set for every test, since emplace() has just made a new peer and the client could otherwise
    // keep the address of the previous one.
    apiClientProvider().setBaseUrl(peer_->base());
    store_ = std::make_unique<TempStore>(false);
    ui_ = std::make_unique<uitest::ScreenHarness>();
    dialogs_ = std::make_shared<FakeDialogs>();
    setFileDialogs(dialogs_);
}

void TestBackupSheet::cleanup() {
    // The program is torn down first, while the dialogs, the store and the peer it uses still
    // exist. QML warnings are read last, so those from teardown fail the test too.
    ui_.reset();
    setFileDialogs(nullptr);
    store_.reset();
    peer_.reset();
    QVERIFY_NO_QML_PROBLEMS();
}

void TestBackupSheet::start(const QString& language, QSize size) {
    QVERIFY(ui_->startRoot(*store_));
    Localization::instance().setLanguage(language);
    auto& hooks = app().homeShell().hooks();
    // These shell steps become no-ops before the sign-in below, so they cannot add requests or
    // prompts to what the tests count and look for.
    hooks.sync = [] {};
    hooks.refreshProfile = [] {};
    hooks.forgottenTimerCheck = [] {};
    hooks.materialiseLedger = [] {};
    hooks.maybeAskForReminders = [] {};
    ui_->window()->resize(size);
    QTRY_COMPARE(ui_->window()->contentItem()->width(), double(size.width()));
    app().homeTab().setTab(HomeTabController::kMore);
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(ui_->find(QStringLiteral("backupExport")));
    uitest::ScreenHarness::reveal(ui_->find(QStringLiteral("backupExport")));
}

void TestBackupSheet::exportThenRestore() {
    start(QStringLiteral("en"));
    Client client(testUuid(1));
    client.name = QStringLiteral("Sara");
    clientsRepoProvider().save(client);
    const QString path = files_.filePath(QStringLiteral("all.zvbackup"));
    dialogs_->savePath = path;

    // Export: the passphrases must agree before anything is asked or written.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupExport")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("backupSheet")));
    QVERIFY(ui_->findAny(QStringLiteral("backupPassphraseRepeat"))->isVisible());
    typeInto(QStringLiteral("backupPassphrase"), QStringLiteral("short"));
    typeInto(QStringLiteral("backupPassphraseRepeat"), QStringLiteral("short"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupGo")));
    // "short" has 5 characters and is refused although both fields agree; kPass has 13 and passes.
    QTRY_COMPARE(snack(), tr_(QStringLiteral("backup.passphrase_short")));
    typeInto(QStringLiteral("backupPassphrase"), kPass);
    typeInto(QStringLiteral("backupPassphraseRepeat"), kPass + QStringLiteral("!"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupGo")));
    QTRY_COMPARE(snack(), tr_(QStringLiteral("backup.passphrase_mismatch")));
    QCOMPARE(dialogs_->saveAsked, 0);
    QVERIFY(!QFile::exists(path));
    // Just the repeat is typed again; the first field still holds kPass from the refused attempt.
    typeInto(QStringLiteral("backupPassphraseRepeat"), kPass);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupGo")));
    QTRY_VERIFY_WITH_TIMEOUT(!ui_->popup(QStringLiteral("backupSheet")), 20000);
    QCOMPARE(snack(), tr_(QStringLiteral("backup.exported")));
    QVERIFY(dialogs_->suggested.endsWith(QStringLiteral(".zvbackup")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const BackupContents contents = AccountBackup::open(f.readAll(), kPass);
    QCOMPARE(contents.recordCount(), 1);

    // Restore into the emptied account: a wrong passphrase keeps the sheet open and writes
    // nothing; the right one brings the client back on the screens.
    LocalStore::clearAllData();
    // Brings the repositories in line with the emptied store, because the next check reads their
    // list and not the store itself.
    reloadAllRepos();
    QVERIFY(clientsRepoProvider().items()->empty());
    dialogs_->openPath = path;
    ui().snackHost().dismiss();
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupRestore")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("backupSheet")));
    // Restoring uses the same sheet with the repeat field present but hidden, which is why it is
    // looked up with findAny().
    QVERIFY(!ui_->findAny(QStringLiteral("backupPassphraseRepeat"))->isVisible());
    typeInto(QStringLiteral("backupPassphrase"), QStringLiteral("not the passphrase"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupGo")));
    QTRY_VERIFY_WITH_TIMEOUT(snack() == tr_(QStringLiteral("backup.error_passphrase")), 20000);
    QVERIFY(ui_->popup(QStringLiteral("backupSheet")));
    QVERIFY(LocalStore::records(Collection::Clients, true).empty());
    typeInto(QStringLiteral("backupPassphrase"), kPass);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupGo")));
    QTRY_VERIFY_WITH_TIMEOUT(!ui_->popup(QStringLiteral("backupSheet")), 20000);
    QCOMPARE(snack(), tr_(QStringLiteral("backup.restored"),
                          {{QStringLiteral("count"), QStringLiteral("1")}}));
    QCOMPARE(clientsRepoProvider().items()->size(), qsizetype(1));
    QCOMPARE((*clientsRepoProvider().items())[0].name, QStringLiteral("Sara"));
    // The restored record is marked as changed, so it counts as one change still to be sent and
    // syncCounts() gives 1.
    QVERIFY(LocalStore::record(Collection::Clients, testUuid(1))->dirty);
    QCOMPARE(LocalStore::syncCounts(), 1);
}

void TestBackupSheet::exportFetchesAttachments_data() {
    QTest::addColumn<QString>("server");  // "online", "offline" or "first gone"
    QTest::addColumn<int>("missing");
    QTest::newRow("online: fetched from the server") << QStringLiteral("online") << 0;
    // Two of the three attachments are not in the cache, so both are missing here and 3 - 2 = 1 is
    // left in the file.
    QTest::newRow("offline: left out and counted") << QStringLiteral("offline") << 2;
    // A file deleted on the server is one missing file, not a lost connection: the next is fetched.
    QTest::newRow("one gone: the next still fetched") << QStringLiteral("first gone") << 1;
}

// Attachments live on the server; the export fetches those this machine has not got, and an
// attachment it cannot fetch is named in the toast instead of silently missing from the file.
void TestBackupSheet::exportFetchesAttachments() {
    QFETCH(QString, server);
    QFETCH(int, missing);
    start(QStringLiteral("en"));
    TaskItem task(testUuid(1));
    task.title = QStringLiteral("Logo");
    // testUuid(50) comes first and testUuid(52) after it, so the "first gone" row shows that the
    // export goes on past a 404.
    task.attachments = {TaskAttachment{testUuid(50), QStringLiteral("brief.pdf"),
                                       QStringLiteral("application/pdf"), 9},
                        TaskAttachment{testUuid(52), QStringLiteral("notes.txt"),
                                       QStringLiteral("text/plain"), 9},
                        TaskAttachment{testUuid(51), QStringLiteral("sketch.png"),
                                       QStringLiteral("image/png"), 9}};
    tasksRepoProvider().save(task);
    // One of them is in the cache already: not asked for again.
    attachmentServiceProvider().clearCache();
    // The cache is emptied before this because the rows reuse the same uuids, and a file fetched
    // by an earlier row might not be requested again.
    attachmentServiceProvider().keepBytes(testUuid(51), QByteArray("cachedpng"));
    // Requests made up to here, such as those around the sign-in, stay out of the download count.
    const qsizetype before = peer_->seen.size();
    if (server == QStringLiteral("offline")) {
        peer_->mode = ScriptedPeer::Mode::drop;
    } else {
        // This becomes the general answer; answerFor() overrides it for requests that match
        // testUuid(50), so the other attachment still arrives.
        peer_->answer(200, QByteArray("serverfile"), "application/octet-stream");
        if (server == QStringLiteral("first gone"))
            peer_->answerFor(testUuid(50).toUtf8(), 404, R"({"message":"not_found"})");
    }
    const QString path = files_.filePath(QStringLiteral("all.zvbackup"));
    dialogs_->savePath = path;

    QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupExport")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("backupSheet")));
    typeInto(QStringLiteral("backupPassphrase"), kPass);
    typeInto(QStringLiteral("backupPassphraseRepeat"), kPass);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupGo")));
    QTRY_VERIFY_WITH_TIMEOUT(!ui_->popup(QStringLiteral("backupSheet")), 30000);
    QCOMPARE(snack(), missing == 0
                          ? tr_(QStringLiteral("backup.exported"))
                          : tr_(QStringLiteral("backup.exported_missing"),
                                {{QStringLiteral("count"), QString::number(missing)}}));
    int downloads = 0;
    for (qsizetype i = before; i < peer_->seen.size(); ++i)
        if (peer_->seen[i].path.contains(testUuid(51).toUtf8())) QFAIL("a cached attachment was fetched");
        else if (peer_->seen[i].path.contains(testUuid(50).toUtf8())) ++downloads;
    // Holds in the offline row as well: the peer notes a request even when it drops the
    // connection, so the export must have tried. A repeated attempt is allowed.
    QVERIFY(downloads >= 1);

    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const BackupContents contents = AccountBackup::open(f.readAll(), kPass);
    std::map<QString, QByteArray> got;
    for (const BackupAttachment& a : contents.attachments) got[a.uuid] = a.bytes;
    QCOMPARE(got[testUuid(51)], QByteArray("cachedpng"));
    // Absent files are checked with count(), because got[] would insert an empty entry and spoil
    // the size check at the end.
    if (server == QStringLiteral("online"))
        QCOMPARE(got[testUuid(50)], QByteArray("serverfile"));
    else
        QVERIFY(!got.count(testUuid(50)));
    if (server == QStringLiteral("offline"))
        QVERIFY(!got.count(testUuid(52)));
    else
        QCOMPARE(got[testUuid(52)], QByteArray("serverfile"));
    QCOMPARE(qsizetype(got.size()), qsizetype(3 - missing));
}

void TestBackupSheet::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_BACKUP_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_BACKUP_SHOTS to a folder to write screenshots");
    QVERIFY(QDir().mkpath(dir));
    const auto shot = [&](const QString& name) {
        QTest::qWait(450);
        QVERIFY(ui_->window()->grabWindow().save(dir + QLatin1Char('/') + name +
                                                 QStringLiteral(".png")));
    };
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        // The program has to go before its store is replaced. init() has built one pair already,
        // which the first pass drops.
        ui_.reset();
        store_ = std::make_unique<TempStore>(false);
        ui_ = std::make_unique<uitest::ScreenHarness>();
        start(lang, {480, 900});
        shot(QStringLiteral("backup-section-") + lang);
        QVERIFY(ui_->clickWhenSettled(QStringLiteral("backupExport")));
        QTRY_VERIFY(ui_->popup(QStringLiteral("backupSheet")));
        typeInto(QStringLiteral("backupPassphrase"), kPass);
        shot(QStringLiteral("backup-export-") + lang);
        ui_->key(Qt::Key_Escape);
        QTest::qWait(350);
    }
}

QTEST_MAIN(TestBackupSheet)
#include "tst_backup_sheet.moc"
