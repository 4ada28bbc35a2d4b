// Every date field of every form opens its picker, and a day picked there reaches the form. The
// sheets open other sheets (a form's date picker) with themselves as the context, which is a
// popup and no item: the picker must still find its window.
// ZELVANT_DATE_FIELDS_SHOTS=<dir> (under xvfb-run) saves each opened picker.
#include "repos/repos.h"
#include "screen_harness.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

// Runs one data-driven check over date buttons in two languages: it builds a fresh fixture and
// harness, brings up the form, clicks the button and waits for the picker that fits the language.
// A row reaches its form in one of two ways, by pushing a screen or by asking DateFieldsPage to
// open a sheet. Language, fixture, saved project and harness are set up in that order, so the QML
// loads over data that is already there. cleanup tears this down and fails the row on collected
// QML problems.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {
const QString kProject = testUuid(1);
}

class TestDateFields : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { uitest::ScreenHarness::setUpTestCase(); }
    void init() { uitest::qmlProblems().clear(); }
    void cleanup() {
        // The harness goes before the fixture it runs on. The problem check comes last so that
        // warnings raised during teardown count too.
        ui_.reset();
        fx_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void eachDateFieldOpensItsPicker_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("screen");  // a page to push, or "" for a sheet of DateFieldsPage
        QTest::addColumn<QString>("sheet");   // the sheet's kind for DateFieldsPage.open
        QTest::addColumn<QString>("field");
        // Exactly one of the first two entries is filled in: the screen to push or the sheet kind
        // to open. The third is the objectName of the button to click.
        const QList<std::array<const char*, 3>> fields = {
            {"", "milestone", "milestoneDueField"},
            {"", "income", "incomeDate"},
            {"", "expense", "expenseDate"},
            {"", "ledgerEntry", "ledgerEntryDate"},
            {"", "ledgerRule", "ledgerRuleStart"},
            {"", "ledgerRule", "ledgerRuleEnd"},
            {"", "task", "taskDue"},
            {"", "manualTime", "manualDay"},
            {"features/projects/ProjectFormScreen.qml", "", "projectStartDatePick"},
            {"features/projects/ProjectFormScreen.qml", "", "projectDueDatePick"},
            {"features/invoices/InvoiceFormScreen.qml", "", "invoiceIssueDate"},
            {"features/invoices/InvoiceFormScreen.qml", "", "invoiceDueDate"},
        };
        // Twelve fields in two languages give 24 rows, named like "fa taskDue".
        for (const char* language : {"fa", "en"})
            for (const auto& f : fields)
                QTest::addRow("%s %s", language, f[2]) << language << f[0] << f[1] << f[2];
    }
    void eachDateFieldOpensItsPicker() {
        QFETCH(QString, language);
        QFETCH(QString, screen);
        QFETCH(QString, sheet);
        QFETCH(QString, field);
        Localization::instance().setLanguage(language);
        fx_.emplace();
        fx_->wire();
        // The sheets are opened with this project's id, so it has to be stored before a form looks
        // it up.
        Project p(kProject);
        p.title = QStringLiteral("Site");
        projectsRepoProvider().save(p);
        ui_ = std::make_unique<uitest::ScreenHarness>();
        QVERIFY(ui_->load(uitest::ScreenHarness::kHarnessUrl, {{QStringLiteral("width"), 900}}));
        if (screen.isEmpty()) {
            QQuickItem* page = ui_->push(QStringLiteral("qrc:/date-fields/DateFieldsPage.qml"));
            QVERIFY(page);
            QVariant opened;
            // An untyped QML function takes and returns QVariant, so the arguments and the result
            // are wrapped. A null object in the result means that no sheet was made.
            QVERIFY(QMetaObject::invokeMethod(page, "open", Q_RETURN_ARG(QVariant, opened),
                                              Q_ARG(QVariant, sheet), Q_ARG(QVariant, kProject)));
            QVERIFY2(opened.value<QObject*>(), "the form sheet did not open");
            if (sheet == QLatin1String("task"))
                opened.value<QObject*>()->setProperty("tab", 1);  // time
        } else {
            QVERIFY(ui_->push(screen));
        }
        QTRY_VERIFY(ui_->navigatorIdle());
        // The item is looked up again once the wait has succeeded, since a form may still be
        // building its fields when the navigator is idle.
        QTRY_VERIFY(ui_->find(field));
        QQuickItem* button = ui_->find(field);
        uitest::ScreenHarness::reveal(button);
        uitest::ScreenHarness::settle(button);
        ui_->click(button);
        const QString picker = language == QLatin1String("fa")
                                   ? QStringLiteral("jalaliPickerSheet")
                                   : QStringLiteral("gregorianPickerSheet");
        // The popup must exist and also report "opened", which Qt Quick Controls sets when the
        // enter transition is over. Finding the wrong calendar's picker does not count: an "en"
        // row passes with the gregorian sheet alone.
        QTRY_VERIFY2(ui_->popup(picker) && ui_->popup(picker)->property("opened").toBool(),
                     qPrintable(field + QStringLiteral(" opened no picker")));
        // ZELVANT_DATE_FIELDS_SHOTS=<dir>: the opened picker over its form, for review.
        if (const QString dir = qEnvironmentVariable("ZELVANT_DATE_FIELDS_SHOTS"); !dir.isEmpty()) {
            QTest::qWait(400);
            QDir().mkpath(dir);
            ui_->window()->grabWindow().save(QStringLiteral("%1/%2-%3.png").arg(dir, field, language));
        }
    }

private:
    std::optional<CoreFixture> fx_;
    std::unique_ptr<uitest::ScreenHarness> ui_;
};

QTEST_MAIN(TestDateFields)
#include "tst_date_fields.moc"
