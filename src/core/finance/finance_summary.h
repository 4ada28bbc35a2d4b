#pragma once

#include "models/client.h"
#include "models/expense.h"
#include "models/invoice.h"
#include "models/payment_record.h"
#include "repos/record_list.h"

#include <QDateTime>
#include <QStringList>

#include <array>
#include <vector>

// The figures of the finance summary: the month's and year's money, what clients still owe,
// and six months of income. Computed from the records on every change, never stored.
namespace Finance {

struct SummaryFigures {
    qint64 thisMonth = 0;         // payments, transfer halves with their signs
    qint64 lastMonth = 0;
    qint64 totalIncome = 0;       // all time
    qint64 outstanding = 0;       // open invoices' unpaid remainders
    qint64 expensesThisMonth = 0;
    qint64 netThisMonth = 0;
    qint64 netThisYear = 0;
};

SummaryFigures summaryFigures(const RecordList<PaymentRecord>& payments,
                              const RecordList<Invoice>& invoices,
                              const RecordList<Expense>& expenses, const QDate& today);

// One client (or one stored client name) with unpaid invoices.
struct Receivable {
    QString key;  // the client's uuid, or "name:" + the display name
    QString name;
    QString phone;
    qint64 amount = 0;
    qint64 daysLate = 0;
    QStringList invoiceNumbers;  // in invoice-list order
};

// Most days late first, then largest amount.
std::vector<Receivable> receivables(const RecordList<Invoice>& invoices,
                                    const RecordList<PaymentRecord>& payments,
                                    const RecordList<Client>& clients, const QDate& today);

struct MonthFigure {
    int year = 0;   // Jalali
    int month = 0;  // 1..12
    qint64 income = 0;
    qint64 expenses = 0;
    int receipts = 0;  // ordinary payments, transfers left out
};

// From five months ago to the current month.
std::array<MonthFigure, 6> monthFigures(const RecordList<PaymentRecord>& payments,
                                        const RecordList<Expense>& expenses, const QDate& today);

// The chart's bar height as a share of its area: income ÷ scale within [0.04, 1], a stub of
// 0.02 for a month without income; `scale` is the largest monthly income, at least 1.
double barFraction(qint64 income, qint64 scale);
// The column under x in a chart `width` wide with 18 units of padding at each side.
int chartColumnAt(double x, double width, bool rtl);

// 1.5K, 12M, 999: the bar captions. Persian uses its digits, "٫" and the suffixes "ه" and "م".
QString compactAmount(qint64 value, bool persian);

}  // namespace Finance
