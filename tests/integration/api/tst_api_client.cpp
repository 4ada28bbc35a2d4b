/*
 * Runs ApiClient and ApiCache against peers on the loopback interface and checks both ends: what
 * the caller gets back, and which requests went out. FakeServer holds one canned answer and
 * records requests in the order they complete, so a test sets the answer, awaits a call, then
 * reads the record by index. failure() turns an expected ApiException into a value that can be
 * compared. The token and the cached answers are shared state in LocalStore, which is why init()
 * makes a TempStore before a test touches either.
 */
#include "api/api_cache.h"
#include "api/api_client.h"
#include "scripted_peer.h"
#include "session/user_profile.h"
#include "test_support.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// One parsed request. Header values are trimmed, and a header that was not sent leaves its field
// empty; the token test relies on that.
struct Seen {
    QByteArray method, path, authorization, contentType, body;
};

// A scripted HTTP peer for the answers a real server rarely gives (HTML errors, lists, …).
class FakeServer : public QObject {
public:
    // listen() without a port takes a free one from the system, so test programs running side by
    // side do not collide. The loop takes every connection that is waiting, and this as the
    // context object ends the callbacks with the server.
    FakeServer() {
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
            }
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(server.serverPort())); }
    // Sets the answer for requests completed from now on. It is not a queue: the same answer
    // repeats until the next call. Leaving out type goes back to JSON even if the previous reply
    // named another type.
    void reply(int status, QByteArray body, QByteArray type = "application/json") {
        status_ = status;
        body_ = std::move(body);
        type_ = std::move(type);
    }

    QList<Seen> seen;

private:
    // A request may arrive in pieces, so the bytes are gathered per socket. Both early returns
    // mean "not complete yet"; the next readyRead comes back here with more.
    void onData(QTcpSocket* s) {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
        Seen req;
        // "GET /api/v1/me HTTP/1.1" gives GET and /api/v1/me. value() yields an empty array for a
        // part that is missing, where an index would be out of range.
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        req.method = first.value(0);
        req.path = first.value(1);
        // Stays 0 without a Content-Length header, so such a request is complete right after its
        // blank line.
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            // Lines were split at \n alone; trimmed() also takes off the \r. Names are lowered
            // because HTTP header names ignore case.
            const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
            if (name == "content-length") length = value.toLongLong();
            if (name == "authorization") req.authorization = value;
            if (name == "content-type") req.contentType = value;
        }
        // The 4 is the blank-line separator: with headerEnd at 100 and a length of 20, the request
        // is whole at 124 bytes.
        if (buf.size() < headerEnd + 4 + length) return;
        req.body = buf.mid(headerEnd + 4, length);
        // Ends the life of buf, which refers into the hash; the body was copied out by mid()
        // before. Without the removal a later socket at the same address would find the old bytes
        // in front of its own.
        buffers_.remove(s);
        seen << req;
        // One answer per connection: the header announces the close and disconnectFromHost() still
        // lets pending bytes go out. A buffer therefore does not have to cope with a second
        // request behind the first.
        s->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: " + type_ +
                 "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
        s->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket*, QByteArray> buffers_;
    // These defaults, 200 with an empty JSON object, are the answers requestShapes and
    // tokenReadAtSendTime run on, as neither calls reply().
    int status_ = 200;
    QByteArray body_ = "{}";
    QByteArray type_ = "application/json";
};


// Awaits the task and returns the ApiException it ends with. If the call succeeds, the
// runtime_error leaves the test function, so a failure that did not happen cannot pass unnoticed.
// Other exception types go through unchanged.
ApiException failure(QCoro::Task<nlohmann::ordered_json>&& task) {
    try {
        await(std::move(task));
    } catch (const ApiException& e) {
        return e;
    }
    throw std::runtime_error("no ApiException");
}

}  // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// function and each data row. A slot ending in _data fills the table for the slot of the same
// name.
class TestApiClient : public QObject {
    Q_OBJECT

private slots:
    void init() { store_ = std::make_unique<TempStore>(); }
    void cleanup() { store_.reset(); }
    void errorMapping_data();
    void errorMapping();
    void noConnection();
    void http2IsNeverOffered();
    void nonObjectAnswersGiveEmptyMap();
    void requestShapes();
    void tokenReadAtSendTime();
    void downloadBytes();
    void getCached();
    void cacheTtlBoundary();
    void againstReferenceServer();
    void redirectsOnlyToAllowedBases();
    void allowedBases_data();
    void allowedBases();

private:
    std::unique_ptr<TempStore> store_;
};

// hasData tells whether the parsed body is kept on the exception. validation is the first field
// error, with an empty string standing for none.
void TestApiClient::errorMapping_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("hasData");
    QTest::addColumn<QString>("validation");
    // Two fields and three messages: the first message of the first field is expected, not x or m.
    QTest::newRow("422 with errors") << 422 << QByteArray(R"({"message":"The email has already been taken.","errors":{"email":["email taken","x"],"mobile":["m"]}})")
                                     << "The email has already been taken." << true << "email taken";
    // A body that is not JSON becomes network_error without data, yet the status that came with it
    // is still expected.
    QTest::newRow("500 html") << 500 << QByteArray("<html>oops</html>") << "network_error" << false << QString();
    // Readable JSON without a message gets the generic word error but keeps its data, unlike the
    // HTML row.
    QTest::newRow("json without message") << 400 << QByteArray(R"({"code":1})") << "error" << true << QString();
    QTest::newRow("403 disabled") << 403 << QByteArray(R"({"message":"account_disabled","reason":"r"})") << "account_disabled" << true << QString();
    // The map is there but has no first entry to take a message from.
    QTest::newRow("empty errors map") << 422 << QByteArray(R"({"message":"m","errors":{}})") << "m" << true << QString();
}

void TestApiClient::errorMapping() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, hasData);
    QFETCH(QString, validation);
    FakeServer server;
    server.reply(status, body);
    ApiClient client;
    client.setBaseUrl(server.base());
    const ApiException e = failure(client.post(QStringLiteral("auth/register"), nlohmann::ordered_json{{"a", 1}}));
    QCOMPARE(e.message(), message);
    QCOMPARE(e.statusCode(), std::optional<int>(status));
    QCOMPARE(e.data().has_value(), hasData);
    QCOMPARE(e.firstValidationError().value_or(QString()), validation);
    // For the row "500 html" this is ApiException(500, network_error).
    QCOMPARE(e.toString(), QStringLiteral("ApiException(%1, %2)").arg(status).arg(message));
}

// Finds a port nobody listens on by binding one, noting its number and closing it again, so the
// connection is refused. Without an HTTP answer there is no status, and toString() writes null in
// its place.
void TestApiClient::noConnection() {
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const quint16 port = closed.serverPort();
    closed.close();
    ApiClient client;
    client.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(port)));
    const ApiException e = failure(client.get(QStringLiteral("me")));
    QCOMPARE(e.message(), QStringLiteral("network_error"));
    QVERIFY(!e.statusCode());
    QCOMPARE(e.toString(), QStringLiteral("ApiException(null, network_error)"));
}

// The connection time-out stops on requestSent, which the HTTP/2 path may never emit: the client
// must not offer HTTP/2. The TLS client hello is readable on the wire; its ALPN list tells.
void TestApiClient::http2IsNeverOffered() {
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray hello;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* s = server.nextPendingConnection())
            connect(s, &QTcpSocket::readyRead, s, [&hello, s] {
                hello += s->readAll();
                // Goes through quint8 because char may be signed: a length byte of 0x80 or more
                // would turn negative.
                const auto u = [&](int i) { return int(quint8(hello.at(i))); };
                // A TLS record starts with a type byte, two version bytes and a two-byte length,
                // high byte first. Bytes 2 and 0 at positions 3 and 4 give 512, so the record is
                // whole at 517 bytes. The size is tested against 5 first because u() reads up to
                // index 4. The abort ends a handshake that nobody here would answer.
                if (hello.size() >= 5 && hello.size() >= 5 + (u(3) << 8 | u(4))) s->abort();  // one whole record
            });
    });
    ApiClient client;
    client.setBaseUrl(QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1/").arg(server.serverPort())));
    // One request without a body and one with, each on a cleared buffer.
    for (auto call : {0, 1}) {
        hello.clear();
        const ApiException e = failure(call ? client.post(QStringLiteral("sync"), nlohmann::ordered_json::object())
                                            : client.get(QStringLiteral("me")));
        QCOMPARE(e.message(), QStringLiteral("network_error"));
        // Guards the two checks after it: an empty buffer would contain no h2 either and they
        // would pass without meaning.
        QVERIFY2(hello.startsWith('\x16'), "no TLS client hello arrived");  // handshake record
        // ALPN puts a length byte before each name, 2 for h2 and 8 for http/1.1, which makes 1 + 2
        // + 1 + 8 = 12 bytes. Both orders of the pair are looked for.
        QVERIFY(!hello.contains(QByteArray("\x02h2\x08http/1.1", 12)));
        QVERIFY(!hello.contains(QByteArray("\x08http/1.1\x02h2", 12)));
    }
}

// A 200 with a list, an empty body, a bare number or broken JSON comes back as an empty object, so
// a caller can look for keys without testing the type first.
void TestApiClient::nonObjectAnswersGiveEmptyMap() {
    FakeServer server;
    ApiClient client;
    client.setBaseUrl(server.base());
    for (const QByteArray& body : {QByteArray("[1,2]"), QByteArray(""), QByteArray("42"), QByteArray("{bad")}) {
        server.reply(200, body);
        const auto map = await(client.get(QStringLiteral("app/meta")));
        QVERIFY(map.is_object() && map.empty());
    }
    // A proper object still gets through, so the empty maps above are not what get() returns for
    // everything.
    server.reply(200, R"({"latest_version":"1.2.0"})");
    QVERIFY(await(client.get(QStringLiteral("app/meta")))["latest_version"] == "1.2.0");
}

// Sends six requests, then checks them by index. Each call is awaited before the next starts,
// which is what fixes the order in seen.
void TestApiClient::requestShapes() {
    FakeServer server;
    ApiClient client;
    client.setBaseUrl(server.base());
    // Called without a body, post() is expected to send no bytes at all rather than an empty
    // object.
    await(client.post(QStringLiteral("auth/logout")));
    await(client.post(QStringLiteral("sync"), nlohmann::ordered_json{{"changes", nlohmann::ordered_json::object()}}));
    // put() takes no path; the check on seen[2] shows that it goes to me.
    await(client.put(nlohmann::ordered_json{{"first_name", "سارا"}}));
    await(client.del(QStringLiteral("me"), nlohmann::ordered_json{{"password", "p"}}));
    await(client.del(QStringLiteral("attachments/u1")));
    FormData form;
    form.fields = {{QStringLiteral("uuid"), QStringLiteral("u1")}, {QStringLiteral("owner_uuid"), QStringLiteral("o1")}};
    // A quote would end the filename parameter early in the part header, so a"b.png is expected on
    // the wire as a_b.png.
    form.files = {{QStringLiteral("file"), QStringLiteral("a\"b.png"), QByteArray("PNGDATA"), QStringLiteral("image/png")}};
    await(client.upload(QStringLiteral("attachments"), form));
    QCOMPARE(server.seen.size(), 6);
    QCOMPARE(server.seen[0].method + ' ' + server.seen[0].path, QByteArray("POST /api/v1/auth/logout"));
    QVERIFY(server.seen[0].body.isEmpty());
    QCOMPARE(server.seen[1].contentType, QByteArray("application/json"));
    QCOMPARE(server.seen[1].body, QByteArray(R"({"changes":{}})"));
    QCOMPARE(server.seen[2].method + ' ' + server.seen[2].path, QByteArray("PUT /api/v1/me"));
    QCOMPARE(QString::fromUtf8(server.seen[2].body), QStringLiteral(R"({"first_name":"سارا"})"));
    QCOMPARE(server.seen[3].method + ' ' + server.seen[3].body, QByteArray(R"(DELETE {"password":"p"})"));
    QCOMPARE(server.seen[4].method + ' ' + server.seen[4].path, QByteArray("DELETE /api/v1/attachments/u1"));
    QVERIFY(server.seen[5].contentType.startsWith("multipart/form-data"));
    QVERIFY(server.seen[5].body.contains("name=\"owner_uuid\"\r\n\r\no1"));
    QVERIFY(server.seen[5].body.contains("name=\"file\"; filename=\"a_b.png\""));
    QVERIFY(server.seen[5].body.contains("PNGDATA"));
}

// One client sends without a token, with one, and without again while the setting changes in
// between. A client that kept a copy of the token would fail on the second or third request.
void TestApiClient::tokenReadAtSendTime() {
    FakeServer server;
    ApiClient client;
    client.setBaseUrl(server.base());
    await(client.get(QStringLiteral("me")));
    LocalStore::setSetting(QStringLiteral("token"), QStringLiteral("tok1"));
    await(client.get(QStringLiteral("me")));
    // Once the token is gone the header has to be absent, not sent with an empty value.
    LocalStore::setSetting(QStringLiteral("token"), std::nullopt);
    await(client.get(QStringLiteral("me")));
    QCOMPARE(server.seen[0].authorization, QByteArray());
    QCOMPARE(server.seen[1].authorization, QByteArray("Bearer tok1"));
    QCOMPARE(server.seen[2].authorization, QByteArray());
}

void TestApiClient::downloadBytes() {
    FakeServer server;
    ApiClient client;
    client.setBaseUrl(server.base());
    // The length has to be given: the content starts with a zero byte, where a plain C string
    // would end.
    server.reply(200, QByteArray("\x00\x01raw", 5), "application/octet-stream");
    QCOMPARE(await(client.downloadBytes(QStringLiteral("attachments/u1"))), QByteArray("\x00\x01raw", 5));
    // An empty file is a result, not an error.
    server.reply(200, QByteArray());
    QCOMPARE(await(client.downloadBytes(QStringLiteral("attachments/u1"))).size(), 0);
    // The server's own message does not reach the caller: download_failed replaces it, and the
    // exception carries the status but no data.
    server.reply(404, R"({"message":"not_found"})");
    try {
        await(client.downloadBytes(QStringLiteral("attachments/u2")));
        QFAIL("no error");
    } catch (const ApiException& e) {
        QCOMPARE(e.message(), QStringLiteral("download_failed"));
        QCOMPARE(e.statusCode(), std::optional<int>(404));
        QVERIFY(!e.data());
    }
}

// Takes one cache entry through its life: filled, served while fresh, replaced by force, served
// stale after a failure, passed over on a 401, and cleared.
void TestApiClient::getCached() {
    FakeClock clock(1'800'000'000'000);
    FakeServer server;
    ApiClient client;
    client.setBaseUrl(server.base());
    server.reply(200, R"({"used":1})");
    QVERIFY(await(client.getCached(QStringLiteral("attachments"), false, 60s))["used"] == 1);
    // The server would now say 2, so a result of 1 can only come from the cache.
    server.reply(200, R"({"used":2})");
    QVERIFY(await(client.getCached(QStringLiteral("attachments"), false, 60s))["used"] == 1);  // fresh: no request
    QCOMPARE(server.seen.size(), 1);
    QVERIFY(await(client.getCached(QStringLiteral("attachments"), true, 60s))["used"] == 2);  // forced
    QCOMPARE(server.seen.size(), 2);
    // An hour is far past the 60 s lifetime, so the server is asked again, and its 502 is covered
    // by the stored answer.
    clock.advance(3600 * 1000);
    server.reply(502, "<html>bad gateway</html>");
    QVERIFY(await(client.getCached(QStringLiteral("attachments"), false, 60s))["used"] == 2);  // stale beats nothing
    // A refused sign-in is not covered up: the 401 reaches the caller although a stored answer
    // exists.
    server.reply(401, R"({"message":"unauthenticated"})");
    QCOMPARE(failure(client.getCached(QStringLiteral("attachments"), true, 60s)).statusCode(), std::optional<int>(401));
    // With nothing stored there is no answer to fall back on, so the 500 comes through as an
    // exception.
    ApiCache::clearAll();
    server.reply(500, "x");
    QCOMPARE(failure(client.getCached(QStringLiteral("attachments"), false, 60s)).message(), QStringLiteral("network_error"));
}

// The lifetime includes its last millisecond: written at 1000000 with 5000 ms, the entry is good
// at 1005000 and expired at 1005001.
void TestApiClient::cacheTtlBoundary() {
    FakeClock clock(1'000'000);
    ApiCache::write(QStringLiteral("attachments"), nlohmann::ordered_json{{"x", 1}});
    // Compares the stored text byte for byte, so a change to the key prefix, the member names or
    // their order shows here.
    QCOMPARE(LocalStore::getSetting(QStringLiteral("api_cache_v1:attachments")).value_or(QString()),
             QStringLiteral(R"({"at":1000000,"data":{"x":1}})"));
    clock.advance(5000);
    QVERIFY(ApiCache::read(QStringLiteral("attachments"), 5000ms));
    clock.advance(1);
    QVERIFY(!ApiCache::read(QStringLiteral("attachments"), 5000ms));
    // readAny() takes no lifetime and still returns the entry that read() has just refused as
    // expired.
    QVERIFY(ApiCache::readAny(QStringLiteral("attachments")));
    // Text that does not parse counts as no entry instead of raising an error.
    LocalStore::setSetting(QStringLiteral("api_cache_v1:attachments"), QStringLiteral("{nope"));
    QVERIFY(!ApiCache::readAny(QStringLiteral("attachments")));
}

// The real peer: sign in, read the profile, sign out remotely; the old token is then refused.
void TestApiClient::againstReferenceServer() {
    ReferenceServer server;
    if (!server.isRunning()) QSKIP("reference server not built");
    QVERIFY(server.createUser(QStringLiteral("sara@example.com"), QStringLiteral("a-long-password")));
    ApiClient client;
    client.setBaseUrl(server.base());
    const ApiException wrong = failure(client.post(QStringLiteral("auth/login"),
        nlohmann::ordered_json{{"email", "sara@example.com"}, {"password", "nope-nope-nope"}}));
    QCOMPARE(wrong.message(), QStringLiteral("invalid_credentials"));
    const auto auth = await(client.post(QStringLiteral("auth/login"),
        nlohmann::ordered_json{{"email", "sara@example.com"}, {"password", "a-long-password"}}));
    QVERIFY(auth["token"].is_string());
    const UserProfile profile = UserProfile::fromMap(auth["user"]);
    QCOMPARE(profile.email, QStringLiteral("sara@example.com"));
    QCOMPARE(profile.firstName, QStringLiteral("سارا"));
    // Storing the token is what signs the client in, as it reads the setting when it sends.
    LocalStore::setSetting(QStringLiteral("token"), QString::fromStdString(auth["token"].get<std::string>()));
    QVERIFY(await(client.get(QStringLiteral("me")))["user"]["email"] == "sara@example.com");
    // The server ends the session while the setting still holds the token. The next request
    // therefore sends the old token, and the 401 shows that the server refuses it.
    await(client.post(QStringLiteral("auth/logout")));
    QCOMPARE(failure(client.get(QStringLiteral("me"))).statusCode(), std::optional<int>(401));
    // A token is a credential and must not appear in the server's log.
    QVERIFY(!server.log().contains(QString::fromStdString(auth["token"].get<std::string>())));
}

// HTTPS passes; plain HTTP passes for loopback, written as IPv4, IPv6 or localhost; FTP fails even
// on loopback.
void TestApiClient::allowedBases_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("https") << "https://api.zelvant.example/api/v1/" << true;
    QTest::newRow("loopback v4") << "http://127.0.0.1:8787/api/v1/" << true;
    QTest::newRow("loopback v6") << "http://[::1]:8787/api/v1/" << true;
    QTest::newRow("localhost") << "http://localhost/api/v1/" << true;
    QTest::newRow("plain http elsewhere") << "http://192.168.1.10/api/v1/" << false;
    // The host starts like the loopback address but is a name in another domain; comparing only
    // the start of the host would accept it.
    QTest::newRow("lookalike") << "http://127.0.0.1.example.com/api/v1/" << false;
    QTest::newRow("ftp") << "ftp://127.0.0.1/" << false;
}

void TestApiClient::allowedBases() {
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    QCOMPARE(ApiClient::isAllowedBase(QUrl(url)), allowed);
    ApiClient client;
    // The setter has to refuse by itself, so that a caller who did not ask isAllowedBase() first
    // is stopped as well.
    if (!allowed) QVERIFY_THROWS_EXCEPTION(ApiException, client.setBaseUrl(QUrl(url)));
}

// A redirect is followed only to an address the client may talk to: loopback to loopback goes on,
// plain HTTP elsewhere is refused before any request is made there.
void TestApiClient::redirectsOnlyToAllowedBases() {
    ScriptedPeer target;
    // The target has to be listening before the other peer is set up, because the Location header
    // carries its address.
    target.answer(200, R"({"ok":true})");
    ScriptedPeer redirecting;
    redirecting.answer(307, "{}");
    redirecting.extraHeaders = "Location: " + target.base().toString().toUtf8() + "me\r\n";
    ApiClient client;
    client.setBaseUrl(redirecting.base());
    QVERIFY(await(client.get(QStringLiteral("me"))) == nlohmann::ordered_json({{"ok", true}}));
    QCOMPARE(target.seen.size(), 1);

    redirecting.extraHeaders = "Location: http://zelvant.example/api/v1/me\r\n";
    const ApiException e = failure(client.get(QStringLiteral("me")));
    QCOMPARE(e.statusCode(), std::optional<int>(307));  // stopped at the redirect, not a failed lookup there
    // The rule is also asked directly: plain HTTP to a remote host is refused, the same host over
    // HTTPS is accepted, and so is localhost on another port.
    QVERIFY(!ApiClient::followRedirect(QUrl(QStringLiteral("http://zelvant.example/api/v1/"))));
    QVERIFY(ApiClient::followRedirect(QUrl(QStringLiteral("https://zelvant.example/api/v1/"))));
    QVERIFY(ApiClient::followRedirect(QUrl(QStringLiteral("http://localhost:8080/api/v1/"))));
}

// Starts a QCoreApplication, so no display is needed. The .moc include after it is required
// because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
