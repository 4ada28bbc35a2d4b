#pragma once

#include "ledger_export.h"
#include "ledger_month.h"
#include "record_list_model.h"
#include "repos/repositories.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QQmlEngine>
#include <QQuickItem>

// The ledger tab: one Jalali month at a time. Rows are the month's groups, each a header row
// followed by its entries, display-ready; the month's figures are properties. Follows the
// entries, the rules and the business payments.
class LedgerMonthModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int monthIndex READ monthIndex WRITE setMonthIndex NOTIFY contentChanged)
    Q_PROPERTY(QString monthLabel READ monthLabel NOTIFY contentChanged)
    Q_PROPERTY(bool isCurrentMonth READ isCurrentMonth NOTIFY contentChanged)
    Q_PROPERTY(QDateTime monthAnchor READ monthAnchor NOTIFY contentChanged)

    Q_PROPERTY(QString incomeText READ incomeText NOTIFY contentChanged)
    Q_PROPERTY(QString expenseText READ expenseText NOTIFY contentChanged)
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY contentChanged)
    Q_PROPERTY(bool balanceNegative READ balanceNegative NOTIFY contentChanged)
    Q_PROPERTY(bool hasUnpaid READ hasUnpaid NOTIFY contentChanged)
    Q_PROPERTY(QString unpaidText READ unpaidText NOTIFY contentChanged)

    Q_PROPERTY(bool showBreakEven READ showBreakEven NOTIFY contentChanged)
    Q_PROPERTY(QString committedText READ committedText NOTIFY contentChanged)
    Q_PROPERTY(QString earnedText READ earnedText NOTIFY contentChanged)
    Q_PROPERTY(bool covered READ covered NOTIFY contentChanged)
    // "ledger.covered" or "ledger.shortfall", translated
    Q_PROPERTY(QString breakEvenLabel READ breakEvenLabel NOTIFY contentChanged)
    Q_PROPERTY(QString breakEvenText READ breakEvenText NOTIFY contentChanged)

    Q_PROPERTY(QString rulesActionText READ rulesActionText NOTIFY contentChanged)

public:
    // Header rows and entry rows share one set of roles; `header` tells them apart.
    enum Role {
        HeaderRole = FirstRecordRole,
        FirstRole,    // header: the list's first header
        IconRole,     // category icon
        LabelRole,    // header: category label; entry: title (or category label)
        SubtitleRole, // entry: category label · short date
        CountRole,    // header: number of entries
        AmountRole,   // header: signed group total; entry: signed amount
        ChangeRole,   // header: "+25%" or ""
        IncomeRole,
        PaidRole,
        StateRole,    // entry: "overdue", "unpaid" or "" when paid
        InstalmentRole,
    };

    explicit LedgerMonthModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit LedgerMonthModel(Repositories& repos, QObject* parent = nullptr);

    int monthIndex() const { return monthIndex_; }
    void setMonthIndex(int index);
    QString monthLabel() const;
    bool isCurrentMonth() const;
    QDateTime monthAnchor() const;

    QString incomeText() const;
    QString expenseText() const;
    QString balanceText() const;
    bool balanceNegative() const { return figures_.balance() < 0; }
    bool hasUnpaid() const { return figures_.unpaidCount > 0; }
    QString unpaidText() const;

    bool showBreakEven() const { return figures_.committed > 0; }
    QString committedText() const;
    QString earnedText() const;
    bool covered() const;
    QString breakEvenLabel() const;
    QString breakEvenText() const;

    QString rulesActionText() const;

    const LedgerMonthFigures& figures() const { return figures_; }

    Q_INVOKABLE void previousMonth() { setMonthIndex(monthIndex_ - 1); }
    Q_INVOKABLE void nextMonth() { setMonthIndex(monthIndex_ + 1); }
    Q_INVOKABLE void thisMonth();
    // Saves the entry with its paid mark turned over; nothing else changes.
    Q_INVOKABLE void togglePaid(const QString& uuid);
    // The tab's one run of the scheduler; later calls do nothing. Returns entries created.
    Q_INVOKABLE int materialiseOnce();
    // "pdf" or "csv": the shown month offered in the save dialog; the outcome is a toast.
    Q_INVOKABLE void exportAs(QQuickItem* context, const QString& format);

    LedgerExportContents exportContents() const;

signals:
    // "saved", "cancelled" or "failed", once per PDF export.
    void pdfExportFinished(const QString& outcome);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    Repositories& repos_;
    QCoro::Task<void> exportPdf(QQuickItem* context, LedgerExportContents contents);

    int monthIndex_ = 0;
    bool materialised_ = false;
    mutable LedgerMonthFigures figures_;
};
