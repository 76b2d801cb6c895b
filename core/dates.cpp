// The pure date operations: everything here is arithmetic on its arguments.
#include "core/dates.h"

#include <algorithm>

namespace {

constexpr int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// CompactDate: year * 10000 + month * 100 + day.
constexpr LONG kYearFactor = 10000;
constexpr LONG kMonthFactor = 100;
constexpr int kMinutesPerDay = 24 * 60;

// The fraction of a day at which the half hour begins; 24:00 is midnight.
double DayFractionOf(int timeIndex) {
    // TimeIndexToHourMinute reports midnight as hour 24, so `% 24` brings it back to the start of
    // the day: index 0 gives 0.0, index 1 (24:30) gives 30 / 1440, index 24 gives 0.5.
    int hour = 0;
    int minute = 0;
    TimeIndexToHourMinute(timeIndex, hour, minute);
    const double fraction = static_cast<double>((hour % 24) * 60 + minute) / kMinutesPerDay;
    return static_cast<float>(fraction);
}

}  // namespace

// January and February count as months 13 and 14 of the year before (`a` is 1), which puts the
// leap day at the end of the counted year. 1 January 2000 gives 1 + 306 + 2481635 + 1699 - 67 + 16
// - 32045 = 2451545.
int DayNumber(int month, int day, int year) {
    const int a = (14 - month) / 12;
    const int y = year + 4800 - a;
    return day + (153 * (month + 12 * a) - 457) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

int DayOfYear(int month, int day, int year) {
    return DayNumber(month, day, year) - DayNumber(1, 1, year);
}

int WeekdayOf(int month, int day, int year) {
    const int a = (14 - month) / 12;
    const int y = year - a;
    const int m = month + 12 * a - 2;
    const int s = day + y + y / 4 - y / 100 + y / 400 + (31 * m) / 12;
    return s % 7;
}

// `n / 7` is the week by the year's own count; 0 and some 53s belong to a neighbouring year. With
// Monday first, 1 January 2021 (Friday) has t = -4 and n = 6, so week 0 with rest 6, which is week
// 53 of 2020. 30 December 2024 has n = 374, so week 53 with rest 3, which becomes week 1.
int WeekNumber(int month, int day, int year, int firstDay) {
    const int t = firstDay - WeekdayOf(month, day, year);
    const int n = (t <= 0 ? 10 : 3) + t + DayOfYear(month, day, year);
    const int week = n / 7;
    const int rest = n % 7;
    if (week == 0) return rest + IsLeapYear(year - 1) < 6 ? 52 : 53;
    if (week == 53 && rest > IsLeapYear(year)) return 1;
    return week;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, bool leap) {
    if (month == 2 && leap) return 29;
    if (month < 1 || month > 12) return kDaysInMonth[11];  // the month before January
    return kDaysInMonth[month - 1];
}

void TimeIndexToHourMinute(int timeIndex, int& hour, int& minute) {
    // Clamping first keeps a stored index such as 100 usable: it becomes 47, 23:30.
    const int index = std::clamp(timeIndex, 0, kTimeIndexCount - 1);
    minute = index % 2 == 1 ? 30 : 0;
    hour = index < 2 ? 24 : index / 2;
}

std::array<double, 4> ComputeScheduleBoundaries(int timeA, int timeB, int timeC, int timeD) {
    return {DayFractionOf(timeA), DayFractionOf(timeB), DayFractionOf(timeC), DayFractionOf(timeD)};
}

CompactDate ToCompactDate(CalendarDay day) {
    return (day.year * kMonthFactor + day.month) * kMonthFactor + day.day;
}

// Undoes ToCompactDate by integer division: 20240305 gives 2024, then 305 / 100 = 3, then 5. The
// value 0 gives a day whose fields are all 0.
CalendarDay FromCompactDate(CompactDate packed) {
    const int year = packed / kYearFactor;
    const int month = (packed - year * kYearFactor) / kMonthFactor;
    return {year, month, packed % kMonthFactor};
}

CalendarDay DayOf(const SYSTEMTIME& time) { return {time.wYear, time.wMonth, time.wDay}; }

SYSTEMTIME MakeSystemTime(CalendarDay day) { return MakeSystemTime(day.year, day.month, day.day); }

// The weekday field is not worked out and stays 0 whatever the date; WeekdayOf gives the real one.
SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour, int minute) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(year);
    time.wMonth = static_cast<WORD>(month);
    time.wDay = static_cast<WORD>(day);
    time.wHour = static_cast<WORD>(hour);
    time.wMinute = static_cast<WORD>(minute);
    return time;
}
