/*
 * Presents one ledger month as list rows and ready-made texts, and carries out the tab's actions
 * on it. Collecting the rows also recomputes the cached figures, which the property getters and
 * the export then read, so the texts and the list rest on the same computation. Edits are written
 * to the repositories, whose notifiers the model follows, rather than to the rows. The PDF export
 * is a coroutine that may outlive the model.
 */
#include "ledger_month_model.h"

#include "app_context.h"
#include "exports.h"
#include "pdf/pdf_kit.h"
#include "snack_host.h"
#include "sync/sync_engine.h"
#include "ui_context.h"
#include "utils/clock.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QDebug>
#include <QPointer>

namespace {

int currentMonth() {
    // Falls back to month 0 when the calendar cannot place the clock's date.
    return LedgerView::monthOf(Clock::now()).value_or(0);
}

// The key uses the fixed kind and category names, not translated labels, so it stays the same when
// the language changes. Including the kind gives a category used for both income and expense two
// distinct keys.
QString groupKey(LedgerKind kind, LedgerCategory category) {
    return QStringLiteral("group-%1-%2")
        .arg(QString::fromLatin1(kLedgerKindNames[std::size_t(kind)]),
             QString::fromLatin1(kLedgerCategoryNames[std::size_t(category)]));
}

}  // namespace

LedgerMonthModel::LedgerMonthModel(QObject* parent) : LedgerMonthModel(app().repos(), parent) {}

// The repositories are held by reference and must outlive the model. The month index is set before
// the first refresh, because collect reads it.
LedgerMonthModel::LedgerMonthModel(Repositories& repos, QObject* parent)
    : RecordListModel(parent), repos_(repos), monthIndex_(currentMonth()) {
    follow(repos_.ledgerEntries().notifier());
    follow(repos_.ledgerRules().notifier());
    follow(repos_.paymentRecords().notifier());
    refresh();
}

void LedgerMonthModel::setMonthIndex(int index) {
    if (index == monthIndex_) return;
    monthIndex_ = index;
    refresh();
}

void LedgerMonthModel::thisMonth() {
    setMonthIndex(currentMonth());
}

QString LedgerMonthModel::monthLabel() const {
    return LedgerView::monthLabel(monthIndex_);
}

bool LedgerMonthModel::isCurrentMonth() const {
    // Asks the clock on each call, so the answer is not tied to the month in which the model was
    // created.
    return monthIndex_ == currentMonth();
}

QDateTime LedgerMonthModel::monthAnchor() const {
    return LedgerView::monthAnchor(monthIndex_, Clock::now());
}

QString LedgerMonthModel::incomeText() const {
    return Formats::money(figures_.income);
}

QString LedgerMonthModel::expenseText() const {
    return Formats::money(figures_.expense);
}

QString LedgerMonthModel::balanceText() const {
    return LedgerView::balanceMoney(figures_.balance());
}

QString LedgerMonthModel::unpaidText() const {
    return tr_(QStringLiteral("ledger.unpaid_summary"),
               {{QStringLiteral("count"), Formats::number(figures_.unpaidCount)},
                {QStringLiteral("amount"), Formats::money(figures_.unpaidSum)}});
}

QString LedgerMonthModel::committedText() const {
    return Formats::money(figures_.committed);
}

QString LedgerMonthModel::earnedText() const {
    return Formats::money(figures_.earned);
}

bool LedgerMonthModel::covered() const {
    // With nothing committed this is true even when nothing was earned; showBreakEven is false in
    // that case.
    return LedgerView::breakEven(figures_.committed, figures_.earned).covered;
}

QString LedgerMonthModel::breakEvenLabel() const {
    return tr_(covered() ? QStringLiteral("ledger.covered") : QStringLiteral("ledger.shortfall"));
}

QString LedgerMonthModel::breakEvenText() const {
    return Formats::money(LedgerView::breakEven(figures_.committed, figures_.earned).amount);
}

QString LedgerMonthModel::rulesActionText() const {
    if (figures_.activeRules == 0) return tr_(QStringLiteral("ledger.rules_empty_action"));
    return tr_(QStringLiteral("ledger.rules_action"),
               {{QStringLiteral("count"), Formats::number(figures_.activeRules)},
                {QStringLiteral("amount"), Formats::money(figures_.activeExpenseRules)}});
}

void LedgerMonthModel::togglePaid(const QString& uuid) {
    auto& repo = repos_.ledgerEntries();
    const auto entry = repo.byUuid(uuid);
    // A uuid that is no longer in the repository is ignored, for instance when the entry was
    // removed while its row was still shown.
    if (!entry) return;
    repo.save(entry->copyWith({.paid = !entry->paid}));
}

int LedgerMonthModel::materialiseOnce() {
    if (materialised_) return 0;
    // Set before any work, so a run postponed below also counts as the one run and a second call
    // cannot queue another.
    materialised_ = true;
    // Not while the first sync is still pulling: the entries may be on a later page.
    if (AppContext* ctx = AppContext::instance();
        ctx && ctx->sync().syncing() && !ctx->sync().pulledAll()) {
        // The postponed run captures the repositories by reference and discards its count. The 0
        // returned below therefore means that nothing was created yet, not that nothing will be.
        ctx->sync().afterFirstPull(this, [&repos = repos_] {
            LedgerScheduler::materialise(repos.ledgerEntries(), repos.ledgerRules());
        });
        return 0;
    }
    return LedgerScheduler::materialise(repos_.ledgerEntries(), repos_.ledgerRules());
}

QHash<int, QByteArray> LedgerMonthModel::recordRoles() const {
    // The state is published as "openState", which is the name delegates must bind to.
    return {{HeaderRole, "header"}, {FirstRole, "first"},       {IconRole, "icon"},
            {LabelRole, "label"},   {SubtitleRole, "subtitle"}, {CountRole, "count"},
            {AmountRole, "amount"}, {ChangeRole, "change"},     {IncomeRole, "income"},
            {PaidRole, "paid"},     {StateRole, "openState"},   {InstalmentRole, "instalment"}};
}

// Although const, this replaces the mutable figures_, which the getters read. The total counts
// entries and leaves out headers: five entries in two groups give seven rows and a total of 5.
std::vector<RecordListModel::Row> LedgerMonthModel::collect(int& total) const {
    const auto entries = repos_.ledgerEntries().items();
    const auto rules = repos_.ledgerRules().items();
    const auto payments = repos_.paymentRecords().items();
    figures_ =
        LedgerView::compute(monthIndex_, entries->items(), rules->items(), payments->items());
    total = int(figures_.entries.size());

    // One instant is taken for the whole pass, so all rows are judged overdue against the same
    // time.
    const QDateTime now = Clock::now();
    const QString dot = Formats::dot();
    std::vector<Row> rows;
    bool first = true;
    for (const auto& g : LedgerView::groups(figures_.entries)) {
        const bool income = g.kind == LedgerKind::income;
        const QString label = ledgerCategoryLabel(g.category);
        const QString icon = ledgerCategoryIcon(g.category);
        // The values are positional and follow the order of the Role enum. A new role needs a
        // place in the enum, in recordRoles and in both row lists here.
        rows.push_back(
            {groupKey(g.kind, g.category),
             {true, first, icon, label, QString(), Formats::number(qint64(g.items.size())),
              LedgerView::signedMoney(g.kind, g.total),
              LedgerView::changeLabel(figures_.lastMonthSum(g.kind, g.category), g.total), income,
              false, QString(), QString()}});
        first = false;
        for (const LedgerEntry& e : g.items) {
            // Paid is tested first, so a paid entry shows no state even when its date has long
            // passed.
            const QString state = e.paid             ? QString()
                                  : e.isOverdue(now) ? QStringLiteral("overdue")
                                                     : QStringLiteral("unpaid");
            rows.push_back({e.uuid,
                            {false, false, icon, LedgerView::entryTitle(e),
                             label + dot + Formats::shortDate(e.date), QString(),
                             LedgerView::signedMoney(e.kind, e.amount), QString(), income, e.paid,
                             state, LedgerView::instalmentLine(e, rules->items())}});
        }
    }
    return rows;
}

LedgerExportContents LedgerMonthModel::exportContents() const {
    // The figures come from the last collect, while the rules and the time are read afresh.
    return LedgerExport::contents(figures_, repos_.ledgerRules().items()->items(), Clock::now());
}

void LedgerMonthModel::exportAs(QQuickItem* context, const QString& format) {
    // An empty month exports nothing, and no finished signal follows. The same holds for a format
    // that is neither a CSV style nor "pdf".
    if (figures_.entries.empty()) return;
    if (const auto style = Exports::csvStyleFor(format)) {
        ui().exports().exportCsv(context,
                                 LedgerExport::fileName(monthIndex_, QStringLiteral("csv")),
                                 LedgerExport::csvSections(exportContents()), *style);
    } else if (format == QLatin1String("pdf")) {
        exportPdf(context, exportContents());
    }
}

// The contents are taken by value because the coroutine suspends at the save dialog, when the
// caller's temporary is already gone. The model may be destroyed during that wait, so its members
// are read only before it and `self` is checked afterwards.
QCoro::Task<void> LedgerMonthModel::exportPdf(QQuickItem* context, LedgerExportContents contents) {
    QPointer<LedgerMonthModel> self(this);
    QPointer<SnackTarget> host = ui().snackHost().capture(context);
    // Keeps the QML engine's garbage collector from deleting the snack target while the dialog is
    // open. In return it has to be released by hand, which the deleteLater at the end does.
    if (host) QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    // Fixed before the dialog opens, so switching months meanwhile changes neither the name nor
    // the exported contents.
    const QString name = LedgerExport::fileName(monthIndex_, QStringLiteral("pdf"));
    QString outcome;
    try {
        const PdfKit kit = PdfKit::load(Formats::isFa(), Formats::language());
        // Laid out before the path is asked for, so a failure here is reported without a dialog
        // being shown.
        const PdfDocument document = LedgerExport::document(contents, kit);
        const std::optional<QString> path = co_await fileDialogsProvider().chooseSavePath(name);
        // The path has been chosen by now, so the first hook merely hands it over, including an
        // empty one from a dismissed dialog.
        const PdfShareHooks hooks{
            [path](const QString&) { return path; },
            [](const QString& saved) { fileDialogsProvider().openDocument(saved); }};
        outcome = PdfKit::share(document, name, hooks) ? QStringLiteral("saved")
                                                       : QStringLiteral("cancelled");
    } catch (const std::exception& e) {
        qDebug().noquote() << "ledger PDF export failed: " + QString::fromUtf8(e.what()) + "\n" +
                                  QStringLiteral("(no stack)");
        outcome = QStringLiteral("failed");
    } catch (...) {
        // Catches what does not derive from std::exception, so the outcome is still set and
        // reported.
        qDebug().noquote() << "ledger PDF export failed: unknown error\n(no stack)";
        outcome = QStringLiteral("failed");
    }
    if (host && outcome == QLatin1String("failed"))
        host->show(tr_(QStringLiteral("reports.pdf_failed")), {}, {}, 4000);
    if (host) host->deleteLater();
    if (self) emit self->pdfExportFinished(outcome);
}
