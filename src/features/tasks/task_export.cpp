/*
 * Turns a list of tasks into one neutral content structure and lays that out as a PDF or as a CSV
 * section. contents() sorts the list through ordered(), resolves projects, clients and tracked
 * time, and formats the text; document() and csvSection() both start from that result, so the two
 * formats hold the same tasks in the same order. No state is kept between calls: the output
 * depends on the arguments and the interface language. The cells of a row carry no column names,
 * so their order must stay that of csvHeaders().
 */
#include "task_export.h"

#include "pdf/pdf_kit.h"
#include "repos/record_list.h"
#include "task_vocabulary.h"
#include "utils/formats.h"
#include "utils/localization.h"

namespace TaskExport {

namespace {

QString checklistLine(const ChecklistItem& i) {
    return (i.done ? QStringLiteral("[×]") : QStringLiteral("[  ]")) + u' ' + i.text;
}

}  // namespace

QString choiceKey(TaskDoneChoice c) {
    switch (c) {
        case TaskDoneChoice::all: return QStringLiteral("common.all");
        case TaskDoneChoice::open: return QStringLiteral("tasks.export_open");
        case TaskDoneChoice::done: return QStringLiteral("tasks.status_done");
    }
    return {};
}

// Copies pointers only, so the tasks behind `shown` must outlive the returned list. The split by
// status comes first because the open and the done half are sorted by different rules.
std::vector<const TaskItem*> ordered(const std::vector<const TaskItem*>& shown, TaskDoneChoice c) {
    std::vector<const TaskItem*> open, done;
    for (const TaskItem* t : shown) (t->status == TaskStatus::done ? done : open).push_back(t);
    TaskWords::sortWork(open);
    if (c == TaskDoneChoice::open) return open;
    if (c == TaskDoneChoice::done) {
        TaskWords::sortFinish(done);
        return done;
    }
    // With a finished task A and open tasks B and C shown, the result is B and C in work order,
    // then A; several finished tasks keep the order they had in `shown`.
    open.insert(open.end(), done.begin(), done.end());
    return open;
}

Contents contents(const std::vector<const TaskItem*>& shown, TaskDoneChoice choice,
                  const TaskFilter& filter, const Sources& s) {
    const std::vector<const TaskItem*> list = ordered(shown, choice);
    Contents out;
    out.title = tr_(QStringLiteral("tasks.pdf_title"));
    // A filter uuid that matches no record gives null, and the subtitle then falls back to the
    // "all" label.
    const Client* filteredClient = findByUuid(s.clients, filter.clientUuid);
    const Project* filteredProject = findByUuid(s.projects, filter.projectUuid);
    out.lines << QStringList{tr_(TaskFilter::periodKey(filter.period)),
                             tr_(QStringLiteral("reports.client")) + QStringLiteral(": ") +
                                 (filteredClient ? filteredClient->name
                                                 : tr_(QStringLiteral("reports.all_clients"))),
                             tr_(QStringLiteral("reports.project")) + QStringLiteral(": ") +
                                 (filteredProject ? filteredProject->title
                                                  : tr_(QStringLiteral("reports.all_projects"))),
                             tr_(choiceKey(choice))}
                     .join(Formats::wideDot());
    out.lines << tr_(QStringLiteral("tasks.pdf_count")) + QStringLiteral(": ") +
                     Formats::number(qint64(list.size()));

    // Sums the time per task in one pass, so the loop below needs a lookup for each task and not a
    // scan of the entries. Entries without a task are left out.
    QHash<QString, qint64> tracked;
    for (const TimeEntry& e : s.entries)
        if (e.taskUuid) tracked[*e.taskUuid] += e.durationSeconds;

    int n = 0;
    for (const TaskItem* t : list) {
        ++n;
        const Project* p = findByUuid(s.projects, t->projectUuid);
        // A task has no client of its own: it is reached through the project, so a task without a
        // project has neither.
        const Client* c = p ? findByUuid(s.clients, p->clientUuid) : nullptr;
        const QString status = TaskWords::statusLabel(t->status);
        const QString priority = TaskWords::priorityLabel(t->priority);
        const QString due = t->dueAt ? Formats::date(*t->dueAt) : QString();
        const QString doneDate = t->doneAt ? Formats::date(*t->doneAt) : QString();
        Item item;
        // Only the running number is converted to Persian digits; digits typed in the title stay
        // as they are.
        item.heading = Formats::faDigitsIfFa(QString::number(n)) + QStringLiteral(". ") + t->title +
                       QStringLiteral(" — ") + status + QStringLiteral(" · ") + priority;
        QStringList meta;
        if (p) meta << tr_(QStringLiteral("tasks.project")) + QStringLiteral(": ") + p->title;
        if (c) meta << tr_(QStringLiteral("reports.client")) + QStringLiteral(": ") + c->name;
        if (t->dueAt) meta << tr_(QStringLiteral("tasks.due")) + QStringLiteral(": ") + due;
        if (t->doneAt)
            meta << tr_(QStringLiteral("tasks.status_done")) + QStringLiteral(": ") + doneDate;
        item.meta = meta.join(Formats::wideDot());
        item.note = t->note.trimmed();
        for (const ChecklistItem& i : t->checklist) item.checklist << checklistLine(i);
        const qint64 seconds = tracked.value(t->uuid);
        // Same order as csvHeaders(): a column added here must be added there at the same place.
        // Tracked time is cut to whole minutes: 150 seconds give "2" and 45 give "0", while a task
        // with no time has an empty cell.
        item.cells = {t->title,
                      status,
                      priority,
                      p ? p->title : QString(),
                      c ? c->name : QString(),
                      due,
                      doneDate,
                      t->estimateMinutes >= 1 ? QString::number(t->estimateMinutes) : QString(),
                      seconds >= 1 ? QString::number(seconds / 60) : QString(),
                      item.checklist.join(u'\n'),
                      item.note};
        out.items << item;
    }
    return out;
}

PdfDocument document(const Contents& c, const PdfKit& kit) {
    // The builder captures `c` and `kit` by reference, so both must stay alive for as long as the
    // kit may call it.
    return kit.document([&] {
        QList<PdfBlock> blocks;
        blocks << kit.header(c.title, c.lines);
        // An empty export still carries the header, so the reader sees which filter found nothing.
        if (c.items.isEmpty()) {
            blocks << kit.gap(14) << kit.paragraph(tr_(QStringLiteral("reports.pdf_empty")));
            return blocks;
        }
        const QString noteLabel = tr_(QStringLiteral("tasks.note"));
        const QString checklistLabel = tr_(QStringLiteral("tasks.checklist"));
        for (const Item& i : c.items) {
            blocks << kit.subsectionTitle(i.heading);
            if (!i.meta.isEmpty()) blocks << kit.line(i.meta, 10, PdfColors::gray);
            if (!i.note.isEmpty())
                blocks << kit.caption(noteLabel, 9, PdfColors::gray, 2) << kit.paragraph(i.note);
            if (!i.checklist.isEmpty()) {
                blocks << kit.caption(checklistLabel, 9, PdfColors::gray, 4);
                for (const QString& line : i.checklist)
                    blocks << kit.line(line, 10, PdfColors::ink);
            }
        }
        return blocks;
    });
}

QStringList csvHeaders() {
    QStringList out;
    for (const char* key : {"tasks.name", "tasks.status", "tasks.priority", "tasks.project",
                            "reports.client", "tasks.due", "tasks.status_done", "tasks.estimate",
                            "tasks.tracked_time", "tasks.checklist", "tasks.note"})
        out << tr_(QString::fromLatin1(key));
    return out;
}

CsvSection csvSection(const Contents& c) {
    CsvSection s;
    s.title = c.title + QStringLiteral(" — ") + c.lines.join(QStringLiteral(" · "));
    s.headers = csvHeaders();
    // Rows are the cells exactly as contents() built them; no formatting happens here.
    for (const Item& i : c.items) s.rows << i.cells;
    s.emptyText = tr_(QStringLiteral("reports.pdf_empty"));
    return s;
}

// The extension comes without its dot: "csv" gives "tasks.csv" outside Persian.
QString fileName(const QString& extension) {
    return (Formats::isFa() ? QStringLiteral("تسکها") : QStringLiteral("tasks")) + u'.' + extension;
}

}  // namespace TaskExport
