/*
 * Computes the work report and lays it out for export. compute() resolves the period and the
 * filtered projects, then gathers the matching tasks, time entries, payments and expenses with
 * their totals. contents() turns that into translated tables, and csvSections() turns those into
 * CSV sections, while summaryText() goes straight from the data to plain text. The tables carry
 * readable rows and sheet rows side by side, and both have to be filled in the same order. The
 * functions keep no state between calls, so the same filter and sources must be passed along.
 */
#include "report_data.h"

#include "attachments/attachment_service.h"
#include "finance/surplus_transfer.h"
#include "utils/formats.h"
#include "utils/localization.h"
#include "utils/money.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Linear search that returns a pointer into the list, valid only while that list lives unchanged.
// Both a missing uuid and one that isn't found give nullptr.
template <typename T>
const T* byUuid(const std::vector<T>& list, const std::optional<QString>& uuid) {
    if (!uuid) return nullptr;
    for (const T& x : list)
        if (x.uuid == *uuid) return &x;
    return nullptr;
}

// Empty for a record without a project and for one whose project is no longer in the list; callers
// take that as nothing to show.
QString projectTitle(const std::vector<Project>& projects, const std::optional<QString>& uuid) {
    const Project* p = byUuid(projects, uuid);
    return p ? p->title : QString();
}

QString moneyText(qint64 amount) {
    return Formats::money(amount) + QLatin1Char(' ') + tr_(QStringLiteral("common.toman"));
}

// Sort key for finished tasks. compute() lets through only tasks with a doneAt, so the creation
// time is a fallback that its list doesn't reach.
QDateTime finishedAt(const TaskItem& t) {
    return t.doneAt ? *t.doneAt : t.createdAt;
}

}  // namespace

// Income per tracked hour; there is none unless both figures are positive, which also rules out
// dividing by zero.
std::optional<qint64> ReportData::hourlyValue() const {
    if (tracked <= 0 || income <= 0) return std::nullopt;
    // income × 3600 ÷ tracked without overflowing the product: whole part and remainder apart,
    // the remainder rounded half up (both are positive here).
    const qint64 whole = income / tracked;
    // For 500,000 earned in 7,000 seconds, whole is 71 and rest is 3,000. The whole part gives 71
    // × 3,600 = 255,600 and the remainder (3,000 × 7,200 + 7,000) / 14,000 = 1,543, together
    // 257,143.
    const qint64 rest = income % tracked;
    qint64 value = 0;
    if (__builtin_mul_overflow(whole, qint64(3600), &value))
        return std::numeric_limits<qint64>::max();
    return value + (rest * 7200 + tracked) / (2 * tracked);
}

// Sums the report's own entries, so time logged on the task outside the period, or left out by the
// filter, is not counted.
qint64 ReportData::taskSeconds(const QString& taskUuid) const {
    qint64 total = 0;
    for (const TimeEntry& e : entries)
        if (e.taskUuid && *e.taskUuid == taskUuid) total += e.durationSeconds;
    return total;
}

namespace Reports {

DateRange rangeOf(const ReportFilter& filter, const QDate& today) {
    switch (filter.period) {
        case ReportPeriod::today:
            return DateRanges::dayOf(today);
        case ReportPeriod::thisMonth:
            return DateRanges::jalaliMonthOf(today);
        case ReportPeriod::thisYear:
            return DateRanges::jalaliYearOf(today);
        case ReportPeriod::custom:
            break;
    }
    // Without a start the range begins today, and without a last day it covers the start day
    // alone. From 3 May to 5 May gives midnight of 3 May up to midnight of 6 May.
    const QDate start = filter.from.value_or(today);
    const QDate last = filter.to ? *filter.to : start;
    // Midnight of the day after the last one, so the last day is covered whole; a last day
    // before the start leaves the range empty (end before start).
    return {start.startOfDay(), last.addDays(1).startOfDay()};
}

// Both conditions have to hold, so a project paired with another client gives an empty set. With
// no filter every project is in the set, but compute() then doesn't consult it.
QSet<QString> selectedProjects(const ReportFilter& filter, const std::vector<Project>& projects) {
    QSet<QString> out;
    for (const Project& p : projects) {
        if (filter.clientUuid && p.clientUuid != filter.clientUuid) continue;
        if (filter.projectUuid && p.uuid != *filter.projectUuid) continue;
        out.insert(p.uuid);
    }
    return out;
}

// The payment's own project wins; the invoice is asked only when the payment names none.
std::optional<QString> paymentProject(const PaymentRecord& p,
                                      const std::vector<Invoice>& invoices) {
    if (p.projectUuid) return p.projectUuid;
    if (const Invoice* inv = byUuid(invoices, p.invoiceUuid)) return inv->projectUuid;
    return std::nullopt;
}

// Asks the payment, then its invoice, then its project. An invoice without a client falls through
// to the last step, where the project may itself come from that invoice.
std::optional<QString> paymentClient(const PaymentRecord& p, const std::vector<Invoice>& invoices,
                                     const std::vector<Project>& projects) {
    if (p.clientUuid) return p.clientUuid;
    if (const Invoice* inv = byUuid(invoices, p.invoiceUuid); inv && inv->clientUuid)
        return inv->clientUuid;
    if (const Project* pr = byUuid(projects, paymentProject(p, invoices))) return pr->clientUuid;
    return std::nullopt;
}

ReportData compute(const ReportFilter& filter, const ReportSources& s, const QDate& today) {
    ReportData d;
    d.range = rangeOf(filter, today);
    const bool filtering = filter.filtering();
    const QSet<QString> selected = selectedProjects(filter, s.projects);
    // Records without a project fail this test. It is applied only while filtering, so an
    // unfiltered report keeps them, along with records whose project is gone.
    const auto isSelected = [&](const std::optional<QString>& project) {
        return project && selected.contains(*project);
    };
    const auto inRange = [&](const QDateTime& t) {
        return DateRanges::inRange(t, d.range.start, d.range.end);
    };

    for (const TaskItem& t : s.tasks) {
        // Guarantees that each task in tasksDone has a doneAt; summaryText() and contents()
        // dereference it without checking.
        if (t.status != TaskStatus::done || !t.doneAt || !inRange(*t.doneAt)) continue;
        if (filtering && !isSelected(t.projectUuid)) continue;
        d.tasksDone.push_back(t);
    }
    std::stable_sort(
        d.tasksDone.begin(), d.tasksDone.end(),
        [](const TaskItem& a, const TaskItem& b) { return finishedAt(a) > finishedAt(b); });

    for (const TimeEntry& e : s.entries) {
        if (!inRange(e.startedAt)) continue;
        if (filtering && !selected.contains(e.projectUuid)) continue;
        d.entries.push_back(e);
        d.tracked += e.durationSeconds;
    }
    std::stable_sort(
        d.entries.begin(), d.entries.end(),
        [](const TimeEntry& a, const TimeEntry& b) { return a.startedAt > b.startedAt; });

    for (const PaymentRecord& p : s.payments) {
        if (!inRange(p.date)) continue;
        if (filtering) {
            // A payment that leads to a project stands or falls with that project. One that
            // doesn't is kept only when the filter names a client and no project, and
            // paymentClient() finds that same client. An advance from a client without a project
            // thus shows under the client but not under one of its projects.
            const std::optional<QString> project = paymentProject(p, s.invoices);
            if (project) {
                if (!selected.contains(*project)) continue;
            } else if (filter.projectUuid || !filter.clientUuid ||
                       paymentClient(p, s.invoices, s.projects) != filter.clientUuid) {
                continue;
            }
        }
        d.payments.push_back(p);
        Money::addTo(d.income, p.amount);
    }
    std::stable_sort(
        d.payments.begin(), d.payments.end(),
        [](const PaymentRecord& a, const PaymentRecord& b) { return a.date > b.date; });

    for (const Expense& x : s.expenses) {
        if (!inRange(x.date)) continue;
        if (filtering && !isSelected(x.projectUuid)) continue;
        d.expenses.push_back(x);
        Money::addTo(d.expensesTotal, x.amount);
    }

    // Tasks finished in the period together with tasks that had time counted in it; the set keeps
    // a task that is both from appearing twice. Walking the sources afterwards drops uuids whose
    // task no longer exists. The attachments table is built from this list.
    QSet<QString> involved;
    for (const TaskItem& t : d.tasksDone) involved.insert(t.uuid);
    for (const TimeEntry& e : d.entries)
        if (e.taskUuid) involved.insert(*e.taskUuid);
    for (const TaskItem& t : s.tasks)
        if (involved.contains(t.uuid)) d.involvedTasks.push_back(t);
    // Code-unit order, as the titles are stored, whatever the language.
    std::stable_sort(d.involvedTasks.begin(), d.involvedTasks.end(),
                     [](const TaskItem& a, const TaskItem& b) { return a.title < b.title; });
    return d;
}

// Clears each choice whose record is gone. The two are checked separately; whether the project
// belongs to the client is settled in withClient().
ReportFilter consistent(ReportFilter filter, const std::vector<Client>& clients,
                        const std::vector<Project>& projects) {
    if (filter.clientUuid && !byUuid(clients, filter.clientUuid)) filter.clientUuid.reset();
    if (filter.projectUuid && !byUuid(projects, filter.projectUuid)) filter.projectUuid.reset();
    return filter;
}

ReportFilter withClient(ReportFilter filter, const std::optional<QString>& clientUuid,
                        const std::vector<Project>& projects) {
    filter.clientUuid = clientUuid;
    // A project of another client would leave nothing selected, so it is dropped along with the
    // change. Choosing no client keeps the project.
    if (clientUuid && filter.projectUuid) {
        const Project* p = byUuid(projects, filter.projectUuid);
        if (!p || p->clientUuid != clientUuid) filter.projectUuid.reset();
    }
    return filter;
}

// The range ends at the midnight after its last day, so one day is taken off for display: an end
// of 6 May 00:00 prints as 5 May.
QString rangeLine(const DateRange& range) {
    return tr_(QStringLiteral("reports.export_range")) + QStringLiteral(": ") +
           Formats::date(range.start.date()) + QStringLiteral(" — ") +
           Formats::date(range.end.addDays(-1).date());
}

QString summaryText(const ReportData& d, const ReportOptions& o,
                    const std::vector<Project>& projects) {
    QStringList lines;
    lines << tr_(QStringLiteral("reports.export_title"));
    lines << rangeLine(d.range);
    lines << tr_(QStringLiteral("reports.tasks_done")) + QStringLiteral(": ") +
                 Formats::number(qint64(d.tasksDone.size()));
    if (o.totalTime)
        lines << tr_(QStringLiteral("reports.tracked_time")) + QStringLiteral(": ") +
                     Formats::duration(d.tracked);
    if (o.income)
        lines << tr_(QStringLiteral("reports.income")) + QStringLiteral(": ") + moneyText(d.income);
    // Added even when no tasks follow, in which case the text ends with a line break.
    lines << QString();
    if (!d.tasksDone.empty()) {
        lines << tr_(QStringLiteral("reports.tasks_done")) + QLatin1Char(':');
        for (const TaskItem& t : d.tasksDone) {
            const QString project = projectTitle(projects, t.projectUuid);
            QString line = QStringLiteral("• ") + t.title;
            if (!project.isEmpty()) line += QStringLiteral(" (") + project + QLatin1Char(')');
            line += QStringLiteral(" — ") + Formats::date(t.doneAt->date());
            lines << line;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The filter is used here only to name the client and project in the heading line; the selection
// itself was made in compute(), so d has to come from the same filter and sources.
ReportContents contents(const ReportData& d, const ReportFilter& filter, const ReportOptions& o,
                        const ReportSources& s) {
    ReportContents c;
    c.title = tr_(QStringLiteral("reports.pdf_title"));
    c.rangeLine = rangeLine(d.range);
    const Client* client = byUuid(s.clients, filter.clientUuid);
    const Project* project = byUuid(s.projects, filter.projectUuid);
    c.filterLine = tr_(QStringLiteral("reports.client")) + QStringLiteral(": ") +
                   (client ? client->name : tr_(QStringLiteral("reports.all_clients"))) +
                   Formats::wideDot() + tr_(QStringLiteral("reports.project")) +
                   QStringLiteral(": ") +
                   (project ? project->title : tr_(QStringLiteral("reports.all_projects")));
    c.emptyText = tr_(QStringLiteral("reports.pdf_empty"));

    c.summary << std::pair{tr_(QStringLiteral("reports.tasks_done")),
                           Formats::number(qint64(d.tasksDone.size()))};
    // Has to grow in step with summary, under the same options, because csvSections() uses these
    // values only when both have the same length.
    c.sheetSummary << QString::number(qint64(d.tasksDone.size()));
    if (o.totalTime) {
        c.summary << std::pair{tr_(QStringLiteral("reports.tracked_time")),
                               Formats::duration(d.tracked)};
        c.sheetSummary << CsvKit::sheetMinutes(d.tracked);
    }
    if (o.income) {
        c.summary << std::pair{tr_(QStringLiteral("reports.income")), moneyText(d.income)};
        c.sheetSummary << CsvKit::sheetMoney(d.income);
    }

    const auto taskTitle = [&](const std::optional<QString>& uuid) {
        const TaskItem* t = byUuid(s.tasks, uuid);
        return t ? t->title : QString();
    };

    c.tasks.title = tr_(QStringLiteral("reports.tasks_done"));
    c.tasks.headers = {tr_(QStringLiteral("reports.col_task")),
                       tr_(QStringLiteral("reports.col_project")),
                       tr_(QStringLiteral("reports.col_date"))};
    // The header and the cells below depend on the same option; changing one without the other
    // would shift the columns.
    if (o.taskTime) c.tasks.headers << tr_(QStringLiteral("reports.col_duration"));
    for (const TaskItem& t : d.tasksDone) {
        QStringList row{t.title, projectTitle(s.projects, t.projectUuid),
                        Formats::date(t.doneAt->date())};
        QStringList sheet{t.title, projectTitle(s.projects, t.projectUuid),
                          CsvKit::sheetDate(t.doneAt->date())};
        if (o.taskTime) {
            const qint64 seconds = d.taskSeconds(t.uuid);
            // A task without counted time gets an empty readable cell, while its sheet cell still
            // receives a value from sheetMinutes().
            row << (seconds > 0 ? Formats::duration(seconds) : QString());
            sheet << CsvKit::sheetMinutes(seconds);
        }
        c.tasks.rows << row;
        c.tasks.sheetRows << sheet;

        const QString note = t.note.trimmed();
        // Skips only the details, which is why it comes after the rows are added: a task without
        // note or checklist still has its line in the table.
        if (note.isEmpty() && t.checklist.isEmpty()) continue;
        ReportTaskDetail detail{t.title, note, {}};
        for (const ChecklistItem& item : t.checklist)
            detail.checklist << (item.done ? QStringLiteral("[×] ") : QStringLiteral("[  ] ")) +
                                    item.text;
        c.details << detail;
    }

    c.workLog.title = tr_(QStringLiteral("reports.work_log"));
    c.workLog.headers = {tr_(QStringLiteral("reports.col_desc")), tr_(QStringLiteral("tasks.name")),
                         tr_(QStringLiteral("reports.col_date"))};
    if (o.taskTime) c.workLog.headers << tr_(QStringLiteral("reports.col_duration"));
    for (const TimeEntry& e : d.entries) {
        // An entry without a note is described by its project's title. The sheet row reuses the
        // first two cells, as only date and duration are formatted differently.
        QStringList row{e.note.isEmpty() ? projectTitle(s.projects, e.projectUuid) : e.note,
                        taskTitle(e.taskUuid), Formats::date(e.startedAt.date())};
        QStringList sheet{row.at(0), row.at(1), CsvKit::sheetDate(e.startedAt.date())};
        if (o.taskTime) {
            row << Formats::duration(e.durationSeconds);
            sheet << CsvKit::sheetMinutes(e.durationSeconds);
        }
        c.workLog.rows << row;
        c.workLog.sheetRows << sheet;
    }

    c.attachments.title = tr_(QStringLiteral("tasks.attachments"));
    c.attachments.headers = {tr_(QStringLiteral("projects.dossier_file")),
                             tr_(QStringLiteral("tasks.name")),
                             tr_(QStringLiteral("reports.col_project")),
                             tr_(QStringLiteral("projects.dossier_file_size"))};
    for (const TaskItem& t : d.involvedTasks)
        for (const TaskAttachment& a : t.attachments) {
            // Readable rows show the size as text with localized digits; sheet rows carry the
            // plain number.
            c.attachments.rows << QStringList{
                a.name, t.title, projectTitle(s.projects, t.projectUuid),
                Formats::faDigitsIfFa(AttachmentService::humanSize(a.size))};
            c.attachments.sheetRows << QStringList{
                a.name, t.title, projectTitle(s.projects, t.projectUuid), QString::number(a.size)};
        }

    if (o.income) {
        ReportTable income;
        income.title = tr_(QStringLiteral("reports.income"));
        income.headers = {tr_(QStringLiteral("reports.col_desc")),
                          tr_(QStringLiteral("reports.col_date")),
                          tr_(QStringLiteral("reports.col_amount"))};
        const RecordList<Invoice> invoices(s.invoices);
        for (const PaymentRecord& p : d.payments) {
            QString desc;
            QString amount;
            // Stays 0 for an ordinary payment and becomes -1 or 1 for a transfer, a zero transfer
            // counting as 1. One sign is added per row, so signs and rows share their index.
            int sign = 0;
            if (p.isTransfer()) {
                desc = Finance::transferLabel(invoices, p);
                sign = p.amount < 0 ? -1 : 1;
                // The magnitude through unsigned, so the most negative amount has one too.
                const quint64 magnitude =
                    p.amount < 0 ? quint64(0) - quint64(p.amount) : quint64(p.amount);
                // A transfer of -250 has magnitude 250 and is shown with a minus sign in front.
                // The most negative amount has a magnitude one above the signed maximum, so it is
                // capped before the cast back. The sheet row takes the signed amount as it is.
                amount = (sign < 0 ? QStringLiteral("−") : QStringLiteral("+")) +
                         moneyText(qint64(std::min<quint64>(magnitude, quint64(INT64_MAX))));
            } else {
                desc = p.note.isEmpty() ? projectTitle(s.projects, paymentProject(p, s.invoices))
                                        : p.note;
                amount = moneyText(p.amount);
            }
            income.rows << QStringList{desc, Formats::date(p.date.date()), amount};
            income.sheetRows << QStringList{desc, CsvKit::sheetDate(p.date.date()),
                                            CsvKit::sheetMoney(p.amount)};
            income.signs << sign;
        }
        // Set only when income is wanted, and csvSections() leaves the section out otherwise. An
        // empty table still counts as present.
        c.incomeTable = income;
    }
    return c;
}

QList<CsvSection> csvSections(const ReportContents& c) {
    QList<CsvSection> out;
    // The summary is laid on its side: labels become the headers and values the single row beneath
    // them.
    CsvSection head;
    head.title = c.title + QStringLiteral(" — ") + c.rangeLine;
    QStringList values;
    for (const auto& [label, value] : c.summary) {
        head.headers << label;
        values << value;
    }
    head.rows << values;
    // With lengths that differ, values would land under the wrong labels, so the section then goes
    // without sheet rows.
    if (c.sheetSummary.size() == values.size()) head.sheetRows << c.sheetSummary;
    out << head;
    const auto section = [&](const ReportTable& t) {
        out << CsvSection{t.title, t.headers, t.rows, c.emptyText, t.sheetRows};
    };
    section(c.tasks);
    section(c.workLog);
    section(c.attachments);
    if (c.incomeTable) section(*c.incomeTable);
    return out;
}

// The extension comes without its dot: "csv" gives work-report.csv when the language isn't
// Persian.
QString fileName(const QString& extension) {
    return (Formats::isFa() ? QStringLiteral("گزارش-کارها") : QStringLiteral("work-report")) +
           QLatin1Char('.') + extension;
}

}  // namespace Reports
