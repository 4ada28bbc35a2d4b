// The clients screen's rules over a real store in a temporary folder: the per-client account,
// the owner of a payment, the list (order, search, card figures), the client sheet (chats,
// reminder, links) and the statement's rows. The clock stands on 15 June 2025.
#include "app_context.h"
#include "client_detail.h"
#include "client_form.h"
#include "client_statement.h"
#include "clients_model.h"
#include "finance/client_account.h"
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/messaging.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace {

// The fixed day that day() counts from. The statement tests also pass it in as today, so a due
// date of day(-1) is overdue whatever the machine's date is.
const QDate kToday(2025, 6, 15);
// Noon on that day, two hours after the 10:00 that day() gives, so a record dated day(0) would
// already lie in the past.
const qint64 kNow = QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch();

// Negative offsets go back: day(-20) is 26 May 2025 at 10:00.
QDateTime day(int offset) {
    return QDateTime(kToday.addDays(offset), QTime(10, 0));
}

// The client every scenario is about, and a second one.
constexpr int kSara = 1;
constexpr int kOmid = 2;
// Sara's project, Omid's project, a project without client.
constexpr int kSaraProject = 10;
constexpr int kOmidProject = 11;
constexpr int kLooseProject = 12;

// The small numbers become uuids through testUuid, so each kind of record keeps its own range:
// clients 1 to 6 and 40 to 46, projects from 10, invoices from 20, payments from 30. A new record
// needs a number that its test doesn't use yet.
Client client(int n, const QString& name, const QString& phone = {}) {
    Client c(testUuid(n));
    c.name = name;
    c.phone = phone;
    return c;
}

// With std::nullopt the client field is left untouched, which is how the loose project comes to
// have no owner.
Project project(int n, const QString& title, std::optional<int> clientN) {
    Project p(testUuid(n));
    p.title = title;
    if (clientN) p.clientUuid = testUuid(*clientN);
    return p;
}

// One line with quantity 1, so the invoice's total is the amount passed in. No due date is set; a
// test that needs one adds it before saving. Passing std::nullopt as clientN gives an invoice
// without a client.
Invoice invoice(int n, qint64 amount, InvoiceStatus status = InvoiceStatus::sent,
                std::optional<int> clientN = kSara, int issuedDaysAgo = 20) {
    Invoice i(testUuid(n));
    i.number = QStringLiteral("INV-%1").arg(n);
    i.items = {InvoiceItem{QStringLiteral("work"), 1, amount}};
    i.status = status;
    if (clientN) i.clientUuid = testUuid(*clientN);
    i.issueDate = day(-issuedDaysAgo);
    return i;
}

// What a test wants to say about a payment. The links are the same small numbers the other helpers
// take, and a link left out stays unset in the record. Designated initializers must name the
// fields in the order they are declared here.
struct Pay {
    qint64 amount = 0;
    int daysAgo = 1;
    std::optional<int> invoiceN{};
    std::optional<int> clientN{};
    std::optional<int> projectN{};
};

// Sets no payment method; the statement rows expect such a record to read "Card".
PaymentRecord payment(int n, const Pay& p) {
    PaymentRecord r(testUuid(n));
    r.amount = p.amount;
    r.date = day(-p.daysAgo);
    if (p.invoiceN) r.invoiceUuid = testUuid(*p.invoiceN);
    if (p.clientN) r.clientUuid = testUuid(*p.clientN);
    if (p.projectN) r.projectUuid = testUuid(*p.projectN);
    return r;
}

// The two overloads are told apart by their arguments: a finished invoice, or a number with a
// braced Pay. Some tests save a changed copy under the same uuid to alter a stored record.
void save(const Invoice& i) {
    invoicesRepoProvider().save(i);
}
void save(int n, const Pay& p) {
    paymentRecordsRepoProvider().save(payment(n, p));
}

// The two clients and their projects; every scenario starts from here.
void seedPeople() {
    // Tests lean on what is set here: Sara's phone appears in the statement header, and Omid has
    // neither phone nor e-mail, so his sheet has no mail link.
    clientsRepoProvider().save(client(kSara, QStringLiteral("Sara"), QStringLiteral("09123456789")));
    clientsRepoProvider().save(client(kOmid, QStringLiteral("Omid")));
    projectsRepoProvider().save(project(kSaraProject, QStringLiteral("Logo"), kSara));
    projectsRepoProvider().save(project(kOmidProject, QStringLiteral("Shop"), kOmid));
    projectsRepoProvider().save(project(kLooseProject, QStringLiteral("Loose"), std::nullopt));
}

// Invoice A (1,000,000) paid 1,300,000; the surplus of 300,000 moved to invoice B (500,000).
void seedTransfer() {
    // The issue dates are 30 and 10 days back, so INV-20 comes before INV-21 wherever invoices are
    // listed by date.
    save(invoice(20, 1000000, InvoiceStatus::sent, kSara, 30));
    save(invoice(21, 500000, InvoiceStatus::sent, kSara, 10));
    save(30, {.amount = 1300000, .daysAgo = 8, .invoiceN = 20});
    // Both invoices are read back from the store after the payment is saved, so the transfer works
    // on the stored records.
    const auto a = invoicesRepoProvider().byUuid(testUuid(20));
    const auto b = invoicesRepoProvider().byUuid(testUuid(21));
    // The transfer adds -300,000 to invoice 20 and +300,000 to invoice 21. The client's total
    // received stays 1,300,000, invoice 20 ends fully paid and invoice 21 has 200,000 left. A
    // failing QVERIFY here leaves only this helper, and the calling test goes on.
    QVERIFY(Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(), 300000,
                                     *a, *b));
}

QString money(qint64 v) {
    return Formats::money(v);
}
// The unit is spelled in English, so this matches only while the language is "en".
QString toman(qint64 v) {
    return Formats::money(v) + QStringLiteral(" toman");
}

using Seed = std::function<void()>;

// Reads the rows from top to bottom, so comparing the result checks the order as well as who is
// listed.
QStringList names(const ClientsModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.data(m.index(r), ClientsModel::NameRole).toString();
    return out;
}

// A client without a row gives an empty string, so the comparison fails cleanly instead of reading
// through an invalid index.
QString summaryOf(const ClientsModel& m, int clientN) {
    const int row = m.rowOf(testUuid(clientN));
    return row < 0 ? QString() : m.data(m.index(row), ClientsModel::SummaryRole).toString();
}

}  // namespace

// Lets QTest's data columns carry a Seed. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Seed)

class TestClientsModel : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any data function. The expected texts, digits and dates are English, so
    // both settings must be in place before the rows are built.
    void initTestCase() {
        Formats::setNumberLocale(QLocale(QLocale::English));
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    // The link opener captures this object, so it is taken out before the object goes away. The
    // number locale override is dropped as well.
    void cleanupTestCase() {
        Formats::setNumberLocale(std::nullopt);
        Messaging::setLinkOpener(nullptr);
    }
    // Runs before every data row, not just once for each test, so no row sees records or opened
    // links from another.
    void init() {
        fx_.emplace(kNow);
        // The fixture has to be wired before seedPeople(), which already writes through the
        // repository providers.
        fx_->wire();
        seedPeople();
        opened_.clear();
        // Stands in for the system's link handling: it records the address and answers with
        // linksWork_. The flag is read at each call, so a test can make the system refuse halfway
        // through.
        Messaging::setLinkOpener([this](const QUrl& url) {
            opened_ << url;
            return linksWork_;
        });
        // contactLinks() turns this off, so it is set again for every row.
        linksWork_ = true;
    }
    void cleanup() { fx_.reset(); }

    // QTest pairs a slot with the one of the same name plus _data and runs it once for each row
    // that one adds. The names must stay in step.
    void account_data();
    void account();
    void owningClient_data();
    void owningClient();

    void initial_data();
    void initial();
    void orderIsByCodeUnits();
    void search_data();
    void search();
    void cardFigures();

    void chats_data();
    void chats();
    void reminderFollowsTheBalance();
    void accountLines_data();
    void accountLines();
    void contactLinks();
    void formOnAnExistingClient_data();
    void formOnAnExistingClient();

    void statementRows_data();
    void statementRows();
    void statementHeaderAndPayee();
    void statementDocument_data();
    void statementDocument();

private:
    Repositories repos_;  // what the models and forms read and write
    // Optional so that init() can build a new fixture for each row and cleanup() can destroy it.
    std::optional<CoreFixture> fx_;
    QList<QUrl> opened_;
    bool linksWork_ = true;
};

// ---- the account ----

void TestClientsModel::account_data() {
    // The seed is a function because this data function runs before init() has made the row's
    // store. The test itself calls it later.
    QTest::addColumn<Seed>("seed");
    QTest::addColumn<qint64>("invoiced");
    QTest::addColumn<qint64>("received");
    // The balance as shown never drops below zero; what is paid beyond the invoices is checked
    // through credit().
    QTest::addColumn<qint64>("shown");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<int>("open");
    QTest::addColumn<int>("lastPaymentDaysAgo");  // -1: none
    QTest::addColumn<QStringList>("invoices");    // numbers, in the account's order
    QTest::addColumn<bool>("active");

    // The LL suffix is needed: QTest checks each value's type against its column, and a plain 0 is
    // an int, not a qint64.
    QTest::newRow("nothing yet") << Seed([] {}) << 0LL << 0LL << 0LL << true << 0 << -1
                                 << QStringList{} << false;
    // One payment names Sara and one only her project; both are hers, 500 + 200 = 700. With
    // nothing invoiced the shown balance is 0, not -700, and the newer payment gives the date.
    QTest::newRow("only payments") << Seed([] {
        save(30, {.amount = 500, .daysAgo = 4, .clientN = kSara});
        save(31, {.amount = 200, .daysAgo = 2, .projectN = kSaraProject});
    }) << 0LL << 700LL << 0LL << true << 0 << 2 << QStringList{} << true;
    // Only INV-20 and INV-23 count: 1000 + 2000 = 3000 billed, 2000 received, 1000 left. The paid
    // INV-23 isn't open, and it comes first because it was issued 40 days ago against 5.
    QTest::newRow("drafts and voided are not billed") << Seed([] {
        save(invoice(20, 1000, InvoiceStatus::sent, kSara, 5));
        save(invoice(21, 5000, InvoiceStatus::draft));
        save(invoice(22, 7000, InvoiceStatus::voided));
        save(invoice(23, 2000, InvoiceStatus::paid, kSara, 40));
        save(invoice(24, 9000, InvoiceStatus::sent, kOmid));
        save(30, {.amount = 2000, .daysAgo = 30, .invoiceN = 23});
    }) << 3000LL << 2000LL << 1000LL << false << 1 << 30 << QStringList{"INV-23", "INV-20"}
                                            << true;
    // 1000 - 1300 is below zero, so 0 is shown and the account is settled. The invoice still
    // counts as open, because its stored status is "sent".
    QTest::newRow("overpaid") << Seed([] {
        save(invoice(20, 1000));
        save(30, {.amount = 1300, .daysAgo = 3, .invoiceN = 20});
    }) << 1000LL << 1300LL << 0LL << true << 1 << 3 << QStringList{"INV-20"} << true;
    // Both halves count with their sign; a transfer is not the client's latest payment.
    QTest::newRow("surplus transfer") << Seed([] { seedTransfer(); }) << 1500000LL << 1300000LL
                                      << 200000LL << false << 1 << 8
                                      << QStringList{"INV-20", "INV-21"} << true;
    // The invoice's client goes before the payment's project, so this money is Omid's although the
    // project is Sara's. Her account stays without activity.
    QTest::newRow("a payment for another client's invoice") << Seed([] {
        save(invoice(24, 9000, InvoiceStatus::sent, kOmid));
        save(30, {.amount = 9000, .invoiceN = 24, .projectN = kSaraProject});
    }) << 0LL << 0LL << 0LL << true << 0 << -1 << QStringList{} << false;
}

void TestClientsModel::account() {
    QFETCH(Seed, seed);
    QFETCH(qint64, invoiced);
    QFETCH(qint64, received);
    QFETCH(qint64, shown);
    QFETCH(bool, settled);
    QFETCH(int, open);
    QFETCH(int, lastPaymentDaysAgo);
    QFETCH(QStringList, invoices);
    QFETCH(bool, active);
    seed();
    const ClientAccount a = ClientAccount::of(testUuid(kSara));
    QCOMPARE(a.invoiced, invoiced);
    QCOMPARE(a.received, received);
    QCOMPARE(a.shownBalance(), shown);
    // The other side of the shown balance: 1300 received on 1000 billed gives 300, and an account
    // that still owes gives 0. The explicit qint64 is needed because 0 and the difference have
    // different types.
    QCOMPARE(a.credit(), std::max<qint64>(0, received - invoiced));
    QCOMPARE(a.settled(), settled);
    QCOMPARE(a.openInvoices(), open);
    QCOMPARE(a.hasActivity(), active);
    QStringList numbers;
    for (const Invoice& i : a.invoices) numbers << i.number;
    QCOMPARE(numbers, invoices);
    if (lastPaymentDaysAgo < 0)
        QVERIFY(!a.lastPaymentDate());
    else
        QCOMPARE(a.lastPaymentDate(), std::optional<QDateTime>(day(-lastPaymentDaysAgo)));
    // Payments must come oldest first; equal dates are allowed. Starting at 1 makes an empty or
    // one-payment account pass without a comparison.
    for (std::size_t i = 1; i < a.payments.size(); ++i)
        QVERIFY(a.payments[i - 1].date <= a.payments[i].date);
}

void TestClientsModel::owningClient_data() {
    QTest::addColumn<int>("clientN");   // 0: none, -1: an empty text
    QTest::addColumn<int>("invoiceN");  // 0: none
    QTest::addColumn<int>("projectN");  // 0: none
    QTest::addColumn<int>("owner");     // 0: none
    // Invoice 20: Omid's, for Sara's project. Invoice 21: no client, Sara's project.
    // Invoice 22: no client, no project.
    QTest::newRow("its own client first") << kOmid << 21 << kSaraProject << kOmid;
    // The payment's project and the invoice's project are both Sara's, so the answer Omid can only
    // come from the invoice's client.
    QTest::newRow("then the invoice's client") << 0 << 20 << kSaraProject << kOmid;
    QTest::newRow("then its project's client") << 0 << 0 << kSaraProject << kSara;
    QTest::newRow("the invoice's project when it has none") << 0 << 21 << 0 << kSara;
    // The payment's own project decides even when it has no client. The search stops there with no
    // owner and doesn't go on to invoice 21's project, which would give Sara.
    QTest::newRow("its project before the invoice's") << 0 << 21 << kLooseProject << 0;
    // An empty text counts as unset, so the search moves on to the project instead of returning an
    // empty owner.
    QTest::newRow("an empty client text is no client") << -1 << 0 << kSaraProject << kSara;
    // Number 99 is never saved as an invoice, nor 98 in the next row as a project. A link to a
    // missing record yields no owner and must not fail.
    QTest::newRow("an invoice that is gone") << 0 << 99 << 0 << 0;
    QTest::newRow("a project that is gone") << 0 << 22 << 98 << 0;
    QTest::newRow("nothing named") << 0 << 0 << 0 << 0;
}

void TestClientsModel::owningClient() {
    QFETCH(int, clientN);
    QFETCH(int, invoiceN);
    QFETCH(int, projectN);
    QFETCH(int, owner);
    save(invoice(20, 100, InvoiceStatus::sent, kOmid));
    Invoice i21 = invoice(21, 100, InvoiceStatus::sent, std::nullopt);
    i21.projectUuid = testUuid(kSaraProject);
    save(i21);
    save(invoice(22, 100, InvoiceStatus::sent, std::nullopt));
    {
        // Invoice 20 gets Sara's project on top of Omid as its client, so a wrong order of the
        // steps would show up as Sara.
        Invoice i20 = *invoicesRepoProvider().byUuid(testUuid(20));
        i20.projectUuid = testUuid(kSaraProject);
        save(i20);
    }
    // This payment is never saved: owningClient() works on the record and the two lists handed to
    // it.
    PaymentRecord p(testUuid(30));
    if (clientN > 0) p.clientUuid = testUuid(clientN);
    if (clientN < 0) p.clientUuid = QString();
    if (invoiceN) p.invoiceUuid = testUuid(invoiceN);
    if (projectN) p.projectUuid = testUuid(projectN);
    const auto found = ClientAccount::owningClient(p, *invoicesRepoProvider().items(),
                                                   *projectsRepoProvider().items());
    // No owner is turned into an empty string, so one comparison covers both outcomes.
    QCOMPARE(found.value_or(QString()), owner ? testUuid(owner) : QString());
}

// ---- the list ----

void TestClientsModel::initial_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initial");
    QTest::newRow("empty") << "" << "?";
    // The letter is taken as it stands and not made upper case.
    QTest::newRow("latin") << "sara" << "s";
    QTest::newRow("persian") << "سارا" << "س";
    // One visible character made of two code points; taking only the first would lose the accent.
    QTest::newRow("letter with a combining accent") << QString::fromUtf8("e\u0301mile") << QString::fromUtf8("e\u0301");
    // In UTF-16 this character takes two code units, so cutting after one would leave half a
    // surrogate pair.
    QTest::newRow("emoji outside the basic plane") << QString::fromUtf8("\U0001F600 studio") << QString::fromUtf8("\U0001F600");
}

void TestClientsModel::initial() {
    QFETCH(QString, name);
    QFETCH(QString, initial);
    QCOMPARE(ClientsModel::initial(name), initial);
}

void TestClientsModel::orderIsByCodeUnits() {
    std::vector<Client> in;
    int n = 40;
    // Numbered from 40 in this order, so the two Zeds are 41 and 45. By code unit the empty name
    // comes first, then A (65), Z (90), a (97), Ö (U+00D6) and the Persian letter.
    for (const char* name : {"adam", "Zed", "سارا", "Ömer", "Adam", "Zed", ""})
        in.push_back(client(n++, QString::fromUtf8(name)));
    QStringList got;
    // The uuid's last two digits tell clients with equal names apart in the result.
    for (const Client& c : ClientsModel::ordered(in)) got << c.name + u'#' + c.uuid.right(2);
    QCOMPARE(got, (QStringList{"#46", "Adam#44", "Zed#41", "Zed#45", "adam#40",
                               QString::fromUtf8("Ömer#43"), QString::fromUtf8("سارا#42")}));
}

void TestClientsModel::search_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("everyone") << "" << QStringList{"Kian", "Omid", "Sara"};
    // The stored company is "Nilgoon Studio", so a match may be partial and ignores case.
    QTest::newRow("by company") << "nilgoon" << QStringList{"Kian"};
    QTest::newRow("by e-mail") << "example.ir" << QStringList{"Omid"};
    // The stored phone has Latin digits, so the search must treat ۰۹۱۲ and 0912 as the same.
    QTest::newRow("by phone in Persian digits") << "۰۹۱۲" << QStringList{"Sara"};
    QTest::newRow("no match") << "zzz" << QStringList{};
}

void TestClientsModel::search() {
    QFETCH(QString, query);
    QFETCH(QStringList, shown);
    Client kian = client(3, QStringLiteral("Kian"));
    kian.company = QStringLiteral("Nilgoon Studio");
    clientsRepoProvider().save(kian);
    // The stored record is loaded, changed and saved whole, so its other fields are kept.
    Client omid = *clientsRepoProvider().byUuid(testUuid(kOmid));
    omid.email = QStringLiteral("omid@example.ir");
    clientsRepoProvider().save(omid);

    ClientsModel m(repos_);
    // Watches the model's signals for the rest of the test and reports a broken row change as a
    // test failure, so it must be made before the filter changes.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m.setSearchText(query);
    QCOMPARE(names(m), shown);
    QCOMPARE(m.noMatch(), shown.isEmpty());
    // empty() speaks of the clients there are, not of the rows left by the search: with "zzz"
    // noMatch() is true and empty() is still false.
    QVERIFY(!m.empty());
    // Clearing brings everyone back.
    m.setSearchText({});
    QCOMPARE(names(m), (QStringList{"Kian", "Omid", "Sara"}));
    QVERIFY(!m.noMatch());
}

void TestClientsModel::cardFigures() {
    // Built before the payments are saved, so the later comparisons also check that the cards
    // follow the store without a new model.
    ClientsModel m(repos_);
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(summaryOf(m, kSara), QStringLiteral("1 projects · Received: 0"));
    // Named directly, through a project, or both at once (counted once); a payment that only
    // names an invoice is not followed to it here.
    save(invoice(20, 5000));
    save(30, {.amount = 100, .clientN = kSara});
    save(31, {.amount = 20, .projectN = kSaraProject});
    save(32, {.amount = 3, .clientN = kSara, .projectN = kSaraProject});
    save(33, {.amount = 5000, .invoiceN = 20});
    // Omid's payment for Sara's project counts on both cards.
    save(34, {.amount = 1000, .clientN = kOmid, .projectN = kSaraProject});
    // 100 + 20 + 3 + 1000 = 1123; the 5000 that names only an invoice is left out. ClientAccount
    // counts otherwise: it gives each payment a single owner and does follow the invoice.
    QCOMPARE(summaryOf(m, kSara), QStringLiteral("1 projects · Received: 1,123"));
    QCOMPARE(summaryOf(m, kOmid), QStringLiteral("1 projects · Received: 1,000"));
    projectsRepoProvider().save(project(13, QStringLiteral("Second"), kSara));
    QCOMPARE(summaryOf(m, kSara), QStringLiteral("2 projects · Received: 1,123"));
}

// ---- the client sheet ----

void TestClientsModel::chats_data() {
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("digits");  // "": no chips
    // Eleven digits starting with 0: the zero gives way to the country code 98.
    QTest::newRow("mobile in Persian digits") << "۰۹۱۲۳۴۵۶۷۸۹" << "989123456789";
    QTest::newRow("00 and the country code") << "0098 912 345 6789" << "989123456789";
    QTest::newRow("plus, spaces and dashes") << "+98 912-345-6789" << "989123456789";
    // One digit short of the mobile form above, so the leading zero stays and no country code is
    // put in.
    QTest::newRow("ten digits starting with 0") << "0912345678" << "0912345678";
    // Too short to message: the sheet offers no chat and the open calls return false.
    QTest::newRow("seven digits") << "123 4567" << "";
    QTest::newRow("no phone") << "" << "";
}

void TestClientsModel::chats() {
    QFETCH(QString, phone);
    QFETCH(QString, digits);
    Client sara = *clientsRepoProvider().byUuid(testUuid(kSara));
    sara.phone = phone;
    clientsRepoProvider().save(sara);
    ClientDetail d(repos_);
    d.setClientUuid(sara.uuid);
    QCOMPARE(d.canMessage(), !digits.isEmpty());
    QCOMPARE(d.openWhatsapp(nullptr), !digits.isEmpty());
    QCOMPARE(d.openTelegram(nullptr), !digits.isEmpty());
    if (digits.isEmpty()) {
        QVERIFY(opened_.isEmpty());
        return;
    }
    // Nothing is owed here, so the links carry no message and can be compared whole. Telegram's
    // address needs a plus sign before the number, WhatsApp's takes the bare digits.
    QCOMPARE(opened_, (QList<QUrl>{QUrl(Messaging::kWhatsappBase + u'/' + digits),
                                   QUrl(Messaging::kTelegramBase + QStringLiteral("/+") + digits)}));
}

void TestClientsModel::reminderFollowsTheBalance() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text, so that a copy made by mistake would be noticed.
    clipboard->setText(QStringLiteral("before"));
    save(invoice(20, 1000));
    save(invoice(21, 400, InvoiceStatus::paid));
    // 1800 received on 1000 + 400 billed leaves a credit of 400.
    save(30, {.amount = 1800, .invoiceN = 20});

    // Overpaid: the chats open with no message and nothing is copied.
    ClientDetail overpaid(repos_);
    overpaid.setClientUuid(testUuid(kSara));
    QCOMPARE(overpaid.reminder(), QString());
    QVERIFY(overpaid.settled());
    QVERIFY(overpaid.openWhatsapp(nullptr));
    QVERIFY(overpaid.openTelegram(nullptr));
    QCOMPARE(opened_.at(0).query(), QString());
    QCOMPARE(clipboard->text(), QStringLiteral("before"));

    // Owing 600 once INV-22 is billed; the paid INV-21 is not named.
    save(invoice(22, 1000, InvoiceStatus::partial, kSara, 2));
    // A new sheet is needed, since the first one keeps the account it read when it was set up.
    ClientDetail owing(repos_);
    owing.setClientUuid(testUuid(kSara));
    // 1000 + 400 + 1000 - 1800 = 600. INV-20 is named although it is overpaid, because its stored
    // status is still "sent".
    const QString expected = Finance::paymentReminderText(600, QStringLiteral("Sara"),
                                                          {"INV-20", "INV-22"}, QString());
    QCOMPARE(owing.reminder(), expected);
    opened_.clear();
    QVERIFY(owing.openWhatsapp(nullptr));
    // The message is percent-encoded in the link; full decoding gives back the text with its
    // spaces and line breaks.
    QCOMPARE(QUrlQuery(opened_.at(0)).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
             expected);
    QVERIFY(owing.openTelegram(nullptr));
    // The Telegram link can't be relied on for the text, so it is opened bare and the message
    // waits on the clipboard.
    QCOMPARE(opened_.at(1).query(), QString());
    QCOMPARE(clipboard->text(), expected);
}

void TestClientsModel::accountLines_data() {
    QTest::addColumn<Seed>("seed");
    QTest::addColumn<bool>("hasAccount");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QString>("line");
    // Formatted while the rows are being built, with the English settings from initTestCase(). The
    // 4 days match the payments seeded below.
    const QString lastPayment = QStringLiteral(" · Last payment: ") + Formats::date(day(-4));
    QTest::newRow("no invoice, no payment") << Seed([] {}) << false << true
                                            << "Balance: 0 toman" << "0 open invoices";
    QTest::newRow("only payments") << Seed([] { save(30, {.amount = 500, .daysAgo = 4, .clientN = kSara}); })
                                   << true << true << "Credit: 500 toman"
                                   << "0 open invoices" + lastPayment;
    QTest::newRow("owing") << Seed([] {
        save(invoice(20, 250000));
        save(30, {.amount = 50000, .daysAgo = 4, .invoiceN = 20});
    }) << true << false << "Balance: 200,000 toman" << "1 open invoices" + lastPayment;
    // Paid 10,000 too much: the line turns from "Balance" to "Credit" and shows the amount without
    // a sign. The invoice is still counted as open by its status.
    QTest::newRow("overpaid") << Seed([] {
        save(invoice(20, 250000));
        save(30, {.amount = 260000, .daysAgo = 4, .invoiceN = 20});
    }) << true << true << "Credit: 10,000 toman" << "1 open invoices" + lastPayment;
    // Exactly even reads as a balance of 0; "Credit" needs money left over.
    QTest::newRow("paid exactly") << Seed([] {
        save(invoice(20, 250000));
        save(30, {.amount = 250000, .daysAgo = 4, .invoiceN = 20});
    }) << true << true << "Balance: 0 toman" << "1 open invoices" + lastPayment;
}

void TestClientsModel::accountLines() {
    QFETCH(Seed, seed);
    QFETCH(bool, hasAccount);
    QFETCH(bool, settled);
    QFETCH(QString, balance);
    QFETCH(QString, line);
    seed();
    ClientDetail d(repos_);
    d.setClientUuid(testUuid(kSara));
    QCOMPARE(d.hasAccount(), hasAccount);
    QCOMPARE(d.settled(), settled);
    QCOMPARE(d.balanceText(), balance);
    QCOMPARE(d.accountText(), line);
    // A snapshot: a later payment changes nothing until the sheet is built again.
    save(39, {.amount = 999999, .clientN = kSara});
    QCOMPARE(d.balanceText(), balance);
}

void TestClientsModel::contactLinks() {
    Client sara = *clientsRepoProvider().byUuid(testUuid(kSara));
    sara.phone = QStringLiteral("+98 912 345 6789");
    sara.email = QStringLiteral("sara@example.ir");
    clientsRepoProvider().save(sara);
    projectsRepoProvider().save(project(13, QStringLiteral("Site"), kSara));
    ClientDetail d(repos_);
    d.setClientUuid(sara.uuid);
    QVERIFY(d.callPhone(nullptr));
    QVERIFY(d.sendEmail(nullptr));
    QCOMPARE(opened_.at(0).scheme(), QStringLiteral("tel"));
    // The number goes into the link as it was typed, spaces included, unlike the chat links, which
    // use digits only.
    QCOMPARE(opened_.at(0).path(), sara.phone);
    QCOMPARE(opened_.at(1).toString(), QStringLiteral("mailto:sara@example.ir"));
    QStringList titles;
    for (const QVariant& p : d.projects()) titles << p.toMap().value(QStringLiteral("title")).toString();
    QCOMPARE(titles, (QStringList{"Logo", "Site"}));
    // The system refuses: reported, nothing else.
    linksWork_ = false;
    QVERIFY(!d.callPhone(nullptr));
    QVERIFY(!d.openWhatsapp(nullptr));
    // A client without e-mail has no link to open.
    ClientDetail omid(repos_);
    omid.setClientUuid(testUuid(kOmid));
    // Links work again, so the false result below can only come from the missing address. The list
    // is cleared because refused attempts were recorded too.
    linksWork_ = true;
    opened_.clear();
    QVERIFY(!omid.sendEmail(nullptr));
    QVERIFY(opened_.isEmpty());
    QCOMPARE(omid.projects().value(0).toMap().value(QStringLiteral("title")).toString(),
             QStringLiteral("Shop"));
}

void TestClientsModel::formOnAnExistingClient_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("error");
    // The repository takes a nameless client, but the form doesn't let one be saved again without
    // a name.
    QTest::newRow("stored without a name") << "" << "" << "" << "validation.name_required";
    QTest::newRow("a name entered at last") << "" << " Sara " << "" << "";
    QTest::newRow("no dot after the at-sign") << "Sara" << "Sara" << "sara@mail" << "validation.email_invalid";
    // Blanks alone count as no e-mail, which is allowed, and saving must clear the stored address.
    QTest::newRow("e-mail emptied") << "Sara" << "Sara" << "  " << "";
}

void TestClientsModel::formOnAnExistingClient() {
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, error);
    Client c = client(5, stored);
    c.email = QStringLiteral("old@example.ir");
    clientsRepoProvider().save(c);
    ClientForm form(repos_);
    form.setUuid(c.uuid);
    form.setName(name);
    form.setEmail(email);
    // The spy has to be connected before save(), or the signal would be missed.
    QSignalSpy saved(&form, &RecordForm::saved);
    form.save();
    QCOMPARE(form.error(), error);
    const auto after = clientsRepoProvider().byUuid(c.uuid);
    if (!error.isEmpty()) {
        QVERIFY(saved.isEmpty());
        // Compares the whole record, so the old e-mail must have survived the refused save too.
        QCOMPARE(*after, c);  // nothing written
        return;
    }
    // The signal carries the saved client's uuid as its first argument.
    QCOMPARE(saved.at(0).at(0).toString(), c.uuid);
    QCOMPARE(after->name, name.trimmed());
    QCOMPARE(after->email, email.trimmed());
}

// ---- the statement ----

void TestClientsModel::statementRows_data() {
    QTest::addColumn<Seed>("seed");
    QTest::addColumn<QStringList>("figures");  // invoiced, received, balance or credit
    QTest::addColumn<QList<QStringList>>("invoices");
    QTest::addColumn<QList<QStringList>>("payments");
    const QString none = Formats::kNone;
    const auto d = [](int offset) { return Formats::date(day(offset)); };
    // The transfer's two entries are dated by the fixture's clock, not by the payment they come
    // from.
    const QString now = Formats::date(QDateTime::fromMSecsSinceEpoch(kNow));

    QTest::newRow("only drafts") << Seed([] { save(invoice(20, 5000, InvoiceStatus::draft)); })
                                 << QStringList{toman(0), toman(0), toman(0)}
                                 << QList<QStringList>{} << QList<QStringList>{};
    // INV-20 is 20 days old but has no due date, so it stays "Sent". INV-21 was due yesterday and
    // reads "Overdue", although its stored status is the same.
    QTest::newRow("no due date, then one past") << Seed([] {
        save(invoice(20, 1000, InvoiceStatus::sent, kSara, 20));
        Invoice late = invoice(21, 2000, InvoiceStatus::sent, kSara, 10);
        late.dueDate = day(-1);
        save(late);
    }) << QStringList{toman(3000), toman(0), toman(3000)}
       << QList<QStringList>{{"INV-20", d(-20), none, money(1000), money(0), money(1000), "Sent"},
                             {"INV-21", d(-10), d(-1), money(2000), money(0), money(2000), "Overdue"}}
       << QList<QStringList>{};
    QTest::newRow("a payment tied only to a project") << Seed([] {
        save(30, {.amount = 700, .daysAgo = 3, .projectN = kSaraProject});
    }) << QStringList{toman(0), toman(700), toman(700)} << QList<QStringList>{}
       << QList<QStringList>{{d(-3), "Card", "No invoice", money(700)}};
    // The payment still belongs to Sara because it names her directly. Its invoice can't be found,
    // so the row says "No invoice".
    QTest::newRow("a payment whose invoice is gone") << Seed([] {
        save(30, {.amount = 80, .daysAgo = 2, .invoiceN = 99, .clientN = kSara});
    }) << QStringList{toman(0), toman(80), toman(80)} << QList<QStringList>{}
       << QList<QStringList>{{d(-2), "Card", "No invoice", money(80)}};
    // The row's remainder stops at 0, and the 300 paid too much appears only in the last figure,
    // as credit.
    QTest::newRow("overpaid") << Seed([] {
        save(invoice(20, 1000, InvoiceStatus::paid));
        save(30, {.amount = 1300, .daysAgo = 2, .invoiceN = 20});
    }) << QStringList{toman(1000), toman(1300), toman(300)}
       << QList<QStringList>{{"INV-20", d(-20), none, money(1000), money(1300), money(0), "Paid"}}
       << QList<QStringList>{{d(-2), "Card", "INV-20", money(1300)}};
    // Both entries are listed with their sign. INV-20 keeps 1,300,000 - 300,000 = 1,000,000, and
    // INV-21 has 500,000 - 300,000 = 200,000 left, so their statuses follow the money.
    QTest::newRow("surplus moved to another invoice") << Seed([] { seedTransfer(); })
        << QStringList{toman(1500000), toman(1300000), toman(200000)}
        << QList<QStringList>{
               {"INV-20", d(-30), none, money(1000000), money(1000000), money(0), "Paid"},
               {"INV-21", d(-10), none, money(500000), money(300000), money(200000), "Partly paid"}}
        << QList<QStringList>{{d(-8), "Card", "INV-20", money(1300000)},
                              {now, "Surplus transfer", "INV-20", "-" + money(300000)},
                              {now, "Surplus transfer", "INV-21", "+" + money(300000)}};
}

void TestClientsModel::statementRows() {
    QFETCH(Seed, seed);
    QFETCH(QStringList, figures);
    QFETCH(QList<QStringList>, invoices);
    QFETCH(QList<QStringList>, payments);
    seed();
    const auto all = invoicesRepoProvider().items();
    const auto pays = paymentRecordsRepoProvider().items();
    const ClientStatementContents c = ClientStatement::contents(
        *clientsRepoProvider().byUuid(testUuid(kSara)), ClientAccount::of(testUuid(kSara)),
        {*all, *pays, kToday, std::nullopt, {}});
    QStringList gotFigures;
    for (const auto& [label, value] : c.figures) gotFigures << value;
    QCOMPARE(gotFigures, figures);
    // Paid beyond what was billed reads as the client's credit, in the cards and the totals.
    const ClientAccount account = ClientAccount::of(testUuid(kSara));
    // Equal sums keep the label "Balance", as in the row with only drafts, where both are 0.
    const QString label = account.received > account.invoiced ? QStringLiteral("Credit")
                                                              : QStringLiteral("Balance");
    QCOMPARE(c.balanceLabel, label);
    QCOMPARE(c.figures.last().first, label);
    QCOMPARE(c.invoiceRows, invoices);
    QCOMPARE(c.paymentRows, payments);
}

void TestClientsModel::statementHeaderAndPayee() {
    Client sara = *clientsRepoProvider().byUuid(testUuid(kSara));
    // Changed only in this copy and never saved: the header is made from the client passed in, not
    // from the store.
    sara.company = QStringLiteral("Nilgoon");
    const auto invoices = invoicesRepoProvider().items();
    const auto payments = paymentRecordsRepoProvider().items();
    const ClientStatementContents signedIn = ClientStatement::contents(
        sara, ClientAccount{},
        {*invoices, *payments, kToday, QStringLiteral("Reza Karimi"),
         {{QStringLiteral("settings.pay_holder"), QStringLiteral("Reza Karimi")},
          {QStringLiteral("settings.pay_card"), QStringLiteral("6037-9911-2233-4455")}}});
    QCOMPARE(signedIn.title, QStringLiteral("Statement for Sara"));
    QCOMPARE(signedIn.headerLines,
             (QStringList{"Nilgoon", "09123456789", "Statement date: " + Formats::date(kToday),
                          "From: Reza Karimi"}));
    QCOMPARE(signedIn.payTo.size(), 2);
    QCOMPARE(signedIn.payTo.at(1).second, QStringLiteral("6037-9911-2233-4455"));
    // The pairs go in with translation keys and come out with the translated labels, in the same
    // order.
    QCOMPARE(signedIn.payTo.at(1).first, tr_(QStringLiteral("settings.pay_card")));
    QCOMPARE(signedIn.fileName, QStringLiteral("statement-Sara.pdf"));

    // No profile: no sender line; no company or phone: no lines for them.
    Client bare = client(6, QString());
    const ClientStatementContents guest =
        ClientStatement::contents(bare, ClientAccount{}, {*invoices, *payments, kToday, std::nullopt, {}});
    QCOMPARE(guest.headerLines, QStringList{"Statement date: " + Formats::date(kToday)});
    QVERIFY(guest.payTo.isEmpty());
    QCOMPARE(guest.fileName, QStringLiteral("statement-client.pdf"));
}

void TestClientsModel::statementDocument_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("fa") << "fa";
    QTest::newRow("en") << "en";
}

// The document is built in both directions; with ZELVANT_CLIENTS_SHOTS it is kept to look at.
void TestClientsModel::statementDocument() {
    QFETCH(QString, language);
    Localization::instance().setLanguage(language);
    // The number locale is set apart from the language, so both have to be switched together.
    Formats::setNumberLocale(QLocale(language == u"fa" ? QLocale::Persian : QLocale::English));
    Client sara = *clientsRepoProvider().byUuid(testUuid(kSara));
    sara.name = language == u"fa" ? QStringLiteral("سارا رضایی") : QStringLiteral("Sara Rezaei");
    sara.company = language == u"fa" ? QStringLiteral("استودیو نیلگون") : QStringLiteral("Nilgoon Studio");
    clientsRepoProvider().save(sara);
    // With the records below, 1,590,000 is billed and 1,750,000 received, so the document shows a
    // credit of 160,000 next to a transfer, an overdue invoice and a payment without an invoice.
    seedTransfer();
    Invoice late = invoice(22, 90000, InvoiceStatus::sent, kSara, 3);
    late.dueDate = day(-1);
    save(late);
    save(32, {.amount = 450000, .daysAgo = 5, .projectN = kSaraProject});
    const auto invoices = invoicesRepoProvider().items();
    const auto payments = paymentRecordsRepoProvider().items();
    const ClientStatementContents c = ClientStatement::contents(
        sara, ClientAccount::of(sara.uuid),
        {*invoices, *payments, kToday, language == u"fa" ? QStringLiteral("رضا کریمی") : QStringLiteral("Reza Karimi"),
         {{QStringLiteral("settings.pay_holder"), QStringLiteral("Reza Karimi")},
          {QStringLiteral("settings.pay_sheba"), QStringLiteral("IR120170000000123456789012")}}});
    const PdfKit kit = PdfKit::load(language == u"fa", language);
    const PdfDocument pdf = ClientStatement::document(c, kit);
    const QByteArray bytes = pdf.bytes();
    // Checks the file signature only; the layout is left to the eye, through the folder below.
    QVERIFY(bytes.startsWith("%PDF"));
    const QString dir = qEnvironmentVariable("ZELVANT_CLIENTS_SHOTS");
    // With the variable unset or empty nothing is written to disk. The language in the file name
    // keeps the two rows from overwriting each other.
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        pdf.save(dir + QStringLiteral("/statement-") + language + QStringLiteral(".pdf"));
    }
    // init() doesn't set the language or the number locale, so they are put back here for whatever
    // runs next.
    Localization::instance().setLanguage(QStringLiteral("en"));
    Formats::setNumberLocale(QLocale(QLocale::English));
}

// Makes the application object before the tests run; the clipboard needs a GUI application. The
// .moc include below is required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestClientsModel)
#include "tst_clients_model.moc"
