/*
 * Turns the payment, invoice, expense and client lists into the figures of a finance summary:
 * totals, debts per client and a six-month series, along with helpers for drawing and labelling
 * its bars. The functions keep nothing between calls and take the current day as an argument, so
 * the same input gives the same periods. Outstanding money and receivables share one test for open
 * invoices and one map of received sums, which keeps the two in agreement. Both go by the stored
 * status, not by the displayed one.
 */
#include "finance/finance_summary.h"

#include "finance/finance_rules.h"
#include "utils/date_ranges.h"
#include "utils/formats.h"
#include "utils/money.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Finance {

namespace {

// Sent, partial and overdue pass. An invoice stored as paid counts as owing nothing, even if its
// payments do not add up to its total.
bool isOpen(InvoiceStatus s) {
    return s != InvoiceStatus::paid && s != InvoiceStatus::voided && s != InvoiceStatus::draft;
}

// Sum of payments per invoice uuid, in one pass.
QHash<QString, qint64> receivedByInvoice(const RecordList<PaymentRecord>& payments) {
    QHash<QString, qint64> out;
    // The map entry starts at 0 on the first payment of an invoice. Payments without an invoice
    // are skipped here, though they still count as income.
    for (const PaymentRecord& p : payments)
        if (p.invoiceUuid) Money::addTo(out[*p.invoiceUuid], p.amount);
    return out;
}

// n / d rounded half away from zero.
qint64 roundedDiv(qint64 n, qint64 d) {
    const qint64 q = n / d;
    const qint64 r = n % d;
    // Division truncates toward zero and the remainder takes the sign of n, hence the absolute
    // value. For -7 / 2, q is -3 and r is -1; 2 * 1 reaches 2, so the result is -4. The test
    // expects a positive d.
    if (2 * std::abs(r) >= d) return n < 0 ? q - 1 : q + 1;
    return q;
}

}  // namespace

SummaryFigures summaryFigures(const RecordList<PaymentRecord>& payments,
                              const RecordList<Invoice>& invoices,
                              const RecordList<Expense>& expenses, const QDate& today) {
    const DateRange month = DateRanges::jalaliMonthOf(today);
    const JalaliMonthRange last = DateRanges::monthsBefore(today, 1);
    const DateRange year = DateRanges::jalaliYearOf(today);
    SummaryFigures f;
    qint64 yearIncome = 0;
    for (const PaymentRecord& p : payments) {
        // Amounts are signed, so an outgoing transfer half lowers the income. One payment can
        // count toward several of these figures.
        Money::addTo(f.totalIncome, p.amount);
        if (month.contains(p.date)) Money::addTo(f.thisMonth, p.amount);
        if (DateRanges::inRange(p.date, last.start, last.end)) Money::addTo(f.lastMonth, p.amount);
        if (year.contains(p.date)) Money::addTo(yearIncome, p.amount);
    }
    const QHash<QString, qint64> received = receivedByInvoice(payments);
    for (const Invoice& i : invoices) {
        if (!isOpen(i.status)) continue;
        // An invoice without payments is not in the map, and value() then gives 0.
        const qint64 left = i.total() - received.value(i.uuid);
        // Overpayment of one invoice must not hide the debt of another: balances of 400 and -150
        // give 400, not 250.
        if (left >= 1) f.outstanding += left;
    }
    qint64 yearExpenses = 0;
    for (const Expense& e : expenses) {
        if (month.contains(e.date)) Money::addTo(f.expensesThisMonth, e.amount);
        if (year.contains(e.date)) Money::addTo(yearExpenses, e.amount);
    }
    f.netThisMonth = f.thisMonth - f.expensesThisMonth;
    f.netThisYear = yearIncome - yearExpenses;
    return f;
}

std::vector<Receivable> receivables(const RecordList<Invoice>& invoices,
                                    const RecordList<PaymentRecord>& payments,
                                    const RecordList<Client>& clients, const QDate& today) {
    const QHash<QString, qint64> received = receivedByInvoice(payments);
    const QDateTime startOfToday = today.startOfDay(Qt::LocalTime);
    std::vector<Receivable> out;
    QHash<QString, std::size_t> at;
    for (const Invoice& i : invoices) {
        if (!isOpen(i.status)) continue;
        const qint64 unpaid = i.total() - received.value(i.uuid);
        if (unpaid < 1) continue;
        const Client* client = findByUuid(clients, i.clientUuid);
        // The client's present name wins; the name kept on the invoice serves when no client
        // record is found.
        QString name = client ? client->name : i.clientName;
        if (name.isEmpty()) name = Formats::kNone;
        // The prefix keeps a group made from a name apart from one made from a uuid. Invoices with
        // neither a client uuid nor a name share one group.
        const QString key = i.clientUuid ? *i.clientUuid : QStringLiteral("name:") + name;
        // Whole days, truncated toward zero; a future due date is not late.
        const qint64 late =
            i.dueDate ? i.dueDate->secsTo(startOfToday) / (24 * 3600) : 0;
        // The map holds positions rather than pointers, since push_back may move the elements of
        // the vector.
        auto found = at.constFind(key);
        if (found == at.cend()) {
            at.insert(key, out.size());
            out.push_back({key, name, client ? client->phone : QString(), 0, 0, {}});
            // Looked up again because the insert may rehash the map and invalidate the iterator.
            found = at.constFind(key);
        }
        Receivable& r = out[*found];
        r.amount += unpaid;
        r.invoiceNumbers << i.number;
        // The oldest debt decides for the whole client. The field starts at 0, so the negative
        // count of a future due date never shows.
        r.daysLate = std::max(r.daysLate, late);
    }
    // Longest overdue first, then the larger amount. The stable sort leaves full ties in the order
    // in which their clients first appeared among the invoices.
    std::stable_sort(out.begin(), out.end(), [](const Receivable& a, const Receivable& b) {
        if (a.daysLate != b.daysLate) return a.daysLate > b.daysLate;
        return a.amount > b.amount;
    });
    return out;
}

std::array<MonthFigure, 6> monthFigures(const RecordList<PaymentRecord>& payments,
                                        const RecordList<Expense>& expenses, const QDate& today) {
    std::array<JalaliMonthRange, 6> ranges;
    std::array<MonthFigure, 6> out;
    for (int i = 0; i < 6; ++i) {
        // Slot 0 is five months back and slot 5 is the current month.
        ranges[std::size_t(i)] = DateRanges::monthsBefore(today, 5 - i);
        out[std::size_t(i)].year = ranges[std::size_t(i)].year;
        out[std::size_t(i)].month = ranges[std::size_t(i)].month;
    }
    const QDateTime first = ranges[0].start;
    const QDateTime end = ranges[5].end;
    const auto slot = [&](const QDateTime& d) -> int {
        if (!DateRanges::inRange(d, first, end)) return -1;
        // Searching from the newest month, the first start not after d is its month. This relies
        // on the ranges being in ascending order.
        for (int i = 5; i >= 0; --i)
            if (d >= ranges[std::size_t(i)].start) return i;
        return -1;
    };
    for (const PaymentRecord& p : payments) {
        const int i = slot(p.date);
        if (i < 0) continue;
        Money::addTo(out[std::size_t(i)].income, p.amount);
        // Transfer halves move the income but are not counted as receipts.
        if (!p.isTransfer()) ++out[std::size_t(i)].receipts;
    }
    for (const Expense& e : expenses) {
        const int i = slot(e.date);
        if (i >= 0) Money::addTo(out[std::size_t(i)].expenses, e.amount);
    }
    return out;
}

double barFraction(qint64 income, qint64 scale) {
    // An empty month keeps a sliver of a bar, lower than the 0.04 that any other income gets at
    // least. A scale below 1 is raised to 1, which avoids dividing by zero.
    if (income == 0) return 0.02;
    const double s = double(std::max<qint64>(scale, 1));
    return std::clamp(double(income) / s, 0.04, 1.0);
}

int chartColumnAt(double x, double width, bool rtl) {
    // The plot has a margin of 18 on both sides. With a width of 336 the inner part is 300 and a
    // column is 50, so x = 138 gives position 120 and column 2; right to left it is mirrored to
    // 180, column 3.
    const double inner = std::max(0.0, width - 36);
    double pos = std::clamp(x - 18, 0.0, inner);
    if (rtl) pos = inner - pos;
    if (inner <= 0) return 0;
    // The right edge itself would compute as column 6, so it is clamped to 5.
    return std::clamp(int(std::floor(pos / (inner / 6))), 0, 5);
}

QString compactAmount(qint64 value, bool persian) {
    QString text;
    // Negative values also end here and are written out in full.
    if (value < 1000) {
        text = QString::number(value);
    } else {
        const bool millions = value > 999999;
        const qint64 d = millions ? 1000000 : 1000;
        QString number;
        // One decimal is shown only below ten units and when the value is not a whole multiple:
        // 3000 gives 3K, 12500 gives 13K, and 1250 becomes 13 tenths, written 1.3K.
        if (value % d == 0 || value >= 10 * d) {
            number = QString::number(roundedDiv(value, d));
        } else {
            const qint64 tenths = roundedDiv(value * 10, d);
            number = QString::number(tenths / 10) + (persian ? QStringLiteral("٫") : QStringLiteral(".")) +
                     QString::number(tenths % 10);
        }
        const QString suffix = persian ? (millions ? QStringLiteral("م") : QStringLiteral("ه"))
                                       : (millions ? QStringLiteral("M") : QStringLiteral("K"));
        text = number + suffix;
    }
    return persian ? Formats::faDigits(text) : text;
}

}  // namespace Finance
