// Calendar date arithmetic: day numbers, weekdays, week numbers, month
// lengths, grid columns, the locale's day and month names, stepping dates by
// days and the half-hour time index of the settings. A date is passed as a
// CalendarDay or as month (1..12), day (1..31), year; weekday 0 is Sunday.
#pragma once

#include <array>

#include "platform/base/types.h"

constexpr int kMonthNameLength = 20;  // wide characters per month name, terminator included
constexpr int kWeekdayNameLength = 20;
constexpr int kTimeIndexCount = 48;  // half hours of a day

// A day of the Gregorian calendar.
struct CalendarDay {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..31
    bool operator==(const CalendarDay&) const = default;
};

// A day as one number, year * 10000 + month * 100 + day; 0 stands for none.
using CompactDate = LONG;
CompactDate ToCompactDate(CalendarDay day);
CalendarDay FromCompactDate(CompactDate packed);
CalendarDay DayOf(const SYSTEMTIME& time);

// Julian Day Number of the Gregorian date.
int DayNumber(int month, int day, int year);
// 0 for 1 January.
int DayOfYear(int month, int day, int year);
int WeekdayOf(int month, int day, int year);
// Week 1 is the week, starting on `firstDay` (a weekday), that holds 4 January.
int WeekNumber(int month, int day, int year, int firstDay);
bool IsLeapYear(int year);
int DaysInMonth(int month, bool leap);

// The weekday on which the locale's week starts, whichever day it is;
// Monday when the locale does not tell. The grid, its header, the weekend
// columns, the week numbers and the year view all start their weeks here.
int FirstWeekday();
// Column 0..6 of the date in a week row that starts on FirstWeekday().
int ColumnOf(int month, int day, int year);
// The weekday shown in a column of a week row.
int WeekdayOfColumn(int column);
// The locale's weekday name for a column, counted from the locale's first day
// of the week; cut to three characters when `abbreviate` is set.
void WeekdayName(int column, WCHAR* destination, bool abbreviate);
void LoadMonthNames(WCHAR names[12][kMonthNameLength]);
// Steps the date by `days` (negative steps back); answers the success of the
// device's date conversion.
BOOL AddDays(int& month, int& day, int& year, int days);

// The SYSTEMTIME of a day (and a time of it); every other field is 0.
SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour = 0, int minute = 0);
SYSTEMTIME MakeSystemTime(CalendarDay day);
// The device's local time now.
SYSTEMTIME LocalNow();

// Index 0 is 24:00 and 1 is 24:30, index i otherwise i / 2 hours, 30 minutes
// for odd i. An index outside 0..47 is taken as the nearest valid one.
void TimeIndexToHourMinute(int timeIndex, int& hour, int& minute);
// The fractions of a day of the four schedule boundaries, rounded through
// single precision as the month view computes them.
std::array<double, 4> ComputeScheduleBoundaries(int timeA, int timeB, int timeC, int timeD);
