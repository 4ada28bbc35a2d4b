#pragma once

#include "finance/finance_filter.h"
#include "models/expense.h"
#include "models/payment_record.h"
#include "record_list_model.h"
#include "repos/repositories.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>
#include <vector>

struct FinanceExportContents;

// The incomes tab: the payments the finance filter lets through, newest first, in Jalali month
// sections. Rows are the month headers ("month") and the incomes ("income"). The display texts
// and search texts of every payment are kept while the records, the language and the day stay
// the same, so a change of filter only tests and orders.
class IncomesModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString totalText READ totalText NOTIFY contentChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY contentChanged)
    Q_PROPERTY(int recordCount READ recordCount NOTIFY contentChanged)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY contentChanged)
    Q_PROPERTY(QString totalColor READ totalColor CONSTANT)

public:
    enum Role {
        KindRole = FirstRecordRole,
        TitleRole,     // month title, or amount + toman
        SubtitleRole,  // the income's method, project and note
        DateRole,      // short date
        ColorRole,     // the income's colour
        GlyphRole,     // "arrow_down_left", "arrow_in" or "arrow_out"
        NegativeRole,
        TransferRole,
        CountRole,     // a month's number of incomes
        SumRole,       // a month's sum, with toman
        FirstRole,     // the first header of the list
    };
    Q_ENUM(Role)

    explicit IncomesModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit IncomesModel(Repositories& repos, QObject* parent = nullptr);

    QString totalText() const;
    QString countText() const;
    int recordCount() const { return int(listed_.size()); }
    bool filterActive() const;
    QString totalColor() const { return QStringLiteral("#1db954"); }
    qint64 total() const { return total_; }
    // The listed incomes, in their order.
    const std::vector<PaymentRecord>& listed() const { return listed_; }

    // "pdf" or "csv": the listed incomes, offered in the save dialog; the outcome is a toast.
    Q_INVOKABLE void exportAs(QQuickItem* context, const QString& format);
    FinanceExportContents exportContents() const;

signals:
    // "saved", "cancelled" or "failed", once per PDF export.
    void pdfExportFinished(const QString& outcome);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    Repositories& repos_;
    struct Cached {
        QString haystack;
        QVariantList values;
        int yearMonth = 0;  // Jalali year * 100 + month
    };
    void rebuildCache() const;

    mutable std::vector<PaymentRecord> listed_;
    mutable qint64 total_ = 0;
    mutable bool active_ = false;

    struct Cache {
        RecordListPtr<PaymentRecord> payments;
        RecordListPtr<Invoice> invoices;
        RecordListPtr<Project> projects;
        RecordListPtr<Client> clients;
        QString language;
        QDate today;
        std::vector<const PaymentRecord*> ordered;  // newest first
        QHash<const PaymentRecord*, Cached> rows;
    };
    mutable Cache cache_;
};

// The expenses tab: one flat list, newest first.
class ExpensesModel : public RecordListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString totalText READ totalText NOTIFY contentChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY contentChanged)
    Q_PROPERTY(int recordCount READ recordCount NOTIFY contentChanged)
    Q_PROPERTY(bool filterActive READ filterActive NOTIFY contentChanged)
    Q_PROPERTY(QString totalColor READ totalColor CONSTANT)

public:
    enum Role {
        TitleRole = FirstRecordRole,  // amount + toman
        SubtitleRole,                 // category, project and note
        DateRole,
        ColorRole,  // the category's colour
    };
    Q_ENUM(Role)

    explicit ExpensesModel(QObject* parent = nullptr);  // over the running context's repositories
    explicit ExpensesModel(Repositories& repos, QObject* parent = nullptr);

    QString totalText() const;
    QString countText() const;
    int recordCount() const { return int(listed_.size()); }
    bool filterActive() const;
    QString totalColor() const { return QStringLiteral("#c2410c"); }
    qint64 total() const { return total_; }
    const std::vector<Expense>& listed() const { return listed_; }

    Q_INVOKABLE void exportAs(QQuickItem* context, const QString& format);
    FinanceExportContents exportContents() const;

signals:
    void pdfExportFinished(const QString& outcome);

protected:
    QHash<int, QByteArray> recordRoles() const override;
    std::vector<Row> collect(int& total) const override;

private:
    Repositories& repos_;
    struct Cached {
        QString haystack;
        QVariantList values;
    };
    void rebuildCache() const;

    mutable std::vector<Expense> listed_;
    mutable qint64 total_ = 0;
    mutable bool active_ = false;

    struct Cache {
        RecordListPtr<Expense> expenses;
        RecordListPtr<Project> projects;
        RecordListPtr<Client> clients;
        QString language;
        QDate today;
        std::vector<const Expense*> ordered;
        QHash<const Expense*, Cached> rows;
    };
    mutable Cache cache_;
};

namespace FinanceLists {
// Newest first; equal dates keep the repository order.
std::vector<const PaymentRecord*> newestFirst(const RecordList<PaymentRecord>& payments);
std::vector<const Expense*> newestFirst(const RecordList<Expense>& expenses);
// "Khordad 1404": the Jalali month and year, Persian digits in fa.
QString monthTitle(int jalaliYear, int month);
// Runs a PDF export of finished contents: the save dialog, the toast on failure.
QCoro::Task<QString> exportPdf(QQuickItem* context, FinanceExportContents contents,
                               QString logPrefix);
}  // namespace FinanceLists
