/*
 * Holds the editable fields of one ledger rule, fills them from the repository or with defaults,
 * and writes them back as a complete rule. Setters ignore values that are unchanged or not
 * accepted, and otherwise emit the one signal shared by all changeable properties. The amount
 * stays as typed text until it is validated or written. Writing repeats none of the checks, so
 * validation has to pass first.
 */
#include "ledger_rule_form.h"

#include "app_context.h"
#include "finance/ledger.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/input_formatters.h"
#include "utils/jalali.h"
#include "utils/localization.h"

#include <algorithm>

LedgerRuleForm::LedgerRuleForm(QObject* parent) : LedgerRuleForm(app().repos(), parent) {}

LedgerRuleForm::LedgerRuleForm(Repositories& repos, QObject* parent)
    : RecordForm(parent), repos_(repos) {
    reload();
}

// Returns whether a stored rule was found. An empty uuid and an unknown one both give false and
// leave the form filled with the defaults for a new rule.
bool LedgerRuleForm::load() {
    const auto rule = uuid().isEmpty() ? nullptr : repos_.ledgerRules().byUuid(uuid());
    const QDateTime now = Clock::now();
    kind_ = rule ? rule->kind : LedgerKind::expense;
    title_ = rule ? rule->title : QString();
    amountText_ = rule ? MoneyInputFormatter::initialFor(rule->amount) : QString();
    category_ = rule ? rule->category : LedgerCategory::other;
    if (rule) {
        // Clamped as a 64-bit value before narrowing to int, so a huge number cannot wrap. A
        // stored 0 becomes 1 and 40 becomes 31.
        dayOfMonth_ = int(std::clamp<qint64>(rule->dayOfMonth, 1, 31));
    } else {
        const auto today = Jalali::tryFromGregorian(now.date());
        // A new rule starts on today's Jalali day, or on the Gregorian day when the conversion
        // fails; both lie within 1 to 31.
        dayOfMonth_ = today ? today->day : now.date().day();
    }
    remindDays_ = rule ? rule->remindDaysBefore : 2;
    startDate_ = rule ? rule->startDate : now;
    endDate_ = rule ? rule->endDate : std::nullopt;
    note_ = rule ? rule->note : QString();
    emit fieldsChanged();
    return bool(rule);
}

void LedgerRuleForm::setKindIndex(int index) {
    // Any index other than 1 selects expense.
    const LedgerKind k = index == 1 ? LedgerKind::income : LedgerKind::expense;
    if (k == kind_) return;
    kind_ = k;
    emit fieldsChanged();
}

void LedgerRuleForm::setTitle(const QString& v) {
    if (v == title_) return;
    title_ = v;
    emit fieldsChanged();
}

void LedgerRuleForm::setAmountText(const QString& v) {
    if (v == amountText_) return;
    amountText_ = v;
    emit fieldsChanged();
}

void LedgerRuleForm::setDayOfMonth(int day) {
    if (day < 1 || day > 31 || day == dayOfMonth_) return;
    dayOfMonth_ = day;
    emit fieldsChanged();
}

void LedgerRuleForm::setCategory(int index) {
    // The range is checked before the cast, so category_ never takes a value without a name in the
    // table.
    if (index < 0 || index >= int(kLedgerCategoryNames.size()) || index == int(category_)) return;
    category_ = LedgerCategory(index);
    emit fieldsChanged();
}

// Labels follow the enum's order, so a position in this list can be passed straight to
// setCategory.
QStringList LedgerRuleForm::categoryLabels() const {
    QStringList out;
    for (std::size_t i = 0; i < kLedgerCategoryNames.size(); ++i)
        out << ledgerCategoryLabel(LedgerCategory(i));
    return out;
}

void LedgerRuleForm::setStartDate(const QDateTime& v) {
    // An invalid date is ignored, so the start date, unlike the end date, cannot be cleared.
    if (!v.isValid() || v == startDate_) return;
    startDate_ = v;
    emit fieldsChanged();
}

QString LedgerRuleForm::startDateText() const {
    return Formats::shortDate(startDate_);
}

QVariant LedgerRuleForm::endDate() const {
    return endDate_ ? QVariant(*endDate_) : QVariant();
}

// Null, an invalid variant and a value that does not convert to a valid date all make the rule
// open-ended.
void LedgerRuleForm::setEndDate(const QVariant& v) {
    std::optional<QDateTime> next;
    if (!v.isNull() && v.isValid()) {
        const QDateTime d = v.toDateTime();
        if (d.isValid()) next = d;
    }
    if (next == endDate_) return;
    endDate_ = next;
    emit fieldsChanged();
}

QString LedgerRuleForm::endDateText() const {
    return endDate_ ? Formats::shortDate(*endDate_) : tr_(QStringLiteral("ledger.no_end"));
}

// A stored value of 4 is not among the choices, so 2 is shown while remindDays_ stays 4 and is
// saved as 4.
int LedgerRuleForm::remindDays() const {
    const bool offered = std::find(std::begin(kRemindChoices), std::end(kRemindChoices),
                                   remindDays_) != std::end(kRemindChoices);
    return offered ? int(remindDays_) : 2;
}

void LedgerRuleForm::setRemindDays(int days) {
    // Only a pick from the list changes the stored value.
    if (std::find(std::begin(kRemindChoices), std::end(kRemindChoices), days) ==
        std::end(kRemindChoices))
        return;
    // Compares with the stored value, not the shown one: with 4 stored and 2 shown, picking 2 is a
    // real change and stores 2.
    if (days == remindDays_) return;
    remindDays_ = days;
    emit fieldsChanged();
}

QVariantList LedgerRuleForm::remindOptions() const {
    QVariantList out;
    for (int d : kRemindChoices) out << d;
    return out;
}

QString LedgerRuleForm::remindLabel(int days) const {
    if (days == 0) return tr_(QStringLiteral("ledger.remind_on_day"));
    return tr_(QStringLiteral("ledger.remind_days"),
               {{QStringLiteral("days"), Formats::number(days)}});
}

QString LedgerRuleForm::dayLabel(int day) const {
    return Formats::number(day);
}

QVariantList LedgerRuleForm::dayOptions() const {
    QVariantList out;
    for (int d = 1; d <= 31; ++d) out << d;
    return out;
}

void LedgerRuleForm::setNote(const QString& v) {
    if (v == note_) return;
    note_ = v;
    emit fieldsChanged();
}

// Returns a message key, or an empty string when the fields are valid. The amount is checked
// first, so a form lacking both amount and title reports the amount.
QString LedgerRuleForm::validate() const {
    if (MoneyInputFormatter::parse(amountText_) <= 0)
        return QStringLiteral("validation.amount_invalid");
    if (title_.trimmed().isEmpty()) return QStringLiteral("validation.title_required");
    return {};
}

QString LedgerRuleForm::write() {
    auto& rules = repos_.ledgerRules();
    const auto existing = isNew() ? nullptr : rules.byUuid(uuid());
    // The rule is built anew instead of copied from the stored one, so each value to be kept must
    // be assigned below.
    LedgerRule r(isNew() ? newUuid() : uuid());
    r.kind = kind_;
    r.title = title_.trimmed();
    r.amount = MoneyInputFormatter::parse(amountText_);
    r.startDate = startDate_;
    r.category = category_;
    r.dayOfMonth = dayOfMonth_;
    r.endDate = endDate_;
    // The form has no field for this, so the stored value is carried over; otherwise editing a
    // paused rule would switch it on again.
    r.active = existing ? existing->active : true;
    r.remindDaysBefore = remindDays_;
    r.note = note_.trimmed();
    rules.save(r);
    // Runs after the save, so that the scheduler works from the rule's new values.
    LedgerScheduler::materialise(repos_.ledgerEntries(), rules);
    return r.uuid;
}
