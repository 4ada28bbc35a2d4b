// The export controls offscreen: the PDF button, the format buttons and sheet, and the CSV
// export with its toasts. The save dialog is faked. Every QML warning fails.
#include "app_context.h"
#include "exports.h"
#include "quick_file_dialogs.h"
#include "screen_harness.h"
#include "snack_host.h"
#include "test_support.h"
#include "theme/fonts.h"
#include "ui_context.h"
#include "utils/file_dialogs.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QCoro/QCoroTimer>

// Drives a small QML harness window whose properties record what the export controls reported,
// such as pdfTaps, lastFormat and picked. init() installs a fresh fake dialog object and loads the
// window in Persian; tests that need another language call load() again, which rebuilds store,
// program context and harness. The CSV test steers the fake to save, cancel, throw or name an
// unusable path, then checks the signal, the toast and the file. Two tests use the real
// QuickFileDialogs object instead, to check its own dialogs.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Stands in for the save dialog: a test sets the answer beforehand and reads back what was asked.
// The other questions have fixed answers, namely no file to open and yes to replacing.
class FakeDialogs : public FileDialogs {
public:
    // The path to answer with. Left empty, it is the answer of a user who cancelled.
    std::optional<QString> savePath;
    bool fail = false;
    QString suggested;
    // Above zero, the answer waits this many milliseconds, which keeps the dialog "open" long
    // enough for a second request to arrive.
    int delayMs = 0;
    // Counts the requests that got as far as this object, so a request dropped earlier does not
    // show here.
    int asked = 0;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString suggestedName) override {
        suggested = suggestedName;
        // Counted before the wait, so a request still pending is already included.
        ++asked;
        if (delayMs > 0) {
            QTimer timer;
            timer.setSingleShot(true);
            timer.start(delayMs);
            co_await timer;
        }
        // Thrown inside the coroutine, so the error reaches the caller when it awaits the task,
        // not when it makes the call.
        if (fail) throw FileDialogError(QStringLiteral("broken"));
        co_return std::optional<QString>(savePath);  // a copy: co_return moves from lvalues
    }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString&) override {}
};
}  // namespace

class TestExportControls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pdfButtonActsOnlyWithAnAction();
    void formatButtonsSideBySide_data();
    void formatButtonsSideBySide();
    void pickExportFormat();
    void exportCsvToasts_data();
    void exportCsvToasts();
    void replaceIsAskedInTheProgramsLanguage_data();
    void replaceIsAskedInTheProgramsLanguage();
    void doubleClickLeavesTheSaveDialogOpen();
    void oneSaveDialogAtATime();
    void screenshots();

private:
    void load(const QString& language);
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    // An item of the open format sheet (the page has buttons of the same names).
    QQuickItem* inSheet(const QString& name) const {
        // Climbs from the hint, which belongs to the sheet, and searches below each ancestor in
        // turn. The nearest match wins, so the sheet's own button is found before the climb
        // reaches a parent that also holds the page's button. Null when no sheet is open or
        // nothing matches.
        for (QQuickItem* a = find(QStringLiteral("exportFormatHint")); a; a = a->parentItem())
            if (QQuickItem* it = uitest::findItem(a, name)) return it;
        return nullptr;
    }
    void click(QQuickItem* item) { ui_->click(item); }
    QQuickItem* openPicker(const QVariant& hint);

    std::unique_ptr<TempStore> store_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
    // Borrowed from the harness and valid until ui_ is reset; load() and cleanup() renew or clear
    // it.
    QQuickWindow* window_ = nullptr;
    // Shared with the provider, so a test can still change the answers after the object has been
    // installed.
    std::shared_ptr<FakeDialogs> dialogs_;
};

void TestExportControls::initTestCase() {
    uitest::ScreenHarness::setUpTestCase({"js", "zelvant"});
}

void TestExportControls::init() {
    uitest::qmlProblems().clear();
    dialogs_ = std::make_shared<FakeDialogs>();
    setFileDialogs(dialogs_);
    load(QStringLiteral("fa"));
}

// Safe to call again within a test: the old harness goes before its store, and the new store and
// context exist before the new window loads. The language is set before the QML is created, so the
// first texts and the layout direction are already right. Item pointers taken before the call are
// dead afterwards.
void TestExportControls::load(const QString& language) {
    ui_.reset();
    store_.reset();
    store_ = std::make_unique<TempStore>();
    AppContext::create();  // the harness drops it
    Localization::instance().setLanguage(language);
    ui_ = std::make_unique<uitest::ScreenHarness>();
    QVERIFY(ui_->load(QUrl(QStringLiteral("qrc:/export-test/Harness.qml"))));
    window_ = ui_->window();
}

void TestExportControls::cleanup() {
    ui_.reset();
    store_.reset();
    window_ = nullptr;
    // Takes the fake out of the provider, so it does not outlive its test there.
    setFileDialogs(nullptr);
    QVERIFY_NO_QML_PROBLEMS();
}

void TestExportControls::pdfButtonActsOnlyWithAnAction() {
    QQuickItem* active = find(QStringLiteral("pdfActive"));
    QQuickItem* inactive = find(QStringLiteral("pdfInactive"));
    QVERIFY(active && inactive);
    QCOMPARE(uitest::findItem(active, QStringLiteral("pdfExportLabel"))->property("text").toString(),
             Localization::instance().t(QStringLiteral("reports.pdf_button")));
    // The pill sits at the start; the 8 of space after it is on the end side (left in Persian).
    QVERIFY(active->implicitWidth() > 40);
    click(active);
    QCOMPARE(window_->property("pdfTaps").toInt(), 1);
    click(active);
    QCOMPARE(window_->property("pdfTaps").toInt(), 2);
    // The count staying at 2 is the proof: a click on the button without an action must not reach
    // the window's counter.
    click(inactive);
    QCOMPARE(window_->property("pdfTaps").toInt(), 2);
}

void TestExportControls::formatButtonsSideBySide_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("fa") << "fa";
    QTest::newRow("en") << "en";
}

void TestExportControls::formatButtonsSideBySide() {
    QFETCH(QString, language);
    // init() has already loaded Persian; this replaces it with the row's language.
    load(language);
    QQuickItem* pdf = find(QStringLiteral("exportPdfButton"));
    QQuickItem* csv = find(QStringLiteral("exportCsvButton"));
    QVERIFY(pdf && csv);
    QCOMPARE(pdf->width(), csv->width());
    const qreal pdfX = pdf->mapToScene({0, 0}).x(), csvX = csv->mapToScene({0, 0}).x();
    // The distance between the two left edges is one width plus the gap, whichever button comes
    // first. With buttons 100 wide the edges lie 110 apart, and 110 - 100 leaves 10.
    QCOMPARE(qAbs(pdfX - csvX) - pdf->width(), 10.0);  // 10 apart
    // PDF comes first in reading order: at the right in Persian.
    QCOMPARE(pdfX > csvX, language == QLatin1String("fa"));
    QCOMPARE(pdf->property("text").toString(),
             Localization::instance().t(QStringLiteral("reports.export_action")));
    QCOMPARE(csv->property("text").toString(),
             Localization::instance().t(QStringLiteral("reports.export_csv")));
    click(csv);
    QCOMPARE(window_->property("lastFormat").toString(), QStringLiteral("csv"));
    click(pdf);
    QCOMPARE(window_->property("lastFormat").toString(), QStringLiteral("pdf"));

    // Ticked, the CSV button asks for the spreadsheet form; PDF is unaffected. The box sits
    // under the CSV button, inside the row's own height.
    QQuickItem* box = find(QStringLiteral("exportForSheetsBox"));
    QVERIFY(box);
    QVERIFY(box->mapToScene({0, 0}).y() >= csv->mapToScene({0, csv->height()}).y());
    QQuickItem* row = find(QStringLiteral("formats"));
    QVERIFY(row);
    // Both lower edges are compared in scene coordinates. The half pixel allows for rounding in
    // the layout.
    QVERIFY(box->mapToScene({0, box->height()}).y() <= row->mapToScene({0, row->height()}).y() + 0.5);
    click(box);
    QVERIFY(box->property("checked").toBool());
    click(csv);
    QCOMPARE(window_->property("lastFormat").toString(), QStringLiteral("csv_sheet"));
    click(pdf);
    QCOMPARE(window_->property("lastFormat").toString(), QStringLiteral("pdf"));
    // Unticking must bring the plain form back, so the choice is shown to follow the box and not
    // to stick after one use.
    click(box);
    click(csv);
    QCOMPARE(window_->property("lastFormat").toString(), QStringLiteral("csv"));
}

// Opens the format sheet through the window's pick function and returns its hint once it stands
// still, or null if it does not appear or settle. An invalid QVariant as the hint asks for the
// default text. The choice arrives later in the window's picked property.
QQuickItem* TestExportControls::openPicker(const QVariant& hint) {
    QVariant sheet;
    QMetaObject::invokeMethod(window_, "pick", Q_RETURN_ARG(QVariant, sheet),
                              Q_ARG(QVariant, hint));
    if (!QTest::qWaitFor([&] { return find(QStringLiteral("exportFormatHint")) != nullptr; }))
        return nullptr;
    // Tapped once the sheet has stopped sliding in.
    if (!ui_->waitSettled(find(QStringLiteral("exportFormatHint")))) return nullptr;
    return find(QStringLiteral("exportFormatHint"));
}

void TestExportControls::pickExportFormat() {
    QQuickItem* hint = openPicker(QVariant());
    QVERIFY(hint);
    QCOMPARE(hint->property("text").toString(),
             Localization::instance().t(QStringLiteral("reports.export_format_hint")));
    // Looked up inside the sheet, because the page behind has a button of the same name that would
    // leave picked unchanged.
    click(inSheet(QStringLiteral("exportCsvButton")));
    QTRY_COMPARE(window_->property("picked").toString(), QStringLiteral("csv"));

    // The earlier choice left "csv" in picked, so the test asks for PDF this time; a stale value
    // could not pass for the new answer.
    hint = openPicker(QStringLiteral("فقط ماه جاری"));
    QVERIFY(hint);
    QCOMPARE(hint->property("text").toString(), QStringLiteral("فقط ماه جاری"));
    click(inSheet(QStringLiteral("exportPdfButton")));
    QTRY_COMPARE(window_->property("picked").toString(), QStringLiteral("pdf"));

    QVERIFY(openPicker(QVariant()));
    QTest::keyClick(window_, Qt::Key_Escape);
    // Closing the sheet without a choice is reported as "none", which differs from the "pdf" left
    // by the step before.
    QTRY_COMPARE(window_->property("picked").toString(), QStringLiteral("none"));
}

void TestExportControls::exportCsvToasts_data() {
    QTest::addColumn<QString>("dialog");  // "save", "cancel", "throw", "unwritable"
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("toastKey");
    QTest::newRow("saved") << "save"
                           << "saved"
                           << "reports.csv_saved";
    QTest::newRow("cancelled") << "cancel"
                               << "cancelled" << QString();
    QTest::newRow("dialog failed") << "throw"
                                   << "failed"
                                   << "reports.csv_failed";
    QTest::newRow("folder gone") << "unwritable"
                                 << "failed"
                                 << "reports.csv_failed";
}

void TestExportControls::exportCsvToasts() {
    QFETCH(QString, dialog);
    QFETCH(QString, outcome);
    QFETCH(QString, toastKey);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("income.csv"));
    if (dialog == QLatin1String("save")) dialogs_->savePath = path;
    // The folder "gone" does not exist and QFile creates no folders, so opening the file for
    // writing fails although the dialog gave a path.
    if (dialog == QLatin1String("unwritable"))
        dialogs_->savePath = dir.filePath(QStringLiteral("gone/income.csv"));
    dialogs_->fail = dialog == QLatin1String("throw");
    // The spy is attached before the export starts, so an export that finishes at once is not
    // missed.
    QSignalSpy finished(&ui().exports(), &Exports::csvExportFinished);
    QMetaObject::invokeMethod(window_, "exportCsv", Q_ARG(QVariant, QStringLiteral("income.csv")));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toString(), outcome);
    QCOMPARE(dialogs_->suggested, QStringLiteral("income.csv"));
    // A cancel is the user's own choice and must stay silent, while both failures and a success
    // have to say something.
    if (toastKey.isEmpty()) {
        QVERIFY(!ui().snackHost().showing());
    } else {
        QVERIFY(ui().snackHost().showing());
        QCOMPARE(ui().snackHost().message(), Localization::instance().t(toastKey));
    }
    // The file may exist after a success and in no other case. For the missing folder this looks
    // at the plain path, which must not be used as a fallback.
    QCOMPARE(QFile::exists(path), outcome == QLatin1String("saved"));
    if (outcome != QLatin1String("saved")) return;
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The whole file is compared byte for byte: a UTF-8 byte order mark, CRLF line ends, a blank
    // line between the sections, and amounts as bare digits with a minus sign, as in -500. A
    // section without rows still gets its heading and a line saying so.
    const QByteArray expected =
        "\xEF\xBB\xBF" +
        QStringLiteral(
            "درآمدها\r\nتاریخ,مبلغ\r\n1403/02/15,1250000\r\n1403/02/16,-500\r\n\r\n"
            "هزینه‌ها\r\nشرح\r\nموردی نیست\r\n")
            .toUtf8();
    QCOMPARE(f.readAll(), expected);
}

// Review pictures of the buttons and the format sheet, in Persian and English, when
// ZELVANT_SHOTS names a folder.
void TestExportControls::replaceIsAskedInTheProgramsLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("replaced");
    // The button to press and the answer expected from it. Cancelling has to come back as false,
    // so that the file is kept.
    QTest::newRow("fa replace") << "fa" << "confirmAction" << true;
    QTest::newRow("fa keep") << "fa" << "confirmCancel" << false;
    QTest::newRow("en replace") << "en" << "confirmAction" << true;
}

// The real dialogs' question before a file is replaced: the program's own dialog and words.
void TestExportControls::replaceIsAskedInTheProgramsLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, button);
    load(language);
    QuickFileDialogs dialogs;
    // A QCoro task starts running when it is called, so the question comes up while the test still
    // holds the unfinished answer. The path has a folder in it to show that the text names just
    // the file.
    QCoro::Task<bool> answer = dialogs.confirmReplace(QStringLiteral("/tmp/somewhere/گزارش.pdf"));
    QTRY_VERIFY(find(QStringLiteral("confirmMessage")));
    QCOMPARE(find(QStringLiteral("confirmMessage"))->property("text").toString(),
             tr_(QStringLiteral("common.replace_file_confirm"), {{QStringLiteral("name"), QStringLiteral("گزارش.pdf")}}));
    QCOMPARE(find(QStringLiteral("confirmAction"))->property("text").toString(), tr_(QStringLiteral("common.replace")));
    // ZELVANT_EXPORT_SHOTS=<dir> (under xvfb-run): the question as shown.
    if (const QString dir = qEnvironmentVariable("ZELVANT_EXPORT_SHOTS"); !dir.isEmpty()) {
        QTest::qWait(400);
        QDir().mkpath(dir);
        window_->grabWindow().save(QStringLiteral("%1/replace-%2.png").arg(dir, language));
    }
    QQuickItem* pressed = find(button);
    uitest::ScreenHarness::settle(pressed);
    click(pressed);
    // await takes over the task and gives its result once the button has answered it; QTEST
    // compares that with the row's "replaced" column.
    QTEST(await(std::move(answer)), "replaced");
}

// The second press of a double click on an export button arrives once the save dialog is up:
// it must not dismiss the dialog (which would read as a cancel and give no document).
void TestExportControls::doubleClickLeavesTheSaveDialogOpen() {
    load(QStringLiteral("en"));
    QuickFileDialogs dialogs;
    QCoro::Task<std::optional<QString>> chosen = dialogs.chooseSavePath(QStringLiteral("dossier.pdf"));
    // Lands near the window's corner, away from the dialog, which is where a press could be taken
    // as a wish to dismiss it.
    QTest::mouseClick(window_, Qt::LeftButton, {}, QPoint(4, 4));
    // Long enough for a dismissal and its closing animation to finish the task, so a task still
    // pending means the press was ignored.
    QTest::qWait(1000);
    QVERIFY2(!chosen.isReady(), "the second press dismissed the save dialog");
    // Escape must still work as a cancel. This shows that the dialog can be closed on purpose, and
    // it ends the task before the local dialogs object is destroyed.
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(chosen.isReady());
    QVERIFY(!await(std::move(chosen)));
}

// A second export asking for a save path while the first one's dialog is open is dropped.
void TestExportControls::oneSaveDialogAtATime() {
    auto slow = std::make_shared<FakeDialogs>();
    slow->savePath = QStringLiteral("/tmp/one.pdf");
    // The first request is still waiting when the second is made on the next line but one, and the
    // second must come back empty without waiting for it.
    slow->delayMs = 200;
    setFileDialogs(slow);
    QCoro::Task<std::optional<QString>> first = fileDialogsProvider().chooseSavePath(QStringLiteral("a.pdf"));
    QCoro::Task<std::optional<QString>> second = fileDialogsProvider().chooseSavePath(QStringLiteral("a.pdf"));
    QCOMPARE(await(std::move(second)), std::optional<QString>());
    QCOMPARE(await(std::move(first)), std::optional<QString>(QStringLiteral("/tmp/one.pdf")));
    // One request reached the dialogs although two were made, so the second was turned away before
    // it got there.
    QCOMPARE(slow->asked, 1);
    // Once it is answered the next export asks again.
    QCOMPARE(await(fileDialogsProvider().chooseSavePath(QStringLiteral("b.pdf"))),
             std::optional<QString>(QStringLiteral("/tmp/one.pdf")));
    setFileDialogs(dialogs_);
}

void TestExportControls::screenshots() {
    const QString folder = qEnvironmentVariable("ZELVANT_SHOTS");
    if (folder.isEmpty()) QSKIP("ZELVANT_SHOTS not set");
    QDir().mkpath(folder);
    for (const QString& language : {QStringLiteral("fa"), QStringLiteral("en")}) {
        load(language);
        // Time for the new window to finish drawing before it is grabbed.
        QTest::qWait(300);
        QVERIFY(window_->grabWindow().save(
            QDir(folder).filePath(QStringLiteral("export-buttons-%1.png").arg(language))));
        QVERIFY(openPicker(QVariant()));
        QTest::qWait(300);
        QVERIFY(window_->grabWindow().save(
            QDir(folder).filePath(QStringLiteral("export-sheet-%1.png").arg(language))));
        QTest::keyClick(window_, Qt::Key_Escape);
        // The sheet gets time to close before the next language tears the window down.
        QTest::qWait(400);
    }
}

QTEST_MAIN(TestExportControls)
#include "tst_export_controls.moc"
