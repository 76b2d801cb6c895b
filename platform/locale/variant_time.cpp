// The OLE automation date: days since 30 December 1899 00:00 with the time of
// day as the fraction. Before that day the whole part is negative and the
// fraction still counts forward into the day, so it lies away from zero:
// -1.25 is 29 December 1899 06:00.
#include <cmath>

#include "platform/locale/civil.h"
#include "platform/locale/locale.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;
constexpr std::int64_t kDayZero = device::civil::DaysFromCivil(1899, 12, 30);
constexpr std::int64_t kFirstDay = device::civil::DaysFromCivil(100, 1, 1) - kDayZero;
constexpr std::int64_t kLastDay = device::civil::DaysFromCivil(9999, 12, 31) - kDayZero;

}  // namespace

// A date of all zeros stands for no date: the result is the time of day
// alone, on day 0. Otherwise the month must be 1..12 and the day 1..31; a day
// past the end of its month and time fields past their range carry over
// (31 April is 1 May; 24:30 is 0:30 of the next day). Milliseconds are not
// part of a DATE.
INT SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date) {
    if (!time || !date) return FALSE;
    std::int64_t day = 0;
    if (time->wYear != 0 || time->wMonth != 0 || time->wDay != 0) {
        if (time->wYear < 100 || time->wYear > 9999 || time->wMonth < 1 || time->wMonth > 12 ||
            time->wDay < 1 || time->wDay > 31)
            return FALSE;
        day =
            device::civil::DaysFromCivil(time->wYear, time->wMonth, 1) - kDayZero + time->wDay - 1;
    }
    std::int64_t seconds = (time->wHour * 60LL + time->wMinute) * 60 + time->wSecond;
    day += seconds / kSecondsPerDay;
    seconds %= kSecondsPerDay;
    if (day > kLastDay) return FALSE;
    const double fraction = static_cast<double>(seconds) / kSecondsPerDay;
    *date = static_cast<double>(day) + (day < 0 ? -fraction : fraction);
    return TRUE;
}

// Rounds to the nearest second, as the platform does; milliseconds are 0.
INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* time) {
    if (!time || !std::isfinite(date)) return FALSE;
    const double whole = std::trunc(date);
    if (whole < static_cast<double>(kFirstDay) || whole > static_cast<double>(kLastDay))
        return FALSE;
    std::int64_t day = static_cast<std::int64_t>(whole);
    std::int64_t seconds = std::llround(std::fabs(date - whole) * kSecondsPerDay);
    if (seconds == kSecondsPerDay) {
        seconds = 0;
        ++day;
    }
    if (day > kLastDay) return FALSE;
    const device::civil::Date civil = device::civil::CivilFromDays(day + kDayZero);
    time->wYear = static_cast<WORD>(civil.year);
    time->wMonth = static_cast<WORD>(civil.month);
    time->wDay = static_cast<WORD>(civil.day);
    time->wDayOfWeek = static_cast<WORD>(device::civil::WeekdayOf(day + kDayZero));
    time->wHour = static_cast<WORD>(seconds / 3600);
    time->wMinute = static_cast<WORD>(seconds / 60 % 60);
    time->wSecond = static_cast<WORD>(seconds % 60);
    time->wMilliseconds = 0;
    return TRUE;
}
