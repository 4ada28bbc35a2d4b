// The entry and rule forms' save rules and the rules list, with the scheduler behind them, over
// a real store in a temporary folder; the clock stands in Tir 1404 and is moved by hand.
#include "finance/ledger.h"
#include "ledger_entry_form.h"
#include "ledger_rule_form.h"
#include "ledger_rules_model.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/formats.h"
#include "utils/jalali.h"
#include "utils/localization.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// Gives local time, at midnight unless an hour is passed.
QDateTime jalali(int y, int m, int d, int hour = 0) {
    return QDateTime(Jalali::toGregorian(y, m, d), QTime(hour, 0));
}

const QDateTime kNow = jalali(1404, 4, 15, 12);  // 15 Tir 1404

// (year, month, day, amount, paid) of every entry, oldest first
QList<QVariantList> entries() {
    // Takes a copy, so sorting does not disturb the repository's own list. Entries with equal
    // dates would come out in no fixed order, so tests that compare the list use distinct dates.
    std::vector<LedgerEntry> items = ledgerEntriesRepoProvider().items()->items();
    std::sort(items.begin(), items.end(),
              [](const LedgerEntry& a, const LedgerEntry& b) { return a.date < b.date; });
    QList<QVariantList> out;
    for (const LedgerEntry& e : items) {
        const Jalali::Date d = Jalali::fromGregorian(e.date.date());
        out << QVariantList{d.year, d.month, d.day, e.amount, e.paid};
    }
    return out;
}

// The due day is the 10th whatever day the start date has, so start and end matter here for their
// months. Starting in month 1 and ending in month 12 gives twelve instalments.
LedgerRule instalments(const QString& uuid, const QDateTime& start, const QDateTime& end) {
    LedgerRule r(uuid);
    r.title = QStringLiteral("Car loan");
    r.amount = 1'000'000;
    r.category = LedgerCategory::loan;
    r.startDate = start;
    r.endDate = end;
    r.dayOfMonth = 10;
    return r;
}

// Works for both forms through their common base. An empty result means the save went through;
// otherwise it is a translation key.
QString save(RecordForm& form) {
    form.save();
    return form.error();
}

}  // namespace

class TestLedgerForms : public QObject {
    Q_OBJECT

private slots:
    // Fixes digit grouping for the run, so amounts read and print as "1,000,000" on any machine.
    void initTestCase() {
        Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    void init() {
        Localization::instance().setLanguage(QStringLiteral("en"));
        // Each row starts with a new fixture and the clock back at kNow, whatever an earlier test
        // did with advanceTo().
        fx_.emplace(kNow.toMSecsSinceEpoch());
    }
    void cleanup() { fx_.reset(); }

    void entryValidation_data();
    void entryValidation();
    void newEntryDefaults();
    void repeatMonthly_data();
    void repeatMonthly();
    void editingAGeneratedEntryKeepsItsRule();
    void presetDateStartsANewEntry();
    void pauseAndResumeFillsTheMissedMonths();
    void editedAmountOnlyChangesLaterMonths();
    void endBeforeStartOwesNothing();
    void remindValueOutsideTheList();
    void ruleDefaults();
    void rulesListGroupsAndLines();

private:
    // The forms write through this object and the tests read back through the RepoProvider
    // functions, so both have to reach the same stores.
    Repositories repos_;  // what the models and forms read and write
    // Only moves the clock. No entries appear until the scheduler runs, by a direct call or
    // through a save or a resume.
    void advanceTo(const QDateTime& t) { fx_->clock().set(t.toMSecsSinceEpoch()); }
    std::optional<CoreFixture> fx_;
};

void TestLedgerForms::entryValidation_data() {
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("error");
    QTest::newRow("no amount") << "" << "Rent" << "validation.amount_invalid";
    // A typed zero is refused like a missing amount: an entry has to be worth something.
    QTest::newRow("zero") << "0" << "Rent" << "validation.amount_invalid";
    QTest::newRow("blank title") << "12,000" << "   " << "validation.title_required";
}

void TestLedgerForms::entryValidation() {
    QFETCH(QString, amount);
    QFETCH(QString, title);
    QFETCH(QString, error);
    // The form saves an entry or a rule depending on the switch, and both paths must refuse the
    // same input.
    for (const bool repeat : {false, true}) {
        LedgerEntryForm form(repos_);
        form.setAmountText(amount);
        form.setTitle(title);
        form.setRepeatMonthly(repeat);
        QCOMPARE(save(form), error);
        // A refused save must leave the form ready for another try.
        QVERIFY(!form.busy());
    }
    QCOMPARE(ledgerEntriesRepoProvider().count(), 0);
    QCOMPARE(ledgerRulesRepoProvider().count(), 0);
}

void TestLedgerForms::newEntryDefaults() {
    LedgerEntryForm form(repos_);
    QVERIFY(form.isNew());
    // Index 0 is the expense kind, as the saved entry shows further down.
    QCOMPARE(form.kindIndex(), 0);
    QCOMPARE(form.category(), int(LedgerCategory::other));
    QVERIFY(form.paid());
    QCOMPARE(form.date(), kNow);
    form.setTitle(QStringLiteral("  Groceries "));
    // Persian digits with Latin commas are read as 120,000.
    form.setAmountText(QStringLiteral("۱۲۰,۰۰۰"));
    form.setCategory(int(LedgerCategory::food));
    form.setNote(QStringLiteral(" weekly "));
    QCOMPARE(save(form), QString());
    const auto saved = ledgerEntriesRepoProvider().items();
    QCOMPARE(saved->size(), 1);
    const LedgerEntry& e = (*saved)[0];
    QCOMPARE(e.title, QStringLiteral("Groceries"));
    QCOMPARE(e.amount, 120'000);
    QCOMPARE(e.kind, LedgerKind::expense);
    QCOMPARE(e.category, LedgerCategory::food);
    QVERIFY(e.paid);
    // A plain entry belongs to no rule and has no reminder lead, unlike the repeated ones, whose
    // rule gets a lead of 2 days.
    QVERIFY(!e.ruleUuid);
    QCOMPARE(e.remindDaysBefore, 0);
    QCOMPARE(e.note, QStringLiteral("weekly"));
}

void TestLedgerForms::repeatMonthly_data() {
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QList<QVariantList>>("made");
    // 12 Shahrivar lies after the current month, Tir, so nothing is due yet and only the rule is
    // stored.
    QTest::newRow("two months ahead: a rule and no entry")
        << jalali(1404, 6, 12) << QList<QVariantList>{};
    // Months 2 to 4 all have 31 days, so the day stays 31. The scheduler works by whole months: 31
    // Tir is made although today is only 15 Tir.
    QTest::newRow("two months back: up to this month, unpaid")
        << jalali(1404, 2, 31)
        << QList<QVariantList>{{1404, 2, 31, 750'000, false},
                               {1404, 3, 31, 750'000, false},
                               {1404, 4, 31, 750'000, false}};
}

// A new entry with repeat monthly saves a rule from the chosen date and lets the scheduler
// make the entries; the paid switch plays no part.
void TestLedgerForms::repeatMonthly() {
    QFETCH(QDateTime, date);
    QFETCH(QList<QVariantList>, made);
    LedgerEntryForm form(repos_);
    form.setTitle(QStringLiteral(" Rent "));
    form.setAmountText(QStringLiteral("750,000"));
    form.setCategory(int(LedgerCategory::rent));
    form.setDate(date);
    // Switched on to show that it is ignored: the entries expected from the scheduler are all
    // unpaid.
    form.setPaid(true);
    form.setRepeatMonthly(true);
    QCOMPARE(form.repeatSubtitle(),
             tr_("ledger.repeat_sub", {{"day", QString::number(Jalali::fromGregorian(date.date()).day)}}));
    // The save runs the scheduler itself; this test does not call it before reading the entries.
    QCOMPARE(save(form), QString());

    const auto rules = ledgerRulesRepoProvider().items();
    QCOMPARE(rules->size(), 1);
    const LedgerRule& r = (*rules)[0];
    QCOMPARE(r.title, QStringLiteral("Rent"));
    QCOMPARE(r.amount, 750'000);
    QCOMPARE(r.startDate, date);
    // The rule takes its day from the Jalali date, not the Gregorian one, so 31 Ordibehesht
    // repeats on the 31st.
    QCOMPARE(r.dayOfMonth, Jalali::fromGregorian(date.date()).day);
    QVERIFY(!r.endDate);
    QVERIFY(r.active);
    QCOMPARE(r.remindDaysBefore, 2);
    QCOMPARE(entries(), made);
}

// Saving a generated entry from the form keeps its link to the rule and its reminder lead.
void TestLedgerForms::editingAGeneratedEntryKeepsItsRule() {
    const QString ruleId = testUuid(90);
    LedgerRule r = instalments(ruleId, jalali(1404, 4, 1), jalali(1404, 9, 1));
    r.remindDaysBefore = 3;
    ledgerRulesRepoProvider().save(r);
    // Returns the number of entries made. The rule runs from month 4 to month 9 and today is in
    // month 4, so only the one for 10 Tir exists so far.
    QCOMPARE(LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider()), 1);
    const QString id = (*ledgerEntriesRepoProvider().items())[0].uuid;

    LedgerEntryForm form(repos_);
    form.setUuid(id);
    QVERIFY(!form.isNew());
    QCOMPARE(form.ruleUuid(), ruleId);
    QVERIFY(!form.paid());
    QCOMPARE(form.amountText(), QStringLiteral("1,000,000"));
    form.setAmountText(QStringLiteral("1,100,000"));
    form.setPaid(true);
    // If the switch worked here, the save would add a second rule; the rule count is checked below
    // for that.
    form.setRepeatMonthly(true);  // no meaning for an existing entry
    QCOMPARE(save(form), QString());
    const auto e = ledgerEntriesRepoProvider().byUuid(id);
    QCOMPARE(e->amount, 1'100'000);
    QVERIFY(e->paid);
    QCOMPARE(e->ruleUuid, std::optional<QString>(ruleId));
    // The form was given no lead, so the 3 has to come from the stored entry and not from a
    // default.
    QCOMPARE(e->remindDaysBefore, 3);
    QCOMPARE(ledgerRulesRepoProvider().count(), 1);

    // Once the rule is gone the form shows no link, but the entry keeps what it stored.
    ledgerRulesRepoProvider().remove(ruleId);
    // A new form, opened after the rule is gone. It shows an empty link, and saving must not write
    // that empty value over the stored one.
    LedgerEntryForm again(repos_);
    again.setUuid(id);
    QCOMPARE(again.ruleUuid(), QString());
    QCOMPARE(save(again), QString());
    QCOMPARE(ledgerEntriesRepoProvider().byUuid(id)->ruleUuid, std::optional<QString>(ruleId));
}

// A preset replaces the default date only until the user picks one; after setDate() later presets
// are ignored.
void TestLedgerForms::presetDateStartsANewEntry() {
    LedgerEntryForm form(repos_);
    form.setPresetDate(jalali(1404, 2, 1));
    QCOMPARE(form.date(), jalali(1404, 2, 1));
    form.setDate(jalali(1404, 2, 9));
    form.setPresetDate(jalali(1404, 3, 1));  // the user's pick stays
    QCOMPARE(form.date(), jalali(1404, 2, 9));
}

// Pausing keeps what was made; months passed while paused are made at once on resuming, unpaid.
void TestLedgerForms::pauseAndResumeFillsTheMissedMonths() {
    const QString id = testUuid(90);
    ledgerRulesRepoProvider().save(instalments(id, jalali(1404, 1, 1), jalali(1404, 12, 1)));
    LedgerRulesModel rules(repos_);
    // Watches the model for the rest of the test and fails it when its rows and change signals
    // break the rules of Qt's item models.
    QAbstractItemModelTester tester(&rules);
    LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider());
    // Farvardin to Tir, one entry a month on the 10th.
    QCOMPARE(entries().size(), 4);

    rules.setActive(id, false);
    QVERIFY(!ledgerRulesRepoProvider().byUuid(id)->active);
    QCOMPARE(entries().size(), 4);
    QCOMPARE(rules.data(rules.index(rules.rowOf(id)), LedgerRulesModel::ActiveRole), QVariant(false));

    advanceTo(jalali(1404, 7, 3, 9));  // three months on: Mordad, Shahrivar, Mehr
    // A paused rule makes nothing, even with three months due.
    QCOMPARE(LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider()), 0);
    // Resuming runs the scheduler at once, with no separate call. The three missed months bring
    // the four entries to seven, and 10 Mehr is included although the clock stands at 3 Mehr.
    rules.setActive(id, true);
    const QList<QVariantList> all = entries();
    QCOMPARE(all.size(), 7);
    QCOMPARE(all.mid(4), (QList<QVariantList>{{1404, 5, 10, 1'000'000, false},
                                              {1404, 6, 10, 1'000'000, false},
                                              {1404, 7, 10, 1'000'000, false}}));
    // Compares the whole record, so a change to any compared field on the way through pause and
    // resume would show.
    const LedgerRule saved = *ledgerRulesRepoProvider().byUuid(id);
    LedgerRule expected = instalments(id, jalali(1404, 1, 1), jalali(1404, 12, 1));
    QCOMPARE(saved, expected);  // nothing but the flag moved, and it is back
}

// The rule form's save: months already made keep their amount, later ones take the new one.
void TestLedgerForms::editedAmountOnlyChangesLaterMonths() {
    LedgerRuleForm create(repos_);
    create.setTitle(QStringLiteral("Rent"));
    create.setAmountText(QStringLiteral("1,000,000"));
    create.setStartDate(jalali(1404, 1, 1));
    create.setDayOfMonth(1);
    QCOMPARE(save(create), QString());
    // Saving the new rule already made the four months up to today.
    QCOMPARE(entries().size(), 4);  // Farvardin to Tir
    const QString id = (*ledgerRulesRepoProvider().items())[0].uuid;

    LedgerRuleForm edit(repos_);
    edit.setUuid(id);
    QVERIFY(!edit.isNew());
    QCOMPARE(edit.amountText(), QStringLiteral("1,000,000"));
    edit.setAmountText(QStringLiteral("1,200,000"));
    // This save finds all months up to Tir already made and must not rewrite them with the new
    // amount.
    QCOMPARE(save(edit), QString());
    QCOMPARE(ledgerRulesRepoProvider().count(), 1);

    // Brings Mordad and Shahrivar due. They are made from the edited rule, so the list ends with
    // two amounts of 1,200,000 after four of 1,000,000.
    advanceTo(jalali(1404, 6, 2, 9));
    LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider());
    QList<qint64> amounts;
    for (const QVariantList& e : entries()) amounts << e[3].toLongLong();
    QCOMPARE(amounts, (QList<qint64>{1'000'000, 1'000'000, 1'000'000, 1'000'000, 1'200'000,
                                     1'200'000}));
}

// An end month before the start month: saved as given, no entries, no instalment line.
void TestLedgerForms::endBeforeStartOwesNothing() {
    LedgerRuleForm form(repos_);
    form.setTitle(QStringLiteral("Loan"));
    form.setAmountText(QStringLiteral("2,000,000"));
    form.setStartDate(jalali(1404, 4, 1));
    // The form accepts an end before the start without an error, so everything that counts months
    // has to cope with a range that holds none.
    form.setEndDate(jalali(1404, 3, 1));
    QVERIFY(form.hasEnd());
    QCOMPARE(save(form), QString());
    const LedgerRule r = (*ledgerRulesRepoProvider().items())[0];
    QCOMPARE(r.endDate, std::optional<QDateTime>(jalali(1404, 3, 1)));
    QCOMPARE(ledgerEntriesRepoProvider().count(), 0);
    // No progress is given for such a rule, and the list then shows an empty text instead of a
    // count like "0 of 0".
    QVERIFY(!LedgerProgress::of(r));
    LedgerRulesModel rules(repos_);
    QCOMPARE(rules.data(rules.index(rules.rowOf(r.uuid)), LedgerRulesModel::InstalmentRole),
             QVariant(QString()));
}

// A stored lead the picker does not offer shows as 2 and is saved unchanged; a pick replaces it.
void TestLedgerForms::remindValueOutsideTheList() {
    // A lead of 4 is not among the picker's choices, which makes the shown value and the stored
    // value differ.
    LedgerRule r = instalments(testUuid(90), jalali(1404, 4, 1), jalali(1404, 9, 1));
    r.remindDaysBefore = 4;
    ledgerRulesRepoProvider().save(r);

    LedgerRuleForm form(repos_);
    form.setUuid(r.uuid);
    QCOMPARE(form.remindDays(), 2);
    // Only a real pick may be written. Saving the shown 2 would change the user's reminder without
    // their touching it.
    QCOMPARE(save(form), QString());
    QCOMPARE(ledgerRulesRepoProvider().byUuid(r.uuid)->remindDaysBefore, 4);

    LedgerRuleForm picked(repos_);
    picked.setUuid(r.uuid);
    picked.setRemindDays(5);
    QCOMPARE(picked.remindDays(), 5);
    QCOMPARE(save(picked), QString());
    QCOMPARE(ledgerRulesRepoProvider().byUuid(r.uuid)->remindDaysBefore, 5);
    // Zero days has its own wording instead of "0 days before".
    QCOMPARE(picked.remindLabel(0), tr_("ledger.remind_on_day"));
    QCOMPARE(picked.remindLabel(7), tr_("ledger.remind_days", {{"days", "7"}}));
}

void TestLedgerForms::ruleDefaults() {
    LedgerRuleForm form(repos_);
    QVERIFY(form.isNew());
    QCOMPARE(form.dayOfMonth(), 15);
    QCOMPARE(form.remindDays(), 2);
    QCOMPARE(form.startDate(), kNow);
    QVERIFY(!form.hasEnd());
    QCOMPARE(form.endDateText(), tr_("ledger.no_end"));
    // The picker needs a date to open on, so it gets today while no end is set. This does not give
    // the rule an end.
    QCOMPARE(form.endPickerDate(), kNow);
    form.setEndDate(jalali(1405, 3, 1));
    QCOMPARE(form.endPickerDate(), jalali(1405, 3, 1));
    form.clearEnd();
    QVERIFY(!form.hasEnd());
    // Amount and title are both missing here, and the amount is reported first. Once it is filled
    // in, the title error comes up.
    QCOMPARE(save(form), QStringLiteral("validation.amount_invalid"));
    form.setAmountText(QStringLiteral("5"));
    QCOMPARE(save(form), QStringLiteral("validation.title_required"));
    QCOMPARE(ledgerRulesRepoProvider().count(), 0);
}

// Income groups first, then by total; rules by day of month inside a group; paused rules stay
// listed; the instalment line counts at today.
void TestLedgerForms::rulesListGroupsAndLines() {
    LedgerRule salary(testUuid(1));
    salary.kind = LedgerKind::income;
    salary.category = LedgerCategory::salary;
    salary.title = QStringLiteral("Salary");
    salary.amount = 30'000'000;
    salary.dayOfMonth = 1;
    salary.startDate = jalali(1404, 1, 1);
    LedgerRule loanLate = instalments(testUuid(2), jalali(1404, 1, 1), jalali(1404, 12, 1));
    loanLate.dayOfMonth = 25;
    LedgerRule loanEarly = instalments(testUuid(3), jalali(1404, 1, 1), jalali(1404, 12, 1));
    loanEarly.dayOfMonth = 3;
    loanEarly.active = false;
    // Starts as a loan with an end, then becomes an open-ended rent: no end date means no number
    // of instalments to count.
    LedgerRule rent = instalments(testUuid(4), jalali(1404, 1, 1), jalali(1404, 1, 1));
    rent.endDate.reset();
    rent.category = LedgerCategory::rent;
    rent.amount = 5'000'000;
    // Saved in an order that matches neither the groups nor the days, so the order checked below
    // is the model's own work.
    for (const LedgerRule& r : {loanLate, salary, rent, loanEarly}) ledgerRulesRepoProvider().save(r);

    LedgerRulesModel m(repos_);
    QAbstractItemModelTester tester(&m);
    QStringList uuids;
    for (int r = 0; r < m.rowCount(); ++r) uuids << m.uuidAt(r);
    // Each group has a header row with an id of its own, built from kind and category. Rent with
    // 5,000,000 comes before the loans with 2,000,000, and the loan due on the 3rd before the one
    // due on the 25th.
    QCOMPARE(uuids, (QStringList{"group-income-salary", testUuid(1), "group-expense-rent",
                                 testUuid(4), "group-expense-loan", testUuid(3), testUuid(2)}));
    const auto value = [&](const QString& uuid, int role) {
        return m.data(m.index(m.rowOf(uuid)), role).toString();
    };
    // Both loans are summed, the paused one included. The sign is the typographic minus, not a
    // hyphen, and the header leaves out the currency that rule rows carry.
    QCOMPARE(value("group-expense-loan", LedgerRulesModel::AmountRole), "−2,000,000");
    QCOMPARE(value("group-expense-loan", LedgerRulesModel::CountRole), "2");
    QCOMPARE(value(testUuid(1), LedgerRulesModel::AmountRole), "+30,000,000 toman");
    QCOMPARE(value(testUuid(2), LedgerRulesModel::DayRole), tr_("ledger.day_of", {{"day", "25"}}));
    // Tir is the fourth of twelve months. It counts as soon as the month has begun, although the
    // 25th is still ahead, so eight instalments of 1,000,000 are left.
    QCOMPARE(value(testUuid(2), LedgerRulesModel::InstalmentRole),
             "Instalment 4 of 12 · 8,000,000 toman left");
    QCOMPARE(value(testUuid(4), LedgerRulesModel::InstalmentRole), "");
    QCOMPARE(value(testUuid(3), LedgerRulesModel::ActiveRole), "false");

    // Salary is the only rule in its group, so its header goes with it. The model follows the
    // repository by itself, and an id that is no longer listed gives row -1.
    ledgerRulesRepoProvider().remove(testUuid(1));
    QCOMPARE(m.rowOf("group-income-salary"), -1);
    QCOMPARE(m.uuidAt(0), QStringLiteral("group-expense-rent"));
}

QTEST_MAIN(TestLedgerForms)
#include "tst_ledger_forms.moc"
