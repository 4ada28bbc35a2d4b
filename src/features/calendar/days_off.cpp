#include "days_off.h"

#include "utils/jalali.h"

#include <array>

namespace {

// The official holidays that fall on a fixed solar date. Holidays of the lunar calendar move
// each year: add them as entries with their Jalali year.
constexpr std::array<DaysOff::Holiday, 10> kHolidays{{
    {0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 1, 4},  // Nowruz
    {0, 1, 12},                                   // Islamic Republic Day
    {0, 1, 13},                                   // Nature Day
    {0, 3, 14}, {0, 3, 15},                       // Khomeini's death, the 15 Khordad uprising
    {0, 11, 22},                                  // Revolution Day
    {0, 12, 29},                                  // Oil nationalisation
}};

}  // namespace

namespace DaysOff {

bool isHoliday(int year, int month, int day) {
    for (const Holiday& h : kHolidays)
        if ((h.year == 0 || h.year == year) && h.month == month && h.day == day) return true;
    return false;
}

bool isDayOff(const QDate& day) {
    if (!day.isValid()) return false;
    if (day.dayOfWeek() == Qt::Friday) return true;
    const auto j = Jalali::tryFromGregorian(day);
    return j && isHoliday(j->year, j->month, j->day);
}

}  // namespace DaysOff
