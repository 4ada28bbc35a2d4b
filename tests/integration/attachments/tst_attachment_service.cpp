/*
 * Tests AttachmentService and StorageInfoState along the way a file takes: chosen, checked,
 * uploaded, kept in memory, downloaded again and saved. The other end is either a ScriptedPeer,
 * for exact answers, dropped connections and held requests, or the ReferenceServer, which applies
 * its own content and storage rules. Tests on the reference server go through signIn() first and
 * are skipped when it returns false. That no request was made is shown by the length of peer.seen
 * or by the server's log, read through downloadsOf(). The file dialogs are a global replaced
 * through setFileDialogs(), so cleanup() has to put them back.
 */
#include "api/api_cache.h"
#include "api/api_client.h"
#include "attachments/attachment_service.h"
#include "scripted_peer.h"
#include "test_support.h"
#include "utils/file_dialogs.h"

#include <QRegularExpression>
#include <QSet>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using Json = nlohmann::ordered_json;
// Lets QVariant carry the enum, which the error column of uploadErrors needs.
Q_DECLARE_METATYPE(AttachmentError)

namespace {

// 64 bits wide, so products such as 16 * kMiB are computed in 64 bits too.
constexpr qint64 kMiB = 1024 * 1024;

// Makes content that depends on seed and position: 'a' gives a, b, c and so on, starting over at
// byte 61. Files with different seeds differ, and since 61 does not divide any power of two,
// swapped blocks of 4096 bytes would show as well. The loop writes every byte, so the array may
// start uninitialized.
QByteArray filled(qint64 size, char seed) {
    QByteArray b(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i) b[i] = char(seed + i % 61);
    return b;
}

// A chosen file that counts how often it was examined and read.
struct CountingFile {
    int sizeAsked = 0;
    int reads = 0;
    // statedSize and content are independent, so a test can announce 100 bytes and deliver 10 MiB.
    // The lambdas keep this, so the CountingFile has to outlive the files it makes. The counters
    // add up over all files made from one object.
    AttachmentFile make(const QString& name, qint64 statedSize, QByteArray content) {
        return AttachmentFile(
            name,
            [this, statedSize] {
                ++sizeAsked;
                return statedSize;
            },
            [this, content] {
                ++reads;
                return content;
            });
    }
};

// Gives a picker that yields this file, or nullopt as when the user cancels. The coroutine reads
// file out of the lambda object, so the Pick has to live until its task is done.
AttachmentService::Pick picking(std::optional<AttachmentFile> file) {
    return [file]() -> QCoro::Task<std::optional<AttachmentFile>> { co_return file; };
}

// Takes a callable, not a task, so that the whole call runs inside the try. A call that succeeds
// ends in the runtime_error, and other exception types go through unchanged.
AttachmentError failureOf(auto&& call) {
    try {
        call();
    } catch (const AttachmentException& e) {
        return e.error();
    }
    throw std::runtime_error("no AttachmentException");
}

using Request = PeerRequest;
using Peer = ScriptedPeer;

// Answers in place of the user: a path left unset means cancelled, and fail makes both choosers
// throw. As they are coroutines, the exception is kept in the task and comes out when it is
// awaited.
class FakeDialogs : public FileDialogs {
public:
    std::optional<QString> openPath;
    std::optional<QString> savePath;
    bool fail = false;
    QString suggested;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override {
        if (fail) throw FileDialogError(QStringLiteral("broken"));
        co_return std::optional<QString>(openPath);  // a copy: co_return moves from lvalues
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override {
        // Noted before the failure check, so the proposed name is known even if the dialog then
        // fails.
        suggested = suggestedName;
        if (fail) throw FileDialogError(QStringLiteral("broken"));
        co_return std::optional<QString>(savePath);
    }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString&) override {}
};

// Serves as owner for the uploads in these tests. The reference server accepts it although no test
// creates a record with this id first.
const QString kOwner = QStringLiteral("6f1c1f6e-3c4b-4e8a-9c55-0a1b2c3d4e5f");

}  // namespace

class TestAttachmentService : public QObject {
    Q_OBJECT

private slots:
    void init() { store_ = std::make_unique<TempStore>(); }
    // Takes the fake dialogs out after every test, whether it passed or not, so the next one does
    // not inherit them.
    void cleanup() {
        setFileDialogs(nullptr);
        store_.reset();
    }
    void humanSize_data();
    void humanSize();
    void tooLargeRefusedBeforeReading();
    void checkedAgainAfterReading();
    void choosingFailures_data();
    void choosingFailures();
    void uploadSendsFields();
    void uploadErrors_data();
    void uploadErrors();
    void refusedByReferenceServer();
    void downloadsAndCache();
    void seventeenFilesEvictTheFirst();
    void atMostTwoDownloads();
    void downloadFailuresFreeTheSlot();
    void usageAndForce();
    void deleteRemovesFile();
    void pickAndSaveThroughDialogs();
    void storageInfoState();

private:
    // Signs a new account in on the reference server; false when it is not built.
    bool signIn(ReferenceServer& server, ApiClient& client);
    int downloadsOf(ReferenceServer& server, ApiClient& client, const QString& uuid);

    std::unique_ptr<TempStore> store_;
};

// Also returns false when the account cannot be created. The order matters: the base address has
// to be set before the login request, and the token can be stored only after it, which signs in
// the later requests.
bool TestAttachmentService::signIn(ReferenceServer& server, ApiClient& client) {
    if (!server.isRunning()) return false;
    if (!server.createUser(QStringLiteral("nima@example.com"), QStringLiteral("a-long-password")))
        return false;
    client.setBaseUrl(server.base());
    const Json auth =
        await(client.post(QStringLiteral("auth/login"),
                          Json{{"email", "nima@example.com"}, {"password", "a-long-password"}}));
    LocalStore::setSetting(QStringLiteral("token"),
                           QString::fromStdString(auth["token"].get<std::string>()));
    return true;
}

// Downloads of one attachment the server has logged. A request made afterwards and seen in the
// log marks that every earlier request is in it too.
int TestAttachmentService::downloadsOf(ReferenceServer& server, ApiClient& client,
                                       const QString& uuid) {
    // Reads the log anew on each call, so the wait below sees lines as they arrive.
    const auto countOf = [&](const QString& what) { return int(server.log().count(what)); };
    // The space at the end closes the path, so a longer path that starts the same is not counted.
    // The search text for the attachment is closed the same way.
    const QString sentinel = QStringLiteral("GET /api/v1/app/meta ");
    const int before = countOf(sentinel);
    await(client.get(QStringLiteral("app/meta")));
    // The answer can reach the client before the line reaches the log. This runs the event loop
    // until the marker shows up, and gives up with an exception instead of returning a count that
    // may be too low.
    if (!QTest::qWaitFor([&] { return countOf(sentinel) > before; }))
        throw std::runtime_error("server log incomplete");
    return countOf(QStringLiteral("GET /api/v1/attachments/%1 ").arg(uuid));
}

// Bytes are shown as they are up to 1023, then whole KB, then MB with one decimal. 1536 / 1024 is
// 1.5 and becomes 2 KB.
void TestAttachmentService::humanSize_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 B";
    QTest::newRow("1023") << qint64(1023) << "1023 B";
    QTest::newRow("1024") << qint64(1024) << "1 KB";
    QTest::newRow("1536 rounds up") << qint64(1536) << "2 KB";
    // 1048575 / 1024 is just under 1024 and rounds up to it. The unit depends on the unrounded
    // size, so the text stays in KB and does not turn into 1.0 MB.
    QTest::newRow("last KB") << qint64(1048575) << "1024 KB";
    QTest::newRow("1 MB") << qint64(1048576) << "1.0 MB";
    QTest::newRow("1.5 MB") << qint64(1572864) << "1.5 MB";
}

void TestAttachmentService::humanSize() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(AttachmentService::humanSize(bytes), text);
}

// The stated size alone, 12 MiB against a limit of 10 MiB, has to stop the upload. The content is
// left empty because nobody may ask for it.
void TestAttachmentService::tooLargeRefusedBeforeReading() {
    ReferenceServer server;
    ApiClient client;
    if (!signIn(server, client)) QSKIP("reference server not built");
    AttachmentService service(client);
    CountingFile file;
    bool readingShown = false;
    const AttachmentError error = failureOf([&] {
        await(service.pickAndUpload([&] { readingShown = true; }, kOwner,
                                    picking(file.make(QStringLiteral("film.mp4"), 12 * kMiB, {}))));
    });
    QCOMPARE(error, AttachmentError::tooLarge);
    QCOMPARE(file.sizeAsked, 1);
    QCOMPARE(file.reads, 0);
    // The callback announces reading, so it must not run for a file that is refused before that.
    QVERIFY(!readingShown);
    // No attachment has an empty id. What counts here is that downloadsOf() waits until the log
    // has caught up; without that, a missing POST line would prove nothing.
    QCOMPARE(downloadsOf(server, client, QString()), 0);
    QVERIFY(!server.log().contains(QStringLiteral("POST /api/v1/attachments")));
}

void TestAttachmentService::checkedAgainAfterReading() {
    // The file grew between the size check and the read.
    Peer peer;
    ApiClient client;
    client.setBaseUrl(peer.base());
    AttachmentService service(client);
    CountingFile file;
    bool readingShown = false;
    // The stated 100 bytes pass the first check, while the content is one byte over 10 MiB. The
    // second check sits between the read and the request: the callback ran and the file was read
    // once, but the peer saw nothing.
    const AttachmentError error = failureOf([&] {
        await(service.pickAndUpload(
            [&] { readingShown = true; }, kOwner,
            picking(file.make(QStringLiteral("a.log"), 100, QByteArray(10 * kMiB + 1, 'x')))));
    });
    QCOMPARE(error, AttachmentError::tooLarge);
    QVERIFY(readingShown);
    QCOMPARE(file.reads, 1);
    QVERIFY(peer.seen.isEmpty());

    // Exactly the limit is accepted and goes out.
    peer.answer(
        201,
        R"({"attachment":{"uuid":"11111111-2222-4333-8444-555555555555","name":"a.log","mime":"text/plain","size":10485760}})");
    // The announced size is still 100, and 10 * 1048576 = 10485760 bytes are delivered. The empty
    // callback also shows that a caller need not pass one.
    const auto uploaded = await(service.pickAndUpload(
        {}, kOwner, picking(file.make(QStringLiteral("a.log"), 100, QByteArray(10 * kMiB, 'x')))));
    QVERIFY(uploaded);
    QCOMPARE(peer.seen.size(), 1);
}

void TestAttachmentService::choosingFailures_data() {
    QTest::addColumn<int>("failAt");  // 0 the picker, 1 the size, 2 the read
    QTest::newRow("picker throws") << 0;
    QTest::newRow("size unknown") << 1;
    QTest::newRow("read fails") << 2;
}

// Whichever of the three steps throws, the caller gets pickFailed and no request goes out. The
// exceptions are plain runtime_errors, so the service has to translate foreign exception types and
// not just its own.
void TestAttachmentService::choosingFailures() {
    QFETCH(int, failAt);
    Peer peer;
    ApiClient client;
    client.setBaseUrl(peer.base());
    AttachmentService service(client);
    AttachmentFile file(
        QStringLiteral("x.txt"),
        [failAt]() -> qint64 {
            if (failAt == 1) throw std::runtime_error("gone");
            return 3;
        },
        [failAt]() -> QByteArray {
            if (failAt == 2) throw std::runtime_error("io");
            return "abc";
        });
    // With failAt 0 this throws and file is not used. With 1 or 2 the picker succeeds and one of
    // the two lambdas above throws later, when the service asks for the size or the bytes.
    AttachmentService::Pick pick = [failAt, file]() -> QCoro::Task<std::optional<AttachmentFile>> {
        if (failAt == 0) throw std::runtime_error("dialog");
        co_return file;
    };
    QCOMPARE(failureOf([&] { await(service.pickAndUpload({}, kOwner, pick)); }),
             AttachmentError::pickFailed);
    QVERIFY(peer.seen.isEmpty());

    // Nothing chosen: nothing happens.
    QVERIFY(!await(service.pickAndUpload({}, kOwner, picking(std::nullopt))));
    QVERIFY(peer.seen.isEmpty());
}

// Follows one successful upload: the form on the wire, the descriptor read from the answer, and
// what the service does with its caches afterwards.
void TestAttachmentService::uploadSendsFields() {
    Peer peer;
    peer.answer(
        201,
        R"({"attachment":{"uuid":"11111111-2222-4333-8444-555555555555","name":"قرارداد.pdf","mime":"application/pdf","size":5}})");
    ApiClient client;
    client.setBaseUrl(peer.base());
    AttachmentService service(client);
    // Puts a storage report into the cache, so that there is something for the upload to drop.
    ApiCache::write(QStringLiteral("attachments"), Json{{"used", 1}});
    CountingFile file;
    const auto uploaded = await(service.pickAndUpload(
        {}, kOwner, picking(file.make(QStringLiteral("قرارداد.pdf"), 5, "%PDF-"))));
    QVERIFY(uploaded);
    // The id comes from the server's answer and not from the form, where the service had sent one
    // of its own making.
    QCOMPARE(uploaded->uuid, QStringLiteral("11111111-2222-4333-8444-555555555555"));
    QCOMPARE(uploaded->mime, QStringLiteral("application/pdf"));
    QCOMPARE(uploaded->size, 5);
    QCOMPARE(file.reads, 1);
    QCOMPARE(peer.seen.size(), 1);
    const Request& r = peer.seen.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/api/v1/attachments"));
    const QString body = QString::fromUtf8(r.body);
    // The service makes up this id, so only its shape can be checked: a version 4 UUID, whose
    // third group starts with 4 and whose fourth starts with 8, 9, a or b.
    const QRegularExpression uuidField(
        QStringLiteral("name=\"uuid\"\r\n\r\n([0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{"
                       "3}-[0-9a-f]{12})\r\n"));
    QVERIFY2(uuidField.match(body).hasMatch(), qPrintable(body.left(600)));
    QVERIFY(body.contains(QStringLiteral("name=\"owner_uuid\"\r\n\r\n%1\r\n").arg(kOwner)));
    QVERIFY(body.contains(QStringLiteral("name=\"file\"; filename=\"قرارداد.pdf\"")));
    // The blank line before and the line break after frame the content, so added or missing bytes
    // would show.
    QVERIFY(body.contains(QStringLiteral("\r\n\r\n%PDF-\r\n")));
    // The new file is served from memory and the storage report is asked again.
    QVERIFY(service.isCached(uploaded->uuid));
    // The report from before the upload no longer has the right total.
    QVERIFY(!ApiCache::readAny(QStringLiteral("attachments")));
    QCOMPARE(await(service.bytes(*uploaded)), QByteArray("%PDF-"));
    // Still one request, the upload itself: bytes() was answered from memory.
    QCOMPARE(peer.seen.size(), 1);
}

// A row with drop set has no answer at all, so its status and body are not used. For a 422 the
// error depends on the message, and for validation_failed on the field that is named.
void TestAttachmentService::uploadErrors_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("drop");
    QTest::addColumn<AttachmentError>("error");
    QTest::newRow("storage full") << 422 << QByteArray(R"({"message":"storage_limit"})") << false
                                  << AttachmentError::storageFull;
    QTest::newRow("blocked type") << 422 << QByteArray(R"({"message":"file_type_not_allowed"})")
                                  << false << AttachmentError::blockedType;
    // A complaint about the file field is taken as too large. The next row has the same status and
    // message but names another field, and ends as network.
    QTest::newRow("validation on file")
        << 422 << QByteArray(R"({"message":"validation_failed","errors":{"file":["too big"]}})")
        << false << AttachmentError::tooLarge;
    QTest::newRow("validation elsewhere")
        << 422 << QByteArray(R"({"message":"validation_failed","errors":{"uuid":["bad"]}})")
        << false << AttachmentError::network;
    QTest::newRow("503 json") << 503 << QByteArray(R"({"message":"maintenance"})") << false
                              << AttachmentError::serverUnavailable;
    // The same result as with a JSON body, so the status decides here and not the text.
    QTest::newRow("503 html") << 503 << QByteArray("<html>down</html>") << false
                              << AttachmentError::serverUnavailable;
    QTest::newRow("404") << 404 << QByteArray(R"({"message":"not_found"})") << false
                         << AttachmentError::serverUnavailable;
    QTest::newRow("401") << 401 << QByteArray(R"({"message":"unauthenticated"})") << false
                         << AttachmentError::network;
    QTest::newRow("lost connection") << 0 << QByteArray() << true << AttachmentError::network;
    // A 201 is not enough by itself; without a descriptor there is no id to reach the file by
    // later.
    QTest::newRow("answer without descriptor")
        << 201 << QByteArray(R"({"ok":true})") << false << AttachmentError::serverUnavailable;
    // The id becomes part of a request path on download, where ../me would lead out of
    // attachments/. The answer is refused as a whole.
    QTest::newRow("descriptor with a path for uuid")
        << 201 << QByteArray(R"({"attachment":{"uuid":"../me","name":"a"}})") << false
        << AttachmentError::serverUnavailable;
}

void TestAttachmentService::uploadErrors() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, drop);
    QFETCH(AttachmentError, error);
    Peer peer;
    if (drop)
        peer.mode = Peer::Mode::drop;
    else
        peer.answer(status, body);
    ApiClient client;
    client.setBaseUrl(peer.base());
    AttachmentService service(client);
    CountingFile file;
    QCOMPARE(failureOf([&] {
                 await(service.pickAndUpload(
                     {}, kOwner, picking(file.make(QStringLiteral("a.txt"), 3, "abc"))));
             }),
             error);
    // The file had been read by then, but bytes may enter the cache only after the server has
    // taken them.
    QCOMPARE(service.cachedBytes(), 0);
}

void TestAttachmentService::refusedByReferenceServer() {
    ReferenceServer server;
    ApiClient client;
    if (!signIn(server, client)) QSKIP("reference server not built");
    AttachmentService service(client);
    CountingFile file;
    // A Windows program is refused by its content whatever its name.
    QByteArray program = "MZ" + QByteArray(200, '\0');
    // Windows programs begin with the letters MZ; the name photo.jpg does not help.
    QCOMPARE(failureOf([&] {
                 await(service.pickAndUpload(
                     {}, kOwner,
                     picking(file.make(QStringLiteral("photo.jpg"), program.size(), program))));
             }),
             AttachmentError::blockedType);
    // With room for 1000 bytes, 2000 are refused and 900 fit. The last upload also shows that
    // refused files take up no space: the 202 bytes of the program and the 900 together would
    // already be too many.
    QVERIFY(server.admin({QStringLiteral("storage-limit"), QStringLiteral("--email"),
                          QStringLiteral("nima@example.com"), QStringLiteral("--bytes"),
                          QStringLiteral("1000")}));
    QCOMPARE(failureOf([&] {
                 await(service.pickAndUpload(
                     {}, kOwner,
                     picking(file.make(QStringLiteral("a.txt"), 2000, QByteArray(2000, 'a')))));
             }),
             AttachmentError::storageFull);
    const auto fits = await(service.pickAndUpload(
        {}, kOwner, picking(file.make(QStringLiteral("a.txt"), 900, QByteArray(900, 'a')))));
    QVERIFY(fits);
    QCOMPARE(fits->size, 900);
    QCOMPARE(fits->name, QStringLiteral("a.txt"));
}

// The two files lie on either side of the largest size that the memory cache keeps: 3 MiB is too
// big for it, 1 MiB is not.
void TestAttachmentService::downloadsAndCache() {
    ReferenceServer server;
    ApiClient client;
    if (!signIn(server, client)) QSKIP("reference server not built");
    AttachmentService service(client);
    CountingFile file;
    const QByteArray big = filled(3 * kMiB, 'a'), small = filled(kMiB, 'b');
    const auto bigA = await(service.pickAndUpload(
        {}, kOwner, picking(file.make(QStringLiteral("big.bin"), big.size(), big))));
    const auto smallA = await(service.pickAndUpload(
        {}, kOwner, picking(file.make(QStringLiteral("small.bin"), small.size(), small))));
    QVERIFY(bigA && smallA);
    // An upload fills the cache itself, as uploadSendsFields shows, but a file that is too big is
    // left out there as well.
    QVERIFY(!service.isCached(bigA->uuid));
    QVERIFY(service.isCached(smallA->uuid));
    service.clearCache();  // as after a restart

    // Each file is asked for twice. The big one is fetched both times and the small one once,
    // which gives the counts 2 and 1 in the log.
    QCOMPARE(await(service.bytes(*bigA)), big);
    QCOMPARE(await(service.bytes(*bigA)), big);
    QCOMPARE(await(service.bytes(*smallA)), small);
    QCOMPARE(await(service.bytes(*smallA)), small);
    QCOMPARE(downloadsOf(server, client, bigA->uuid), 2);
    QCOMPARE(downloadsOf(server, client, smallA->uuid), 1);
    QCOMPARE(service.cachedBytes(), small.size());
}

// Seventeen files of 1 MiB meet a cache of 16 MiB: the sixteenth fills it to the last byte and the
// seventeenth pushes out the first.
void TestAttachmentService::seventeenFilesEvictTheFirst() {
    ReferenceServer server;
    ApiClient client;
    if (!signIn(server, client)) QSKIP("reference server not built");
    AttachmentService service(client);
    CountingFile file;
    QList<TaskAttachment> uploaded;
    for (int i = 0; i < 17; ++i) {
        // The seeds run from 'A' to 'Q', so the files differ and a mix-up between cache entries
        // would be noticed.
        const QByteArray bytes = filled(kMiB, char('A' + i));
        const auto a = await(service.pickAndUpload(
            {}, kOwner, picking(file.make(QStringLiteral("f%1.bin").arg(i), kMiB, bytes))));
        QVERIFY(a);
        uploaded << *a;
        if (i == 15) QCOMPARE(service.cachedBytes(), 16 * kMiB);  // exactly full still fits
    }
    QVERIFY(!service.isCached(uploaded.first().uuid));
    for (int i = 1; i < 17; ++i) QVERIFY(service.isCached(uploaded[i].uuid));
    QCOMPARE(service.cachedBytes(), 16 * kMiB);

    // No longer in memory, so it takes one download, and that puts it back into a cache that is
    // already full.
    QCOMPARE(await(service.bytes(uploaded.first())), filled(kMiB, 'A'));
    QCOMPARE(downloadsOf(server, client, uploaded.first().uuid), 1);
    // Bringing the first back pushed out the now oldest, the second.
    QVERIFY(!service.isCached(uploaded[1].uuid));
    QVERIFY(service.isCached(uploaded.first().uuid));
    // The newest file is still there: the bytes are right and the server has logged no download
    // for it.
    QCOMPARE(await(service.bytes(uploaded[16])), filled(kMiB, char('A' + 16)));
    QCOMPARE(downloadsOf(server, client, uploaded[16].uuid), 0);
}

// Starts five downloads at once and checks that two at most are under way. After each answer the
// next one in line has to start.
void TestAttachmentService::atMostTwoDownloads() {
    Peer peer;
    // Requests stay unanswered until releaseOne(), so the number held is the number of downloads
    // in flight.
    peer.mode = Peer::Mode::hold;
    ApiClient client;
    client.setBaseUrl(peer.base());
    AttachmentService service(client);
    QList<TaskAttachment> files;
    for (int i = 0; i < 5; ++i)
        files << TaskAttachment{QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(i),
                                QStringLiteral("f"),
                                {},
                                10};

    // Five tiles opened at once.
    QList<std::optional<QByteArray>> results(5);
    // A std::vector, because a QCoro task can be moved but not copied.
    std::vector<QCoro::Task<void>> tasks;
    // The lambda captures nothing and gets all it needs as parameters, which live in the
    // coroutine. The lambda object is a temporary, so captures would be gone once bytes()
    // suspends.
    for (int i = 0; i < 5; ++i)
        tasks.push_back([](AttachmentService& s, TaskAttachment a,
                           std::optional<QByteArray>& out) -> QCoro::Task<void> {
            out = co_await s.bytes(a);
        }(service, files[i], results[i]));

    QStringList order;
    for (int answered = 0; answered < 5; ++answered) {
        // Two are in flight as long as two are left: 2, 2, 2, 2 and then 1. The peer has then seen
        // 2, 3, 4, 5 and 5 requests in all.
        const int expected = std::min(2, 5 - answered);
        QVERIFY(QTest::qWaitFor([&] { return peer.heldCount() == expected; }));
        QTest::qWait(150);  // room for a third request to arrive if the gate leaked
        QCOMPARE(peer.heldCount(), expected);
        QCOMPARE(peer.seen.size(), answered + expected);
        // seen keeps the answered requests too, so the entry at answered is the oldest one still
        // open. Its id goes into the answer, and the comparison at the end shows that every caller
        // got its own file.
        order << QString::fromLatin1(peer.seen[answered].path.split('/').last());
        peer.releaseOne("bytes of " + peer.seen[answered].path.split('/').last());
    }
    // The last answer is still on its way when the loop ends, so wait until all five results are
    // there.
    QVERIFY(QTest::qWaitFor([&] {
        return std::all_of(results.begin(), results.end(),
                           [](const auto& r) { return r.has_value(); });
    }));
    // First come, first served. The first two leave together on two connections, so which one
    // the server sees first is the network's choice (under Wine it often differs); every later
    // one leaves alone, when an answer frees its slot.
    QCOMPARE(QSet<QString>({order[0], order[1]}), QSet<QString>({files[0].uuid, files[1].uuid}));
    for (int i = 0; i < 5; ++i) {
        if (i >= 2) QCOMPARE(order[i], files[i].uuid);
        QCOMPARE(*results[i], "bytes of " + files[i].uuid.toLatin1());
    }
}

// Every failure has to give its download slot back. There are two slots, so if a 404 kept one, the
// third of the three calls in a row would already hang.
void TestAttachmentService::downloadFailuresFreeTheSlot() {
    Peer peer;
    peer.answer(404, R"({"message":"not_found"})");
    ApiClient client;
    client.setBaseUrl(peer.base());
    AttachmentService service(client);
    const TaskAttachment missing{
        QStringLiteral("00000000-0000-4000-8000-000000000001"), QStringLiteral("f"), {}, 1};
    // Gone from the server is not the same as offline: the caller may go on with other files.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(failureOf([&] { await(service.bytes(missing)); }), AttachmentError::missing);
    peer.answer(410, R"({"message":"gone"})");
    QCOMPARE(failureOf([&] { await(service.bytes(missing)); }), AttachmentError::missing);
    peer.answer(500, R"({"message":"error"})");
    // A server error or a lost connection says nothing about the file, so both are network, while
    // 404 and 410 mean missing.
    QCOMPARE(failureOf([&] { await(service.bytes(missing)); }), AttachmentError::network);
    peer.mode = Peer::Mode::drop;
    QCOMPARE(failureOf([&] { await(service.bytes(missing)); }), AttachmentError::network);
    peer.answer(200, "ok", "application/octet-stream");
    QCOMPARE(await(service.bytes(missing)),
             QByteArray("ok"));  // would wait forever if a slot leaked
    // The damaged descriptors below must leave this number as it is.
    const int requests = int(peer.seen.size());

    // A descriptor from a damaged record never becomes a request path.
    for (const QString& bad : {QStringLiteral("../me"), QString(),
                               QStringLiteral("00000000-0000-4000-8000-00000000000?")}) {
        // An id that climbs out of the path, an empty one, and one of the right length whose last
        // character would start a query string.
        const TaskAttachment damaged{bad, QStringLiteral("f"), {}, 1};
        QCOMPARE(failureOf([&] { await(service.bytes(damaged)); }), AttachmentError::missing);
        // Deleting by such an id ends quietly: no exception, and no request either.
        await(service.del(damaged));
    }
    QCOMPARE(peer.seen.size(), requests);
}

void TestAttachmentService::usageAndForce() {
    ReferenceServer server;
    ApiClient client;
    if (!signIn(server, client)) QSKIP("reference server not built");
    AttachmentService service(client);
    // Asks the server and leaves the report in the cache, which the next steps depend on.
    StorageInfo info = await(service.usage());
    QCOMPARE(info.used, 0);
    QVERIFY(info.limit && *info.limit > 0);
    QCOMPARE(info.maxFileBytes, 10 * kMiB);
    QCOMPARE(info.ratio(), 0.0);

    // An upload made elsewhere is not seen while the cached report is fresh …
    FormData form;
    form.fields = {{QStringLiteral("uuid"), QStringLiteral("00000000-0000-4000-8000-000000000009")},
                   {QStringLiteral("owner_uuid"), kOwner}};
    form.files = {{QStringLiteral("file"), QStringLiteral("n.txt"), QByteArray(4096, 'n')}};
    // Goes through the client directly. An upload through the service would drop the cached
    // report, and the stale answer could not be shown.
    await(client.upload(QStringLiteral("attachments"), form));
    QCOMPARE(await(service.usage()).used, 0);
    // … until the next report is forced, once.
    service.forceNextUsage();
    QCOMPARE(await(service.usage()).used, 4096);
    QVERIFY(server.admin({QStringLiteral("storage-limit"), QStringLiteral("--email"),
                          QStringLiteral("nima@example.com"), QStringLiteral("--bytes"),
                          QStringLiteral("unlimited")}));
    QCOMPARE(await(service.usage()).unlimited, false);  // still the cached answer
    // The earlier force was used up by one report, so it has to be asked for again.
    service.forceNextUsage();
    info = await(service.usage());
    QVERIFY(info.unlimited);
    // Unlimited storage has no limit value. ratio() then has to give 0 although 4096 bytes are in
    // use, since there is nothing to divide by.
    QVERIFY(!info.limit);
    QCOMPARE(info.ratio(), 0.0);

    // Without a connection and without any cached answer: network.
    ApiCache::clearAll();
    // A second client on a port where no server is expected; the first stays signed in and is not
    // used again. The cache was emptied before, because a stored report would hide the failure.
    ApiClient offline;
    offline.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:1/api/v1/")));
    AttachmentService offlineService(offline);
    QCOMPARE(failureOf([&] { await(offlineService.usage()); }), AttachmentError::network);
}

// Deleting has to clear three places: the file on the server, its bytes in memory and the cached
// storage report.
void TestAttachmentService::deleteRemovesFile() {
    ReferenceServer server;
    ApiClient client;
    if (!signIn(server, client)) QSKIP("reference server not built");
    AttachmentService service(client);
    CountingFile file;
    const auto a = await(
        service.pickAndUpload({}, kOwner, picking(file.make(QStringLiteral("a.txt"), 5, "hello"))));
    QVERIFY(a);
    // Besides checking the 5 bytes of hello, this stores a report that would be out of date after
    // the deletion.
    QCOMPARE(await(service.usage()).used, 5);
    await(service.del(*a));
    QVERIFY(!service.isCached(a->uuid));
    QCOMPARE(service.cachedBytes(), 0);
    QCOMPARE(await(service.usage()).used, 0);  // the cached report was dropped
    // The bytes are gone from memory, so the server is asked, and its answer becomes missing.
    QCOMPARE(failureOf([&] { await(service.bytes(*a)); }), AttachmentError::missing);
    await(service.del(*a));  // already gone: the server's 404 is ignored
}

void TestAttachmentService::pickAndSaveThroughDialogs() {
    Peer peer;
    ApiClient client;
    client.setBaseUrl(peer.base());
    AttachmentService service(client);
    // Shared, so the test can change the answers after the dialogs have been handed over.
    auto dialogs = std::make_shared<FakeDialogs>();
    setFileDialogs(dialogs);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("یادداشت.txt"));
    {
        // The inner block closes the file, and so writes it out, before the service reads it.
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("سلام");
    }
    QVERIFY(!await(service.pickAttachment(true)));  // cancelled
    dialogs->openPath = source;
    auto picked = await(service.pickAttachment(true));
    QVERIFY(picked);
    QCOMPARE(picked->name(), QStringLiteral("یادداشت.txt"));
    // The size counts bytes, not letters: the four letters take 8 bytes in UTF-8.
    QCOMPARE(picked->size(), QByteArray("سلام").size());
    QCOMPARE(picked->bytes(), QByteArray("سلام"));
    dialogs->fail = true;
    // Without a picker argument pickAndUpload() falls back on the dialogs, and their
    // FileDialogError becomes pickFailed.
    QCOMPARE(failureOf([&] { await(service.pickAndUpload({}, kOwner)); }),
             AttachmentError::pickFailed);

    // Saving: the bytes come from a download, then go where the user chose.
    dialogs->fail = false;
    peer.answer(200, "file body", "application/octet-stream");
    const TaskAttachment a{QStringLiteral("00000000-0000-4000-8000-000000000001"),
                           QStringLiteral("report/2024:final.pdf"),
                           {},
                           9};
    // No save path is set yet, which means cancelled: the result is false and no error, but the
    // name had already been proposed.
    QVERIFY(!await(service.saveToDevice(a)));
    // A slash would split the name into directories and Windows allows no colon in file names;
    // both turn into a dash.
    QCOMPARE(dialogs->suggested, QStringLiteral("report-2024-final.pdf"));
    dialogs->savePath = dir.filePath(QStringLiteral("saved.pdf"));
    QVERIFY(await(service.saveToDevice(a)));
    QFile saved(*dialogs->savePath);
    QVERIFY2(saved.open(QIODevice::ReadOnly),
             qPrintable(QDir(dir.path()).entryList().join(',') + saved.fileName()));
    QCOMPARE(saved.readAll(), QByteArray("file body"));
    dialogs->fail = true;
    QCOMPARE(failureOf([&] { await(service.saveToDevice(a)); }), AttachmentError::pickFailed);
}

// Takes the state object through both of its rounds: idle, ready, back to idle, then failed.
void TestAttachmentService::storageInfoState() {
    Peer peer;
    peer.answer(200, R"({"used":250,"limit":1000,"unlimited":false,"max_file_bytes":2048})");
    ApiClient client;
    client.setBaseUrl(peer.base());
    AttachmentService service(client);
    StorageInfoState state(service);
    state.reload();  // nobody watches: nothing is asked
    QCOMPARE(state.phase(), StorageInfoState::Phase::idle);
    QVERIFY(peer.seen.isEmpty());
    // The report comes in through the event loop, so the phase has to be waited for and cannot be
    // read right after the call.
    state.watch();
    QVERIFY(QTest::qWaitFor([&] { return state.phase() == StorageInfoState::Phase::ready; }));
    QCOMPARE(state.info()->used, 250);
    // 250 of 1000 bytes.
    QCOMPARE(state.info()->ratio(), 0.25);
    QCOMPARE(state.info()->maxFileBytes, 2048);
    // Leaving drops the report as well, so the next round starts empty.
    state.unwatch();
    QCOMPARE(state.phase(), StorageInfoState::Phase::idle);
    QVERIFY(!state.info());
    // The first round left its answer in the cache, and a stored answer can stand in for a failed
    // request. Without this line the 500 might not show.
    ApiCache::clearAll();
    peer.answer(500, "boom", "text/plain");
    state.watch();
    QVERIFY(QTest::qWaitFor([&] { return state.phase() == StorageInfoState::Phase::failed; }));
    QCOMPARE(state.error(), std::optional<AttachmentError>(AttachmentError::network));
}

// No GUI application is created; the dialogs used here are fakes and open no window.
QTEST_GUILESS_MAIN(TestAttachmentService)
#include "tst_attachment_service.moc"
