// Support tickets: reading the server's answers, the image rules, and the list, thread and
// new-ticket models over a scripted tickets API.
#include "api/api_exception.h"
#include "support_models.h"
#include "scripted_tickets.h"
#include "test_support.h"
#include "tickets_api.h"
#include "utils/localization.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

// Typed qint64 so that 4 * kMiB is qint64 too and matches the type of the size columns below.
constexpr qint64 kMiB = 1024 * 1024;

// A chosen file that counts how often it was examined and read.
struct CountingFile {
    int sizeAsked = 0;
    int reads = 0;
    // The size and read callbacks point back to this object, so it must outlive the picked file.
    // The outer lambda is a coroutine whose captures live in the returned Pick, which must
    // therefore stay alive until its task has finished; the callers do this by awaiting within the
    // same expression.
    AttachmentService::Pick pick(const QString& name, qint64 size) {
        return [this, name, size]() -> QCoro::Task<std::optional<AttachmentFile>> {
            co_return AttachmentFile(
                name,
                [this, size] {
                    ++sizeAsked;
                    return size;
                },
                [this, size] {
                    ++reads;
                    return QByteArray(int(size), 'x');
                });
        };
    }
};

// Runs the task to its end and turns a refusal into its message key. A task that succeeds gives a
// null string, and any other exception passes through to the test.
QString errorOf(QCoro::Task<std::optional<PendingImage>> task) {
    try {
        await(std::move(task));
    } catch (const TicketImageError& e) {
        return e.key();
    }
    return {};
}

TicketMessageInfo message(bool fromAdmin, const QString& body, QList<TicketAttachmentInfo> attachments = {}) {
    TicketMessageInfo m;
    m.fromAdmin = fromAdmin;
    m.body = body;
    m.attachments = std::move(attachments);
    return m;
}

}  // namespace

// Every test talks to a fresh ScriptedTickets, installed as the API that the models use. A test
// sets its answers or its fail switch first, awaits a model's ...Now() call, and then looks at the
// model and at what the API recorded.
class TestTickets : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // ticketFromJson compares with literal English labels such as "Open" and "Normal", so the
        // language has to be fixed.
        Localization::instance().setLanguage(QStringLiteral("en"));
        api_ = std::make_shared<ScriptedTickets>();
        // The test keeps its own reference to the installed object, so changing api_->fail in the
        // middle of a test affects the next call of a model.
        setTicketsApi(api_);
    }
    void cleanup() {
        setTicketsApi(nullptr);
        api_.reset();
    }

    void ticketFromJson_data();
    void ticketFromJson();
    void messageFromJson();
    void imageRules_data();
    void imageRules();
    void pickingChecksBeforeReading_data();
    void pickingChecksBeforeReading();
    void atMostThreeImages();
    void listKeepsWhatItShowed();
    void attachmentFetchedOnce();
    void replyingToAClosedTicket();
    void failedReplyKeepsTheImages();
    void newTicketNeedsSubjectAndMessage_data();
    void newTicketNeedsSubjectAndMessage();

private:
    std::shared_ptr<ScriptedTickets> api_;
};

void TestTickets::ticketFromJson_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("statusTone");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QString>("priorityTone");
    QTest::addColumn<bool>("closed");

    QTest::newRow("no status, no priority: open and normal")
        << R"({"id": 7, "subject": "Sync"})" << "Open" << "amber" << "Normal" << "blue" << false;
    QTest::newRow("answered, high") << R"({"id": 7, "status": "answered", "priority": "high"})"
                                    << "Answered" << "green" << "High" << "primary" << false;
    // The id comes as 7.0 here and must still be read as the integer 7.
    QTest::newRow("closed, low") << R"({"id": 7.0, "status": "closed", "priority": "low"})"
                                 << "Closed" << "muted" << "Low" << "faint" << true;
    // An unknown status is shown as it came, in the muted tone, and does not count as closed.
    QTest::newRow("a status of the server's own") << R"({"id": 7, "status": "pending"})"
                                                  << "pending" << "muted" << "Normal" << "blue" << false;
}

void TestTickets::ticketFromJson() {
    QFETCH(QString, json);
    QFETCH(QString, status);
    QFETCH(QString, statusTone);
    QFETCH(QString, priority);
    QFETCH(QString, priorityTone);
    QFETCH(bool, closed);
    const TicketInfo t = TicketInfo::fromJson(Json::parse(json.toStdString()));
    QCOMPARE(t.id, qint64(7));
    QCOMPARE(t.isClosed(), closed);
    // None of the rows carries an unread count or a last message time, so these two check the
    // defaults.
    QCOMPARE(t.unread, 0);
    QVERIFY(!t.lastMessageAt);

    api_->tickets = {t};
    TicketsModel model;
    // Attached before the load so that the tester also checks the signals the model sends while it
    // fills its rows.
    QAbstractItemModelTester tester(&model);
    await(model.loadNow());
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex row = model.index(0);
    QCOMPARE(row.data(TicketsModel::StatusLabelRole).toString(), status);
    QCOMPARE(row.data(TicketsModel::StatusToneRole).toString(), statusTone);
    QCOMPARE(row.data(TicketsModel::PriorityLabelRole).toString(), priority);
    QCOMPARE(row.data(TicketsModel::PriorityToneRole).toString(), priorityTone);

    // The id is the one field a ticket cannot do without: status and priority have defaults, but a
    // missing id throws.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TicketInfo::fromJson(Json::parse(R"({"subject": "x"})")));
}

void TestTickets::messageFromJson() {
    const TicketMessageInfo m = TicketMessageInfo::fromJson(Json::parse(R"({
        "id": 3, "from_admin": true, "body": "Hi", "created_at": "2025-06-15T10:00:00Z",
        "attachments": [{"id": 9, "name": "a-very-long-screenshot-name.png", "mime": "image/png", "size_bytes": 10}]})"));
    QVERIFY(m.fromAdmin);
    QCOMPARE(m.createdAt->toUTC(), QDateTime(QDate(2025, 6, 15), QTime(10, 0), Qt::UTC));
    QCOMPARE(m.attachments.size(), 1);
    QCOMPARE(m.attachments[0].id, qint64(9));
    // The 31 characters of the name are cut to the first 22 plus an ellipsis, while the 9
    // characters of "short.png" stay whole.
    QCOMPARE(Tickets::chipName(m.attachments[0].name), QStringLiteral("a-very-long-screenshot…"));
    QCOMPARE(Tickets::chipName(QStringLiteral("short.png")), QStringLiteral("short.png"));

    // Unlike a ticket, a message may lack every field, its id included, and still be read.
    const TicketMessageInfo bare = TicketMessageInfo::fromJson(Json::object());
    QVERIFY(!bare.fromAdmin);
    QVERIFY(bare.body.isEmpty());
    QVERIFY(bare.attachments.isEmpty());
}

void TestTickets::imageRules_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("problem");

    QTest::newRow("upper-case JPG") << "PHOTO.JPG" << qint64(1000) << "";
    QTest::newRow("heic") << "scan.heic" << qint64(1000) << "";
    // The limit is inclusive: 4 * 1048576 = 4194304 bytes pass, and 4194305 are refused.
    QTest::newRow("exactly 4 MiB") << "big.png" << 4 * kMiB << "";
    QTest::newRow("4 MiB and one byte") << "big.png" << 4 * kMiB + 1 << "support.image_too_big";
    QTest::newRow("pdf") << "invoice.pdf" << qint64(1000) << "support.only_images";
    // The whole name is "png" without a dot, so it has no extension to accept.
    QTest::newRow("no extension") << "png" << qint64(10) << "support.only_images";
    QTest::newRow("last extension counts") << "photo.png.exe" << qint64(10) << "support.only_images";
    // Only the last part of the path is searched for an extension, so the ".png" of the folder
    // does not help "readme".
    QTest::newRow("a folder with a dot") << "/tmp/shots.png/readme" << qint64(10) << "support.only_images";
}

void TestTickets::imageRules() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, problem);
    QCOMPARE(Tickets::imageProblem(name, size), problem);
}

// The two counters prove the order of the checks: name first, then size, then content. A wrong
// type stops at 0 and 0, a file that is too big at 1 and 0, and only an accepted one reaches 1 and
// 1.
void TestTickets::pickingChecksBeforeReading_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("sizeAsked");
    QTest::addColumn<int>("reads");

    QTest::newRow("accepted") << "Photo.JPG" << qint64(2000) << "" << 1 << 1;
    QTest::newRow("pdf: not even examined") << "a.pdf" << qint64(2000) << "support.only_images" << 0 << 0;
    QTest::newRow("too big: not read") << "a.png" << 4 * kMiB + 1 << "support.image_too_big" << 1 << 0;
}

void TestTickets::pickingChecksBeforeReading() {
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(QString, problem);
    QFETCH(int, sizeAsked);
    QFETCH(int, reads);
    CountingFile file;
    if (problem.isEmpty()) {
        const auto image = await(Tickets::pickTicketImage(file.pick(name, size)));
        QVERIFY(image);
        QCOMPARE(image->name, name);
        QCOMPARE(image->bytes.size(), size);
    } else {
        // A refusal arrives as an exception, not as an empty result, which is kept for the case
        // where nothing was chosen.
        QCOMPARE(errorOf(Tickets::pickTicketImage(file.pick(name, size))), problem);
    }
    QCOMPARE(file.sizeAsked, sizeAsked);
    QCOMPARE(file.reads, reads);

    // Nothing chosen gives nothing.
    const auto none = await(Tickets::pickTicketImage(
        []() -> QCoro::Task<std::optional<AttachmentFile>> { co_return std::nullopt; }));
    QVERIFY(!none);
}

void TestTickets::atMostThreeImages() {
    PendingImages images;
    CountingFile file;
    // Each pick is awaited before the next begins, so the list holds p0, p1 and p2 in that order.
    for (int i = 0; i < 3; ++i) await(images.pickWith(nullptr, file.pick(QStringLiteral("p%1.png").arg(i), 10)));
    QCOMPARE(images.count(), 3);
    QVERIFY(!images.canAdd());
    // The fourth is neither chosen nor added.
    await(images.pickWith(nullptr, file.pick(QStringLiteral("p4.png"), 10)));
    // Still 3, one for each accepted image, so the fourth file was not even asked for its size.
    // add() keeps the same limit for images that do not come from a picker.
    QCOMPARE(file.sizeAsked, 3);
    QVERIFY(!images.add({QStringLiteral("p5.png"), "x"}));
    QCOMPARE(images.count(), 3);
    // A refused file adds nothing.
    images.remove(0);
    await(images.pickWith(nullptr, file.pick(QStringLiteral("doc.pdf"), 10)));
    QCOMPARE(images.count(), 2);
    QCOMPARE(images.thumbs().value(0).toMap().value("name").toString(), QStringLiteral("p1.png"));
}

void TestTickets::listKeepsWhatItShowed() {
    TicketsModel model;
    QVERIFY(!model.loaded());
    api_->fail = true;
    await(model.loadNow());
    // With nothing loaded yet there is no list to fall back on, so the failure shows. Loading must
    // end on this path too.
    QVERIFY(model.failed());
    QVERIFY(!model.loading());

    TicketInfo t;
    t.id = 5;
    t.subject = QStringLiteral("Export");
    t.unread = 2;
    api_->tickets = {t};
    api_->fail = false;
    await(model.loadNow());
    QVERIFY(model.loaded());
    QVERIFY(!model.failed());
    // The numeric ticket id is handed out as text.
    QCOMPARE(model.uuidAt(0), QStringLiteral("5"));
    QCOMPARE(model.index(0).data(TicketsModel::UnreadTextRole).toString(), tr_("support.unread", {{"count", "2"}}));

    // A failed reload leaves the list and shows no failure panel.
    api_->fail = true;
    await(model.loadNow());
    QCOMPARE(model.rowCount(), 1);
    // failed() is about having nothing to show: after one good load, a later error leaves it false
    // and the old row in place.
    QVERIFY(!model.failed());
}

void TestTickets::attachmentFetchedOnce() {
    api_->threadAnswer.ticket.id = 3;
    api_->threadAnswer.messages = {message(false, QStringLiteral("see"), {{12, QStringLiteral("a.png"), QStringLiteral("image/png")}})};
    TicketThreadModel thread;
    thread.setTicketId(3);
    await(thread.loadNow());
    QSignalSpy ready(&thread, &TicketThreadModel::attachmentReady);
    await(thread.openNow(nullptr, 12, QStringLiteral("a.png")));
    await(thread.openNow(nullptr, 12, QStringLiteral("a.png")));
    // The second open is answered from the bytes kept by the first, yet both emit attachmentReady,
    // so a repeated click still shows the image.
    QCOMPARE(api_->byteFetches, 1);
    QCOMPARE(ready.size(), 2);
    // Indexes the second emission and its third argument, which carries the image as a data URL.
    QCOMPARE(ready[1][2].toString(), Tickets::dataUrl("image-12"));
    // Another thread on the same screen fetches afresh.
    thread.setTicketId(4);
    await(thread.openNow(nullptr, 12, QStringLiteral("a.png")));
    QCOMPARE(api_->byteFetches, 2);
    // A failed fetch is not remembered.
    api_->fail = true;
    await(thread.openNow(nullptr, 13, QStringLiteral("b.png")));
    // Two signals for ticket 3 and one for ticket 4 make three; the failed fetch adds none.
    QCOMPARE(ready.size(), 3);
}

void TestTickets::replyingToAClosedTicket() {
    api_->threadAnswer.ticket.id = 3;
    api_->threadAnswer.ticket.subject = QStringLiteral("Backup");
    api_->threadAnswer.ticket.status = QStringLiteral("closed");
    api_->threadAnswer.messages = {message(false, QStringLiteral("q")), message(true, QStringLiteral("a"))};
    TicketThreadModel thread;
    QAbstractItemModelTester tester(&thread);
    // Until a thread is loaded there is no subject, so the general support title stands in for it.
    QCOMPARE(thread.subject(), tr_("support.title"));
    thread.setTicketId(3);
    QSignalSpy loaded(&thread, &TicketThreadModel::loadFinished);
    await(thread.loadNow());
    QCOMPARE(loaded.size(), 1);
    QVERIFY(thread.closed());
    QCOMPARE(thread.subject(), QStringLiteral("Backup"));
    QCOMPARE(thread.statusLine(), tr_("support.closed_note"));
    QCOMPARE(thread.rowCount(), 2);
    QVERIFY(thread.index(1).data(TicketThreadModel::FromAdminRole).toBool());

    // Blank text sends nothing.
    await(thread.sendNow(nullptr, QStringLiteral("  \n ")));
    // The text is trimmed before it is judged, so spaces and line breaks alone count as blank.
    QVERIFY(api_->replies.isEmpty());

    thread.images()->add({QStringLiteral("s.png"), "png"});
    QSignalSpy sent(&thread, &TicketThreadModel::sent);
    await(thread.sendNow(nullptr, QStringLiteral("  still broken \n")));
    QCOMPARE(api_->replies.size(), 1);
    QCOMPARE(api_->replies[0].first, QStringLiteral("still broken"));
    // The waiting image travels with the reply, and the list is emptied once the reply has gone
    // through, so the next reply does not send it again.
    QCOMPARE(api_->replies[0].second.size(), 1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(thread.images()->count(), 0);
    QVERIFY(!thread.sending());
    QCOMPARE(loaded.size(), 2);  // loaded again after the reply
    // The reply starts a second load, and its answer replaces the closed state, so the status line
    // goes back from the closed note to status and priority.
    QVERIFY(!thread.closed());
    QCOMPARE(thread.statusLine(), tr_("support.status_open") + " · " + tr_("support.priority_normal"));

    await(thread.closeNow(nullptr));
    QVERIFY(thread.closed());
}

void TestTickets::failedReplyKeepsTheImages() {
    api_->threadAnswer.ticket.id = 3;
    TicketThreadModel thread;
    thread.setTicketId(3);
    await(thread.loadNow());
    thread.images()->add({QStringLiteral("s.png"), "png"});
    // Switched on only after the first load, so the reply meets the error while the thread already
    // has its content.
    api_->fail = true;
    QSignalSpy sent(&thread, &TicketThreadModel::sent);
    await(thread.sendNow(nullptr, QStringLiteral("hello")));
    QCOMPARE(sent.size(), 0);
    // The image list is cleared only after a successful reply, so the user can try again without
    // choosing the files anew. The sending flag is reset either way, otherwise the form would stay
    // blocked.
    QCOMPARE(thread.images()->count(), 1);
    QVERIFY(!thread.sending());
    QVERIFY(thread.loaded());  // a failed reload would not have dropped the messages either
}

void TestTickets::newTicketNeedsSubjectAndMessage_data() {
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("sent");

    // The spaces and line breaks around both texts are there to show that they are trimmed before
    // sending: " Login fails " goes out as "Login fails".
    QTest::newRow("both") << " Login fails " << "\n I cannot sign in. " << true;
    QTest::newRow("blank subject") << "   " << "body" << false;
    QTest::newRow("blank message") << "subject" << " \n " << false;
}

void TestTickets::newTicketNeedsSubjectAndMessage() {
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(bool, sent);
    NewTicketForm form;
    // The fields are set by name through Qt's property system. A misspelt name would not fail
    // here; it would create a dynamic property and leave the form's own field untouched.
    form.setProperty("subject", subject);
    form.setProperty("message", body);
    form.setProperty("priority", QStringLiteral("high"));
    QSignalSpy created(&form, &NewTicketForm::created);
    await(form.submitNow(nullptr));
    QCOMPARE(created.size(), sent ? 1 : 0);
    // A blank field must stop the form before it calls the API, so the recorded tickets are
    // counted as well as the signal.
    QCOMPARE(api_->created.size(), sent ? 1 : 0);
    if (sent) {
        // The test never sets "technical", so this also checks the category the form starts with.
        QCOMPARE(api_->created[0], (QStringList{subject.trimmed(), "technical", "high", body.trimmed()}));
        QCOMPARE(created[0][0].toInt(), 41);
    }
    // Holds for a refused form as well as a sent one, so the user can correct the text and submit
    // again.
    QVERIFY(!form.busy());
}

QTEST_MAIN(TestTickets)
#include "tst_tickets.moc"
