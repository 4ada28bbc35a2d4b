/*
 * Decides which tasks the screen shows and keeps that choice valid while clients and projects
 * change. The filter is a plain value; the controller swaps in a new one through set(), which
 * signals only on a real difference. The picker object listens to the controller, both
 * repositories and the language, and offers the choices to QML. When a record the filter names
 * goes away, its getters answer with the effective value at once, while reconcile() corrects the
 * stored filter on a later turn of the event loop.
 */
#include "task_filter.h"

#include "models/client.h"
#include "models/project.h"
#include "repos/repos.h"
#include "ui_context.h"
#include "utils/clock.h"
#include "utils/formats.h"
#include "utils/localization.h"

#include <QPointer>
#include <QTimer>

namespace {

// A variant holding nullptr reaches QML as null, whereas an invalid QVariant would arrive as
// undefined.
QVariant noneOr(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant::fromValue(nullptr);
}

// Null, undefined and "" from QML all mean no choice, so an empty string is never stored as a
// uuid.
std::optional<QString> uuidOf(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    const QString s = v.toString();
    if (s.isEmpty()) return std::nullopt;
    return s;
}

QVariantMap option(const QVariant& value, const QString& label, const QString& subtitle = {}) {
    return {{QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("subtitle"), subtitle}};
}

}  // namespace

std::optional<DateRange> TaskFilter::range() const {
    switch (period) {
        case TaskPeriod::all: return std::nullopt;
        case TaskPeriod::today: return DateRanges::today();
        case TaskPeriod::thisWeek: return DateRanges::thisWeek();
        case TaskPeriod::thisMonth: return DateRanges::thisMonth();
        case TaskPeriod::thisYear: return DateRanges::thisYear();
        case TaskPeriod::custom: {
            // A custom period with neither date set filters nothing, the same as "all".
            if (!customStart && !customEnd) return std::nullopt;
            const QDate start = customStart.value_or(*customEnd);
            const QDate end = customEnd.value_or(*customStart);
            return DateRange{QDateTime(start, QTime(0, 0)),
                             QDateTime(end, QTime(0, 0)).addSecs(24 * 3600)};
        }
    }
    return std::nullopt;
}

// A task due on 10 May but finished on 3 May is filed under 10 May, because the due date is asked
// first.
QDateTime TaskFilter::referenceDate(const TaskItem& t) {
    if (t.dueAt) return *t.dueAt;
    if (t.doneAt) return *t.doneAt;
    return t.createdAt;
}

bool TaskFilter::matches(const TaskItem& t, const std::optional<DateRange>& r,
                         const ClientOf& clientOf) const {
    // Compares optionals, so a task without a project fails as soon as a project is chosen.
    if (projectUuid && t.projectUuid != projectUuid) return false;
    if (clientUuid) {
        if (!t.projectUuid) return false;
        // The client is found through the task's project. A project absent from the lookup, or one
        // without a client, cannot match a chosen client.
        const auto it = clientOf.constFind(*t.projectUuid);
        if (it == clientOf.cend() || *it != clientUuid) return false;
    }
    if (r) {
        const QDateTime d = referenceDate(t);
        // The end is exclusive: a task dated exactly at the midnight that closes the range belongs
        // to the next one.
        if (!(d >= r->start && d < r->end)) return false;
    }
    return true;
}

int TaskFilter::activeCount() const {
    return (period != TaskPeriod::all ? 1 : 0) + (projectUuid ? 1 : 0) + (clientUuid ? 1 : 0);
}

QString TaskFilter::periodKey(TaskPeriod p) {
    switch (p) {
        case TaskPeriod::all: return QStringLiteral("finance.filter_all_time");
        case TaskPeriod::today: return QStringLiteral("common.today");
        case TaskPeriod::thisWeek: return QStringLiteral("reports.this_week");
        case TaskPeriod::thisMonth: return QStringLiteral("reports.this_month");
        case TaskPeriod::thisYear: return QStringLiteral("reports.this_year");
        case TaskPeriod::custom: return QStringLiteral("reports.custom");
    }
    return {};
}

TaskFilter::ClientOf TaskFilter::clientLookup(const std::vector<Project>& projects) {
    ClientOf out;
    out.reserve(qsizetype(projects.size()));
    // Projects without a client are entered too, with an empty optional as their value.
    for (const Project& p : projects) out.insert(p.uuid, p.clientUuid);
    return out;
}

TaskFilterController* TaskFilterController::create(QQmlEngine*, QJSEngine*) {
    TaskFilterController* one = &ui().taskFilter();
    // The instance belongs to the C++ side; without this the QML engine could delete it while
    // others still use it.
    QJSEngine::setObjectOwnership(one, QJSEngine::CppOwnership);
    return one;
}

QVariant TaskFilterController::customStart() const {
    return value_.customStart ? QVariant(*value_.customStart) : QVariant::fromValue(nullptr);
}

QVariant TaskFilterController::customEnd() const {
    return value_.customEnd ? QVariant(*value_.customEnd) : QVariant::fromValue(nullptr);
}

QVariant TaskFilterController::projectUuid() const {
    return noneOr(value_.projectUuid);
}

QVariant TaskFilterController::clientUuid() const {
    return noneOr(value_.clientUuid);
}

QString TaskFilterController::periodLabel() const {
    return tr_(TaskFilter::periodKey(value_.period));
}

QString TaskFilterController::customStartLabel() const {
    return value_.customStart ? Formats::date(*value_.customStart) : tr_(QStringLiteral("reports.from_date"));
}

QString TaskFilterController::customEndLabel() const {
    return value_.customEnd ? Formats::date(*value_.customEnd) : tr_(QStringLiteral("reports.to_date"));
}

void TaskFilterController::set(TaskFilter next) {
    // Setting an equal filter is silent. This also lets the loop between reconcile() and the
    // `changed` signal come to rest.
    if (next == value_) return;
    value_ = std::move(next);
    emit changed();
}

// The custom dates are kept when another period is picked, so returning to "custom" finds them
// again.
void TaskFilterController::setPeriod(TaskPeriod p) {
    TaskFilter next = value_;
    next.period = p;
    set(next);
}

void TaskFilterController::setPeriodIndex(int p) {
    // Relies on `all` being the first and `custom` the last enumerator: with six periods, 0 to 5
    // pass and -1 or 6 are ignored. periodOptions() walks the same span.
    if (p < int(TaskPeriod::all) || p > int(TaskPeriod::custom)) return;
    setPeriod(TaskPeriod(p));
}

void TaskFilterController::setCustomStart(const QDate& date) {
    if (!date.isValid()) return;
    TaskFilter next = value_;
    next.customStart = date;
    // Picking a date also selects the custom period, in the same new value, so listeners get one
    // signal and not two.
    next.period = TaskPeriod::custom;
    set(next);
}

void TaskFilterController::setCustomEnd(const QDate& date) {
    if (!date.isValid()) return;
    TaskFilter next = value_;
    next.customEnd = date;
    next.period = TaskPeriod::custom;
    set(next);
}

void TaskFilterController::setProject(const std::optional<QString>& projectUuid) {
    TaskFilter next = value_;
    next.projectUuid = projectUuid;
    set(next);
}

void TaskFilterController::setClient(const std::optional<QString>& clientUuid,
                                     const std::vector<Project>& projects) {
    TaskFilter next = value_;
    next.clientUuid = clientUuid;
    // The project is dropped only if it is found and belongs to another client. Clearing the
    // client keeps the project, and a project that cannot be found is left for reconcile(). Both
    // fields change in one value, so no listener sees a mismatched pair.
    if (next.projectUuid && clientUuid) {
        const Project* p = findByUuid(projects, next.projectUuid);
        if (p && p->clientUuid != clientUuid) next.projectUuid.reset();
    }
    set(next);
}

void TaskFilterController::setProject(const QVariant& projectUuid) {
    setProject(uuidOf(projectUuid));
}

void TaskFilterController::setClient(const QVariant& clientUuid) {
    setClient(uuidOf(clientUuid), projectsRepoProvider().items()->items());
}

void TaskFilterController::clear() {
    set(TaskFilter{});
}

QVariantList TaskFilterController::periodOptions() const {
    QVariantList out;
    for (int p = int(TaskPeriod::all); p <= int(TaskPeriod::custom); ++p)
        out << QVariantMap{{QStringLiteral("value"), p},
                           {QStringLiteral("label"), tr_(TaskFilter::periodKey(TaskPeriod(p)))}};
    return out;
}

TaskFilterOptions::TaskFilterOptions(QObject* parent) : QObject(parent) {
    connect(clientsRepoProvider().notifier(), &RepoNotifier::changed, this, &TaskFilterOptions::rebuilt);
    connect(projectsRepoProvider().notifier(), &RepoNotifier::changed, this, &TaskFilterOptions::rebuilt);
    connect(&ui().taskFilter(), &TaskFilterController::changed, this, &TaskFilterOptions::rebuilt);
    // A language change alters only labels, so it refreshes the bindings without scheduling a
    // reconcile.
    connect(&Localization::instance(), &Localization::languageChanged, this, &TaskFilterOptions::changed);
    // Schedules a first pass, since the filter may already name a record that went away before
    // this object was made.
    rebuilt();
}

// Announces the change at once but corrects the filter later. The zero timer fires when control is
// back in the event loop, so three signals in a row lead to one reconcile().
void TaskFilterOptions::rebuilt() {
    emit changed();
    if (pending_) return;
    pending_ = true;
    QPointer<TaskFilterOptions> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        // Cleared before reconcile(), because a correction made there signals again and must be
        // able to schedule a further pass; that pass finds nothing left to correct.
        self->pending_ = false;
        self->reconcile();
    });
}

std::optional<QString> TaskFilterOptions::effectiveClient(const TaskFilter& f,
                                                          const std::vector<Client>& clients) {
    return f.clientUuid && findByUuid(clients, f.clientUuid) ? f.clientUuid : std::nullopt;
}

std::optional<QString> TaskFilterOptions::effectiveProject(const TaskFilter& f,
                                                           const std::vector<Project>& projects,
                                                           const std::optional<QString>& client) {
    if (!f.projectUuid) return std::nullopt;
    const Project* p = findByUuid(projects, f.projectUuid);
    // Without an effective client any existing project is accepted; with one, the project must
    // belong to it.
    if (!p || (client && p->clientUuid != client)) return std::nullopt;
    return f.projectUuid;
}

void TaskFilterOptions::reconcile() {
    TaskFilterController* c = &ui().taskFilter();
    // A copy, not a reference: the setters below replace the controller's value while `f` is still
    // being compared.
    const TaskFilter f = c->value();
    const auto& projects = projectsRepoProvider().items()->items();
    const auto client = effectiveClient(f, clientsRepoProvider().items()->items());
    const auto project = effectiveProject(f, projects, client);
    if (client != f.clientUuid) c->setClient(client, projects);
    // Reads the value again because setClient() may have changed it. The effective project is
    // either the stored uuid or none, so a difference here means it has to be cleared. The typed
    // empty optional selects the C++ overload and not the QVariant one.
    if (project != c->value().projectUuid) c->setProject(std::optional<QString>());
}

QVariantList TaskFilterOptions::clientOptions() const {
    QVariantList out{option(QVariant::fromValue(nullptr), tr_(QStringLiteral("reports.all_clients")))};
    for (const Client& c : *clientsRepoProvider().items())
        out << option(c.uuid, c.name, c.company);
    return out;
}

QVariantList TaskFilterOptions::projectOptions() const {
    // Uses the effective client, so projects are not hidden behind a client that no longer exists.
    const auto client =
        effectiveClient(ui().taskFilter().value(), clientsRepoProvider().items()->items());
    const auto clients = clientsRepoProvider().items();
    QVariantList out{option(QVariant::fromValue(nullptr), tr_(QStringLiteral("reports.all_projects")))};
    for (const Project& p : *projectsRepoProvider().items()) {
        if (client && p.clientUuid != client) continue;
        const Client* owner = findByUuid(*clients, p.clientUuid);
        out << option(p.uuid, p.title, owner ? owner->name : QString());
    }
    return out;
}

QVariant TaskFilterOptions::effectiveClient() const {
    return noneOr(
        effectiveClient(ui().taskFilter().value(), clientsRepoProvider().items()->items()));
}

QVariant TaskFilterOptions::effectiveProject() const {
    const TaskFilter& f = ui().taskFilter().value();
    const auto& projects = projectsRepoProvider().items()->items();
    return noneOr(effectiveProject(f, projects, effectiveClient(f, clientsRepoProvider().items()->items())));
}
