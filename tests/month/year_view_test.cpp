// The year view of 2021 painted from a real calendar directory. Today is
// 15 June 2021; weeks start on Sunday, so January (1st on a Friday) folds
// its 31st, and May (1st on a Saturday) its 30th and 31st, into the first
// cells of the fifth row.
#include "month/year_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/app_state.h"
#include "core/dates.h"
#include "core/settings.h"
#include "month/month_geometry.h"
#include "tests/month/khal_days.h"
#include "tests/month/view_fixture.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class YearViewTest : public views::ViewTest {
protected:
    void Paint(DWORD colour) {
        SetOption(u"coloryearview", colour);
        Start();
        BuildYearLayout(2021);
        ASSERT_EQ(PaintYear(dc_, 2021), 1);
    }
    int CountInCell(int month, int row, int column, COLORREF colour) const {
        const int left = YearCellLeft(month, column), top = YearCellTop(month, row);
        int count = 0;
        for (int y = top; y < top + kYearCellHeight; ++y)
            for (int x = left; x < left + kYearCellWidth; ++x) count += Pixel(x, y) == colour;
        return count;
    }
    // A cell whose number (or slash) is drawn in red and no longer in black:
    // some pixel is strongly red, and none has lost red as black text (or
    // red ClearType text blended over black) makes it lose it. The cell's
    // first two columns are shared with the number on its left.
    bool LooksRed(int month, int row, int column) const {
        const int left = YearCellLeft(month, column), top = YearCellTop(month, row);
        bool red = false, dark = false;
        for (int y = top; y < top + kYearCellHeight; ++y)
            for (int x = left + 2; x < left + kYearCellWidth; ++x) {
                const COLORREF pixel = Pixel(x, y);
                const bool lowGreenBlue = GetGValue(pixel) < 80 && GetBValue(pixel) < 80;
                red = red || (GetRValue(pixel) > 200 && lowGreenBlue);
                dark = dark || GetRValue(pixel) < 200;
            }
        return red && !dark;
    }
};

TEST_F(YearViewTest, BusyDaysAndFoldedCellsTurnRed) {
    AddEvent("tenth", "DTSTART:20210110T090000\r\nDTEND:20210110T100000");
    AddEvent("thirty-first", "DTSTART;VALUE=DATE:20210131\r\nDTEND;VALUE=DATE:20210201");
    AddEvent("today", "DTSTART:20210615T120000\r\nDTEND:20210615T130000");
    constexpr struct {
        int month, row, column;
        bool red;
    } kCells[] = {
        {1, 2, 0, true},   // 10 January
        {1, 2, 1, false},  // 11 January
        {1, 4, 0, true},   // the folded 24th / 31st: the 31st is busy
        {5, 4, 0, false},  // folded 23rd / 30th of May
        {6, 2, 2, true},   // today
    };
    Paint(1);
    // ClearType numbers are redrawn over a fresh background, today's fill included.
    for (DWORD cleartype : {0u, 1u}) {
        SCOPED_TRACE(cleartype);
        Settings.cleartype = cleartype;
        ASSERT_EQ(PaintYear(dc_, 2021), 1);
        EXPECT_EQ(yearColoured, 1);
        for (const auto& c : kCells)
            EXPECT_EQ(LooksRed(c.month, c.row, c.column), c.red)
                << c.month << " " << c.row << " " << c.column;
        EXPECT_GT(CountInCell(6, 2, 2, Settings.todaycolor), 40);
    }
}

// The years beside a picture are worked out ahead for the next step: each
// shows its own busy days, not those of the year it was prepared beside.
TEST_F(YearViewTest, TheYearsPreparedBesideAPictureShowTheirOwnBusyDays) {
    AddEvent("before", "DTSTART:20200110T090000\r\nDTEND:20200110T100000");
    AddEvent("after", "DTSTART:20220110T090000\r\nDTEND:20220110T100000");
    SetOption(u"coloryearview", 1);
    Start();
    PrepareNeighbourYears(2021);
    for (int year : {2020, 2021, 2022}) {
        SCOPED_TRACE(year);
        BuildYearLayout(year);
        ASSERT_EQ(PaintYear(dc_, year), 1);
        const int tenth = ColumnOf(1, 1, year) + 9;  // 10 January's place in its month
        EXPECT_EQ(LooksRed(1, tenth / kWeekColumns, tenth % kWeekColumns), year != 2021);
    }
}

TEST_F(YearViewTest, WithoutColouringNothingIsRedAndTheMarkerStaysOff) {
    AddEvent("tenth", "DTSTART:20210110T090000\r\nDTEND:20210110T100000");
    yearColoured = 1;
    Paint(0);
    EXPECT_EQ(yearColoured, 0);
    EXPECT_EQ(CountInCell(1, 2, 0, kRed), 0);
    // The folded cells show their slash; today its fill; the 1st its number.
    EXPECT_GT(CountInCell(1, 4, 0, kBlack), 0);
    EXPECT_GT(CountInCell(5, 4, 1, kBlack), 0);
    EXPECT_GT(CountInCell(6, 2, 2, Settings.todaycolor), 0);
    EXPECT_GT(CountInCell(1, 0, 5, kBlack), 0);
}

// An end is exclusive: the busy days are those that khal lists from the
// same calendar, and the day after an appointment that ends at midnight
// stays black.
TEST_F(YearViewTest, AnAppointmentEndingAtMidnightMarksOnlyItsOwnDays) {
    if (!views::KhalInstalled()) GTEST_SKIP() << "khal is missing";
    AddEvent("late", "DTSTART:20210308T220000\r\nDTEND:20210309T000000");
    AddEvent("point", "DTSTART:20210312T000000\r\nDTEND:20210312T000000");
    AddEvent("weekend", "DTSTART:20210702T200000\r\nDTEND:20210704T000000");
    AddEvent("year-end", "DTSTART:20211231T220000\r\nDTEND:20220101T000000");
    Paint(1);
    const std::set<std::string> khal =
        views::KhalBusyDays(device_.folder(), device_.calendar(), "2021-01-01", "2021-12-31");
    EXPECT_EQ(khal, (std::set<std::string>{"2021-03-08", "2021-03-12", "2021-07-02", "2021-07-03",
                                           "2021-12-31"}));
    for (int month = 1; month <= 12; ++month)
        for (int day = 1; day <= 31; ++day) {
            char date[16];
            std::snprintf(date, sizeof date, "2021-%02d-%02d", month, day);
            EXPECT_EQ(BusyDays[month - 1][day - 1] == 1, khal.count(date) == 1) << date;
        }
    // March 2021 begins on a Monday (column 1): the 8th and 9th are in row 1.
    EXPECT_TRUE(LooksRed(3, 1, 1));
    EXPECT_FALSE(LooksRed(3, 1, 2));
    ASSERT_EQ(MarkBusyDays(2022), 1);
    EXPECT_EQ(BusyDays[0][0], 0);
}

TEST_F(YearViewTest, MultiDayAppointmentsMarkOnlyTheDaysOfTheYearPainted) {
    AddEvent("new-year", "DTSTART:20211230T200000\r\nDTEND:20220102T090000");
    AddEvent("week", "DTSTART;VALUE=DATE:20210301\r\nDTEND;VALUE=DATE:20210308");
    Start();
    ASSERT_EQ(MarkBusyDays(2021), 1);
    int marked = 0;
    for (const auto& month : BusyDays)
        for (BYTE day : month) marked += day;
    EXPECT_EQ(marked, 9);
    EXPECT_EQ(BusyDays[11][29] + BusyDays[11][30], 2);
    for (int day = 0; day < 7; ++day) EXPECT_EQ(BusyDays[2][day], 1) << day;
    ASSERT_EQ(MarkBusyDays(2022), 1);
    EXPECT_EQ(BusyDays[0][0] + BusyDays[0][1], 2);
    EXPECT_EQ(BusyDays[0][2], 0);
}

// March 2025 begins on a Saturday: its days stand in the columns of the
// locale's week, from Sunday, Monday or Saturday.
TEST_F(YearViewTest, WeeksStartOnTheLocalesFirstDay) {
    constexpr struct {
        const char* locale;
        int firstColumn;  // of 1 March 2025
    } kCases[] = {{"en_US.UTF-8", 6}, {"en_GB.UTF-8", 5}, {"en_EG.UTF-8", 0}};
    Start();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.locale);
        UseLocale(c.locale);
        BuildYearLayout(2025);
        PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
        ASSERT_EQ(PaintYear(dc_, 2025), 1);
        for (int day : {1, 3, 10}) {
            const int cell = c.firstColumn + day - 1;
            const int left = YearCellLeft(3, cell % 7), top = YearCellTop(3, cell / 7);
            const RECT number = {left, top, left + kYearCellWidth, top + kYearCellHeight};
            const std::string digits = std::to_string(day);
            EXPECT_EQ(Mask(number, Settings.textcolor),
                      TextMask({digits.begin(), digits.end()}, 12, 0, number, DT_RIGHT | DT_TOP,
                               Settings.textcolor))
                << day;
        }
        if (c.firstColumn > 0) {
            EXPECT_EQ(CountInCell(3, 0, c.firstColumn - 1, Settings.textcolor), 0);
        }
    }
}

TEST_F(YearViewTest, ANewerPictureStopsTheColouring) {
    AddEvent("tenth", "DTSTART:20210110T090000\r\nDTEND:20210110T100000");
    SetOption(u"coloryearview", 1);
    Start();
    BuildYearLayout(2021);
    AppState.renderStatus = RenderRequested;
    EXPECT_EQ(PaintYear(dc_, 2021), 0);
    EXPECT_EQ(yearColoured, 0);
    EXPECT_EQ(MarkBusyDays(2021), 0);
}

}  // namespace
