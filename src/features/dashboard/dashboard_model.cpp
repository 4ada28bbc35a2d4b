/*
 * Gathers records, session and sync state into the values a dashboard displays. One refresh method
 * recomputes everything and is the target of every connected signal and of a minute timer, so
 * there is no partial update to keep in step. Numbers are stored raw and formatted when read,
 * while the greeting, sync line and row lists are stored ready for display. Starting a sync runs
 * as a separate coroutine that reports back by signal.
 */
#include "dashboard_model.h"

#include "app_context.h"
#include "session/session_controller.h"
#include "sync/sync_engine.h"
#include "utils/clock.h"
#include "utils/date_ranges.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QDebug>
#include <QPointer>

namespace {

QString moneyText(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

const char* glyphOf(DeadlineItem::Kind kind) {
    switch (kind) {
        case DeadlineItem::ProjectDue: return "folder";
        case DeadlineItem::MilestoneDue: return "flag";
        case DeadlineItem::InvoiceDue: return "receipt_long";
    }
    // Reached only by a value outside the listed kinds. The switch has no default, so compilers
    // can warn when a new kind lacks a glyph.
    return "folder";
}

}  // namespace

DashboardModel::DashboardModel(QObject* parent) : DashboardModel(app().repos(), parent) {}

DashboardModel::DashboardModel(Repositories& repos, QObject* parent)
    : QObject(parent), repos_(repos) {
    // These are the six repositories a refresh reads; a source added there needs its notifier
    // here, or its changes would show only at the next minute tick.
    for (RepoNotifier* n : {repos_.projects().notifier(), repos_.milestones().notifier(),
                            repos_.tasks().notifier(), repos_.timeEntries().notifier(),
                            repos_.paymentRecords().notifier(), repos_.invoices().notifier()})
        connect(n, &RepoNotifier::changed, this, &DashboardModel::refresh);
    connect(&Localization::instance(), &Localization::languageChanged, this, &DashboardModel::refresh);
    // Session and sync come from the running context even when the repositories are passed in, so
    // that context must exist before the model is built.
    connect(&app().session(), &SessionController::stateChanged, this, &DashboardModel::refresh);
    connect(&app().sync(), &SyncEngine::infoChanged, this, &DashboardModel::refresh);
    minute_.setInterval(60 * 1000);
    connect(&minute_, &QTimer::timeout, this, &DashboardModel::refresh);
    minute_.start();
    refresh();
}

void DashboardModel::refresh() {
    // Read once and passed to every calculation, so that the figures of one refresh agree even if
    // midnight passes while it runs.
    const QDateTime now = Clock::now();
    const auto& user = app().session().state().user;
    greeting_ = Dashboard::greeting(now.time().hour(), user ? user->firstName : QString());
    syncLine_ = Dashboard::syncLine(app().sync().info());

    const auto projects = repos_.projects().items();
    const auto milestones = repos_.milestones().items();
    const auto tasks = repos_.tasks().items();
    const auto entries = repos_.timeEntries().items();
    const auto payments = repos_.paymentRecords().items();
    const auto invoices = repos_.invoices().items();
    const DashboardSources s{projects->items(), milestones->items(), tasks->items(),
                             entries->items(),  payments->items(),   invoices->items()};

    counts_ = Dashboard::counts(s, now);
    income_ = Dashboard::incomeThisMonth(s.payments, now);
    week_ = Dashboard::secondsThisWeek(s.entries, now);
    today_ = Dashboard::secondsToday(s.entries, now);

    retainerRows_.clear();
    const QString retainerSub = Formats::dot() + tr_(QStringLiteral("dashboard.retainer_unbilled_sub"));
    for (const Project& p : Dashboard::unbilledRetainers(s.projects, s.invoices, now))
        retainerRows_.append(QVariantMap{{QStringLiteral("uuid"), p.uuid},
                                         {QStringLiteral("title"), p.title},
                                         {QStringLiteral("subtitle"), moneyText(p.monthlyFee) + retainerSub}});

    deadlines_ = Dashboard::deadlines(s, now);
    // Overdue is measured from the start of today, not from the current time. At 15:00 on the
    // 10th, an item dated the 10th at 00:00 is not overdue, while one dated the 9th is.
    const QDateTime todayStart = DateRanges::dayOf(now.date()).start;
    deadlineRows_.clear();
    // The key joins the kind's number and the source uuid, so rows of different kinds stay
    // distinct even if their uuids were equal.
    for (const DeadlineItem& d : deadlines_)
        deadlineRows_.append(QVariantMap{
            {QStringLiteral("key"), QString::number(int(d.kind)) + QLatin1Char('-') + d.sourceUuid},
            {QStringLiteral("kind"), int(d.kind)},
            {QStringLiteral("glyph"), QString::fromLatin1(glyphOf(d.kind))},
            {QStringLiteral("title"), d.title},
            {QStringLiteral("date"), Formats::shortDate(d.date)},
            {QStringLiteral("overdue"), d.date < todayStart},
            {QStringLiteral("projectUuid"), d.projectUuid},
            {QStringLiteral("invoiceUuid"), d.invoiceUuid}});
    // Emitted last because every property shares this signal: bindings read again at once and must
    // find all fields from the same refresh.
    emit changed();
}

// Sync state is read from the engine at each call, not stored by a refresh. Bindings still update,
// because the engine's signal leads to a refresh and that emits the change.
bool DashboardModel::syncing() const { return app().sync().syncing(); }
int DashboardModel::pendingCount() const { return app().sync().pendingCount(); }
QString DashboardModel::pendingBadge() const { return Formats::number(pendingCount()); }

QString DashboardModel::dueTodayText() const { return Formats::number(counts_.dueToday); }
QString DashboardModel::overdueText() const { return Formats::number(counts_.overdue); }
QString DashboardModel::activeProjectsText() const { return Formats::number(counts_.activeProjects); }
QString DashboardModel::unpaidText() const { return Formats::money(counts_.unpaid); }
QString DashboardModel::incomeText() const { return moneyText(income_); }
QString DashboardModel::weekText() const { return Formats::duration(week_); }
QString DashboardModel::todayText() const {
    return tr_(QStringLiteral("dashboard.hours_today")) + QStringLiteral(": ") + Formats::duration(today_);
}

// Looks the record up at the moment of the call, since the displayed row may be older than the
// repository's state. An empty uuid is answered without a lookup.
bool DashboardModel::projectExists(const QString& uuid) const {
    return !uuid.isEmpty() && repos_.projects().byUuid(uuid) != nullptr;
}

bool DashboardModel::invoiceExists(const QString& uuid) const {
    return !uuid.isEmpty() && repos_.invoices().byUuid(uuid) != nullptr;
}

// The returned task is dropped on purpose: a QCoro task starts at once and keeps running without
// its handle, so the caller does not block.
void DashboardModel::sync() { runSync(); }

QCoro::Task<void> DashboardModel::runSync() {
    // The model may be destroyed while the sync is awaited. After the wait only this guarded
    // pointer may be used, not members through the implicit this.
    QPointer<DashboardModel> self(this);
    bool ok = false;
    try {
        // If this throws a standard exception, the flag keeps its initial false, so listeners
        // still get a finished signal and can end their waiting state.
        ok = co_await app().sync().sync();
    } catch (const std::exception& e) {
        qDebug().noquote() << "sync failed: " << e.what();
    }
    if (self) emit self->syncFinished(ok);
}
