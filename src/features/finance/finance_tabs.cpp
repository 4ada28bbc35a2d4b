/*
 * Keeps the current tab and derives the add button's kind from it. Both user choices and requests
 * from other screens pass through setCurrent(), which ignores out-of-range and unchanged values.
 */
#include "finance_tabs.h"

#include "app_context.h"
#include "nav/home_nav.h"

FinanceTabs::FinanceTabs(QObject* parent) : QObject(parent) {
    connect(&app().financeTabRequest(), &FinanceTabRequest::changed, this, [this] {
        if (app().financeTabRequest().value()) takeRequest();
    });
    // A request made before this object existed sent its signal too early to be heard, so it is
    // picked up here.
    takeRequest();
}

void FinanceTabs::setCurrent(int tab) {
    if (tab < 0 || tab >= Count || tab == current_) return;
    current_ = tab;
    emit currentChanged();
}

QString FinanceTabs::addKind() const {
    switch (current_) {
        case Invoices:
            return QStringLiteral("invoice");
        case Incomes:
            return QStringLiteral("income");
        case Expenses:
            return QStringLiteral("expense");
        case Ledger:
            return QStringLiteral("ledger");
        default:
            return {};
    }
}

QStringList FinanceTabs::labelKeys() const {
    return {QStringLiteral("finance.tab_invoices"), QStringLiteral("finance.tab_incomes"),
            QStringLiteral("finance.tab_expenses"), QStringLiteral("finance.tab_summary"),
            QStringLiteral("finance.tab_ledger")};
}

void FinanceTabs::takeRequest() {
    // take() comes before the range check, so an unusable request is consumed too.
    const int request = app().financeTabRequest().take();
    if (request >= 0 && request < Count) setCurrent(request);
}
