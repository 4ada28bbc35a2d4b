/*
 * Works out month grids, due events and tracked time for the calendar in free functions that keep
 * no state. monthOf and shifted pick a month and grid lays it out; eventCounts and workedByDay
 * then place records on that grid by day number, while eventsOn and workedOn answer for a single
 * date. Stored times are turned into local time before their date is taken. intensity and
 * tintOpacity turn tracked seconds into a shade.
 */
#include "calendar_rules.h"

#include "utils/jalali.h"

#include <algorithm>

namespace {

// Validity is tested first because an invalid time has an invalid date, which would equal an
// invalid day. The conversion matters near midnight: 22:30 UTC on the 4th is 02:00 on the 5th at
// UTC+3:30.
bool onDay(const std::optional<QDateTime>& d, const QDate& day) {
    return d && d->isValid() && d->toLocalTime().date() == day;
}

bool isOpenProject(ProjectStatus s) {
    return s == ProjectStatus::active || s == ProjectStatus::review || s == ProjectStatus::lead ||
           s == ProjectStatus::paused;
}

// Names the closed statuses, so a status added to the enum counts as open here, while
// isOpenProject would take a new one as closed.
bool isOpenInvoice(InvoiceStatus s) {
    return s != InvoiceStatus::paid && s != InvoiceStatus::voided && s != InvoiceStatus::draft;
}

// The day number within the grid's month, or 0 outside it.
int dayIn(const MonthGrid& g, const QDate& date) {
    if (!date.isValid()) return 0;
    const qint64 n = g.firstDay.daysTo(date) + 1;
    return n >= 1 && n <= g.days ? int(n) : 0;
}

}  // namespace

namespace CalendarRules {

MonthGrid grid(YearMonth shown, bool jalali) {
    MonthGrid g;
    g.shown = shown;
    g.jalali = jalali;
    if (jalali) {
        g.days = Jalali::monthLength(shown.year, shown.month);
        g.firstDay = Jalali::toGregorian(shown.year, shown.month, 1);
        g.leadingBlanks = Jalali::weekdayIndex(g.firstDay);
    } else {
        g.firstDay = QDate(shown.year, shown.month, 1);
        g.days = g.firstDay.daysInMonth();
        g.leadingBlanks = g.firstDay.dayOfWeek() % 7;  // Sunday (7) first
    }
    return g;
}

YearMonth monthOf(const QDate& day, bool jalali) {
    if (jalali) {
        const Jalali::Date j = Jalali::fromGregorian(day);
        return {j.year, j.month};
    }
    return {day.year(), day.month()};
}

// Counts months from year 0 and divides rounding down, so the month stays in 1..12 below zero too.
// 1403/12 plus 1 gives index 16848, which is 1404/1; 0/1 minus 1 gives index -1, year -1, month
// 12.
YearMonth shifted(YearMonth from, int months) {
    const int index = from.year * 12 + (from.month - 1) + months;
    const int year = index >= 0 ? index / 12 : (index - 11) / 12;
    return {year, index - year * 12 + 1};
}

QStringList weekdayInitials(bool jalali) {
    if (jalali)
        return {QStringLiteral("ش"), QStringLiteral("ی"), QStringLiteral("د"), QStringLiteral("س"),
                QStringLiteral("چ"), QStringLiteral("پ"), QStringLiteral("ج")};
    return {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
            QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S")};
}

std::vector<DayEvent> eventsOn(const QDate& day, const CalendarSources& s) {
    std::vector<DayEvent> out;
    for (const TaskItem& t : s.tasks)
        if (onDay(t.dueAt, day)) out.push_back({DayEvent::Task, t.uuid});
    for (const Project& p : s.projects)
        if (isOpenProject(p.status) && onDay(p.dueDate, day)) out.push_back({DayEvent::ProjectDue, p.uuid});
    for (const Milestone& m : s.milestones)
        if (m.status != MilestoneStatus::paid && onDay(m.dueDate, day))
            out.push_back({DayEvent::MilestoneDue, m.uuid});
    for (const Invoice& inv : s.invoices)
        if (isOpenInvoice(inv.status) && onDay(inv.dueDate, day))
            out.push_back({DayEvent::InvoiceDue, inv.uuid});
    return out;
}

// Applies the same status filters as eventsOn; change both together, or a day's count no longer
// matches its list.
QHash<int, int> eventCounts(const MonthGrid& g, const CalendarSources& s) {
    QHash<int, int> days;
    const auto mark = [&](const std::optional<QDateTime>& d) {
        if (d && d->isValid())
            if (const int n = dayIn(g, d->toLocalTime().date())) ++days[n];
    };
    for (const TaskItem& t : s.tasks) mark(t.dueAt);
    for (const Project& p : s.projects)
        if (isOpenProject(p.status)) mark(p.dueDate);
    for (const Milestone& m : s.milestones)
        if (m.status != MilestoneStatus::paid) mark(m.dueDate);
    for (const Invoice& inv : s.invoices)
        if (isOpenInvoice(inv.status)) mark(inv.dueDate);
    return days;
}

QHash<int, qint64> workedByDay(const MonthGrid& g, const std::vector<TimeEntry>& entries) {
    QHash<int, qint64> worked;
    for (const TimeEntry& e : entries)
        if (const int n = dayIn(g, e.startedAt.toLocalTime().date())) worked[n] += e.durationSeconds;
    return worked;
}

// An entry that runs past midnight counts wholly for the day it started, as in workedByDay.
qint64 workedOn(const QDate& day, const std::vector<TimeEntry>& entries) {
    qint64 sum = 0;
    for (const TimeEntry& e : entries)
        if (e.startedAt.isValid() && e.startedAt.toLocalTime().date() == day) sum += e.durationSeconds;
    return sum;
}

// Half of the maximum gives 0.5 × 0.75 + 0.25 = 0.625, which tintOpacity turns into 0.3; from the
// maximum up it stays at 1, an opacity of 0.42.
double intensity(qint64 seconds, qint64 maxSeconds) {
    if (seconds <= 0 || maxSeconds <= 0) return 0;
    return std::min(1.0, double(seconds) * kIntensityScale / double(maxSeconds) + kMinIntensity);
}

double tintOpacity(double intensity) {
    return intensity * kTintScale + kTintBase;
}

}  // namespace CalendarRules
