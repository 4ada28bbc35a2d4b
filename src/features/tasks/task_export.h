#pragma once

#include "export/csv_kit.h"
#include "models/client.h"
#include "models/project.h"
#include "models/task_item.h"
#include "models/time_entry.h"
#include "task_filter.h"

#include <QList>
#include <QStringList>

#include <vector>

class PdfDocument;
class PdfKit;

// Which tasks an export holds.
enum class TaskDoneChoice { all, open, done };

// The tasks screen's document, shared by the PDF and the CSV.
namespace TaskExport {

struct Item {
    QString heading;          // "n. title — status · priority"
    QString meta;             // project, client, due and done dates, whichever exist
    QString note;             // trimmed
    QStringList checklist;    // "[×] text" / "[  ] text"
    QStringList cells;        // the CSV row
};

struct Contents {
    QString title;
    QStringList lines;  // the subtitle lines
    QList<Item> items;
};

struct Sources {
    const std::vector<Project>& projects;
    const std::vector<Client>& clients;
    const std::vector<TimeEntry>& entries;
};

QString choiceKey(TaskDoneChoice c);
// Open tasks in work order, done ones in finish order; "all" gives the open ones, then the done
// ones in the order of the list given.
std::vector<const TaskItem*> ordered(const std::vector<const TaskItem*>& shown, TaskDoneChoice c);
Contents contents(const std::vector<const TaskItem*>& shown, TaskDoneChoice c,
                  const TaskFilter& filter, const Sources& s);
PdfDocument document(const Contents& c, const PdfKit& kit);
CsvSection csvSection(const Contents& c);
QStringList csvHeaders();
// Named in the interface language: the Persian word for tasks in Persian, else tasks.pdf.
QString fileName(const QString& extension);

}  // namespace TaskExport
