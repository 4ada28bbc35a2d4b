/*
 * Turns projects, clients, tasks, time entries and payments into the lines of the projects page.
 * Repository changes, filter setters and a change of column count lead to a refresh, for which
 * collect() filters, sorts and splits the projects and packs their cards into lines. Two caches
 * keep this cheap: stats() holds the figures per project, and cards_ holds the search texts and
 * card values. They are tied together by statsGeneration_, which stats() raises when it
 * recomputes, so collect() has to call stats() before it judges the card cache.
 */
#include "projects_model.h"

#include "project_vocabulary.h"
#include "repos/repos.h"
#include "utils/clock.h"
#include "utils/date_ranges.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"
#include "utils/search.h"

#include <algorithm>
#include <cmath>

const QString ProjectsModel::kHeaderKey = QStringLiteral("finished-header");

namespace {

// Used for comparing in ordered() and not shown on a card, since deadline() returns early for an
// undated project.
const QDateTime kUndatedDue(QDate(2100, 1, 1), QTime(0, 0));

// QML sees a QVariant holding nullptr as null; a default-constructed QVariant would arrive there
// as undefined.
QVariant noneOr(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant::fromValue(nullptr);
}

QVariantMap option(const QVariant& value, const QString& label, const QString& subtitle = {}) {
    return {{QStringLiteral("value"), value},
            {QStringLiteral("label"), label},
            {QStringLiteral("subtitle"), subtitle}};
}

QString toneName(ProjectsModel::Tone t) {
    switch (t) {
        case ProjectsModel::Tone::Muted:
            return QStringLiteral("muted");
        case ProjectsModel::Tone::Soon:
            return QStringLiteral("soon");
        case ProjectsModel::Tone::Overdue:
            return QStringLiteral("overdue");
        case ProjectsModel::Tone::None:
            break;
    }
    return {};
}

}  // namespace

ProjectsModel::ProjectsModel(QObject* parent) : RecordListModel(parent) {
    // Before the refresh that follows the same change: a vanished client's filter goes first.
    connect(clientsRepoProvider().notifier(), &RepoNotifier::changed, this,
            &ProjectsModel::pruneClientFilter);
    connect(clientsRepoProvider().notifier(), &RepoNotifier::changed, this,
            &ProjectsModel::optionsChanged);
    // The "all" entries and the status labels are translated, so the pickers have to read their
    // options again.
    connect(&Localization::instance(), &Localization::languageChanged, this,
            &ProjectsModel::optionsChanged);
    // filtering() also depends on the search text, which the base class holds, so its change is
    // passed on as a filter change.
    connect(this, &RecordListModel::searchTextChanged, this, &ProjectsModel::filtersChanged);
    follow(clientsRepoProvider().notifier());
    follow(projectsRepoProvider().notifier());
    follow(tasksRepoProvider().notifier());
    follow(timeEntriesRepoProvider().notifier());
    follow(paymentRecordsRepoProvider().notifier());
    refresh();
}

QVariant ProjectsModel::statusFilter() const {
    return statusFilter_ ? QVariant(ProjectWords::statusName(*statusFilter_))
                         : QVariant::fromValue(nullptr);
}

// A name for which statusFromName() returns nothing clears the filter, just as null does.
void ProjectsModel::setStatusFilter(const QVariant& status) {
    const auto next =
        status.isNull() ? std::nullopt : ProjectWords::statusFromName(status.toString());
    if (next == statusFilter_) return;
    statusFilter_ = next;
    emit filtersChanged();
    refresh();
}

QVariant ProjectsModel::clientFilter() const {
    return noneOr(clientFilter_);
}

void ProjectsModel::setClientFilter(const QVariant& clientUuid) {
    std::optional<QString> next;
    // An empty string counts as no filter; stored as a value it would make filtering() report
    // true.
    if (!clientUuid.isNull() && !clientUuid.toString().isEmpty()) next = clientUuid.toString();
    if (next == clientFilter_) return;
    clientFilter_ = next;
    emit filtersChanged();
    refresh();
}

bool ProjectsModel::filtering() const {
    return statusFilter_ || clientFilter_ || !SearchQuery(searchText()).isEmpty();
}

void ProjectsModel::setFinishedExpanded(bool expanded) {
    if (expanded == finishedExpanded_) return;
    finishedExpanded_ = expanded;
    emit finishedExpandedChanged();
    refresh();
}

void ProjectsModel::setAvailableWidth(qreal width) {
    if (qFuzzyCompare(width, availableWidth_)) return;
    // The rows depend on the number of columns, not on the width itself. Going from 500 to 600
    // keeps one column and only emits the signal; going from 600 to 700 crosses 680 and rebuilds
    // the rows.
    const int before = columns();
    availableWidth_ = width;
    emit availableWidthChanged();
    if (columns() != before) refresh();
}

void ProjectsModel::clearFilters() {
    const bool had = statusFilter_ || clientFilter_;
    // Both filters are reset before the search text, so the refresh it triggers already sees them
    // cleared and a single rebuild is enough.
    statusFilter_.reset();
    clientFilter_.reset();
    if (had) emit filtersChanged();
    if (!searchText().isEmpty())
        setSearchText({});  // refreshes
    else if (had)
        refresh();
}

// Does not refresh by itself: the model follows the same notifier, and that refresh picks up the
// cleared filter.
void ProjectsModel::pruneClientFilter() {
    if (!clientFilter_ || clientsRepoProvider().byUuid(clientFilter_)) return;
    clientFilter_.reset();
    emit filtersChanged();
}

QVariantList ProjectsModel::statusOptions() const {
    QVariantList out{option(QVariant::fromValue(nullptr), tr_(QStringLiteral("common.all")))};
    // The index is cast to the enum, so kProjectStatusNames has to keep the enum's order.
    for (std::size_t i = 0; i < kProjectStatusNames.size(); ++i)
        out << option(ProjectWords::statusName(ProjectStatus(i)),
                      ProjectWords::statusLabel(ProjectStatus(i)));
    return out;
}

QVariantList ProjectsModel::clientOptions() const {
    QVariantList out{
        option(QVariant::fromValue(nullptr), tr_(QStringLiteral("reports.all_clients")))};
    for (const Client& c : *clientsRepoProvider().items()) out << option(c.uuid, c.name, c.company);
    return out;
}

std::vector<Project> ProjectsModel::ordered(std::vector<Project> projects) {
    // Open state is compared first, so an open undated project still precedes a finished one due
    // yesterday. Projects equal in both respects keep their incoming order because the sort is
    // stable.
    std::stable_sort(projects.begin(), projects.end(), [](const Project& a, const Project& b) {
        const bool openA = ProjectWords::isOpen(a.status);
        if (openA != ProjectWords::isOpen(b.status)) return openA;
        return a.dueDate.value_or(kUndatedDue) < b.dueDate.value_or(kUndatedDue);
    });
    return projects;
}

QHash<QString, ProjectsModel::Stats> ProjectsModel::statsOf(
    const std::vector<TaskItem>& tasks, const std::vector<TimeEntry>& entries,
    const std::vector<PaymentRecord>& payments, const QDateTime& monthStart,
    const QDateTime& monthEnd) {
    // operator[] creates a zeroed entry at a project's first task, billable entry or payment. A
    // project with none of these has no entry, and collect() reads it through value(), which then
    // gives zeros.
    QHash<QString, Stats> out;
    for (const TaskItem& t : tasks) {
        if (!t.projectUuid) continue;
        Stats& s = out[*t.projectUuid];
        ++s.total;
        if (t.status == TaskStatus::done) ++s.done;
    }
    for (const TimeEntry& e : entries)
        if (e.billable) out[e.projectUuid].billableSeconds += e.durationSeconds;
    for (const PaymentRecord& p : payments) {
        if (!p.projectUuid) continue;
        Stats& s = out[*p.projectUuid];
        Money::addTo(s.received, p.amount);
        if (DateRanges::inRange(p.date, monthStart, monthEnd))
            Money::addTo(s.receivedThisMonth, p.amount);
    }
    return out;
}

// What the project is worth so far: an agreed sum, a monthly fee, or billable time at the hourly
// rate. For example, 5,400 billable seconds at 200,000 an hour are 1.5 × 200,000 = 300,000.
qint64 ProjectsModel::contract(const Project& p, const Stats& s) {
    switch (p.budgetType) {
        case BudgetType::fixed:
            return p.budgetAmount;
        case BudgetType::hourly:
            // Half away from zero, in whole toman.
            return qint64(std::llround(double(s.billableSeconds) / 3600.0 * double(p.hourlyRate)));
        case BudgetType::retainer:
            return p.monthlyFee;
    }
    return 0;
}

// A retainer's contract() is one month's fee, so it is set against this month's payments; the
// other types compare with everything received.
qint64 ProjectsModel::received(const Project& p, const Stats& s) {
    return p.budgetType == BudgetType::retainer ? s.receivedThisMonth : s.received;
}

ProjectsModel::Deadline ProjectsModel::deadline(const Project& p, const QDate& today) {
    if (!p.dueDate || !ProjectWords::isOpen(p.status)) return {};
    const QDateTime midnight(today, QTime(0, 0));
    // Due tomorrow at 18:00 is 42 hours away and gives 1. Due yesterday at 18:00 is minus 6 hours
    // and gives 0, which reads as days left; due yesterday at midnight gives -1 and reads as
    // overdue.
    const qint64 days = midnight.msecsTo(*p.dueDate) / (24 * 3600 * 1000);  // toward zero
    if (days < 0)
        return {tr_(QStringLiteral("projects.days_overdue"),
                    {{QStringLiteral("count"), Formats::number(-days)}}),
                Tone::Overdue};
    return {tr_(QStringLiteral("projects.days_left"),
                {{QStringLiteral("count"), Formats::number(days)}}),
            days <= 3 ? Tone::Soon : Tone::Muted};
}

QVariantMap ProjectsModel::cardMap(const Project& p, const Stats& s, const Client* client,
                                   const QDate& today) {
    // The test avoids dividing by zero and is repeated for the texts below. Two of three tasks
    // done give 0.667, shown as 67 percent and "2/3"; without tasks the progress is 0 and the
    // percent text is the placeholder.
    const double completion = s.total > 0 ? double(s.done) / double(s.total) : 0.0;
    const Deadline due = deadline(p, today);
    const qint64 owed = contract(p, s);
    const qint64 got = received(p, s);
    QString money;
    // With neither amount the text stays empty. Money received without a contract amount is shown
    // alone, and a contract amount is added even when nothing has been received yet.
    if (owed > 0 || got > 0) {
        money =
            tr_(QStringLiteral("finance.received")) + QStringLiteral(": ") + Formats::money(got);
        if (owed > 0)
            money += u' ' + tr_(QStringLiteral("common.of")) + u' ' + Formats::money(owed);
    }
    return {
        {QStringLiteral("uuid"), p.uuid},
        {QStringLiteral("title"), p.title},
        {QStringLiteral("status"), ProjectWords::statusName(p.status)},
        {QStringLiteral("statusLabel"), ProjectWords::statusLabel(p.status)},
        {QStringLiteral("statusColor"), ProjectWords::statusColor(p.status)},
        {QStringLiteral("progress"), completion},
        {QStringLiteral("percentText"),
         s.total > 0 ? Formats::percent(qint64(std::llround(completion * 100))) : Formats::kNone},
        {QStringLiteral("hasTasks"), s.total > 0},
        {QStringLiteral("clientName"), client ? client->name : QString()},
        {QStringLiteral("tasksText"),
         s.total > 0 ? Formats::faDigitsIfFa(QStringLiteral("%1/%2").arg(s.done).arg(s.total))
                     : QString()},
        {QStringLiteral("deadlineText"), due.text},
        {QStringLiteral("deadlineTone"), toneName(due.tone)},
        {QStringLiteral("moneyText"), money},
    };
}

const QHash<QString, ProjectsModel::Stats>& ProjectsModel::stats() const {
    const auto tasks = tasksRepoProvider().items();
    const auto entries = timeEntriesRepoProvider().items();
    const auto payments = paymentRecordsRepoProvider().items();
    const DateRange month = DateRanges::thisMonth();
    // Compares the addresses of the lists, not their contents, which relies on a changed
    // repository handing out a new list. The cache shares ownership of the old lists, so their
    // addresses can't be reused while they are compared. The month's end needs no check because it
    // follows from the start.
    if (cache_.tasks != tasks || cache_.entries != entries || cache_.payments != payments ||
        cache_.monthStart != month.start) {
        cache_.stats =
            statsOf(tasks->items(), entries->items(), payments->items(), month.start, month.end);
        cache_.tasks = tasks;
        cache_.entries = entries;
        cache_.payments = payments;
        cache_.monthStart = month.start;
        ++statsGeneration_;
    }
    return cache_.stats;
}

std::vector<RecordListModel::Row> ProjectsModel::collect(int& total) const {
    const auto projects = projectsRepoProvider().items();
    const auto clients = clientsRepoProvider().items();
    total = int(projects->size());

    // Has to run before the comparison below: it may raise statsGeneration_, and checking the card
    // cache earlier would keep cards with old figures.
    const auto& figures = stats();
    const QDate today = Clock::now().date();
    if (cards_.projects != projects || cards_.clients != clients ||
        cards_.statsGeneration != statsGeneration_ || cards_.today != today ||
        cards_.language != Formats::language()) {
        // Both maps start empty and fill per project on demand, so search texts wait for a search
        // and finished cards for the section to be expanded.
        cards_ = {projects, clients, statsGeneration_, today, Formats::language(), {}, {}};
    }
    // The returned reference points into the hash, and a later insert may move the entries, so it
    // is for immediate use. The same goes for cardOf below.
    const auto haystackOf = [&](const Project& p) -> const QString& {
        auto it = cards_.haystacks.find(p.uuid);
        if (it == cards_.haystacks.end()) {
            const Client* c = findByUuid(*clients, p.clientUuid);
            it = cards_.haystacks.insert(
                p.uuid, SearchQuery::haystack(
                            {p.title, p.description, p.scope, ProjectWords::statusLabel(p.status),
                             c ? c->name : QString(), c ? c->company : QString()}));
        }
        return *it;
    };
    const auto cardOf = [&](const Project& p) -> const QVariantMap& {
        auto it = cards_.cards.find(p.uuid);
        if (it == cards_.cards.end())
            it = cards_.cards.insert(p.uuid, cardMap(p, figures.value(p.uuid),
                                                     findByUuid(*clients, p.clientUuid), today));
        return *it;
    };

    // A client filter naming a client that is gone narrows nothing.
    const std::optional<QString> client =
        clientFilter_ && clients->find(*clientFilter_) ? clientFilter_ : std::nullopt;
    const SearchQuery query(searchText());
    // Uses the checked client rather than clientFilter_, so a filter naming a vanished client
    // still leaves the finished projects in their own section.
    const bool narrowed = statusFilter_ || client || !query.isEmpty();

    std::vector<Project> matches;
    for (const Project& p : *projects) {
        if (statusFilter_ && p.status != *statusFilter_) continue;
        if (client && p.clientUuid != client) continue;
        if (!query.isEmpty() && !query.matchesHaystack(haystackOf(p))) continue;
        matches.push_back(p);
    }
    matches = ordered(std::move(matches));

    // These pointers refer into matches, which must not be sorted or resized from here on.
    std::vector<const Project*> main, finished;
    for (const Project& p : matches) {
        // While something narrows the list, finished matches join the main lines, where ordered()
        // has already put them after the open ones. finishedCount_ is then 0 and no header
        // appears.
        if (narrowed || ProjectWords::isOpen(p.status))
            main.push_back(&p);
        else
            finished.push_back(&p);
    }
    finishedCount_ = int(finished.size());

    const int perRow = columns();
    std::vector<Row> rows;
    const auto addCards = [&](const std::vector<const Project*>& list) {
        // Each step makes one line: five cards in two columns become lines of 2, 2 and 1. A line
        // takes its first card's uuid as key, and its values stand in the order of the Role enum.
        for (std::size_t i = 0; i < list.size(); i += std::size_t(perRow)) {
            QVariantList cards;
            for (std::size_t j = i; j < std::min(list.size(), i + std::size_t(perRow)); ++j)
                cards << cardOf(*list[j]);
            rows.push_back({list[i]->uuid, {QStringLiteral("cards"), cards, QString(), false}});
        }
    };
    addCards(main);
    if (!finished.empty()) {
        const QString header = tr_(QStringLiteral("projects.finished_section")) +
                               QStringLiteral(" (") + Formats::number(qint64(finished.size())) +
                               u')';
        rows.push_back(
            {kHeaderKey,
             {QStringLiteral("finishedHeader"), QVariantList(), header, finishedExpanded_}});
        if (finishedExpanded_) addCards(finished);
    }
    return rows;
}

QHash<int, QByteArray> ProjectsModel::recordRoles() const {
    return {{KindRole, "kind"},
            {CardsRole, "cards"},
            {HeaderTextRole, "headerText"},
            {ExpandedRole, "expanded"}};
}
