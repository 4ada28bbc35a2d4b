/*
 * Converts between Gregorian and Jalali dates by way of Julian day numbers. yearInfo() finds the
 * March day on which a Jalali year begins and whether it is leap; newYearDay() turns that into a
 * day number, and both conversions count days from there. The public functions check the year
 * before calling these helpers, which do no checking themselves. The covered range is computed at
 * compile time from the same arithmetic, so it follows kMinYear and kMaxYear.
 */
#include "utils/jalali.h"

#include <string>

namespace Jalali {

namespace {

// Years at which the leap pattern restarts; the last one closes the valid range.
constexpr int kBreaks[] = {-61,  9,    38,   199,  426,  686,  756,  818,  1111, 1181,
                           1210, 1635, 2060, 2097, 2192, 2262, 2324, 2394, 2456, 3178};
constexpr int kBreakCount = sizeof(kBreaks) / sizeof(kBreaks[0]);

constexpr qint64 kUnixEpochJulianDay = 2440588;  // 1 January 1970

// Days since 1 January 1970 of a proleptic Gregorian date (Hinnant's civil-day arithmetic).
constexpr qint64 daysFromCivil(qint64 y, int m, int d) {
    // Counting years from March puts the leap day at the end of the year, so month lengths need no
    // leap case.
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 Gregorian years, and 719468 the distance from 1 March of
    // year 0 to 1 January 1970.
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, reduced to the year. January and February (mp 10 and 11) belong to
// the next civil year.
constexpr qint64 gregorianYearOfDays(qint64 z) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    return yoe + era * 400 + (mp >= 10 ? 1 : 0);
}

struct YearInfo {
    int gregorianYear;  // the Gregorian year in which the Jalali year begins
    int march;          // day of March of 1 Farvardin
    bool leap;
};

// Borkowski's arithmetic. The divisions truncate toward zero on purpose: the algorithm is
// defined that way and the valid range includes negative years.
constexpr YearInfo yearInfo(int jy) {
    const int gy = jy + 621;
    int leapJ = -14;
    int jp = kBreaks[0];
    int jump = 0;
    for (int i = 1; i < kBreakCount; ++i) {
        const int jm = kBreaks[i];
        jump = jm - jp;
        // Leaving here keeps jump as the length of the span that holds jy, which the corrections
        // below depend on.
        if (jy < jm) break;
        leapJ += jump / 33 * 8 + jump % 33 / 4;
        jp = jm;
    }
    int n = jy - jp;
    leapJ += n / 33 * 8 + (n % 33 + 3) / 4;
    if (jump % 33 == 4 && jump - n == 4) leapJ += 1;
    const int leapG = gy / 4 - (gy / 100 + 1) * 3 / 4 - 150;
    // The new year moves with the difference between Jalali and Gregorian leap days. For 1403 both
    // counts are 341, so it begins on 20 March 2024.
    const int march = 20 + leapJ - leapG;

    if (jump - n < 6) n = n - jump + (jump + 4) / 33 * 33;
    // Zero marks a leap year. For 1403 n is 193, 194 % 33 is 29, and 28 % 4 is 0, so it is leap.
    int leap = ((n + 1) % 33 - 1) % 4;
    if (leap == -1) leap = 4;
    return {gy, march, leap == 0};
}

[[noreturn]] void failYear(int year) {
    throw JalaliRangeError("Jalali year " + std::to_string(year) +
                           " is outside the supported range " + std::to_string(kMinYear) + ".." +
                           std::to_string(kMaxYear));
}

constexpr qint64 newYearDay(int year) {
    const YearInfo info = yearInfo(year);
    return daysFromCivil(info.gregorianYear, 3, info.march) + kUnixEpochJulianDay;
}

constexpr qint64 kFirstDay = newYearDay(kMinYear);
constexpr qint64 kLastDay = newYearDay(kMaxYear) + (yearInfo(kMaxYear).leap ? 366 : 365) - 1;

}  // namespace

bool isValidYear(int year) {
    return year >= kMinYear && year <= kMaxYear;
}

bool isValid(int year, int month, int day) {
    // The year and month must be checked first because monthLength throws on bad ones, while this
    // function promises a plain false.
    if (!isValidYear(year) || month < 1 || month > 12 || day < 1) return false;
    return day <= monthLength(year, month);
}

bool isLeap(int year) {
    if (!isValidYear(year)) failYear(year);
    return yearInfo(year).leap;
}

int monthLength(int year, int month) {
    if (!isValidYear(year)) failYear(year);
    if (month < 1 || month > 12)
        throw JalaliRangeError("Jalali month " + std::to_string(month) + " is not 1..12");
    if (month <= 6) return 31;
    if (month <= 11) return 30;
    return yearInfo(year).leap ? 30 : 29;
}

int yearLength(int year) {
    return isLeap(year) ? 366 : 365;
}

qint64 newYearJulianDay(int year) {
    if (!isValidYear(year)) failYear(year);
    return newYearDay(year);
}

qint64 firstJulianDay() {
    return kFirstDay;
}
qint64 lastJulianDay() {
    return kLastDay;
}

Date fromJulianDay(qint64 jd) {
    if (jd < kFirstDay || jd > kLastDay)
        throw JalaliRangeError("Julian day " + std::to_string(jd) +
                               " is outside the Jalali calendar's supported range");
    // This is the Jalali year that begins within the Gregorian one. Days before the March new year
    // belong to the year before, which the comparison below corrects: 10 January 2024 first gives
    // 1403, then 1402.
    int year = static_cast<int>(gregorianYearOfDays(jd - kUnixEpochJulianDay)) - 621;
    if (year > kMaxYear) year = kMaxYear;  // early 3799 still belongs to the last valid year
    qint64 start = newYearDay(year);
    if (jd < start) start = newYearDay(--year);
    int k = static_cast<int>(jd - start);
    // k counts from zero, and the first six months of 31 days fill 186 of them, so k = 186 is day
    // 1 of month 7.
    if (k < 186) return {year, 1 + k / 31, 1 + k % 31};
    k -= 186;
    return {year, 7 + k / 30, 1 + k % 30};
}

qint64 toJulianDay(int year, int month, int day) {
    if (!isValidYear(year)) failYear(year);
    if (!isValid(year, month, day))
        throw JalaliRangeError("not a Jalali date: " + std::to_string(year) + "/" +
                               std::to_string(month) + "/" + std::to_string(day));
    // Every month is first counted as 31 days, then one day is taken back for each 30-day month
    // already passed: month 9 gives 248 - 2 = 246.
    return newYearDay(year) + (month - 1) * 31 - month / 7 * (month - 7) + day - 1;
}

Date fromGregorian(const QDate& date) {
    if (!date.isValid()) throw JalaliRangeError("invalid Gregorian date");
    return fromJulianDay(date.toJulianDay());
}

QDate toGregorian(int year, int month, int day) {
    return QDate::fromJulianDay(toJulianDay(year, month, day));
}

std::optional<Date> tryFromGregorian(const QDate& date) {
    if (!date.isValid()) return std::nullopt;
    const qint64 jd = date.toJulianDay();
    if (jd < kFirstDay || jd > kLastDay) return std::nullopt;
    return fromJulianDay(jd);
}

int weekdayIndex(const QDate& date) {
    // Qt numbers Monday 1 to Sunday 7, so Saturday 6 becomes 0, Sunday 1 and Friday 6.
    return (date.dayOfWeek() + 1) % 7;
}

QDate weekStart(const QDate& date) {
    return date.addDays(-weekdayIndex(date));
}

}  // namespace Jalali
