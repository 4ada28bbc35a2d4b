#include "api/api_client.h"
#include "app_context.h"
#include "db/box.h"
#include "db/box_cipher.h"
#include "db/store_error.h"
#include "finance/ledger.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "scripted_peer.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "utils/clock.h"
#include "utils/trusted_clock.h"

#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

const QString kEmail = QStringLiteral("merge@example.com");
const QString kPassword = QStringLiteral("password-123");
const QString kTask = QStringLiteral("00000000-0000-4000-8000-000000000041");

Json task(const char* title, const char* status) {
    return Json{{"uuid", kTask.toStdString()}, {"title", title}, {"status", status}};
}

QString field(Collection c, const QString& uuid, const char* key) {
    const auto r = LocalStore::record(c, uuid);
    if (!r || !r->payload.contains(key)) return QStringLiteral("(none)");
    return QString::fromStdString(r->payload[key].get<std::string>());
}

int syncRequests(const ReferenceServer& s) {
    return int(s.log().count(QRegularExpression(QStringLiteral("POST /api/v1/sync "))));
}

// One device: its own store (open only while it is the device in use), session and engine.
// `signedIn`: the session starts signed in from stored settings, for peers that are no server.
struct Device {
    explicit Device(const QUrl& base, bool signedIn = false) {
        LocalStore::shutdown();
        Repos::resetAll();
        store.open();
        TrustedClock::init();
        if (signedIn) {
            LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("t"));
            LocalStore::setSetting(QStringLiteral("user"), QStringLiteral("{}"));
        }
        client.setBaseUrl(base);
        session = std::make_unique<SessionController>();
        session->setApiClient(&client);
        engine = std::make_unique<SyncEngine>(*session);
        engine->setApiClient(&client);
        QObject::connect(session.get(), &SessionController::storeCleared, engine.get(),
                         &SyncEngine::resetForLogout);
    }
    TempStore store{false};
    ApiClient client;
    std::unique_ptr<SessionController> session;
    std::unique_ptr<SyncEngine> engine;
};

// Only one store is open at a time in a process: the device in use.
void use(Device& d) {
    LocalStore::shutdown();
    Repos::resetAll();
    d.store.open();
    TrustedClock::init();
}

}  // namespace

class TestSyncMerge : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QLoggingCategory::setFilterRules(QStringLiteral("zelvant.sync.warning=false"));
    }
    void cleanup() {
        Repos::resetAll();
        server_.reset();
    }
    void staleDeviceKeepsBothEdits();
    void deletionAgainstEdit();
    void pullsBeforePushAndOneRequestWhenNothingChanged();
    void losingPushIsMergedAndSentAgain();
    void editDuringPushKeepsTheSentCopyAsBase();
    void foldedRerunAfterAnEditDuringThePush();
    void generatedLedgerEntryWaitsForTheFullPull();
    void baseSurvivesARestart();
    void serverSignOutKeepsUnsentAside();
    void forcedSignOutKeepsTheStoreWhenTheFileFails_data();
    void forcedSignOutKeepsTheStoreWhenTheFileFails();
    void lastPushBeforeSignOut();
    void backOffAndRetryAfter();
    void freshPullsWhileInFront();

private:
    bool startServer();
    std::unique_ptr<ReferenceServer> server_;
};

bool TestSyncMerge::startServer() {
    server_ = std::make_unique<ReferenceServer>();
    return server_->isRunning() && server_->createUser(kEmail, kPassword);
}

// B renames a task and syncs; A, open the whole time but stale, changes the task's status and
// syncs. Both edits survive, on the server and on both devices.
void TestSyncMerge::staleDeviceKeepsBothEdits() {
    if (!startServer()) QSKIP("reference server not built");
    Device a(server_->base());
    await(a.session->login(kEmail, kPassword));
    LocalStore::put(Collection::Tasks, kTask, task("draft", "todo"));
    QVERIFY(await(a.engine->sync()));

    Device b(server_->base());
    use(b);
    await(b.session->login(kEmail, kPassword));
    QVERIFY(await(b.engine->sync()));
    QCOMPARE(field(Collection::Tasks, kTask, "title"), QStringLiteral("draft"));
    LocalStore::put(Collection::Tasks, kTask, task("final report", "todo"));
    QVERIFY(await(b.engine->sync()));
    QTest::qWait(5);  // A's change is the later one

    use(a);
    QCOMPARE(field(Collection::Tasks, kTask, "title"), QStringLiteral("draft"));  // stale
    LocalStore::put(Collection::Tasks, kTask, task("draft", "done"));
    QVERIFY(await(a.engine->sync()));
    QCOMPARE(field(Collection::Tasks, kTask, "title"), QStringLiteral("final report"));
    QCOMPARE(field(Collection::Tasks, kTask, "status"), QStringLiteral("done"));
    QCOMPARE(LocalStore::syncCounts(), 0);
    QVERIFY(!LocalStore::record(Collection::Tasks, kTask)->base);  // clean: no base kept

    use(b);
    QVERIFY(await(b.engine->sync()));
    QCOMPARE(field(Collection::Tasks, kTask, "title"), QStringLiteral("final report"));
    QCOMPARE(field(Collection::Tasks, kTask, "status"), QStringLiteral("done"));

    // What the server holds, read by a device that never edited.
    Device c(server_->base());
    use(c);
    await(c.session->login(kEmail, kPassword));
    QVERIFY(await(c.engine->sync()));
    QCOMPARE(field(Collection::Tasks, kTask, "title"), QStringLiteral("final report"));
    QCOMPARE(field(Collection::Tasks, kTask, "status"), QStringLiteral("done"));
}

// A deletion against an edit made elsewhere: the edit wins and the record comes back, whichever
// of the two reaches the server first.
void TestSyncMerge::deletionAgainstEdit() {
    if (!startServer()) QSKIP("reference server not built");
    Device a(server_->base());
    await(a.session->login(kEmail, kPassword));
    LocalStore::put(Collection::Tasks, kTask, task("draft", "todo"));
    QVERIFY(await(a.engine->sync()));
    Device b(server_->base());
    use(b);
    await(b.session->login(kEmail, kPassword));
    QVERIFY(await(b.engine->sync()));

    // The deletion first, then the stale edit.
    use(a);
    LocalStore::softDelete(Collection::Tasks, kTask);
    QVERIFY(await(a.engine->sync()));
    use(b);
    LocalStore::put(Collection::Tasks, kTask, task("kept", "todo"));
    QVERIFY(await(b.engine->sync()));
    QVERIFY(!LocalStore::record(Collection::Tasks, kTask)->deleted);
    use(a);
    QVERIFY(await(a.engine->sync()));
    QVERIFY(!LocalStore::record(Collection::Tasks, kTask)->deleted);
    QCOMPARE(field(Collection::Tasks, kTask, "title"), QStringLiteral("kept"));

    // The edit first, then the stale deletion: the deleting device takes the record back.
    use(b);
    LocalStore::put(Collection::Tasks, kTask, task("kept again", "todo"));
    QVERIFY(await(b.engine->sync()));
    use(a);
    LocalStore::softDelete(Collection::Tasks, kTask);
    QVERIFY(await(a.engine->sync()));
    QVERIFY(!LocalStore::record(Collection::Tasks, kTask)->deleted);
    QCOMPARE(field(Collection::Tasks, kTask, "title"), QStringLiteral("kept again"));
    QCOMPARE(LocalStore::syncCounts(), 0);
}

void TestSyncMerge::pullsBeforePushAndOneRequestWhenNothingChanged() {
    if (!startServer()) QSKIP("reference server not built");
    Device a(server_->base());
    await(a.session->login(kEmail, kPassword));
    QVERIFY(await(a.engine->sync()));
    int before = syncRequests(*server_);
    QVERIFY(await(a.engine->sync()));
    QCOMPARE(syncRequests(*server_) - before, 1);  // nothing changed: one small request

    ScriptedPeer peer;
    peer.answer(200, R"({"pull":{},"next_cursor_ms":5,"has_more":false})");
    a.client.setBaseUrl(peer.base());
    LocalStore::put(Collection::Tasks, kTask, task("draft", "todo"));
    QVERIFY(await(a.engine->sync()));
    QCOMPARE(peer.seen.size(), 2);
    QVERIFY(!Json::parse(peer.seen[0].body.toStdString()).contains("changes"));  // the pull first
    QVERIFY(Json::parse(peer.seen[1].body.toStdString()).contains("changes"));
}

// The server's copy changed between the pull and the push: the push loses, the server sends its
// copy back, and the engine merges it and sends the merged record in the same sync.
void TestSyncMerge::losingPushIsMergedAndSentAgain() {
    ScriptedPeer peer;
    Device a(peer.base(), true);
    LocalStore::applyRemote(Collection::Tasks, kTask, task("draft", "todo"), 100, false);
    LocalStore::put(Collection::Tasks, kTask, task("draft", "done"));
    const qint64 ours = LocalStore::record(Collection::Tasks, kTask)->updatedMs;

    peer.mode = ScriptedPeer::Mode::hold;
    auto running = a.engine->sync();
    QTRY_COMPARE(peer.heldCount(), 1);
    peer.releaseOne(R"({"pull":{},"next_cursor_ms":1,"has_more":false})");
    QTRY_COMPARE(peer.heldCount(), 1);
    QVERIFY(Json::parse(peer.seen[1].body.toStdString()).contains("changes"));
    const Json winner{{"uuid", kTask.toStdString()},
                      {"payload", task("renamed", "todo")},
                      {"updated_ms", ours + 50},
                      {"deleted", false}};
    peer.releaseOne(QByteArray::fromStdString(Json{
        {"pull", {{"tasks", Json::array({winner})}}},
        {"next_cursor_ms", 2},
        {"has_more", false}}.dump()));
    QTRY_COMPARE(peer.heldCount(), 1);
    const Json resent = Json::parse(peer.seen[2].body.toStdString())["changes"]["tasks"][0];
    QVERIFY(resent["payload"]["title"] == Json("renamed"));
    QVERIFY(resent["payload"]["status"] == Json("done"));
    QVERIFY(resent["updated_ms"].get<qint64>() > ours + 50);
    peer.releaseOne(R"({"pull":{},"next_cursor_ms":3,"has_more":false})");
    QVERIFY(await(std::move(running)));
    QCOMPARE(field(Collection::Tasks, kTask, "title"), QStringLiteral("renamed"));
    QCOMPARE(field(Collection::Tasks, kTask, "status"), QStringLiteral("done"));
    QCOMPARE(LocalStore::syncCounts(), 0);
}

// A record edited while its push is on the way stays dirty, with the sent copy as its base: a
// later server copy is merged against what the server really holds.
void TestSyncMerge::editDuringPushKeepsTheSentCopyAsBase() {
    ScriptedPeer peer;
    Device a(peer.base(), true);
    LocalStore::put(Collection::Projects, kTask, task("one", "todo"));

    peer.mode = ScriptedPeer::Mode::hold;
    auto running = a.engine->sync();
    QTRY_COMPARE(peer.heldCount(), 1);
    peer.releaseOne(R"({"pull":{},"has_more":false})");
    QTRY_COMPARE(peer.heldCount(), 1);
    LocalStore::put(Collection::Projects, kTask, task("two", "todo"));  // while the push is out
    peer.releaseOne(R"({"pull":{},"has_more":false})");
    QVERIFY(await(std::move(running)));
    const auto r = LocalStore::record(Collection::Projects, kTask);
    QVERIFY(r->dirty);
    QVERIFY(r->base);
    QVERIFY(r->base->payload["title"] == Json("one"));
}

void TestSyncMerge::foldedRerunAfterAnEditDuringThePush() {
    ScriptedPeer peer;
    Device a(peer.base(), true);
    a.engine->setTiming({.debounce = 6000ms, .rerun = 150ms});
    LocalStore::put(Collection::Clients, testUuid(1), task("one", "todo"));
    peer.mode = ScriptedPeer::Mode::hold;
    auto running = a.engine->sync();
    QVERIFY(!await(a.engine->sync()));  // folded into one rerun
    QTRY_COMPARE(peer.heldCount(), 1);
    peer.releaseOne(R"({"pull":{},"has_more":false})");
    QTRY_COMPARE(peer.heldCount(), 1);
    LocalStore::put(Collection::Clients, testUuid(2), task("two", "todo"));
    peer.releaseOne(R"({"pull":{},"has_more":false})");
    QVERIFY(await(std::move(running)));
    QVERIFY(a.engine->debounceTimer().isActive());  // the rerun, because testUuid(2) is pending
    QCOMPARE(a.engine->debounceTimer().interval(), 150);
    peer.mode = ScriptedPeer::Mode::answer;
    QTRY_COMPARE_WITH_TIMEOUT(LocalStore::syncCounts(), 0, 10000);
}

// Both devices hold a ledger rule. A new month's entry is made, marked paid and synced on X
// behind a thousand other changes, so that it comes on the second page of Y's next pull. Y's
// home shell opens: the entry it would generate must not stand in for the paid one.
void TestSyncMerge::generatedLedgerEntryWaitsForTheFullPull() {
    if (!startServer()) QSKIP("reference server not built");
    Device x(server_->base());
    await(x.session->login(kEmail, kPassword));
    LedgerRule rent(testUuid(900));
    rent.title = QStringLiteral("اجاره");
    rent.amount = 12'000'000;
    rent.category = LedgerCategory::rent;
    rent.startDate = Clock::now();
    rent.dayOfMonth = 1;
    ledgerRulesRepoProvider().save(rent);
    QVERIFY(await(x.engine->sync()));

    Device y(server_->base());
    await(y.session->login(kEmail, kPassword));
    QVERIFY(await(y.engine->sync()));
    QVERIFY(LocalStore::record(Collection::LedgerRules, rent.uuid));

    use(x);
    for (int i = 0; i < 500; ++i) {
        LocalStore::put(Collection::Tasks, testUuid(1000 + i), task("filler", "todo"));
        LocalStore::put(Collection::Notes, testUuid(2000 + i), task("filler", "todo"));
    }
    for (int i = 0; i < 20; ++i)
        LocalStore::put(Collection::Clients, testUuid(3000 + i), task("filler", "todo"));
    QCOMPARE(LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider()),
             1);
    const QString entryUuid = ledgerEntriesRepoProvider().items()->items().at(0).uuid;
    ledgerEntriesRepoProvider().save(
        ledgerEntriesRepoProvider().byUuid(entryUuid)->copyWith({.paid = true}));
    QVERIFY(await(x.engine->sync()));
    QCOMPARE(LocalStore::syncCounts(), 0);

    use(y);
    QVERIFY(!LocalStore::record(Collection::LedgerEntries, entryUuid));
    QTest::qWait(5);  // an entry made now would be stamped after the paid one
    AppContext& ctx = AppContext::create({.api = &y.client});
    QVERIFY(ctx.session().isAuthenticated());
    const int before = syncRequests(*server_);
    ctx.homeShell().afterFirstFrame(nullptr);
    QVERIFY(ctx.sync().syncing());
    QTRY_VERIFY_WITH_TIMEOUT(!ctx.sync().syncing(), 20000);
    QVERIFY(syncRequests(*server_) - before >= 2);  // the pull took two pages
    const auto entry = LocalStore::record(Collection::LedgerEntries, entryUuid);
    QVERIFY(entry);
    QVERIFY(entry->payload["paid"] == Json(true));
    QVERIFY(!entry->dirty);
    QVERIFY(ledgerEntriesRepoProvider().byUuid(entryUuid)->paid);
    AppContext::destroy();
}

void TestSyncMerge::baseSurvivesARestart() {
    TempStore store;
    LocalStore::applyRemote(Collection::Notes, kTask, task("server", "todo"), 100, false);
    LocalStore::put(Collection::Notes, kTask, task("mine", "todo"));
    LocalStore::put(Collection::Notes, kTask,
                    task("mine again", "todo"));  // the base stays the server's
    store.reopen();
    auto r = LocalStore::record(Collection::Notes, kTask);
    QVERIFY(r->dirty && r->base);
    QVERIFY(r->base->payload["title"] == Json("server"));
    QCOMPARE(r->base->updatedMs, qint64(100));
    QCOMPARE(LocalStore::syncCounts(), 1);
    LocalStore::markClean(Collection::Notes, {{kTask, r->updatedMs}});
    QVERIFY(!LocalStore::record(Collection::Notes, kTask)->base);
    // A record never on the server has no base; a derived one has its own content.
    LocalStore::put(Collection::Notes, testUuid(2), task("new", "todo"));
    QVERIFY(!LocalStore::record(Collection::Notes, testUuid(2))->base);
    LocalStore::putDerived(Collection::LedgerEntries, testUuid(3), task("rent", "todo"));
    QVERIFY(LocalStore::record(Collection::LedgerEntries, testUuid(3))->base->payload["title"] ==
            Json("rent"));
}

// A 401 ends the session with nothing pushed and nobody asked: the unsent records go to a file
// of their own, readable with the store's key, instead of being wiped.
void TestSyncMerge::serverSignOutKeepsUnsentAside() {
    ScriptedPeer peer;
    Device a(peer.base(), true);
    LocalStore::put(Collection::Notes, kTask, task("unsent", "todo"));
    LocalStore::applyRemote(Collection::Clients, testUuid(5), task("synced", "todo"), 100, false);
    peer.answer(401, R"({"message":"unauthenticated"})");
    QVERIFY(!await(a.engine->sync()));
    QVERIFY(!a.session->isAuthenticated());
    QVERIFY(LocalStore::records(Collection::Notes, true).empty());
    const QStringList kept =
        QDir(a.store.folder()).entryList({QStringLiteral("unsent-*.zvb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const auto key = a.store.secure()->read(LocalStore::kKeyEntry);
    QVERIFY(key);
    auto cipher = std::make_shared<const BoxCipher>(QByteArray::fromBase64(key->toLatin1()));
    const QString name = kept.first().chopped(Box::dataSuffix().size());
    {
        auto box = Box::open(a.store.folder(), name, cipher);
        QCOMPARE(box->size(), 1);  // the dirty record only
        const BoxValue* value = box->get(QStringLiteral("notes/") + kTask);
        QVERIFY(value && *value);
        const StoredRecord r = StoredRecord::decode(**value);
        QVERIFY(r.dirty && r.payload["title"] == Json("unsent"));
    }
    Box::deleteFiles(a.store.folder(), name);
}

// When the file of unsent records cannot be written, a forced sign-out clears nothing: the
// store and the session stay, the user is told, and the next refusal tries again.
void TestSyncMerge::forcedSignOutKeepsTheStoreWhenTheFileFails_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("401") << 401 << QByteArray(R"({"message":"unauthenticated"})");
    QTest::newRow("disabled") << 403
                              << QByteArray(R"({"message":"account_disabled","reason":"x"})");
}

void TestSyncMerge::forcedSignOutKeepsTheStoreWhenTheFileFails() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    ScriptedPeer peer;
    Device a(peer.base(), true);
    LocalStore::put(Collection::Notes, kTask, task("unsent", "todo"));
    int tries = 0;
    a.session->hooks().keepUnsentAside = [&tries]() -> QString {
        ++tries;
        throw StoreError(StoreError::Kind::Io, QStringLiteral("disk full"));
    };
    QSignalSpy notKept(a.session.get(), &SessionController::unsentNotKept);
    QSignalSpy disabled(a.session.get(), &SessionController::accountDisabled);
    QSignalSpy cleared(a.session.get(), &SessionController::storeCleared);
    peer.answer(status, body);
    QVERIFY(!await(a.engine->sync()));
    QCOMPARE(tries, 1);
    QCOMPARE(notKept.size(), 1);
    QVERIFY(notKept.first().first().toString().contains(QStringLiteral("disk full")));
    QCOMPARE(cleared.size(), 0);
    QCOMPARE(disabled.size(), 0);
    QVERIFY(a.session->isAuthenticated());
    QVERIFY(LocalStore::getSetting(QStringLiteral("token")));
    const auto kept = LocalStore::record(Collection::Notes, kTask);
    QVERIFY(kept && kept->dirty && kept->payload["title"] == Json("unsent"));
    QCOMPARE(LocalStore::syncCounts(), 1);

    // Once the file can be written, the next refusal keeps the records aside and signs out.
    a.session->hooks().keepUnsentAside = {};
    peer.answer(status, body);
    QVERIFY(!await(a.engine->sync()));
    QVERIFY(!a.session->isAuthenticated());
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(disabled.size(), status == 403 ? 1 : 0);
    QVERIFY(LocalStore::records(Collection::Notes, true).empty());
    const QStringList files =
        QDir(a.store.folder()).entryList({QStringLiteral("unsent-*.zvb")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    Box::deleteFiles(a.store.folder(), files.first().chopped(Box::dataSuffix().size()));
}

// Before a sign-out the engine pushes what it can and says what would still be lost.
void TestSyncMerge::lastPushBeforeSignOut() {
    ScriptedPeer peer;
    Device a(peer.base(), true);
    LocalStore::put(Collection::Notes, kTask, task("unsent", "todo"));
    LocalStore::box(Collection::Notes)
        .put(QStringLiteral("not-a-uuid"),
             StoredRecord{QStringLiteral("not-a-uuid"), Json::object(), 5, false, true}.encode());
    peer.answer(200, R"({"pull":{},"has_more":false})");
    QCOMPARE(await(a.engine->pushBeforeSignOut()), 1);  // only the record that can never be sent
    QVERIFY(!LocalStore::record(Collection::Notes, kTask)->dirty);
    // Offline: nothing goes, everything is counted.
    LocalStore::put(Collection::Notes, kTask, task("again", "todo"));
    a.client.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:9/api/v1/")));
    QCOMPARE(await(a.engine->pushBeforeSignOut()), 2);
}

// After failures the engine waits longer each time, at least what the server asks for, and a
// local edit meanwhile does not bring the next attempt forward.
void TestSyncMerge::backOffAndRetryAfter() {
    TempStore store;
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("t"));
    LocalStore::setSetting(QStringLiteral("user"), QStringLiteral("{}"));
    ScriptedPeer peer;
    peer.answer(503, R"({"message":"maintenance"})");
    peer.extraHeaders = "Retry-After: 300\r\n";
    ApiClient client;
    client.setBaseUrl(peer.base());
    SessionController session;
    SyncEngine engine(session);
    engine.setApiClient(&client);
    LocalStore::put(Collection::Notes, kTask, task("note", "todo"));
    QVERIFY(!await(engine.sync()));
    QCOMPARE(engine.info().failure, QStringLiteral("server"));
    QVERIFY(engine.info().retryAt.has_value());
    QVERIFY(engine.retryTimer().isActive());
    QVERIFY(engine.retryTimer().interval() >= 300000);
    engine.noteLocalChange();
    QVERIFY(!engine.debounceTimer().isActive());
    const int requests = int(peer.seen.size());
    engine.setForeground(true);  // no pull during the back-off either
    QCOMPARE(int(peer.seen.size()), requests);
    engine.setForeground(false);

    // The waits: 10 s doubling up to 10 min, spread ±20 %, never below 10 s or above 10 min.
    const SyncEngine::Timing t;
    struct Case {
        int failures;
        double jitter;
        qint64 expected;
    };
    for (const Case& c :
         {Case{1, 0.0, 10000}, Case{1, 0.75, 11000}, Case{2, 0.5, 20000}, Case{3, 0.0, 32000},
          Case{7, 0.5, 600000}, Case{30, 0.999, 600000}, Case{30, 0.0, 480000}})
        QCOMPARE(SyncEngine::backoffDelay(t, c.failures, c.jitter, std::nullopt).count(),
                 c.expected);
    QCOMPARE(SyncEngine::backoffDelay(t, 1, 0.5, 90000ms).count(), qint64(90000));
    QCOMPARE(SyncEngine::backoffDelay(t, 1, 0.5, 100h).count(), SyncEngine::kMaxRetryAfter.count());
}

void TestSyncMerge::freshPullsWhileInFront() {
    if (!startServer()) QSKIP("reference server not built");
    Device a(server_->base());
    await(a.session->login(kEmail, kPassword));
    a.engine->setTiming({.freshPull = 200ms, .focusGap = 0ms});
    const int before = syncRequests(*server_);
    a.engine->setForeground(true);  // at once
    QVERIFY(a.engine->syncing());
    a.engine->pullIfIdle();  // never while a sync runs, and not queued for later
    QTRY_VERIFY(!a.engine->syncing());
    QVERIFY(a.engine->freshTimer().isActive());
    QTRY_VERIFY_WITH_TIMEOUT(syncRequests(*server_) - before >= 3, 5000);  // then on the timer
    a.engine->setForeground(false);
    QVERIFY(!a.engine->freshTimer().isActive());
}

QTEST_GUILESS_MAIN(TestSyncMerge)
#include "tst_sync_merge.moc"
