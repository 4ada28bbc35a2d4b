#pragma once

#include "models/invoice.h"
#include "models/milestone.h"
#include "models/project.h"
#include "models/task_item.h"
#include "models/time_entry.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QString>

#include <vector>

// The records the calendar is derived from: the repositories' current lists.
struct CalendarSources {
    const std::vector<TaskItem>& tasks;
    const std::vector<Project>& projects;
    const std::vector<Milestone>& milestones;
    const std::vector<Invoice>& invoices;
    const std::vector<TimeEntry>& entries;
};

struct YearMonth {
    int year = 0;
    int month = 0;  // 1..12
    bool operator==(const YearMonth&) const = default;
};

// One displayed month: Jalali with Saturday-first weeks, or Gregorian with Sunday-first weeks.
struct MonthGrid {
    YearMonth shown;
    bool jalali = true;
    int leadingBlanks = 0;  // empty cells before day 1
    int days = 0;
    QDate firstDay;          // Gregorian date of day 1

    QDate dateOf(int day) const { return firstDay.addDays(day - 1); }
};

// Something that falls due on a day, in the order the day list shows them.
struct DayEvent {
    enum Kind { Task, ProjectDue, MilestoneDue, InvoiceDue };
    Kind kind = Task;
    QString uuid;
};

namespace CalendarRules {

constexpr double kMinIntensity = 0.25;
constexpr double kIntensityScale = 0.75;
constexpr double kTintBase = 0.1;
constexpr double kTintScale = 0.32;

MonthGrid grid(YearMonth shown, bool jalali);
// The month of a day in the chosen calendar.
YearMonth monthOf(const QDate& day, bool jalali);
// Moves by whole months, wrapping the month within 1..12.
YearMonth shifted(YearMonth from, int months);

// The weekday initials in the order of the grid's columns.
QStringList weekdayInitials(bool jalali);

// Everything due on a day: tasks (done ones too), open projects, unpaid milestones and open
// invoices, each kind in the repositories' order.
std::vector<DayEvent> eventsOn(const QDate& day, const CalendarSources& s);
// The number of events per day number of the month (days without any are absent).
QHash<int, int> eventCounts(const MonthGrid& g, const CalendarSources& s);
// Tracked seconds per day number of the month, by the entries' start dates.
QHash<int, qint64> workedByDay(const MonthGrid& g, const std::vector<TimeEntry>& entries);
qint64 workedOn(const QDate& day, const std::vector<TimeEntry>& entries);

// min(1, seconds × 0.75 ÷ max + 0.25) when both are above 0, else 0.
double intensity(qint64 seconds, qint64 maxSeconds);
// The green tint's opacity of a day with tracked time.
double tintOpacity(double intensity);

}  // namespace CalendarRules
