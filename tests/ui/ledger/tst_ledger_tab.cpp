// The ledger tab on the screen harness, as the finance screen holds it (tests/ui/ledger/
// LedgerPage.qml), driven through objectNames; every QML warning fails the test. With
// ZELVANT_LEDGER_SHOTS=<dir> (under xvfb-run) `screenshots` writes a month with several groups,
// the empty month, the rules sheet and both forms, narrow and wide, fa and en, light and dark.
#include "finance/ledger.h"
#include "ledger_entry_form.h"
#include "ledger_month_model.h"
#include "ledger_rule_form.h"
#include "repos/repos.h"
#include "screen_harness.h"
#include "test_support.h"
#include "theme/theme.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/jalali.h"
#include "utils/localization.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Shows the ledger tab inside a test page, mostly over a month seeded before the page is built,
// and checks rows, sheets, keys, rules and export against the repositories. The date is fixed at
// 15 Tir 1404, which decides what is overdue, which entries the rules have made and which month
// opens. open() sets the language, loads the harness and pushes the page; the helpers then reach
// the tab's month model and the open sheets' forms. Store, dialogs and screen are renewed for each
// test, while the export folder is shared. The static QML plugin is named here to be linked in.
Q_IMPORT_QML_PLUGIN(ZelvantPlugin)

namespace {

// Local time on the given Jalali day. The tests state dates in the calendar the ledger counts in,
// so a month's edges are plain to see: jalali(1404, 4, 1) is the first day of Tir.
QDateTime jalali(int y, int m, int d, int hour = 0) {
    return QDateTime(Jalali::toGregorian(y, m, d), QTime(hour, 0));
}

const QDateTime kNow = jalali(1404, 4, 15, 12);  // 15 Tir 1404

// The scheduler's entry of a seeded rule in a month of 1404.
QString generated(int rule, int month) {
    // An entry's id follows from its rule, year and month, so a test can name the entry without
    // searching for it. The optional is read unchecked: rule ids here must be ones the scheduler
    // accepts.
    return *LedgerScheduler::entryUuid(testUuid(rule), 1404, month);
}

// Saves into a given folder without asking, lets existing files be replaced and notes down
// documents instead of opening them.
class SavingDialogs : public FileDialogs {
public:
    // Must be set before an export; init() points it at the test's temporary folder.
    QString folder;
    QStringList opened;
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString name) override {
        // Keeps the name the program suggests, so finding the file later also proves that the
        // suggested name is right.
        std::optional<QString> path(folder + QLatin1Char('/') + name);
        co_return path;
    }
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString& path) override { opened << path; }
};

// With the defaults this is a paid entry made by hand. A rule's id ties it to that rule.
LedgerEntry entry(int n, LedgerKind kind, LedgerCategory category, const QString& title,
                  qint64 amount, const QDateTime& date, bool paid = true,
                  const std::optional<QString>& rule = std::nullopt) {
    LedgerEntry e(testUuid(n));
    e.kind = kind;
    e.category = category;
    e.title = title;
    e.amount = amount;
    e.date = date;
    e.paid = paid;
    e.ruleUuid = rule;
    return e;
}

// A month with several groups: salary and freelance income, rent and a car loan from rules
// (the loan an instalment plan), bills and food by hand, paid and not; last month for the
// change labels, and business payments for the break-even card.
void seedMonth(bool withRules = true) {
    if (withRules) {
        LedgerRule loan(testUuid(90));
        loan.title = QStringLiteral("قسط خودرو");
        loan.amount = 4'500'000;
        loan.category = LedgerCategory::loan;
        loan.dayOfMonth = 10;
        // Farvardin 1404 to Shahrivar 1405 covers 12 + 6 = 18 months, which the instalment line
        // counts. The other two rules have no end and so no such line.
        loan.startDate = jalali(1404, 1, 1);
        loan.endDate = jalali(1405, 6, 1);
        ledgerRulesRepoProvider().save(loan);
        LedgerRule rent(testUuid(91));
        rent.title = QStringLiteral("Rent");
        rent.amount = 12'000'000;
        rent.category = LedgerCategory::rent;
        // Rent falls on the 1st and the loan on the 10th, both before the fixed date, so this
        // month's entries of both are already due.
        rent.dayOfMonth = 1;
        rent.startDate = jalali(1404, 1, 1);
        ledgerRulesRepoProvider().save(rent);
        LedgerRule gym(testUuid(92));
        gym.title = QStringLiteral("Gym");
        gym.amount = 800'000;
        gym.category = LedgerCategory::health;
        gym.dayOfMonth = 20;
        gym.startDate = jalali(1404, 1, 1);
        // A paused rule: it has to stay out of the count and the sum on the rules button.
        gym.active = false;
        ledgerRulesRepoProvider().save(gym);
    }
    // The rules' own entries, Farvardin to Tir; this month's rent is paid.
    LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider());
    auto& repo = ledgerEntriesRepoProvider();
    // Works only after the scheduler has run, as the entry does not exist before. The copy changes
    // the paid mark alone, and the loan is left unpaid so that it shows as overdue.
    if (const auto rentNow = repo.byUuid(generated(91, 4)))
        repo.save(rentNow->copyWith({.paid = true}));
    repo.save(entry(1, LedgerKind::income, LedgerCategory::salary, QStringLiteral("حقوق"),
                    25'000'000, jalali(1404, 4, 1)));
    repo.save(entry(2, LedgerKind::income, LedgerCategory::other, QStringLiteral("Side gig"),
                    3'000'000, jalali(1404, 4, 12), false));
    // Unpaid but dated the 22nd, a week after the fixed date: this one is open without being
    // overdue.
    repo.save(entry(5, LedgerKind::expense, LedgerCategory::bills, QStringLiteral("قبض برق"),
                    640'000, jalali(1404, 4, 22), false));
    repo.save(entry(6, LedgerKind::expense, LedgerCategory::bills, QStringLiteral("Internet"),
                    450'000, jalali(1404, 4, 5)));
    // No title, so its row has to do without one.
    repo.save(entry(7, LedgerKind::expense, LedgerCategory::food, QString(), 2'300'000,
                    jalali(1404, 4, 8)));
    // Last month's bills were lower.
    repo.save(entry(21, LedgerKind::expense, LedgerCategory::bills, QStringLiteral("Internet"),
                    872'000, jalali(1404, 3, 5)));
    PaymentRecord p(testUuid(60));
    // A business payment in Tir, not a ledger entry.
    p.amount = 14'000'000;
    p.date = jalali(1404, 4, 9, 10);
    paymentRecordsRepoProvider().save(p);
}

QString pdfText(const QString& path) {
    // Writes the text to standard output instead of a file. The result is empty when the program
    // does not start, takes over a minute or ends with an error; the caller checks for expected
    // text first, so an empty result cannot pass.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

class TestLedgerTab : public QObject {
    Q_OBJECT

private slots:
    // Not "zelvant": the sync engine tries the (absent) server after every change and says so.
    void initTestCase() {
        uitest::ScreenHarness::setUpTestCase({"js"});
        // The expected texts have commas between thousands, so the number format must not follow
        // the machine's own. It is a global setting and is taken back after the last test.
        Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    void init() {
        uitest::qmlProblems().clear();
        fx_.emplace(kNow.toMSecsSinceEpoch());
        // A new object for each test, so opened holds no paths from an earlier one.
        dialogs_ = std::make_shared<SavingDialogs>();
        dialogs_->folder = dir_.path();
        setFileDialogs(dialogs_);
    }
    void cleanup() {
        // The screen goes first, while the dialogs and the store it uses are still there. Warnings
        // are checked at the end so that those of the teardown count.
        ui_.reset();
        setFileDialogs(nullptr);
        fx_.reset();
        QVERIFY_NO_QML_PROBLEMS();
    }

    void monthWithGroups();
    void rowsKeepTheirWholeSubtitle_data();
    void rowsKeepTheirWholeSubtitle();
    void schedulerRunsOnceWhenTheTabIsBuilt();
    void navigationAndTheEmptyMonth();
    void keysOpenAndDeleteTheCurrentEntry();
    void newEntryFromTheAddButton();
    void repeatingEntryAheadMakesARuleOnly();
    void entryOfARuleOpensTheRuleForm();
    void rulesSheetPausesAndAdds();
    void rulesScrollBarBesideTheSwitches_data();
    void rulesScrollBarBesideTheSwitches();
    void exportLeavesOutRules_data();
    void exportLeavesOutRules();
    void screenshots();

private:
    QQuickItem* open(const QString& language = QStringLiteral("en"), bool dark = false,
                     int width = 460, int height = 1200) {
        // Set before anything is loaded, so the page is built in the right language from the start
        // and with the font that belongs to it.
        Localization::instance().setLanguage(language);
        // Destroys an earlier screen, so a test may call open() more than once. The data is
        // untouched.
        ui_.emplace();
        if (!ui_->load(uitest::ScreenHarness::kHarnessUrl,
                       {{"dark", dark}, {"width", width}, {"height", height},
                        {"fontFamily", Theme::fontFamily(language)}}))
            return nullptr;
        // Null comes back when the harness cannot be loaded, which is why each test checks the
        // page before using it.
        return ui_->push(QStringLiteral("qrc:/ledger-test/LedgerPage.qml"));
    }
    // The page holds the tab and the tab holds the model. Null if the page has no tab.
    LedgerMonthModel* month(QQuickItem* page) {
        QObject* tab = page->property("tab").value<QObject*>();
        return tab ? tab->property("month").value<LedgerMonthModel*>() : nullptr;
    }
    QQuickItem* find(const QString& name) const { return ui_->find(name); }
    bool opened(const QString& name) const {
        QObject* sheet = ui_->popup(name);
        return sheet && sheet->property("opened").toBool();
    }
    // Null when the sheet is missing or its form is of another type. The form lives with its
    // sheet, so the pointer must not be used after the sheet closes.
    template <typename Form>
    Form* formOf(const QString& sheet) {
        QObject* s = ui_->popup(sheet);
        return s ? s->property("form").value<Form*>() : nullptr;
    }
    QString textOf(const QString& name) const {
        QQuickItem* item = find(name);
        // A missing item gives a text of its own, so a failed comparison tells it apart from an
        // item with empty text.
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    void typeInto(const QString& field, const QString& text) {
        QQuickItem* item = find(field);
        QVERIFY(item);
        // Focus is set in code, so the field need not be scrolled into view. Nothing is selected
        // first: the helper is meant for empty fields.
        item->forceActiveFocus();
        ui_->typeText(text);
    }

    std::optional<CoreFixture> fx_;
    std::optional<uitest::ScreenHarness> ui_;
    std::shared_ptr<SavingDialogs> dialogs_;
    QTemporaryDir dir_;
};

void TestLedgerTab::monthWithGroups() {
    seedMonth();
    QQuickItem* page = open();
    QVERIFY(page);
    QTRY_VERIFY(find(QStringLiteral("ledger-group-expense-rent")));
    QVERIFY(find(QStringLiteral("ledgerEntry-") + generated(90, 4)));
    QVERIFY(!find(QStringLiteral("ledgerEmpty")));
    QVERIFY(find(QStringLiteral("ledgerBreakEven")));
    QVERIFY(find(QStringLiteral("ledgerUnpaid")));
    // The summary scrolls with the rows and opens whole, its top not under the month bar.
    QTRY_VERIFY(uitest::sceneRect(find(QStringLiteral("ledgerSummary"))).top() >=
                uitest::sceneRect(find(QStringLiteral("ledgerList"))).top());
    QVERIFY(!find(QStringLiteral("ledgerThisMonth")));
    QCOMPARE(textOf(QStringLiteral("ledgerMonthLabel")), Formats::monthName(4) + " 1404");
    // 4,500,000 for the loan and 12,000,000 for rent; the paused gym rule adds neither to the
    // count nor to the sum.
    QCOMPARE(month(page)->rulesActionText(),
             tr_("ledger.rules_action", {{"count", "2"}, {"amount", "16,500,000"}}));
    // Bills went from 872,000 to 1,090,000; rent stayed the same and shows no change.
    QQuickItem* bills = find(QStringLiteral("ledger-group-expense-bills"));
    // Looked for inside the group, because each group may have an item of this name. 640,000 +
    // 450,000 = 1,090,000 is 218,000 more than 872,000, which is a quarter.
    QCOMPARE(uitest::findItem(bills, QStringLiteral("ledgerGroupChange"))->property("text").toString(),
             QStringLiteral("+25%"));
    QQuickItem* rent = find(QStringLiteral("ledger-group-expense-rent"));
    QVERIFY(!uitest::findItem(rent, QStringLiteral("ledgerGroupChange")));
    // The loan's instalment line, the overdue chip of the unpaid loan.
    QVERIFY(find(QStringLiteral("ledgerInstalment-") + generated(90, 4)));
    // Tir is the fourth of the 18 months, and 18 − 4 = 14 are left.
    QCOMPARE(textOf(QStringLiteral("ledgerInstalment-") + generated(90, 4)),
             QStringLiteral("Instalment 4 of 18 · 14 months left"));
    // The loan was due on the 10th and today is the 15th. The electricity bill below is due on the
    // 22nd, so it is unpaid only.
    QCOMPARE(textOf(QStringLiteral("ledgerState-") + generated(90, 4)), tr_("ledger.overdue"));
    QCOMPARE(textOf(QStringLiteral("ledgerState-") + testUuid(5)), tr_("ledger.unpaid"));

    // The paid toggle turns the mark over and nothing else.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerPaid-") + generated(90, 4)));
    // The entry is read again at each try, since a saved change replaces the record and an earlier
    // copy would keep its old mark.
    QTRY_VERIFY(ledgerEntriesRepoProvider().byUuid(generated(90, 4))->paid);
    QTRY_VERIFY(!find(QStringLiteral("ledgerState-") + generated(90, 4)));
    QCOMPARE(ledgerEntriesRepoProvider().byUuid(generated(90, 4))->amount, 4'500'000);

    // A tap opens the entry in its sheet.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerEntry-") + testUuid(6)));
    QTRY_VERIFY(opened(QStringLiteral("ledgerEntrySheet")));
    QCOMPARE(formOf<LedgerEntryForm>(QStringLiteral("ledgerEntrySheet"))->uuid(), testUuid(6));
}

void TestLedgerTab::rowsKeepTheirWholeSubtitle_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("width");
    // Both languages, as their texts differ in length and direction, each at a narrow and a wide
    // size.
    QTest::newRow("narrow fa") << "fa" << 460;
    QTest::newRow("narrow en") << "en" << 460;
    QTest::newRow("wide fa") << "fa" << 1100;
    QTest::newRow("wide en") << "en" << 1100;
}

// The category and date line is short; a row never cuts it while the row has room.
void TestLedgerTab::rowsKeepTheirWholeSubtitle() {
    QFETCH(QString, language);
    QFETCH(int, width);
    seedMonth();
    QQuickItem* page = open(language, false, width);
    QVERIFY(page);
    // Entries of rules and by hand, paid and unpaid, with and without a title: the chips and marks
    // beside the text take different amounts of room.
    for (const QString& uuid : {generated(91, 4), generated(90, 4), testUuid(1), testUuid(5),
                                testUuid(6), testUuid(7)}) {
        QTRY_VERIFY(find(QStringLiteral("ledgerEntry-") + uuid));
        QQuickItem* row = find(QStringLiteral("ledgerEntry-") + uuid);
        QQuickItem* subtitle = uitest::findItem(row, QStringLiteral("ledgerEntrySubtitle"));
        QVERIFY(subtitle);
        // Before the layout is done the width is zero, and whether the text is cut says nothing
        // yet.
        QTRY_VERIFY(subtitle->width() > 0);
        QVERIFY2(!subtitle->property("truncated").toBool(),
                 qPrintable(uuid + u' ' + subtitle->property("text").toString()));
    }
}

void TestLedgerTab::schedulerRunsOnceWhenTheTabIsBuilt() {
    LedgerRule rent(testUuid(91));
    rent.title = QStringLiteral("Rent");
    rent.amount = 12'000'000;
    rent.category = LedgerCategory::rent;
    // Starts in Khordad, and the test does not call the scheduler itself. Two entries therefore
    // prove that building the tab ran it, and that it stopped at the current month.
    rent.startDate = jalali(1404, 3, 1);
    ledgerRulesRepoProvider().save(rent);
    QQuickItem* page = open();
    QVERIFY(page);
    QTRY_COMPARE(ledgerEntriesRepoProvider().count(), 2);  // Khordad and Tir
    QTRY_VERIFY(find(QStringLiteral("ledger-group-expense-rent")));
    // Asked again, it has nothing to add: the run belonging to the tab has already happened.
    QCOMPARE(month(page)->materialiseOnce(), 0);
}

void TestLedgerTab::navigationAndTheEmptyMonth() {
    seedMonth();
    QQuickItem* page = open();
    QVERIFY(page);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerPrevious")));
    // The way back to the current month is offered only away from it; it goes again at the end of
    // the test.
    QTRY_VERIFY(find(QStringLiteral("ledgerThisMonth")));
    QCOMPARE(textOf(QStringLiteral("ledgerMonthLabel")), Formats::monthName(3) + " 1404");
    // Back before the rules started: Esfand of the year before.
    for (int i = 0; i < 3; ++i) QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerPrevious")));
    QTRY_VERIFY(find(QStringLiteral("ledgerEmpty")));
    QCOMPARE(textOf(QStringLiteral("ledgerMonthLabel")), Formats::monthName(12) + " 1403");
    QVERIFY(!find(QStringLiteral("ledgerBreakEven")));
    QVERIFY(!find(QStringLiteral("ledgerUnpaid")));
    QCOMPARE(month(page)->incomeText(), QStringLiteral("0"));
    // The export waits for entries; the empty state's button starts on the month's first day.
    ui_->click(find(QStringLiteral("ledgerExport")));
    QTest::qWait(50);
    QVERIFY(!ui_->popup(QStringLiteral("exportFormatSheet")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("emptyStateAction")));
    QTRY_VERIFY(opened(QStringLiteral("ledgerEntrySheet")));
    auto* form = formOf<LedgerEntryForm>(QStringLiteral("ledgerEntrySheet"));
    QVERIFY(form->isNew());
    // Away from the current month a new entry starts on the first of the month shown, not on
    // today's date.
    QCOMPARE(form->date(), jalali(1403, 12, 1));
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerEntrySheet")));
    // One click returns over all four months.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerThisMonth")));
    QTRY_VERIFY(!find(QStringLiteral("ledgerThisMonth")));
    QTRY_VERIFY(find(QStringLiteral("ledger-group-expense-rent")));
}

// A group header is a row the keys pass over without opening; Enter opens the current entry,
// Delete removes it after the question, and the toast's undo brings it back.
void TestLedgerTab::keysOpenAndDeleteTheCurrentEntry() {
    seedMonth();
    QQuickItem* page = open();
    QVERIFY(page);
    QTRY_VERIFY(find(QStringLiteral("ledger-group-expense-rent")));
    QObject* tab = page->property("tab").value<QObject*>();
    QVERIFY(tab);
    // Keys reach the list only when it has the focus, so the tab is asked to give it and the test
    // waits until it has.
    QMetaObject::invokeMethod(tab, "focusList");
    QQuickItem* list = find(QStringLiteral("ledgerList"));
    QTRY_VERIFY(list && list->hasActiveFocus());
    list->setProperty("currentIndex", 0);  // the first group's header
    ui_->key(Qt::Key_Return);
    ui_->key(Qt::Key_Delete);
    // Both keys were sent while the header was current, so neither a sheet nor the question may be
    // there.
    QVERIFY(!ui_->popup(QStringLiteral("ledgerEntrySheet")));
    QVERIFY(!ui_->popup(QStringLiteral("confirmDialog")));
    ui_->key(Qt::Key_Down);
    QQuickItem* row = list->property("currentItem").value<QQuickItem*>();
    QVERIFY(row && !row->property("header").toBool());
    // Copied out now: the row is gone once its entry is deleted, while the id is needed to the
    // end.
    const QString uuid = row->property("uuid").toString();
    const qsizetype before = ledgerEntriesRepoProvider().count();
    ui_->key(Qt::Key_Return);
    QTRY_VERIFY(opened(QStringLiteral("ledgerEntrySheet")));
    QCOMPARE(formOf<LedgerEntryForm>(QStringLiteral("ledgerEntrySheet"))->uuid(), uuid);
    ui_->key(Qt::Key_Escape);
    QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerEntrySheet")));
    // The sheet had the focus, so it is given back to the list before Delete is sent.
    list->forceActiveFocus();
    QTRY_VERIFY(list->hasActiveFocus());
    ui_->key(Qt::Key_Delete);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("confirmAction")));
    // The entry goes only after the question is answered, and the count is compared with the one
    // taken before, so the seed may grow without changing this test.
    QTRY_COMPARE(ledgerEntriesRepoProvider().count(), before - 1);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("toastAction")));
    QTRY_COMPARE(ledgerEntriesRepoProvider().count(), before);
    // The undo has to bring back the same entry under its old id, not a copy with a new one.
    QVERIFY(ledgerEntriesRepoProvider().byUuid(uuid));
}

void TestLedgerTab::newEntryFromTheAddButton() {
    QQuickItem* page = open();
    QVERIFY(page);
    QTRY_VERIFY(find(QStringLiteral("ledgerEmpty")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerAdd")));
    QTRY_VERIFY(opened(QStringLiteral("ledgerEntrySheet")));
    // A new entry belongs to no rule, so there is no note about one, and repeating is on offer.
    QVERIFY(!find(QStringLiteral("ledgerEntryRuleNote")));
    QVERIFY(find(QStringLiteral("ledgerEntryRepeat")));
    // Saving without an amount says why and keeps the sheet.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerEntrySave")));
    QTRY_COMPARE(formOf<LedgerEntryForm>(QStringLiteral("ledgerEntrySheet"))->error(),
                 QStringLiteral("validation.amount_invalid"));
    QVERIFY(opened(QStringLiteral("ledgerEntrySheet")));
    typeInto(QStringLiteral("ledgerEntryTitleField"), QStringLiteral("Groceries"));
    typeInto(QStringLiteral("ledgerEntryAmount"), QStringLiteral("250000"));
    // The field puts in the commas while typing; the saved amount is still the plain number.
    QCOMPARE(textOf(QStringLiteral("ledgerEntryAmount")), QStringLiteral("250,000"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerEntrySave")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerEntrySheet")));
    QCOMPARE(ledgerEntriesRepoProvider().count(), 1);
    const LedgerEntry e = (*ledgerEntriesRepoProvider().items())[0];
    QCOMPARE(e.title, QStringLiteral("Groceries"));
    QCOMPARE(e.amount, 250'000);
    QVERIFY(e.paid);
    // The page keeps what the sheet handed back when it closed, here the id of the saved entry.
    QCOMPARE(page->property("lastResult").toString(), e.uuid);
    QTRY_VERIFY(find(QStringLiteral("ledgerEntry-") + e.uuid));
}

void TestLedgerTab::repeatingEntryAheadMakesARuleOnly() {
    QQuickItem* page = open();
    QVERIFY(page);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerAdd")));
    QTRY_VERIFY(opened(QStringLiteral("ledgerEntrySheet")));
    auto* form = formOf<LedgerEntryForm>(QStringLiteral("ledgerEntrySheet"));
    typeInto(QStringLiteral("ledgerEntryTitleField"), QStringLiteral("Insurance"));
    typeInto(QStringLiteral("ledgerEntryAmount"), QStringLiteral("900000"));
    // The third of Shahrivar lies two months ahead. A rule starting then has no month to make an
    // entry for yet, so only the rule is saved.
    form->setDate(jalali(1404, 6, 3));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerEntryRepeat")));
    QTRY_VERIFY(form->repeatMonthly());
    // Nothing is entered now that could be marked as paid, so the switch is off limits.
    QVERIFY(!find(QStringLiteral("ledgerEntryPaidSwitch"))->isEnabled());
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerEntrySave")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerEntrySheet")));
    QCOMPARE(ledgerRulesRepoProvider().count(), 1);
    QCOMPARE(ledgerEntriesRepoProvider().count(), 0);
    // The rule takes its day from the entry's date.
    QCOMPARE((*ledgerRulesRepoProvider().items())[0].dayOfMonth, 3);
    // The button counts the rule although its first month is still to come.
    QTRY_COMPARE(month(page)->rulesActionText(),
                 tr_("ledger.rules_action", {{"count", "1"}, {"amount", "900,000"}}));
}

void TestLedgerTab::entryOfARuleOpensTheRuleForm() {
    seedMonth();
    QQuickItem* page = open();
    QVERIFY(page);
    // A QML function takes its arguments as QVariant, so the id has to be passed as one for the
    // call to be found.
    QMetaObject::invokeMethod(page, "openEntry", Q_ARG(QVariant, generated(90, 4)));
    QTRY_VERIFY(opened(QStringLiteral("ledgerEntrySheet")));
    // The entry already comes from a rule, so it offers to edit that rule in place of repeating.
    QVERIFY(!find(QStringLiteral("ledgerEntryRepeat")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerEntryEditRule")));
    // The entry's sheet has to be gone before the rule's form is awaited: one takes the place of
    // the other.
    QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerEntrySheet")));
    QTRY_VERIFY(opened(QStringLiteral("ledgerRuleSheet")));
    auto* form = formOf<LedgerRuleForm>(QStringLiteral("ledgerRuleSheet"));
    QCOMPARE(form->uuid(), testUuid(90));
    QVERIFY(form->hasEnd());
    QVERIFY(find(QStringLiteral("ledgerRuleClearEnd")));
    // Going over to the rule is not a saved entry, so the page must have received no result.
    QVERIFY(!page->property("lastResult").isValid());
    // Clearing the end: an open-ended rule, saved with its end gone.
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerRuleClearEnd")));
    QTRY_COMPARE(textOf(QStringLiteral("ledgerRuleEnd")), tr_("ledger.no_end"));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerRuleSave")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerRuleSheet")));
    // Saved as no date at all. Without an end there is no number of instalments, so the line goes
    // from the entry's row too.
    QVERIFY(!ledgerRulesRepoProvider().byUuid(testUuid(90))->endDate);
    QTRY_VERIFY(!find(QStringLiteral("ledgerInstalment-") + generated(90, 4)));
}

void TestLedgerTab::rulesScrollBarBesideTheSwitches_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("en") << "en";
    QTest::newRow("fa") << "fa";
}

// With more rules than the sheet holds, the list's scroll bar lies beside the rows' switches,
// not over them (a tap meant for the bar would pause a rule).
void TestLedgerTab::rulesScrollBarBesideTheSwitches() {
    QFETCH(QString, language);
    // Fourteen rules in a window 700 high make the list longer than the sheet, so that it has to
    // scroll.
    for (int n = 0; n < 14; ++n) {
        LedgerRule rule(testUuid(300 + n));
        rule.title = QStringLiteral("Rule %1").arg(n);
        rule.amount = 100'000 * (n + 1);
        rule.category = LedgerCategory::rent;
        rule.dayOfMonth = 1 + n;
        rule.startDate = jalali(1404, 1, 1);
        ledgerRulesRepoProvider().save(rule);
    }
    QQuickItem* page = open(language, false, 460, 700);
    QVERIFY(page);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerRules")));
    QTRY_VERIFY(opened(QStringLiteral("ledgerRulesSheet")));
    QQuickItem* bar = ui_->findAny(QStringLiteral("ledgerRulesScrollBar"));
    QVERIFY(bar);
    QQuickItem* toggle = nullptr;
    // The pointer is taken inside the wait, so it is the one from the try that succeeded.
    QTRY_VERIFY((toggle = find(QStringLiteral("ledgerRuleActive-") + testUuid(300))));
    // Both places are measured only when the rows are at rest; during the opening they would be
    // compared on the move.
    uitest::ScreenHarness::settle(toggle);
    const QRectF b = uitest::sceneRect(bar), s = uitest::sceneRect(toggle);
    // The height is checked as well, since an empty bar would overlap nothing and pass. On failure
    // both rectangles are printed.
    QVERIFY2(
        b.height() > 0 && !b.intersects(s),
        qPrintable(
            QStringLiteral("bar %1, switch %2").arg(uitest::describe(b), uitest::describe(s))));
}

void TestLedgerTab::rulesSheetPausesAndAdds() {
    QQuickItem* page = open();
    QVERIFY(page);
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerRules")));
    QTRY_VERIFY(opened(QStringLiteral("ledgerRulesSheet")));
    // With no rules the sheet shows its empty state; the new rule's form then opens above it and
    // the sheet stays for the steps below.
    QTRY_VERIFY(find(QStringLiteral("ledgerRulesEmpty")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerRuleAdd")));
    QTRY_VERIFY(opened(QStringLiteral("ledgerRuleSheet")));
    typeInto(QStringLiteral("ledgerRuleTitleField"), QStringLiteral("Rent"));
    typeInto(QStringLiteral("ledgerRuleAmount"), QStringLiteral("12000000"));
    auto* form = formOf<LedgerRuleForm>(QStringLiteral("ledgerRuleSheet"));
    // From the first of Khordad to now are two months, so saving the rule has to make two entries
    // at once, without the tab being built again.
    form->setStartDate(jalali(1404, 3, 1));
    form->setCategory(int(LedgerCategory::rent));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerRuleSave")));
    QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerRuleSheet")));
    QCOMPARE(ledgerRulesRepoProvider().count(), 1);
    QCOMPARE(ledgerEntriesRepoProvider().count(), 2);
    const QString id = (*ledgerRulesRepoProvider().items())[0].uuid;
    // The rules sheet follows: the new rule under its group, switched on.
    QTRY_VERIFY(find(QStringLiteral("ledgerRule-") + id));
    QVERIFY(find(QStringLiteral("ledgerRules-group-expense-rent")));
    QVERIFY(!find(QStringLiteral("ledgerRulePaused-") + id));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerRuleActive-") + id));
    // Waited for in the repository first and then on the screen, so a failure tells which of the
    // two did not follow.
    QTRY_VERIFY(!ledgerRulesRepoProvider().byUuid(id)->active);
    QTRY_VERIFY(find(QStringLiteral("ledgerRulePaused-") + id));
    // Pausing affects the months to come; the entries already made stay. The rules button counts
    // running rules only and goes back to its empty text.
    QCOMPARE(ledgerEntriesRepoProvider().count(), 2);
    QTRY_COMPARE(month(page)->rulesActionText(), tr_("ledger.rules_empty_action"));
}

void TestLedgerTab::exportLeavesOutRules_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    // The name holds the year and the month in two digits, here Tir 1404.
    QTest::newRow("csv") << "exportCsvButton" << "personal-ledger-1404-04.csv";
    QTest::newRow("pdf") << "exportPdfButton" << "personal-ledger-1404-04.pdf";
}

// A month whose rules are all paused: both formats leave the rules section out.
void TestLedgerTab::exportLeavesOutRules() {
    QFETCH(QString, button);
    QFETCH(QString, file);
    seedMonth();
    // Paused after seedMonth() has made their entries, so the month still has something to export.
    // The third rule is paused from the start.
    for (const QString& id : {testUuid(90), testUuid(91)}) {
        LedgerRule r = *ledgerRulesRepoProvider().byUuid(id);
        r.active = false;
        ledgerRulesRepoProvider().save(r);
    }
    QQuickItem* page = open(QStringLiteral("en"), false, 460, 1100);
    QVERIFY(page);
    // Connected before the export is started, so that a quick finish is not missed.
    QSignalSpy pdfDone(month(page), &LedgerMonthModel::pdfExportFinished);
    QTRY_VERIFY(find(QStringLiteral("ledger-group-expense-rent")));
    QVERIFY(ui_->clickWhenSettled(QStringLiteral("ledgerExport")));
    QTRY_VERIFY(opened(QStringLiteral("exportFormatSheet")));
    QCOMPARE(textOf(QStringLiteral("exportFormatHint")), tr_("ledger.export_hint"));
    QVERIFY(ui_->clickWhenSettled(button));
    const QString path = dir_.path() + QLatin1Char('/') + file;
    // Shows that the file got its expected name in the expected folder.
    QTRY_VERIFY(QFile::exists(path));
    QString text;
    if (file.endsWith(QLatin1String(".csv"))) {
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(saved.readAll());
    } else {
        // The file can be there before it is complete, so its text is read only after the model
        // has reported the end.
        QTRY_COMPARE(pdfDone.size(), 1);
        QCOMPARE(pdfDone[0][0].toString(), QStringLiteral("saved"));
        // Comes after the checks on the saving itself, so those still run on a machine without the
        // tool.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        text = pdfText(path);
    }
    // The texts that must be there come first: they prove that the file could be read, without
    // which the missing rules title would mean nothing.
    QVERIFY2(text.contains(tr_("ledger.export_entries")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Internet")));
    QVERIFY(!text.contains(tr_("ledger.rules_title")));
}

void TestLedgerTab::screenshots() {
    const QString dir = qEnvironmentVariable("ZELVANT_LEDGER_SHOTS");
    if (dir.isEmpty()) QSKIP("set ZELVANT_LEDGER_SHOTS to a folder to write screenshots");
    // Once for all the pictures, as the steps below open and close sheets without saving. Each
    // round builds a new screen over the same data.
    seedMonth();
    // Pauses for movement to end, then grabs the window. The folder has to exist, as saving a
    // picture does not make one.
    const auto shoot = [&](const QString& name) {
        QTest::qWait(350);
        QVERIFY(ui_->window()->grabWindow().save(dir + QLatin1Char('/') + name));
    };
    for (const QString& language : {QStringLiteral("fa"), QStringLiteral("en")}) {
        for (const bool dark : {false, true}) {
            for (const QSize size : {QSize(420, 900), QSize(1100, 900)}) {
                const QString suffix = QStringLiteral("-%1-%2-%3.png")
                                           .arg(size.width() < 900 ? "narrow" : "wide",
                                                dark ? "dark" : "light", language);
                QQuickItem* page = open(language, dark, size.width(), size.height());
                QVERIFY(page);
                QTRY_VERIFY(find(QStringLiteral("ledger-group-expense-rent")));
                shoot("month" + suffix);
                QMetaObject::invokeMethod(page, "openRules");
                QTRY_VERIFY(opened(QStringLiteral("ledgerRulesSheet")));
                shoot("rules" + suffix);
                // Each sheet is closed and waited for before the next one opens, so that no
                // picture shows two.
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerRulesSheet")));
                QMetaObject::invokeMethod(page, "openEntry", Q_ARG(QVariant, generated(90, 4)));
                QTRY_VERIFY(opened(QStringLiteral("ledgerEntrySheet")));
                shoot("entry" + suffix);
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerEntrySheet")));
                QMetaObject::invokeMethod(page, "openRuleForm", Q_ARG(QVariant, testUuid(90)));
                QTRY_VERIFY(opened(QStringLiteral("ledgerRuleSheet")));
                shoot("rule" + suffix);
                ui_->key(Qt::Key_Escape);
                QTRY_VERIFY(!ui_->popup(QStringLiteral("ledgerRuleSheet")));
                // Four months back from Tir is Esfand 1403, before the rules begin, so the month
                // is empty.
                for (int i = 0; i < 4; ++i) month(page)->previousMonth();
                QTRY_VERIFY(find(QStringLiteral("ledgerEmpty")));
                shoot("empty" + suffix);
                // The page and its model go with the screen, so this comes after their last use in
                // the round.
                ui_.reset();
            }
        }
    }
}

QTEST_MAIN(TestLedgerTab)
#include "tst_ledger_tab.moc"
