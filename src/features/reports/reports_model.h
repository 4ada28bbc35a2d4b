#pragma once

#include "report_data.h"
#include "repos/repositories.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantList>

// The reports page: the period and the filters it shows, the figures and the three lists,
// display-ready, recomputed whenever a record or the language changes. Also the copied summary
// and the two exports.
class ReportsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY changed)
    Q_PROPERTY(QString fromLabel READ fromLabel NOTIFY changed)
    Q_PROPERTY(QString toLabel READ toLabel NOTIFY changed)
    Q_PROPERTY(QVariant fromDate READ fromDate NOTIFY changed)
    Q_PROPERTY(QVariant toDate READ toDate NOTIFY changed)
    Q_PROPERTY(QVariant clientUuid READ clientUuid NOTIFY changed)
    Q_PROPERTY(QVariant projectUuid READ projectUuid NOTIFY changed)
    Q_PROPERTY(QVariantList clientOptions READ clientOptions NOTIFY changed)
    Q_PROPERTY(QVariantList projectOptions READ projectOptions NOTIFY changed)
    Q_PROPERTY(int activeFilters READ activeFilters NOTIFY changed)

    Q_PROPERTY(bool optTaskTime MEMBER optTaskTime_ NOTIFY optionsChanged)
    Q_PROPERTY(bool optTotalTime MEMBER optTotalTime_ NOTIFY optionsChanged)
    Q_PROPERTY(bool optIncome MEMBER optIncome_ NOTIFY optionsChanged)

    Q_PROPERTY(QString tasksDoneText READ tasksDoneText NOTIFY changed)
    Q_PROPERTY(QString trackedText READ trackedText NOTIFY changed)
    Q_PROPERTY(QString incomeText READ incomeText NOTIFY changed)
    Q_PROPERTY(bool showExpenses READ showExpenses NOTIFY changed)
    Q_PROPERTY(QString expensesText READ expensesText NOTIFY changed)
    Q_PROPERTY(QString netText READ netText NOTIFY changed)
    Q_PROPERTY(bool showHourly READ showHourly NOTIFY changed)
    Q_PROPERTY(QString hourlyText READ hourlyText NOTIFY changed)

    // [{ uuid, title, subtitle, date }]
    Q_PROPERTY(QVariantList taskRows READ taskRows NOTIFY changed)
    // [{ uuid, title, date, duration }]
    Q_PROPERTY(QVariantList entryRows READ entryRows NOTIFY changed)
    // [{ uuid, title, date, amount, transfer, negative }]
    Q_PROPERTY(QVariantList paymentRows READ paymentRows NOTIFY changed)

public:
    enum Period { Today, ThisMonth, ThisYear, Custom };
    Q_ENUM(Period)

    explicit ReportsModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit ReportsModel(Repositories& repos, QObject* parent = nullptr);

    int period() const { return int(filter_.period); }
    void setPeriod(int period);
    QString fromLabel() const;
    QString toLabel() const;
    QVariant fromDate() const;
    QVariant toDate() const;
    QVariant clientUuid() const;
    QVariant projectUuid() const;
    QVariantList clientOptions() const;
    QVariantList projectOptions() const;
    int activeFilters() const;

    Q_INVOKABLE void setFromDate(const QDate& date);
    Q_INVOKABLE void setToDate(const QDate& date);
    // Null or "" for all.
    Q_INVOKABLE void setClient(const QVariant& uuid);
    Q_INVOKABLE void setProject(const QVariant& uuid);
    Q_INVOKABLE void clearFilters();

    QString tasksDoneText() const;
    QString trackedText() const;
    QString incomeText() const;
    bool showExpenses() const { return data_.expensesTotal > 0; }
    QString expensesText() const;
    QString netText() const;
    bool showHourly() const { return data_.hourlyValue().has_value(); }
    QString hourlyText() const;

    QVariantList taskRows() const;
    QVariantList entryRows() const;
    QVariantList paymentRows() const;

    Q_INVOKABLE QString summaryText() const;
    // "pdf" or "csv": builds the report with the current filters and options and offers it in
    // the save dialog; the outcome is a toast.
    Q_INVOKABLE void exportAs(QQuickItem* context, const QString& format);

    const ReportFilter& filter() const { return filter_; }
    const ReportData& data() const { return data_; }
    ReportOptions options() const { return {optTaskTime_, optTotalTime_, optIncome_}; }
    ReportContents contents() const;

    Q_INVOKABLE void refresh();

signals:
    void changed();
    void optionsChanged();
    // "saved", "cancelled" or "failed", once per PDF export.
    void pdfExportFinished(const QString& outcome);

private:
    QCoro::Task<void> exportPdf(QQuickItem* context, ReportContents contents);

    Repositories& repos_;
    ReportFilter filter_;
    ReportData data_;
    bool optTaskTime_ = true;
    bool optTotalTime_ = true;
    bool optIncome_ = true;
};
