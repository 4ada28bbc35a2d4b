/*
 * Drives a sync engine through its public calls and checks the result in the local store, in the
 * engine's counters and timers, and in the reference server's log. A test usually writes records
 * with LocalStore, awaits sync() and then looks at dirty flags, pending counts and the stored
 * cursor. Records travel between devices by way of the server: one Device pushes, and a second
 * with a store of its own pulls. LocalStore is reached through static calls, so a pushing device
 * lives in an inner block and is gone before the pulling one is built. For answers that must be
 * malformed, the client is pointed at a scripted local peer after a normal sign-in.
 */
#include "api/api_client.h"
#include "repos/repos.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "test_support.h"
#include "utils/trusted_clock.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {


// Pads i with zeros to the 12 digits of the last UUID group, so 5000 ends in 000000005000 and the
// result keeps the UUID shape the engine needs to send a record.
QString uuidN(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }
// The title is partly Persian, so the text has to survive the trip as UTF-8.
Json payloadN(const QString& uuid, int n) { return Json{{"uuid", uuid.toStdString()}, {"title", "کار " + std::to_string(n)}}; }

// Answers every request with one scripted body: the malformed answers a real server never gives.
class ScriptedPeer : public QObject {
public:
    explicit ScriptedPeer(QByteArray body) : body_(std::move(body)) {
        // No port is given, so the system picks a free one; base() reads it back and is meaningful
        // once this call has succeeded.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // drained each time.
            while (QTcpSocket* s = server_.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(server_.serverPort())); }

private:
    void onData(QTcpSocket* s) {
        // A request may arrive in several pieces, so the bytes are gathered per socket until it is
        // complete.
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        qsizetype length = 0;
        // Header names are compared in lower case because HTTP ignores their case; mid(15) skips
        // the 15 characters of the name and colon. Without this header the length stays 0 and the
        // request ends at the blank line.
        for (const QByteArray& line : buf.left(headerEnd).split('\n'))
            if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank-line separator. With headerEnd at 120 and a 30-byte body, nothing is
        // answered before 154 bytes are in.
        if (buf.size() < headerEnd + 4 + length) return;
        // buf refers into this hash and must not be used after the removal.
        buffers_.remove(s);
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
        s->disconnectFromHost();
    }
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QByteArray body_;
};

// The space after the path keeps longer paths that begin with it out of the count. The log also
// holds earlier syncs, so a test compares the count before and after.
int syncRequests(const ReferenceServer& s) {
    return int(s.log().count(QRegularExpression(QStringLiteral("POST /api/v1/sync "))));
}
}  // namespace

// One device: a store, a session signed in to the reference server, and its engine.
struct Device {
    // Does not sign in, so a test can look at the signed-out state first. The storeCleared
    // connection is what resets the engine when a sign-out clears the store.
    explicit Device(ReferenceServer& server) {
        client.setBaseUrl(server.base());
        session.setApiClient(&client);
        engine.setApiClient(&client);
        QObject::connect(&session, &SessionController::storeCleared, &engine, &SyncEngine::resetForLogout);
    }
    // Runs before the members are destroyed, so the repositories are reset while the store still
    // exists.
    ~Device() { Repos::resetAll(); }
    void signIn() { await(session.login(QStringLiteral("sync@example.com"), QStringLiteral("password-123"))); }

    // The order of these members matters: the store is built first and destroyed last, and the
    // engine takes a reference to the session, which must therefore come before it.
    TempStore store;
    ApiClient client;
    SessionController session;
    SyncEngine engine{session};
};

// Qt Test calls init() and cleanup() around each test function and each data row, so every case
// starts with a new server and a newly created user.
class TestSyncEngine : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup() { server_.reset(); }
    void pushThenPullOnAnotherDevice();
    void batchesOf500AndPaging();
    void signOutDuringRequestAppliesNothing();
    void foldedRerunAndStaleGuard();
    void failureSchedulesRetryOnlyWhenPending();
    void debounceOnlyWhenSignedIn();
    void badUuidsCountButAreNeverSent();
    void unreadableEnvelopeStopsNothing();
    void malformedPullFailsThePass_data();
    void malformedPullFailsThePass();

private:
    std::unique_ptr<ReferenceServer> server_;
};

void TestSyncEngine::init() {
    server_ = std::make_unique<ReferenceServer>();
    if (!server_->isRunning()) QSKIP("reference server not built");
    QVERIFY(server_->createUser(QStringLiteral("sync@example.com"), QStringLiteral("password-123")));
}

void TestSyncEngine::pushThenPullOnAnotherDevice() {
    {
        Device a(*server_);
        a.signIn();
        LocalStore::put(Collection::Clients, uuidN(1), payloadN(uuidN(1), 1));
        LocalStore::put(Collection::Notes, uuidN(2), payloadN(uuidN(2), 2));
        // Putting and then deleting the same note leaves one pending record, not two: with the
        // client that makes the 2 expected below. The deletion itself still has to be sent.
        LocalStore::softDelete(Collection::Notes, uuidN(2));
        a.engine.noteLocalChange();
        QCOMPARE(a.engine.pendingCount(), 2);
        QVERIFY(await(a.engine.sync()));
        QCOMPARE(a.engine.pendingCount(), 0);
        QCOMPARE(LocalStore::syncCounts(), 0);
        QVERIFY(a.engine.info().lastSyncAt.has_value());
        QVERIFY(LocalStore::getSetting(QStringLiteral("last_sync_at")));
        QVERIFY(TrustedClock::maxServerMs().has_value());
    }
    Device b(*server_);
    b.signIn();
    QSignalSpy reloaded(clientsRepoProvider().notifier(), SIGNAL(changed()));
    QVERIFY(await(b.engine.sync()));
    const auto client = LocalStore::record(Collection::Clients, uuidN(1));
    QVERIFY(client && !client->dirty);
    QVERIFY(client->payload["title"] == "کار 1");
    // A pulled deletion is stored as a record marked deleted, even though this device never held
    // the note.
    QVERIFY(LocalStore::record(Collection::Notes, uuidN(2))->deleted);
    QVERIFY(clientsRepoProvider().byUuid(uuidN(1)));
    // An equal stamp from the server: the same record changes nothing, another one wins.
    const qint64 stamp = client->updatedMs;
    // payloadN writes uuid before title; here the order is swapped. ordered_json keeps insertion
    // order, so this shows that key order alone does not count as a change.
    const Json reordered = Json{{"title", "کار 1"}, {"uuid", uuidN(1).toStdString()}};
    QVERIFY(!LocalStore::applyRemote(Collection::Clients, uuidN(1), reordered, stamp, false));
    QVERIFY(LocalStore::applyRemote(Collection::Clients, uuidN(1), Json::object(), stamp, false));
    QVERIFY(LocalStore::record(Collection::Clients, uuidN(1))->payload.empty());
}

void TestSyncEngine::batchesOf500AndPaging() {
    {
        Device a(*server_);
        a.signIn();
        for (int i = 0; i < 1200; ++i) LocalStore::put(Collection::Tasks, uuidN(i), payloadN(uuidN(i), i));
        // Starting at 5000 keeps these ids apart from the task ids 0 to 1199.
        for (int i = 0; i < 900; ++i) LocalStore::put(Collection::TimeEntries, uuidN(5000 + i), payloadN(uuidN(5000 + i), i));
        QVERIFY(await(a.engine.sync()));
        // One sync pushes at most 500 records per collection: 1200 - 500 leaves 700 tasks and 900
        // - 500 leaves 400 time entries. The second sync leaves 200 tasks and no time entries, and
        // the third sends the rest.
        QCOMPARE(LocalStore::dirtyRecords(Collection::Tasks).size(), size_t(700));
        QCOMPARE(LocalStore::dirtyRecords(Collection::TimeEntries).size(), size_t(400));
        QVERIFY(await(a.engine.sync()));
        QVERIFY(await(a.engine.sync()));
        QCOMPARE(LocalStore::syncCounts(), 0);
    }
    // 2,100 records at most 1,000 per answer: three requests, one last_sync_at.
    Device b(*server_);
    b.signIn();
    const int before = syncRequests(*server_);
    QList<int> progress;
    // Collects the count at each signal while the pass runs. The list is compared exactly, so one
    // extra infoChanged during the pass would fail the test just as a missing page would.
    connect(&b.engine, &SyncEngine::infoChanged, this, [&] {
        if (b.engine.info().syncing) progress << b.engine.info().received;
    });
    QVERIFY(await(b.engine.sync()));
    QCOMPARE(syncRequests(*server_) - before, 3);
    // Progress page by page while the pass runs; a finished pass shows none.
    QCOMPARE(progress, (QList<int>{0, 1000, 2000, 2100}));
    QCOMPARE(b.engine.info().received, 0);
    QCOMPARE(LocalStore::records(Collection::Tasks).size(), size_t(1200));
    QCOMPARE(LocalStore::records(Collection::TimeEntries).size(), size_t(900));
}

void TestSyncEngine::signOutDuringRequestAppliesNothing() {
    {
        Device a(*server_);
        a.signIn();
        LocalStore::put(Collection::Clients, uuidN(1), payloadN(uuidN(1), 1));
        QVERIFY(await(a.engine.sync()));
    }
    Device b(*server_);
    b.signIn();
    // The sync is started but not awaited, so the sign-out overtakes it. Its result is collected
    // afterwards and must be false, with no records, no cursor and a default SyncInfo left behind.
    auto running = b.engine.sync();
    await(b.session.logout(false));
    QVERIFY(!await(std::move(running)));
    QVERIFY(LocalStore::records(Collection::Clients, true).empty());
    QVERIFY(b.engine.info() == SyncInfo{});
    QVERIFY(!LocalStore::getSetting(QStringLiteral("sync_cursor")));
}

void TestSyncEngine::foldedRerunAndStaleGuard() {
    // The rerun after an edit during a push: tst_sync_merge, where the push can be held.
    Device a(*server_);
    a.signIn();
    LocalStore::put(Collection::Clients, uuidN(1), payloadN(uuidN(1), 1));
    auto running = a.engine.sync();
    QVERIFY(!await(a.engine.sync()));  // folded into one rerun
    QVERIFY(await(std::move(running)));
    QCOMPARE(LocalStore::syncCounts(), 0);
    QVERIFY(!a.engine.debounceTimer().isActive());  // nothing pending: no rerun
    // Without an argument the guard uses its default age limit, which the sync just finished is
    // well within; 0ms makes any earlier attempt count as stale.
    QVERIFY(!await(a.engine.syncIfStale()));  // the last attempt was moments ago
    QVERIFY(await(a.engine.syncIfStale(0ms)));
}

void TestSyncEngine::failureSchedulesRetryOnlyWhenPending() {
    Device a(*server_);
    a.signIn();
    a.client.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:9/api/v1/")));  // nothing listens there
    // This failure starts no timer but still counts towards the back-off, which is why the next
    // one waits about 20 s and not 10 s.
    QVERIFY(!await(a.engine.sync()));
    QVERIFY(a.engine.lastFailed());
    QVERIFY(!a.engine.retryTimer().isActive());  // nothing pending, nothing to retry
    LocalStore::put(Collection::Clients, uuidN(1), payloadN(uuidN(1), 1));
    QVERIFY(!await(a.engine.sync()));
    QVERIFY(a.engine.retryTimer().isActive());
    // The second failure in a row: twice the first wait of 10 s, spread by a fifth either way.
    QVERIFY(a.engine.retryTimer().interval() >= 16000 && a.engine.retryTimer().interval() <= 24000);
    QCOMPARE(a.engine.info().failure, QStringLiteral("network"));
    QVERIFY(a.session.isAuthenticated());  // a network failure never signs out
    QVERIFY(LocalStore::record(Collection::Clients, uuidN(1))->dirty);
    a.client.setBaseUrl(server_->base());
    // A direct sync() goes ahead although the retry timer is running, and its success clears the
    // failure and stops that timer.
    QVERIFY(await(a.engine.sync()));
    QVERIFY(!a.engine.lastFailed());
    QVERIFY(!a.engine.retryTimer().isActive());
}

void TestSyncEngine::debounceOnlyWhenSignedIn() {
    Device a(*server_);
    // Edits made while signed out are counted as pending, but the debounce timer starts only at a
    // noteLocalChange() after sign-in.
    LocalStore::put(Collection::Notes, uuidN(3), payloadN(uuidN(3), 3));
    a.engine.noteLocalChange();
    QCOMPARE(a.engine.pendingCount(), 1);
    QVERIFY(!a.engine.debounceTimer().isActive());
    a.signIn();
    a.engine.noteLocalChange();
    QVERIFY(a.engine.debounceTimer().isActive());
    QCOMPARE(a.engine.debounceTimer().interval(), 6000);
    a.engine.resetForLogout();
    QVERIFY(!a.engine.debounceTimer().isActive());
    QCOMPARE(a.engine.pendingCount(), 0);
}

void TestSyncEngine::badUuidsCountButAreNeverSent() {
    Device a(*server_);
    a.signIn();
    // Written straight into the box, past LocalStore::put, as a dirty record with stamp 5. It
    // stays pending after the sync, so a pass can succeed with the count still at 1.
    LocalStore::box(Collection::Notes).put(QStringLiteral("not-a-uuid"),
        StoredRecord{QStringLiteral("not-a-uuid"), Json::object(), 5, false, true}.encode());
    a.engine.noteLocalChange();
    QCOMPARE(a.engine.pendingCount(), 1);
    QVERIFY(await(a.engine.sync()));
    QCOMPARE(a.engine.pendingCount(), 1);
    QVERIFY(!server_->log().contains(QStringLiteral("error")));
}

// One envelope that does not decode neither stops the engine from starting nor fails syncs.
void TestSyncEngine::unreadableEnvelopeStopsNothing() {
    Device a(*server_);
    a.signIn();
    LocalStore::put(Collection::Notes, uuidN(1), payloadN(uuidN(1), 1));
    // The uuid is a number where text is expected, so this envelope cannot be decoded and is left
    // out of the pending count of 1.
    LocalStore::box(Collection::Notes).put(uuidN(2), QByteArray(R"({"uuid":7,"payload":{}})"));
    SyncEngine restarted(a.session);  // the constructor counts pending records
    QCOMPARE(restarted.pendingCount(), 1);
    restarted.setApiClient(&a.client);
    QVERIFY(await(restarted.sync()));
    QCOMPARE(LocalStore::syncCounts(), 0);
    QVERIFY(!LocalStore::record(Collection::Notes, uuidN(1))->dirty);
    QVERIFY(LocalStore::box(Collection::Notes).contains(uuidN(2)));  // kept as it is, not deleted
}

void TestSyncEngine::malformedPullFailsThePass_data() {
    QTest::addColumn<QByteArray>("pull");
    QTest::addColumn<bool>("ok");
    // An unfinished fragment: each row that uses it adds the remaining fields and closes the
    // record, the list and the object. Its uuid equals uuidN(9), which the test looks up.
    const QByteArray item = R"({"notes":[{"uuid":"00000000-0000-4000-8000-000000000009","payload":{},)";
    QTest::newRow("well formed") << QByteArray(item + R"("updated_ms":5,"deleted":false}]})") << true;
    QTest::newRow("stamp missing reads as 0") << QByteArray(item + R"("deleted":false}]})") << true;
    QTest::newRow("collection not a list") << QByteArray(R"({"notes":{"a":1}})") << false;
    QTest::newRow("collection null") << QByteArray(R"({"notes":null})") << false;
    QTest::newRow("stamp as text") << QByteArray(item + R"("updated_ms":"5","deleted":false}]})") << false;
    QTest::newRow("fractional stamp") << QByteArray(item + R"("updated_ms":5.5,"deleted":false}]})") << false;
    QTest::newRow("deleted as number") << QByteArray(item + R"("updated_ms":5,"deleted":1}]})") << false;
    QTest::newRow("pull not an object") << QByteArray(R"([])") << false;
}

void TestSyncEngine::malformedPullFailsThePass() {
    QFETCH(QByteArray, pull);
    QFETCH(bool, ok);
    Device a(*server_);
    a.signIn();
    // A known starting cursor tells the outcomes apart: 99 after an answer that was applied, still
    // 40 after one that was refused.
    LocalStore::setSetting(QStringLiteral("sync_cursor"), QStringLiteral("40"));
    QByteArray body = R"({"server_ms":50,"next_cursor_ms":99,"has_more":false,"pull":)" + pull + "}";
    ScriptedPeer peer(body);
    // Switched after signIn(), which needs the real server. From here the peer gives the same body
    // to each request, and has_more false ends the pull after one page.
    a.client.setBaseUrl(peer.base());
    QCOMPARE(await(a.engine.sync()), ok);
    QCOMPARE(a.engine.lastFailed(), !ok);
    // The cursor moves only past an answer that was applied whole.
    QCOMPARE(LocalStore::getSetting(QStringLiteral("sync_cursor")), ok ? QStringLiteral("99") : QStringLiteral("40"));
    if (ok) QVERIFY(LocalStore::record(Collection::Notes, uuidN(9)));
}

// Runs the tests with a QCoreApplication: sockets and timers get their event loop, and no display
// is needed.
QTEST_GUILESS_MAIN(TestSyncEngine)
#include "tst_sync_engine.moc"
