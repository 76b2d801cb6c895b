#include "core/dates.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

struct DateCase {
    int month, day, year, expected;
};

TEST(DayNumber, CountsJulianDaysOfGregorianDates) {
    constexpr DateCase kCases[] = {
        {1, 1, 2000, 2451545},   {12, 31, 1999, 2451544},
        {3, 1, 2000, 2451605},    // after a 29 February of a 400-year
        {3, 1, 1900, 2415080},    // after the 28 February of a century
        {12, 30, 1899, 2415019},  // day 0 of the automation date
        {10, 15, 1582, 2299161},  // first day of the Gregorian calendar
    };
    for (const DateCase& c : kCases)
        EXPECT_EQ(DayNumber(c.month, c.day, c.year), c.expected)
            << c.month << "/" << c.day << "/" << c.year;
}

TEST(DayOfYear, StartsAtZeroAndEndsAt364Or365) {
    constexpr DateCase kCases[] = {
        {1, 1, 2004, 0},  {12, 31, 2000, 365}, {12, 31, 2001, 364},
        {3, 1, 2004, 60}, {3, 1, 2100, 59},    {12, 31, 1900, 364},
    };
    for (const DateCase& c : kCases)
        EXPECT_EQ(DayOfYear(c.month, c.day, c.year), c.expected)
            << c.month << "/" << c.day << "/" << c.year;
}

TEST(WeekdayOf, CountsFromSunday) {
    constexpr DateCase kCases[] = {
        {1, 1, 2000, 6}, {2, 29, 2004, 0},  {3, 1, 2004, 1}, {1, 1, 1900, 1},
        {3, 1, 1900, 4}, {12, 31, 2099, 4}, {1, 1, 2100, 5}, {7, 4, 1776, 4},
    };
    for (const DateCase& c : kCases)
        EXPECT_EQ(WeekdayOf(c.month, c.day, c.year), c.expected)
            << c.month << "/" << c.day << "/" << c.year;
}

struct WeekCase {
    int month, day, year, firstDay, expected;
};

TEST(WeekNumber, FollowsTheIsoRuleForTheGivenFirstDay) {
    constexpr WeekCase kCases[] = {
        {1, 1, 2005, 1, 53},   // belongs to the last week of 2004
        {12, 31, 2003, 1, 1},  // belongs to week 1 of 2004
        {12, 31, 2004, 1, 53},
        {1, 1, 2010, 1, 53},  // Friday: last week of 2009, which has 53
        {1, 1, 2011, 1, 52},  // Saturday: last week of 2010, which has 52
        {1, 1, 2012, 1, 52},  // Sunday before the first Monday
        {1, 2, 2012, 1, 1},
        {12, 29, 2014, 1, 1},  // Monday of week 1 of 2015
        {12, 28, 2014, 1, 52},
        {6, 15, 2008, 1, 24},
        {1, 1, 2005, 0, 52},  // Saturday before the Sunday that starts week 1
        {1, 2, 2005, 0, 1},
        {12, 31, 2005, 0, 52},
        {1, 1, 2006, 0, 1},  // Sunday: the week of 4 January
        // Weeks from Saturday: 4 January 2025 is a Saturday and starts week 1.
        {1, 4, 2025, 6, 1},
        {1, 3, 2025, 6, 53},
        {12, 30, 2023, 6, 1},
        {12, 29, 2023, 6, 52},
        {3, 1, 2025, 6, 9},
        {2, 28, 2025, 6, 8},
    };
    for (const WeekCase& c : kCases)
        EXPECT_EQ(WeekNumber(c.month, c.day, c.year, c.firstDay), c.expected)
            << c.month << "/" << c.day << "/" << c.year << " first day " << c.firstDay;
}

TEST(WeekNumber, FourthOfJanuaryIsAlwaysInWeekOne) {
    for (int year = 1990; year <= 2040; ++year)
        for (int firstDay = 0; firstDay <= 6; ++firstDay)
            EXPECT_EQ(WeekNumber(1, 4, year, firstDay), 1) << year << " first day " << firstDay;
}

TEST(IsLeapYear, FollowsTheGregorianRule) {
    constexpr struct {
        int year;
        bool expected;
    } kCases[] = {{1900, false}, {2100, false}, {2000, true}, {2400, true},
                  {2001, false}, {2004, true},  {1996, true}, {1999, false}};
    for (const auto& c : kCases) EXPECT_EQ(IsLeapYear(c.year), c.expected) << c.year;
}

TEST(DaysInMonth, GivesFebruary29OnlyWithTheLeapFlag) {
    constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(DaysInMonth(month, false), kLengths[month - 1]) << month;
        EXPECT_EQ(DaysInMonth(month, true), month == 2 ? 29 : kLengths[month - 1]) << month;
    }
    EXPECT_EQ(DaysInMonth(0, false), 31);  // the December before January
}

// Packing keeps each field in its own decimal digits, both ways; 0 is no day.
TEST(CompactDate, PacksYearMonthAndDayIntoDecimalDigits) {
    const std::pair<CalendarDay, CompactDate> kCases[] = {
        {{2004, 5, 17}, 20040517},
        {{1999, 12, 31}, 19991231},
        {{2000, 1, 1}, 20000101},
        {{9999, 12, 31}, 99991231},
        {{0, 0, 0}, 0},
    };
    for (const auto& [day, packed] : kCases) {
        EXPECT_EQ(ToCompactDate(day), packed);
        EXPECT_EQ(FromCompactDate(packed), day) << packed;
    }
    SYSTEMTIME time = MakeSystemTime(2004, 2, 29, 13, 45);
    EXPECT_EQ(DayOf(time), (CalendarDay{2004, 2, 29}));
    time = MakeSystemTime(CalendarDay{2004, 2, 29});
    EXPECT_EQ(time.wYear * 10000 + time.wMonth * 100 + time.wDay, 20040229);
    EXPECT_EQ(time.wHour + time.wMinute + time.wDayOfWeek, 0);
}

TEST(TimeIndexToHourMinute, CountsHalfHoursWithMidnightAs24) {
    constexpr struct {
        int index, hour, minute;
    } kCases[] = {
        {0, 24, 0},   {1, 24, 30},    {2, 1, 0},   {25, 12, 30},
        {24, 12, 0},  {47, 23, 30},   {-5, 24, 0},  // out of range: the nearest valid index
        {48, 23, 30}, {1000, 23, 30},
    };
    for (const auto& c : kCases) {
        int hour = -1;
        int minute = -1;
        TimeIndexToHourMinute(c.index, hour, minute);
        EXPECT_EQ(hour, c.hour) << c.index;
        EXPECT_EQ(minute, c.minute) << c.index;
    }
}

TEST(ComputeScheduleBoundaries, GivesSinglePrecisionDayFractions) {
    const std::array<double, 4> fractions = ComputeScheduleBoundaries(12, 24, 34, 42);
    EXPECT_EQ(fractions[0], static_cast<double>(static_cast<float>(6.0 / 24)));
    EXPECT_EQ(fractions[1], 0.5);
    EXPECT_EQ(fractions[2], static_cast<double>(static_cast<float>(17.0 / 24)));
    EXPECT_EQ(fractions[3], static_cast<double>(static_cast<float>(21.0 / 24)));
    // The single-precision step puts 17:00 just before an appointment at 17:00.
    EXPECT_LT(fractions[2], 17.0 / 24);

    const std::array<double, 4> midnight = ComputeScheduleBoundaries(0, 1, -3, 99);
    EXPECT_EQ(midnight[0], 0.0);
    EXPECT_EQ(midnight[1], static_cast<double>(static_cast<float>(30.0 / 1440)));
    EXPECT_EQ(midnight[2], 0.0);
    EXPECT_EQ(midnight[3], static_cast<double>(static_cast<float>(1410.0 / 1440)));
}

}  // namespace
