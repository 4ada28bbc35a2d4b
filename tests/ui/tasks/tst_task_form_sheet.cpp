// The task form sheet in the real program, offscreen, driven through objectNames: saving with
// the next occurrence, the title rule, the note counter, the checklist, the overview, and the
// attachments against the reference server (upload, thumbnail, preview, save, remove, a file
// too large, a cancelled pick and the clean-up after the sheet closed). Every QML warning fails
// the test. With ZELVANT_TASKFORM_SHOTS=<dir> (run under xvfb-run) `screenshots` writes the
// form's tabs and overview in fa and en, light and dark.
#include "api/api_client.h"
#include "app_context.h"
#include "attachments/attachment_service.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "snack_host.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "ui_context.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

// Keeps the statically linked QML module in the executable. Both the program's own root and the
// `import Zelvant` in openForm() depend on it.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Noon, local time, on 15 June 2025, given to the fixture as the current time. The dates in the
// tests are placed around it: a task due on 10 June is late, one due on 20 June is not.
const qint64 kNow = QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();

// The same number gives the same uuid, so a test can refer to a project as testUuid(1) without
// holding on to the object.
Project project(int n, const QString& title, ProjectStatus status = ProjectStatus::active) {
    Project p(testUuid(n));
    p.title = title;
    p.status = status;
    return p;
}

// The file chooser and save dialog, answered by the test.
class FakeDialogs : public FileDialogs {
public:
    // Stays in force until the test changes it, so two clicks in a row get the same file. While it
    // is unset, the dialog counts as cancelled.
    std::optional<QString> openPath;
    std::optional<QString> savePath;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return std::optional<QString>(openPath); }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override { co_return std::optional<QString>(savePath); }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString&) override {}
};

}  // namespace

// The fixture is made in init(), but the program is started by each test through start(), since
// language, size and theme differ and the attachment test has to set the server's address first.
// After that a test signs in, waits for the home shell and opens the form on it.
class TestTaskFormSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase({"js"}); }
    void init();
    void cleanup();

    void newDoneWeeklyTaskBringsTheNextOne();
    void titleRequiredBringsBackTheTaskTab();
    void noteCounterAndChecklist();
    void overviewOfAnExistingTask();
    void overviewShowsTheEstimate_data();
    void overviewShowsTheEstimate();
    void attachmentsAgainstTheReferenceServer();
    void screenshots();

private:
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 900}, bool dark = false);
    // Usable only after start(), as there is no harness before it.
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    // A popup exists while it is still sliding in; `opened` becomes true when the transition has
    // ended.
    bool opened(const QString& name) const {
        QObject* sheet = ui_->popup(name);
        return sheet && sheet->property("opened").toBool();
    }
    // Scrolls the form's body so the item is on show.
    void reveal(QQuickItem* item);
    // The object that holds the values being edited, which is where the tests read what a click or
    // a key really changed. It is null when no sheet is open, so the tests read properties from it
    // only between openForm() and closing the sheet.
    QObject* form() const {
        QObject* sheet = ui_->popup(QStringLiteral("taskFormSheet"));
        return sheet ? sheet->property("form").value<QObject*>() : nullptr;
    }
    // Opens the form as a screen does: options as for showTaskForm.
    void openForm(const QVariantMap& options);
    // Tab 0 is the task, 1 the time and 2 the extras. A failure here returns from this helper
    // only, so the test is marked as failed but carries on.
    void chooseTab(int index) { QVERIFY(ui_->clickWhenSettled(QStringLiteral("sheetTab_%1").arg(index))); }
    // Leaves by Escape, which drops the edits, and waits for the popup to go so that the next
    // openForm() cannot mistake it for the new one.
    void closeForm() {
        ui_->key(Qt::Key_Escape);
        QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
    }
    // Asks for a fresh figure on each call. The tests poll this while the server is deleting
    // files, and a remembered answer would not change.
    qint64 storedBytes() {
        attachmentServiceProvider().forceNextUsage();
        return await(attachmentServiceProvider().usage()).used;
    }

    // Held by pointer because screenshots() replaces the fixture and the harness in the middle of
    // a test. It is declared before `ui_`, so the harness is destroyed first.
    std::unique_ptr<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
    // Owned by this class. It is made by the engine inside `ui_` and so has to be deleted before
    // the harness is.
    QObject* sheets_ = nullptr;
};

void TestTaskFormSheet::init() {
    uitest::qmlProblems().clear();
    fx_ = std::make_unique<CoreFixture>(kNow, false);
}

// Starts the whole program on the fixture's store and leaves it on its first screen with two
// projects saved. The language is set before the root loads; signing in is left to the test.
void TestTaskFormSheet::start(const QString& language, QSize size, bool dark) {
    Localization::instance().setLanguage(language);
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startRoot(fx_->store()));
    auto& hooks = app().homeShell().hooks();
    // The shell's background work is replaced by nothing before any test signs in, so that no
    // sync, profile refresh or reminder question changes the data or covers the form.
    hooks.sync = [] {};
    hooks.refreshProfile = [] {};
    hooks.forgottenTimerCheck = [] {};
    hooks.materialiseLedger = [] {};
    hooks.maybeAskForReminders = [] {};
    app().themeMode().setByName(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    ui_->window()->resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(ui_->window()));
    // A resize takes effect later. Positions for clicks are right only once the content has its
    // new width.
    QTRY_COMPARE(ui_->window()->contentItem()->width(), qreal(size.width()));
    QTRY_VERIFY(find(QStringLiteral("loginScreen")) || find(QStringLiteral("homeShell")));
    // Project 1 is active and project 2 is finished; the overview test relies on the second one
    // being done.
    projectsRepoProvider().save(project(1, QStringLiteral("Website")));
    projectsRepoProvider().save(project(2, QStringLiteral("Old site"), ProjectStatus::done));
}

// Undoes everything in the reverse order of its making: the sheets before their engine, the
// program before the store it runs on. Deleting a null `sheets_` is fine for a test that did not
// open a form. The problem check comes last, to catch warnings from the teardown too.
void TestTaskFormSheet::cleanup() {
    delete sheets_;
    sheets_ = nullptr;
    ui_.reset();
    fx_.reset();
    setFileDialogs(nullptr);
    QVERIFY_NO_QML_PROBLEMS();
}

// Does nothing for an item that is null or outside the form's body, or that is already wholly in
// view.
void TestTaskFormSheet::reveal(QQuickItem* item) {
    QQuickItem* body = find(QStringLiteral("taskFormBody"));
    if (!body || !item || !body->isAncestorOf(item)) return;
    const QPointF inBody = item->mapToItem(body, QPointF(0, 0));
    const qreal top = body->property("contentY").toReal();
    const qreal h = body->height();
    // The mapped position is relative to the visible part, so the scroll offset is added to get
    // the place within the content.
    const qreal y = inBody.y() + top;
    if (inBody.y() < 0 || inBody.y() + item->height() > h) {
        const qreal maxY = qMax(0.0, body->property("contentHeight").toReal() - h);
        // Puts the item a third of the way down, within the limits of the content. With a height
        // of 600, an item at 1000 and content of 1500, it scrolls to 800; with content of 1200 the
        // limit of 600 applies.
        body->setProperty("contentY", qBound(0.0, y - h / 3, maxY));
        // Gives the scene a moment to follow the new offset before the item is clicked.
        QTest::qWait(30);
    }
}

// Opens the form and returns once it is fully open. The test must have signed in before, as the
// home shell serves as the context item.
void TestTaskFormSheet::openForm(const QVariantMap& options) {
    if (!sheets_) {
        QQmlComponent component(ui_->engine());
        // Compiled from the string. The address is only a base for relative names and a label in
        // error messages.
        component.setData("import Zelvant\nTaskSheets {}", QUrl(QStringLiteral("qrc:/taskform-test/Sheets.qml")));
        // The object has no parent, so it is this class that has to delete it. It is kept for
        // later calls within the same program.
        sheets_ = component.create();
        QVERIFY2(sheets_, qPrintable(component.errorString()));
    }
    QQuickItem* context = find(QStringLiteral("homeShell"));
    QVERIFY(context);
    QVariant result;
    // An untyped QML function takes and returns QVariant, so each argument is wrapped and the last
    // one is passed empty. The result is not needed.
    QMetaObject::invokeMethod(sheets_, "showTaskForm", Q_RETURN_ARG(QVariant, result),
                              Q_ARG(QVariant, QVariant::fromValue(context)), Q_ARG(QVariant, options),
                              Q_ARG(QVariant, QVariant()));
    QTRY_VERIFY(opened(QStringLiteral("taskFormSheet")));
}

void TestTaskFormSheet::newDoneWeeklyTaskBringsTheNextOne() {
    start();
    // Signs in with a prepared answer, without a server; the home shell then takes the place of
    // the login screen.
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    openForm({{"presetProjectUuid", testUuid(1)}});
    QCOMPARE(ui_->popup(QStringLiteral("taskFormSheet"))->property("title").toString(), QStringLiteral("New task"));
    QVERIFY(!find(QStringLiteral("taskOverviewToggle")));
    // Keys go to whatever has the focus, so typing has to wait for the title field to receive it.
    QTRY_VERIFY(find(QStringLiteral("taskTitleField"))->hasActiveFocus());
    ui_->typeText(QStringLiteral("Send the invoice"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskStatus_done")));
    chooseTab(1);
    QVERIFY(!find(QStringLiteral("taskTrackedCard")));  // a new task has no tracked time
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskRepeat_weekly")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskSave")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
    const auto tasks = tasksRepoProvider().items();
    // The finished task and its next occurrence, which share title, project and repeat. The loop
    // below checks both and counts the done one.
    QCOMPARE(tasks->size(), 2);
    int done = 0;
    for (const TaskItem& t : *tasks) {
        QCOMPARE(t.title, QStringLiteral("Send the invoice"));
        QCOMPARE(t.projectUuid, std::optional(testUuid(1)));
        QCOMPARE(t.repeat, TaskRepeat::weekly);
        if (t.status == TaskStatus::done) {
            ++done;
            // Equal to the millisecond, because the program reads the fixture's clock and not the
            // machine's.
            QCOMPARE(t.doneAt, std::optional(QDateTime::fromMSecsSinceEpoch(kNow)));
        }
    }
    QCOMPARE(done, 1);

    // Saved again unchanged: no third task.
    const QString doneUuid = std::find_if(tasks->begin(), tasks->end(), [](const TaskItem& t) {
                                 return t.status == TaskStatus::done;
                             })->uuid;
    openForm({{"existing", doneUuid}});
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskSave")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
    // The task was done before the form opened, so saving it does not finish it a second time.
    QCOMPARE(tasksRepoProvider().items()->size(), 2);
}

void TestTaskFormSheet::titleRequiredBringsBackTheTaskTab() {
    start();
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    openForm({});
    chooseTab(2);
    // Proves that the form had really left the first tab before the refused save brings it back.
    QTRY_VERIFY(find(QStringLiteral("taskTabExtras")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskSave")));
    QTRY_COMPARE(ui().snackHost().property("message").toString(), QStringLiteral("Enter a title."));
    QObject* sheet = ui_->popup(QStringLiteral("taskFormSheet"));
    QVERIFY(sheet);
    QCOMPARE(sheet->property("tab").toInt(), 0);
    QTRY_VERIFY(find(QStringLiteral("taskTitleField")));
    QCOMPARE(tasksRepoProvider().items()->size(), 0);
    // The toast leaves Save in view, and the title field has the keys: typing goes there.
    QQuickItem* toast = ui().snackHost().toast();
    QQuickItem* save = find(QStringLiteral("taskSave"));
    QVERIFY(toast && save);
    // The toast moves as it appears, and its rectangle can be compared only once it rests.
    QVERIFY(ui_->waitSettled(toast));
    const QRectF t = uitest::sceneRect(toast), b = uitest::sceneRect(save);
    QVERIFY2(!t.intersects(b), qPrintable(QStringLiteral("toast %1, save %2").arg(uitest::describe(t), uitest::describe(b))));
    QTRY_VERIFY(find(QStringLiteral("taskTitleField"))->hasActiveFocus());
    // The text is sent to the focus and not to a named field, so finding it in the form's title
    // shows where the focus was.
    ui_->typeText(QStringLiteral("Call"));
    QCOMPARE(form()->property("title").toString(), QStringLiteral("Call"));
    closeForm();
}

void TestTaskFormSheet::noteCounterAndChecklist() {
    start();
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    openForm({});
    QQuickItem* note = find(QStringLiteral("taskNoteField"));
    QVERIFY(note);
    // Just below the point where the counter appears: with 1599 characters there is none, and the
    // next one typed brings up "1600/2000".
    note->setProperty("text", QString(1599, QLatin1Char('n')));
    QVERIFY(!find(QStringLiteral("taskNoteCounter")));
    reveal(note);
    note->forceActiveFocus();
    // Puts the cursor behind the last character, so the key is added at the end.
    note->setProperty("cursorPosition", 1599);
    ui_->typeText(QStringLiteral("n"));
    QTRY_VERIFY(find(QStringLiteral("taskNoteCounter")));
    QCOMPARE(find(QStringLiteral("taskNoteCounter"))->property("text").toString(), QStringLiteral("1600/2000"));

    chooseTab(2);
    QTRY_VERIFY(find(QStringLiteral("checklistAddField")));
    find(QStringLiteral("checklistAddField"))->forceActiveFocus();
    // Blank text is not an entry, so Return leaves the checklist empty.
    ui_->typeText(QStringLiteral("   "));
    ui_->key(Qt::Key_Return);
    QCOMPARE(form()->property("checklist").toList().size(), 0);
    ui_->typeText(QStringLiteral("Buy paper"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("checklistAdd")));
    QCOMPARE(form()->property("checklist").toList().size(), 1);
    QCOMPARE(find(QStringLiteral("checklistAddField"))->property("text").toString(), QString());
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("checklistTick-0")));
    // Read from the form's own list, so the tick has changed the value and not just the look.
    QVERIFY(form()->property("checklist").toList().first().toMap().value("done").toBool());
    closeForm();
    // Closing by Escape stores no task, although the form held a note and a checklist entry.
    QCOMPARE(tasksRepoProvider().items()->size(), 0);
}

// An existing task of a finished project: the project stays chosen; the overview shows the
// values being edited; the time tab lists the task's entries.
void TestTaskFormSheet::overviewOfAnExistingTask() {
    start();
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    TaskItem t(testUuid(10));
    t.title = QStringLiteral("Archive the files");
    // A finished project. A form that offered only active projects would lose it on opening, and
    // the next save would then clear it from the task.
    t.projectUuid = testUuid(2);
    t.dueAt = QDateTime(QDate(2025, 6, 10), QTime(0, 0));
    tasksRepoProvider().save(t);
    TimeEntry e(testUuid(20));
    e.projectUuid = testUuid(2);
    // This ties the entry to the task; the time tab has to list it and count one session.
    e.taskUuid = t.uuid;
    e.startedAt = QDateTime(QDate(2025, 6, 14), QTime(9, 0));
    e.durationSeconds = 5400;
    timeEntriesRepoProvider().save(e);

    openForm({{"existing", t.uuid}});
    QCOMPARE(form()->property("projectUuid").toString(), testUuid(2));
    chooseTab(1);
    QTRY_VERIFY(find(QStringLiteral("taskTrackedCard")));
    QTRY_VERIFY(find(QStringLiteral("taskEntry-") + e.uuid));
    QCOMPARE(find(QStringLiteral("taskSessions"))->property("text").toString(), QStringLiteral("1 sessions"));
    QVERIFY(find(QStringLiteral("taskManualTime")));

    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskOverviewToggle")));
    QTRY_VERIFY(find(QStringLiteral("taskOverviewPanel")));
    QCOMPARE(ui_->popup(QStringLiteral("taskFormSheet"))->property("title").toString(), QStringLiteral("Task overview"));
    QCOMPARE(find(QStringLiteral("overviewTitle"))->property("text").toString(), QStringLiteral("Archive the files"));
    // The overview takes the place of the tabs, and the toggle brings them back together with the
    // title "Edit task".
    QVERIFY(!find(QStringLiteral("taskFormTabs")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskOverviewToggle")));
    QTRY_VERIFY(!find(QStringLiteral("taskOverviewPanel")));
    QCOMPARE(ui_->popup(QStringLiteral("taskFormSheet"))->property("title").toString(), QStringLiteral("Edit task"));
    closeForm();
}

// Qt Test runs the test once for each row, with init() and cleanup() around each, so both
// languages start from a new program.
void TestTaskFormSheet::overviewShowsTheEstimate_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("fa") << QStringLiteral("fa");
    QTest::newRow("en") << QStringLiteral("en");
}

// The form holds the estimate in the interface's digits (Persian in fa); the overview reads it
// whatever digits it holds.
void TestTaskFormSheet::overviewShowsTheEstimate() {
    QFETCH(QString, language);
    start(language);
    await(app().session().storeAuth(uitest::signedInAnswer()));
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    // Set again, because signing in brings the language of the profile and would undo the one
    // given to start().
    Localization::instance().setLanguage(language);
    TaskItem t(testUuid(11));
    t.title = QStringLiteral("Sketches");
    t.estimateMinutes = 90;
    tasksRepoProvider().save(t);

    openForm({{"existing", t.uuid}});
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskOverviewToggle")));
    QTRY_VERIFY(find(QStringLiteral("taskOverviewPanel")));
    QQuickItem* estimate = find(QStringLiteral("overviewEstimate"));
    QVERIFY(estimate);
    // The estimate is in minutes and the formatter is given seconds, so 90 becomes 5400. The
    // expected text is made under the same language as the page.
    QCOMPARE(estimate->property("value").toString(), Formats::duration(90 * 60));
    closeForm();
}

// Upload, thumbnail, preview, save to the device and removal through the form, against the
// reference server; what the edit leaves behind is deleted from the server's storage.
void TestTaskFormSheet::attachmentsAgainstTheReferenceServer() {
    ReferenceServer server;
    // Needs the server program to have been built; without it the test is skipped and does not
    // fail.
    if (!server.isRunning()) QSKIP("reference server not built");
    const QString email = QStringLiteral("neda@example.com"), password = QStringLiteral("password-123");
    QVERIFY(server.createUser(email, password));
    // Set before the program starts, so the login below already goes to this server.
    apiClientProvider().setBaseUrl(server.base());
    // The test keeps its own pointer and changes the answers between clicks.
    auto dialogs = std::make_shared<FakeDialogs>();
    setFileDialogs(dialogs);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("sketch.png"));
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(0x3B82F6));
    QVERIFY(image.save(picture));
    const QString huge = dir.filePath(QStringLiteral("huge.bin"));
    {
        // The inner scope closes the file, so it has its full size before the form looks at it.
        QFile f(huge);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 11 MiB, which is 11,534,336 bytes and above the 10 MB limit. resize() gives the file its
        // length without any content having to be written.
        QVERIFY(f.resize(11 * 1024 * 1024));
    }

    start();
    // A real login, unlike in the other tests, since the uploads need a session that the server
    // knows.
    await(app().session().login(email, password));
    QTRY_VERIFY(find(QStringLiteral("homeShell")));
    TaskItem t(testUuid(10));
    t.title = QStringLiteral("With files");
    tasksRepoProvider().save(t);

    // Upload a picture, then dismiss: the upload is deleted again.
    openForm({{"existing", t.uuid}});
    chooseTab(2);
    dialogs->openPath = picture;
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("attachmentAdd")));
    QTRY_COMPARE(form()->property("attachments").toList().size(), 1);
    const QVariantMap uploaded = form()->property("attachments").toList().first().toMap();
    QCOMPARE(uploaded.value("name").toString(), QStringLiteral("sketch.png"));
    QCOMPARE(uploaded.value("mime").toString(), QStringLiteral("image/png"));
    // The file is on the server before the task is saved, which is why dismissing the form later
    // has to delete it.
    QVERIFY(storedBytes() > 0);
    // Tiles are named after the uuid of the upload, so the name is known only now.
    const QString tile = QStringLiteral("attachment-") + uploaded.value("uuid").toString();
    QTRY_VERIFY(find(tile));
    QTRY_VERIFY_WITH_TIMEOUT(uitest::findItem(find(tile), QStringLiteral("attachmentThumb")), 10000);

    // The preview shows the picture; the save button writes a copy.
    QVERIFY(ui_->clickWhenSettled(tile));
    QTRY_VERIFY(opened(QStringLiteral("attachmentPreview")));
    // The item can exist before its picture has loaded; a width above 0 shows that there is
    // something to draw. The first half guards the second while the item is missing.
    QTRY_VERIFY(find(QStringLiteral("previewImage")) && find(QStringLiteral("previewImage"))->width() > 0);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("previewZoomIn")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("previewClose")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("attachmentPreview")));
    dialogs->savePath = dir.filePath(QStringLiteral("copy.png"));
    ui_->click(uitest::findItem(find(tile), QStringLiteral("attachmentSave")));
    QTRY_COMPARE(ui().snackHost().property("message").toString(), QStringLiteral("File saved."));
    // Reads the copy back as an image: 120x80 is the size drawn above, so the file holds the
    // picture itself.
    QCOMPARE(QImage(*dialogs->savePath).size(), QSize(120, 80));

    // Too large: refused with the reason, nothing added. Cancelled: nothing at all.
    dialogs->openPath = huge;
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("attachmentAdd")));
    QTRY_COMPARE(ui().snackHost().property("message").toString(),
                 QStringLiteral("This file is larger than 10 MB."));
    QCOMPARE(form()->property("attachments").toList().size(), 1);
    // Takes away the message about the size, so the check after the cancelled pick cannot see an
    // old one.
    ui().snackHost().dismiss();
    dialogs->openPath.reset();
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("attachmentAdd")));
    // The button is enabled again when the pick is over; only then does an unchanged list mean
    // anything.
    QTRY_VERIFY(find(QStringLiteral("attachmentAdd"))->isEnabled());
    QCOMPARE(form()->property("attachments").toList().size(), 1);
    QVERIFY(!ui().snackHost().property("showing").toBool());

    closeForm();
    // The deletion runs after the sheet has closed, so the figure is polled for up to ten seconds.
    QTRY_COMPARE_WITH_TIMEOUT(storedBytes(), qint64(0), 10000);
    QVERIFY(tasksRepoProvider().byUuid(t.uuid)->attachments.isEmpty());

    // Upload and save: kept. Remove and dismiss: still kept. Remove and save: deleted.
    openForm({{"existing", t.uuid}});
    chooseTab(2);
    dialogs->openPath = picture;
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("attachmentAdd")));
    QTRY_COMPARE(form()->property("attachments").toList().size(), 1);
    const QString kept = form()->property("attachments").toList().first().toMap().value("uuid").toString();
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskSave")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
    QCOMPARE(tasksRepoProvider().byUuid(t.uuid)->attachments.size(), 1);
    // The exact figure with one file stored, which the dismissed removal below has to leave
    // untouched.
    const qint64 oneFile = storedBytes();
    QVERIFY(oneFile > 0);

    // The order matters: the dismissed removal comes first and must keep the file, or the second
    // round would find no tile to remove.
    for (bool save : {false, true}) {
        openForm({{"existing", t.uuid}});
        chooseTab(2);
        QTRY_VERIFY(find(QStringLiteral("attachment-") + kept));
        ui_->click(uitest::findItem(find(QStringLiteral("attachment-") + kept), QStringLiteral("attachmentRemove")));
        QTRY_VERIFY(ui_->popup(QStringLiteral("confirmDialog")));
        QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
        QTRY_COMPARE(form()->property("attachments").toList().size(), 0);
        if (save) {
            QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskSave")));
            QTRY_VERIFY(!ui_->popup(QStringLiteral("taskFormSheet")));
            QTRY_COMPARE_WITH_TIMEOUT(storedBytes(), qint64(0), 10000);
            QVERIFY(tasksRepoProvider().byUuid(t.uuid)->attachments.isEmpty());
        } else {
            closeForm();
            // Nothing visible marks a deletion that does not happen, so a mistaken one is given
            // time to reach the server before the figure is compared.
            QTest::qWait(300);
            QCOMPARE(storedBytes(), oneFile);
            QCOMPARE(tasksRepoProvider().byUuid(t.uuid)->attachments.size(), 1);
        }
    }
}

// Eight passes, from two languages, two themes and two sizes, with five pictures each: 40 files.
void TestTaskFormSheet::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_TASKFORM_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_TASKFORM_SHOTS to a folder to write screenshots");
    QVERIFY(QDir().mkpath(dir));
    const auto shot = [&](const QString& name) {
        // Lets transitions come to rest before the window is grabbed.
        QTest::qWait(450);
        QVERIFY(ui_->window()->grabWindow().save(dir + QLatin1Char('/') + name));
    };
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        for (bool dark : {false, true}) {
            for (const auto& [sizeName, size] : {std::pair{QStringLiteral("narrow"), QSize(420, 900)},
                                                 std::pair{QStringLiteral("wide"), QSize(1200, 900)}}) {
                const QString suffix = QStringLiteral("-%1-%2-%3.png").arg(sizeName, dark ? "dark" : "light", lang);
                // Each pass starts a new program on an empty store, with the old one taken down in
                // the same order as in cleanup(). `sheets_` has to be null again, or openForm()
                // would use a deleted object.
                delete sheets_;
                sheets_ = nullptr;
                ui_.reset();
                fx_ = std::make_unique<CoreFixture>(kNow, false);
                start(lang, size, dark);
                await(app().session().storeAuth(uitest::signedInAnswer()));
                QTRY_VERIFY(find(QStringLiteral("homeShell")));
                // The signed-in profile brings its own language; the shot's one wins.
                Localization::instance().setLanguage(lang);
                const bool fa = lang == QLatin1String("fa");
                TaskItem t(testUuid(10));
                t.title = fa ? QStringLiteral("طراحی صفحهٔ اصلی") : QStringLiteral("Home page design");
                t.note = fa ? QStringLiteral("رنگ‌ها را با مشتری هماهنگ کن.") : QStringLiteral("Agree the colours with the client.");
                t.projectUuid = testUuid(1);
                t.priority = TaskPriority::high;
                t.status = TaskStatus::doing;
                t.repeat = TaskRepeat::weekly;
                t.estimateMinutes = 150;
                t.dueAt = QDateTime(QDate(2025, 6, 20), QTime(0, 0));
                // One entry ticked and one open, so both looks are in the picture.
                t.checklist = {{fa ? QStringLiteral("طرح اولیه") : QStringLiteral("First draft"), true},
                               {fa ? QStringLiteral("بازخورد مشتری") : QStringLiteral("Client feedback"), false}};
                // Records only, with no file uploaded behind them. The tiles get their name, type
                // and size from here; 245760 bytes are 240 KiB.
                t.attachments = {TaskAttachment{testUuid(40), QStringLiteral("brief.pdf"), QStringLiteral("application/pdf"), 245760},
                                 TaskAttachment{testUuid(41), QStringLiteral("budget.xlsx"), QStringLiteral("application/vnd.ms-excel"), 18000}};
                tasksRepoProvider().save(t);
                // Two sessions on 13 and 14 June, of 3600 and 5100 seconds, the first with a note.
                // Together they make 2 h 25 min, just under the estimate of 150 minutes.
                for (int n = 0; n < 2; ++n) {
                    TimeEntry e(testUuid(20 + n));
                    e.projectUuid = testUuid(1);
                    e.taskUuid = t.uuid;
                    e.startedAt = QDateTime(QDate(2025, 6, 13 + n), QTime(10, 0));
                    e.durationSeconds = 3600 + n * 1500;
                    e.note = n == 0 ? (fa ? QStringLiteral("جلسهٔ شروع") : QStringLiteral("Kickoff")) : QString();
                    timeEntriesRepoProvider().save(e);
                }
                openForm({{"existing", t.uuid}});
                shot(QStringLiteral("task") + suffix);
                chooseTab(1);
                shot(QStringLiteral("time") + suffix);
                chooseTab(2);
                shot(QStringLiteral("extras") + suffix);
                QVERIFY(ui_->clickWhenSettled(QStringLiteral("taskOverviewToggle")));
                QTRY_VERIFY(find(QStringLiteral("taskOverviewPanel")));
                shot(QStringLiteral("overview") + suffix);
                closeForm();
                // Without an existing task in the options the form opens empty, for a new one.
                openForm({});
                shot(QStringLiteral("new") + suffix);
                closeForm();
            }
        }
    }
}

// Provides main(). The moc output included below is needed because the class is defined in this
// .cpp file.
QTEST_MAIN(TestTaskFormSheet)
#include "tst_task_form_sheet.moc"
