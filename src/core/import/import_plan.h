#pragma once

#include "import/csv_table.h"

#include <QCoro/QCoroTask>
#include "models/records.h"
#include "repos/record_list.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Time tracked elsewhere, brought in from another tracker's CSV export: read and matched against
// the records already here into a plan, which writes nothing, then applied in one step that one
// undo takes back whole.
namespace Import {

enum class Format { Toggl, Clockify, Harvest, Mapped };
inline constexpr int kFormatCount = 4;
QString formatName(Format f);  // "toggl", "clockify", "harvest", "mapped"

// What a column can hold. Duration reads "H:MM:SS", "H:MM" or decimal hours.
enum class Field {
    Client,
    Project,
    Task,
    Note,
    Billable,
    StartDate,
    StartTime,
    EndDate,
    EndTime,
    Duration,
    Rate,    // hourly rate in the file's currency
    Amount,  // billable amount in the file's currency (the rate follows from it and the duration)
};
inline constexpr int kFieldCount = 12;
QString fieldName(Field f);  // "client", "project", … as in the translation keys

// Field → column index of the header, or -1.
struct Mapping {
    std::array<int, kFieldCount> column;
    Mapping() { column.fill(-1); }
    int& operator[](Field f) { return column[std::size_t(f)]; }
    int operator[](Field f) const { return column[std::size_t(f)]; }
    bool operator==(const Mapping&) const = default;
};

// The format whose documented columns the header has, or Mapped.
Format detectFormat(const QStringList& header);
// The columns of a format in this header; for Mapped, a guess from common column names.
Mapping mappingFor(Format f, const QStringList& header);
// "import.error_mapping_date" or "import.error_mapping_duration" when the mapping cannot give
// a start date and a length for each row; "" when it can.
QString mappingProblem(const Mapping& m);

// A decimal number read exactly: value = units / 10^scale.
struct Decimal {
    qint64 units = 0;
    int scale = 0;
    // Latin, Persian or Arabic-Indic digits, an optional sign, "." (or a lone ",", "٫") as
    // decimal point and ",", "٬", "'", spaces as grouping. None for anything else.
    static std::optional<Decimal> parse(const QString& text);
    bool isZero() const { return units == 0; }
};

// round(a × b), half away from zero; none on overflow.
std::optional<qint64> roundedProduct(const Decimal& a, const Decimal& b);

// Pieces of one row, read exactly; none when the text does not parse.
std::optional<qint64> parseDuration(const QString& text);  // seconds
std::optional<QTime> parseTime(const QString& text);       // "13:05", "1:05:30 PM"
enum class DayOrder { MonthFirst, DayFirst };
std::optional<QDate> parseDate(const QString& text, DayOrder slashOrder);
std::optional<bool> parseBillable(const QString& text);  // empty: billable

struct Settings {
    Format format = Format::Mapped;
    Mapping mapping;                      // the columns read
    std::optional<Decimal> tomanPerUnit;  // toman for one unit of the file's currency
};

struct BadRow {
    int line = 0;
    QString reason;  // translation key
    QString value;   // the text that could not be read, if any
};

struct NameCount {
    int created = 0;
    int existing = 0;
};

// The records an import would bring in; nothing is written while building it.
struct Plan {
    Format format = Format::Mapped;
    QString problem;  // translation key when the file as a whole cannot be read

    NameCount clients, projects, tasks;
    int timeEntries = 0;
    qint64 totalSeconds = 0;
    qint64 billableSeconds = 0;
    qint64 billableAmount = 0;       // toman, from the rows' rates
    bool ratesWithoutToman = false;  // the file has rates but no toman rate was given

    std::vector<BadRow> badRows;
    QStringList existingNames;  // clients, projects and tasks matched, as they are named here

    // To be written, parents before children.
    std::vector<Client> newClients;
    std::vector<Project> newProjects;
    std::vector<TaskItem> newTasks;
    std::vector<TimeEntry> newEntries;

    // The lists matched against: a plan is applied only while they are the current ones.
    RecordListPtr<Client> seenClients;
    RecordListPtr<Project> seenProjects;
    RecordListPtr<TaskItem> seenTasks;

    bool isEmpty() const { return newEntries.empty(); }
};

struct Existing {
    RecordListPtr<Client> clients;
    RecordListPtr<Project> projects;
    RecordListPtr<TaskItem> tasks;
    static Existing current();  // the repositories' lists (UI thread)
};

// Called every few thousand rows with (rows done, rows in all); false cancels (the plan then
// comes back with problem "import.cancelled").
using Progress = std::function<bool(int, int)>;

// Pure: reads only its arguments, so it may run on any thread.
Plan buildPlan(const CsvTable& table, const Settings& settings, const Existing& existing,
               const Progress& progress = {});

// What an applied import wrote, kept for undo.
struct Batch {
    QStringList clients, projects, tasks, entries;
    bool isEmpty() const {
        return clients.isEmpty() && projects.isEmpty() && tasks.isEmpty() && entries.isEmpty();
    }
    // Removes every record of the import (tombstones, so the removal syncs too).
    void undo() const;
    // The same in steps of `step` records with the event loop running between them; the lists
    // change once, at the end (also after a store error, which then reaches the caller).
    static QCoro::Task<void> undoInSteps(std::shared_ptr<const Batch> batch,
                                         std::function<void(int, int)> progress, int step = 500);
};

// Whether the plan was matched against the repositories' current lists.
bool isCurrent(const Plan& plan);
// Writes the plan's records (UI thread). A store error removes what this call wrote and reaches
// the caller. The plan must be current.
Batch apply(const Plan& plan);
// The same, in steps of `step` records with the event loop running between them, so the window
// keeps drawing; `progress(done, total)` after each step. The lists change once, at the end.
QCoro::Task<Batch> applyInSteps(std::shared_ptr<const Plan> plan,
                                std::function<void(int, int)> progress, int step = 500);

}  // namespace Import
