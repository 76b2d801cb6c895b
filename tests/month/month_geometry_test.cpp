#include "month/month_geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/app_state.h"
#include "core/settings.h"
#include "platform/locale/locale.h"

namespace {

class Geometry : public testing::Test {
protected:
    void SetUp() override { UseLocale("en_US.UTF-8"); }
    void TearDown() override { device::SetTestLocalTime(nullptr); }

    static void UseLocale(const char* name) {
        setenv("LC_ALL", name, 1);
        device::ReloadLocale();
    }
    static void SetToday(int year, int month, int day) {
        SYSTEMTIME today = {};
        today.wYear = static_cast<WORD>(year);
        today.wMonth = static_cast<WORD>(month);
        today.wDay = static_cast<WORD>(day);
        today.wHour = 12;
        device::SetTestLocalTime(&today);
    }
};

struct MonthTap {
    const char* locale;
    int month, year, showdays, x, y;
    int hit;
    DayCode day;
    int row, column;
};

// January 2000 begins on a Saturday: column 6 Sunday-first, 5 Monday-first,
// and needs six rows. September 2004 begins on a Wednesday (column 3).
constexpr MonthTap kMonthTaps[] = {
    {"en_US.UTF-8", 1, 2000, 0, 220, 70, 1, 1, 0, 6},
    {"en_US.UTF-8", 1, 2000, 0, 50, 240, 1, 31, 5, 1},    // sixth row
    {"en_US.UTF-8", 1, 2000, 1, 20, 70, 1, 126, 0, 0},    // leading: 26 December
    {"en_US.UTF-8", 1, 2000, 0, 20, 70, 1, 0, 0, 0},      // leading, greyed days off
    {"en_US.UTF-8", 1, 2000, 1, 80, 240, 1, 101, 5, 2},   // trailing: 1 February
    {"en_GB.UTF-8", 1, 2000, 0, 20, 240, 1, 31, 5, 0},    // Monday-first
    {"en_EG.UTF-8", 1, 2000, 0, 20, 70, 1, 1, 0, 0},      // Saturday-first
    {"en_EG.UTF-8", 1, 2000, 0, 220, 70, 1, 7, 0, 6},     // ... Friday 7 January
    {"en_EG.UTF-8", 1, 2000, 1, 90, 200, 1, 31, 4, 2},    // ... in five rows
    {"en_EG.UTF-8", 1, 2000, 1, 20, 240, 1, 105, 5, 0},   // ... then 5 February
    {"en_EG.UTF-8", 9, 2004, 1, 20, 70, 1, 128, 0, 0},    // ... 28 August
    {"en_US.UTF-8", 9, 2004, 1, 20, 70, 1, 129, 0, 0},    // 29 August
    {"en_US.UTF-8", 9, 2004, 1, 190, 200, 1, 101, 4, 5},  // right after the 30th
    {"en_US.UTF-8", 9, 2004, 1, 20, 240, 1, 103, 5, 0},   // a row after the last day
    {"en_US.UTF-8", 9, 2004, 0, 20, 240, 0, 0, 0, 0},     // ... is no hit without them
    {"en_US.UTF-8", 3, 2004, 1, 130, 100, 1, 10, 1, 3},   // after a leap February
    {"en_US.UTF-8", 3, 2004, 1, 20, 70, 1, 129, 0, 0},    // 29 February
    {"en_US.UTF-8", 3, 2003, 1, 20, 70, 1, 123, 0, 0},    // 23 February
    // The cell edges are strict on both sides; cells share their frame.
    {"en_US.UTF-8", 8, 2004, 1, 1, 70, 0, 0, 0, 0},
    {"en_US.UTF-8", 8, 2004, 1, 2, 70, 1, 1, 0, 0},
    {"en_US.UTF-8", 8, 2004, 1, 35, 70, 1, 1, 0, 0},
    {"en_US.UTF-8", 8, 2004, 1, 36, 70, 1, 2, 0, 1},
    {"en_US.UTF-8", 8, 2004, 1, 239, 70, 1, 7, 0, 6},
    {"en_US.UTF-8", 8, 2004, 1, 240, 70, 0, 0, 0, 0},
    {"en_US.UTF-8", 8, 2004, 1, 20, 57, 0, 0, 0, 0},
    {"en_US.UTF-8", 8, 2004, 1, 20, 58, 1, 1, 0, 0},
    {"en_US.UTF-8", 8, 2004, 1, 20, 91, 1, 1, 0, 0},
    {"en_US.UTF-8", 8, 2004, 1, 20, 92, 1, 8, 1, 0},
    {"en_US.UTF-8", 8, 2004, 1, 20, 261, 1, 105, 5, 0},
    {"en_US.UTF-8", 8, 2004, 1, 20, 262, 0, 0, 0, 0},
};

TEST_F(Geometry, MonthHitTestFindsTheCellAndItsDay) {
    for (const MonthTap& c : kMonthTaps) {
        UseLocale(c.locale);
        AppState.month = c.month;
        AppState.year = c.year;
        Settings.showdays = static_cast<DWORD>(c.showdays);
        AppState.selectedDay = 99;
        AppState.hitRow = AppState.hitColumn = -1;
        const int hit = MonthHitTest(c.x, c.y);
        SCOPED_TRACE(testing::Message()
                     << c.locale << " " << c.month << "/" << c.year << " showdays " << c.showdays
                     << " at " << c.x << "," << c.y);
        EXPECT_EQ(hit, c.hit);
        EXPECT_EQ(AppState.selectedDay, c.day);
        if (hit == 0) continue;
        EXPECT_EQ(AppState.hitRow, c.row);
        EXPECT_EQ(AppState.hitColumn, c.column);
        EXPECT_EQ(AppState.hitCellLeft, 34 * c.column + 1);
        EXPECT_EQ(AppState.hitCellTop, 34 * c.row + 57);
    }
}

TEST_F(Geometry, YearLayoutFoldsTheSixthWeekAndMarksToday) {
    SetToday(2000, 1, 17);
    BuildYearLayout(2000);
    const std::atomic<LONG>(&january)[kYearRows][kWeekColumns] = YearLayout[0];
    EXPECT_EQ(january[0][5], 0);
    EXPECT_EQ(january[0][6], 1);
    EXPECT_EQ(january[3][1], -17);
    EXPECT_EQ(january[4][0], kFoldedCell);  // 23 and 30
    EXPECT_EQ(january[4][1], kFoldedCell);  // 24 and 31
    EXPECT_EQ(january[4][2], 25);
    EXPECT_EQ(january[4][6], 29);
    // December 2000 begins on a Friday: only the 31st overflows.
    EXPECT_EQ(YearLayout[11][0][5], 1);
    EXPECT_EQ(YearLayout[11][4][0], kFoldedCell);
    EXPECT_EQ(YearLayout[11][4][1], 25);

    // February 2015 fills four rows exactly: nothing of another year's
    // February is left in the fifth.
    SetToday(2015, 2, 28);
    BuildYearLayout(2015);
    EXPECT_EQ(YearLayout[1][0][0], 1);
    EXPECT_EQ(YearLayout[1][3][6], -28);
    for (int column = 0; column < kWeekColumns; ++column) EXPECT_EQ(YearLayout[1][4][column], 0);
}

TEST_F(Geometry, YearLayoutFollowsTheLocalesFirstDay) {
    UseLocale("en_GB.UTF-8");
    BuildYearLayout(2000);
    EXPECT_EQ(YearLayout[0][0][5], 1);
    EXPECT_EQ(YearLayout[0][4][0], kFoldedCell);  // only the 31st overflows
    EXPECT_EQ(YearLayout[0][4][1], 25);
    // Saturday-first, January 2000 fits five rows from its first column.
    UseLocale("en_EG.UTF-8");
    BuildYearLayout(2000);
    EXPECT_EQ(YearLayout[0][0][0], 1);
    EXPECT_EQ(YearLayout[0][0][6], 7);
    EXPECT_EQ(YearLayout[0][4][0], 29);
    EXPECT_EQ(YearLayout[0][4][2], 31);
    EXPECT_EQ(YearLayout[0][4][3], 0);
}

struct YearTap {
    int x, y;
    int day, month;
    int cellLeft, cellTop;
};

// The year 2000 with 17 January as today. January's box is at (1, 16),
// February's at (80, 16), April's at (1, 79), December's at (160, 205).
constexpr YearTap kYearTaps[] = {
    {5, 30, 0, 1, 1, 27},         // an empty leading cell
    {70, 30, 1, 1, 67, 27},       // 1 January
    {15, 60, 17, 1, 12, 57},      // today
    {15, 72, 24, 1, 12, 67},      // folded cell, left half
    {18, 72, 24, 1, 12, 67},      // ... its last pixel
    {19, 72, 31, 1, 12, 67},      // ... right half
    {5, 72, 23, 1, 1, 67},        // folded cell under the 16th
    {10, 72, 30, 1, 1, 67},       // ... right half
    {220, 220, 1, 12, 215, 216},  // 1 December
    {20, 25, 0, 0, 0, 0},         // January's title line
    {82, 30, 0, 0, 0, 0},         // February's first column, claimed by January
    {162, 30, 0, 0, 0, 0},        // March's first column, claimed by February
    {5, 80, 0, 0, 0, 0},          // April's title, claimed by January
    {239, 300, 0, 0, 0, 0},       // below every box
    {85, 30, 0, 2, 80, 27},       // February's first column outside January's box
};

TEST_F(Geometry, YearHitTestFindsTheSmallMonthsDay) {
    SetToday(2000, 1, 17);
    BuildYearLayout(2000);
    for (const YearTap& c : kYearTaps) {
        AppState.month = 7;
        LONG left = 0, top = 0;
        const int day = YearHitTest(c.x, c.y, left, top);
        SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
        EXPECT_EQ(day, c.day);
        EXPECT_EQ(AppState.month, c.month);
        if (c.month == 0) continue;
        EXPECT_EQ(left, c.cellLeft);
        EXPECT_EQ(top, c.cellTop);
    }
}

}  // namespace
