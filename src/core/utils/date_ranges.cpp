/*
 * Builds day, week, Jalali month and Jalali year ranges in local time. Each range is half-open: it
 * includes its start and ends where the next one starts, so neighbours share no instant. The
 * ranges around the present take their date from Clock, so an override there moves them too.
 */
#include "utils/date_ranges.h"

#include "utils/clock.h"
#include "utils/jalali.h"

namespace {

// startOfDay rather than QTime(0, 0): where a clock change falls at midnight the day starts
// at the first instant that exists.
QDateTime startOf(const QDate& day) {
    return day.startOfDay(Qt::LocalTime);
}

DateRange between(const QDate& first, const QDate& next) {
    return {startOf(first), startOf(next)};
}

QDate today() {
    return Clock::now().toLocalTime().date();
}

}  // namespace

bool DateRange::contains(const QDateTime& d) const {
    return DateRanges::inRange(d, start, end);
}

DateRange DateRanges::dayOf(const QDate& day) {
    return between(day, day.addDays(1));
}

DateRange DateRanges::weekOf(const QDate& day) {
    const QDate saturday = Jalali::weekStart(day);
    return between(saturday, saturday.addDays(7));
}

DateRange DateRanges::jalaliMonthOf(const QDate& day) {
    const JalaliMonthRange r = monthsBefore(day, 0);
    return {r.start, r.end};
}

DateRange DateRanges::jalaliYearOf(const QDate& day) {
    const int year = Jalali::fromGregorian(day).year;
    const QDate first = Jalali::toGregorian(year, 1, 1);
    return between(first, first.addDays(Jalali::yearLength(year)));
}

JalaliMonthRange DateRanges::monthsBefore(const QDate& day, int n) {
    const Jalali::Date j = Jalali::fromGregorian(day);
    // Months counted from year 0 so that going back wraps through years with plain division.
    const qint64 index = qint64(j.year) * 12 + (j.month - 1) - n;
    // Plain division rounds toward zero, so negative indexes are shifted to round down, which
    // keeps the month within 1 to 12: index -1 gives year -1, month 12. Three months before month
    // 2 of 1403 is index 16834, which gives year 1402, month 11.
    const qint64 yearIndex = index >= 0 ? index / 12 : (index - 11) / 12;
    const int year = int(yearIndex);
    const int month = int(index - yearIndex * 12) + 1;
    const QDate first = Jalali::toGregorian(year, month, 1);
    const QDate next = first.addDays(Jalali::monthLength(year, month));
    return {startOf(first), startOf(next), month, year};
}

DateRange DateRanges::today() {
    // The leading :: picks the helper above that returns a QDate; a bare today() would call this
    // member itself.
    return dayOf(::today());
}
DateRange DateRanges::thisWeek() {
    return weekOf(::today());
}
DateRange DateRanges::thisMonth() {
    return jalaliMonthOf(::today());
}
DateRange DateRanges::thisYear() {
    return jalaliYearOf(::today());
}
JalaliMonthRange DateRanges::monthsAgo(int n) {
    return monthsBefore(::today(), n);
}

bool DateRanges::inRange(const QDateTime& d, const QDateTime& start, const QDateTime& end) {
    // An invalid time lies in no range, and is ruled out before the comparisons.
    if (!d.isValid()) return false;
    return d >= start && d < end;
}
