/*
 * Holds the editable state of one invoice and derives what the screen shows from it. load fills
 * the fields from the stored record or with defaults, and edits change a field and emit changed.
 * value() puts the fields back together as an Invoice, and the totals, validation, text, export
 * and write all start from it. Changes in the repositories refresh the choices, the payments and
 * the stored copy without reloading the typed fields. An invoice not yet stored works under
 * newUuid_, which stays the same across loads.
 */
#include "invoice_form.h"

#include "app_context.h"
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "invoice_export.h"
#include "session/payment_info.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/input_formatters.h"
#include "utils/jalali.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <QPointer>

#include <algorithm>

namespace {

QVariantMap option(const QVariant& value, const QString& label, const QString& subtitle = {}) {
    return {{QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("subtitle"), subtitle}};
}

// Null, undefined and the empty string from QML all become nullopt, so the setters compare against
// a single form of "nothing chosen".
std::optional<QString> uuidOf(const QVariant& v) {
    if (v.isNull() || !v.isValid() || v.toString().isEmpty()) return std::nullopt;
    return v.toString();
}

// A nullptr variant reaches QML as null, while an empty QVariant would arrive as undefined. It
// matches the value of the "no client" and "no project" options.
QVariant noneOr(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant::fromValue(nullptr);
}

// Converts to local time before taking the date, because around midnight the UTC day, and with it
// the month or year, can differ. Callers catch exceptions from here and fall back.
Jalali::Date jalaliNow() {
    return Jalali::fromGregorian(Clock::now().toLocalTime().date());
}

}  // namespace

InvoiceForm::InvoiceForm(QObject* parent) : InvoiceForm(app().repos(), parent) {}

InvoiceForm::InvoiceForm(Repositories& repos, QObject* parent)
    : RecordForm(parent), repos_(repos) {
    // follow() must run only once per form, since a second call would connect the handlers again
    // and repeat each refresh.
    follow();
    reload();
}

// Both handlers refresh first and emit last, so whoever listens reads finished state. With this as
// the context object, the connections end with the form.
void InvoiceForm::follow() {
    for (RepoNotifier* n :
         {repos_.invoices().notifier(), repos_.paymentRecords().notifier(),
          repos_.clients().notifier(), repos_.projects().notifier(),
          repos_.milestones().notifier(), repos_.timeEntries().notifier()})
        connect(n, &RepoNotifier::changed, this, [this] {
            refreshOptions();
            refreshStored();
            emit changed();
        });
    // Option labels and payment rows are stored as finished text, so a new language means building
    // them again.
    connect(&Localization::instance(), &Localization::languageChanged, this, [this] {
        refreshOptions();
        refreshStored();
        emit loaded();
        emit changed();
    });
}

// Returns whether a stored invoice was found. An unknown uuid is treated like an empty one and
// starts a new invoice.
bool InvoiceForm::load() {
    const auto existing = uuid().isEmpty() ? nullptr : repos_.invoices().byUuid(uuid());
    // Made once and then kept, so value() and the quick-add suggestions refer to the same invoice
    // before it is saved.
    if (newUuid_.isEmpty()) newUuid_ = newUuid();
    // Cleared on load so that the status follows the stored one again until the user picks
    // another.
    statusPicked_ = false;
    editing_ = bool(existing);
    if (existing) {
        number_ = existing->number;
        // A stored zero shows as an empty field, not as a 0 to be deleted first. The tax field
        // below does the same.
        discount_ = existing->discount >= 1 ? MoneyInputFormatter::initialFor(existing->discount)
                                            : QString();
        tax_ = existing->taxPercent >= 1 ? Formats::faDigitsIfFa(QString::number(existing->taxPercent)) : QString();
        notes_ = existing->notes;
        client_ = existing->clientUuid;
        project_ = existing->projectUuid;
        issueDate_ = existing->issueDate;
        dueDate_ = existing->dueDate;
        status_ = int(existing->status);
        storedStatus_ = existing->status;
        items_ = existing->items;
    } else {
        discount_.clear();
        tax_.clear();
        notes_.clear();
        client_.reset();
        project_.reset();
        // A preset project brings its client along. An empty or unknown preset finds nothing and
        // leaves both unset.
        if (const auto preset = repos_.projects().byUuid(presetProject_)) {
            project_ = preset->uuid;
            client_ = preset->clientUuid;
        }
        issueDate_ = Clock::now();
        dueDate_.reset();
        status_ = int(InvoiceStatus::draft);
        storedStatus_.reset();
        items_.clear();
        // The number is based on the current Jalali year. If that fails, the field stays blank and
        // the form still opens.
        try {
            number_ = InvoiceRules::nextNumber(*repos_.invoices().items(), jalaliNow().year);
        } catch (const std::exception&) {
            number_.clear();
        }
    }
    // These come after the fields are set: refreshOptions checks the chosen client and project,
    // and refreshStored depends on editing_ and storedStatus_.
    refreshOptions();
    refreshStored();
    emit changed();
    return bool(existing);
}

void InvoiceForm::refreshOptions() {
    const auto clients = repos_.clients().items();
    const auto projects = repos_.projects().items();
    // A choice whose record no longer exists is dropped, so value() can't carry the uuid of a
    // deleted client or project.
    if (!findByUuid(*clients, client_)) client_.reset();
    if (!findByUuid(*projects, project_)) project_.reset();
    QVariantList c{option(QVariant::fromValue(nullptr), tr_(QStringLiteral("projects.no_client")))};
    for (const Client& x : *clients) c << option(x.uuid, x.name, x.company);
    QVariantList p{option(QVariant::fromValue(nullptr), tr_(QStringLiteral("tasks.no_project")))};
    for (const Project& x : *projects) {
        // The owner's name becomes the subtitle, which helps tell projects with similar titles
        // apart; it is empty when no client matches.
        const Client* owner = findByUuid(*clients, x.clientUuid);
        p << option(x.uuid, x.title, owner ? owner->name : QString());
    }
    // This runs on changes in any followed repository, payments and time entries included, so the
    // signal is held back unless a list really differs. Otherwise open selectors would be rebuilt
    // for nothing.
    if (c != clientOptions_ || p != projectOptions_) {
        clientOptions_ = c;
        projectOptions_ = p;
        emit optionsChanged();
    }
}

void InvoiceForm::refreshStored() {
    // Cleared before the early return, so a new invoice has no stored copy, no payment rows and 0
    // received.
    stored_.reset();
    paymentRows_.clear();
    received_ = 0;
    if (!editing_) return;
    if (const auto s = repos_.invoices().byUuid(uuid())) {
        stored_ = *s;
        // If the record's status changes elsewhere, for instance because a payment settled it, the
        // form follows unless the user has picked one. storedStatus_ moves in both cases, as it
        // tracks the record and not the choice.
        if (!storedStatus_ || *storedStatus_ != s->status) {
            storedStatus_ = s->status;
            if (!statusPicked_) status_ = int(s->status);
        }
    }
    // The local handles keep both lists alive while mine holds pointers into them.
    const auto payments = repos_.paymentRecords().items();
    const auto invoices = repos_.invoices().items();
    std::vector<const PaymentRecord*> mine;
    for (const PaymentRecord& p : *payments)
        if (p.invoiceUuid == uuid()) mine.push_back(&p);
    // Newest first for the screen, whereas the printed invoice runs oldest first. Equal dates keep
    // their list order.
    std::stable_sort(mine.begin(), mine.end(),
                     [](const PaymentRecord* a, const PaymentRecord* b) { return a->date > b->date; });
    const QString toman = tr_(QStringLiteral("common.toman"));
    for (const PaymentRecord* p : mine) {
        Money::addTo(received_, p->amount);
        const bool transfer = p->isTransfer();
        const bool negative = p->amount < 0;
        // Formats the amount without its sign; only transfers get "+" or "−" put in front
        // afterwards.
        QString title = Formats::money(negative ? -p->amount : p->amount) + QLatin1Char(' ') + toman;
        QString subtitle;
        QString glyph = QStringLiteral("arrow_down_left");
        if (transfer) {
            title.prepend(negative ? QStringLiteral("−") : QStringLiteral("+"));
            subtitle = Finance::transferLabel(*invoices, *p, Finance::LabelUse::screen);
            glyph = negative ? QStringLiteral("arrow_out") : QStringLiteral("arrow_in");
        } else {
            QStringList parts{Finance::payMethodLabel(p->method)};
            if (!p->note.isEmpty()) parts << p->note;
            subtitle = Formats::join(parts);
        }
        paymentRows_ << QVariantMap{{QStringLiteral("uuid"), p->uuid},
                                    {QStringLiteral("transfer"), transfer},
                                    {QStringLiteral("title"), title},
                                    {QStringLiteral("subtitle"), subtitle},
                                    {QStringLiteral("dateText"), Formats::shortDate(p->date)},
                                    {QStringLiteral("tone"), Finance::incomeColor(*p).name()},
                                    {QStringLiteral("glyph"), glyph},
                                    {QStringLiteral("negative"), transfer && negative}};
    }
}

// Only load's branch for a new invoice reads the preset, so an invoice being edited isn't reloaded
// and keeps its typed fields.
void InvoiceForm::setPresetProjectUuid(const QString& uuid) {
    if (uuid == presetProject_) return;
    presetProject_ = uuid;
    if (isNew()) reload();
}

void InvoiceForm::setNumber(const QString& text) {
    if (text == number_) return;
    number_ = text;
    emit changed();
}

// status_ indexes kInvoiceStatusNames and is also cast to InvoiceStatus, so the names must stay in
// the order of the enum.
QString InvoiceForm::status() const {
    return QString::fromLatin1(kInvoiceStatusNames[std::size_t(status_)]);
}

// An unknown name changes nothing. Choosing the status already shown doesn't count as a pick, so
// the form goes on following the stored status.
void InvoiceForm::setStatus(const QString& name) {
    for (std::size_t i = 0; i < kInvoiceStatusNames.size(); ++i) {
        if (name != QLatin1String(kInvoiceStatusNames[i])) continue;
        if (int(i) == status_) return;
        status_ = int(i);
        statusPicked_ = true;
        emit changed();
        return;
    }
}

QVariantList InvoiceForm::statusOptions() const {
    QVariantList out;
    for (std::size_t i = 0; i < kInvoiceStatusNames.size(); ++i) {
        const auto s = InvoiceStatus(i);
        out << QVariantMap{{QStringLiteral("value"), QString::fromLatin1(kInvoiceStatusNames[i])},
                           {QStringLiteral("label"), Finance::invoiceStatusLabel(s)},
                           {QStringLiteral("color"), Finance::invoiceStatusColor(s).name()}};
    }
    return out;
}

QStringList InvoiceForm::statusNames() const {
    QStringList out;
    for (const char* n : kInvoiceStatusNames) out << QString::fromLatin1(n);
    return out;
}

// Gives an empty string for a name that isn't in the table.
QString InvoiceForm::statusLabel(const QString& name) const {
    for (std::size_t i = 0; i < kInvoiceStatusNames.size(); ++i)
        if (name == QLatin1String(kInvoiceStatusNames[i]))
            return Finance::invoiceStatusLabel(InvoiceStatus(i));
    return {};
}

QVariant InvoiceForm::clientUuid() const {
    return noneOr(client_);
}

// A uuid without a matching client counts as no client, the same rule refreshOptions applies later
// if the client is deleted.
void InvoiceForm::setClientUuid(const QVariant& uuid) {
    auto v = uuidOf(uuid);
    if (v && !repos_.clients().byUuid(v)) v.reset();
    if (v == client_) return;
    client_ = v;
    emit changed();
}

QVariant InvoiceForm::projectUuid() const {
    return noneOr(project_);
}

// Leaves client_ as it is; only a preset project in load sets both together.
void InvoiceForm::setProjectUuid(const QVariant& uuid) {
    auto v = uuidOf(uuid);
    if (v && !repos_.projects().byUuid(v)) v.reset();
    if (v == project_) return;
    project_ = v;
    emit changed();
}

// An invalid date is ignored because an invoice always keeps an issue date. In setDueDate, by
// contrast, null or an invalid date clears the value.
void InvoiceForm::setIssueDate(const QDateTime& date) {
    if (!date.isValid() || date == issueDate_) return;
    issueDate_ = date;
    emit changed();
}

QVariant InvoiceForm::dueDate() const {
    return dueDate_ ? QVariant(*dueDate_) : QVariant::fromValue(nullptr);
}

void InvoiceForm::setDueDate(const QVariant& date) {
    std::optional<QDateTime> v;
    if (!date.isNull() && date.toDateTime().isValid()) v = date.toDateTime();
    if (v == dueDate_) return;
    dueDate_ = v;
    emit changed();
}

QString InvoiceForm::issueDateText() const {
    return Formats::shortDate(issueDate_);
}

QString InvoiceForm::dueDateText() const {
    return dueDate_ ? Formats::shortDate(*dueDate_) : tr_(QStringLiteral("common.select"));
}

// Kept exactly as typed and parsed only in value(), so half-finished input isn't rewritten under
// the user's hands. Tax works the same way.
void InvoiceForm::setDiscountText(const QString& text) {
    if (text == discount_) return;
    discount_ = text;
    emit changed();
}

void InvoiceForm::setTaxText(const QString& text) {
    if (text == tax_) return;
    tax_ = text;
    emit changed();
}

void InvoiceForm::setNotes(const QString& text) {
    if (text == notes_) return;
    notes_ = text;
    emit changed();
}

QVariantList InvoiceForm::items() const {
    QVariantList out;
    for (const InvoiceItem& i : items_)
        out << QVariantMap{{QStringLiteral("title"), i.title},
                           {QStringLiteral("detail"),
                            Formats::directed(QStringLiteral("×") + Formats::number(i.qty) +
                                              Formats::dot() + Formats::money(i.unitPrice))},
                           {QStringLiteral("lineTotal"), Formats::money(i.lineTotal())}};
    return out;
}

// Worked out afresh on each call from the repositories and the current items. An index from
// quickAdds() therefore holds only until one of these changes.
std::vector<InvoiceRules::QuickAdd> InvoiceForm::suggestions() const {
    const auto projects = repos_.projects().items();
    const auto invoices = repos_.invoices().items();
    const auto entries = repos_.timeEntries().items();
    const auto milestones = repos_.milestones().items();
    // The first month stands in when the date can't be converted, so suggestions still appear.
    int month = 1;
    try {
        month = jalaliNow().month;
    } catch (const std::exception&) {
    }
    return InvoiceRules::quickAdds(findByUuid(*projects, project_), editing_ ? uuid() : newUuid_,
                                   items_, {*invoices, *entries, *milestones}, month);
}

// Keeps the order of suggestions(), because applyQuickAdd takes the position in this list.
// Disabled entries stay in it so that positions match.
QVariantList InvoiceForm::quickAdds() const {
    QVariantList out;
    for (const InvoiceRules::QuickAdd& q : suggestions()) {
        const QString icon = q.kind == InvoiceRules::QuickKind::retainer ? QStringLiteral("autorenew")
                             : q.kind == InvoiceRules::QuickKind::time   ? QStringLiteral("timer")
                                                                         : QStringLiteral("flag");
        out << QVariantMap{{QStringLiteral("label"), q.label},
                           {QStringLiteral("icon"), icon},
                           {QStringLiteral("enabled"), q.enabled}};
    }
    return out;
}

// Builds the invoice from the fields as they stand, unsaved edits included. It parses the discount
// and tax texts on each call, so the figures can't lag behind the input.
Invoice InvoiceForm::value() const {
    Invoice v(editing_ ? uuid() : newUuid_);
    v.number = number_.trimmed();
    v.clientUuid = client_;
    // The name is copied into the invoice beside the uuid. If the client can't be found, the name
    // from the stored record is kept instead of being lost.
    if (client_) {
        if (const auto c = repos_.clients().byUuid(client_))
            v.clientName = c->name;
        else if (stored_)
            v.clientName = stored_->clientName;
    }
    v.projectUuid = project_;
    v.issueDate = issueDate_;
    v.dueDate = dueDate_;
    v.items = items_;
    v.discount = MoneyInputFormatter::parse(discount_);
    v.taxPercent = InvoiceRules::taxPercentOf(tax_);
    v.status = InvoiceStatus(status_);
    v.notes = notes_.trimmed();
    return v;
}

QString InvoiceForm::subtotalText() const {
    return Formats::money(value().subtotal());
}

QString InvoiceForm::totalText() const {
    return Formats::money(value().total()) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

QString InvoiceForm::receivedText() const {
    return Formats::money(received_) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

// Compares the edited total with the recorded payments, so it moves while the user types, and it
// stops at 0 when more has come in.
QString InvoiceForm::remainingText() const {
    return Formats::money(std::max<qint64>(0, value().total() - received_)) + QLatin1Char(' ') +
           tr_(QStringLiteral("common.toman"));
}

// Amounts are whole numbers, so below 1 means nothing is left: 1000 − 1000 = 0 is settled, 1000 −
// 999 = 1 is not. A total of 0 without payments counts as settled too.
bool InvoiceForm::settled() const {
    return value().total() - received_ < 1;
}

// Measured against the stored total, not the edited one, so an unsaved discount creates no
// surplus. With 1000 stored and 1200 received it is 200, even while the form shows a total of 900.
// An invoice not yet stored has none.
qint64 InvoiceForm::surplus() const {
    if (!stored_) return 0;
    return std::max<qint64>(0, received_ - stored_->total());
}

QString InvoiceForm::surplusText() const {
    return Formats::money(surplus()) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

// Returns a translation key for the error, or an empty string once the item is added. The range
// check comes before the append, so a refused item leaves the list as it was.
QString InvoiceForm::addItem(const QString& title, const QString& qtyText, const QString& priceText) {
    const InvoiceRules::NewItem n = InvoiceRules::newItem(title, qtyText, priceText);
    if (!n.error.isEmpty()) return n.error;
    if (!fitsWith(n.item)) return QStringLiteral("validation.amount_too_big");
    items_ << n.item;
    emit changed();
    return {};
}

// Tries the item on a throwaway invoice holding only the items, so discount and tax play no part
// in the check.
bool InvoiceForm::fitsWith(const InvoiceItem& item) const {
    Invoice probe;
    probe.items = items_;
    probe.items << item;
    return probe.moneyInRange();
}

void InvoiceForm::removeItem(int index) {
    if (index < 0 || index >= items_.size()) return;
    items_.removeAt(index);
    emit changed();
}

QString InvoiceForm::applyQuickAdd(int index) {
    // Held in a local because item below refers into it.
    const auto all = suggestions();
    if (index < 0 || std::size_t(index) >= all.size()) return {};
    const InvoiceItem& item = all[std::size_t(index)].item;
    // A title already on the invoice returns empty, just like success, so a second tap adds no
    // duplicate and shows no error.
    if (InvoiceRules::hasItemTitled(items_, item.title)) return {};
    if (!fitsWith(item)) return QStringLiteral("validation.amount_too_big");
    items_ << item;
    emit changed();
    return {};
}

QString InvoiceForm::invoiceText() const {
    const auto client = repos_.clients().byUuid(client_);
    return InvoiceRules::text(value(), client ? client->name : QString(), app().paymentInfo().rows());
}

// Takes a copy of the current values, unsaved edits included, so the export isn't affected if the
// form changes or closes while the dialog is open.
void InvoiceForm::exportPdf(QQuickItem* context) {
    InvoiceExport::Sheet sheet;
    sheet.invoice = value();
    if (const auto c = repos_.clients().byUuid(client_)) sheet.clientName = c->name;
    if (const auto p = repos_.projects().byUuid(project_)) sheet.projectTitle = p->title;
    for (const PaymentRecord& p : *repos_.paymentRecords().items())
        if (p.invoiceUuid == sheet.invoice.uuid) sheet.payments.push_back(p);
    sheet.payeeRows = app().paymentInfo().rows();
    // A shared handle that travels with the coroutine, since the transfer labels need the invoice
    // list when the PDF is built.
    const auto invoices = repos_.invoices().items();
    const QString name = InvoiceExport::invoiceFileName(sheet.invoice);
    QPointer<InvoiceForm> self(this);
    // Everything is passed as a parameter because parameters are copied into the coroutine frame.
    // Captures would live in the temporary lambda object, which is gone once the call returns at
    // the first suspension.
    [](QPointer<InvoiceForm> self, QQuickItem* context, QString name, InvoiceExport::Sheet sheet,
       RecordListPtr<Invoice> invoices) -> QCoro::Task<void> {
        // Built outside the co_await: g++ 12 destroys a capturing lambda of a co_await
        // expression twice.
        auto shared = InvoiceExport::sharePdf(
            context, name,
            [sheet, invoices](const PdfKit& kit) {
                return InvoiceExport::invoiceDocument(sheet, *invoices, kit);
            },
            QStringLiteral("invoice PDF export failed: "));
        const QString outcome = co_await std::move(shared);
        // The form may have been destroyed during the dialog; the result is then dropped.
        if (self) emit self->pdfFinished(outcome);
    }(self, context, name, std::move(sheet), invoices);
}

QString InvoiceForm::validate() const {
    return InvoiceRules::validate(value(), *repos_.invoices().items());
}

QString InvoiceForm::write() {
    const Invoice v = value();
    // Saved before resettle, which is given only the repositories and the uuid and so works from
    // what is stored. A new invoice has no stored status, so draft takes its place in the
    // comparison below.
    repos_.invoices().save(v);
    // A status left as it was stored follows the payments; one picked by hand is kept.
    if (v.status == storedStatus_.value_or(InvoiceStatus::draft))
        Finance::resettle(repos_.paymentRecords(), repos_.invoices(), v.uuid);
    return v.uuid;
}
