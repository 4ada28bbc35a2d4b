// The import sheet in the real program, offscreen, reached from the settings tab and driven
// through objectNames: a Toggl export picked through the (fake) file dialog, its counts and bad
// rows, the toman rate, Cancel writing nothing, Confirm writing everything and the toast's undo
// taking it all back. Every QML warning fails the test. With ZELVANT_IMPORT_SHOTS=<dir> (under
// xvfb-run) `screenshots` writes the sheet in fa and en, narrow and wide, light and dark.
#include "app_context.h"
#include "nav/home_nav.h"
#include "nav/home_shell.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "session/session_controller.h"
#include "test_support.h"
#include "theme/theme_mode.h"
#include "utils/file_dialogs.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

// Walks the import sheet through its life on a fresh store for each test: start() signs in and
// opens the tab with the import button, openSheet() writes a CSV and picks it through the
// installed fake dialog, and the test then cancels, confirms or dismisses. Results are read from
// three places: texts found by objectName, properties of the sheet's model, and the repositories'
// counts. The screen runs on the fixture's store, so it is always taken down before the fixture.
// The QML plugin is a static one and has to be named here to be linked in.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Local noon in milliseconds, given to each fixture so that no result depends on the day the test
// runs.
const qint64 kNow = QDateTime(QDate(2025, 6, 15), QTime(12, 0)).toMSecsSinceEpoch();

// Answers each question at once, without a window: the open dialog gives openPath, the save dialog
// behaves as cancelled, replacing a file is refused and opening a document does nothing.
class FakeDialogs : public FileDialogs {
public:
    // Empty until openSheet() sets it. It is read at the moment of the call, so it may change
    // after the dialogs are installed.
    std::optional<QString> openPath;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return openPath; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> confirmReplace(QString) override { co_return false; }
    void openDocument(const QString&) override {}
};

// A Toggl Track detailed export: three readable rows (one client here already), one without a
// date.
QByteArray togglExport(bool fa) {
    // A UTF-8 byte order mark comes first, so the reader has to get past it before it can match
    // the first column name.
    QByteArray out("\xEF\xBB\xBF");
    out +=
        "User,Email,Client,Project,Task,Description,Billable,Start date,Start time,End date,"
        "End time,Duration,Tags,Amount (USD)\r\n";
    const QString client = fa ? QStringLiteral("نشر کتاب") : QStringLiteral("Acme");
    const QString project = fa ? QStringLiteral("وبگاه") : QStringLiteral("Website");
    const QString task = fa ? QStringLiteral("طراحی") : QStringLiteral("Design");
    // Start and end time are nine hours apart in every row while Duration says less, so the
    // expected worth only comes out when Duration is read. The comma in the quoted description
    // would shift the later columns if quotes were ignored. All six values go into one arg() call,
    // so a % inside a value is not replaced again.
    auto row = [&](const QString& p, const QString& t, const QString& date, const QString& dur,
                   const QString& amount) {
        out += QStringLiteral(
                   "Sam,sam@example.com,%1,%2,%3,\"Work, part\",Yes,%4,09:00:00,%4,"
                   "18:00:00,%5,,%6\r\n")
                   .arg(client, p, t, date, dur, amount)
                   .toUtf8();
    };
    // 67.50 for 1.5 hours and 33.75 for 0.75 hours both come to 45 dollars an hour, the rate
    // behind the amount checked later.
    row(project, task, "2024-03-01", "01:30:00", "67.50");
    row(project, task, "2024-03-02", "00:45:00", "33.75");
    // A second project with neither task nor amount: it raises the projects to two but leaves the
    // tasks at one and the billable worth unchanged.
    row(fa ? QStringLiteral("بازاریابی") : QStringLiteral("Marketing"), "", "2024-03-03",
        "02:00:00", "");
    row(project, "", "March 4th", "01:00:00", "");
    return out;
}

}  // namespace

class TestImportSheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    void init();
    void cleanup();

    void previewThenCancelWritesNothing();
    void confirmWritesAllAndUndoTakesItBack();
    void closedWhileWritingStillOffersUndo();
    void screenshots();

private:
    void start(const QString& language = QStringLiteral("en"), QSize size = {520, 900},
               bool dark = false);
    // Needs start() first. On return a file has been picked and the model is ready.
    void openSheet(bool fa = false);
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    // Null when the sheet is gone, so it is read only while the popup is known to be there.
    QObject* model() const {
        QObject* sheet = ui_->popup(QStringLiteral("importSheet"));
        return sheet ? sheet->property("model").value<QObject*>() : nullptr;
    }
    // The sheet's body scrolls: scrolled to the item until it is in the window, then clicked.
    void clickInSheet(const QString& name) {
        // The whole body is tried again until it returns true, because a layout change between two
        // tries can move the item out of the window once more. The item is looked up afresh each
        // time, so no stale pointer is kept.
        QTRY_VERIFY([&] {
            QQuickItem* item = find(name);
            if (!item) return false;
            uitest::ScreenHarness::reveal(item);
            uitest::ScreenHarness::settle(item);
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            return r.top() >= 0 && r.bottom() <= ui_->window()->height();
        }());
        QVERIFY(ui_->clickWhenSettled(name));
    }
    QString text(const QString& name) const {
        QQuickItem* item = find(name);
        return item ? item->property("text").toString() : QString();
    }

    QTemporaryDir dir_;
    // Shared with the installed dialogs, which lets openSheet() change the answer after init().
    std::shared_ptr<FakeDialogs> dialogs_;
    std::unique_ptr<CoreFixture> fx_;
    // Declared last, so it is also destroyed before the fixture whose store it uses.
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

void TestImportSheet::init() {
    // Warnings left from earlier must not be counted against this test.
    uitest::qmlProblems().clear();
    fx_ = std::make_unique<CoreFixture>(kNow, false);
    dialogs_ = std::make_shared<FakeDialogs>();
    setFileDialogs(dialogs_);
}

void TestImportSheet::cleanup() {
    // The order matters: the screen goes first, while its store and dialogs still exist. The check
    // for QML warnings comes last so that warnings raised while the screen is torn down count as
    // well.
    ui_.reset();
    fx_.reset();
    setFileDialogs(nullptr);
    QVERIFY_NO_QML_PROBLEMS();
}

void TestImportSheet::start(const QString& language, QSize size, bool dark) {
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->startSignedIn(fx_->store(), language, size));
    app().themeMode().setByName(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    // The import button lives on this tab; waiting for it means the page is built when start()
    // returns.
    app().homeTab().setTab(HomeTabController::kMore);
    QTRY_VERIFY(find(QStringLiteral("moreImport")));
}

void TestImportSheet::openSheet(bool fa) {
    // The name matters, since the sheet shows it on its file button. The folder is shared by the
    // tests, and opening for writing replaces the earlier file.
    const QString path = dir_.filePath(QStringLiteral("Toggl_time_entries.csv"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(togglExport(fa));
    // Closed before the pick, so that all the bytes are on disk when the sheet reads them.
    f.close();
    dialogs_->openPath = path;
    uitest::ScreenHarness::reveal(find(QStringLiteral("moreImport")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("moreImport")));
    QTRY_VERIFY(ui_->popup(QStringLiteral("importSheet")));
    // Not ready before a file is chosen; this makes the wait below prove that the pick caused it.
    QVERIFY(!model()->property("ready").toBool());
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("importChooseFile")));
    QTRY_VERIFY(model()->property("ready").toBool());
}

void TestImportSheet::previewThenCancelWritesNothing() {
    start();
    // Saved before the sheet opens and written in capitals, while the file says Acme. The match
    // has to ignore case, which is why no new client is counted and the existing one is named.
    Client acme(newUuid());
    acme.name = QStringLiteral("ACME");
    clientsRepoProvider().save(acme);
    openSheet();
    QCOMPARE(text(QStringLiteral("importChooseFile")), QStringLiteral("Toggl_time_entries.csv"));
    QCOMPARE(model()->property("formatIndex").toInt(), 0);  // detected: Toggl
    QCOMPARE(text(QStringLiteral("importEntries")), QStringLiteral("Time entries: 3"));
    QCOMPARE(text(QStringLiteral("importCreated-0")), QStringLiteral("new: 0"));  // clients
    QCOMPARE(text(QStringLiteral("importCreated-1")), QStringLiteral("new: 2"));  // projects
    QCOMPARE(text(QStringLiteral("importCreated-2")), QStringLiteral("new: 1"));  // tasks
    QVERIFY(text(QStringLiteral("importExisting")).contains(QStringLiteral("ACME")));
    QVERIFY(find(QStringLiteral("importBadRow-5")));
    QVERIFY(text(QStringLiteral("importBadRow-5")).contains(QStringLiteral("March 4th")));
    QVERIFY(!ui_->find(QStringLiteral("importProblem")));

    // Without a toman rate the file's rates are not used; with one the amount shows.
    QVERIFY(!find(QStringLiteral("importAmount")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("importTomanRate")));
    // Persian digits for 58000, typed into the English sheet: the field has to take both kinds.
    ui_->typeText(QStringLiteral("۵۸۰۰۰"));
    QTRY_VERIFY(find(QStringLiteral("importAmount")));
    QTRY_VERIFY(model()->property("ready").toBool());
    // 45 dollars an hour at 58,000: 2,610,000 an hour, for 2 h 15 min.
    QCOMPARE(text(QStringLiteral("importAmount")),
             QStringLiteral("Billable hours worth 5,872,500 toman"));

    // Added behind the digits already there, which makes the rate unreadable: an error shows and
    // confirming is off.
    ui_->typeText(QStringLiteral("x"));
    QTRY_VERIFY(!text(QStringLiteral("importTomanRateError")).isEmpty());
    QVERIFY(!ui_->findAny(QStringLiteral("importConfirm"))->property("enabled").toBool());

    // The plain-CSV format shows the columns it reads.
    QVERIFY(!find(QStringLiteral("importMapping")));
    model()->setProperty("formatIndex", 3);
    QTRY_VERIFY(find(QStringLiteral("importMapping")));
    QTRY_VERIFY(find(QStringLiteral("importColumn-1")));
    // The sheet's layout settles once the new plan is in.
    QTRY_VERIFY(!model()->property("busy").toBool());

    // The twelve column rows push the buttons below the window.
    clickInSheet(QStringLiteral("importCancel"));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("importSheet")));
    // The one client left is ACME, saved by the test itself; the counts from the preview must not
    // have reached the repositories.
    QCOMPARE(timeEntriesRepoProvider().count(), 0);
    QCOMPARE(projectsRepoProvider().count(), 0);
    QCOMPARE(clientsRepoProvider().count(), 1);
    // Looks past the repository at the stored records, so an entry that was written and then
    // hidden would be noticed too.
    QVERIFY(LocalStore::records(Collection::TimeEntries, true).empty());
}

void TestImportSheet::confirmWritesAllAndUndoTakesItBack() {
    start();
    openSheet();
    clickInSheet(QStringLiteral("importConfirm"));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("importSheet")));
    // Read without waiting: the sheet may close only when everything is written. No client was
    // saved beforehand here, so Acme is created and counted.
    QCOMPARE(timeEntriesRepoProvider().count(), 3);
    QCOMPARE(projectsRepoProvider().count(), 2);
    QCOMPARE(clientsRepoProvider().count(), 1);
    QCOMPARE(tasksRepoProvider().count(), 1);
    QTRY_VERIFY(find(QStringLiteral("toastAction")));
    QCOMPARE(text(QStringLiteral("toastMessage")), QStringLiteral("Time entries imported: 3"));
    ui_->click(find(QStringLiteral("toastAction")));
    QTRY_COMPARE(timeEntriesRepoProvider().count(), 0);
    // Only the entries are waited for; projects, clients and tasks have to be gone by the time the
    // entries are.
    QCOMPARE(projectsRepoProvider().count(), 0);
    QCOMPARE(clientsRepoProvider().count(), 0);
    QCOMPARE(tasksRepoProvider().count(), 0);
}

// The sheet closed while the import is still being written: the writing ends and its toast
// with the undo still appears, from the page that opened the sheet.
void TestImportSheet::closedWhileWritingStillOffersUndo() {
    start();
    openSheet();
    QObject* sheet = ui_->popup(QStringLiteral("importSheet"));
    // Confirm and dismiss are called directly, one after the other, with no event loop in between
    // as there would be between two clicks. That puts the closing inside the writing.
    QVERIFY(QMetaObject::invokeMethod(model(), "confirm"));
    QVERIFY(QMetaObject::invokeMethod(sheet, "dismiss"));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("importSheet")));
    // Waited for, unlike in the test above, since the sheet is now gone before the entries are in.
    QTRY_COMPARE(timeEntriesRepoProvider().count(), 3);
    QTRY_VERIFY(find(QStringLiteral("toastAction")));
    QCOMPARE(text(QStringLiteral("toastMessage")), QStringLiteral("Time entries imported: 3"));
    ui_->click(find(QStringLiteral("toastAction")));
    QTRY_COMPARE(timeEntriesRepoProvider().count(), 0);
    QCOMPARE(projectsRepoProvider().count(), 0);
}

void TestImportSheet::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_IMPORT_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_IMPORT_SHOTS to a folder to write screenshots");
    QVERIFY(QDir().mkpath(dir));
    for (const QString& lang : {QStringLiteral("fa"), QStringLiteral("en")}) {
        for (bool dark : {false, true}) {
            for (const auto& [sizeName, size] :
                 {std::pair{QStringLiteral("narrow"), QSize(420, 900)},
                  std::pair{QStringLiteral("wide"), QSize(1200, 900)}}) {
                // The screen is dropped before its fixture is replaced, and each picture starts
                // from an empty store.
                ui_.reset();
                fx_ = std::make_unique<CoreFixture>(kNow, false);
                start(lang, size, dark);
                openSheet(lang == QLatin1String("fa"));
                model()->setProperty("tomanRate", QStringLiteral("58000"));
                QTRY_VERIFY(model()->property("ready").toBool());
                // A fixed pause lets movement on the sheet end before the window is grabbed.
                QTest::qWait(450);
                // Gives names such as import-narrow-light-fa.png, eight pictures in all.
                QVERIFY(ui_->window()->grabWindow().save(
                    dir + QStringLiteral("/import-%1-%2-%3.png")
                              .arg(sizeName, dark ? "dark" : "light", lang)));
            }
        }
    }
}

// The class has Q_OBJECT in a .cpp, so its moc file has to be included below, after the class.
QTEST_MAIN(TestImportSheet)
#include "tst_import_sheet.moc"
