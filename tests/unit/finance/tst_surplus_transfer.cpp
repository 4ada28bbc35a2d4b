/*
 * Tests moving an invoice's surplus to another invoice, undoing the move, and what deleting either
 * invoice does to it. A transfer is stored as two payment records with a common group uuid, a
 * negative one on the source and a positive one on the target, so the sums per invoice shift while
 * the overall sum stays the same. Every test starts from the same two invoices and four payments
 * in the shared repos. Most then call a Finance function and read halves, received sums and
 * statuses back, since a completed transfer, undo or delete also settles invoice status again.
 */
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "repos/repos.h"
#include "test_support.h"
#include "utils/localization.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

const qint64 kNow = QDateTime(QDate(2025, 6, 1), QTime(15, 30)).toMSecsSinceEpoch();

// Pads the number to 12 decimal digits, so id(1) ends in 000000000001. Invoices use 1 to 8,
// payments start at 10, projects are 100 + n and clients 200 + n: id(102) is project 2.
QString id(int n) {
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QChar('0'));
}

const QString kSource = id(1);
const QString kTarget = id(2);

// One item of quantity 1 makes the invoice total equal to the total passed in. The status is
// stored as given, not worked out from payments, so the caller has to pass one that fits.
Invoice invoice(const QString& uuid, const QString& number, qint64 total, InvoiceStatus status,
                int project, int client) {
    Invoice inv(uuid);
    inv.number = number;
    inv.issueDate = QDateTime(QDate(2025, 5, 1), QTime(0, 0));
    inv.items = {InvoiceItem{QStringLiteral("work"), 1, total}};
    inv.status = status;
    inv.projectUuid = id(100 + project);
    inv.clientUuid = id(200 + client);
    return inv;
}

// Project and client stay unset unless given, which the tests need to see when values are taken
// from the invoice instead.
PaymentRecord payment(const QString& uuid, const QString& invoiceUuid, qint64 amount, int day,
                      std::optional<int> project = std::nullopt,
                      std::optional<int> client = std::nullopt) {
    PaymentRecord p(uuid);
    p.amount = amount;
    p.date = QDateTime(QDate(2025, 5, day), QTime(0, 0));
    p.invoiceUuid = invoiceUuid;
    if (project) p.projectUuid = id(100 + *project);
    if (client) p.clientUuid = id(200 + *client);
    return p;
}

// Sorted by amount, so with one transfer the negative out half is at index 0 and the in half at 1.
// These are copies and stay usable after the records are deleted, as the undo test requires.
std::vector<PaymentRecord> halves() {
    std::vector<PaymentRecord> out;
    for (const PaymentRecord& p : *paymentRecordsRepoProvider().items())
        if (p.isTransfer()) out.push_back(p);
    std::sort(out.begin(), out.end(),
              [](const PaymentRecord& a, const PaymentRecord& b) { return a.amount < b.amount; });
    return out;
}

// Transfer halves count like payments, so a transfer out of an invoice lowers this sum.
qint64 receivedOn(const QString& invoice) {
    return Finance::received(*paymentRecordsRepoProvider().items(), invoice);
}

InvoiceStatus statusOf(const QString& invoice) {
    return invoicesRepoProvider().byUuid(invoice)->status;
}

}  // namespace

// Store, clock and the two invoices are rebuilt before each test and each data row, so tests may
// delete records freely.
class TestSurplusTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() {
        store_ = std::make_unique<TempStore>();
        clock_ = std::make_unique<FakeClock>(kNow);
        Localization::instance().setLanguage(QStringLiteral("en"));
        // Source: total 1,000,000, paid 1,300,000 in two payments (the later one names P2/C2).
        auto& inv = invoicesRepoProvider();
        auto& pay = paymentRecordsRepoProvider();
        inv.save(invoice(kSource, "S-1", 1'000'000, InvoiceStatus::paid, 1, 1));
        pay.save(payment(id(10), kSource, 700'000, 3, 1, 1));
        pay.save(payment(id(11), kSource, 600'000, 9, 2, 2));
        pay.save(payment(id(12), kSource, 0, 9, 3, 3));  // same date, met later: not the latest
        // Target: total 400,000 with 100,000 paid, no project or client on that payment.
        inv.save(invoice(kTarget, "T-1", 400'000, InvoiceStatus::partial, 5, 5));
        pay.save(payment(id(20), kTarget, 100'000, 4));
    }
    void cleanup() {
        Repos::resetAll();
        clock_.reset();
        store_.reset();
    }

    // Only open invoices whose unpaid rest can take the full 300,000 qualify. T-1 does with
    // 400,000 - 100,000 = 300,000, while small has room for 250,000. Draft, voided and paid ones
    // are left out whatever their total; another client is no obstacle.
    void targetsAbsorbTheWholeSurplus() {
        auto& inv = invoicesRepoProvider();
        inv.save(invoice(id(3), "small", 250'000, InvoiceStatus::sent, 1, 1));
        inv.save(invoice(id(4), "big", 900'000, InvoiceStatus::overdue, 1, 1));
        inv.save(invoice(id(5), "draft", 900'000, InvoiceStatus::draft, 1, 1));
        inv.save(invoice(id(6), "void", 900'000, InvoiceStatus::voided, 1, 1));
        inv.save(invoice(id(7), "paid", 900'000, InvoiceStatus::paid, 1, 1));
        inv.save(invoice(id(8), "exact", 300'000, InvoiceStatus::sent, 9, 9));  // other client
        QStringList got;
        for (const Invoice& t :
             Finance::transferTargets(*inv.items(), *paymentRecordsRepoProvider().items(),
                                      *inv.byUuid(kSource), 300'000))
            got << t.number;
        // big has 900,000 open and comes last although it was saved before exact: the tighter fit
        // is listed first.
        QCOMPARE(got, (QStringList{"T-1", "exact", "big"}));
    }

    void transferWritesTwoHalves() {
        const auto source = invoicesRepoProvider().byUuid(kSource);
        const auto target = invoicesRepoProvider().byUuid(kTarget);
        QVERIFY(Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(),
                                         300'000, *source, *target));
        const auto h = halves();
        QCOMPARE(h.size(), std::size_t(2));
        const PaymentRecord& out = h[0];
        const PaymentRecord& in = h[1];
        QCOMPARE(out.amount, -300'000);
        QCOMPARE(in.amount, 300'000);
        // The group uuid ties the halves together. It is also checked for being set, since two
        // empty optionals would compare equal.
        QVERIFY(out.transferGroupUuid && out.transferGroupUuid == in.transferGroupUuid);
        QVERIFY(out.uuid != in.uuid);
        QCOMPARE(out.date, QDateTime::fromMSecsSinceEpoch(kNow));
        QCOMPARE(in.date, out.date);
        QCOMPARE(out.method, PayMethod::other);
        QCOMPARE(in.method, PayMethod::other);
        // Each half sits on its own invoice and names the other one, which lets a label point
        // across.
        QCOMPARE(out.invoiceUuid, std::optional(kSource));
        QCOMPARE(out.transferInvoiceUuid, std::optional(kTarget));
        QCOMPARE(in.invoiceUuid, std::optional(kTarget));
        QCOMPARE(in.transferInvoiceUuid, std::optional(kSource));
        // Out half: from the latest ordinary payment of the source; in half: the target's own.
        QCOMPARE(out.projectUuid, std::optional(id(102)));
        // Payment 11 of day 9 wins over payment 10 of day 3, hence project 2 and client 2 and not
        // the 1 and 1 of the source invoice.
        QCOMPARE(out.clientUuid, std::optional(id(202)));
        QCOMPARE(in.projectUuid, std::optional(id(105)));
        QCOMPARE(in.clientUuid, std::optional(id(205)));
        QCOMPARE(out.note, QString());
        // Both sums land exactly on the totals, 1,300,000 - 300,000 and 100,000 + 300,000, so the
        // source stays paid and the target becomes paid.
        QCOMPARE(receivedOn(kSource), 1'000'000);
        QCOMPARE(receivedOn(kTarget), 400'000);
        QCOMPARE(statusOf(kSource), InvoiceStatus::paid);
        QCOMPARE(statusOf(kTarget), InvoiceStatus::paid);
    }

    void outHalfFallsBackToTheSourceInvoice() {
        Invoice bare = invoice(id(3), "B-1", 100, InvoiceStatus::paid, 7, 7);
        invoicesRepoProvider().save(bare);
        // This record has no project or client of its own, so the 107 and 207 expected below can
        // only come from the invoice.
        PaymentRecord half = payment(id(30), bare.uuid, 500, 2);
        half.transferGroupUuid = id(31);  // only transfer halves on it: no ordinary payment
        paymentRecordsRepoProvider().save(half);
        QVERIFY(Finance::transferSurplus(paymentRecordsRepoProvider(), invoicesRepoProvider(), 400,
                                         bare, *invoicesRepoProvider().byUuid(kTarget)));
        const auto h = halves();
        // Three halves exist now, sorted as -400, 400 and 500, so index 0 is still the new out
        // half.
        QCOMPARE(h[0].amount, -400);
        QCOMPARE(h[0].projectUuid, std::optional(id(107)));
        QCOMPARE(h[0].clientUuid, std::optional(id(207)));
    }

    // Zero, a negative amount and a transfer onto the same invoice are turned down before anything
    // is written.
    void refusedTransfers() {
        const auto source = invoicesRepoProvider().byUuid(kSource);
        const auto target = invoicesRepoProvider().byUuid(kTarget);
        auto& pay = paymentRecordsRepoProvider();
        QVERIFY(!Finance::transferSurplus(pay, invoicesRepoProvider(), 0, *source, *target));
        QVERIFY(!Finance::transferSurplus(pay, invoicesRepoProvider(), -5, *source, *target));
        QVERIFY(!Finance::transferSurplus(pay, invoicesRepoProvider(), 5, *source, *source));
        QVERIFY(halves().empty());
    }

    void failedSaveRollsBack() {
        auto& pay = paymentRecordsRepoProvider();
        int saves = 0;
        // The second list change is the in half's save; fail it after it reached the store.
        const auto c = connect(pay.notifier(), &RepoNotifier::changed, this, [&] {
            // Exactly 2, not 2 or more: the rollback changes the list again, and throwing there
            // too would break the rollback itself.
            if (++saves == 2) throw std::runtime_error("disk full");
        });
        // The result is checked only after the disconnect. A failing QVERIFY returns at once, and
        // the connection would then outlive the counter its lambda refers to.
        const bool ok = Finance::transferSurplus(pay, invoicesRepoProvider(), 300'000,
                                                 *invoicesRepoProvider().byUuid(kSource),
                                                 *invoicesRepoProvider().byUuid(kTarget));
        disconnect(c);
        QVERIFY(!ok);
        QVERIFY(halves().empty());
        QCOMPARE(pay.count(), 4);
        // No resettle ran.
        QCOMPARE(statusOf(kTarget), InvoiceStatus::partial);
        Repos::resetAll();  // and nothing of it is left in the store either
        QCOMPARE(paymentRecordsRepoProvider().count(), 4);
    }

    void undoFromEitherHalf_data() {
        QTest::addColumn<bool>("fromOut");
        QTest::newRow("out half") << true;
        QTest::newRow("in half") << false;
    }
    void undoFromEitherHalf() {
        QFETCH(bool, fromOut);
        auto& pay = paymentRecordsRepoProvider();
        QVERIFY(Finance::transferSurplus(pay, invoicesRepoProvider(), 300'000,
                                         *invoicesRepoProvider().byUuid(kSource),
                                         *invoicesRepoProvider().byUuid(kTarget)));
        QCOMPARE(statusOf(kTarget), InvoiceStatus::paid);
        const auto h = halves();
        QVERIFY(Finance::undoTransfer(pay, invoicesRepoProvider(), fromOut ? h[0] : h[1]));
        QVERIFY(halves().empty());
        // Back to the sums from init(). The source is paid before and after, as 1,300,000 covers
        // its 1,000,000.
        QCOMPARE(receivedOn(kSource), 1'300'000);
        QCOMPARE(receivedOn(kTarget), 100'000);
        QCOMPARE(statusOf(kTarget), InvoiceStatus::partial);
        QCOMPARE(statusOf(kSource), InvoiceStatus::paid);
        // Tombstones are written for both.
        QVERIFY(LocalStore::record(Collection::PaymentRecords, h[0].uuid)->deleted);
        QVERIFY(LocalStore::record(Collection::PaymentRecords, h[1].uuid)->deleted);
    }

    // Payment 10 belongs to no transfer group, so there is no pair to remove, and the refusal must
    // leave it in place.
    void undoOfAnOrdinaryPaymentIsRefused() {
        const auto p = paymentRecordsRepoProvider().byUuid(id(10));
        QVERIFY(!Finance::undoTransfer(paymentRecordsRepoProvider(), invoicesRepoProvider(), *p));
        QCOMPARE(paymentRecordsRepoProvider().count(), 4);
    }

    void deletingTheTargetDissolvesTheTransfer() {
        auto& pay = paymentRecordsRepoProvider();
        QVERIFY(Finance::transferSurplus(pay, invoicesRepoProvider(), 300'000,
                                         *invoicesRepoProvider().byUuid(kSource),
                                         *invoicesRepoProvider().byUuid(kTarget)));
        // Both halves go, although only the in half belongs to the deleted invoice. An out half
        // left alone would keep 300,000 subtracted from the source with no counterpart.
        Finance::deleteInvoiceCascade(pay, invoicesRepoProvider(), kTarget);
        QVERIFY(!invoicesRepoProvider().byUuid(kTarget));
        QVERIFY(halves().empty());
        // The source shows its surplus again.
        QCOMPARE(receivedOn(kSource), 1'300'000);
        // The target's ordinary payment stays as an income tied to its project and client.
        const auto kept = pay.byUuid(id(20));
        QVERIFY(kept);
        QCOMPARE(kept->invoiceUuid, std::nullopt);
        QCOMPARE(kept->amount, 100'000);
        QCOMPARE(kept->projectUuid, std::optional(id(105)));
        QCOMPARE(kept->clientUuid, std::optional(id(205)));
        // Six records before the delete, less the two halves.
        QCOMPARE(pay.count(), 4);
    }

    void deletingTheSourceKeepsOwnProjectAndReSettlesTheTarget() {
        auto& pay = paymentRecordsRepoProvider();
        QVERIFY(Finance::transferSurplus(pay, invoicesRepoProvider(), 300'000,
                                         *invoicesRepoProvider().byUuid(kSource),
                                         *invoicesRepoProvider().byUuid(kTarget)));
        Finance::deleteInvoiceCascade(pay, invoicesRepoProvider(), kSource);
        QVERIFY(halves().empty());
        // Without the 300,000 the target is back at 100,000 of 400,000, so the invoice at the
        // other end has to be settled again as well.
        QCOMPARE(statusOf(kTarget), InvoiceStatus::partial);
        for (int n : {10, 11, 12}) {
            const auto p = pay.byUuid(id(n));
            QCOMPARE(p->invoiceUuid, std::nullopt);
            // n - 9 turns payments 10, 11 and 12 into projects 1, 2 and 3. The invoice has project
            // 1, so the last two show that a project already set is not overwritten.
            QCOMPARE(p->projectUuid, std::optional(id(100 + n - 9)));  // their own
        }
        QVERIFY(LocalStore::record(Collection::Invoices, kSource)->deleted);
    }

    void deletingAnInvoiceAlreadyGone() {
        // With the invoice gone first, its payments must still be unlinked, but nothing is left to
        // supply a project or client, so those stay empty.
        invoicesRepoProvider().remove(kTarget);
        Finance::deleteInvoiceCascade(paymentRecordsRepoProvider(), invoicesRepoProvider(),
                                      kTarget);
        const auto p = paymentRecordsRepoProvider().byUuid(id(20));
        QCOMPARE(p->invoiceUuid, std::nullopt);
        QCOMPARE(p->projectUuid, std::nullopt);
    }

    void labels() {
        auto& pay = paymentRecordsRepoProvider();
        QVERIFY(Finance::transferSurplus(pay, invoicesRepoProvider(), 300'000,
                                         *invoicesRepoProvider().byUuid(kSource),
                                         *invoicesRepoProvider().byUuid(kTarget)));
        const auto h = halves();
        const auto all = invoicesRepoProvider().items();
        QCOMPARE(Finance::transferLabel(*all, h[0]), QStringLiteral("Transfer to invoice T-1"));
        QCOMPARE(Finance::transferLabel(*all, h[1]), QStringLiteral("Transfer from invoice S-1"));
        // The half still names the target, so the label needs a fallback text for an invoice
        // missing from the list.
        invoicesRepoProvider().remove(kTarget);
        QCOMPARE(Finance::transferLabel(*invoicesRepoProvider().items(), h[0]),
                 QStringLiteral("Transfer to invoice a deleted invoice"));
        // The labels above were compared in English only, so the keys are looked up in each of the
        // four languages.
        for (const QString lang : {"fa", "en", "tr", "fr"})
            for (const char* key : {"finance.transfer_in_note", "finance.transfer_out_note",
                                    "finance.transfer_unknown_invoice"})
                QVERIFY(Localization::instance().has(lang, QString::fromLatin1(key)));
    }

private:
    std::unique_ptr<TempStore> store_;
    std::unique_ptr<FakeClock> clock_;
};

QTEST_GUILESS_MAIN(TestSurplusTransfer)
#include "tst_surplus_transfer.moc"
