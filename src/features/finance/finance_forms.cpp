/*
 * Holds the editable state behind the income and expense forms and moves it to and from the
 * repositories. load() fills the fields from the record or with defaults and rebuilds the options;
 * the setters change one field each and emit fieldsChanged() only on a real change. validate()
 * returns an error key, or an empty string when the form may be saved. write() copies the fields
 * onto a record and returns its uuid; for incomes it also settles the invoices involved.
 */
#include "finance_forms.h"

#include "app_context.h"
#include "finance/finance_rules.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <cmath>

namespace {

QVariantMap option(const QVariant& value, const QString& label, const QString& subtitle = {}) {
    return {{QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("subtitle"), subtitle}};
}

QVariant noneOr(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant::fromValue(nullptr);
}

// QML may hand over undefined, null or an empty string for "nothing chosen"; all three become
// nullopt, so the setters compare like with like.
std::optional<QString> uuidOf(const QVariant& v) {
    if (v.isNull() || !v.isValid() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

std::optional<QString> nonEmpty(const QString& s) {
    return s.isEmpty() ? std::nullopt : std::optional<QString>(s);
}

// Starts with the "no project" choice, whose value is null. The client's name is the subtitle,
// empty when the project has no client that can be found.
QVariantList projectOptionsList(const Repositories& repos) {
    QVariantList out{option(QVariant::fromValue(nullptr), tr_(QStringLiteral("tasks.no_project")))};
    const auto clients = repos.clients().items();
    for (const Project& p : *repos.projects().items()) {
        const Client* c = findByUuid(*clients, p.clientUuid);
        out << option(p.uuid, p.title, c ? c->name : QString());
    }
    return out;
}

// The position found is used as the enum value, so the name tables must follow the enum order. An
// unknown name gives -1, which callers have to check before casting.
template <std::size_t N>
int indexOfName(const std::array<const char*, N>& names, const QString& name) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i])) return int(i);
    return -1;
}

}  // namespace

IncomeForm::IncomeForm(QObject* parent) : IncomeForm(app().repos(), parent) {}

IncomeForm::IncomeForm(Repositories& repos, QObject* parent)
    : RecordForm(parent), repos_(repos) {
    // Runs here because load() reads repos_, which is set by now.
    reload();
}

bool IncomeForm::load() {
    // A uuid that finds no record falls back to the defaults of a new income, and load() then
    // returns false.
    const auto existing = uuid().isEmpty() ? nullptr : repos_.paymentRecords().byUuid(uuid());
    amount_ = existing ? existing->amount : 0;
    date_ = existing ? existing->date : Clock::now();
    method_ = existing ? int(existing->method) : int(PayMethod::card);
    note_ = existing ? existing->note : QString();
    // Presets are used only when there is no record, so they can't override the links of a saved
    // income.
    project_ = existing ? existing->projectUuid : nonEmpty(presetProject_);
    invoice_ = existing ? existing->invoiceUuid : nonEmpty(presetInvoice_);
    // A choice that names nothing any more is not offered as chosen.
    if (!repos_.projects().byUuid(project_)) project_.reset();
    // Covers stored links and presets alike: a deleted invoice is shown as none, and saving the
    // form then stores it as none.
    if (!repos_.invoices().byUuid(invoice_)) invoice_.reset();

    projectOptions_ = projectOptionsList(repos_);
    invoiceOptions_ = {option(QVariant::fromValue(nullptr), tr_(QStringLiteral("finance.no_invoice")))};
    const auto clients = repos_.clients().items();
    for (const Invoice& i : *repos_.invoices().items()) {
        const Client* c = findByUuid(*clients, i.clientUuid);
        // When the client record can't be found, the name kept on the invoice itself is used
        // instead.
        invoiceOptions_ << option(i.uuid, i.number, c ? c->name : i.clientName);
    }
    emit fieldsChanged();
    return bool(existing);
}

void IncomeForm::setPresetInvoiceUuid(const QString& uuid) {
    if (uuid == presetInvoice_) return;
    presetInvoice_ = uuid;
    // An income being edited ignores presets, so only a new one is reloaded. Loading starts from
    // the defaults again, so a preset should be set before the user fills in fields.
    if (isNew()) reload();
}

void IncomeForm::setPresetProjectUuid(const QString& uuid) {
    if (uuid == presetProject_) return;
    presetProject_ = uuid;
    if (isNew()) reload();
}

void IncomeForm::setAmount(qint64 amount) {
    if (amount == amount_) return;
    amount_ = amount;
    emit fieldsChanged();
}

void IncomeForm::setDate(const QDateTime& date) {
    // An invalid date is ignored and the previous one kept, so write() doesn't store an invalid
    // date picked in the form.
    if (!date.isValid() || date == date_) return;
    date_ = date;
    emit fieldsChanged();
}

QString IncomeForm::dateText() const {
    return Formats::shortDate(date_);
}

QString IncomeForm::method() const {
    // method_ is a valid index here: load() takes it from the enum and setMethod() turns away
    // unknown names.
    return QString::fromLatin1(kPayMethodNames[std::size_t(method_)]);
}

void IncomeForm::setMethod(const QString& name) {
    const int i = indexOfName(kPayMethodNames, name);
    if (i < 0 || i == method_) return;
    method_ = i;
    emit fieldsChanged();
}

QStringList IncomeForm::methods() const {
    QStringList out;
    for (const char* n : kPayMethodNames) out << QString::fromLatin1(n);
    return out;
}

QString IncomeForm::methodLabel(const QString& name) const {
    const int i = indexOfName(kPayMethodNames, name);
    return i < 0 ? QString() : Finance::payMethodLabel(PayMethod(i));
}

QVariant IncomeForm::projectUuid() const {
    return noneOr(project_);
}

void IncomeForm::setProjectUuid(const QVariant& uuid) {
    const auto v = uuidOf(uuid);
    if (v == project_) return;
    project_ = v;
    emit fieldsChanged();
}

QVariant IncomeForm::invoiceUuid() const {
    return noneOr(invoice_);
}

void IncomeForm::setInvoiceUuid(const QVariant& uuid) {
    const auto v = uuidOf(uuid);
    if (v == invoice_) return;
    invoice_ = v;
    emit fieldsChanged();
}

void IncomeForm::setNote(const QString& note) {
    if (note == note_) return;
    note_ = note;
    emit fieldsChanged();
}

// Zero and negative amounts fail, so a new form, which starts at 0, can't pass until an amount is
// entered. The result is a translation key, not a finished text.
QString IncomeForm::validate() const {
    return amount_ > 0 ? QString() : QStringLiteral("validation.amount_invalid");
}

QString IncomeForm::write() {
    auto& payments = repos_.paymentRecords();
    auto& invoices = repos_.invoices();
    const auto existing = isNew() ? nullptr : payments.byUuid(uuid());
    // An edit starts from a copy of the stored record, so fields this form doesn't show survive
    // the save. If the record can't be found, a new one with a new uuid is written.
    PaymentRecord r = existing ? *existing : PaymentRecord(newUuid());
    r.amount = amount_;
    r.date = date_;
    r.method = PayMethod(method_);
    r.invoiceUuid = invoice_;
    r.projectUuid = project_;
    r.note = note_.trimmed();
    payments.save(r);
    // Moving an income between invoices settles both.
    QStringList settle;
    if (invoice_) settle << *invoice_;
    // If the record named invoice A and the form names B, the list is B, A; if both name A, it is
    // settled once. An income taken off A still settles A.
    if (existing && existing->invoiceUuid && !settle.contains(*existing->invoiceUuid))
        settle << *existing->invoiceUuid;
    // Runs after save(), so settling works with the new amount and link.
    for (const QString& id : settle) Finance::resettle(payments, invoices, id);
    return r.uuid;
}

// ---------------------------------------------------------------------------------------------

ExpenseForm::ExpenseForm(QObject* parent) : ExpenseForm(app().repos(), parent) {}

ExpenseForm::ExpenseForm(Repositories& repos, QObject* parent)
    : RecordForm(parent), repos_(repos) {
    reload();
}

// Same pattern as IncomeForm::load(), without invoices or presets; a new expense starts in the
// category `other`.
bool ExpenseForm::load() {
    const auto existing = uuid().isEmpty() ? nullptr : repos_.expenses().byUuid(uuid());
    amount_ = existing ? existing->amount : 0;
    date_ = existing ? existing->date : Clock::now();
    category_ = existing ? int(existing->category) : int(ExpenseCategory::other);
    note_ = existing ? existing->note : QString();
    project_ = existing ? existing->projectUuid : std::nullopt;
    if (!repos_.projects().byUuid(project_)) project_.reset();
    projectOptions_ = projectOptionsList(repos_);
    emit fieldsChanged();
    return bool(existing);
}

void ExpenseForm::setAmount(qint64 amount) {
    if (amount == amount_) return;
    amount_ = amount;
    emit fieldsChanged();
}

void ExpenseForm::setDate(const QDateTime& date) {
    if (!date.isValid() || date == date_) return;
    date_ = date;
    emit fieldsChanged();
}

QString ExpenseForm::dateText() const {
    return Formats::shortDate(date_);
}

QString ExpenseForm::category() const {
    return QString::fromLatin1(kExpenseCategoryNames[std::size_t(category_)]);
}

// An unknown name leaves the category as it was, which keeps category_ a valid index for
// category().
void ExpenseForm::setCategory(const QString& name) {
    const int i = indexOfName(kExpenseCategoryNames, name);
    if (i < 0 || i == category_) return;
    category_ = i;
    emit fieldsChanged();
}

QStringList ExpenseForm::categories() const {
    QStringList out;
    for (const char* n : kExpenseCategoryNames) out << QString::fromLatin1(n);
    return out;
}

QString ExpenseForm::categoryLabel(const QString& name) const {
    const int i = indexOfName(kExpenseCategoryNames, name);
    return i < 0 ? QString() : Finance::expenseCategoryLabel(ExpenseCategory(i));
}

QVariant ExpenseForm::projectUuid() const {
    return noneOr(project_);
}

// Null, undefined and an empty string all mean no project, so switching between them emits
// nothing.
void ExpenseForm::setProjectUuid(const QVariant& uuid) {
    const auto v = uuidOf(uuid);
    if (v == project_) return;
    project_ = v;
    emit fieldsChanged();
}

void ExpenseForm::setNote(const QString& note) {
    if (note == note_) return;
    note_ = note;
    emit fieldsChanged();
}

QString ExpenseForm::validate() const {
    return amount_ > 0 ? QString() : QStringLiteral("validation.amount_invalid");
}

// Copies an existing record before changing it, as IncomeForm::write() does. An expense has no
// invoice link here, so the save is the last step and nothing is settled.
QString ExpenseForm::write() {
    auto& expenses = repos_.expenses();
    const auto existing = isNew() ? nullptr : expenses.byUuid(uuid());
    Expense e = existing ? *existing : Expense(newUuid());
    e.amount = amount_;
    e.date = date_;
    e.category = ExpenseCategory(category_);
    e.projectUuid = project_;
    e.note = note_.trimmed();
    expenses.save(e);
    return e.uuid;
}
