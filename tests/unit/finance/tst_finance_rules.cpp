/*
 * Checks the rules that tie invoices to their payments: which status an invoice moves to, what has
 * been received and what remains, how a status is shown once the due day has passed, and the
 * labels, colours and reminder text built on them. The settling checks go through the real
 * repositories over a temporary store, while the sums and the displayed status are computed from
 * plain values. A fake clock fixes "today" at 20 May 2025, and every row starts with a new store,
 * a new clock and English texts.
 */
#include "finance/finance_rules.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Qt Test carries row values through the meta-type system, so the enum has to be declared to it
// before it can be a column.
Q_DECLARE_METATYPE(InvoiceStatus)

namespace {

// Local noon keeps the calendar day at 20 May in whatever time zone the test runs, and leaves due
// times at midnight of that day already in the past.
const qint64 kNow = QDateTime(QDate(2025, 5, 20), QTime(12, 0)).toMSecsSinceEpoch();
// Shared by invoice() and the default argument of payment(), so the two are linked unless a test
// says otherwise.
const QString kInvoice = QStringLiteral("00000000-0000-4000-8000-000000000001");

// One line with quantity 1 and price total, so without discount or tax the invoice comes to
// exactly total.
Invoice invoice(InvoiceStatus status, qint64 total) {
    Invoice inv(kInvoice);
    inv.number = QStringLiteral("INV-1");
    inv.issueDate = QDateTime(QDate(2025, 5, 1), QTime(0, 0));
    inv.items = {InvoiceItem{QStringLiteral("work"), 1, total}};
    inv.status = status;
    return inv;
}

// Each call makes a new uuid, so several payments for one invoice are separate records. A negative
// amount stands for the outgoing half of a transfer; std::nullopt makes a payment that belongs to
// no invoice.
PaymentRecord payment(qint64 amount, const std::optional<QString>& invoiceUuid = kInvoice) {
    PaymentRecord p(newUuid());
    p.amount = amount;
    p.date = QDateTime(QDate(2025, 5, 2), QTime(0, 0));
    p.invoiceUuid = invoiceUuid;
    return p;
}

}  // namespace

class TestFinanceRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Keeps standard paths in Qt's test locations, away from the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        Formats::setNumberLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void cleanupTestCase() { Formats::setNumberLocale(std::nullopt); }
    // Qt Test calls this before every data row as well as every test. The language is set again
    // each time because paymentReminder() leaves it on Persian.
    void init() {
        store_ = std::make_unique<TempStore>();
        clock_ = std::make_unique<FakeClock>(kNow);
        Localization::instance().setLanguage(QStringLiteral("en"));
    }
    // The repositories are reset while the temporary store still exists; the store goes last.
    void cleanup() {
        Repos::resetAll();
        clock_.reset();
        store_.reset();
    }

    // Drafts and voided invoices never move. Otherwise a sum that reaches the total means paid,
    // and a smaller positive sum means partial, except that an overdue invoice stays overdue.
    // Without payments a non-zero invoice keeps the status it has.
    void resettle_data() {
        QTest::addColumn<InvoiceStatus>("status");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<qint64>>("payments");
        QTest::addColumn<InvoiceStatus>("expected");
        using S = InvoiceStatus;
        // Nothing received already covers a total of 0, so a sent invoice of 0 is settled at once.
        // The draft of 0 further down is not.
        QTest::newRow("0-total sent, no payment: paid")
            << S::sent << qint64(0) << QList<qint64>{} << S::paid;
        QTest::newRow("exact: paid")
            << S::sent << qint64(1000) << QList<qint64>{600, 400} << S::paid;
        QTest::newRow("one short: partial")
            << S::sent << qint64(1000) << QList<qint64>{999} << S::partial;
        QTest::newRow("overpaid: paid")
            << S::sent << qint64(1000) << QList<qint64>{1300} << S::paid;
        QTest::newRow("sent, none: sent") << S::sent << qint64(1000) << QList<qint64>{} << S::sent;
        QTest::newRow("overdue part-paid stays overdue")
            << S::overdue << qint64(1000) << QList<qint64>{500} << S::overdue;
        QTest::newRow("overdue fully paid: paid")
            << S::overdue << qint64(1000) << QList<qint64>{1000} << S::paid;
        QTest::newRow("overdue unpaid stays overdue")
            << S::overdue << qint64(1000) << QList<qint64>{} << S::overdue;
        QTest::newRow("draft untouched")
            << S::draft << qint64(1000) << QList<qint64>{1000} << S::draft;
        QTest::newRow("voided untouched")
            << S::voided << qint64(1000) << QList<qint64>{1000} << S::voided;
        QTest::newRow("draft 0-total untouched")
            << S::draft << qint64(0) << QList<qint64>{} << S::draft;
        QTest::newRow("paid by hand, no payments")
            << S::paid << qint64(1000) << QList<qint64>{} << S::paid;
        // No payments at all differs from payments that add up to 0. Here the list is empty and
        // the status stays; with 300 and -300 the records exist, their sum is 0, and the invoice
        // goes back to sent.
        QTest::newRow("partial, payments removed")
            << S::partial << qint64(1000) << QList<qint64>{} << S::partial;
        QTest::newRow("paid, payment now short: partial")
            << S::paid << qint64(1000) << QList<qint64>{800} << S::partial;
        QTest::newRow("partial, payments cancel out: sent")
            << S::partial << qint64(1000) << QList<qint64>{300, -300} << S::sent;
        QTest::newRow("never into overdue")
            << S::partial << qint64(1000) << QList<qint64>{1} << S::partial;
    }
    void resettle() {
        QFETCH(InvoiceStatus, status);
        QFETCH(qint64, total);
        QFETCH(QList<qint64>, payments);
        QFETCH(InvoiceStatus, expected);
        auto& invoices = invoicesRepoProvider();
        auto& records = paymentRecordsRepoProvider();
        invoices.save(invoice(status, total));
        for (qint64 a : payments) records.save(payment(a));
        // Money for another invoice and money without one must not count. If either did, the "one
        // short" row would reach 1000 and turn out paid.
        records.save(payment(5000, QStringLiteral("00000000-0000-4000-8000-000000000009")));
        records.save(payment(7000, std::nullopt));
        const qint64 stampBefore = LocalStore::record(Collection::Invoices, kInvoice)->updatedMs;
        // The fake clock only moves when told, so without this step a save would write the same
        // stamp as before and the comparison of updatedMs could not notice it.
        clock_->advance(1000);
        // Created after the preparing saves, so only a save made by resettle() is counted.
        QSignalSpy saved(invoices.notifier(), &RepoNotifier::changed);
        Finance::resettle(records, invoices, kInvoice);
        QCOMPARE(invoices.byUuid(kInvoice)->status, expected);
        // A save happens exactly when the status changes.
        QCOMPARE(saved.count(), expected == status ? 0 : 1);
        QCOMPARE(LocalStore::record(Collection::Invoices, kInvoice)->updatedMs != stampBefore,
                 expected != status);
    }

    // A payment may name an invoice that is gone. Settling must then neither fail nor create the
    // invoice.
    void resettleOfMissingInvoiceDoesNothing() {
        auto& invoices = invoicesRepoProvider();
        paymentRecordsRepoProvider().save(payment(10));
        Finance::resettle(paymentRecordsRepoProvider(), invoices, kInvoice);
        QCOMPARE(invoices.count(), 0);
        QVERIFY(!LocalStore::record(Collection::Invoices, kInvoice));
    }

    void receivedAndRemaining_data() {
        QTest::addColumn<QList<qint64>>("payments");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("remaining");
        QTest::newRow("none") << QList<qint64>{} << qint64(0) << qint64(3270);
        QTest::newRow("part") << QList<qint64>{1000, 270} << qint64(1270) << qint64(2000);
        QTest::newRow("exact") << QList<qint64>{3270} << qint64(3270) << qint64(0);
        // 3270 less 4000 would be -730, but what remains stops at 0. The surplus shows only in the
        // received sum.
        QTest::newRow("over") << QList<qint64>{4000} << qint64(4000) << qint64(0);
        QTest::newRow("outgoing half lowers")
            << QList<qint64>{4000, -730} << qint64(3270) << qint64(0);
        QTest::newRow("one left") << QList<qint64>{3269} << qint64(3269) << qint64(1);
    }
    void receivedAndRemaining() {
        QFETCH(QList<qint64>, payments);
        QFETCH(qint64, received);
        QFETCH(qint64, remaining);
        // 3 × 1,000 + 500, discount 500, tax 9 %: total 3,270
        Invoice inv = invoice(InvoiceStatus::sent, 0);
        inv.items = {InvoiceItem{"a", 3, 1000}, InvoiceItem{"b", 1, 500}};
        // The discount comes off before the tax: 3500 - 500 = 3000, and 9 % of that is 270. Tax on
        // the full 3500 would be 315 and give 3315.
        inv.discount = 500;
        inv.taxPercent = 9;
        QCOMPARE(inv.total(), 3270);
        std::vector<PaymentRecord> list;
        for (qint64 a : payments) list.push_back(payment(a));
        list.push_back(payment(99, QStringLiteral("other")));
        const RecordList<PaymentRecord> records(std::move(list));
        QCOMPARE(Finance::received(records, kInvoice), received);
        QCOMPARE(Finance::remaining(records, inv), remaining);
    }

    // Only sent and partial invoices turn overdue by date. The stored status is not what is tested
    // here, only what the reader is shown.
    void displayedStatus_data() {
        QTest::addColumn<InvoiceStatus>("status");
        QTest::addColumn<int>("dueInDays");  // relative to today; 99 = no due date
        QTest::addColumn<InvoiceStatus>("shown");
        using S = InvoiceStatus;
        QTest::newRow("sent due yesterday") << S::sent << -1 << S::overdue;
        // The due time is midnight and the clock stands at noon, so the instant has passed but the
        // day has not. The comparison is by day.
        QTest::newRow("sent due today") << S::sent << 0 << S::sent;
        QTest::newRow("partial due yesterday") << S::partial << -1 << S::overdue;
        QTest::newRow("paid due long ago") << S::paid << -100 << S::paid;
        QTest::newRow("draft due yesterday") << S::draft << -1 << S::draft;
        QTest::newRow("voided due yesterday") << S::voided << -1 << S::voided;
        // An overdue status that was stored is kept even when the due date lies ahead.
        QTest::newRow("overdue stored, due later") << S::overdue << 5 << S::overdue;
        QTest::newRow("sent, no due date") << S::sent << 99 << S::sent;
    }
    void displayedStatus() {
        QFETCH(InvoiceStatus, status);
        QFETCH(int, dueInDays);
        QFETCH(InvoiceStatus, shown);
        Invoice inv = invoice(status, 100);
        if (dueInDays != 99)
            inv.dueDate = QDateTime(QDate(2025, 5, 20).addDays(dueInDays), QTime(0, 0));
        QCOMPARE(Finance::displayedStatus(inv), shown);
    }

    void labelsExistInEveryLanguage() {
        QStringList keys;
        // The casts rely on enum values running from 0 without gaps. A new status, method or
        // category needs its loop bound raised, and with it the total: 6 + 5 + 7 + 2 = 20.
        for (int s = 0; s < 6; ++s) keys << Finance::invoiceStatusKey(InvoiceStatus(s));
        for (int m = 0; m < 5; ++m) keys << Finance::payMethodKey(PayMethod(m));
        for (int c = 0; c < 7; ++c) keys << Finance::expenseCategoryKey(ExpenseCategory(c));
        PaymentRecord half = payment(1);
        half.transferGroupUuid = QStringLiteral("g");
        keys << Finance::paymentMethodKey(half) << QStringLiteral("finance.reminder_message");
        QCOMPARE(keys.count(), 20);
        // A set of the same size proves that no two values share a key.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).count(), 20);
        QCOMPARE(keys.first(), QStringLiteral("finance.status_draft"));
        QCOMPARE(Finance::invoiceStatusKey(InvoiceStatus::voided),
                 QStringLiteral("finance.status_void"));
        QCOMPARE(Finance::expenseCategoryKey(ExpenseCategory::outsourcing),
                 QStringLiteral("finance.category_outsourcing"));
        QCOMPARE(Finance::paymentMethodKey(half), QStringLiteral("finance.transfer_method"));
        for (const QString lang : {"fa", "en", "tr", "fr"})
            for (const QString& key : keys)
                QVERIFY2(Localization::instance().has(lang, key), qPrintable(lang + ": " + key));
        QCOMPARE(Finance::invoiceStatusLabel(InvoiceStatus::paid), QStringLiteral("Paid"));
    }

    void colours() {
        QCOMPARE(Finance::invoiceStatusColor(InvoiceStatus::overdue), QColor(0xC2410C));
        QCOMPARE(Finance::invoiceStatusColor(InvoiceStatus::paid), QColor(0x1DB954));
        QCOMPARE(Finance::expenseCategoryColor(ExpenseCategory::hardware), QColor(0x8B5CF6));
        QCOMPARE(Finance::expenseCategoryColor(ExpenseCategory::outsourcing), QColor(0x0EA5E9));
        // The transfer colour needs both a transfer group and an amount below 0. The same record
        // is therefore ordinary first, coloured once it has a group, and ordinary again at 0.
        PaymentRecord p = payment(-5);
        QCOMPARE(Finance::incomeColor(p), QColor(0x1DB954));  // ordinary, even if negative
        p.transferGroupUuid = QStringLiteral("g");
        QCOMPARE(Finance::incomeColor(p), QColor(0xF59E0B));
        p.amount = 0;
        QCOMPARE(Finance::incomeColor(p), QColor(0x1DB954));
    }

    void paymentReminder() {
        const QStringList numbers{"A-1", "A-2"};
        const QString en = Finance::paymentReminderText(1250000, "Sara", numbers, "Ali");
        QVERIFY2(en.contains("A-1, A-2"), qPrintable(en));
        QVERIFY(en.contains("1,250,000"));
        QVERIFY(en.contains("Sara") && en.contains("Ali"));
        // A brace left in the text would mean a placeholder was not filled in.
        QVERIFY(!en.contains('{'));
        Localization::instance().setLanguage(QStringLiteral("fa"));
        const QString fa = Finance::paymentReminderText(1250000, "Sara", numbers, "");
        // Between the two numbers stand the closing mark of the first, an Arabic comma, a blank
        // and the opening mark of the second, so the comma stays outside both left-to-right
        // pieces.
        QVERIFY2(fa.contains(QStringLiteral("A-1\u200E\u060C \u200EA-2")), qPrintable(fa));
        // A copied reminder goes to a messenger: each number is its own left-to-right piece, so
        // 1405-003 does not read 003-1405 after the Persian words.
        const QString persian = Finance::paymentReminderText(1250000, "Sara", {"1405-003"}, "");
        QVERIFY2(persian.contains(QStringLiteral("\u200E1405-003\u200E")), qPrintable(persian));
        QVERIFY(fa.contains(Formats::money(1250000)));
        QVERIFY(fa.contains(QChar(0x06F1)));  // Persian digits
        QVERIFY(!fa.contains('{'));
    }

private:
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<FakeClock> clock_;
};

// QColor needs no GUI application, so the colour checks run here too.
QTEST_GUILESS_MAIN(TestFinanceRules)
#include "tst_finance_rules.moc"
