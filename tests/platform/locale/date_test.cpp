/*
 * Converts calendar times to fractional day counts and back, then checks a clock that tests can
 * set. Day 0 is 30 December 1899; whole days stand before the decimal point and the time of day
 * behind it. Tables of fixed expectations drive most conversions. The clock tests touch
 * process-wide state: a set time runs on until a null pointer hands it back, and a time from the
 * environment needs a fresh process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <tuple>

#include "platform/locale/locale.h"

namespace {

// The third field is the weekday, left at 0, so the conversions must work from year, month and
// day; Time(2004, 2, 29, 12) means noon.
SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
    return {year, month, 0, day, hour, minute, second, 0};
}

struct DateCase {
    SYSTEMTIME time;
    DATE expected;
    WORD weekday;
};
// Below day 0 the whole part counts days backwards while the fraction still runs forwards from
// midnight: 29 December 1899 at 06:00 is day -1 plus a quarter day, written -1.25 and not -0.75.
const DateCase kDates[] = {
    {Time(1899, 12, 30), 0.0, 6},
    {Time(1899, 12, 31), 1.0, 0},
    {Time(1900, 1, 1), 2.0, 1},
    {Time(1900, 3, 1), 61.0, 4},  // 1900 is no leap year
    {Time(2000, 1, 1), 36526.0, 6},
    {Time(2004, 2, 29, 12), 38046.5, 0},
    {Time(2004, 3, 1), 38047.0, 1},
    {Time(2026, 12, 31, 18), 46387.75, 4},
    {Time(2027, 1, 1), 46388.0, 5},
    {Time(1899, 12, 29, 6), -1.25, 5},  // the fraction counts away from zero
    {Time(1899, 12, 29, 18), -1.75, 5},
    {Time(1800, 1, 1), -36522.0, 3},
    {Time(100, 1, 1), -657434.0, 5},
    {Time(9999, 12, 31, 23, 59, 59), 2958465.0 + 86399.0 / 86400.0, 5},
};

TEST(VariantTime, ConvertsBothWays) {
    for (const DateCase& c : kDates) {
        // No row expects 12345, so a call that reports success without writing its result still
        // fails the comparison.
        DATE date = 12345;
        ASSERT_TRUE(SystemTimeToVariantTime(&c.time, &date)) << c.expected;
        EXPECT_DOUBLE_EQ(date, c.expected);
        SYSTEMTIME back{};
        ASSERT_TRUE(VariantTimeToSystemTime(c.expected, &back)) << c.expected;
        EXPECT_EQ(back.wYear, c.time.wYear) << c.expected;
        EXPECT_EQ(back.wMonth, c.time.wMonth) << c.expected;
        EXPECT_EQ(back.wDay, c.time.wDay) << c.expected;
        EXPECT_EQ(back.wHour, c.time.wHour) << c.expected;
        EXPECT_EQ(back.wMinute, c.time.wMinute) << c.expected;
        EXPECT_EQ(back.wSecond, c.time.wSecond) << c.expected;
        EXPECT_EQ(back.wDayOfWeek, c.weekday) << c.expected;
    }
}

TEST(VariantTime, AddingDaysCrossesMonthsYearsAndLeapDays) {
    struct Step {
        SYSTEMTIME from;
        int days;
        SYSTEMTIME to;
    };
    // Adding whole days keeps the time of day as long as the sum stays on the same side of day 0:
    // -1.25 plus -1 is -2.25, still 06:00, one day earlier.
    const Step kSteps[] = {
        {Time(2004, 2, 28, 9, 30), 1, Time(2004, 2, 29, 9, 30)},
        {Time(2004, 2, 29, 9, 30), 1, Time(2004, 3, 1, 9, 30)},
        {Time(2003, 2, 28, 23, 59, 59), 1, Time(2003, 3, 1, 23, 59, 59)},
        {Time(2026, 12, 31, 8), 1, Time(2027, 1, 1, 8)},
        {Time(2027, 1, 1, 8), -1, Time(2026, 12, 31, 8)},
        {Time(1899, 12, 29, 6), -1, Time(1899, 12, 28, 6)},  // both before day 0
    };
    for (const Step& step : kSteps) {
        DATE date;
        ASSERT_TRUE(SystemTimeToVariantTime(&step.from, &date));
        SYSTEMTIME result{};
        ASSERT_TRUE(VariantTimeToSystemTime(date + step.days, &result));
        EXPECT_EQ(result.wYear, step.to.wYear) << date;
        EXPECT_EQ(result.wMonth, step.to.wMonth) << date;
        EXPECT_EQ(result.wDay, step.to.wDay) << date;
        EXPECT_EQ(result.wHour, step.to.wHour) << date;
        EXPECT_EQ(result.wSecond, step.to.wSecond) << date;
    }
}

TEST(VariantTime, RoundsToTheNearestSecond) {
    SYSTEMTIME time{};
    ASSERT_TRUE(VariantTimeToSystemTime(100.0 + 0.4 / 86400, &time));
    EXPECT_EQ(time.wSecond, 0);
    ASSERT_TRUE(VariantTimeToSystemTime(100.0 + 0.6 / 86400, &time));
    EXPECT_EQ(time.wSecond, 1);
    EXPECT_EQ(time.wMilliseconds, 0);
    ASSERT_TRUE(
        VariantTimeToSystemTime(100.0 + 86399.7 / 86400, &time));  // rounds into the next day
    EXPECT_EQ(time.wDay, 10);
    EXPECT_EQ(time.wMonth, 4);
    EXPECT_EQ(time.wHour, 0);
    // The carry goes forwards in time here too: 29 December 23:59:59.7 becomes 30 December 00:00,
    // although the number moves from almost -2 to 0.
    ASSERT_TRUE(VariantTimeToSystemTime(-1.0 - 86399.7 / 86400, &time));
    EXPECT_EQ(time.wDay, 30);
    EXPECT_EQ(time.wHour, 0);
    ASSERT_TRUE(VariantTimeToSystemTime(-0.25, &time));  // -0.25 is the same moment as 0.25
    EXPECT_EQ(time.wDay, 30);
    EXPECT_EQ(time.wHour, 6);
}

TEST(VariantTime, CarriesOverflowingDaysAndTimesAndConvertsBareTimes) {
    DATE date;
    SYSTEMTIME april31 = Time(2026, 4, 31);
    ASSERT_TRUE(SystemTimeToVariantTime(&april31, &date));
    SYSTEMTIME may1 = Time(2026, 5, 1);
    DATE expected;
    ASSERT_TRUE(SystemTimeToVariantTime(&may1, &expected));
    EXPECT_EQ(date, expected);

    SYSTEMTIME hour24 = Time(2026, 4, 30, 24, 30);
    ASSERT_TRUE(SystemTimeToVariantTime(&hour24, &date));
    EXPECT_DOUBLE_EQ(date, expected + 30.0 / 1440);

    // A time without a date: only its fraction of the day counts.
    for (const auto& [hour, minute, fraction] :
         {std::tuple{24, 0, 0.0}, std::tuple{24, 30, 30.0 / 1440}, std::tuple{17, 0, 17.0 / 24}}) {
        SYSTEMTIME bare{};
        bare.wHour = static_cast<WORD>(hour);
        bare.wMinute = static_cast<WORD>(minute);
        ASSERT_TRUE(SystemTimeToVariantTime(&bare, &date));
        // Truncation drops the whole days, so the check does not fix which day a bare time lands
        // on; 24:30 must leave 30/1440.
        EXPECT_NEAR(date - std::trunc(date), fraction, 1e-12) << hour << ":" << minute;
    }
}

TEST(VariantTime, RefusesInvalidInput) {
    DATE date = 0;
    // Day 31 carries in a short month, but day 32 is refused. The last entry names a valid day,
    // yet its hour 24 would carry past 31 December 9999, the end of the range.
    for (const SYSTEMTIME& bad :
         {Time(2026, 13, 1), Time(2026, 0, 1), Time(2026, 1, 0), Time(2026, 1, 32),
          Time(99, 12, 31), Time(10000, 1, 1), Time(9999, 12, 31, 24)}) {
        EXPECT_FALSE(SystemTimeToVariantTime(&bad, &date)) << bad.wYear << "-" << bad.wMonth;
    }
    SYSTEMTIME time{};
    // The first two values lie one day outside the range on either side. The last is within it as
    // a number but rounds up to midnight of day 2958466, so the limit must hold after rounding.
    for (DATE bad :
         {-657435.0, 2958466.0, double(NAN), double(INFINITY), 2958465.0 + 86399.9 / 86400})
        EXPECT_FALSE(VariantTimeToSystemTime(bad, &time)) << bad;
    EXPECT_FALSE(SystemTimeToVariantTime(nullptr, &date));
    EXPECT_FALSE(VariantTimeToSystemTime(1.0, nullptr));
}

double Seconds(const SYSTEMTIME& time) {
    DATE date = 0;
    SystemTimeToVariantTime(&time, &date);
    return date * 86400 + time.wMilliseconds / 1000.0;
}

TEST(TestClock, RunsOnFromTheTimeSetAndHandsBackToTheSystem) {
    const SYSTEMTIME set = Time(2026, 12, 31, 23, 59, 59);
    device::SetTestLocalTime(&set);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2026);
    EXPECT_EQ(now.wDayOfWeek, 4);
    EXPECT_NEAR(Seconds(now), Seconds(set), 0.5);

    // The set time is one second before midnight, so 1.1 seconds are enough to carry the clock
    // into the next year.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2027);  // midnight passed on the test clock
    EXPECT_EQ(now.wMonth, 1);
    EXPECT_EQ(now.wDay, 1);
    EXPECT_EQ(now.wDayOfWeek, 5);

    device::SetTestLocalTime(nullptr);
    GetLocalTime(&now);
    const std::time_t system = std::time(nullptr);
    std::tm local{};
    localtime_r(&system, &local);
    EXPECT_EQ(now.wYear, local.tm_year + 1900);
    EXPECT_EQ(now.wDayOfWeek, local.tm_wday);
}

}  // namespace

namespace {

// Answers 0 when the clock reads the environment's time; runs in a fresh
// process, since the environment is read once per process.
int ClockFollowsTheEnvironment() {
    setenv("PELLUCAN_TEST_TIME", "2004-02-29T23:30:05", 1);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Seconds are left out because the clock runs on; from 23:30:05 there are 55 seconds before
    // the minute changes.
    return now.wYear == 2004 && now.wMonth == 2 && now.wDay == 29 && now.wHour == 23 &&
                   now.wMinute == 30 && now.wDayOfWeek == 0
               ? 0
               : 1;
}

TEST(TestClock, IsSetForTheWholeProcessByTheEnvironment) {
    // The threadsafe style starts the test program anew for the child, whereas a plain fork would
    // inherit an environment reading already made by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(ClockFollowsTheEnvironment()), testing::ExitedWithCode(0), "");
}

}  // namespace
