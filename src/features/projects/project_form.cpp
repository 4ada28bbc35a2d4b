/*
 * Turns a stored project into editable texts, optionals and enums, and turns those back into one
 * record when it is saved. load() fills the fields from the repository or from defaults, the
 * setters and applyTemplate() change them, and write() reads them out again. One shared signal,
 * fieldsChanged, announces field changes, so bulk updates assign members directly and emit it once
 * at the end. submit() stands in front of save(): it turns on the title error and may stop to ask
 * about closing, judged by comparing the stored status with the chosen one.
 */
#include "project_form.h"

#include "app_context.h"
#include "project_vocabulary.h"
#include "timer/timer_controller.h"
#include "utils/formats.h"
#include "utils/input_formatters.h"
#include "utils/localization.h"

namespace {

// An explicit null reaches QML as null, whereas a default-constructed QVariant would arrive there
// as undefined.
QVariant noneOr(const std::optional<QDateTime>& d) {
    return d ? QVariant(*d) : QVariant::fromValue(nullptr);
}

// Null, a value of another kind and an invalid date all become "no date", so the fields hold
// either a valid date or nothing.
std::optional<QDateTime> dateOf(const QVariant& v) {
    if (v.isNull() || !v.canConvert<QDateTime>()) return std::nullopt;
    const QDateTime d = v.toDateTime();
    if (!d.isValid()) return std::nullopt;
    return d;
}

QString dateText(const std::optional<QDateTime>& d) {
    return d ? Formats::date(*d) : tr_(QStringLiteral("common.select"));
}

qint64 money(const QString& text) {
    return MoneyInputFormatter::parse(text);
}

}  // namespace

ProjectForm::ProjectForm(QObject* parent) : ProjectForm(app().repos(), parent) {}

ProjectForm::ProjectForm(Repositories& repos, QObject* parent)
    : RecordForm(parent), repos_(repos) {
    // Only the option list is rebuilt here. The chosen uuid stays in the form even when its client
    // disappears, and write() settles that case.
    connect(repos_.clients().notifier(), &RepoNotifier::changed, this,
            &ProjectForm::rebuildClientOptions);
    // Dates and the select prompt follow the language.
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &ProjectForm::fieldsChanged);
    // The list needs its own rebuild because the translated "no client" label is stored in it as
    // finished text.
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &ProjectForm::rebuildClientOptions);
    // Called from this constructor's body because virtual calls made while RecordForm is still
    // being constructed would not reach this class's overrides.
    reload();
}

// Returns true only when a stored record was found. An empty or unknown uuid still leaves a usable
// form: active, fixed budget, 2 revisions and 30 percent prepayment.
bool ProjectForm::load() {
    const auto p = uuid().isEmpty() ? nullptr : repos_.projects().byUuid(uuid());
    const Project fresh;
    title_ = p ? p->title : QString();
    description_ = p ? p->description : QString();
    scope_ = p ? p->scope : QString();
    budgetAmountText_ = p ? MoneyInputFormatter::initialFor(p->budgetAmount) : QString();
    hourlyRateText_ = p ? MoneyInputFormatter::initialFor(p->hourlyRate) : QString();
    monthlyFeeText_ = p ? MoneyInputFormatter::initialFor(p->monthlyFee) : QString();
    extraRevisionFeeText_ = p ? MoneyInputFormatter::initialFor(p->extraRevisionFee) : QString();
    revisionsText_ = Formats::faDigitsIfFa(QString::number(p ? p->revisionsIncluded : 2));
    prepaymentText_ = Formats::faDigitsIfFa(QString::number(p ? p->prepaymentPercent : 30));
    clientUuid_ = p ? p->clientUuid : std::nullopt;
    status_ = p ? p->status : ProjectStatus::active;
    budgetType_ = p ? p->budgetType : BudgetType::fixed;
    startDate_ = p ? p->startDate : std::nullopt;
    dueDate_ = p ? p->dueDate : std::nullopt;
    // A freshly loaded form hides the empty-title error until the next submit().
    tried_ = false;
    rebuildClientOptions();
    emit fieldsChanged();
    return bool(p);
}

// The equality check matters because the signal is shared: each emission makes QML re-evaluate the
// bindings on all the properties that name it, not just the one edited.
void ProjectForm::assign(QString& field, const QString& value) {
    if (field == value) return;
    field = value;
    emit fieldsChanged();
}

void ProjectForm::rebuildClientOptions() {
    QVariantList out{
        QVariantMap{{QStringLiteral("value"), QVariant::fromValue(nullptr)},
                    {QStringLiteral("label"), tr_(QStringLiteral("projects.no_client"))},
                    {QStringLiteral("subtitle"), QString()}}};
    for (const Client& c : *repos_.clients().items())
        out << QVariantMap{{QStringLiteral("value"), c.uuid},
                           {QStringLiteral("label"), c.name},
                           {QStringLiteral("subtitle"), c.company}};
    clientOptions_ = out;
    emit clientOptionsChanged();
}

QVariant ProjectForm::clientUuid() const {
    return clientUuid_ ? QVariant(*clientUuid_) : QVariant::fromValue(nullptr);
}

// Null and an empty string both mean no client, so going from one to the other emits nothing.
void ProjectForm::setClientUuid(const QVariant& v) {
    std::optional<QString> next;
    if (!v.isNull() && !v.toString().isEmpty()) next = v.toString();
    if (next == clientUuid_) return;
    clientUuid_ = next;
    emit fieldsChanged();
}

QString ProjectForm::status() const {
    return ProjectWords::statusName(status_);
}

// An unknown name leaves the status as it was. The choice stays in the form until write(), which
// lets closingWarning() compare it with the stored one.
void ProjectForm::setStatus(const QString& name) {
    const auto s = ProjectWords::statusFromName(name);
    if (!s || *s == status_) return;
    status_ = *s;
    emit fieldsChanged();
}

QString ProjectForm::budgetType() const {
    return ProjectWords::budgetTypeName(budgetType_);
}

void ProjectForm::setBudgetType(const QString& name) {
    if (const auto t = ProjectWords::budgetTypeFromName(name)) setBudgetTypeIndex(int(*t));
}

// The range check must come before the cast to BudgetType. It relies on the enum counting from 0
// in step with kBudgetTypeNames.
void ProjectForm::setBudgetTypeIndex(int index) {
    if (index < 0 || index >= int(kBudgetTypeNames.size()) || index == int(budgetType_)) return;
    budgetType_ = BudgetType(index);
    emit fieldsChanged();
}

QVariant ProjectForm::startDate() const {
    return noneOr(startDate_);
}

void ProjectForm::setStartDate(const QVariant& v) {
    const auto next = dateOf(v);
    if (next == startDate_) return;
    startDate_ = next;
    emit fieldsChanged();
}

QVariant ProjectForm::dueDate() const {
    return noneOr(dueDate_);
}

void ProjectForm::setDueDate(const QVariant& v) {
    const auto next = dateOf(v);
    if (next == dueDate_) return;
    dueDate_ = next;
    emit fieldsChanged();
}

QString ProjectForm::startDateText() const {
    return dateText(startDate_);
}

QString ProjectForm::dueDateText() const {
    return dateText(dueDate_);
}

// The result is a translation key, not display text. A title of spaces counts as empty, as it does
// in validate().
QString ProjectForm::titleError() const {
    return tried_ && title_.trimmed().isEmpty() ? QStringLiteral("common.required_field")
                                                : QString();
}

qint64 ProjectForm::readInt(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    // Persian and Arabic-Indic digits read as the Latin ones; a sign or anything else does not.
    const QString digits = MoneyInputFormatter::digitsOf(trimmed, true);
    // A shorter result means some character was dropped, so the whole text is refused: " 30 "
    // gives 30, but "12a" shrinks from three characters to two and gives 0. A number too large for
    // qint64 also ends as 0, through ok.
    if (digits.isEmpty() || digits.size() != trimmed.size()) return 0;
    const qint64 n = digits.toLongLong(&ok);
    return ok ? n : 0;
}

QString ProjectForm::validate() const {
    if (title_.trimmed().isEmpty()) return QStringLiteral("validation.title_required");
    // A retainer skips the range check because write() stores its prepayment as 0 whatever the
    // field says. For the other types "100" passes and "101" fails.
    if (budgetType_ != BudgetType::retainer) {
        const qint64 prepayment = readInt(prepaymentText_);
        if (prepayment < 0 || prepayment > 100) return QStringLiteral("validation.percent_range");
    }
    return {};
}

QStringList ProjectForm::closingWarnings(const QString& projectUuid, ProjectStatus stored,
                                         ProjectStatus chosen, const QString& timerProjectUuid,
                                         const std::vector<TaskItem>& tasks,
                                         const std::vector<Invoice>& invoices) {
    // Only the step from open to closed warns; saving an already closed project again, or
    // reopening one, gives an empty list.
    if (!ProjectWords::isOpen(stored) || ProjectWords::isOpen(chosen)) return {};
    QStringList out;
    if (!timerProjectUuid.isEmpty() && timerProjectUuid == projectUuid)
        out << tr_(QStringLiteral("projects.close_timer"));
    qint64 open = 0;
    // Any status other than done counts as open, so three tasks of this project with one done give
    // a count of 2.
    for (const TaskItem& t : tasks)
        if (t.projectUuid == projectUuid && t.status != TaskStatus::done) ++open;
    if (open > 0)
        out << tr_(QStringLiteral("projects.close_open_tasks"),
                   {{QStringLiteral("count"), Formats::number(open)}});
    qint64 unpaid = 0;
    for (const Invoice& i : invoices)
        if (i.projectUuid == projectUuid &&
            (i.status == InvoiceStatus::sent || i.status == InvoiceStatus::partial ||
             i.status == InvoiceStatus::overdue))
            ++unpaid;
    if (unpaid > 0)
        out << tr_(QStringLiteral("projects.close_unpaid"),
                   {{QStringLiteral("count"), Formats::number(unpaid)}});
    return out;
}

QString ProjectForm::closingWarning() const {
    if (isNew()) return {};
    // The stored record is read afresh, so the comparison uses the repository's present status
    // rather than the one seen at load().
    const auto stored = repos_.projects().byUuid(uuid());
    if (!stored) return {};
    // Without a running context the timer uuid is empty, which closingWarnings() takes as no timer
    // on this project.
    const QString timerProject = AppContext::instance() ? app().timer().projectUuid() : QString();
    const QStringList items = closingWarnings(uuid(), stored->status, status_, timerProject,
                                              repos_.tasks().items()->items(),
                                              repos_.invoices().items()->items());
    if (items.isEmpty()) return {};
    return tr_(QStringLiteral("projects.close_warning"),
               {{QStringLiteral("items"), Formats::join(items)}});
}

void ProjectForm::submit() {
    if (busy()) return;
    if (!tried_) {
        tried_ = true;
        emit fieldsChanged();
    }
    // The closing question is asked only for a form that passes the checks, so nobody confirms a
    // closing that is then refused. An invalid form falls through to save().
    if (validate().isEmpty()) {
        const QString warning = closingWarning();
        if (!warning.isEmpty()) {
            emit closingConfirmationNeeded(warning);
            return;
        }
    }
    save();  // reports a failed check as the error
}

bool ProjectForm::applyTemplate(const QString& templateUuid) {
    const auto t = repos_.projectTemplates().byUuid(templateUuid);
    // Refused for an existing project, whose agreed terms would otherwise be overwritten. Title,
    // client, status and dates are left alone.
    if (!t || !isNew()) return false;
    budgetType_ = t->budgetType;
    if (description_.trimmed().isEmpty()) description_ = t->description;
    // All four amounts are taken whatever the budget type, replacing typed ones; write() later
    // keeps only those that apply.
    budgetAmountText_ = MoneyInputFormatter::initialFor(t->budgetAmount);
    hourlyRateText_ = MoneyInputFormatter::initialFor(t->hourlyRate);
    monthlyFeeText_ = MoneyInputFormatter::initialFor(t->monthlyFee);
    extraRevisionFeeText_ = MoneyInputFormatter::initialFor(t->extraRevisionFee);
    scope_ = t->scope;
    revisionsText_ = Formats::faDigitsIfFa(QString::number(t->revisionsIncluded));
    prepaymentText_ = Formats::faDigitsIfFa(QString::number(t->prepaymentPercent));
    emit fieldsChanged();
    emit templateApplied(t->name);
    return true;
}

QString ProjectForm::write() {
    const auto stored = isNew() ? nullptr : repos_.projects().byUuid(uuid());
    // Starting from a copy of the stored record preserves whatever this form does not edit. A new
    // project, or one no longer found, gets a fresh uuid.
    Project p = stored ? *stored : Project(newUuid());
    if (!stored) {
        p.status = ProjectStatus::active;
        p.budgetType = BudgetType::fixed;
        p.revisionsIncluded = 2;
        p.prepaymentPercent = 30;
    }
    // False for a retainer, which drops the due date, revisions, extra revision fee and prepayment
    // but keeps its start date. A typed prepayment of 30 is then stored as 0, and the next load()
    // shows 0.
    const bool keepsTerms = budgetType_ != BudgetType::retainer;
    p.title = title_.trimmed();
    p.description = description_.trimmed();
    p.scope = scope_.trimmed();
    // A client deleted meanwhile is saved as none.
    p.clientUuid = repos_.clients().byUuid(clientUuid_) ? clientUuid_ : std::nullopt;
    p.status = status_;
    p.budgetType = budgetType_;
    // At most one of the three amounts survives: an hourly project with 5000 left in the budget
    // field stores budgetAmount 0 and only its hourly rate.
    p.budgetAmount = budgetType_ == BudgetType::fixed ? money(budgetAmountText_) : 0;
    p.hourlyRate = budgetType_ == BudgetType::hourly ? money(hourlyRateText_) : 0;
    p.monthlyFee = budgetType_ == BudgetType::retainer ? money(monthlyFeeText_) : 0;
    p.startDate = startDate_;
    p.dueDate = keepsTerms ? dueDate_ : std::nullopt;
    p.revisionsIncluded = keepsTerms ? readInt(revisionsText_) : 0;
    p.extraRevisionFee = keepsTerms ? money(extraRevisionFeeText_) : 0;
    p.prepaymentPercent = keepsTerms ? readInt(prepaymentText_) : 0;
    repos_.projects().save(p);
    return p.uuid;
}
