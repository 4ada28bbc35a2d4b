// The search of everything: which records a query finds, in which groups and order, and that the
// index follows the repositories.
#include "global_search_model.h"
#include "repos/repos.h"
#include "search/global_search.h"
#include "test_support.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <optional>

namespace {

using Kind = GlobalSearch::Kind;

// flatten() reads the number back from the last three characters of the uuid, so n has to stay
// below 1000.
QString id(int n) {
    return testUuid(n);
}

// Asks the providers at the moment of the call, so a search built inside a test works on the
// repositories that init() has just filled.
GlobalSearch::Sources sources() {
    return {clientsRepoProvider(),  projectsRepoProvider(),       tasksRepoProvider(),
            invoicesRepoProvider(), paymentRecordsRepoProvider(), expensesRepoProvider(),
            notesRepoProvider(),    ledgerEntriesRepoProvider()};
}

// Copies the client's name into the invoice as it is now, so a later renaming does not reach it.
// The client must already be saved, since its record is read here. The item's text is what lets
// "design" find an invoice.
Invoice invoice(int n, const QString& number, qint64 total, int client) {
    Invoice i(id(n));
    i.number = number;
    i.clientUuid = id(client);
    i.clientName = clientsRepoProvider().byUuid(id(client))->name;
    i.issueDate = QDateTime::fromMSecsSinceEpoch(CoreFixture::kDefaultNow);
    i.items = {{QStringLiteral("Design work"), 1, total}};
    return i;
}

// "kind:n" for every hit in order, n being the fixture's record number.
QStringList flatten(const std::vector<GlobalSearch::Group>& groups) {
    // Indexed by the numeric value of the kind, so the names must stay in the order of
    // GlobalSearch::Kind.
    static const char* names[] = {"client",  "project", "task", "invoice",
                                  "payment", "expense", "note", "ledger"};
    QStringList out;
    for (const auto& g : groups)
        for (const auto& h : g.hits)
            out << QStringLiteral("%1:%2")
                       .arg(QLatin1String(names[int(h.kind)]))
                       .arg(h.uuid.right(3).toInt());
    return out;
}

}  // namespace

// Every test starts from the records that init() saves, chosen so that their texts and amounts
// overlap. Tests build their own GlobalSearch over them and compare flattened hits, which checks
// membership, the order of the groups and the order inside each group at once.
class TestGlobalSearch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findsAndRanks_data();
    void findsAndRanks();
    void limitsEachGroupAndCountsAll();
    void followsRepositoryChanges();
    void narrowingDoesNotHideRecordsOfAWiderQuery();
    void forgetsRepositoriesThatGo();
    void modelRowsAreDisplayReady();

private:
    std::optional<CoreFixture> fx_;
};

// The fixture has to exist before anything is saved, and the clients have to be saved before the
// invoices, because invoice() looks up the client's name.
void TestGlobalSearch::init() {
    fx_.emplace();
    Localization::instance().setLanguage(QStringLiteral("en"));
    Client web(id(1));
    web.name = QStringLiteral("Web Studio Nik");
    web.phone = QStringLiteral("09121234567");
    clientsRepoProvider().save(web);
    Client books(id(2));
    books.name = QStringLiteral("کتاب‌فروشی ری");  // Persian kaf and yeh
    clientsRepoProvider().save(books);

    Project site(id(10));
    // Starts with "web" and holds "design" only inside a longer word, so it answers both terms of
    // "web design" by itself.
    site.title = QStringLiteral("Website redesign");
    site.clientUuid = id(1);
    projectsRepoProvider().save(site);

    TaskItem logo(id(20));
    logo.title = QStringLiteral("design the logo");
    logo.projectUuid = id(10);
    tasksRepoProvider().save(logo);

    invoicesRepoProvider().save(invoice(30, QStringLiteral("1405-007"), 1'250'000, 1));
    // The digits 12500000 begin with 1250000, the other invoice's total, so one amount query finds
    // both and the ranking has to put the exact one first.
    invoicesRepoProvider().save(invoice(31, QStringLiteral("1405-008"), 12'500'000, 1));

    PaymentRecord paid(id(40));
    paid.amount = 1'250'000;
    paid.invoiceUuid = id(30);
    paid.clientUuid = id(1);
    paid.date = QDateTime::fromMSecsSinceEpoch(CoreFixture::kDefaultNow);
    paymentRecordsRepoProvider().save(paid);

    Expense hosting(id(50));
    // An exact match for "1250", which the larger amounts merely begin with.
    hosting.amount = 1'250;
    hosting.note = QStringLiteral("hosting");
    hosting.date = QDateTime::fromMSecsSinceEpoch(CoreFixture::kDefaultNow);
    expensesRepoProvider().save(hosting);

    NoteItem meeting(id(60));
    meeting.title = QStringLiteral("meeting about the web shop");
    meeting.body = QStringLiteral("bring the sketches");
    notesRepoProvider().save(meeting);

    LedgerEntry rent(id(70));
    rent.title = QStringLiteral("اجاره");
    rent.amount = 8'000'000;
    rent.date = QDateTime::fromMSecsSinceEpoch(CoreFixture::kDefaultNow);
    ledgerEntriesRepoProvider().save(rent);
}

void TestGlobalSearch::cleanup() {
    fx_.reset();
}

// Each expected list is in full order, groups and hits together. A group's place depends on how
// well its hits match and not on a fixed order of kinds: the expense leads for "1250" but comes
// nowhere near the invoices' queries.
void TestGlobalSearch::findsAndRanks_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");

    // An invoice number ranks its invoice first; the payment against it follows.
    QTest::newRow("invoice number") << "1405-007" << QStringList{"invoice:30", "payment:40"};
    QTest::newRow("invoice number in Persian digits")
        << "۱۴۰۵-۰۰۷" << QStringList{"invoice:30", "payment:40"};
    QTest::newRow("number prefix")
        << "1405" << QStringList{"invoice:30", "invoice:31", "payment:40"};
    // The exact amount before an amount that merely holds its digits; separators do not matter.
    QTest::newRow("amount with separators")
        << "1,250,000" << QStringList{"invoice:30", "invoice:31", "payment:40"};
    QTest::newRow("amount in Persian digits with Persian separators")
        << "۱٬۲۵۰٬۰۰۰" << QStringList{"invoice:30", "invoice:31", "payment:40"};
    QTest::newRow("short amount") << "1250"
                                  << QStringList{"expense:50", "invoice:30", "invoice:31",
                                                 "payment:40"};
    // The query is typed with the Arabic kaf and the stored name has the Persian one, so both must
    // be brought to the same letter before comparing.
    QTest::newRow("Arabic letters find Persian ones") << "كتاب" << QStringList{"client:2"};
    QTest::newRow("Persian ledger title") << "اجاره" << QStringList{"ledger:70"};
    QTest::newRow("case-insensitive") << "HOSTING" << QStringList{"expense:50"};
    // Title starts first (clients before projects when equal), then words inside titles, then
    // records that only mention the text (a task through its project, invoices and the payment
    // through their client).
    QTest::newRow("name across kinds")
        << "web" << QStringList{"client:1",   "project:10", "note:60",   "task:20",
                                "invoice:30", "invoice:31", "payment:40"};
    // The terms may match in different places: the task has "design" in its title and "web"
    // through its project, the invoices have "web" in the client's name and "design" in an item.
    // The payment has only "web" and drops out.
    QTest::newRow("every term, anywhere")
        << "web design" << QStringList{"project:10", "task:20", "invoice:30", "invoice:31"};
    QTest::newRow("phone number") << "0912" << QStringList{"client:1"};
    QTest::newRow("note body") << "sketches" << QStringList{"note:60"};
    QTest::newRow("one term missing") << "web zebra" << QStringList{};
    // Spaces alone hold no term, which must mean no hits and not every record.
    QTest::newRow("blank") << "   " << QStringList{};
}

void TestGlobalSearch::findsAndRanks() {
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    GlobalSearch search(sources());
    // No kind has more than five records here, so the limit cuts nothing and the lists are
    // complete.
    QCOMPARE(flatten(search.search(query, 5)), expected);
}

// Seven drafts and the fixture's "design the logo" make eight matching tasks. The group must hand
// out five hits and still report a total of eight.
void TestGlobalSearch::limitsEachGroupAndCountsAll() {
    for (int i = 0; i < 7; ++i) {
        TaskItem t(id(100 + i));
        t.title = QStringLiteral("logo draft %1").arg(i);
        tasksRepoProvider().save(t);
    }
    GlobalSearch search(sources());
    const auto groups = search.search(QStringLiteral("logo"), 5);
    QCOMPARE(groups.size(), std::size_t(1));
    QCOMPARE(groups[0].kind, Kind::Task);
    QCOMPARE(groups[0].total, 8);
    QCOMPARE(groups[0].hits.size(), std::size_t(5));
    // Title starts before a word inside a title, shorter titles first among equals.
    QCOMPARE(groups[0].hits[0].uuid, id(100));
    // Allows equal scores, since the drafts differ only in their last digit.
    QVERIFY(groups[0].hits[0].score >= groups[0].hits[4].score);
}

// Keeps one search object through all the changes, so a stale index would show up as an old name
// still found or a removed invoice still listed.
void TestGlobalSearch::followsRepositoryChanges() {
    GlobalSearch search(sources());
    QCOMPARE(flatten(search.search(QStringLiteral("nik"), 5)),
             (QStringList{"client:1", "project:10", "invoice:30", "invoice:31", "payment:40"}));

    // Renamed: found by the new name, and so are its project and payment; the invoices keep the
    // name they were issued to.
    Client renamed = *clientsRepoProvider().byUuid(id(1));
    renamed.name = QStringLiteral("Atelier Sara");
    clientsRepoProvider().save(renamed);
    QCOMPARE(flatten(search.search(QStringLiteral("nik"), 5)),
             (QStringList{"invoice:30", "invoice:31"}));
    QCOMPARE(flatten(search.search(QStringLiteral("sara"), 5)),
             (QStringList{"client:1", "project:10", "invoice:30", "invoice:31", "payment:40"}));

    invoicesRepoProvider().save(invoice(32, QStringLiteral("1405-009"), 99, 2));
    QCOMPARE(flatten(search.search(QStringLiteral("1405-009"), 5)), QStringList{"invoice:32"});
    invoicesRepoProvider().remove(id(32));
    QCOMPARE(flatten(search.search(QStringLiteral("1405-009"), 5)), QStringList{});
}

// Typing further can only shrink the hits, typing back must widen them again. What was ruled out
// for the longer text may therefore not stay ruled out for the shorter one.
void TestGlobalSearch::narrowingDoesNotHideRecordsOfAWiderQuery() {
    GlobalSearch search(sources());
    QCOMPARE(flatten(search.search(QStringLiteral("1405-00"), 5)),
             (QStringList{"invoice:30", "invoice:31", "payment:40"}));
    QCOMPARE(flatten(search.search(QStringLiteral("1405-008"), 5)), QStringList{"invoice:31"});
    // Back to the shorter text: everything it finds again.
    QCOMPARE(flatten(search.search(QStringLiteral("1405-00"), 5)),
             (QStringList{"invoice:30", "invoice:31", "payment:40"}));
    // A record saved while narrowing is found by the next keystroke.
    invoicesRepoProvider().save(invoice(33, QStringLiteral("1405-0081"), 5, 2));
    QCOMPARE(flatten(search.search(QStringLiteral("1405-008"), 5)),
             (QStringList{"invoice:31", "invoice:33"}));
}

// The search outlives the repositories it was built on. It must then answer with nothing, not with
// hits it had indexed before; the first check makes sure there were some.
void TestGlobalSearch::forgetsRepositoriesThatGo() {
    GlobalSearch search(sources());
    QVERIFY(!search.search(QStringLiteral("web"), 5).empty());
    Repos::resetAll();
    QVERIFY(search.search(QStringLiteral("web"), 5).empty());
}

void TestGlobalSearch::modelRowsAreDisplayReady() {
    Localization::instance().setLanguage(QStringLiteral("fa"));
    GlobalSearch search(sources());
    GlobalSearchModel model(search, nullptr);
    // Watches the model from here on and fails the test if its signals and rows disagree, so it
    // has to be attached before the first search text is set.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.count(), 0);
    model.setSearchText(QStringLiteral("1405-007"));
    QCOMPARE(model.count(), 2);
    QCOMPARE(model.uuidAt(0), id(30));
    QCOMPARE(model.kindAt(0), int(GlobalSearchModel::Invoice));
    const auto value = [&](int row, int role) {
        return model.data(model.index(row), role).toString();
    };
    QCOMPARE(value(0, GlobalSearchModel::GroupRole), tr_(QStringLiteral("search.group_invoices")));
    // The number was stored and typed in Latin digits, but the title is expected in Persian ones
    // because the language is Persian.
    QCOMPARE(value(0, GlobalSearchModel::TitleRole), Formats::code(QStringLiteral("۱۴۰۵-۰۰۷")));
    QVERIFY2(value(0, GlobalSearchModel::DetailRole).contains(Formats::money(1'250'000)),
             qPrintable(value(0, GlobalSearchModel::DetailRole)));
    // Makes sure that money is really written in Persian digits here; without this, the check
    // above would also pass with Latin ones.
    QVERIFY(Formats::money(1'250'000).contains(QStringLiteral("۱")));
    QCOMPARE(value(1, GlobalSearchModel::GroupRole), tr_(QStringLiteral("search.group_payments")));
    QCOMPARE(value(1, GlobalSearchModel::TitleRole),
             Formats::money(1'250'000) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman")));

    // A save under an open query updates the rows.
    invoicesRepoProvider().save(invoice(34, QStringLiteral("1405-0071"), 10, 2));
    QCOMPARE(model.count(), 3);
    QCOMPARE(model.uuidAt(1), id(34));
    model.setSearchText(QString());
    QCOMPARE(model.count(), 0);
    // An empty query is not a failed one: there are no rows, but the model must not report that
    // nothing matched.
    QVERIFY(!model.noMatch());
}

QTEST_MAIN(TestGlobalSearch)
#include "tst_global_search.moc"
