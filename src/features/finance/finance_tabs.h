#pragma once

#include <QObject>
#include <QQmlEngine>

// The finance screen's five tabs: which one shows, what the add button makes there, and the
// tab requests other screens leave in FinanceTabRequest (read on creation and on every
// change, then cleared; a position outside 0…4 is cleared without effect).
class FinanceTabs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int current READ current WRITE setCurrent NOTIFY currentChanged)
    // "invoice", "income", "expense", "ledger", or "" on the summary tab (no add button).
    Q_PROPERTY(QString addKind READ addKind NOTIFY currentChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY currentChanged)
    // The tab labels, in order.
    Q_PROPERTY(QStringList labelKeys READ labelKeys CONSTANT)

public:
    enum Tab { Invoices, Incomes, Expenses, Summary, Ledger, Count };
    Q_ENUM(Tab)

    explicit FinanceTabs(QObject* parent = nullptr);

    int current() const { return current_; }
    void setCurrent(int tab);
    QString addKind() const;
    bool canAdd() const { return current_ != Summary; }
    QStringList labelKeys() const;

    // Acts on a pending request, if any, and clears it.
    Q_INVOKABLE void takeRequest();

signals:
    void currentChanged();

private:
    int current_ = Invoices;
};
