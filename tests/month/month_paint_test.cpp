// The month grid painted from a real calendar directory, checked by the
// picture's pixels. Today is 15 June 2021; the locale is en_US (weeks start
// on Sunday), so 1 June 2021 is in column 2 and day d of June is cell d + 1.
#include "month/month_paint.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "core/app_state.h"
#include "core/dates.h"
#include "core/settings.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "tests/month/icon_pixels.h"
#include "tests/month/khal_days.h"
#include "tests/month/view_fixture.h"

namespace {

constexpr COLORREF kBusy = RGB(90, 131, 181);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kTrackFrame = RGB(173, 163, 173);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

int JuneCell(int day) { return day + 1; }
int CellLeft(int cell) { return 34 * (cell % 7) + 1; }
int CellTop(int cell) { return 57 + 34 * (cell / 7); }

std::string Timed(const char* day, const char* start, const char* end) {
    return std::string("DTSTART:") + day + "T" + start + "\r\nDTEND:" + day + "T" + end;
}

std::string AllDay(const char* day, const char* next) {
    return std::string("DTSTART;VALUE=DATE:") + day + "\r\nDTEND;VALUE=DATE:" + next;
}

class MonthPaintTest : public views::ViewTest {
protected:
    // The schedule track of a cell, offset by offset: 'b' busy, 'r'
    // overlap, '.' free, 'f' the track's frame, '?' anything else. Read on
    // the row between the tick marks.
    std::string Track(int cell) const {
        std::string track;
        for (int k = 0; k < 27; ++k) {
            const COLORREF pixel = Pixel(CellLeft(cell) + 5 + k, CellTop(cell) + 29);
            track += pixel == kBusy         ? 'b'
                     : pixel == kRed        ? 'r'
                     : pixel == kWhite      ? '.'
                     : pixel == kTrackFrame ? 'f'
                                            : '?';
        }
        return track;
    }
    bool HasTrack(int cell) const {
        return Pixel(CellLeft(cell) + 4, CellTop(cell) + 29) == kTrackFrame;
    }
    bool HasTicks(int cell) const {
        // Inside the track, over the busy segments: rows 85 and 88 of the cell's pitch.
        return Pixel(CellLeft(cell) + 12, CellTop(cell) + 28) == kTrackFrame &&
               Pixel(CellLeft(cell) + 22, CellTop(cell) + 31) == kTrackFrame;
    }
    bool HasAllDayBar(int cell) const {
        return Pixel(CellLeft(cell) + 10, CellTop(cell) + 25) == Settings.alldaycolor;
    }
    int CountIn(RECT area, COLORREF colour) const {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) count += Pixel(x, y) == colour;
        return count;
    }
    bool ShowsIcon(int icon, int x, int y, COLORREF background) const {
        return views::ShowsIcon(dc_, icon, x, y, background);
    }
    int PaintJune() { return PaintMonthGrid(dc_, 6, 2021); }

    // The red pixels of the week number of a row, and those of the number
    // drawn alone there.
    std::string WeekNumberMask(int row) const { return Mask(WeekNumberArea(row), kRed); }
    static std::string ExpectedWeekNumber(int row, int week) {
        return TextMask(Number(week), 11, 0, WeekNumberArea(row), DT_LEFT | DT_TOP, kRed);
    }
    static RECT WeekNumberArea(int row) { return {2, 57 + 34 * row, 17, 57 + 34 * row + 15}; }
    static std::u16string Number(int value) {
        const std::string digits = std::to_string(value);
        return {digits.begin(), digits.end()};
    }
};

TEST_F(MonthPaintTest, TimedAppointmentsFillTheirPartOfTheTrack) {
    constexpr struct {
        const char* uid;
        int day;
        const char* track;
    } kCases[] = {
        {"ten-to-two", 7, "......bbbbbb..............f"},
        {"late", 8, "..........................b"},
        {"early", 9, "b.........................f"},
        {"overlap", 10, "....bbrbb.................f"},
        {"three-days", 14, "........................bbb"},
        {"three-days", 15, "bbbbbbbbbbbbbbbbbbbbbbbbbbb"},
        {"three-days", 16, "bbbb......................f"},
        {"inside-then-after", 17, "....bbrrr.................f"},
    };
    AddEvent("ten-to-two", Timed("20210607", "100000", "140000"));
    AddEvent("late", Timed("20210608", "220000", "230000"));
    AddEvent("early", Timed("20210609", "040000", "050000"));
    AddEvent("overlap", Timed("20210610", "090000", "110000"));
    AddEvent("overlapping", Timed("20210610", "100000", "120000"));
    AddEvent("three-days", "DTSTART:20210614T200000\r\nDTEND:20210616T090000");
    // The red part of the second keeps the first's end for the third.
    AddEvent("long", Timed("20210617", "090000", "120000"));
    AddEvent("inside", Timed("20210617", "100000", "110000"));
    AddEvent("inside-then-after", Timed("20210617", "113000", "123000"));
    SetOption(u"showindicator", 1);
    Start();
    ASSERT_EQ(PaintJune(), 1);
    for (const auto& c : kCases) {
        EXPECT_EQ(Track(JuneCell(c.day)), c.track) << c.uid << " on " << c.day;
        EXPECT_TRUE(HasTicks(JuneCell(c.day))) << c.day;
    }
    EXPECT_FALSE(HasTrack(JuneCell(11)));
    EXPECT_FALSE(HasTicks(JuneCell(11)));
}

// An end is exclusive: an appointment that ends at midnight marks its own
// days only, one that starts and ends at midnight its day, as khal lists
// them from the same calendar. The grid runs from 30 May to 10 July.
TEST_F(MonthPaintTest, AnAppointmentEndingAtMidnightMarksOnlyItsOwnDays) {
    if (!views::KhalInstalled()) GTEST_SKIP() << "khal is missing";
    AddEvent("late", "DTSTART:20210608T220000\r\nDTEND:20210609T000000");
    AddEvent("evening", "DTSTART:20210610T180000\r\nDTEND:20210611T000000");
    AddEvent("point", "DTSTART:20210612T000000\r\nDTEND:20210612T000000");
    AddEvent("weekend", "DTSTART:20210618T200000\r\nDTEND:20210620T000000");
    AddEvent("holiday", AllDay("20210622", "20210623"));
    AddEvent("month-end", "DTSTART:20210630T210000\r\nDTEND:20210701T000000");
    SetOption(u"showindicator", 1);
    SetOption(u"showdays", 1);
    Start();
    ASSERT_EQ(PaintJune(), 1);
    const std::set<std::string> khal =
        views::KhalBusyDays(device_.folder(), device_.calendar(), "2021-05-30", "2021-07-10");
    EXPECT_EQ(khal, (std::set<std::string>{"2021-06-08", "2021-06-10", "2021-06-12", "2021-06-18",
                                           "2021-06-19", "2021-06-22", "2021-06-30"}));
    for (int cell = 0; cell < 42; ++cell) {
        int month = 5, day = 30, year = 2021;
        AddDays(month, day, year, cell);
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
        EXPECT_EQ(HasTrack(cell), khal.count(date) == 1) << date;
    }
    // Up to the end of the track on the last day.
    EXPECT_EQ(Track(JuneCell(10)), "....................bbbbbbb");
    EXPECT_EQ(Track(JuneCell(19)), "bbbbbbbbbbbbbbbbbbbbbbbbbbb");
    EXPECT_EQ(Track(JuneCell(12)), "b.........................f");
}

TEST_F(MonthPaintTest, AllDayFreeAppointmentsCountOnlyWithShowFree) {
    AddEvent("holiday", AllDay("20210621", "20210622") + "\r\nTRANSP:TRANSPARENT");
    AddEvent("busy", AllDay("20210623", "20210624"));
    SetOption(u"showindicator", 1);
    SetOption(u"showholiday", 1);
    SetOption(u"showfree", 0);
    SetOptionText(u"displayiconstring0", u"(None)");
    Start();
    for (DWORD showfree : {0u, 1u}) {
        SCOPED_TRACE(showfree);
        PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
        Settings.showfree = showfree;
        ASSERT_EQ(PaintJune(), 1);
        const int freeDay = JuneCell(21);
        EXPECT_EQ(HasAllDayBar(freeDay), showfree == 1);
        EXPECT_EQ(HasTrack(freeDay), showfree == 1);
        EXPECT_TRUE(
            ShowsIcon(0, CellLeft(freeDay) + 3, CellTop(freeDay) + 15, Settings.month2color));
        EXPECT_TRUE(HasAllDayBar(JuneCell(23)));
        EXPECT_TRUE(HasTrack(JuneCell(23)));
    }
}

// A cancelled appointment (the organiser called it off) keeps nobody busy.
TEST_F(MonthPaintTest, CancelledAppointmentsMarkNoTrack) {
    AddEvent("called-off", Timed("20210621", "090000", "100000") + "\r\nSTATUS:CANCELLED");
    AddEvent("holiday-off", AllDay("20210622", "20210623") + "\r\nSTATUS:CANCELLED");
    AddEvent("kept", Timed("20210623", "090000", "100000") + "\r\nSTATUS:CONFIRMED");
    SetOption(u"showindicator", 1);
    Start();
    ASSERT_EQ(PaintJune(), 1);
    EXPECT_FALSE(HasTrack(JuneCell(21)));
    EXPECT_FALSE(HasTrack(JuneCell(22)));
    EXPECT_FALSE(HasAllDayBar(JuneCell(22)));
    EXPECT_TRUE(HasTrack(JuneCell(23)));
}

TEST_F(MonthPaintTest, IconsFollowTheSlotsOncePerSlotAndCell) {
    // 22 June: two Business appointments and one without categories.
    AddEvent("first", Timed("20210622", "090000", "100000") + "\r\nCATEGORIES:Business");
    AddEvent("second", Timed("20210622", "110000", "120000") + "\r\nCATEGORIES:Holiday,Business");
    AddEvent("plain", Timed("20210622", "130000", "140000"));
    SetOptionText(u"displayiconstring0", u"(None)");
    SetOption(u"displayicon0", 5);
    SetOptionText(u"displayiconstring1", u"Business");
    SetOption(u"displayicon1", 7);
    SetOption(u"showholiday", 1);
    SetOption(u"showindicator", 1);
    Start();
    for (DWORD indicator : {1u, 0u}) {
        SCOPED_TRACE(indicator);
        PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
        Settings.showindicator = indicator;
        ASSERT_EQ(PaintJune(), 1);
        const int x0 = CellLeft(JuneCell(22)), y0 = CellTop(JuneCell(22));
        const int line = indicator == 1 ? y0 + 15 : y0 + 24;
        const COLORREF background = Settings.month2color;  // row 3
        EXPECT_TRUE(ShowsIcon(7, x0 + 3, line, background));
        EXPECT_TRUE(ShowsIcon(5, x0 + 13, line, background));
        EXPECT_EQ(CountIn({x0 + 23, line, x0 + 32, line + 9}, background), 81);
        EXPECT_EQ(HasTrack(JuneCell(22)), indicator == 1);
    }
}

// February 2026 begins on a Sunday and has 28 days: without "Show all
// dates" the grid shows four weeks; with it, six, greyed days included.
TEST_F(MonthPaintTest, TheVisibleRangeFollowsShowAllDates) {
    ASSERT_EQ(ColumnOf(2, 1, 2026), 0);
    AddEvent("before", Timed("20260131", "100000", "110000"));
    AddEvent("last", Timed("20260228", "100000", "110000"));
    AddEvent("after", Timed("20260301", "100000", "110000"));
    AddEvent("later", Timed("20260310", "100000", "110000"));
    AddEvent("beyond", Timed("20260315", "100000", "110000"));
    SetOption(u"showindicator", 1);
    constexpr struct {
        DWORD showdays;
        int cell;
        bool tracked;
    } kCases[] = {{0, 27, true}, {0, 28, false}, {0, 37, false},
                  {1, 27, true}, {1, 28, true},  {1, 37, true}};
    Start();
    for (DWORD showdays : {0u, 1u}) {
        PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
        Settings.showdays = showdays;
        ASSERT_EQ(PaintMonthGrid(dc_, 2, 2026), 1);
        for (const auto& c : kCases)
            if (c.showdays == showdays) {
                EXPECT_EQ(HasTrack(c.cell), c.tracked) << showdays << " cell " << c.cell;
            }
        for (int cell = 0; cell < 42; ++cell)
            if (cell != 27 && cell != 28 && cell != 37) {
                EXPECT_FALSE(HasTrack(cell)) << cell;
            }
    }
}

TEST_F(MonthPaintTest, CellsShowTodayGreyedDaysWeekNumbersAndTheColourStyle) {
    SetOption(u"showdays", 1);
    SetOption(u"showweeknumber", 1);
    SetOption(u"calendarcolorstyle", 1);  // weekend days
    Start();
    ASSERT_EQ(PaintJune(), 1);
    // 30 May, greyed, in the first cell; 10 July in the last.
    for (int cell : {0, 1, 41})
        EXPECT_GT(
            CountIn({CellLeft(cell) + 15, CellTop(cell), CellLeft(cell) + 33, CellTop(cell) + 15},
                    kGrey),
            0)
            << cell;
    for (int row = 0; row < 6; ++row)
        EXPECT_GT(CountIn({2, 57 + 34 * row, 17, 57 + 34 * row + 15}, kRed), 0) << row;
    const auto background = [&](int cell) { return Pixel(CellLeft(cell) + 2, CellTop(cell) + 31); };
    EXPECT_EQ(background(7), Settings.month2color);   // Sunday
    EXPECT_EQ(background(13), Settings.month2color);  // Saturday
    EXPECT_EQ(background(8), Settings.month1color);
    EXPECT_EQ(background(JuneCell(15)), Settings.todaycolor);

    PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
    Settings.showdays = 0;
    Settings.calendarcolorstyle = 0;  // alternate rows
    ASSERT_EQ(PaintJune(), 1);
    EXPECT_EQ(CountIn({CellLeft(0), CellTop(0), CellLeft(0) + 33, CellTop(0) + 15}, kGrey), 0);
    EXPECT_EQ(CountIn({2, 57 + 34 * 5, 17, 57 + 34 * 5 + 15}, kRed), 0);  // after the 30th
    EXPECT_GT(CountIn({2, 57 + 34 * 4, 17, 57 + 34 * 4 + 15}, kRed), 0);
    EXPECT_EQ(background(8), Settings.month2color);
    EXPECT_EQ(background(1), Settings.month1color);
}

TEST_F(MonthPaintTest, WeekNumbersAreTheWeeksOfTheDatesInTheirRow) {
    constexpr struct {
        int month, year;
        DWORD showdays;
        int row;
        int month2, day, year2;  // a date of that row
    } kCases[] = {
        {1, 2022, 0, 0, 1, 1, 2022},   // the 1st alone in the last column
        {12, 2026, 1, 5, 1, 3, 2027},  // a row of January days of the next year
        {2, 2026, 1, 5, 3, 8, 2026},   // a row of March days
    };
    SetOption(u"showweeknumber", 1);
    Start();
    for (const auto& c : kCases) {
        PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
        Settings.showdays = c.showdays;
        ASSERT_EQ(PaintMonthGrid(dc_, c.month, c.year), 1);
        const int week = WeekNumber(c.month2, c.day, c.year2, 0);
        EXPECT_EQ(WeekNumberMask(c.row), ExpectedWeekNumber(c.row, week))
            << c.month << "/" << c.year << " row " << c.row << ": week " << week;
    }
}

// The same months in a Sunday-, a Monday- and a Saturday-first locale: the
// header, the days under it, the weekend columns and the week numbers all
// start the week on the locale's first day. March 2025 begins on a Saturday;
// 1 January 2025 is a Wednesday, and in weeks from Saturday the first row
// (28 December .. 3 January) is the last week of 2024.
TEST_F(MonthPaintTest, WeeksStartOnTheLocalesFirstDay) {
    constexpr struct {
        const char* locale;
        const char16_t* header[7];
        int firstColumn;  // of 1 March 2025
        int januaryWeek;  // of January 2025's first row
    } kCases[] = {
        {"en_US.UTF-8", {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"}, 6, 1},
        {"en_GB.UTF-8", {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"}, 5, 1},
        {"en_EG.UTF-8", {u"Sat", u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri"}, 0, 53},
    };
    SetOption(u"calendarcolorstyle", 1);  // weekend days
    SetOption(u"showweeknumber", 1);
    Start();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.locale);
        UseLocale(c.locale);
        PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
        ASSERT_EQ(PaintMonthGrid(dc_, 3, 2025), 1);
        for (int column = 0; column < 7; ++column) {
            const RECT header = {CellLeft(column), 41, CellLeft(column) + 36, 58};
            EXPECT_EQ(Mask(header, RGB(0, 0, 0)),
                      TextMask(c.header[column], 12, 0, header,
                               DT_CENTER | DT_VCENTER | DT_SINGLELINE, RGB(0, 0, 0)))
                << column;
            const std::u16string name = c.header[column];
            const bool weekend = name == u"Sat" || name == u"Sun";
            EXPECT_EQ(Pixel(CellLeft(column) + 2, CellTop(7) + 31),
                      weekend ? Settings.month2color : Settings.month1color)
                << column;
        }
        // The 1st (a Saturday), the 3rd and the 31st (Mondays) under their names.
        for (int day : {1, 3, 31}) {
            const int cell = c.firstColumn + day - 1;
            const RECT number = {CellLeft(cell), CellTop(cell), CellLeft(cell) + 33,
                                 CellTop(cell) + 35};
            EXPECT_EQ(Mask(number, Settings.datecolor),
                      TextMask(Number(day), 12, 1, number, DT_RIGHT | DT_TOP, Settings.datecolor))
                << day;
        }
        PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
        ASSERT_EQ(PaintMonthGrid(dc_, 1, 2025), 1);
        EXPECT_EQ(WeekNumberMask(0), ExpectedWeekNumber(0, c.januaryWeek));
    }
}

// The pen-down handler answers a tap during a picture by setting
// renderStatus to RenderRequested on the user-interface thread; here that
// thread is the test's, woken by the painter's first invalidation.
std::atomic<bool> invalidated{false};

LRESULT CALLBACK TapOnFirstPaint(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    if (!invalidated.exchange(true)) AppState.renderStatus = RenderRequested;
    return 0;
}

// Paints June in a thread of its own while this thread answers the window's
// first paint with a tap; answers the painter's result.
int PaintJuneWithATap(HDC dc) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    invalidated = false;  // the window's own first paint is no tap
    AppState.renderStatus = RenderBusy;
    std::atomic<int> result{-1};
    std::thread painter([&] { result = PaintMonthGrid(dc, 6, 2021); });
    while (result == -1) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, 0);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    painter.join();
    return result;
}

TEST_F(MonthPaintTest, ATapDuringThePictureStopsItBeforeTheNextAppointment) {
    for (int series = 0; series < 60; ++series) {
        char hour[8];
        std::snprintf(hour, sizeof hour, "%02d%02d00", 6 + series / 4, series % 4 * 15);
        AddEvent("series" + std::to_string(series),
                 Timed("20210601", hour, "230000") + "\r\nRRULE:FREQ=DAILY;COUNT=30");
    }
    SetOption(u"showindicator", 1);
    Start();
    const WNDCLASSW windowClass = {0,       TapOnFirstPaint, 0,       0,       nullptr,
                                   nullptr, nullptr,         nullptr, nullptr, u"ViewsTapWindow"};
    RegisterClassW(&windowClass);
    AppState.mainWindow = CreateWindowExW(0, u"ViewsTapWindow", u"", WS_VISIBLE, 0, 26, 240, 268,
                                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(AppState.mainWindow, nullptr);
    // The painter may finish before this thread is scheduled to answer the
    // paint: try again until the tap lands while it paints.
    int result = 1;
    for (int attempt = 0; attempt < 20 && result == 1; ++attempt) {
        PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
        result = PaintJuneWithATap(dc_);
    }
    DestroyWindow(AppState.mainWindow);
    AppState.mainWindow = nullptr;
    UnregisterClassW(u"ViewsTapWindow", nullptr);

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(invalidated);
    EXPECT_TRUE(HasTrack(JuneCell(1)));
    EXPECT_FALSE(HasTrack(JuneCell(30)));
    EXPECT_FALSE(HasTicks(JuneCell(1)));  // drawn only when the picture completes
}

}  // namespace
