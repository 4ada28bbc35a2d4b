// The support pages on the screen harness over a scripted tickets server, driven through
// objectNames. Every QML warning fails the test. With ZELVANT_SUPPORT_SHOTS=<dir> (under
// xvfb-run) `screenshots` writes the list, its empty and failed states, the new-ticket sheet, the
// thread (open and closed) and an opened image, narrow and wide, fa and en, light and dark.
#include "scripted_tickets.h"
#include "screen_harness.h"
#include "support_models.h"
#include "test_support.h"
#include "theme/theme.h"
#include "utils/file_dialogs.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

// The QML module is linked in as a static plugin, so something in the executable has to refer to
// it; without this macro its types would not be registered and the pages could not load.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Draws a PNG in memory, a flat colour with a white ellipse, so that pictures of different colours
// can be told apart in a screenshot. For the default 320x200 the ellipse's box starts at (106, 50)
// and measures 160x100.
QByteArray picture(const QColor& color, QSize size = {320, 200}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(QPoint(size.width() / 3, size.height() / 4), size / 2));
    // The painter has to let go of the image before it is encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QBuffer writes straight into `bytes`, so the array is complete once save() returns.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Open answers the next file of the list (nothing when it runs out).
class PickingDialogs : public FileDialogs {
public:
    // Used up from the front, one path for each time the chooser is asked. Its remaining size
    // therefore also tells a test how many times that has happened.
    QStringList files;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override {
        std::optional<QString> next;
        // takeFirst() must not be called on an empty list, so a chooser asked once too often
        // answers with no path, the same as a cancelled dialog.
        if (!files.isEmpty()) next = files.takeFirst();
        co_return next;
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override {
        std::optional<QString> none;
        co_return none;
    }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString&) override {}
};

// The time of the last message is fixed, so the rows do not depend on the day the test runs.
TicketInfo ticket(qint64 id, const QString& subject, const QString& status, const QString& priority,
                  int unread) {
    TicketInfo t;
    t.id = id;
    t.subject = subject;
    t.status = status;
    t.priority = priority;
    t.unread = unread;
    t.lastMessageAt = QDateTime(QDate(2025, 6, 14), QTime(16, 30));
    return t;
}

// An admin's message is stamped 17:05 and a customer's 16:05 on the same day, which puts the
// seeded question before its answer.
TicketMessageInfo message(bool fromAdmin, const QString& body, QList<TicketAttachmentInfo> attachments = {}) {
    TicketMessageInfo m;
    m.fromAdmin = fromAdmin;
    m.body = body;
    m.createdAt = QDateTime(QDate(2025, 6, 14), QTime(fromAdmin ? 17 : 16, 5));
    m.attachments = std::move(attachments);
    return m;
}

}  // namespace

// Each test gets new fakes from init(), scripts them through `api_` and `dialogs_`, and only then
// calls open(), since a page asks for its data as soon as it is shown. The assertions read both
// the page's items and what the fakes recorded.
class TestSupportScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    // Problems are cleared first, so a warning left from an earlier test is not charged to this
    // one. The fakes are installed before any page exists, and the test keeps its own pointers to
    // them to change answers and read counters while the page runs.
    void init() {
        uitest::qmlProblems().clear();
        fx_.emplace();
        api_ = std::make_shared<ScriptedTickets>();
        setTicketsApi(api_);
        dialogs_ = std::make_shared<PickingDialogs>();
        setFileDialogs(dialogs_);
        seedServer(false);
    }
    // The harness goes first because its pages may still use the fakes and the fixture. The check
    // for QML problems comes last, so warnings raised while the pages are torn down count as well.
    void cleanup() {
        ui_.reset();
        setFileDialogs(nullptr);
        setTicketsApi(nullptr);
        fx_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void failureThenRetryThenList();
    void emptyListOffersANewTicket();
    void closedThreadTakesAReplyAndFetchesAnImageOnce();
    void newTicketWithThreeImagesOpensItsThread();
    void screenshots();

private:
    // Puts the server into its starting state and can be called again at any time: the lists are
    // assigned, not appended to. `closed` changes the thread alone, so ticket 12 stays "answered"
    // in the list. The `fail` switch and the call counters are left as they are.
    void seedServer(bool closed) {
        api_->tickets = {ticket(12, QStringLiteral("همگام‌سازی متوقف شده است"), "answered", "high", 1),
                         ticket(9, QStringLiteral("Invoice PDF shows the wrong logo on every page"), "open",
                                "normal", 0),
                         ticket(4, QStringLiteral("پیشنهاد: خروجی اکسل"), "closed", "low", 0)};
        // The same id and subject as the first row of the list, but with nothing unread, while the
        // list's row carries 1.
        api_->threadAnswer.ticket = ticket(12, QStringLiteral("همگام‌سازی متوقف شده است"),
                                           closed ? "closed" : "answered", "high", 0);
        api_->threadAnswer.messages = {
            message(false, QStringLiteral("از دیروز همگام‌سازی کار نمی‌کند و پیام خطا می‌دهد."),
                    {{31, QStringLiteral("screenshot-of-the-sync-error-dialog.png"), "image/png"}}),
            message(true, QStringLiteral("Thanks for the report. Please update to version 1.0.2 and try again."),
                    {{32, QStringLiteral("steps.png"), "image/png"}})};
        // The keys are the attachment ids used in the messages above, which also appear in
        // objectNames such as attachment-32. An attachment added to the thread needs its picture
        // here too.
        api_->images[31] = picture(QColor("#D90429"));
        api_->images[32] = picture(QColor("#1DB954"));
    }
    // Loads the harness window and pushes one page on it. The language is set before the load, so
    // the page is built in it and the font matches. Returns null when the harness does not load,
    // which is why callers wrap it in QVERIFY.
    QQuickItem* open(const QString& file, const QVariantMap& props = {}, const QString& language = "en",
                     bool dark = false, QSize size = {420, 900}) {
        Localization::instance().setLanguage(language);
        // Destroys a harness still held from an earlier call before it builds the new one.
        ui_.emplace();
        if (!ui_->load(uitest::ScreenHarness::kHarnessUrl,
                       {{"dark", dark}, {"width", size.width()}, {"height", size.height()},
                        {"fontFamily", Theme::fontFamily(language)}}))
            return nullptr;
        return ui_->push(file, props);
    }
    // The content is PNG whatever the name says, so "B.JPG" and "c.webp" differ from "a.png" in
    // name and colour only. The file is closed when `f` goes out of scope, so the path can be read
    // as soon as it is returned.
    QString writeImage(const QString& name, const QColor& color) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(picture(color));
        return path;
    }
    // Waits until the popup exists and has finished opening, as `opened` turns true only after the
    // enter transition. It returns null on a timeout, because the QTRY macros end in a plain
    // return and cannot be used in a function with a result.
    QObject* openedSheet(const QString& name) {
        QObject* sheet = nullptr;
        if (!QTest::qWaitFor([&] {
                sheet = ui_->popup(name);
                return sheet && sheet->property("opened").toBool();
            }))
            return nullptr;
        return sheet;
    }

    // Optional, so that init() and cleanup() decide how long it lives. It is declared before `ui_`
    // and is therefore also destroyed after it.
    std::optional<CoreFixture> fx_;
    std::optional<uitest::ScreenHarness> ui_;
    std::shared_ptr<ScriptedTickets> api_;
    std::shared_ptr<PickingDialogs> dialogs_;
    // One folder for the whole run, removed with the test object. Files written again under the
    // same name are overwritten.
    QTemporaryDir dir_;
};

void TestSupportScreens::failureThenRetryThenList() {
    api_->fail = true;
    QVERIFY(open(QStringLiteral("features/support/TicketsScreen.qml")));
    QTRY_VERIFY(ui_->find(QStringLiteral("ticketsFailed")));
    // A failed load must not pass for an empty list.
    QVERIFY(!ui_->find(QStringLiteral("ticketsEmpty")));
    api_->fail = false;
    // Looked up inside the failed state, because the empty state has a button with the same
    // objectName.
    ui_->click(ui_->find(QStringLiteral("ticketsFailed"))->findChild<QQuickItem*>(QStringLiteral("emptyStateAction")));
    QTRY_VERIFY(ui_->find(QStringLiteral("ticket-12")));
    QVERIFY(!ui_->find(QStringLiteral("ticketsFailed")));
    QVERIFY(ui_->find(QStringLiteral("ticket-12"))->findChild<QQuickItem*>(QStringLiteral("ticketUnread"))->isVisible());
    // A failed reload keeps the list and shows no failure.
    api_->fail = true;
    ui_->click(QStringLiteral("ticketsRefresh"));
    // Three calls: the failed first load, the retry and this refresh.
    QTRY_COMPARE(api_->listCalls, 3);
    // The button is enabled again when the reload is over. Without this wait the checks below
    // could pass before the failure had arrived.
    QTRY_VERIFY(ui_->find(QStringLiteral("ticketsRefresh"))->isEnabled());
    QVERIFY(ui_->find(QStringLiteral("ticket-9")));
    QVERIFY(!ui_->find(QStringLiteral("ticketsFailed")));
}

void TestSupportScreens::emptyListOffersANewTicket() {
    api_->tickets.clear();
    QVERIFY(open(QStringLiteral("features/support/TicketsScreen.qml")));
    QTRY_VERIFY(ui_->find(QStringLiteral("ticketsEmpty")));
    ui_->click(ui_->find(QStringLiteral("ticketsEmpty"))->findChild<QQuickItem*>(QStringLiteral("emptyStateAction")));
    QVERIFY(openedSheet(QStringLiteral("newTicketSheet")));
}

void TestSupportScreens::closedThreadTakesAReplyAndFetchesAnImageOnce() {
    seedServer(true);
    QVERIFY(open(QStringLiteral("features/support/TicketThreadScreen.qml"), {{"ticketId", 12}}));
    QTRY_VERIFY(ui_->find(QStringLiteral("message-1")));
    QVERIFY(ui_->find(QStringLiteral("threadReopens")));
    QVERIFY(!ui_->find(QStringLiteral("threadCloseTicket")));
    // Compared through tr_(), so the test follows the wording of the translation.
    QCOMPARE(ui_->find(QStringLiteral("threadStatusText"))->property("text").toString(), tr_("support.closed_note"));

    // Opens the same image twice. The single byte fetch checked after the loop shows that the
    // second opening used what the first had brought.
    for (int i = 0; i < 2; ++i) {
        ui_->click(QStringLiteral("attachment-32"));
        QObject* sheet = openedSheet(QStringLiteral("ticketImageSheet"));
        QVERIFY(sheet);
        // An untyped parameter of a QML function is passed as a QVariant, here an empty one.
        QMetaObject::invokeMethod(sheet, "finish", Q_ARG(QVariant, QVariant()));
        // The sheet has to be gone before the next round, or openedSheet() could find the old one.
        QTRY_VERIFY(!ui_->popup(QStringLiteral("ticketImageSheet")));
    }
    QCOMPARE(api_->byteFetches, 1);

    ui_->click(QStringLiteral("threadField"));
    ui_->typeText(QStringLiteral("Still broken"));
    ui_->click(QStringLiteral("threadSend"));
    QTRY_COMPARE(api_->replies.size(), 1);
    QCOMPARE(api_->replies[0].first, QStringLiteral("Still broken"));
    QTRY_VERIFY(ui_->find(QStringLiteral("threadCloseTicket")));  // open again
    QVERIFY(!ui_->find(QStringLiteral("threadReopens")));
    QCOMPARE(ui_->find(QStringLiteral("threadField"))->property("text").toString(), QString());
}

void TestSupportScreens::newTicketWithThreeImagesOpensItsThread() {
    // Four answers for four clicks: two pictures, a PDF that does not exist on the disk, and a
    // third picture. The capital extension of "B.JPG" has to be accepted too.
    dialogs_->files = {writeImage("a.png", Qt::red), writeImage("B.JPG", Qt::blue), dir_.filePath("missing.pdf"),
                       writeImage("c.webp", Qt::green)};
    QVERIFY(open(QStringLiteral("features/support/TicketsScreen.qml"), {}, "en", false, {420, 1300}));
    QTRY_VERIFY(ui_->find(QStringLiteral("ticket-12")));
    ui_->click(QStringLiteral("ticketsAdd"));
    QVERIFY(openedSheet(QStringLiteral("newTicketSheet")));
    // Sending without a message is refused and keeps the sheet.
    ui_->click(QStringLiteral("ticketSubject"));
    ui_->typeText(QStringLiteral("Crash on start"));
    ui_->click(QStringLiteral("ticketSubmit"));
    // The whole expression is evaluated again on each try, so it has to cope with a toast that is
    // not there yet.
    QTRY_COMPARE(ui_->find(QStringLiteral("toastMessage")) ? ui_->find(QStringLiteral("toastMessage"))->property("text").toString() : QString(),
                 tr_("support.fill_required"));
    QVERIFY(api_->created.isEmpty());

    // The files left after each click are 3, 2, 1 and 0, which shows that the chooser was asked. A
    // click on a disabled button would be lost, hence the wait before it.
    for (int i = 0; i < 4; ++i) {
        QTRY_VERIFY(ui_->find(QStringLiteral("ticketAttach"))->isEnabled());
        ui_->click(QStringLiteral("ticketAttach"));
        QTRY_COMPARE(dialogs_->files.size(), 3 - i);
    }
    // Numbered from 0, so this is the third picture. It can only appear after the fourth choice,
    // since the PDF takes no place.
    QTRY_VERIFY(ui_->find(QStringLiteral("pendingImage-2")));
    // The PDF was refused; the fourth choice was the third image, and then no more.
    QTRY_VERIFY(!ui_->find(QStringLiteral("ticketAttach"))->isEnabled());
    ui_->click(QStringLiteral("choice-high"));
    ui_->click(QStringLiteral("ticketMessage"));
    ui_->typeText(QStringLiteral("It closes at once."));
    ui_->click(QStringLiteral("ticketSubmit"));
    QTRY_COMPARE(api_->created.size(), 1);
    // "technical" was not picked in this test, so it is the value the form starts with; "high"
    // was.
    QCOMPARE(api_->created[0], (QStringList{"Crash on start", "technical", "high", "It closes at once."}));
    QTRY_VERIFY(ui_->find(QStringLiteral("ticketThreadScreen")));
    // The seeded tickets are 12, 9 and 4, so 41 can only have come from the answer to the new
    // ticket.
    QCOMPARE(ui_->find(QStringLiteral("ticketThreadScreen"))->property("ticketId").toInt(), 41);
}

// Two languages, two themes and two widths make eight passes of seven pictures, 56 files. The
// folder has to exist already.
void TestSupportScreens::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_SUPPORT_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_SUPPORT_SHOTS to a folder to write screenshots");
    // QVERIFY returns from the lambda only: a picture that cannot be saved fails the test, but the
    // passes go on.
    const auto shoot = [&](const QString& name) { QVERIFY(ui_->window()->grabWindow().save(dir + "/" + name)); };
    for (const QString& language : {QStringLiteral("fa"), QStringLiteral("en")}) {
        for (const bool dark : {false, true}) {
            for (const QSize size : {QSize(420, 860), QSize(1100, 860)}) {
                const QString suffix = QStringLiteral("-%1-%2-%3.png")
                                           .arg(size.width() < 900 ? "narrow" : "wide", dark ? "dark" : "light", language);
                // The pass before this one ended with a closed thread, no tickets and a failing
                // server, so all three are put back.
                seedServer(false);
                api_->fail = false;
                QVERIFY(open(QStringLiteral("features/support/TicketsScreen.qml"), {}, language, dark, size));
                QTRY_VERIFY(ui_->find(QStringLiteral("ticket-12")));
                shoot("list" + suffix);

                dialogs_->files = {writeImage("a.png", QColor("#3B82F6")), writeImage("b.png", QColor("#F59E0B"))};
                ui_->click(QStringLiteral("ticketsAdd"));
                QVERIFY(openedSheet(QStringLiteral("newTicketSheet")));
                for (int i = 0; i < 2; ++i) {
                    ui_->click(QStringLiteral("ticketAttach"));
                    // Waits for each picture before the next click, so the two choices do not
                    // overlap.
                    QTRY_VERIFY(ui_->find(QStringLiteral("pendingImage-%1").arg(i)));
                }
                QQuickItem* subject = ui_->find(QStringLiteral("ticketSubject"));
                subject->setProperty("text", language == "fa" ? QStringLiteral("خطا در خروجی PDF") : QStringLiteral("PDF export error"));
                QTest::qWait(300);  // the thumbnails decode off the UI thread
                shoot("new" + suffix);
                ui_.reset();

                QVERIFY(open(QStringLiteral("features/support/TicketThreadScreen.qml"), {{"ticketId", 12}}, language, dark, size));
                QTRY_VERIFY(ui_->find(QStringLiteral("message-1")));
                QTest::qWait(100);
                shoot("thread" + suffix);
                ui_->click(QStringLiteral("attachment-32"));
                QVERIFY(openedSheet(QStringLiteral("ticketImageSheet")));
                QTest::qWait(100);
                shoot("image" + suffix);
                ui_.reset();

                seedServer(true);
                QVERIFY(open(QStringLiteral("features/support/TicketThreadScreen.qml"), {{"ticketId", 12}}, language, dark, size));
                QTRY_VERIFY(ui_->find(QStringLiteral("message-1")));
                QTest::qWait(100);
                shoot("closed" + suffix);
                ui_.reset();

                api_->tickets.clear();
                QVERIFY(open(QStringLiteral("features/support/TicketsScreen.qml"), {}, language, dark, size));
                QTRY_VERIFY(ui_->find(QStringLiteral("ticketsEmpty")));
                shoot("empty" + suffix);
                ui_.reset();

                api_->fail = true;
                QVERIFY(open(QStringLiteral("features/support/TicketsScreen.qml"), {}, language, dark, size));
                QTRY_VERIFY(ui_->find(QStringLiteral("ticketsFailed")));
                shoot("failed" + suffix);
                ui_.reset();
            }
        }
    }
}

// The test class is defined in this .cpp file, so the moc output has to be included below for its
// slots to be found.
QTEST_MAIN(TestSupportScreens)
#include "tst_support_screens.moc"
