/*
 * Turns payment and expense records into the rows, totals and exports of the two finance lists.
 * Both models refresh when the finance filter or a followed repository changes. Their collect
 * methods first call rebuildCache, which reuses prepared texts where it can, and then test each
 * cached record against the current filter. That pass also leaves listed_, total_ and active_
 * behind, and the text getters and exports read these, so an export covers the records of the
 * latest pass. PDF exports of both models run through one coroutine that waits for the save
 * dialog.
 */
#include "finance_lists.h"

#include "app_context.h"
#include "exports.h"
#include "finance/finance_rules.h"
#include "finance/surplus_transfer.h"
#include "finance_exports.h"
#include "snack_host.h"
#include "ui_context.h"
#include "utils/clock.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/jalali.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace {

// The calendar day in local time, taken from Clock. It is part of the cache key, so texts and
// lookups are rebuilt once the day changes.
QDate today() {
    return Clock::now().toLocalTime().date();
}

// Packs a Jalali month into one number: year 1404, month 3 gives 1404 * 100 + 3 = 140403. An
// invalid date, or one whose conversion throws, gives 0, which collect shows as a month without a
// name.
int yearMonthOf(const QDateTime& d) {
    if (!d.isValid()) return 0;
    try {
        const Jalali::Date j = Jalali::fromGregorian(d.toLocalTime().date());
        return j.year * 100 + j.month;
    } catch (const std::exception&) {
        return 0;
    }
}

const FinanceFilter& currentFilter() {
    return app().financeFilter().value();
}

// Sorts pointers and leaves the records where they are, so the result is usable only while the
// given list is alive and unchanged.
template <typename T>
std::vector<const T*> orderedNewestFirst(const RecordList<T>& list) {
    std::vector<const T*> out;
    out.reserve(std::size_t(list.size()));
    for (const T& r : list) out.push_back(&r);
    std::stable_sort(out.begin(), out.end(),
                     [](const T* a, const T* b) { return a->date > b->date; });
    return out;
}

}  // namespace

namespace FinanceLists {

std::vector<const PaymentRecord*> newestFirst(const RecordList<PaymentRecord>& payments) {
    return orderedNewestFirst(payments);
}

std::vector<const Expense*> newestFirst(const RecordList<Expense>& expenses) {
    return orderedNewestFirst(expenses);
}

QString monthTitle(int jalaliYear, int month) {
    return Formats::monthName(month) + QLatin1Char(' ') +
           Formats::faDigitsIfFa(QString::number(jalaliYear));
}

// Runs as a coroutine, so contents and logPrefix are taken by value to survive the wait for the
// dialog. The raw context pointer is used only before that wait, since the item may be gone
// afterwards. Standard and other exceptions both end as the outcome "failed".
QCoro::Task<QString> exportPdf(QQuickItem* context, FinanceExportContents contents,
                               QString logPrefix) {
    // Captured before the dialog opens, while context is still at hand. The QPointer turns null if
    // the target is destroyed in the meantime.
    QPointer<SnackTarget> host = ui().snackHost().capture(context);
    // Keeps the QML engine's garbage collector from deleting the target during the wait; in
    // exchange it is released by hand at the end.
    if (host) QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    const QString name = contents.fileBase + QStringLiteral(".pdf");
    QString outcome;
    try {
        const PdfKit kit = PdfKit::load(Formats::isFa(), Formats::language());
        // Built before the path is asked for, so a failure in loading or layout shows up without a
        // save dialog first.
        const PdfDocument document = FinanceExport::document(contents, kit);
        const std::optional<QString> path = co_await fileDialogsProvider().chooseSavePath(name);
        // The path is already chosen by now, so the first hook ignores its argument and hands back
        // the stored answer. The second opens the saved document.
        const PdfShareHooks hooks{
            [path](const QString&) { return path; },
            [](const QString& saved) { fileDialogsProvider().openDocument(saved); }};
        // A false result from share is reported as "cancelled"; real errors arrive as exceptions.
        outcome = PdfKit::share(document, name, hooks) ? QStringLiteral("saved")
                                                       : QStringLiteral("cancelled");
    } catch (const std::exception& e) {
        qDebug().noquote() << logPrefix + QString::fromUtf8(e.what());
        outcome = QStringLiteral("failed");
    } catch (...) {
        qDebug().noquote() << logPrefix + QStringLiteral("unknown error");
        outcome = QStringLiteral("failed");
    }
    // Only a failure is announced here; "saved" and "cancelled" reach the caller through the
    // returned string alone.
    if (host && outcome == QLatin1String("failed"))
        host->show(tr_(QStringLiteral("reports.pdf_failed")), {}, {}, 4000);
    // Pairs with the C++ ownership set above; without it the target would stay behind after each
    // export.
    if (host) host->deleteLater();
    co_return outcome;
}

}  // namespace FinanceLists

// ---------------------------------------------------------------------------------------------

IncomesModel::IncomesModel(QObject* parent) : IncomesModel(app().repos(), parent) {}

// Follows invoices, projects and clients besides the payments, because row texts and search texts
// draw on them too. The refresh comes last, when the connections are in place, and fills the list
// for the first time.
IncomesModel::IncomesModel(Repositories& repos, QObject* parent)
    : RecordListModel(parent), repos_(repos) {
    connect(&app().financeFilter(), &FinanceFilterController::changed, this,
            &RecordListModel::refresh);
    follow(repos_.paymentRecords().notifier());
    follow(repos_.invoices().notifier());
    follow(repos_.projects().notifier());
    follow(repos_.clients().notifier());
    refresh();
}

QHash<int, QByteArray> IncomesModel::recordRoles() const {
    return {{KindRole, "kind"},         {TitleRole, "title"},       {SubtitleRole, "subtitle"},
            {DateRole, "dateText"},     {ColorRole, "tone"},        {GlyphRole, "glyph"},
            {NegativeRole, "negative"}, {TransferRole, "transfer"}, {CountRole, "countText"},
            {SumRole, "sumText"},       {FirstRole, "first"}};
}

// Reads the sum left by the last collect and computes nothing itself.
QString IncomesModel::totalText() const {
    return Formats::money(total_);
}

QString IncomesModel::countText() const {
    return Formats::number(qint64(listed_.size()));
}

bool IncomesModel::filterActive() const {
    return active_;
}

// Const but writes the mutable cache_, so that collect can call it. Does nothing when the four
// lists, the language and the day all match the previous build.
void IncomesModel::rebuildCache() const {
    const auto payments = repos_.paymentRecords().items();
    const auto invoices = repos_.invoices().items();
    const auto projects = repos_.projects().items();
    const auto clients = repos_.clients().items();
    const QString language = Formats::language();
    const QDate day = today();
    // Compares the list handles and not the records in them, which keeps the check cheap however
    // long the lists are. The language counts because labels, numbers and dates are stored already
    // formatted.
    if (cache_.payments == payments && cache_.invoices == invoices && cache_.projects == projects &&
        cache_.clients == clients && cache_.language == language && cache_.today == day)
        return;
    cache_ = {};
    // The handles are kept beside the results because ordered and rows hold raw pointers into the
    // payments list.
    cache_.payments = payments;
    cache_.invoices = invoices;
    cache_.projects = projects;
    cache_.clients = clients;
    cache_.language = language;
    cache_.today = day;
    cache_.ordered = FinanceLists::newestFirst(*payments);
    cache_.rows.reserve(qsizetype(cache_.ordered.size()));
    // Only the lookups matter here, not the filter.
    const FinanceScope scope(FinanceFilter{}, projects, invoices, clients, day);
    const QString toman = tr_(QStringLiteral("common.toman"));
    const QString sep = Formats::dot();
    for (const PaymentRecord* p : cache_.ordered) {
        Cached c;
        // The search text is prepared once per record, so a new filter can be tested without
        // gathering the fields again.
        c.haystack = SearchQuery::haystack(scope.incomeSearchFields(*p));
        c.yearMonth = yearMonthOf(p->date);
        const bool transfer = p->isTransfer();
        const bool negative = p->amount < 0;
        QString title;
        QStringList parts;
        QString glyph = QStringLiteral("arrow_down_left");
        if (transfer) {
            // Transfers carry an explicit sign in front of the absolute amount: -5000 becomes a
            // minus sign followed by the formatted 5000. Zero counts as positive and gets a plus.
            title = (negative ? QStringLiteral("−") : QStringLiteral("+")) +
                    Formats::money(negative ? -p->amount : p->amount) + QLatin1Char(' ') + toman;
            parts << Finance::transferLabel(*invoices, *p, Finance::LabelUse::screen);
            glyph = negative ? QStringLiteral("arrow_out") : QStringLiteral("arrow_in");
        } else {
            title = Formats::money(p->amount) + QLatin1Char(' ') + toman;
            parts << Finance::payMethodLabel(p->method);
        }
        // A payment whose project is not found simply has no project part in its subtitle.
        if (const Project* pr = findByUuid(*projects, p->projectUuid)) parts << pr->title;
        if (!transfer && !p->note.isEmpty()) parts << p->note;
        // The values stand in the order of the Role enum, from KindRole to FirstRole, so a new
        // role needs its value at the same position here and in the month header. Count, sum and
        // first are blank because they belong to headers.
        c.values = {QStringLiteral("income"),
                    title,
                    parts.join(sep),
                    Formats::shortDate(p->date),
                    Finance::incomeColor(*p).name(),
                    glyph,
                    negative && transfer,
                    transfer,
                    QString(),
                    QString(),
                    false};
        cache_.rows.insert(p, std::move(c));
    }
}

// Builds the visible rows in one pass over the sorted payments, with a gap left for each month
// header, and fills the gaps once counts and sums are known. The payments of one month must be
// adjacent for this to work, which the sorting by date provides.
std::vector<RecordListModel::Row> IncomesModel::collect(int& total) const {
    rebuildCache();
    const FinanceFilter& filter = currentFilter();
    const FinanceScope scope(filter, cache_.projects, cache_.invoices, cache_.clients,
                             cache_.today);
    active_ = filter.isActive();
    // These members describe one pass only, so they are cleared before the records are counted
    // again.
    listed_.clear();
    total_ = 0;
    // Records first, then the month headers in front of their months.
    struct Month {
        int yearMonth;
        std::size_t headerAt;
        int count = 0;
        qint64 sum = 0;
    };
    std::vector<Row> rows;
    std::vector<Month> months;
    for (const PaymentRecord* p : cache_.ordered) {
        // Each ordered payment got its entry in rebuildCache, so this lookup does not insert, and
        // the reference stays valid through the loop body.
        const Cached& c = cache_.rows[p];
        // Tested before any month is opened, so a month with no matching income gets no header.
        if (!scope.matchesIncome(*p, c.haystack)) continue;
        // Stores a copy, so listed_ stays usable for exports after the cache has moved on to other
        // lists.
        listed_.push_back(*p);
        Money::addTo(total_, p->amount);
        // With months 140403, 140403, 140402 the rows become header, income, income, header,
        // income, and headerAt is 0 and then 3.
        if (months.empty() || months.back().yearMonth != c.yearMonth) {
            // Newest first, so a month seen before never comes back.
            months.push_back({c.yearMonth, rows.size(), 0, 0});
            rows.push_back({});
        }
        // The month entry for this income is last in months, whether it was just added or already
        // there.
        ++months.back().count;
        Money::addTo(months.back().sum, p->amount);
        rows.push_back({p->uuid, c.values});
    }
    const QString toman = tr_(QStringLiteral("common.toman"));
    // Headers are written by index and not through saved pointers, because rows may have moved in
    // memory while it grew.
    for (std::size_t i = 0; i < months.size(); ++i) {
        const Month& m = months[i];
        // Undoes the packing: 140403 / 100 is 1404 and 140403 % 100 is 3.
        const QString title = m.yearMonth == 0
                                  ? Formats::kNone
                                  : FinanceLists::monthTitle(m.yearMonth / 100, m.yearMonth % 100);
        // The key comes from the month number, so a header keeps its identity when its count or
        // sum changes. Only the first header gets true in the last value.
        rows[m.headerAt] = {QStringLiteral("month-%1").arg(m.yearMonth),
                            {QStringLiteral("month"), title, QString(), QString(), QString(),
                             QString(), false, false, Formats::number(m.count),
                             Formats::money(m.sum) + QLatin1Char(' ') + toman, i == 0}};
    }
    // Counts all payments before filtering, unlike recordCount, which counts the listed ones.
    total = int(cache_.ordered.size());
    return rows;
}

FinanceExportContents IncomesModel::exportContents() const {
    return FinanceExport::incomes(listed_, FinanceScope::watch(currentFilter()));
}

// Takes the contents up front, so changes to the list while a dialog is open do not reach the
// export. A format that is neither a CSV style nor "pdf" does nothing.
void IncomesModel::exportAs(QQuickItem* context, const QString& format) {
    const FinanceExportContents contents = exportContents();
    if (const auto style = Exports::csvStyleFor(format)) {
        ui().exports().exportCsv(context, contents.fileBase + QStringLiteral(".csv"), contents.csv,
                                 *style);
    } else if (format == QLatin1String("pdf")) {
        QPointer<IncomesModel> self(this);
        // The lambda captures nothing and gets everything as parameters. Parameters are kept in
        // the coroutine's frame, whereas captures would die with the temporary lambda while the
        // export is still waiting.
        [](QPointer<IncomesModel> self, QQuickItem* context,
           FinanceExportContents contents) -> QCoro::Task<void> {
            // Copied out before contents is moved into the same call, where the order of
            // evaluating the arguments is not fixed.
            const QString prefix = contents.logPrefix;
            const QString outcome =
                co_await FinanceLists::exportPdf(context, std::move(contents), prefix);
            // The model may have been destroyed while the dialog was open; then the outcome is
            // dropped.
            if (self) emit self->pdfExportFinished(outcome);
        }(self, context, contents);
    }
}

// ---------------------------------------------------------------------------------------------

ExpensesModel::ExpensesModel(QObject* parent) : ExpensesModel(app().repos(), parent) {}

ExpensesModel::ExpensesModel(Repositories& repos, QObject* parent)
    : RecordListModel(parent), repos_(repos) {
    connect(&app().financeFilter(), &FinanceFilterController::changed, this,
            &RecordListModel::refresh);
    follow(repos_.expenses().notifier());
    follow(repos_.projects().notifier());
    follow(repos_.clients().notifier());
    refresh();
}

QHash<int, QByteArray> ExpensesModel::recordRoles() const {
    return {{TitleRole, "title"},
            {SubtitleRole, "subtitle"},
            {DateRole, "dateText"},
            {ColorRole, "tone"}};
}

QString ExpensesModel::totalText() const {
    return Formats::money(total_);
}

QString ExpensesModel::countText() const {
    return Formats::number(qint64(listed_.size()));
}

bool ExpensesModel::filterActive() const {
    return active_;
}

// Works like the income cache: the texts are rebuilt only when a compared list, the language or
// the day differs. The stored handles again back the raw pointers in ordered and rows.
void ExpensesModel::rebuildCache() const {
    const auto expenses = repos_.expenses().items();
    const auto projects = repos_.projects().items();
    const auto clients = repos_.clients().items();
    const QString language = Formats::language();
    const QDate day = today();
    if (cache_.expenses == expenses && cache_.projects == projects && cache_.clients == clients &&
        cache_.language == language && cache_.today == day)
        return;
    cache_ = {};
    cache_.expenses = expenses;
    cache_.projects = projects;
    cache_.clients = clients;
    cache_.language = language;
    cache_.today = day;
    cache_.ordered = FinanceLists::newestFirst(*expenses);
    cache_.rows.reserve(qsizetype(cache_.ordered.size()));
    const FinanceScope scope(FinanceFilter{}, projects, repos_.invoices().items(), clients, day);
    const QString toman = tr_(QStringLiteral("common.toman"));
    for (const Expense* e : cache_.ordered) {
        Cached c;
        c.haystack = SearchQuery::haystack(scope.expenseSearchFields(*e));
        // The category comes first and is always present; project and note follow only when there
        // is something to show.
        QStringList parts{Finance::expenseCategoryLabel(e->category)};
        if (const Project* pr = findByUuid(*projects, e->projectUuid)) parts << pr->title;
        if (!e->note.isEmpty()) parts << e->note;
        // Four values in the order of this model's Role enum: title, subtitle, date, colour.
        c.values = {Formats::money(e->amount) + QLatin1Char(' ') + toman, Formats::join(parts),
                    Formats::shortDate(e->date), Finance::expenseCategoryColor(e->category).name()};
        cache_.rows.insert(e, std::move(c));
    }
}

// Filters the cached expenses into a flat list. With no headers in between, row i and listed_[i]
// are the same expense, which does not hold for incomes.
std::vector<RecordListModel::Row> ExpensesModel::collect(int& total) const {
    rebuildCache();
    const FinanceFilter& filter = currentFilter();
    const FinanceScope scope(filter, cache_.projects, repos_.invoices().items(), cache_.clients,
                             cache_.today);
    active_ = filter.isActive();
    listed_.clear();
    total_ = 0;
    std::vector<Row> rows;
    for (const Expense* e : cache_.ordered) {
        const Cached& c = cache_.rows[e];
        if (!scope.matchesExpense(*e, c.haystack)) continue;
        // Copied together with its row and its share of the total, so the list, the sum and a
        // later export agree.
        listed_.push_back(*e);
        Money::addTo(total_, e->amount);
        rows.push_back({e->uuid, c.values});
    }
    // The number before filtering, which lets an empty result be told apart from having no
    // expenses at all.
    total = int(cache_.ordered.size());
    return rows;
}

FinanceExportContents ExpensesModel::exportContents() const {
    return FinanceExport::expenses(listed_, FinanceScope::watch(currentFilter()));
}

// Follows the same split as the income export: CSV goes to the shared exporter, "pdf" starts the
// coroutine, and other formats are ignored.
void ExpensesModel::exportAs(QQuickItem* context, const QString& format) {
    const FinanceExportContents contents = exportContents();
    if (const auto style = Exports::csvStyleFor(format)) {
        ui().exports().exportCsv(context, contents.fileBase + QStringLiteral(".csv"), contents.csv,
                                 *style);
    } else if (format == QLatin1String("pdf")) {
        // A guarded pointer, because the export can outlast the model; it is checked before the
        // signal is emitted.
        QPointer<ExpensesModel> self(this);
        [](QPointer<ExpensesModel> self, QQuickItem* context,
           FinanceExportContents contents) -> QCoro::Task<void> {
            const QString prefix = contents.logPrefix;
            const QString outcome =
                co_await FinanceLists::exportPdf(context, std::move(contents), prefix);
            if (self) emit self->pdfExportFinished(outcome);
        }(self, context, contents);
    }
}
