/*
 * Keeps one filter and the figures computed from it, and serves both to the screen as ready-made
 * text and rows. Filter setters, repository changes and a language switch all end in refresh(),
 * which repairs the filter, recomputes data_ and emits changed(). The getters format data_ as the
 * last refresh left it and look up titles in the repositories' current lists. Exports build their
 * contents from the same data_, then go either to the CSV exporter or through a coroutine that
 * waits for a save path.
 */
#include "reports_model.h"

#include "app_context.h"
#include "exports.h"
#include "finance/surplus_transfer.h"
#include "pdf/pdf_kit.h"
#include "repos/repos.h"
#include "snack_host.h"
#include "ui_context.h"
#include "utils/clock.h"
#include "utils/file_dialogs.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QDebug>
#include <QPointer>

namespace {

// The repositories' lists of one moment, kept alive while a report is computed from them.
struct Snapshot {
    explicit Snapshot(const Repositories& r)
        : clients(r.clients().items()),
          projects(r.projects().items()),
          tasks(r.tasks().items()),
          entries(r.timeEntries().items()),
          payments(r.paymentRecords().items()),
          expenses(r.expenses().items()),
          invoices(r.invoices().items()) {}

    // These are handles to the lists, not bare references; holding them here is what keeps the
    // records valid while a report reads them.
    EntityRepo<Client>::List clients;
    EntityRepo<Project>::List projects;
    EntityRepo<TaskItem>::List tasks;
    EntityRepo<TimeEntry>::List entries;
    EntityRepo<PaymentRecord>::List payments;
    EntityRepo<Expense>::List expenses;
    EntityRepo<Invoice>::List invoices;

    // The result holds only references into this snapshot's lists, so the snapshot must outlive
    // it.
    ReportSources sources() const {
        return {clients->items(),  projects->items(), tasks->items(),   entries->items(),
                payments->items(), expenses->items(), invoices->items()};
    }
    // Gives an empty string both for no uuid and for a project that is no longer in the list.
    QString projectTitle(const std::optional<QString>& uuid) const {
        const Project* p = uuid ? projects->find(*uuid) : nullptr;
        return p ? p->title : QString();
    }
};

QString moneyText(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

// Null and empty string both mean "no filter", which lets the null value of the "all" option clear
// a filter.
std::optional<QString> optionalUuid(const QVariant& v) {
    const QString s = v.isNull() ? QString() : v.toString();
    if (s.isEmpty()) return std::nullopt;
    return s;
}

QVariant variantOf(const std::optional<QString>& s) {
    return s ? QVariant(*s) : QVariant();
}

}  // namespace

ReportsModel::ReportsModel(QObject* parent) : ReportsModel(app().repos(), parent) {}

ReportsModel::ReportsModel(Repositories& repos, QObject* parent) : QObject(parent), repos_(repos) {
    // Every list feeds the report, so a change in any one of them recomputes the whole of it.
    for (RepoNotifier* n :
         {repos_.clients().notifier(), repos_.projects().notifier(), repos_.tasks().notifier(),
          repos_.timeEntries().notifier(), repos_.paymentRecords().notifier(),
          repos_.expenses().notifier(), repos_.invoices().notifier()})
        connect(n, &RepoNotifier::changed, this, &ReportsModel::refresh);
    // The figures do not depend on the language, but changed() makes the formatted texts be read
    // again.
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &ReportsModel::refresh);
    // Fills data_ before the first getter can be called.
    refresh();
}

void ReportsModel::refresh() {
    const Snapshot s(repos_);
    // Must come before compute(), or a deleted client or project would still narrow the figures.
    // The repaired filter is stored, so a cleared choice does not return by itself.
    filter_ = Reports::consistent(filter_, s.clients->items(), s.projects->items());
    // The current day is read on each refresh, which is what moves the today, month and year
    // periods along.
    data_ = Reports::compute(filter_, s.sources(), Clock::now().date());
    emit changed();
}

void ReportsModel::setPeriod(int period) {
    // An unknown number or the current period is ignored without a refresh. The cast below goes by
    // position, so the model's own period numbers must follow ReportPeriod: 2 selects thisYear.
    if (period < Today || period > Custom || period == int(filter_.period)) return;
    filter_.period = ReportPeriod(period);
    refresh();
}

void ReportsModel::setFromDate(const QDate& date) {
    // An invalid date clears the bound. The date is stored whatever the period is, and setting it
    // does not switch to custom.
    filter_.from = date.isValid() ? std::optional(date) : std::nullopt;
    refresh();
}

void ReportsModel::setToDate(const QDate& date) {
    filter_.to = date.isValid() ? std::optional(date) : std::nullopt;
    refresh();
}

void ReportsModel::setClient(const QVariant& uuid) {
    // The project filter is settled together with the client, because refresh() only clears
    // filters whose record is gone and would keep another client's project.
    filter_ = Reports::withClient(filter_, optionalUuid(uuid), repos_.projects().items()->items());
    refresh();
}

void ReportsModel::setProject(const QVariant& uuid) {
    filter_.projectUuid = optionalUuid(uuid);
    refresh();
}

// The period and its dates stay as they are.
void ReportsModel::clearFilters() {
    filter_.clientUuid.reset();
    filter_.projectUuid.reset();
    refresh();
}

QString ReportsModel::fromLabel() const {
    return filter_.from ? Formats::date(*filter_.from) : tr_(QStringLiteral("reports.from_date"));
}

QString ReportsModel::toLabel() const {
    return filter_.to ? Formats::date(*filter_.to) : tr_(QStringLiteral("reports.to_date"));
}

QVariant ReportsModel::fromDate() const {
    return filter_.from ? QVariant(*filter_.from) : QVariant();
}

QVariant ReportsModel::toDate() const {
    return filter_.to ? QVariant(*filter_.to) : QVariant();
}

QVariant ReportsModel::clientUuid() const {
    return variantOf(filter_.clientUuid);
}

QVariant ReportsModel::projectUuid() const {
    return variantOf(filter_.projectUuid);
}

// Ranges from 0 to 2; the period does not count as a filter.
int ReportsModel::activeFilters() const {
    return int(filter_.clientUuid.has_value()) + int(filter_.projectUuid.has_value());
}

QVariantList ReportsModel::clientOptions() const {
    QVariantList out{
        QVariantMap{{QStringLiteral("value"), QVariant()},
                    {QStringLiteral("label"), tr_(QStringLiteral("reports.all_clients"))}}};
    // Sorted in a copy, so the repository's own order is untouched; clients with equal names keep
    // that order.
    std::vector<Client> clients = repos_.clients().items()->items();
    std::stable_sort(clients.begin(), clients.end(),
                     [](const Client& a, const Client& b) { return a.name < b.name; });
    for (const Client& c : clients)
        out << QVariantMap{{QStringLiteral("value"), c.uuid},
                           {QStringLiteral("label"), c.name},
                           {QStringLiteral("subtitle"), c.company}};
    return out;
}

QVariantList ReportsModel::projectOptions() const {
    QVariantList out{
        QVariantMap{{QStringLiteral("value"), QVariant()},
                    {QStringLiteral("label"), tr_(QStringLiteral("reports.all_projects"))}}};
    // Held in a variable because find() returns pointers into this list.
    const auto clients = repos_.clients().items();
    for (const Project& p : repos_.projects().items()->items()) {
        // Compares two optionals, so with a client chosen, projects without any client are left
        // out as well.
        if (filter_.clientUuid && p.clientUuid != filter_.clientUuid) continue;
        const Client* c = p.clientUuid ? clients->find(*p.clientUuid) : nullptr;
        out << QVariantMap{{QStringLiteral("value"), p.uuid},
                           {QStringLiteral("label"), p.title},
                           {QStringLiteral("subtitle"), c ? c->name : QString()}};
    }
    return out;
}

QString ReportsModel::tasksDoneText() const {
    return Formats::number(qint64(data_.tasksDone.size()));
}

QString ReportsModel::trackedText() const {
    return Formats::duration(data_.tracked);
}

QString ReportsModel::incomeText() const {
    return moneyText(data_.income);
}

QString ReportsModel::expensesText() const {
    return moneyText(data_.expensesTotal);
}

QString ReportsModel::netText() const {
    return moneyText(data_.net());
}

// Empty text when there is no hourly value, rather than a zero amount.
QString ReportsModel::hourlyText() const {
    const auto v = data_.hourlyValue();
    return v ? moneyText(*v) : QString();
}

QVariantList ReportsModel::taskRows() const {
    const Snapshot s(repos_);
    QVariantList out;
    // The finish time is dereferenced unchecked below, so tasksDone may hold only tasks that have
    // one.
    for (const TaskItem& t : data_.tasksDone)
        out << QVariantMap{{QStringLiteral("uuid"), t.uuid},
                           {QStringLiteral("title"), t.title},
                           {QStringLiteral("subtitle"), s.projectTitle(t.projectUuid)},
                           {QStringLiteral("date"), Formats::shortDate(*t.doneAt)}};
    return out;
}

QVariantList ReportsModel::entryRows() const {
    const Snapshot s(repos_);
    QVariantList out;
    // An entry's own note serves as its title; the project title stands in when the note is empty.
    for (const TimeEntry& e : data_.entries)
        out << QVariantMap{
            {QStringLiteral("uuid"), e.uuid},
            {QStringLiteral("title"), e.note.isEmpty() ? s.projectTitle(e.projectUuid) : e.note},
            {QStringLiteral("date"), Formats::shortDate(e.startedAt)},
            {QStringLiteral("duration"), Formats::duration(e.durationSeconds)}};
    return out;
}

QVariantList ReportsModel::paymentRows() const {
    const Snapshot s(repos_);
    QVariantList out;
    for (const PaymentRecord& p : data_.payments) {
        QVariantMap row{{QStringLiteral("uuid"), p.uuid},
                        {QStringLiteral("date"), Formats::shortDate(p.date)},
                        {QStringLiteral("transfer"), p.isTransfer()},
                        {QStringLiteral("negative"), p.isTransfer() && p.amount < 0}};
        // A transfer's sign is written by hand before the absolute amount: -500 becomes a minus
        // sign followed by the text for 500, and 500 gets a plus. Other payments show their amount
        // with no added sign.
        if (p.isTransfer()) {
            row[QStringLiteral("title")] =
                Finance::transferLabel(*s.invoices, p, Finance::LabelUse::screen);
            row[QStringLiteral("amount")] =
                (p.amount < 0 ? QStringLiteral("−") : QStringLiteral("+")) +
                moneyText(p.amount < 0 ? -p.amount : p.amount);
        } else {
            // The project is looked up through the invoice when the payment names none itself.
            row[QStringLiteral("title")] =
                p.note.isEmpty() ? s.projectTitle(Reports::paymentProject(p, s.invoices->items()))
                                 : p.note;
            row[QStringLiteral("amount")] = moneyText(p.amount);
        }
        out << row;
    }
    return out;
}

QString ReportsModel::summaryText() const {
    return Reports::summaryText(data_, options(), repos_.projects().items()->items());
}

ReportContents ReportsModel::contents() const {
    // Needed for names and related records; the figures still come from data_, so an export
    // matches what the screen shows.
    const Snapshot s(repos_);
    return Reports::contents(data_, filter_, options(), s.sources());
}

void ReportsModel::exportAs(QQuickItem* context, const QString& format) {
    // CSV styles are asked first, and "pdf" is tested only when none matches. Any other format
    // does nothing and sends no signal.
    if (const auto style = Exports::csvStyleFor(format)) {
        ui().exports().exportCsv(context, Reports::fileName(QStringLiteral("csv")),
                                 Reports::csvSections(contents()), *style);
    } else if (format == QLatin1String("pdf")) {
        // The task is not awaited: the coroutine runs at once up to its first suspension and goes
        // on after this call has returned.
        exportPdf(context, contents());
    }
}

// Takes the contents by value, so they live in the coroutine and later refreshes cannot alter the
// report being saved.
QCoro::Task<void> ReportsModel::exportPdf(QQuickItem* context, ReportContents contents) {
    // The model and the message target may be destroyed while the save dialog is open, so both are
    // held weakly and checked again after the wait.
    QPointer<ReportsModel> self(this);
    QPointer<SnackTarget> host = ui().snackHost().capture(context);
    // Keeps the QML engine from collecting the target during the wait; in return it has to be
    // deleted explicitly below.
    if (host) QJSEngine::setObjectOwnership(host, QJSEngine::CppOwnership);
    const QString name = Reports::fileName(QStringLiteral("pdf"));
    QString outcome;
    // Nobody awaits the task, so exceptions are turned into an outcome here instead of leaving the
    // coroutine.
    try {
        const PdfKit kit = PdfKit::load(Formats::isFa(), Formats::language());
        // Built before the dialog opens, so a failure in loading the kit or in layout is reported
        // without asking for a path.
        const PdfDocument document = Reports::document(contents, kit);
        const std::optional<QString> path = co_await fileDialogsProvider().chooseSavePath(name);
        // The path is already chosen, so the first hook ignores the suggested name and returns
        // that answer, empty after a cancel. A false result from share() is reported as
        // "cancelled".
        const PdfShareHooks hooks{
            [path](const QString&) { return path; },
            [](const QString& saved) { fileDialogsProvider().openDocument(saved); }};
        outcome = PdfKit::share(document, name, hooks) ? QStringLiteral("saved")
                                                       : QStringLiteral("cancelled");
    } catch (const std::exception& e) {
        qDebug().noquote() << "report PDF export failed: " + QString::fromUtf8(e.what()) + "\n" +
                                  QStringLiteral("(no stack)");
        outcome = QStringLiteral("failed");
    } catch (...) {
        qDebug().noquote() << "report PDF export failed: unknown error\n(no stack)";
        outcome = QStringLiteral("failed");
    }
    if (host && outcome == QLatin1String("failed"))
        host->show(tr_(QStringLiteral("reports.pdf_failed")), {}, {}, 4000);
    // Done for every outcome, and deferred to the event loop, so it follows the message.
    if (host) host->deleteLater();
    // Sent once per export with "saved", "cancelled" or "failed", provided the model still exists.
    if (self) emit self->pdfExportFinished(outcome);
}
