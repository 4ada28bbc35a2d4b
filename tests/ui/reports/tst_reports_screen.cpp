// The reports page on the screen harness, driven through objectNames. Every QML warning fails
// the test. With ZELVANT_REPORTS_SHOTS=<dir> (under xvfb-run) `screenshots` writes the page empty
// and filled and the export options, narrow and wide, fa and en, light and dark.
#include "reports_model.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "test_support.h"
#include "theme/theme.h"
#include "utils/file_dialogs.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Makes this executable refer to the statically linked QML plugin; without the reference the
// linker may leave the module out.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Seeded records hang on this fixed day, not on the machine's date. The tests expect to see them
// as soon as the page opens, so the page's first period has to cover it.
const QDate kToday(2025, 6, 15);

// Answers the file questions at once, with no user, and notes what was asked: `suggested` holds
// the offered names, `opened` the documents handed over for viewing.
class SavingDialogs : public FileDialogs {
public:
    QString folder;
    QStringList suggested;
    QStringList opened;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return std::nullopt; }
    // The path is the folder plus the suggested name, so "work-report.csv" lands at
    // <folder>/work-report.csv, the path exportWithoutIncome waits for. An empty optional would
    // stand for a cancelled dialog.
    QCoro::Task<std::optional<QString>> chooseSavePath(QString name) override {
        suggested << name;
        std::optional<QString> path(folder + QLatin1Char('/') + name);
        co_return path;
    }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString& path) override { opened << path; }
};

// Saves one linked set of records: three done tasks with a time entry each, a payment and an
// expense, all on project 11. It needs the fixture from init() and runs before open() in these
// tests, so the page starts with the data.
void seed() {
    Client c(testUuid(1));
    c.name = QStringLiteral("نگار رضایی");
    clientsRepoProvider().save(c);
    Project p(testUuid(11));
    p.title = QStringLiteral("وب‌سایت فروشگاه");
    p.clientUuid = testUuid(1);
    projectsRepoProvider().save(p);
    const QStringList titles{QStringLiteral("طراحی صفحه اصلی"), QStringLiteral("Checkout flow review"),
                             QStringLiteral("رفع اشکال پرداخت")};
    for (int i = 0; i < titles.size(); ++i) {
        TaskItem t(testUuid(20 + i));
        t.title = titles[i];
        t.projectUuid = testUuid(11);
        t.status = TaskStatus::done;
        // Created on 10 June but done on 15 June: only the completion falls on kToday.
        t.createdAt = QDateTime(kToday.addDays(-5), QTime(9, 0));
        t.doneAt = QDateTime(kToday, QTime(9 + i, 0));
        tasksRepoProvider().save(t);
        TimeEntry e(testUuid(40 + i));
        e.projectUuid = testUuid(11);
        e.taskUuid = testUuid(20 + i);
        e.startedAt = QDateTime(kToday, QTime(8 + i, 0));
        // The entries last 3600, 4500 and 5400 seconds, 3 h 45 min in all. The second runs from
        // 09:00 to 10:15 and overlaps the third, which starts at 10:00, so a sum of durations
        // differs from the time span.
        e.durationSeconds = 3600 + 900 * i;
        e.note = i == 1 ? QStringLiteral("Pairing with the client") : QString();
        timeEntriesRepoProvider().save(e);
    }
    // With the expense below, the net is 12,500,000 - 1,800,000 = 10,700,000. The note is also the
    // text that must be absent from a CSV exported without income.
    PaymentRecord pay(testUuid(60));
    pay.amount = 12500000;
    pay.date = QDateTime(kToday, QTime(12, 0));
    pay.projectUuid = testUuid(11);
    pay.note = QStringLiteral("پیش‌پرداخت");
    paymentRecordsRepoProvider().save(pay);
    Expense x(testUuid(70));
    x.amount = 1800000;
    x.date = QDateTime(kToday, QTime(13, 0));
    x.projectUuid = testUuid(11);
    expensesRepoProvider().save(x);
}

}  // namespace

class TestReportsScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    void init() {
        uitest::qmlProblems().clear();
        Localization::instance().setLanguage(QStringLiteral("en"));
        fx_.emplace();
        dialogs_ = std::make_shared<SavingDialogs>();
        dialogs_->folder = dir_.path();
        setFileDialogs(dialogs_);
    }
    // The page goes before the fixture whose records it shows. The warnings are checked last, so
    // one raised while the page is torn down still fails the test.
    void cleanup() {
        ui_.reset();
        setFileDialogs(nullptr);
        fx_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void emptyPeriodShowsHintsAndNoHourlyValue();
    void figuresFollowTheRecords();
    void exportWithoutIncome_data();
    void exportWithoutIncome();
    void screenshots();

private:
    // Builds a new harness, dropping an earlier one, and returns the pushed page, or null when the
    // harness window does not load; callers check it first. The language is set before loading, so
    // texts and font agree from the first frame.
    QQuickItem* open(const QString& language = QStringLiteral("en"), bool dark = false, int width = 420,
                     int height = 760) {
        Localization::instance().setLanguage(language);
        ui_.emplace();
        if (!ui_->load(uitest::ScreenHarness::kHarnessUrl,
                       {{"dark", dark}, {"width", width}, {"height", height},
                        {"fontFamily", Theme::fontFamily(language)}}))
            return nullptr;
        return ui_->push(QStringLiteral("features/reports/ReportsScreen.qml"));
    }
    ReportsModel* model(QQuickItem* page) { return page->property("report").value<ReportsModel*>(); }

    std::optional<CoreFixture> fx_;
    std::optional<uitest::ScreenHarness> ui_;
    std::shared_ptr<SavingDialogs> dialogs_;
    // One folder for the whole run, so files of earlier rows stay in it. Each export row needs its
    // own file name, or QFile::exists would be met by an old file.
    QTemporaryDir dir_;
};

void TestReportsScreen::emptyPeriodShowsHintsAndNoHourlyValue() {
    QQuickItem* page = open();
    QVERIFY(page);
    for (const char* hint : {"reportsNoTasks", "reportsNoTime", "reportsNoIncome"})
        QVERIFY2(ui_->find(QString::fromLatin1(hint)), hint);
    // The income card stays on an empty page, while the hourly value and the expenses are left
    // out.
    QVERIFY(ui_->find(QStringLiteral("reportsIncome")));
    QVERIFY(!ui_->find(QStringLiteral("reportsHourly")));
    QVERIFY(!ui_->find(QStringLiteral("reportsExpenses")));
    // Time alone still hides the hourly value.
    TimeEntry e(testUuid(40));
    e.projectUuid = testUuid(11);
    e.startedAt = QDateTime(kToday, QTime(8, 0));
    e.durationSeconds = 3600;
    // Saved while the page is open: the row must appear without a reload. This test saves no
    // project 11, so the entry must be listed even though its project cannot be found.
    timeEntriesRepoProvider().save(e);
    QTRY_VERIFY(ui_->find(QStringLiteral("reportEntry-") + testUuid(40)));
    QVERIFY(!ui_->find(QStringLiteral("reportsHourly")));
    QVERIFY(!ui_->find(QStringLiteral("reportsNoTime")));
}

void TestReportsScreen::figuresFollowTheRecords() {
    seed();
    QQuickItem* page = open();
    QVERIFY(page);
    QVERIFY(ui_->find(QStringLiteral("reportTask-") + testUuid(22)));
    QVERIFY(ui_->find(QStringLiteral("reportPayment-") + testUuid(60)));
    QVERIFY(ui_->find(QStringLiteral("reportsHourly")));
    QVERIFY(ui_->find(QStringLiteral("reportsNet")));
    // A custom range before today: the lists empty at once.
    ReportsModel* m = model(page);
    // From becomes 12 June and to 11 June, a reversed pair. Both days lie before the records of 15
    // June, so the lists are empty whichever way the pair is ordered.
    m->setPeriod(ReportsModel::Custom);
    m->setFromDate(kToday.addDays(-3));
    m->setToDate(kToday.addDays(-4));
    QTRY_VERIFY(ui_->find(QStringLiteral("reportsNoTasks")));
    QVERIFY(!ui_->find(QStringLiteral("reportTask-") + testUuid(22)));
    QVERIFY(!ui_->find(QStringLiteral("reportsHourly")));
    QVERIFY(ui_->find(QStringLiteral("reportsFrom")));
}

// Each row pairs a button's objectName with the file name its export suggests; a changed
// suggestion must be changed here too.
void TestReportsScreen::exportWithoutIncome_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::newRow("csv") << "exportCsvButton" << "work-report.csv";
    QTest::newRow("pdf") << "exportPdfButton" << "work-report.pdf";
}

// The options sheet: the income switch turned off, then a format chosen; the file carries the
// choice and the page keeps its income card.
void TestReportsScreen::exportWithoutIncome() {
    QFETCH(QString, button);
    QFETCH(QString, file);
    seed();
    QQuickItem* page = open(QStringLiteral("en"), false, 420, 1200);  // the whole sheet in view
    QVERIFY(page);
    QQuickItem* exportButton = ui_->find(QStringLiteral("reportsExport"));
    QVERIFY(exportButton);
    // The button is only checked to exist; the sheet is opened through the page's own function.
    QMetaObject::invokeMethod(page, "showExportOptions");
    QTRY_VERIFY(ui_->popup(QStringLiteral("reportsExportSheet")));
    // A popup exists before its opening transition ends. `opened` turns true once it is fully
    // open, and only then are clicks sent to it.
    QTRY_VERIFY(ui_->popup(QStringLiteral("reportsExportSheet"))->property("opened").toBool());
    ui_->click(QStringLiteral("optIncome"));
    // The model must hold the new choice before a format is clicked, since that click starts the
    // export.
    QTRY_VERIFY(!model(page)->options().income);
    // Connected before the click, so an export that finishes quickly is still counted.
    QSignalSpy pdfDone(model(page), &ReportsModel::pdfExportFinished);
    ui_->click(button);
    const QString path = dir_.path() + QLatin1Char('/') + file;
    QTRY_VERIFY(QFile::exists(path));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("reportsExportSheet")));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The CSV can be searched as text: the work log heading must be there, the income heading and
    // the payment's note must not. tr_ gives the headings in the language open() set.
    if (file.endsWith(QLatin1String(".csv"))) {
        const QString text = QString::fromUtf8(bytes);
        QVERIFY(text.contains(tr_("reports.work_log")));
        QVERIFY(!text.contains(tr_("reports.income")));
        QVERIFY(!text.contains(QStringLiteral("پیش‌پرداخت")));
    } else {
        // The PDF is checked by its leading signature, one "saved" result, and being handed to
        // openDocument exactly once under the saved path.
        QVERIFY(bytes.startsWith("%PDF"));
        QTRY_COMPARE(pdfDone.size(), 1);
        QCOMPARE(pdfDone[0][0].toString(), QStringLiteral("saved"));
        QCOMPARE(dialogs_->opened, QStringList{path});
    }
    QVERIFY(ui_->find(QStringLiteral("reportsIncome")));
}

void TestReportsScreen::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_REPORTS_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_REPORTS_SHOTS to a folder to write screenshots");
    // Empty comes first because seed() is not undone within a test. The loops give 8 empty pages,
    // 8 filled ones and 8 option sheets, 24 images, such as report-narrow-light-fa.png.
    for (const bool filled : {false, true}) {
        if (filled) seed();
        for (const QString& language : {QStringLiteral("fa"), QStringLiteral("en")}) {
            for (const bool dark : {false, true}) {
                for (const QSize size : {QSize(420, 900), QSize(1100, 900)}) {
                    const QString suffix = QStringLiteral("-%1-%2-%3.png")
                                               .arg(size.width() < 900 ? "narrow" : "wide",
                                                    dark ? "dark" : "light", language);
                    QQuickItem* page = open(language, dark, size.width(), size.height());
                    QVERIFY(page);
                    QTest::qWait(150);
                    // save() returns false when the folder does not exist, so it must be there
                    // beforehand.
                    QVERIFY(ui_->window()->grabWindow().save(dir + (filled ? "/report" : "/empty") + suffix));
                    if (filled) {
                        QMetaObject::invokeMethod(page, "showExportOptions");
                        QTRY_VERIFY(ui_->popup(QStringLiteral("reportsExportSheet")));
                        QTRY_VERIFY(ui_->popup(QStringLiteral("reportsExportSheet"))->property("opened").toBool());
                        QVERIFY(ui_->window()->grabWindow().save(dir + "/options" + suffix));
                    }
                    // Dropped here because open() switches the language before it replaces the
                    // harness; the old page would otherwise live through the switch.
                    ui_.reset();
                }
            }
        }
    }
}

QTEST_MAIN(TestReportsScreen)
#include "tst_reports_screen.moc"
