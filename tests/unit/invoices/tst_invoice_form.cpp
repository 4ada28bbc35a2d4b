// The invoice form, the invoices list, the transfer targets and the invoice documents over a
// real store in a temporary folder, with the clock stood still on 25 Khordad 1404 (15 June 2025).
// With ZELVANT_INVOICES_PDF=<dir> the invoice and list PDFs (fa and en) are written there.
#include "app_context.h"
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "finance_actions.h"
#include "invoice_actions.h"
#include "invoice_export.h"
#include "invoice_form.h"
#include "invoices_model.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QAbstractItemModelTester>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

namespace {

// The invoice numbers starting with 1404 and every offset passed to day() rest on this date.
// Moving it into another Persian year would break the expected next number.
const QDate kToday(2025, 6, 15);
// Noon local time, two hours after the default hour of day(), so a record dated day(0) would still
// lie in the past.
const qint64 kNow = QDateTime(kToday, QTime(12, 0)).toMSecsSinceEpoch();

// Counts from kToday, so a negative offset is the past: day(-20) is 26 May 2025 at 10:00 local
// time.
QDateTime day(int offset, int hour = 10) {
    return QDateTime(kToday.addDays(offset), QTime(hour, 0));
}

// Saves the record and returns a local copy. The number n becomes the uuid through testUuid, so
// tests name records by number: invoices use 1 to 7, clients 10 and up, projects 20 and up,
// payments 30 and up. Keep new records in these ranges so that a number tells its kind.
Client client(int n, const QString& name) {
    Client c(testUuid(n));
    c.name = name;
    clientsRepoProvider().save(c);
    return c;
}

// Without clientN the project belongs to no client. The client is linked by number alone and isn't
// looked up here, so a test that needs it must save it too.
Project project(int n, const QString& title, std::optional<int> clientN = std::nullopt) {
    Project p(testUuid(n));
    p.title = title;
    if (clientN) p.clientUuid = testUuid(*clientN);
    projectsRepoProvider().save(p);
    return p;
}

// One line of quantity 1 makes the total equal to amount, with no discount or tax. The status is
// stored as given and not checked against payments: an invoice can be paid or partial with none.
// The result is a copy, so a test that changes it must save it again.
Invoice invoice(int n, const QString& number, qint64 amount, InvoiceStatus status = InvoiceStatus::sent,
                int daysAgo = 20) {
    Invoice i(testUuid(n));
    i.number = number;
    i.items = {InvoiceItem{QStringLiteral("work"), 1, amount}};
    i.status = status;
    i.issueDate = day(-daysAgo);
    invoicesRepoProvider().save(i);
    return i;
}

void pay(int n, qint64 amount, int invoiceN, int daysAgo = 1) {
    PaymentRecord p(testUuid(n));
    p.amount = amount;
    p.date = day(-daysAgo);
    p.invoiceUuid = testUuid(invoiceN);
    paymentRecordsRepoProvider().save(p);
    // Must come after the save, since settling reads the payments from the repository. It replaces
    // the status the test gave: 400,000 paid on a sent invoice of 1,000,000 makes it partial.
    Finance::resettle(paymentRecordsRepoProvider(), invoicesRepoProvider(), testUuid(invoiceN));
}

// Reads the repository again, because pay() and the forms change the stored invoice while the copy
// returned by invoice() stays as it was. Callers dereference the result at once, so ask only for
// an invoice that exists.
std::shared_ptr<const Invoice> stored(int n) {
    return invoicesRepoProvider().byUuid(testUuid(n));
}

// Saves and gives the error key ("" when saved).
QString saveForm(InvoiceForm& form) {
    // The spy has to be attached before save(), or a signal emitted during that call would be
    // missed.
    QSignalSpy saved(&form, &RecordForm::saved);
    form.save();
    // Gives work that save() left in the event queue one chance to run before the outcome is read.
    QCoreApplication::processEvents();
    return saved.isEmpty() ? form.error() : QString();
}

// A save dialog that answers a moment later, as a real one does: the export waits across it.
class WaitingDialogs : public FileDialogs {
public:
    // The answer chooseSavePath gives; set it before the export starts.
    QString path;
    // Records what would have been opened, so no viewer starts and the test can compare the paths.
    QStringList opened;
    // An empty optional stands for a dialog closed without a choice.
    QCoro::Task<std::optional<QString>> chooseOpenFile() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> chooseSavePath(QString) override {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        // Suspends here and hands control back to the event loop, so the caller really has to live
        // through a wait. The timer must already be running: QCoro doesn't wait on an inactive
        // one. It sits in the coroutine frame and so survives the suspension.
        co_await timer;
        co_return std::optional<QString>(path);
    }
    // Agrees at once, so an existing file at the path would never stop an export.
    QCoro::Task<bool> confirmReplace(QString) override { co_return true; }
    void openDocument(const QString& saved) override { opened << saved; }
};

// Pulls one key out of a list of maps so that a whole column compares in one line. Booleans come
// out as "true" and "false", and a missing key gives an empty string instead of a failure.
QStringList column(const QVariantList& rows, const char* key) {
    QStringList out;
    for (const QVariant& r : rows) out << r.toMap().value(QString::fromLatin1(key)).toString();
    return out;
}

}  // namespace

// Drives the forms, models and export functions against one wired fixture, which is rebuilt for
// each test function and each data row. Tests save records with the helpers above, act through a
// form, a model or an actions object, then check both what that object shows and what the
// repositories hold. Forms and models are locals of the test, so they're gone before cleanup()
// drops the fixture they read from.
class TestInvoiceForm : public QObject {
    Q_OBJECT

private slots:
    // Amounts such as 1,000,000 are compared as text, so the grouping must not depend on the
    // locale of the machine. The setting is static and outlives a single test, hence the matching
    // call in cleanupTestCase().
    void initTestCase() { Formats::setNumberLocale(QLocale(QLocale::English)); }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    // Qt Test runs this before every data row too, so no row sees the records of another.
    void init() {
        fx_.emplace(kNow);
        fx_->wire();
        // Set each time because documents() ends with whichever language its row chose.
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    // Runs even when a failed check leaves the test early, which code at the end of a test body
    // would not.
    void cleanup() { fx_.reset(); }

    void newInvoiceTakesTheNextNumberAndThePreset() {
        // Only the first of these counts towards the next number: the second has no numeric part
        // and the third belongs to year 1403. So 0009 leads to 0010, not 0101.
        invoice(1, QStringLiteral("1404-0009"), 10);
        invoice(2, QStringLiteral("1404-abc"), 10);
        invoice(3, QStringLiteral("1403-0100"), 10);
        client(10, QStringLiteral("Sara"));
        project(20, QStringLiteral("Shop"), 10);
        InvoiceForm form(repos_);
        QCOMPARE(form.number(), QStringLiteral("1404-0010"));
        QCOMPARE(form.status(), QStringLiteral("draft"));
        QVERIFY(form.projectUuid().isNull());
        // The preset selects the project and, through it, the project's client, and leaves the
        // number already proposed alone.
        form.setPresetProjectUuid(testUuid(20));
        QCOMPARE(form.projectUuid().toString(), testUuid(20));
        QCOMPARE(form.clientUuid().toString(), testUuid(10));
        QCOMPARE(form.number(), QStringLiteral("1404-0010"));
    }

    void pickersAreIndependent() {
        client(10, QStringLiteral("Sara"));
        client(11, QStringLiteral("Omid"));
        project(20, QStringLiteral("Shop"), 10);
        project(21, QStringLiteral("App"), 11);
        InvoiceForm form(repos_);
        form.setClientUuid(testUuid(11));
        // Project 20 belongs to client 10, yet the client picked before it, 11, must stay.
        form.setProjectUuid(testUuid(20));
        QCOMPARE(form.clientUuid().toString(), testUuid(11));
        // A null from QML arrives as a nullptr variant; it must clear the client and leave the
        // project.
        form.setClientUuid(QVariant::fromValue(nullptr));
        QCOMPARE(form.projectUuid().toString(), testUuid(20));
        QVERIFY(form.clientUuid().isNull());
        // A project removed elsewhere is unselected; the client stays.
        form.setClientUuid(testUuid(10));
        projectsRepoProvider().remove(testUuid(20));
        QVERIFY(form.projectUuid().isNull());
        QCOMPARE(form.clientUuid().toString(), testUuid(10));
    }

    // Every row shares the two lines added in save(), with a subtotal of 1,000,000. For rows with
    // an error the last two columns are placeholders, since the test returns before reading them.
    void save_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("error");
        QTest::addColumn<qint64>("savedTax");
        QTest::addColumn<qint64>("savedTotal");
        QTest::newRow("tax 150") << "1404-0002" << "" << "150" << "validation.percent_range" << qint64(0) << qint64(0);
        QTest::newRow("empty tax saves 0") << "1404-0002" << "" << "" << "" << qint64(0) << qint64(1000000);
        // Tax applies after the discount: 1,000,000 − 100,000 = 900,000, plus 10% (90,000) gives
        // 990,000.
        QTest::newRow("tax on the discounted") << "1404-0002" << "100,000" << "10" << "" << qint64(10) << qint64(990000);
        // The limit is inclusive: a discount that brings the total to exactly 0 is accepted, and
        // the next row, one toman more, is refused.
        QTest::newRow("discount equal to subtotal") << "1404-0002" << "1,000,000" << "" << "" << qint64(0) << qint64(0);
        QTest::newRow("discount one more") << "1404-0002" << "1,000,001" << "" << "validation.discount_too_big" << qint64(0) << qint64(0);
        // Clashes with the invoice that save() stores first, which shows that spaces are trimmed
        // before the number is compared.
        QTest::newRow("number taken after trimming") << "  1404-0001 " << "" << "" << "validation.invoice_number_taken" << qint64(0) << qint64(0);
        QTest::newRow("no number") << " " << "" << "" << "common.required_field" << qint64(0) << qint64(0);
    }
    void save() {
        QFETCH(QString, number);
        QFETCH(QString, discount);
        QFETCH(QString, tax);
        QFETCH(QString, error);
        invoice(1, QStringLiteral("1404-0001"), 10);
        InvoiceForm form(repos_);
        form.setNumber(number);
        QCOMPARE(form.addItem(QStringLiteral("Logo"), QStringLiteral("2"), QStringLiteral("400,000")), QString());
        // An empty quantity counts as 1, so the subtotal is 2 × 400,000 + 200,000 = 1,000,000.
        QCOMPARE(form.addItem(QStringLiteral("Cards"), QStringLiteral(""), QStringLiteral("200,000")), QString());
        form.setDiscountText(discount);
        form.setTaxText(tax);
        const QString got = saveForm(form);
        QCOMPARE(got, error);
        if (!error.isEmpty()) {
            // The one invoice left is the one stored at the start. The form must also be idle
            // again, so that the user can correct the field and retry.
            QCOMPARE(invoicesRepoProvider().count(), qsizetype(1));
            QVERIFY(!form.busy());
            return;
        }
        // The form's own uuid finds the new record among the stored ones.
        const auto saved = invoicesRepoProvider().byUuid(form.value().uuid);
        QVERIFY(saved);
        QCOMPARE(saved->number, number.trimmed());
        QTEST(saved->taxPercent, "savedTax");
        QTEST(saved->total(), "savedTotal");
        // Nobody picked a status, so the invoice is stored as the draft it began as.
        QCOMPARE(saved->status, InvoiceStatus::draft);
    }

    // The price is valid in both rows, so the refusal can come only from the title or the
    // quantity.
    void addItemRefusals_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("error");
        QTest::newRow("no title") << " " << "1" << "validation.title_required";
        QTest::newRow("zero") << "Logo" << "0" << "validation.qty_invalid";
    }
    void addItemRefusals() {
        QFETCH(QString, title);
        QFETCH(QString, qty);
        InvoiceForm form(repos_);
        QTEST(form.addItem(title, qty, QStringLiteral("5")), "error");
        // A refused line must leave nothing behind in the item list.
        QCOMPARE(form.itemCount(), 0);
    }

    // The line that would wrap 64 bits is refused on the price field; a subtotal one toman over
    // the bound is refused when the line is added, and a total one over when saved: nothing is
    // stored and the list's totals never see it.
    void moneyBound() {
        InvoiceForm form(repos_);
        form.setNumber(QStringLiteral("1404-0002"));
        // 999,999 × 999,999,999,999,999 is about 10^21, while a signed 64-bit integer ends near
        // 9.2 × 10^18. The check therefore has to come before the product is trusted.
        QCOMPARE(form.addItem(QStringLiteral("Huge"), QStringLiteral("999999"),
                              QStringLiteral("999,999,999,999,999")),
                 QStringLiteral("validation.amount_too_big"));
        QCOMPARE(form.itemCount(), 0);
        QCOMPARE(form.addItem(QStringLiteral("A"), QStringLiteral("1"),
                              QStringLiteral("999,999,999,999,999")),
                 QString());
        // The first line is one toman below 10^15, so 2 more would make 10^15 + 1. The bound
        // itself is allowed, as the next call shows by adding 1.
        QCOMPARE(form.addItem(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("1")),
                 QStringLiteral("validation.amount_too_big"));
        QCOMPARE(form.addItem(QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("1")),
                 QString());
        QCOMPARE(form.subtotalText(), QStringLiteral("1,000,000,000,000,000"));
        // 1% of 10^15 pushes the total over the bound although the subtotal is still within it, so
        // only the check at saving can catch it.
        form.setTaxText(QStringLiteral("1"));
        QCOMPARE(saveForm(form), QStringLiteral("validation.amount_too_big"));
        QCOMPARE(invoicesRepoProvider().count(), qsizetype(0));
        // With the tax cleared, the same form saves: a refusal doesn't spoil it for another try.
        form.setTaxText(QString());
        QCOMPARE(saveForm(form), QString());
        QCOMPARE(invoicesRepoProvider().byUuid(form.value().uuid)->total(),
                 qint64(1'000'000'000'000'000LL));
    }

    // A suggestion is applied once; the chip then shows disabled.
    void quickAddAppendsOnce() {
        // Built by hand because project() sets no budget, and the suggestion comes from the
        // monthly fee of a retainer.
        Project p(testUuid(20));
        p.title = QStringLiteral("Care");
        p.budgetType = BudgetType::retainer;
        p.monthlyFee = 3000000;
        projectsRepoProvider().save(p);
        InvoiceForm form(repos_);
        form.setProjectUuid(p.uuid);
        QCOMPARE(column(form.quickAdds(), "enabled"), QStringList{"true"});
        form.applyQuickAdd(0);
        // The repeated call stands for a double click and must not add a second line.
        form.applyQuickAdd(0);
        QCOMPARE(form.itemCount(), 1);
        QCOMPARE(form.itemList().first().unitPrice, qint64(3000000));
        QCOMPARE(column(form.quickAdds(), "enabled"), QStringList{"false"});
    }

    // A payment re-settles the stored invoice and the form's status follows, until the user
    // picks one by hand; a hand-picked status is saved without re-settling.
    void statusFollowsUntilPicked() {
        invoice(1, QStringLiteral("1404-0001"), 1000000);
        InvoiceForm form(repos_);
        form.setUuid(testUuid(1));
        QCOMPARE(form.status(), QStringLiteral("sent"));
        // The form is already open, so it has to notice a change made in the repositories: 400,000
        // of 1,000,000 makes the invoice partial.
        pay(30, 400000, 1);
        QCOMPARE(form.status(), QStringLiteral("partial"));
        form.setStatus(QStringLiteral("voided"));
        // Completes the 1,000,000, so the stored invoice becomes paid while the form keeps the
        // voided picked by hand.
        pay(31, 600000, 1);
        QCOMPARE(stored(1)->status, InvoiceStatus::paid);
        QCOMPARE(form.status(), QStringLiteral("voided"));
        QCOMPARE(saveForm(form), QString());
        // If saving settled the invoice again, the full payment would turn it back to paid and the
        // user's choice would be lost.
        QCOMPARE(stored(1)->status, InvoiceStatus::voided);
    }

    // Saving with the status as stored settles it against the payments (a higher total leaves
    // the paid invoice partly paid).
    void saveResettles() {
        invoice(1, QStringLiteral("1404-0001"), 1000000);
        pay(30, 1000000, 1);
        InvoiceForm form(repos_);
        form.setUuid(testUuid(1));
        QCOMPARE(form.status(), QStringLiteral("paid"));
        // Raises the total to 1,500,000 against 1,000,000 received. The remaining 500,000 shows
        // before saving, while the status changes only with the save.
        QCOMPARE(form.addItem(QStringLiteral("Extra"), QStringLiteral("1"), QStringLiteral("500,000")), QString());
        QCOMPARE(form.remainingText(), QStringLiteral("500,000 toman"));
        QCOMPARE(saveForm(form), QString());
        QCOMPARE(stored(1)->status, InvoiceStatus::partial);
    }

    void surplusCard_data() {
        QTest::addColumn<QList<qint64>>("payments");
        QTest::addColumn<qint64>("surplus");
        QTest::addColumn<QString>("remaining");
        // 700,000 + 600,000 − 1,000,000 = 300,000 of surplus. The remaining amount stops at 0 and
        // never shows as negative.
        QTest::newRow("overpaid") << QList<qint64>{700000, 600000} << qint64(300000) << "0 toman";
        QTest::newRow("exactly paid") << QList<qint64>{1000000} << qint64(0) << "0 toman";
        QTest::newRow("partly paid") << QList<qint64>{250000} << qint64(0) << "750,000 toman";
    }
    void surplusCard() {
        QFETCH(QList<qint64>, payments);
        invoice(1, QStringLiteral("1404-0001"), 1000000);
        InvoiceForm form(repos_);
        form.setUuid(testUuid(1));
        int n = 30;
        // The form is bound before the payments arrive, so the figures below come from its updates
        // and not from its first load. Counting n up gives each payment its own uuid.
        for (qint64 amount : payments) pay(n++, amount, 1);
        QTEST(form.surplus(), "surplus");
        QTEST(form.remainingText(), "remaining");
        // The surplus is measured against the stored total, not the edited one.
        form.setDiscountText(QStringLiteral("100,000"));
        QTEST(form.surplus(), "surplus");
    }

    void deletedElsewhere() {
        invoice(1, QStringLiteral("1404-0001"), 1000000);
        pay(30, 1300000, 1);
        InvoiceForm form(repos_);
        form.setUuid(testUuid(1));
        QVERIFY(form.stored());
        QCOMPARE(form.surplus(), qint64(300000));
        QCOMPARE(form.status(), QStringLiteral("paid"));
        // Removes the invoice behind the open form. What depends on the stored record (surplus,
        // payments) empties, but the number and status on screen stay, so the user's view isn't
        // wiped.
        Finance::deleteInvoiceCascade(paymentRecordsRepoProvider(), invoicesRepoProvider(), testUuid(1));
        QVERIFY(!form.stored());
        QCOMPARE(form.surplus(), qint64(0));
        QVERIFY(form.payments().isEmpty());
        QCOMPARE(form.status(), QStringLiteral("paid"));
        QCOMPARE(form.number(), QStringLiteral("1404-0001"));
    }

    // Targets: open invoices of any client able to take the whole surplus, smallest remaining
    // first.
    void transferTargets_data() {
        QTest::addColumn<qint64>("surplus");
        QTest::addColumn<QStringList>("expected");
        // T-300 fits exactly, so a remaining amount equal to the surplus is enough. T-250 would
        // have to take only part of it and is left out.
        QTest::newRow("300,000") << qint64(300000) << QStringList{"T-300", "T-500"};
        QTest::newRow("400,000") << qint64(400000) << QStringList{"T-500"};
        QTest::newRow("none able") << qint64(600000) << QStringList{};
    }
    void transferTargets() {
        QFETCH(qint64, surplus);
        client(10, QStringLiteral("Sara"));
        client(11, QStringLiteral("Omid"));
        Invoice source = invoice(1, QStringLiteral("SRC"), 1000000);
        source.clientUuid = testUuid(10);
        // Saved again because the client was set on the returned copy; the target below gets a
        // different client to show that the search crosses clients.
        invoicesRepoProvider().save(source);
        Invoice a = invoice(2, QStringLiteral("T-500"), 500000);
        a.clientUuid = testUuid(11);
        invoicesRepoProvider().save(a);
        // Partial without any payment, so the whole 300,000 remains.
        invoice(3, QStringLiteral("T-300"), 300000, InvoiceStatus::partial);
        invoice(4, QStringLiteral("T-250"), 600000);
        // 600,000 − 350,000 leaves the 250,000 that the number refers to.
        pay(30, 350000, 4);
        // The next three could take any surplus here by amount, 900,000 each, and are excluded by
        // status alone. The row for 600,000 would otherwise find them.
        invoice(5, QStringLiteral("DRAFT"), 900000, InvoiceStatus::draft);
        invoice(6, QStringLiteral("VOID"), 900000, InvoiceStatus::voided);
        invoice(7, QStringLiteral("PAID"), 900000, InvoiceStatus::paid);
        // Paying the total plus the row's value leaves exactly that value as surplus.
        pay(31, 1000000 + surplus, 1);
        const InvoiceActions actions(repos_);
        QCOMPARE(actions.surplusOf(testUuid(1)), surplus);
        // The sheet's header sets the number in a Persian sentence: one left-to-right piece.
        QCOMPARE(actions.numberOf(testUuid(2)), QStringLiteral("T-500"));
        Localization::instance().setLanguage(QStringLiteral("fa"));
        // The left-to-right marks (U+200E) on both sides keep the digits and letters from being
        // reordered within right-to-left text.
        QCOMPARE(actions.numberOf(testUuid(2)), QStringLiteral("\u200ET-500\u200E"));
        Localization::instance().setLanguage(QStringLiteral("en"));
        const QVariantList rows = actions.transferTargets(testUuid(1));
        QTEST(column(rows, "number"), "expected");
        // T-500 has the largest remaining amount, so it comes last in each row that has targets,
        // and one check serves both.
        if (!rows.isEmpty()) {
            const QVariantMap last = rows.last().toMap();
            QCOMPARE(last.value("subtitle").toString(), QStringLiteral("Omid · ") + Formats::date(day(-20)));
            QCOMPARE(last.value("remainingText").toString(), QStringLiteral("500,000"));
        }
    }

    // The surplus moves onto the target; undoing either half brings it back.
    void transferThenUndo() {
        invoice(1, QStringLiteral("SRC"), 1000000);
        invoice(2, QStringLiteral("DST"), 500000);
        pay(30, 1300000, 1);
        // Both forms are open before the transfer, so the checks below also show that each follows
        // the change by itself.
        InvoiceForm source(repos_);
        source.setUuid(testUuid(1));
        InvoiceForm target(repos_);
        target.setUuid(testUuid(2));
        InvoiceActions actions(repos_);
        QCOMPARE(actions.surplusText(testUuid(1)), QStringLiteral("300,000 toman"));
        QVERIFY(actions.transfer(testUuid(1), testUuid(2)));
        QCOMPARE(source.surplus(), qint64(0));
        // The half on the source counts as negative: 1,300,000 − 300,000 = 1,000,000 received,
        // which is exactly the total.
        QCOMPARE(source.receivedText(), QStringLiteral("1,000,000 toman"));
        QCOMPARE(target.receivedText(), QStringLiteral("300,000 toman"));
        QCOMPARE(target.status(), QStringLiteral("partial"));
        // The sign is the minus character U+2212, not a hyphen, so a retyped expectation with "-"
        // would fail.
        QCOMPARE(column(source.payments(), "title").first(), QStringLiteral("−300,000 toman"));
        QCOMPARE(column(source.payments(), "subtitle").first(), QStringLiteral("Transfer to invoice DST"));
        // The uuid of the half on the target; undoing it must remove the half on the source as
        // well.
        const QString half = column(target.payments(), "uuid").first();
        FinanceActions finance(repos_);
        QVERIFY(finance.undoTransfer(half));
        QCOMPARE(source.surplus(), qint64(300000));
        QVERIFY(target.payments().isEmpty());
        // No invoice 99 exists, so the transfer reports false, and the surplus must still be there
        // for the next call.
        QVERIFY(!actions.transfer(testUuid(1), testUuid(99)));
        // With the surplus moved already, a second pick of the same card moves nothing.
        QVERIFY(actions.transfer(testUuid(1), testUuid(2)));
        QVERIFY(!actions.transfer(testUuid(1), testUuid(2)));
    }

    void listOrderAndTotals() {
        client(10, QStringLiteral("Sara"));
        Invoice a = invoice(1, QStringLiteral("A"), 1000000, InvoiceStatus::sent, 30);
        a.clientUuid = testUuid(10);
        invoicesRepoProvider().save(a);
        Invoice b = invoice(2, QStringLiteral("B"), 500000, InvoiceStatus::sent, 5);
        // A name typed on the invoice, with no client record behind it; the subtitle must show it
        // all the same.
        b.clientName = QStringLiteral("Cafe");
        invoicesRepoProvider().save(b);
        invoice(3, QStringLiteral("C"), 200000, InvoiceStatus::sent, 10);
        pay(30, 1300000, 1);  // overpaid: counts no remaining
        pay(31, 100000, 2);
        InvoicesModel model(repos_);
        // Watches the model for broken signals and indexes, including the row removal further
        // down.
        QAbstractItemModelTester tester(&model);
        QStringList numbers;
        for (int r = 0; r < model.rowCount(); ++r)
            numbers << model.data(model.index(r), InvoicesModel::NumberRole).toString();
        // Newest issue date first: 5, 10 and 30 days ago.
        QCOMPARE(numbers, (QStringList{"B", "C", "A"}));
        QCOMPARE(model.data(model.index(0), InvoicesModel::SubtitleRole).toString(),
                 QStringLiteral("Cafe · ") + Formats::date(day(-5)));
        QCOMPARE(model.data(model.index(2), InvoicesModel::RemainingRole).toString(), QStringLiteral("Remaining: 0"));
        QVERIFY(model.data(model.index(2), InvoicesModel::SettledRole).toBool());
        // 1,000,000 + 500,000 + 200,000.
        QCOMPARE(model.totalText(), QStringLiteral("1,700,000"));
        QCOMPARE(model.receivedText(), QStringLiteral("1,400,000"));
        // Summed per invoice: 0 for A, 400,000 for B and 200,000 for C. Taking received from total
        // would give 300,000, because the overpayment on A would hide debt on the others.
        QCOMPARE(model.remainingText(), QStringLiteral("600,000"));

        // Deleting keeps the ordinary payment as an income without invoice.
        QVERIFY(model.remove(testUuid(1)));
        QCOMPARE(model.rowCount(), 2);
        const auto kept = paymentRecordsRepoProvider().byUuid(testUuid(30));
        QVERIFY(kept && !kept->invoiceUuid);
        // pay() sets no client, so the deletion must have copied it from the invoice; otherwise
        // the income would lose its link to the client.
        QVERIFY(kept->clientUuid == testUuid(10));
    }

    void listExport() {
        client(10, QStringLiteral("Sara"));
        Invoice a = invoice(1, QStringLiteral("A"), 1000000, InvoiceStatus::sent, 30);
        a.clientUuid = testUuid(10);
        invoicesRepoProvider().save(a);
        invoice(2, QStringLiteral("B"), 500000, InvoiceStatus::draft, 5);
        pay(30, 1300000, 1);
        invoice(3, QStringLiteral("C"), 500000, InvoiceStatus::sent, 6);
        // Moves the whole 300,000 from A to C. Both invoices are read afresh so that the transfer
        // sees the state after the payment.
        QVERIFY(Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(), 300000,
                                         *stored(1), *stored(3)));
        InvoicesModel model(repos_);
        const FinanceScope scope = FinanceScope::watch(FinanceFilter{});
        const auto c = InvoiceExport::listContents(model.listed(), *paymentRecordsRepoProvider().items(), scope);
        QCOMPARE(c.fileBase, QStringLiteral("invoices"));
        // An invoice without a client shows a dash in place of the name. The draft is listed too,
        // and first, as the newest.
        QCOMPARE(c.rows.first(), (QStringList{"B", "—", Formats::date(day(-5)), "500,000", "0", "500,000"}));
        // Received is net of the transfer out: 1,300,000 − 300,000.
        QCOMPARE(c.rows.last(), (QStringList{"A", "Sara", Formats::date(day(-30)), "1,000,000", "1,000,000", "0"}));
        QCOMPARE(c.details.last().caption, QStringLiteral("A   ·   Sara   ·   Paid"));
        // The transfer takes its date from the fixture's clock, hence kNow. Its amount uses the
        // minus character here, while the sheet below needs a plain hyphen to stay a number.
        QCOMPARE(c.details.last().payments.last(),
                 (QStringList{Formats::date(QDateTime::fromMSecsSinceEpoch(kNow)), "Surplus transfer",
                              "Transfer to invoice C", "−300,000"}));
        const auto csv = InvoiceExport::listCsv(c);
        // The items and payments of an invoice are separate tables, and those of the first listed
        // invoice come at positions 1 and 2.
        QCOMPARE(csv.at(1).title, QStringLiteral("Items — B   ·   Draft"));
        QCOMPARE(csv.at(2).title, QStringLiteral("Payments — B   ·   Draft"));
        // For spreadsheets: plain integers and ISO dates a column can sum and sort, the transfer
        // out as a negative number.
        const QString iso = [](const QDateTime& at) { return at.toLocalTime().date().toString(Qt::ISODate); }(day(-30));
        const QString sheet = CsvKit::encode(csv, CsvStyle{true, QLatin1Char(';')});
        QVERIFY2(sheet.contains(QStringLiteral("\r\nA;Sara;") + iso + QStringLiteral(";1000000;1000000;0\r\n")),
                 qPrintable(sheet));
        QVERIFY2(sheet.contains(QStringLiteral(";Surplus transfer;Transfer to invoice C;-300000\r\n")),
                 qPrintable(sheet));
        // A grouped number would be read as text by a spreadsheet, or split at its commas.
        QVERIFY(!sheet.contains(QStringLiteral("1,000,000")));
        // The default style separates with commas, so the amounts must be ungrouped there as well.
        QVERIFY(CsvKit::encode(csv).contains(QStringLiteral(",1000000,1000000,0\r\n")));
    }

    // Both documents build in both directions; with ZELVANT_INVOICES_PDF they are kept to look at.
    // The totals box spells out what the discount takes off and what the tax adds.
    void invoiceTotals_data() {
        QTest::addColumn<qint64>("discount");
        QTest::addColumn<qint64>("tax");
        QTest::addColumn<QList<QStringList>>("rows");
        // A zero discount or tax gets no row at all, rather than a row showing 0.
        const QList<QStringList> plain{{"Subtotal", "1,000,000 toman"}, {"Total", "1,000,000 toman"}};
        QTest::newRow("neither") << qint64(0) << qint64(0) << plain;
        QTest::newRow("discount") << qint64(150000) << qint64(0)
                                  << QList<QStringList>{{"Subtotal", "1,000,000 toman"},
                                                        {"Discount", "−150,000 toman"},
                                                        {"Total", "850,000 toman"}};
        // 1,000,000 − 150,001 = 849,999, and 9% of that is 76,499.91. The fraction is dropped, so
        // the total is 849,999 + 76,499 = 926,498; rounding up would give 926,499.
        QTest::newRow("tax on the discounted amount, truncated")
            << qint64(150001) << qint64(9)
            << QList<QStringList>{{"Subtotal", "1,000,000 toman"},
                                  {"Discount", "−150,001 toman"},
                                  {"Tax 9%", "+76,499 toman"},
                                  {"Total", "926,498 toman"}};
        QTest::newRow("tax alone") << qint64(0) << qint64(10)
                                   << QList<QStringList>{{"Subtotal", "1,000,000 toman"},
                                                         {"Tax 10%", "+100,000 toman"},
                                                         {"Total", "1,100,000 toman"}};
    }
    void invoiceTotals() {
        QFETCH(qint64, discount);
        QFETCH(qint64, tax);
        QFETCH(QList<QStringList>, rows);
        Invoice v(testUuid(1));
        // 4 × 200,000 + 200,000 = 1,000,000, so the quantity has to enter the subtotal. The
        // invoice is never stored, as the rows come from the value alone.
        v.items = {InvoiceItem{QStringLiteral("a"), 4, 200000}, InvoiceItem{QStringLiteral("b"), 1, 200000}};
        v.discount = discount;
        v.taxPercent = tax;
        QList<QStringList> got;
        for (const auto& [label, value] : InvoiceExport::totalsRows(v)) got << QStringList{label, value};
        QCOMPARE(got, rows);
        // The rows add up to the total the invoice keeps.
        QCOMPARE(v.subtotal() - v.discount + v.tax(), v.total());
    }
    void invoiceTotalsInPersian() {
        Localization::instance().setLanguage(QStringLiteral("fa"));
        Invoice v(testUuid(1));
        v.items = {InvoiceItem{QStringLiteral("a"), 1, 1000}};
        v.taxPercent = 9;
        const auto rows = InvoiceExport::totalsRows(v);
        // With no discount the tax row is second, at index 1. Its percentage must use Persian
        // digits and the Persian percent sign.
        QCOMPARE(rows.at(1).first, tr_(QStringLiteral("finance.tax_line"),
                                       {{QStringLiteral("percent"), QStringLiteral("۹٪")}}));
        // 9% of 1,000 is 90. Only the start is compared, which leaves the currency word out of the
        // check.
        QVERIFY2(rows.at(1).second.startsWith(QStringLiteral("+۹۰ ")), qPrintable(rows.at(1).second));
        Localization::instance().setLanguage(QStringLiteral("en"));
    }

    void documents_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("fa") << "fa";
        QTest::newRow("en") << "en";
    }
    void documents() {
        QFETCH(QString, language);
        Localization::instance().setLanguage(language);
        client(10, QStringLiteral("سارا رضایی"));
        project(20, QStringLiteral("Brand book"), 10);
        Invoice a = invoice(1, QStringLiteral("1404-0007"), 12500000, InvoiceStatus::sent, 12);
        a.clientUuid = testUuid(10);
        a.projectUuid = testUuid(20);
        // Subtotal 12,500,000 + 3 × 2,500,000 = 20,000,000; less 500,000 is 19,500,000; 9% tax
        // adds 1,755,000, for a total of 21,255,000.
        a.items << InvoiceItem{QStringLiteral("Logo design — three rounds"), 3, 2500000};
        a.discount = 500000;
        a.taxPercent = 9;
        a.dueDate = day(10);
        a.notes = QStringLiteral("Thank you for your business.");
        // Must come before the payments, since pay() settles against the stored total.
        invoicesRepoProvider().save(a);
        invoice(2, QStringLiteral("1404-0008"), 4000000, InvoiceStatus::sent, 3);
        pay(30, 5000000, 1, 8);
        pay(31, 18000000, 1, 2);
        // 23,000,000 received − 21,255,000 = 1,745,000, enough for the 1,000,000 moved next.
        const qint64 surplus = Finance::received(*paymentRecordsRepoProvider().items(), a.uuid) - stored(1)->total();
        QVERIFY(surplus > 0);
        QVERIFY(Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(), 1000000,
                                         *stored(1), *stored(2)));

        InvoiceExport::Sheet sheet;
        sheet.invoice = *stored(1);
        sheet.clientName = QStringLiteral("سارا رضایی");
        sheet.projectTitle = QStringLiteral("Brand book");
        // Collected after the transfer, so the half that leaves this invoice is included and its
        // note names invoice 1404-0008. The text check below depends on it.
        for (const PaymentRecord& p : *paymentRecordsRepoProvider().items())
            if (p.invoiceUuid == a.uuid) sheet.payments.push_back(p);
        sheet.payeeRows = {{QStringLiteral("settings.pay_holder"), QStringLiteral("Sara Rezaei")},
                           {QStringLiteral("settings.pay_card"), QStringLiteral("6037-9911-2233-4455")},
                           {QStringLiteral("settings.pay_sheba"), QStringLiteral("IR120570028780010123456101")}};
        // The flag and the language must agree: only the "fa" row loads the kit with true.
        const PdfKit kit = PdfKit::load(language == QLatin1String("fa"), language);
        const PdfDocument one = InvoiceExport::invoiceDocument(sheet, *invoicesRepoProvider().items(), kit);
        InvoicesModel model(repos_);
        const auto contents = InvoiceExport::listContents(model.listed(), *paymentRecordsRepoProvider().items(),
                                                          FinanceScope::watch(FinanceFilter{}));
        const PdfDocument list = InvoiceExport::listDocument(contents, kit);
        QVERIFY(one.bytes().startsWith("%PDF"));
        QVERIFY(list.bytes().startsWith("%PDF"));
        QCOMPARE(InvoiceExport::invoiceFileName(sheet.invoice), QStringLiteral("1404-0007.pdf"));
        // Read back as a reader copies it: the numbers in order beside the Persian words of the
        // header and of the transfer note, not "0007-1404".
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QTemporaryDir tmp;
            const QString pdf = tmp.filePath(QStringLiteral("one.pdf"));
            one.save(pdf);
            QProcess p;
            // The "-" sends the text to standard output, where the test reads it without a second
            // file.
            p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            QVERIFY(p.waitForFinished(20000));
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(text.contains(QStringLiteral("1404-0007")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("1404-0008")), qPrintable(text));
            QVERIFY(!text.contains(QStringLiteral("0007-1404")));
        }
        const QString dir = qEnvironmentVariable("ZELVANT_INVOICES_PDF");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            one.save(dir + QStringLiteral("/invoice-%1.pdf").arg(language));
            list.save(dir + QStringLiteral("/invoices-%1.pdf").arg(language));
        }
    }

    // The document's inputs (invoice, payments, invoice list) must outlive the wait for the
    // dialog; the GCC 12 build once freed them there, and the export crashed on the way out.
    void pdfExportWaitsForTheSaveDialog() {
        client(10, QStringLiteral("Sara"));
        invoice(1, QStringLiteral("1404-0007"), 5000000);
        pay(30, 7000000, 1);
        QTemporaryDir dir;
        auto dialogs = std::make_shared<WaitingDialogs>();
        dialogs->path = dir.filePath(QStringLiteral("invoice.pdf"));
        // Installed before the export starts, so the export asks this object and no real dialog
        // can block the test.
        setFileDialogs(dialogs);
        InvoiceForm form(repos_);
        form.setUuid(testUuid(1));
        QSignalSpy finished(&form, &InvoiceForm::pdfFinished);
        // Returns while the dialog is still waiting, so the result can be known only through
        // pdfFinished.
        form.exportPdf(nullptr);
        // Keeps the event loop running, which the dialog's timer needs, until the signal arrives
        // or 15 seconds pass.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
        // Comes only after the export has finished with the dialogs. The local shared pointer
        // keeps the object alive for the checks that follow.
        setFileDialogs(nullptr);
        QCOMPARE(finished[0][0].toString(), QStringLiteral("saved"));
        // Exactly one document was opened, and it is the file just saved.
        QCOMPARE(dialogs->opened, QStringList{dialogs->path});
        QFile pdf(dialogs->path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
    }

private:
    Repositories repos_;  // what the models and forms read and write
    // Optional so that init() can build it anew and cleanup() can destroy it between tests,
    // although the test object itself lives for the whole run.
    std::optional<CoreFixture> fx_;
};

// Supplies main() with an application object, whose event loop the timers and processEvents() here
// need. The moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestInvoiceForm)
#include "tst_invoice_form.moc"
