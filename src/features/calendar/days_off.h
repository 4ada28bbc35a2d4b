#pragma once

#include <QDate>

// Days off of the Jalali calendar: Fridays and the official holidays in the table of
// days_off.cpp (fixed solar dates for every year; dated entries of one year can be added there).
namespace DaysOff {

struct Holiday {
    int year;  // 0: every year
    int month;
    int day;
};

bool isHoliday(int jalaliYear, int jalaliMonth, int jalaliDay);
bool isDayOff(const QDate& day);

}  // namespace DaysOff
