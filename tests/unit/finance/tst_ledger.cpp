/*
 * Tests how recurring ledger rules become monthly entries on the Jalali calendar, along with the
 * progress, month arithmetic, grouping and percentage helpers around them. The scheduling tests
 * save a rule in the shared rules repo, run LedgerScheduler::materialise, then check the number it
 * created or the stored entries. What is owed depends on the current time, so a fake clock and a
 * fresh temporary store are set up before each test. The other tests call functions on plain
 * values and touch no repo.
 */
#include "finance/ledger.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/jalali.h"
#include "utils/localization.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Entry identifiers are derived from this value, so the literal checked in entryCopiesTheRule
// holds only while it stays the same.
const QString kRule = QStringLiteral("6f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");

QDateTime jalali(int y, int m, int d, int hour = 0) {
    return QDateTime(Jalali::toGregorian(y, m, d), QTime(hour, 0));
}

// entryCopiesTheRule and progress compare against the literals set here, so a change has to be
// made in both places. The active flag is left at its default, which must be true for the tests to
// get entries.
LedgerRule rule(const QDateTime& start, qint64 day = 5,
                const std::optional<QDateTime>& end = std::nullopt) {
    LedgerRule r(kRule);
    r.kind = LedgerKind::expense;
    r.title = QStringLiteral("Rent");
    r.amount = 1'000'000;
    r.category = LedgerCategory::rent;
    r.dayOfMonth = day;
    r.startDate = start;
    r.endDate = end;
    r.remindDaysBefore = 3;
    r.note = QStringLiteral("n");
    return r;
}

// (year, month, day) of each generated entry, oldest first
QList<QList<int>> days(const EntityRepo<LedgerEntry>& repo) {
    // Sorted on a copy, so the comparisons don't depend on the order in which the repo lists its
    // entries.
    std::vector<LedgerEntry> items = repo.items()->items();
    std::sort(items.begin(), items.end(),
              [](const LedgerEntry& a, const LedgerEntry& b) { return a.date < b.date; });
    QList<QList<int>> out;
    for (const LedgerEntry& e : items) {
        const Jalali::Date d = Jalali::fromGregorian(e.date.date());
        out << QList<int>{d.year, d.month, d.day};
    }
    return out;
}

// groupByCategory reaches amount, kind and category through the callables it is given, so this
// type needs no relation to LedgerEntry. The id shows which items landed in a group and in what
// order.
struct Item {
    LedgerKind kind;
    LedgerCategory category;
    qint64 amount;
    int id;
};

}  // namespace

// init() and cleanup() run around every test function and every data row, so no row sees the
// entries of another.
class TestLedger : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        store_ = std::make_unique<TempStore>();
        // Noon on 10 Khordad 1404. Month 3 is therefore the current month, on which most expected
        // counts below rest.
        clock_ = std::make_unique<FakeClock>(jalali(1404, 3, 10, 12).toMSecsSinceEpoch());
    }
    void cleanup() {
        // The repos are shared between tests; keeping them would carry this test's entries over to
        // the next store.
        Repos::resetAll();
        clock_.reset();
        store_.reset();
    }

    void day31AcrossAYear_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("esfand");
        QTest::newRow("1402, common year") << 1402 << 29;
        QTest::newRow("1403, leap year") << 1403 << 30;
    }
    void day31AcrossAYear() {
        QFETCH(int, year);
        QFETCH(int, esfand);
        QCOMPARE(Jalali::isLeap(year), esfand == 30);
        // Day 20 comes before the entry's own day 29 or 30, yet twelve entries are expected: the
        // current month is owed before its due day arrives.
        clock_->set(jalali(year, 12, 20, 9).toMSecsSinceEpoch());
        ledgerRulesRepoProvider().save(rule(jalali(year, 1, 1), 31));
        QCOMPARE(
            LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider()),
            12);
        // Day 31 is cut to the length of each month. Letting it spill over would put two entries
        // into one month and none into another.
        QList<QList<int>> expected;
        for (int m = 1; m <= 12; ++m)
            expected << QList<int>{year, m, m <= 6 ? 31 : m <= 11 ? 30 : esfand};
        QCOMPARE(days(ledgerEntriesRepoProvider()), expected);
    }

    void entryCopiesTheRule() {
        ledgerRulesRepoProvider().save(rule(jalali(1404, 3, 1), 0));
        QCOMPARE(
            LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider()),
            1);
        const LedgerEntry& e = (*ledgerEntriesRepoProvider().items())[0];
        // The literal pins the derivation. If it changed, months already stored would get new
        // identifiers and would no longer be recognised as done.
        QCOMPARE(e.uuid,
                 QStringLiteral("dd448952-0cbd-54dc-b33c-c89553226799"));  // v5 of "1404-03"
        QCOMPARE(e.date, jalali(1404, 3, 1));  // day below 1 falls on the 1st, local midnight
        QCOMPARE(e.kind, LedgerKind::expense);
        QCOMPARE(e.title, QStringLiteral("Rent"));
        QCOMPARE(e.amount, 1'000'000);
        QCOMPARE(e.category, LedgerCategory::rent);
        QCOMPARE(e.remindDaysBefore, 3);
        QCOMPARE(e.note, QStringLiteral("n"));
        QCOMPARE(e.paid, false);
        QCOMPARE(e.ruleUuid, std::optional<QString>(kRule));
    }

    void twentyMonthsBackGivesThirteen() {
        // Shahrivar 1402 is 21 months before Khordad 1404; only the last 13 months are owed.
        ledgerRulesRepoProvider().save(rule(jalali(1402, 6, 1)));
        auto& entries = ledgerEntriesRepoProvider();
        // Both ends of the window count: 1403-03 to 1404-03 is 12 + 1 = 13 months.
        QCOMPARE(LedgerScheduler::materialise(entries, ledgerRulesRepoProvider()), 13);
        const auto got = days(entries);
        QCOMPARE(got.first(), (QList<int>{1403, 3, 5}));
        QCOMPARE(got.last(), (QList<int>{1404, 3, 5}));
        // A second run creates nothing.
        QCOMPARE(LedgerScheduler::materialise(entries, ledgerRulesRepoProvider()), 0);
        QCOMPARE(entries.count(), 13);
    }

    // A later run must respect what happened to an entry: a deleted month is not created again and
    // an edited one is not overwritten. Three months are owed here; Farvardin gets deleted and
    // Ordibehesht marked paid.
    void deletedOrEditedEntriesStayAsTheUserLeftThem() {
        ledgerRulesRepoProvider().save(rule(jalali(1404, 1, 1)));
        auto& entries = ledgerEntriesRepoProvider();
        QCOMPARE(LedgerScheduler::materialise(entries, ledgerRulesRepoProvider()), 3);
        const QString farvardin = *LedgerScheduler::entryUuid(kRule, 1404, 1);
        const QString ordibehesht = *LedgerScheduler::entryUuid(kRule, 1404, 2);
        entries.remove(farvardin);
        entries.save(entries.byUuid(ordibehesht)->copyWith({.paid = true}));
        // The rule changes afterwards: only months without an entry would take it.
        ledgerRulesRepoProvider().save(
            ledgerRulesRepoProvider().byUuid(kRule)->copyWith({.amount = 5}));
        QCOMPARE(LedgerScheduler::materialise(entries, ledgerRulesRepoProvider()), 0);
        QVERIFY(!entries.byUuid(farvardin));
        QVERIFY(entries.byUuid(ordibehesht)->paid);
        // Still the amount from before the rule went to 5, because an entry holds its own copy of
        // the rule's values.
        QCOMPARE(entries.byUuid(ordibehesht)->amount, 1'000'000);
        // Also after a restart, when only the tombstone remains.
        store_->reopen();
        // Dropping the repos makes the next provider call load from the store, so the deletion has
        // to be known from there and not from memory.
        Repos::resetAll();
        QCOMPARE(
            LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider()),
            0);
        QCOMPARE(ledgerEntriesRepoProvider().count(), 2);
    }

    // With the clock in 1404-03, created is the number of months owed. "ended last month" covers
    // 1403-12, 1404-01 and 1404-02, which makes 3. "ends in the future" covers 1404-02 and
    // 1404-03, which makes 2, since later months are not generated ahead of time.
    void rulesThatOweNothing_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");  // invalid = open-ended
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<int>("created");
        QTest::newRow("paused") << jalali(1404, 1, 1) << QDateTime() << false << qint64(10) << 0;
        QTest::newRow("amount 0") << jalali(1404, 1, 1) << QDateTime() << true << qint64(0) << 0;
        QTest::newRow("negative amount")
            << jalali(1404, 1, 1) << QDateTime() << true << qint64(-5) << 0;
        QTest::newRow("starts next month")
            << jalali(1404, 4, 1) << QDateTime() << true << qint64(10) << 0;
        QTest::newRow("end before start")
            << jalali(1404, 2, 1) << jalali(1404, 1, 1) << true << qint64(10) << 0;
        QTest::newRow("ended last month")
            << jalali(1403, 12, 1) << jalali(1404, 2, 9) << true << qint64(10) << 3;
        QTest::newRow("ends in the future")
            << jalali(1404, 2, 1) << jalali(1405, 2, 1) << true << qint64(10) << 2;
        QTest::newRow("amount 1") << jalali(1404, 3, 1) << QDateTime() << true << qint64(1) << 1;
    }
    void rulesThatOweNothing() {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, active);
        QFETCH(qint64, amount);
        QFETCH(int, created);
        LedgerRule r = rule(start, 5, end.isValid() ? std::optional(end) : std::nullopt);
        r.active = active;
        r.amount = amount;
        ledgerRulesRepoProvider().save(r);
        QCOMPARE(
            LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider()),
            created);
    }

    // Identifiers depend only on the rule and the month, so two machines working apart give the
    // same month the same uuid instead of doubling the entry.
    void twoDevicesProduceTheSameIdentifiers() {
        auto run = [] {
            // 1403-11 to 1404-03 makes five months.
            ledgerRulesRepoProvider().save(rule(jalali(1403, 11, 1)));
            LedgerScheduler::materialise(ledgerEntriesRepoProvider(), ledgerRulesRepoProvider());
            QStringList ids;
            for (const LedgerEntry& e : *ledgerEntriesRepoProvider().items()) ids << e.uuid;
            ids.sort();
            return ids;
        };
        const QStringList first = run();
        // Without this and a new store the second run would find the first run's entries, and
        // equal lists would prove nothing.
        Repos::resetAll();
        store_.reset();
        store_ = std::make_unique<TempStore>();  // a second machine's store
        const QStringList second = run();
        QCOMPARE(first.size(), 5);
        QCOMPARE(second, first);
        for (const QString& id : first) {
            const QUuid u(id);
            // Sha1 marks the name-based version 5, which gives the same value for the same input.
            // Lower case matters because the uuid is kept as a string.
            QCOMPARE(u.version(), QUuid::Sha1);
            QCOMPARE(id, id.toLower());
        }
        // Another rule, other identifiers.
        QVERIFY(*LedgerScheduler::entryUuid(kRule, 1404, 1) !=
                *LedgerScheduler::entryUuid(QStringLiteral("7f1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"),
                                            1404, 1));
        QVERIFY(!LedgerScheduler::entryUuid(QStringLiteral("not-a-uuid"), 1404, 1));
    }

    // The plan covers the 12 months of 1404. Position is counted in months, not days: 1 Farvardin
    // lies before the start on the 10th and is still month 1. References outside the plan are held
    // to its first or last month.
    void progress_data() {
        QTest::addColumn<QDateTime>("reference");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("left");
        QTest::newRow("Tir") << jalali(1404, 4, 15) << 4 << 8;
        QTest::newRow("Farvardin") << jalali(1404, 1, 1) << 1 << 11;
        QTest::newRow("Esfand: 12 of 12, 0 left") << jalali(1404, 12, 29) << 12 << 0;
        QTest::newRow("after the end") << jalali(1406, 5, 1) << 12 << 0;
        QTest::newRow("before the start") << jalali(1403, 7, 1) << 1 << 11;
    }
    void progress() {
        QFETCH(QDateTime, reference);
        QFETCH(int, current);
        QFETCH(int, left);
        const LedgerRule r = rule(jalali(1404, 1, 10), 5, jalali(1404, 12, 1));
        const auto p = LedgerProgress::of(r, reference);
        QVERIFY(p);
        // The last field is the cost of the months left: in Tir 12 - 4 = 8 remain, so 8,000,000.
        QCOMPARE(*p, (LedgerProgress{current, 12, left, 1'000'000 * left}));
    }

    void noProgress() {
        // Without an end date there is no total to measure against, and an end before the start
        // spans no month, so both give nothing.
        QVERIFY(!LedgerProgress::of(rule(jalali(1404, 1, 1))));
        QVERIFY(!LedgerProgress::of(rule(jalali(1404, 2, 1), 5, jalali(1404, 1, 30))));
        // A single-month plan.
        QCOMPARE(*LedgerProgress::of(rule(jalali(1404, 2, 1), 5, jalali(1404, 2, 30))),
                 (LedgerProgress{1, 1, 0, 0}));
    }

    // -1-12 is the month right before 0-01, so an index counted from year 0 turns negative there.
    // C++ division and remainder truncate toward zero, which would give a wrong month without a
    // correction.
    void monthIndex_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::newRow("1404-01") << 1404 << 1;
        QTest::newRow("1404-12") << 1404 << 12;
        QTest::newRow("0-01") << 0 << 1;
        QTest::newRow("-1-12") << -1 << 12;
        QTest::newRow("-1-01") << -1 << 1;
    }
    void monthIndex() {
        QFETCH(int, year);
        QFETCH(int, month);
        const int i = LedgerMonths::index(year, month);
        QCOMPARE(LedgerMonths::fromIndex(i), (LedgerMonths::YearMonth{year, month}));
        QCOMPARE(LedgerMonths::fromIndex(i + 1).month, month == 12 ? 1 : month + 1);
    }

    void grouping() {
        using K = LedgerKind;
        using C = LedgerCategory;
        const std::vector<Item> items{
            {K::expense, C::bills, 100, 1}, {K::expense, C::rent, 500, 2},
            {K::income, C::salary, 50, 3},  {K::expense, C::bills, 450, 4},
            {K::income, C::other, 70, 5},   {K::expense, C::food, 550, 6},
            {K::income, C::salary, 20, 7}};
        // Salary adds up to 50 + 20 = 70 and bills to 100 + 450 = 550. Within a kind the larger
        // total comes first, so rent with 500 falls behind food although it appears earlier in the
        // input.
        const auto groups = groupByCategory(
            items, [](const Item& i) { return i.amount; }, [](const Item& i) { return i.kind; },
            [](const Item& i) { return i.category; });
        QList<QList<qint64>> got;  // category, total, item ids
        for (const auto& g : groups) {
            QList<qint64> row{qint64(g.category), g.total};
            for (const Item& i : g.items) row << i.id;
            got << row;
        }
        // incomes first; ties (550 and 550) keep their first appearance
        QCOMPARE(got, (QList<QList<qint64>>{{qint64(C::salary), 70, 3, 7},
                                            {qint64(C::other), 70, 5},
                                            {qint64(C::bills), 550, 1, 4},
                                            {qint64(C::food), 550, 6},
                                            {qint64(C::rent), 500, 2}}));
    }

    // Rounds to whole percents: 199,999 against 200,000 is -0.0005 % and becomes 0, 201 against
    // 200 is +0.5 % and becomes 1. With 0 last month there is nothing to divide by, so no value
    // comes back.
    void changePercent_data() {
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("change");  // -999 = none
        QTest::newRow("+25") << qint64(200000) << qint64(250000) << qint64(25);
        QTest::newRow("tiny drop rounds to 0") << qint64(200000) << qint64(199999) << qint64(0);
        QTest::newRow("half away from zero") << qint64(200) << qint64(201) << qint64(1);
        QTest::newRow("minus half") << qint64(200) << qint64(199) << qint64(-1);
        QTest::newRow("nothing last month") << qint64(0) << qint64(5) << qint64(-999);
    }
    void changePercent() {
        QFETCH(qint64, last);
        QFETCH(qint64, now);
        QFETCH(qint64, change);
        const auto got = ledgerChangePercent(last, now);
        QCOMPARE(got.value_or(-999), change);
    }

    // The key has to match the name table at the same position, so reordering the enum or the
    // table alone fails here. Two categories sharing an icon would leave fewer than 12 in the set.
    void categoryLabelsAndIcons() {
        QSet<QString> icons;
        for (int c = 0; c < 12; ++c) {
            const QString key = ledgerCategoryKey(LedgerCategory(c));
            QCOMPARE(key, QStringLiteral("ledger.cat_") + kLedgerCategoryNames[c]);
            for (const QString lang : {"fa", "en", "tr", "fr"})
                QVERIFY2(Localization::instance().has(lang, key), qPrintable(lang + ": " + key));
            icons << ledgerCategoryIcon(LedgerCategory(c));
        }
        QCOMPARE(icons.size(), 12);
    }

private:
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<FakeClock> clock_;
};

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
