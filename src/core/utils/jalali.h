#pragma once

#include <QDate>

#include <optional>
#include <stdexcept>

// The arithmetic Solar Hijri calendar (Borkowski). Its table of break years makes it agree
// with the astronomical calendar far longer than the plain 33-year rule, but only for Jalali
// years kMinYear..kMaxYear: everything outside fails with JalaliRangeError instead of
// producing a plausible but wrong date.
namespace Jalali {

constexpr int kMinYear = -61;
constexpr int kMaxYear = 3177;

class JalaliRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

struct Date {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    friend bool operator==(const Date&, const Date&) = default;
};

bool isValidYear(int year);
bool isValid(int year, int month, int day);

bool isLeap(int year);                 // throws JalaliRangeError outside the valid years
int monthLength(int year, int month);  // 31, 30, 29 or 30; throws on a bad year or month
int yearLength(int year);              // 365 or 366

// Julian day number of 1 Farvardin of the year.
qint64 newYearJulianDay(int year);

// Conversions; both throw JalaliRangeError for dates the calendar does not cover.
Date fromJulianDay(qint64 jd);
qint64 toJulianDay(int year, int month, int day);
Date fromGregorian(const QDate& date);  // an invalid QDate throws as well
QDate toGregorian(int year, int month, int day);
inline QDate toGregorian(const Date& d) {
    return toGregorian(d.year, d.month, d.day);
}

std::optional<Date> tryFromGregorian(const QDate& date);

// Julian days of the first and last day the calendar covers.
qint64 firstJulianDay();
qint64 lastJulianDay();

// Weeks start on Saturday: Saturday 0 ... Friday 6.
int weekdayIndex(const QDate& date);
QDate weekStart(const QDate& date);

}  // namespace Jalali
