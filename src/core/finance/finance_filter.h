#pragma once

#include "models/client.h"
#include "models/expense.h"
#include "models/invoice.h"
#include "models/payment_record.h"
#include "models/project.h"
#include "repos/record_list.h"
#include "utils/date_ranges.h"
#include "utils/search.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <optional>

enum class FinancePeriod { all, thisMonth, thisYear, custom };

// The one filter of the invoices, incomes and expenses tabs: period, invoice statuses, client,
// project and search text. An immutable value; the controller below holds the current one.
struct FinanceFilter {
    FinancePeriod period = FinancePeriod::all;
    std::optional<QDate> customStart{};
    std::optional<QDate> customEnd{};  // inclusive
    std::optional<QString> projectUuid{};
    std::optional<QString> clientUuid{};
    QList<InvoiceStatus> statuses{};  // in the order they were chosen; empty means any
    QString query{};

    // Each optional field is replaced only when its producer is given, so it can also become none.
    template <typename T>
    using Producer = std::optional<std::optional<T>>;
    struct Changes {
        std::optional<FinancePeriod> period{};
        Producer<QDate> customStart{};
        Producer<QDate> customEnd{};
        Producer<QString> projectUuid{};
        Producer<QString> clientUuid{};
        std::optional<QList<InvoiceStatus>> statuses{};
        std::optional<QString> query{};
    };
    FinanceFilter copyWith(const Changes& c) const;

    // Period, project, client and statuses count one each; the search text does not.
    int activeCount() const;
    bool isActive() const;
    // Half-open; none for all time (and for a custom period without dates).
    std::optional<DateRange> range(const QDate& today) const;
    std::optional<DateRange> range() const;

    bool operator==(const FinanceFilter&) const = default;
};

// The process-wide holder of the finance filter; it starts empty with every run of the program
// and is never stored.
class FinanceFilterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int period READ periodIndex NOTIFY changed)
    Q_PROPERTY(QVariant customStart READ customStartVariant NOTIFY changed)  // date or null
    Q_PROPERTY(QVariant customEnd READ customEndVariant NOTIFY changed)
    Q_PROPERTY(QVariant projectUuid READ projectVariant NOTIFY changed)  // uuid or null
    Q_PROPERTY(QVariant clientUuid READ clientVariant NOTIFY changed)
    Q_PROPERTY(QStringList statuses READ statusNames NOTIFY changed)  // status names
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(int activeCount READ activeCount NOTIFY changed)
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)

public:
    using QObject::QObject;

    const FinanceFilter& value() const { return value_; }
    void set(const FinanceFilter& value);

    int periodIndex() const { return int(value_.period); }
    QVariant customStartVariant() const;
    QVariant customEndVariant() const;
    QVariant projectVariant() const;
    QVariant clientVariant() const;
    QStringList statusNames() const;
    QString query() const { return value_.query; }
    int activeCount() const { return value_.activeCount(); }
    bool isActive() const { return value_.isActive(); }

    void setPeriod(FinancePeriod period);
    Q_INVOKABLE void setPeriod(int period);
    // Each also makes the period custom.
    Q_INVOKABLE void setCustomStart(const QDate& day);
    Q_INVOKABLE void setCustomEnd(const QDate& day);
    void setProjectUuid(const std::optional<QString>& uuid);
    Q_INVOKABLE void setProject(const QVariant& uuid);  // null or "" for all
    // A selected project of another client goes with the change of client.
    void setClientUuid(const std::optional<QString>& uuid, const RecordList<Project>& projects);
    Q_INVOKABLE void setClient(const QVariant& uuid);  // against the projects repository
    void toggleStatus(InvoiceStatus status);
    Q_INVOKABLE void toggleStatus(const QString& statusName);
    Q_INVOKABLE void setQuery(const QString& query);
    // Everything but the search text.
    Q_INVOKABLE void clear();
    // Everything, the search text too: the next account starts from nothing.
    void reset();

signals:
    void changed();

private:
    FinanceFilter value_;
};

// The filter applied to records for one build of a tab: its range, its search query, and the
// project, invoice and client lists the tests look through.
class FinanceScope {
public:
    FinanceScope(FinanceFilter filter, RecordListPtr<Project> projects,
                 RecordListPtr<Invoice> invoices, RecordListPtr<Client> clients,
                 const QDate& today);
    // The current filter over the current repositories.
    static FinanceScope watch(const FinanceFilter& filter);

    const FinanceFilter& filter() const { return filter_; }
    const std::optional<DateRange>& range() const { return range_; }
    const SearchQuery& query() const { return query_; }
    const RecordList<Project>& projects() const { return *projects_; }
    const RecordList<Invoice>& invoices() const { return *invoices_; }
    const RecordList<Client>& clients() const { return *clients_; }

    bool matchesInvoice(const Invoice& invoice) const;
    bool matchesIncome(const PaymentRecord& payment) const;
    bool matchesExpense(const Expense& expense) const;
    // The same, with the record's search texts already joined (SearchQuery::haystack of the
    // …SearchFields below), so a list can keep them between keystrokes.
    bool matchesInvoice(const Invoice& invoice, const QString& haystack) const;
    bool matchesIncome(const PaymentRecord& payment, const QString& haystack) const;
    bool matchesExpense(const Expense& expense, const QString& haystack) const;

    QStringList invoiceSearchFields(const Invoice& invoice) const;
    QStringList incomeSearchFields(const PaymentRecord& payment) const;
    QStringList expenseSearchFields(const Expense& expense) const;

    InvoiceStatus effectiveStatus(const Invoice& invoice) const;
    std::optional<QString> incomeProject(const PaymentRecord& payment) const;
    std::optional<QString> incomeClient(const PaymentRecord& payment) const;
    // The client of a project; none without a project or when it names none.
    std::optional<QString> projectClient(const std::optional<QString>& projectUuid) const;
    // The invoice's client, or its project's client when it has none.
    std::optional<QString> invoiceClient(const Invoice& invoice) const;

    QString projectTitle(const std::optional<QString>& uuid) const;  // "" when none
    QString clientName(const std::optional<QString>& uuid) const;    // "" when none

    // One line for export headers: search, period, statuses, client, project.
    QString describe() const;

private:
    bool inRange(const QDateTime& d) const;
    bool matchesInvoiceFacets(const Invoice& invoice) const;
    bool matchesIncomeFacets(const PaymentRecord& payment) const;
    bool matchesExpenseFacets(const Expense& expense) const;

    FinanceFilter filter_;
    RecordListPtr<Project> projects_;
    RecordListPtr<Invoice> invoices_;
    RecordListPtr<Client> clients_;
    std::optional<DateRange> range_;
    SearchQuery query_;
    QDateTime startOfToday_;
};

namespace Finance {
QString periodKey(FinancePeriod p);
QString statusName(InvoiceStatus s);
std::optional<InvoiceStatus> statusFromName(const QString& name);
}  // namespace Finance
