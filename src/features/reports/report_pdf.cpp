/*
 * Turns finished report contents into the printed document: the callback given to the kit builds
 * one flat list of blocks, appended in reading order. Tasks, work log and attachments get a
 * section every time, while task details and income appear only when the contents carry them.
 * Texts arrive formatted, so only the labels around the task details are translated here.
 */
#include "pdf/pdf_kit.h"
#include "report_data.h"
#include "utils/localization.h"


namespace Reports {

PdfDocument document(const ReportContents& c, const PdfKit& kit) {
    return kit.document([&] {
        QList<PdfBlock> blocks;
        blocks << kit.header(c.title, {c.rangeLine, c.filterLine}) << kit.gap(14);
        blocks << kit.summaryCards(c.summary);

        // Keyed by column index and shared by the task and work log tables, so both must keep the
        // same column order; columns 0 and 1 split the flexible width 3 to 2.
        const QMap<int, PdfColumnWidth> listWidths{{0, PdfColumnWidth::flex(3)},
                                                   {1, PdfColumnWidth::flex(2)},
                                                   {2, PdfColumnWidth::fixed(85)},
                                                   {3, PdfColumnWidth::fixed(58)}};
        blocks << kit.sectionTitle(c.tasks.title)
               << kit.table(c.emptyText, c.tasks.headers, c.tasks.rows, listWidths);

        // Without details the heading is left out too, whereas the tables hand emptyText to the
        // kit for the case of no rows.
        if (!c.details.isEmpty()) {
            blocks << kit.sectionTitle(tr_(QStringLiteral("reports.task_details")));
            const QString noteLabel = tr_(QStringLiteral("tasks.note"));
            const QString checklistLabel = tr_(QStringLiteral("tasks.checklist"));
            for (const ReportTaskDetail& d : c.details) {
                blocks << kit.subsectionTitle(d.title);
                // Note and checklist are independent: a task with neither prints just its title.
                if (!d.note.isEmpty())
                    blocks << kit.caption(noteLabel, 9, PdfColors::gray, 2)
                           << kit.paragraph(d.note);
                if (!d.checklist.isEmpty()) {
                    blocks << kit.caption(checklistLabel, 9, PdfColors::gray, 4);
                    for (const QString& item : d.checklist)
                        blocks << kit.line(item, 10, PdfColors::ink);
                }
            }
        }

        blocks << kit.sectionTitle(c.workLog.title)
               << kit.table(c.emptyText, c.workLog.headers, c.workLog.rows, listWidths);
        blocks << kit.sectionTitle(c.attachments.title)
               << kit.table(c.emptyText, c.attachments.headers, c.attachments.rows,
                            {{0, PdfColumnWidth::flex(3)},
                             {1, PdfColumnWidth::flex(2)},
                             {2, PdfColumnWidth::flex(2)},
                             {3, PdfColumnWidth::fixed(62)}});
        if (c.incomeTable)
            blocks << kit.sectionTitle(c.incomeTable->title)
                   << kit.table(c.emptyText, c.incomeTable->headers, c.incomeTable->rows,
                                {{0, PdfColumnWidth::flex(3)},
                                 {1, PdfColumnWidth::fixed(90)},
                                 {2, PdfColumnWidth::fixed(95)}});
        return blocks;
    });
}

}  // namespace Reports
