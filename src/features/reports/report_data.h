#pragma once

#include "export/csv_kit.h"
#include "models/client.h"
#include "models/expense.h"
#include "models/invoice.h"
#include "models/payment_record.h"
#include "models/project.h"
#include "models/task_item.h"
#include "models/time_entry.h"
#include "utils/date_ranges.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

enum class ReportPeriod { today, thisMonth, thisYear, custom };

// What the report covers: the period and the optional client and project.
struct ReportFilter {
    ReportPeriod period = ReportPeriod::thisMonth;
    std::optional<QDate> from;
    std::optional<QDate> to;
    std::optional<QString> clientUuid;
    std::optional<QString> projectUuid;

    bool filtering() const { return clientUuid.has_value() || projectUuid.has_value(); }
};

// What goes into an exported report (the screen always shows everything).
struct ReportOptions {
    bool taskTime = true;
    bool totalTime = true;
    bool income = true;
};

// The records a report is taken from: the repositories' current lists.
struct ReportSources {
    const std::vector<Client>& clients;
    const std::vector<Project>& projects;
    const std::vector<TaskItem>& tasks;
    const std::vector<TimeEntry>& entries;
    const std::vector<PaymentRecord>& payments;
    const std::vector<Expense>& expenses;
    const std::vector<Invoice>& invoices;
};

// The figures and lists of one period, recomputed from the records on every change.
struct ReportData {
    DateRange range;
    std::vector<TaskItem> tasksDone;      // newest finish first
    std::vector<TimeEntry> entries;       // newest start first
    std::vector<PaymentRecord> payments;  // newest first
    std::vector<Expense> expenses;
    std::vector<TaskItem> involvedTasks;  // done or timed, by title
    qint64 tracked = 0;                   // seconds
    qint64 income = 0;
    qint64 expensesTotal = 0;

    qint64 net() const { return income - expensesTotal; }
    // Income per tracked hour, rounded half away from zero; nothing unless both are above 0.
    std::optional<qint64> hourlyValue() const;
    // The seconds of this period's entries of one task.
    qint64 taskSeconds(const QString& taskUuid) const;
};

// One table of the exported report, shared by the PDF and the CSV.
struct ReportTable {
    QString title;
    QStringList headers;
    QList<QStringList> rows;
    QList<QStringList> sheetRows = {};  // for spreadsheets: ISO dates, minutes, plain integers
    QList<int> signs;  // income table only: per row -1, 0 or +1 (transfer halves carry a sign)
};

struct ReportTaskDetail {
    QString title;
    QString note;           // trimmed; "" for none
    QStringList checklist;  // "[×] text" / "[  ] text"
};

// The exported report's contents, texts already translated and formatted.
struct ReportContents {
    QString title;
    QString rangeLine;
    QString filterLine;
    QList<std::pair<QString, QString>> summary;
    QStringList sheetSummary;  // the summary's values for spreadsheets
    ReportTable tasks;
    QList<ReportTaskDetail> details;
    ReportTable workLog;
    ReportTable attachments;
    std::optional<ReportTable> incomeTable;  // only with the income option
    QString emptyText;
};

namespace Reports {

// [start, end) of the period on the given day. A custom range runs from the from date (today
// when unset) to the end of the to date (else the from date, else today); a to date before the
// from date gives an empty range.
DateRange rangeOf(const ReportFilter& filter, const QDate& today);

// The projects a filter selects: those of the filtered client (all without one), narrowed to
// the filtered project.
QSet<QString> selectedProjects(const ReportFilter& filter, const std::vector<Project>& projects);

// A payment's project: its own, else its invoice's.
std::optional<QString> paymentProject(const PaymentRecord& p, const std::vector<Invoice>& invoices);
// A payment's client: its own, else its invoice's, else its project's.
std::optional<QString> paymentClient(const PaymentRecord& p, const std::vector<Invoice>& invoices,
                                     const std::vector<Project>& projects);

ReportData compute(const ReportFilter& filter, const ReportSources& sources, const QDate& today);

// The filters after records went away: a filter naming a missing client or project is cleared.
ReportFilter consistent(ReportFilter filter, const std::vector<Client>& clients,
                        const std::vector<Project>& projects);
// Choosing a client drops a project filter of another client.
ReportFilter withClient(ReportFilter filter, const std::optional<QString>& clientUuid,
                        const std::vector<Project>& projects);

// The copied summary, one item per line.
QString summaryText(const ReportData& data, const ReportOptions& options,
                    const std::vector<Project>& projects);

ReportContents contents(const ReportData& data, const ReportFilter& filter,
                        const ReportOptions& options, const ReportSources& sources);

QList<CsvSection> csvSections(const ReportContents& c);
// "گزارش-کارها" in Persian, "work-report" otherwise, with the extension.
QString fileName(const QString& extension);

// The range line's dates: the start and the last day covered.
QString rangeLine(const DateRange& range);

}  // namespace Reports

class PdfDocument;
class PdfKit;

namespace Reports {
// The work report as a printed document, laid out in the kit's direction.
PdfDocument document(const ReportContents& c, const PdfKit& kit);
}  // namespace Reports
