/*
 * Holds the filter for finance records and decides which invoices, payments and expenses pass it.
 * FinanceFilterController turns each input into a changed copy of the filter and hands it to
 * set(), which signals only a real change. FinanceScope takes one filter, the record lists and one
 * day, works out the range, the query and the start of today once, and then answers for record
 * after record: first the facets (date, status, project, client), then the text query. A changed
 * filter or a new day needs a new scope.
 */
#include "finance/finance_filter.h"

#include "finance/finance_rules.h"
#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

namespace {

QVariant noneOr(const std::optional<QString>& v) {
    // QML sees a variant holding nullptr as null, where a default QVariant would arrive as
    // undefined. uuidOf() reads it back as no choice.
    return v ? QVariant(*v) : QVariant::fromValue(nullptr);
}

QVariant dateOr(const std::optional<QDate>& d) {
    return d ? QVariant(*d) : QVariant::fromValue(nullptr);
}

std::optional<QString> uuidOf(const QVariant& v) {
    // Null, invalid and empty all mean no choice, so an empty uuid does not enter the filter this
    // way.
    if (v.isNull() || !v.isValid()) return std::nullopt;
    const QString s = v.toString();
    if (s.isEmpty()) return std::nullopt;
    return s;
}

QDate today() {
    return Clock::now().toLocalTime().date();
}

}  // namespace

namespace Finance {

QString periodKey(FinancePeriod p) {
    switch (p) {
        case FinancePeriod::all:
            return QStringLiteral("finance.filter_all_time");
        case FinancePeriod::thisMonth:
            return QStringLiteral("reports.this_month");
        case FinancePeriod::thisYear:
            return QStringLiteral("reports.this_year");
        case FinancePeriod::custom:
            return QStringLiteral("reports.custom");
    }
    return {};
}

QString statusName(InvoiceStatus s) {
    // The enum's value is the index into kInvoiceStatusNames, here and in statusFromName(), so the
    // table must follow the enum's order.
    return QString::fromLatin1(kInvoiceStatusNames[std::size_t(s)]);
}

std::optional<InvoiceStatus> statusFromName(const QString& name) {
    for (std::size_t i = 0; i < kInvoiceStatusNames.size(); ++i)
        if (name == QLatin1String(kInvoiceStatusNames[i])) return InvoiceStatus(i);
    return std::nullopt;
}

}  // namespace Finance

// ---------------------------------------------------------------------------------------------

FinanceFilter FinanceFilter::copyWith(const Changes& c) const {
    // A field left out of Changes stays as it is. For the optional fields the outer optional says
    // whether to change and the inner one to what, so an engaged field holding no value clears the
    // choice.
    FinanceFilter f = *this;
    if (c.period) f.period = *c.period;
    if (c.customStart) f.customStart = *c.customStart;
    if (c.customEnd) f.customEnd = *c.customEnd;
    if (c.projectUuid) f.projectUuid = *c.projectUuid;
    if (c.clientUuid) f.clientUuid = *c.clientUuid;
    if (c.statuses) f.statuses = *c.statuses;
    if (c.query) f.query = *c.query;
    return f;
}

int FinanceFilter::activeCount() const {
    // Each facet counts once: a month, a client and three statuses make 3. The query is left out
    // here and joins in isActive(), where blanks alone do not count.
    return int(period != FinancePeriod::all) + int(projectUuid.has_value()) +
           int(clientUuid.has_value()) + int(!statuses.isEmpty());
}

bool FinanceFilter::isActive() const {
    return activeCount() > 0 || !query.trimmed().isEmpty();
}

std::optional<DateRange> FinanceFilter::range(const QDate& day) const {
    switch (period) {
        case FinancePeriod::all:
            return std::nullopt;
        case FinancePeriod::thisMonth:
            return DateRanges::jalaliMonthOf(day);
        case FinancePeriod::thisYear:
            return DateRanges::jalaliYearOf(day);
        case FinancePeriod::custom: {
            // One day given stands for both ends, so a single pick covers just that day; with
            // neither given there is no date limit.
            if (!customStart && !customEnd) return std::nullopt;
            const QDate first = customStart ? *customStart : *customEnd;
            const QDate last = customEnd ? *customEnd : *customStart;
            // The end is 24 hours after the last day starts: 3 to 5 March runs from 3 March 00:00
            // to 6 March 00:00. describe() takes the same 24 hours off to name the last day.
            return DateRange{first.startOfDay(Qt::LocalTime),
                             last.startOfDay(Qt::LocalTime).addSecs(24 * 3600)};
        }
    }
    return std::nullopt;
}

std::optional<DateRange> FinanceFilter::range() const {
    return range(today());
}

// ---------------------------------------------------------------------------------------------

void FinanceFilterController::set(const FinanceFilter& value) {
    // Every accepted input ends here, so choosing the same value again emits nothing. The value is
    // stored before the signal, so a slot that reads the filter sees the new one.
    if (value == value_) return;
    value_ = value;
    emit changed();
}

QVariant FinanceFilterController::customStartVariant() const {
    return dateOr(value_.customStart);
}

QVariant FinanceFilterController::customEndVariant() const {
    return dateOr(value_.customEnd);
}

QVariant FinanceFilterController::projectVariant() const {
    return noneOr(value_.projectUuid);
}

QVariant FinanceFilterController::clientVariant() const {
    return noneOr(value_.clientUuid);
}

QStringList FinanceFilterController::statusNames() const {
    QStringList out;
    for (InvoiceStatus s : value_.statuses) out << Finance::statusName(s);
    return out;
}

void FinanceFilterController::setPeriod(FinancePeriod period) {
    set(value_.copyWith({.period = period}));
}

void FinanceFilterController::setPeriod(int period) {
    // Numbers outside the enum are ignored; custom must stay the last enumerator for this bound to
    // hold.
    if (period < 0 || period > int(FinancePeriod::custom)) return;
    setPeriod(FinancePeriod(period));
}

void FinanceFilterController::setCustomStart(const QDate& day) {
    // Picking a day also switches the period to custom; an invalid date changes neither.
    if (!day.isValid()) return;
    set(value_.copyWith({.period = FinancePeriod::custom, .customStart = std::optional(day)}));
}

void FinanceFilterController::setCustomEnd(const QDate& day) {
    if (!day.isValid()) return;
    set(value_.copyWith({.period = FinancePeriod::custom, .customEnd = std::optional(day)}));
}

void FinanceFilterController::setProjectUuid(const std::optional<QString>& uuid) {
    set(value_.copyWith({.projectUuid = uuid}));
}

void FinanceFilterController::setProject(const QVariant& uuid) {
    setProjectUuid(uuidOf(uuid));
}

void FinanceFilterController::setClientUuid(const std::optional<QString>& uuid,
                                            const RecordList<Project>& projects) {
    FinanceFilter::Changes c{.clientUuid = uuid};
    // A chosen project that belongs to another client, or to none, is dropped in the same set(),
    // so listeners get one signal. A project that is not in the list stays chosen, and clearing
    // the client keeps the project.
    if (uuid && value_.projectUuid) {
        const Project* p = findByUuid(projects, value_.projectUuid);
        if (p && p->clientUuid != uuid) c.projectUuid = std::optional<QString>();
    }
    set(value_.copyWith(c));
}

void FinanceFilterController::setClient(const QVariant& uuid) {
    setClientUuid(uuidOf(uuid), *projectsRepoProvider().items());
}

void FinanceFilterController::toggleStatus(InvoiceStatus status) {
    QList<InvoiceStatus> next = value_.statuses;
    // removeOne() reports whether the status was there: present, it goes; absent, it is appended.
    // An empty list means no status filter, so removing the last one lets every status pass.
    if (!next.removeOne(status)) next << status;
    set(value_.copyWith({.statuses = next}));
}

void FinanceFilterController::toggleStatus(const QString& statusName) {
    if (const auto s = Finance::statusFromName(statusName)) toggleStatus(*s);
}

void FinanceFilterController::setQuery(const QString& query) {
    set(value_.copyWith({.query = query}));
}

// Keeps the search text; reset() drops it too.
void FinanceFilterController::clear() {
    set(FinanceFilter{.query = value_.query});
}

void FinanceFilterController::reset() {
    set(FinanceFilter{});
}

// ---------------------------------------------------------------------------------------------

FinanceScope::FinanceScope(FinanceFilter filter, RecordListPtr<Project> projects,
                           RecordListPtr<Invoice> invoices, RecordListPtr<Client> clients,
                           const QDate& today)
    : filter_(std::move(filter)),
      projects_(std::move(projects)),
      invoices_(std::move(invoices)),
      clients_(std::move(clients)),
      range_(filter_.range(today)),
      query_(filter_.query),
      startOfToday_(today.startOfDay(Qt::LocalTime)) {}

FinanceScope FinanceScope::watch(const FinanceFilter& filter) {
    // The day is read once, so the range and the overdue test agree even when midnight passes
    // while the scope is in use. The constructor builds range_ and query_ from the member filter_,
    // as its parameter is already moved from, so filter_ must be declared before both.
    return FinanceScope(filter, projectsRepoProvider().items(), invoicesRepoProvider().items(),
                        clientsRepoProvider().items(), today());
}

bool FinanceScope::inRange(const QDateTime& d) const {
    return !range_ || range_->contains(d);
}

// Invoice::isOverdue against the scope's day, worked out once rather than per record.
InvoiceStatus FinanceScope::effectiveStatus(const Invoice& invoice) const {
    const InvoiceStatus s = invoice.status;
    const bool open = s != InvoiceStatus::paid && s != InvoiceStatus::voided && s != InvoiceStatus::draft;
    // An invoice due at any time today is not yet overdue: with a due date of 10 May 09:00, a
    // scope made on 10 May gives the stored status and one made on 11 May gives overdue.
    return open && invoice.dueDate && *invoice.dueDate < startOfToday_ ? InvoiceStatus::overdue : s;
}

std::optional<QString> FinanceScope::projectClient(const std::optional<QString>& projectUuid) const {
    const Project* p = findByUuid(*projects_, projectUuid);
    return p ? p->clientUuid : std::nullopt;
}

std::optional<QString> FinanceScope::invoiceClient(const Invoice& invoice) const {
    return invoice.clientUuid ? invoice.clientUuid : projectClient(invoice.projectUuid);
}

std::optional<QString> FinanceScope::incomeProject(const PaymentRecord& payment) const {
    if (payment.projectUuid) return payment.projectUuid;
    const Invoice* invoice = findByUuid(*invoices_, payment.invoiceUuid);
    return invoice ? invoice->projectUuid : std::nullopt;
}

std::optional<QString> FinanceScope::incomeClient(const PaymentRecord& payment) const {
    if (payment.clientUuid) return payment.clientUuid;
    const Invoice* invoice = findByUuid(*invoices_, payment.invoiceUuid);
    if (invoice && invoice->clientUuid) return invoice->clientUuid;
    // Last resort, after the payment's own client and its invoice's; incomeProject() in turn puts
    // the payment's project before the invoice's.
    return projectClient(incomeProject(payment));
}

QString FinanceScope::projectTitle(const std::optional<QString>& uuid) const {
    const Project* p = findByUuid(*projects_, uuid);
    return p ? p->title : QString();
}

QString FinanceScope::clientName(const std::optional<QString>& uuid) const {
    const Client* c = findByUuid(*clients_, uuid);
    return c ? c->name : QString();
}

bool FinanceScope::matchesInvoiceFacets(const Invoice& invoice) const {
    if (!inRange(invoice.issueDate)) return false;
    // An open invoice past its due date answers to both its stored status and overdue, so either
    // choice finds it.
    if (!filter_.statuses.isEmpty() && !filter_.statuses.contains(effectiveStatus(invoice)) &&
        !filter_.statuses.contains(invoice.status))
        return false;
    if (filter_.projectUuid && invoice.projectUuid != filter_.projectUuid) return false;
    if (filter_.clientUuid && invoiceClient(invoice) != filter_.clientUuid) return false;
    return true;
}

bool FinanceScope::matchesIncomeFacets(const PaymentRecord& payment) const {
    if (!inRange(payment.date)) return false;
    // Payments are judged by their invoice's effective status, so with any status chosen, those
    // without a known invoice drop out.
    if (!filter_.statuses.isEmpty()) {
        const Invoice* invoice = findByUuid(*invoices_, payment.invoiceUuid);
        if (!invoice || !filter_.statuses.contains(effectiveStatus(*invoice))) return false;
    }
    if (filter_.projectUuid && incomeProject(payment) != filter_.projectUuid) return false;
    if (filter_.clientUuid && incomeClient(payment) != filter_.clientUuid) return false;
    return true;
}

// The status choice does not apply to expenses: they pass whatever is chosen.
bool FinanceScope::matchesExpenseFacets(const Expense& expense) const {
    if (!inRange(expense.date)) return false;
    if (filter_.projectUuid && expense.projectUuid != filter_.projectUuid) return false;
    if (filter_.clientUuid) {
        // An expense without a project belongs to no client.
        if (!expense.projectUuid) return false;
        if (projectClient(expense.projectUuid) != filter_.clientUuid) return false;
    }
    return true;
}

QStringList FinanceScope::invoiceSearchFields(const Invoice& invoice) const {
    // The label is that of the effective status, so a search for the overdue label can find a late
    // invoice whatever open status is stored. The total goes in as plain ungrouped digits, 1500000
    // for example.
    QStringList fields{invoice.number, invoice.notes,
                       Finance::invoiceStatusLabel(effectiveStatus(invoice)),
                       clientName(invoiceClient(invoice)), projectTitle(invoice.projectUuid),
                       QString::number(invoice.total())};
    for (const InvoiceItem& item : invoice.items) fields << item.title;
    return fields;
}

QStringList FinanceScope::incomeSearchFields(const PaymentRecord& payment) const {
    // Project and client below come through the same fallbacks as the facets, so a payment that
    // names only its invoice still carries that invoice's project title.
    const Invoice* invoice = findByUuid(*invoices_, payment.invoiceUuid);
    return {payment.note,
            tr_(Finance::paymentMethodKey(payment)),
            QString::number(payment.amount),
            projectTitle(incomeProject(payment)),
            clientName(incomeClient(payment)),
            invoice ? invoice->number : QString()};
}

QStringList FinanceScope::expenseSearchFields(const Expense& expense) const {
    return {expense.note, Finance::expenseCategoryLabel(expense.category),
            QString::number(expense.amount), projectTitle(expense.projectUuid)};
}

bool FinanceScope::matchesInvoice(const Invoice& invoice) const {
    // Facets first: the search fields, with their lookups, are built only for a record that passed
    // them, and only when there is a query.
    return matchesInvoiceFacets(invoice) &&
           (query_.isEmpty() || query_.matches(invoiceSearchFields(invoice)));
}

bool FinanceScope::matchesIncome(const PaymentRecord& payment) const {
    return matchesIncomeFacets(payment) &&
           (query_.isEmpty() || query_.matches(incomeSearchFields(payment)));
}

bool FinanceScope::matchesExpense(const Expense& expense) const {
    return matchesExpenseFacets(expense) &&
           (query_.isEmpty() || query_.matches(expenseSearchFields(expense)));
}

bool FinanceScope::matchesInvoice(const Invoice& invoice, const QString& haystack) const {
    // For a caller that already holds the record's search text. Only the facets are read from the
    // record, so the haystack has to be renewed when the record or a name in it changes.
    return matchesInvoiceFacets(invoice) && query_.matchesHaystack(haystack);
}

bool FinanceScope::matchesIncome(const PaymentRecord& payment, const QString& haystack) const {
    return matchesIncomeFacets(payment) && query_.matchesHaystack(haystack);
}

bool FinanceScope::matchesExpense(const Expense& expense, const QString& haystack) const {
    return matchesExpenseFacets(expense) && query_.matchesHaystack(haystack);
}

QString FinanceScope::describe() const {
    QStringList parts;
    const QString q = filter_.query.trimmed();
    if (!q.isEmpty()) parts << tr_(QStringLiteral("common.search")) + QStringLiteral(": ") + q;
    // A custom period prints both ends: Formats::kNone twice when no day is set, the same date
    // twice when only one is.
    if (filter_.period == FinancePeriod::custom) {
        QString from = Formats::kNone;
        QString to = Formats::kNone;
        if (range_) {
            from = Formats::date(range_->start);
            to = Formats::date(range_->end.addSecs(-24 * 3600));
        }
        parts << from + QStringLiteral(" — ") + to;
    } else {
        parts << tr_(Finance::periodKey(filter_.period));
    }
    if (!filter_.statuses.isEmpty()) {
        QStringList labels;
        for (InvoiceStatus s : filter_.statuses) labels << Finance::invoiceStatusLabel(s);
        // Persian text takes its own comma between the labels.
        const QString sep = Formats::isFa() ? QStringLiteral("، ") : QStringLiteral(", ");
        parts << tr_(QStringLiteral("projects.status")) + QStringLiteral(": ") + labels.join(sep);
    }
    // A selected client or project that no longer exists says nothing rather than a wrong name.
    if (!filter_.clientUuid)
        parts << tr_(QStringLiteral("reports.all_clients"));
    else if (const Client* c = findByUuid(*clients_, filter_.clientUuid))
        parts << tr_(QStringLiteral("reports.client")) + QStringLiteral(": ") + c->name;
    if (!filter_.projectUuid)
        parts << tr_(QStringLiteral("reports.all_projects"));
    else if (const Project* p = findByUuid(*projects_, filter_.projectUuid))
        parts << tr_(QStringLiteral("reports.project")) + QStringLiteral(": ") + p->title;
    return parts.join(Formats::wideDot());
}
