/*
 * Holds the editable values of one ledger entry and turns them into a stored entry or a monthly
 * rule. load fills the fields from the repository or with defaults, the setters change them and
 * emit one shared signal, and validate and write read them back. The amount stays as typed text
 * until it is parsed, so validate has to pass before write is used. A preset date and a touched
 * flag together decide which day a new entry starts on.
 */
#include "ledger_entry_form.h"

#include "app_context.h"
#include "finance/ledger.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/input_formatters.h"
#include "utils/jalali.h"
#include "utils/localization.h"

namespace {

// The conversion to local time comes first because it can change the day: 22:00 UTC is already
// 01:30 of the next day at +03:30. A date that has no Jalali form falls back to its Gregorian day.
int jalaliDay(const QDateTime& d) {
    const auto j = Jalali::tryFromGregorian(d.toLocalTime().date());
    return j ? j->day : d.toLocalTime().date().day();
}

}  // namespace

LedgerEntryForm::LedgerEntryForm(QObject* parent) : LedgerEntryForm(app().repos(), parent) {}

LedgerEntryForm::LedgerEntryForm(Repositories& repos, QObject* parent)
    : RecordForm(parent), repos_(repos) {
    reload();
}

// Returns whether a stored entry was found. An empty or unknown uuid gives the defaults: an
// unpaid-for amount text left blank, an expense, marked as paid.
bool LedgerEntryForm::load() {
    const auto entry = uuid().isEmpty() ? nullptr : repos_.ledgerEntries().byUuid(uuid());
    kind_ = entry ? entry->kind : LedgerKind::expense;
    title_ = entry ? entry->title : QString();
    amountText_ = entry ? MoneyInputFormatter::initialFor(entry->amount) : QString();
    category_ = entry ? entry->category : LedgerCategory::other;
    paid_ = entry ? entry->paid : true;
    note_ = entry ? entry->note : QString();
    repeatMonthly_ = false;
    dateTouched_ = false;
    // A stored date wins, then a valid preset, then the current time.
    date_ = entry ? entry->date : presetDate_.isValid() ? presetDate_ : Clock::now();
    ruleUuid_.clear();
    // The link is shown only while its rule can still be found; write does not depend on this
    // field.
    if (entry && entry->ruleUuid && repos_.ledgerRules().byUuid(entry->ruleUuid))
        ruleUuid_ = *entry->ruleUuid;
    emit fieldsChanged();
    return bool(entry);
}

void LedgerEntryForm::setKindIndex(int index) {
    // Any index other than 1 counts as an expense.
    const LedgerKind k = index == 1 ? LedgerKind::income : LedgerKind::expense;
    if (k == kind_) return;
    kind_ = k;
    emit fieldsChanged();
}

void LedgerEntryForm::setTitle(const QString& v) {
    if (v == title_) return;
    title_ = v;
    emit fieldsChanged();
}

void LedgerEntryForm::setAmountText(const QString& v) {
    if (v == amountText_) return;
    amountText_ = v;
    emit fieldsChanged();
}

void LedgerEntryForm::setDate(const QDateTime& v) {
    if (!v.isValid()) return;
    // Set before the equality check: picking the day already shown is still a choice, and a later
    // preset must not replace it.
    dateTouched_ = true;
    if (v == date_) return;
    date_ = v;
    emit fieldsChanged();
}

QString LedgerEntryForm::dateText() const {
    return Formats::date(date_);
}

void LedgerEntryForm::setCategory(int index) {
    // The range check protects the cast to the enum; with twelve names, 11 is accepted and 12 is
    // ignored.
    if (index < 0 || index >= int(kLedgerCategoryNames.size()) || index == int(category_)) return;
    category_ = LedgerCategory(index);
    emit fieldsChanged();
}

QStringList LedgerEntryForm::categoryLabels() const {
    QStringList out;
    for (std::size_t i = 0; i < kLedgerCategoryNames.size(); ++i)
        out << ledgerCategoryLabel(LedgerCategory(i));
    return out;
}

void LedgerEntryForm::setPaid(bool v) {
    if (v == paid_) return;
    paid_ = v;
    emit fieldsChanged();
}

void LedgerEntryForm::setRepeatMonthly(bool v) {
    if (v == repeatMonthly_) return;
    repeatMonthly_ = v;
    emit fieldsChanged();
}

QString LedgerEntryForm::repeatSubtitle() const {
    return tr_(QStringLiteral("ledger.repeat_sub"),
               {{QStringLiteral("day"), Formats::number(jalaliDay(date_))}});
}

void LedgerEntryForm::setNote(const QString& v) {
    if (v == note_) return;
    note_ = v;
    emit fieldsChanged();
}

void LedgerEntryForm::setPresetDate(const QDateTime& v) {
    if (v == presetDate_) return;
    // Kept even when date_ does not take it, because load reads it on the next reload.
    presetDate_ = v;
    // A new entry starts on the preset day until the user picks another.
    if (isNew() && !dateTouched_ && v.isValid()) date_ = v;
    emit fieldsChanged();
}

QString LedgerEntryForm::validate() const {
    // The amount is checked first, so a form with neither amount nor title reports the amount.
    if (MoneyInputFormatter::parse(amountText_) <= 0)
        return QStringLiteral("validation.amount_invalid");
    if (title_.trimmed().isEmpty()) return QStringLiteral("validation.title_required");
    return {};
}

QString LedgerEntryForm::write() {
    const qint64 amount = MoneyInputFormatter::parse(amountText_);
    // Only a new entry can become a rule; the paid choice plays no part in this branch.
    if (isNew() && repeatMonthly_) {
        // The scheduler makes the entries, from the chosen month up to this one.
        LedgerRule rule(newUuid());
        rule.kind = kind_;
        rule.title = title_.trimmed();
        rule.amount = amount;
        rule.category = category_;
        rule.startDate = date_;
        // Must be the same day that repeatSubtitle shows, hence the shared helper.
        rule.dayOfMonth = jalaliDay(date_);
        rule.endDate.reset();
        rule.active = true;
        rule.remindDaysBefore = 2;
        rule.note = note_.trimmed();
        // The rule has to be stored before the scheduler runs, since the scheduler is handed the
        // repositories and not this rule.
        repos_.ledgerRules().save(rule);
        LedgerScheduler::materialise(repos_.ledgerEntries(), repos_.ledgerRules());
        // The identity returned here is the rule's, not that of an entry it generated.
        return rule.uuid;
    }
    const auto existing = isNew() ? nullptr : repos_.ledgerEntries().byUuid(uuid());
    LedgerEntry e(isNew() ? newUuid() : uuid());
    e.kind = kind_;
    e.title = title_.trimmed();
    e.amount = amount;
    e.date = date_;
    e.category = category_;
    e.paid = paid_;
    // Taken from the stored entry rather than from ruleUuid_, which is blank once the rule is
    // gone; an edit thus leaves the link as it was.
    e.ruleUuid = existing ? existing->ruleUuid : std::nullopt;
    // The form does not show the reminder lead: an edit keeps the one the entry has (a
    // generated entry carries its rule's), a new entry is reminded of on its day.
    e.remindDaysBefore = existing ? existing->remindDaysBefore : 0;
    e.note = note_.trimmed();
    repos_.ledgerEntries().save(e);
    return e.uuid;
}
