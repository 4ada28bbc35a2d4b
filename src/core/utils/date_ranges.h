#pragma once

#include <QDateTime>

// The periods used by filters, summaries and the ledger: half-open [start, end) in local
// time, Saturday-first weeks and Jalali months and years whatever the interface language.
// "Now" is Clock::now(), so tests can stand the program on any day.
struct DateRange {
    QDateTime start;
    QDateTime end;
    bool contains(const QDateTime& d) const;
};

struct JalaliMonthRange {
    QDateTime start;
    QDateTime end;
    int month = 0;  // 1..12
    int year = 0;   // Jalali year
};

class DateRanges {
public:
    DateRanges() = delete;

    static DateRange today();
    static DateRange thisWeek();
    static DateRange thisMonth();
    static DateRange thisYear();
    static JalaliMonthRange monthsAgo(int n);  // n = 0 is the current month

    // The same, for a given local day instead of today.
    static DateRange dayOf(const QDate& day);
    static DateRange weekOf(const QDate& day);
    static DateRange jalaliMonthOf(const QDate& day);
    static DateRange jalaliYearOf(const QDate& day);
    static JalaliMonthRange monthsBefore(const QDate& day, int n);

    // An invalid d stands for none and is never in range.
    static bool inRange(const QDateTime& d, const QDateTime& start, const QDateTime& end);
};
