/*
 * Checks the calendar functions whose results depend on the device's locale, along with the date
 * arithmetic of AddDays. A test first chooses a locale through the environment and has the device
 * layer read it again, and then asks for columns or names. The choice belongs to the whole process
 * and outlasts the test, so a test that depends on a locale has to set its own. The AddDays tests
 * set none.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/dates.h"
#include "platform/locale/locale.h"

namespace {

void UseLocale(const char* name) {
    // Changing the variable is not enough by itself: the reload that follows makes the device
    // layer take up the new value.
    setenv("LC_ALL", name, 1);
    device::ReloadLocale();
}

std::u16string WeekdayNameOf(int column, bool abbreviate) {
    WCHAR name[kWeekdayNameLength] = {};
    WeekdayName(column, name, abbreviate);
    return name;
}

struct ColumnCase {
    const char* locale;
    int month, day, year, expected;
};

// Rows start on the locale's first day, whichever day it is: Sunday in the
// United States, Monday in Britain and Germany, Saturday in Egypt and Iran.
TEST(ColumnOf, StartsTheRowOnTheLocalesFirstDay) {
    // The column is the distance from the first day of the week. 29 February 2004 is a Sunday,
    // weekday 0: with weeks from Monday it is (0 - 1 + 7) % 7 = 6, and with weeks from Saturday (0
    // - 6 + 7) % 7 = 1.
    constexpr ColumnCase kCases[] = {
        {"en_US.UTF-8", 2, 29, 2004, 0},  // a Sunday
        {"en_GB.UTF-8", 2, 29, 2004, 6}, {"de_DE.UTF-8", 2, 29, 2004, 6},
        {"en_EG.UTF-8", 2, 29, 2004, 1}, {"en_US.UTF-8", 1, 1, 2000, 6},  // a Saturday
        {"en_GB.UTF-8", 1, 1, 2000, 5},  {"en_EG.UTF-8", 1, 1, 2000, 0},
        {"fa_IR.UTF-8", 1, 1, 2000, 0},  {"en_GB.UTF-8", 3, 1, 2004, 0},  // a Monday
        {"en_US.UTF-8", 3, 1, 2004, 1},  {"en_EG.UTF-8", 3, 1, 2004, 2},
        {"en_EG.UTF-8", 2, 27, 2004, 6},  // a Friday
    };
    for (const ColumnCase& c : kCases) {
        // The locale changes between cases, so a first day remembered from an earlier call would
        // give wrong columns.
        UseLocale(c.locale);
        EXPECT_EQ(ColumnOf(c.month, c.day, c.year), c.expected)
            << c.locale << " " << c.month << "/" << c.day;
    }
}

TEST(WeekdayName, StartsAtTheLocalesFirstDayOfTheWeek) {
    UseLocale("en_EG.UTF-8");
    EXPECT_EQ(WeekdayNameOf(0, true), u"Sat");
    EXPECT_EQ(WeekdayNameOf(1, false), u"Sunday");
    EXPECT_EQ(WeekdayNameOf(6, true), u"Fri");
    UseLocale("en_GB.UTF-8");
    EXPECT_EQ(WeekdayNameOf(0, true), u"Mon");
    EXPECT_EQ(WeekdayNameOf(0, false), u"Monday");
    EXPECT_EQ(WeekdayNameOf(6, false), u"Sunday");
    UseLocale("en_US.UTF-8");
    EXPECT_EQ(WeekdayNameOf(0, false), u"Sunday");
    EXPECT_EQ(WeekdayNameOf(1, true), u"Mon");
    EXPECT_EQ(WeekdayNameOf(6, true), u"Sat");
}

TEST(LoadMonthNames, FillsTwelveFullNames) {
    UseLocale("en_US.UTF-8");
    WCHAR names[12][kMonthNameLength] = {};
    LoadMonthNames(names);
    EXPECT_EQ(std::u16string(names[0]), u"January");
    EXPECT_EQ(std::u16string(names[8]), u"September");
    EXPECT_EQ(std::u16string(names[11]), u"December");
}

TEST(AddDays, StepsAcrossMonthsYearsAndLeapDays) {
    // 2100 is no leap year, so 28 February leads to 1 March. 2004 has 366 days, so that many steps
    // from 1 January reach 1 January 2005. From 1 December, 30 days back is 1 November and 12 more
    // is 20 October.
    constexpr struct {
        int month, day, year, days, expectedMonth, expectedDay, expectedYear;
    } kCases[] = {
        {1, 31, 2004, 1, 2, 1, 2004},     {12, 31, 2004, 1, 1, 1, 2005},
        {1, 1, 2005, -1, 12, 31, 2004},   {2, 28, 2004, 1, 2, 29, 2004},
        {2, 29, 2004, 1, 3, 1, 2004},     {3, 1, 2004, -1, 2, 29, 2004},
        {2, 28, 2100, 1, 3, 1, 2100},     {2, 28, 2000, 1, 2, 29, 2000},
        {6, 15, 2004, 0, 6, 15, 2004},    {1, 1, 2004, 366, 1, 1, 2005},
        {12, 1, 2004, -42, 10, 20, 2004},
    };
    for (const auto& c : kCases) {
        // AddDays changes its arguments in place. Working on copies keeps the starting date for
        // the messages.
        int month = c.month;
        int day = c.day;
        int year = c.year;
        EXPECT_TRUE(AddDays(month, day, year, c.days));
        EXPECT_EQ(month, c.expectedMonth)
            << c.month << "/" << c.day << "/" << c.year << " + " << c.days;
        EXPECT_EQ(day, c.expectedDay)
            << c.month << "/" << c.day << "/" << c.year << " + " << c.days;
        EXPECT_EQ(year, c.expectedYear)
            << c.month << "/" << c.day << "/" << c.year << " + " << c.days;
    }
}

TEST(AddDays, AnswersFailureForADateTheDeviceCannotConvert) {
    // There is no month 13, and the call has to report that by returning false.
    int month = 13;
    int day = 1;
    int year = 2004;
    EXPECT_FALSE(AddDays(month, day, year, 1));
}

}  // namespace
