// Support tickets against the reference server: a ticket with two images, answered with the
// server's administrator command, read, closed and replied to again.
#include "api/api_client.h"
#include "api/api_exception.h"
#include "db/local_store.h"
#include "support_models.h"
#include "test_support.h"
#include "tickets_api.h"
#include "utils/localization.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// Encodes a 12 by 8 image in memory, giving the upload real PNG data and the test exact bytes to
// compare with the download.
QByteArray png(const QColor& color) {
    QImage image(12, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

// Each test builds its own server and client and signs in through signIn(), while init() and
// cleanup() give it a fresh local store. Requests go over HTTP to the running server, so the
// checks cover both ends.
class TestTicketsServer : public QObject {
    Q_OBJECT

private slots:
    void init() {
        Localization::instance().setLanguage(QStringLiteral("en"));
        store_ = std::make_unique<TempStore>();
    }
    void cleanup() {
        // The client behind this api is a local of the test body and is already destroyed here, so
        // the registered api must not outlive the test.
        setTicketsApi(nullptr);
        store_.reset();
    }

    void createAnswerReadClose();
    void serverRefusesWhatTheProgramRefuses();

private:
    // Returns false when the server is not running or the account cannot be created, and the
    // callers then skip. A refused login is not reported that way: it leaves as an exception from
    // await().
    bool signIn(ReferenceServer& server, ApiClient& client) {
        if (!server.isRunning()) return false;
        if (!server.createUser(QStringLiteral("mina@example.com"), QStringLiteral("a-long-password")))
            return false;
        client.setBaseUrl(server.base());
        const Json auth = await(client.post(
            QStringLiteral("auth/login"), Json{{"email", "mina@example.com"}, {"password", "a-long-password"}}));
        // The token is stored as a setting and not handed to the client, so the store from init()
        // must already exist.
        LocalStore::setSetting(QStringLiteral("token"), QString::fromStdString(auth["token"].get<std::string>()));
        return true;
    }
    // Requests of this kind the server has logged; a request made afterwards and seen in the
    // log marks that every earlier one is in it too.
    int logged(ReferenceServer& server, ApiClient& client, const QString& what) {
        const QString sentinel = QStringLiteral("GET /api/v1/app/meta ");
        // Counted before the request, so sentinel lines from earlier calls cannot end the wait:
        // with 2 in the log, it waits for a third.
        const int before = int(server.log().count(sentinel));
        await(client.get(QStringLiteral("app/meta")));
        if (!QTest::qWaitFor([&] { return server.log().count(sentinel) > before; }))
            throw std::runtime_error("server log incomplete");
        return int(server.log().count(what));
    }

    std::unique_ptr<TempStore> store_;
};

void TestTicketsServer::createAnswerReadClose() {
    ReferenceServer server;
    ApiClient client;
    if (!signIn(server, client)) QSKIP("reference server not built");
    auto api = std::make_shared<TicketsApi>(client);
    setTicketsApi(api);

    const QByteArray red = png(Qt::red), blue = png(Qt::blue);
    // The upper-case extension must be accepted, and the name must come back below exactly as
    // sent.
    const TicketInfo created = await(api->create(
        QStringLiteral("پشتیبان‌گیری کار نمی‌کند"), QStringLiteral("technical"), QStringLiteral("high"),
        QStringLiteral("Since yesterday the sync stops."),
        {{QStringLiteral("first.PNG"), red}, {QStringLiteral("second.png"), blue}}));
    QVERIFY(created.id > 0);
    QCOMPARE(created.status, QStringLiteral("open"));
    QCOMPARE(created.priority, QStringLiteral("high"));
    QVERIFY(created.lastMessageAt);

    // Support answers through the server's own command, so the client learns of it only by asking
    // for the list again.
    QVERIFY(server.admin({QStringLiteral("reply"), QStringLiteral("--ticket"), QString::number(created.id),
                          QStringLiteral("--body"), QStringLiteral("Please update to the latest version.")}));
    QList<TicketInfo> list = await(api->list());
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].status, QStringLiteral("answered"));
    QCOMPARE(list[0].unread, 1);

    // Reading the thread: two messages, the images as sent, support's reply read.
    TicketThreadModel thread;
    thread.setTicketId(int(created.id));
    await(thread.loadNow());
    QVERIFY(thread.loaded());
    QCOMPARE(thread.rowCount(), 2);
    QVERIFY(!thread.index(0).data(TicketThreadModel::FromAdminRole).toBool());
    QVERIFY(thread.index(1).data(TicketThreadModel::FromAdminRole).toBool());
    const QVariantList attachments = thread.index(0).data(TicketThreadModel::AttachmentsRole).toList();
    QCOMPARE(attachments.size(), 2);
    QCOMPARE(attachments[0].toMap().value("name").toString(), QStringLiteral("first.PNG"));
    // Nothing marks the ticket as read explicitly; loading the thread is enough to bring unread
    // from 1 to 0.
    QCOMPARE(await(api->list()).value(0).unread, 0);

    const int firstId = attachments[0].toMap().value("id").toInt();
    // This direct download is logged too, which is why the baseline below is taken after it.
    QCOMPARE(await(api->attachmentBytes(firstId)), red);
    // The closing space ends the path, so a search for attachment 1 does not also count attachment
    // 12.
    const QString fetch = QStringLiteral("GET /api/v1/tickets/attachments/%1 ").arg(firstId);
    const int before = logged(server, client, fetch);
    await(thread.openNow(nullptr, firstId, QStringLiteral("first.PNG")));
    await(thread.openNow(nullptr, firstId, QStringLiteral("first.PNG")));
    // Two opens may add only one request: the second has to use what the first one fetched.
    QCOMPARE(logged(server, client, fetch), before + 1);

    // Closed, then a reply opens it again.
    await(thread.closeNow(nullptr));
    QVERIFY(thread.closed());
    QCOMPARE(await(api->list()).value(0).status, QStringLiteral("closed"));
    thread.images()->add({QStringLiteral("third.jpg"), png(Qt::green)});
    // The spaces around the text are there to be trimmed. Sending also takes the waiting image
    // along and empties the list of images, as the checks below show.
    await(thread.sendNow(nullptr, QStringLiteral("  It happened again.  ")));
    QVERIFY(!thread.closed());
    QCOMPARE(thread.rowCount(), 3);
    QCOMPARE(thread.index(2).data(TicketThreadModel::BodyRole).toString(), QStringLiteral("It happened again."));
    QCOMPARE(thread.index(2).data(TicketThreadModel::AttachmentsRole).toList().size(), 1);
    QCOMPARE(thread.images()->count(), 0);
    // A reply from the user puts the ticket back to open, not to the answered state it had before
    // closing.
    QCOMPARE(await(api->list()).value(0).status, QStringLiteral("open"));
}

// The server holds the same image rule as the program: a PDF sent anyway is refused and no
// ticket is left behind.
void TestTicketsServer::serverRefusesWhatTheProgramRefuses() {
    ReferenceServer server;
    ApiClient client;
    if (!signIn(server, client)) QSKIP("reference server not built");
    auto api = std::make_shared<TicketsApi>(client);
    try {
        // Calls the api directly instead of going through the thread model, so the refusal tested
        // is the server's.
        await(api->create(QStringLiteral("s"), QStringLiteral("other"), QStringLiteral("low"), QStringLiteral("b"),
                          {{QStringLiteral("scan.pdf"), QByteArray("%PDF-1.4")}}));
        // Reached only if create() returned normally; QFAIL also leaves the test function.
        QFAIL("the server took a PDF");
    } catch (const ApiException& e) {
        // An exception without a status counts as 0, so a failure that never got a server answer
        // does not pass as a refusal.
        QCOMPARE(e.statusCode().value_or(0), 422);
    }
    // The account is new on this server, so a single entry here could only come from the refused
    // request.
    QCOMPARE(await(api->list()).size(), 0);
}

QTEST_MAIN(TestTicketsServer)
#include "tst_tickets_server.moc"
