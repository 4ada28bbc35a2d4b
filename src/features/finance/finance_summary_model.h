#pragma once

#include "repos/repositories.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The summary tab: seven figures, the receivables by client with their reminders, and six
// months of income for the chart; display-ready, recomputed whenever payments, invoices,
// expenses, clients or the language change.
class FinanceSummaryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // [{ key, label, value, color }]: this month, last month, total income, outstanding,
    // expenses this month, net this month, net this year. color "" means the default.
    Q_PROPERTY(QVariantList figures READ figures NOTIFY changed)
    // [{ key, name, phone, amountText, daysLate, lateText, late, canMessage, reminder }]
    Q_PROPERTY(QVariantList receivables READ receivables NOTIFY changed)
    // Six months, oldest first: [{ label, income, expenses, receipts, fraction, caption,
    // incomeText, expensesText, netText, receiptsText, hasExpenses }]
    Q_PROPERTY(QVariantList months READ months NOTIFY changed)
    // The money colours the tab draws with: income, expense, late, due.
    Q_PROPERTY(QVariantMap colors READ colors CONSTANT)

public:
    explicit FinanceSummaryModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit FinanceSummaryModel(Repositories& repos, QObject* parent = nullptr);

    QVariantList figures() const { return figures_; }
    QVariantList receivables() const { return receivables_; }
    QVariantList months() const { return months_; }
    QVariantMap colors() const;

    // The column under x in a chart of that width (18 units of padding each side).
    Q_INVOKABLE int columnAt(qreal x, qreal width, bool rtl) const;

    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    Repositories& repos_;
    QVariantList figures_;
    QVariantList receivables_;
    QVariantList months_;
};
