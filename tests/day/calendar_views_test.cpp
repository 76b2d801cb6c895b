// The user's calendars in the views of the whole program: the colouring by
// calendar in the daily view and the day preview, and a calendar hidden on
// the options sheet's Calendars page, which leaves every view until it is
// shown again. Monday 17 May 2004 holds a meeting of "work" (coloured by
// its color file) and a dinner of "family" (coloured from the palette);
// Wednesday 19 May only a party of "family".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/settings.h"
#include "core/user_calendars.h"
#include "platform/window/window.h"
#include "tests/day/day_fixture.h"
#include "tests/day/preview_support.h"
#include "tests/support/test_device.h"

namespace {

namespace fs = std::filesystem;
using daytest::DayTest;
using testdevice::PixelAt;
using testdevice::WaitUntilIdle;

constexpr COLORREF kWorkColor = RGB(0xE0, 0xC0, 0x40);
constexpr device::Pixel kBusy = 0x5A83B5;     // the schedule indicator's busy time
constexpr device::Pixel kBusyRed = 0xFF0000;  // a busy day of the year view
// The main window starts 26 pixels down the screen, and the month grid 57 pixels below that.
constexpr int kGridTopOnScreen = 26 + 57;
constexpr int kCellPitch = 34;
// Written as the daily view's corner on the screen, (4, 31), plus the button's place within the
// view.
constexpr POINT kColourButton = {4 + 200, 31 + 8};
constexpr POINT kYearButton = {136, 307};

// A COLORREF keeps red in its lowest byte, a device pixel in its highest, so the two cannot be
// compared directly: kWorkColor is 0x40C0E0 as a COLORREF and 0xE0C040 as a pixel.
device::Pixel Rgb(COLORREF color) {
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

// Rows and columns count from 0, with Sunday in column 0. Monday 17 May 2004 is row 3, column 1: x
// = 34 + 1 + 17 = 52 and y = 83 + 102 + 17 = 202.
POINT CellCentre(int row, int column) {
    return {kCellPitch * column + 1 + kCellPitch / 2,
            kGridTopOnScreen + kCellPitch * row + kCellPitch / 2};
}

// The right and bottom edges are not counted, as usual for a RECT, so adjoining areas share no
// pixel.
int CountPixels(const RECT& area, device::Pixel pixel) {
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) count += PixelAt(x, y) == pixel;
    return count;
}

// Adds to the day tests what calendars in folders of their own need: events placed in them, their
// colours, and the taps that read or hide them in the program.
class CalendarViewsTest : public DayTest {
protected:
    // AddEvent writes the file into the calendar's root, so it is moved into the folder
    // afterwards. Until the move the event belongs to no folder, which is why the tests call this
    // before the program runs.
    void AddInCollection(const std::string& folder, const std::string& uid,
                         const std::string& lines) {
        AddEvent(uid, lines);
        fs::create_directories(device_.calendar() / folder);
        fs::rename(device_.calendar() / (uid + ".ics"),
                   device_.calendar() / folder / (uid + ".ics"));
    }
    void AddWorkAndFamily() {
        AddInCollection("work", "meeting",
                        "SUMMARY:Meeting\r\nDTSTART:20040517T090000\r\nDTEND:20040517T100000\r\n");
        AddInCollection("family", "dinner",
                        "SUMMARY:Dinner\r\nDTSTART:20040517T190000\r\nDTEND:20040517T200000\r\n");
        AddInCollection("family", "party",
                        "SUMMARY:Party\r\nDTSTART:20040519T150000\r\nDTEND:20040519T170000\r\n");
        // Only "work" gets a color file; "family" is left without one so that its colour comes
        // from the palette.
        std::ofstream(device_.calendar() / "work" / "color") << "#E0C040\n";
    }
    // The palette's choice is asked of the program's own reader rather than written into the test.
    // If the folder is not found the result is 0, which is black.
    static COLORREF FamilyColor() {
        for (const UserCalendar& calendar : ReadUserCalendars())
            if (calendar.folder == u"family") return calendar.color;
        return 0;
    }
    // The preview of the day in the month view's cell, read and closed again.
    static previewtest::PopupView Preview(int row, int column) {
        const POINT cell = CellCentre(row, column);
        // The preview stays open while the stylus is held, so it has to be read before the pen
        // goes up. The wait also rejects a null active window, which can occur while activation
        // passes from one window to the other.
        testdevice::PenDown(cell.x, cell.y);
        testdevice::WaitFor([] {
            HWND active = GetActiveWindow();
            return active != nullptr && active != AppState.mainWindow;
        });
        WaitUntilIdle();
        const previewtest::PopupView view = previewtest::ReadPopup(GetActiveWindow());
        testdevice::PenUp(cell.x, cell.y);
        WaitUntilIdle();
        return view;
    }
    static std::vector<std::u16string> DayRowSubjects() {
        std::vector<std::u16string> subjects;
        for (const daytest::Row& row : Rows()) subjects.push_back(row.subject);
        return subjects;
    }
    // Waits for the month view to be back, so that the next tap lands on the month's cells and not
    // on the closing dialog.
    static void CloseDailyView() {
        testdevice::PressKey(VK_RETURN);
        testdevice::WaitFor([] { return AppState.viewMode == MonthView; });
        WaitUntilIdle();
    }
    // Options, "Settings...", the Calendars tab, a tap on the calendar's
    // row (0: family, 1: work) and ok.
    static void ToggleOnCalendarsPage(int row) {
        // Each tap opens or changes what the next one aims at, hence the wait after each. Rows of
        // the list are 14 pixels apart: row 0 is tapped at y = 57, row 1 at y = 71.
        for (POINT tap : {POINT{60, 307}, POINT{70, 255}, POINT{209, 283}, POINT{60, 57 + 14 * row},
                          POINT{226, 13}}) {
            testdevice::Tap(tap.x, tap.y);
            WaitUntilIdle();
        }
        // Hiding or showing a calendar composes the view again; pixels counted before that is
        // finished would belong to the old picture.
        testdevice::WaitFor([] { return AppState.renderStatus == RenderDone; });
        WaitUntilIdle();
    }
};

TEST_F(CalendarViewsTest, ByCalendarRowsAndPreviewRowsHaveTheirCalendarsColour) {
    AddWorkAndFamily();
    // Scheme 4 colours the rows by calendar.
    SetOption(u"rowcolorindex", 4);
    RunProgram([&] {
        const COLORREF family = FamilyColor();
        const POINT cell = CellCentre(3, 1);
        testdevice::PenDown(cell.x, cell.y);
        testdevice::WaitFor([] { return GetActiveWindow() != AppState.mainWindow; });
        WaitUntilIdle();
        const previewtest::PopupView preview = previewtest::ReadPopup(GetActiveWindow());
        ASSERT_EQ(preview.rows.size(), 2u);
        // The list holds exactly two rows, as asserted above, so its upper half is the meeting and
        // its lower half the dinner. Pixels are counted, not probed at a point, because text
        // covers part of each row.
        const RECT halves[] = {{preview.list.left, preview.list.top, preview.list.right,
                                (preview.list.top + preview.list.bottom) / 2},
                               {preview.list.left, (preview.list.top + preview.list.bottom) / 2,
                                preview.list.right, preview.list.bottom}};
        EXPECT_GT(CountPixels(halves[0], Rgb(kWorkColor)), 100) << "the meeting's row";
        EXPECT_GT(CountPixels(halves[1], Rgb(family)), 100) << "the dinner's row";
        testdevice::PenUp(cell.x, cell.y);
        WaitUntilIdle();
        TapDayCell(3, 1);
        ASSERT_EQ(DayRowSubjects(), (std::vector<std::u16string>{u"Meeting", u"Dinner"}));
        // Two pixels in from the list's edge lies the row's background, left of its text.
        EXPECT_EQ(PixelAt(daytest::kListLeftOnScreen + 2, daytest::RowY(0)), Rgb(kWorkColor));
        EXPECT_EQ(PixelAt(daytest::kListLeftOnScreen + 2, daytest::RowY(1)), Rgb(family));
        // The colour button's cycle goes on to by rows.
        testdevice::Tap(kColourButton.x, kColourButton.y);
        WaitUntilIdle();
        EXPECT_EQ(Settings.rowcolorindex, 0u);
        EXPECT_NE(PixelAt(daytest::kListLeftOnScreen + 2, daytest::RowY(0)), Rgb(kWorkColor));
    });
}

TEST_F(CalendarViewsTest, AHiddenCalendarLeavesEveryViewAndShowingItBringsItBack) {
    AddWorkAndFamily();
    // Both options are off by default, and without them there would be neither a busy bar in the
    // month's cell nor red days in the year view to count.
    SetOption(u"showindicator", 1);
    SetOption(u"coloryearview", 1);
    RunProgram([&] {
        const POINT wednesday = CellCentre(3, 3);
        // 32 pixels square inside a cell of 34, so the bars of neighbouring days are not counted.
        const RECT wednesdayCell = {wednesday.x - 16, wednesday.y - 16, wednesday.x + 16,
                                    wednesday.y + 16};
        const RECT screen = {0, 26, 240, 294};
        struct Seen {
            std::vector<std::u16string> previewRows, dayRows;
            // Both are counts of pixels, not of days; they are good for comparing one look with
            // another.
            int busyOnWednesday, busyDaysInTheYear;
        };
        // Takes the same tour each time: month cell, preview, daily view, year view. It must begin
        // and end in the month view, so the year button is tapped a second time; otherwise the
        // next look would tap the wrong picture.
        const auto look = [&] {
            Seen seen;
            seen.busyOnWednesday = CountPixels(wednesdayCell, kBusy);
            seen.previewRows = Preview(3, 1).rows;
            TapDayCell(3, 1);
            seen.dayRows = DayRowSubjects();
            CloseDailyView();
            testdevice::Tap(kYearButton.x, kYearButton.y);
            testdevice::WaitFor([] { return AppState.renderStatus == RenderDone; });
            WaitUntilIdle();
            seen.busyDaysInTheYear = CountPixels(screen, kBusyRed);
            testdevice::Tap(kYearButton.x, kYearButton.y);
            testdevice::WaitFor([] { return AppState.renderStatus == RenderDone; });
            WaitUntilIdle();
            return seen;
        };
        const Seen shown = look();
        // Proves that the party and both appointments were visible to begin with. Without this,
        // the later checks for a missing row or a count of 0 could pass on an empty screen.
        ASSERT_EQ(shown.dayRows, (std::vector<std::u16string>{u"Meeting", u"Dinner"}));
        ASSERT_EQ(shown.previewRows.size(), 2u);
        ASSERT_GT(shown.busyOnWednesday, 0);

        // Row 0 is "family", so the dinner and the party go and the meeting of "work" stays.
        ToggleOnCalendarsPage(0);
        const Seen hidden = look();
        EXPECT_EQ(hidden.dayRows, std::vector<std::u16string>{u"Meeting"});
        EXPECT_EQ(hidden.previewRows.size(), 1u);
        EXPECT_EQ(hidden.busyOnWednesday, 0) << "the party's busy time is gone";
        // Fewer, not none: the meeting still keeps Monday busy, while Wednesday had nothing but
        // the party.
        EXPECT_LT(hidden.busyDaysInTheYear, shown.busyDaysInTheYear);

        // The same tap is a toggle and shows the calendar again. The whole look must then equal
        // the first one, pixel counts included, so nothing of the hidden state may linger in a
        // view.
        ToggleOnCalendarsPage(0);
        const Seen again = look();
        EXPECT_EQ(again.dayRows, shown.dayRows);
        EXPECT_EQ(again.previewRows, shown.previewRows);
        EXPECT_EQ(again.busyOnWednesday, shown.busyOnWednesday);
        EXPECT_EQ(again.busyDaysInTheYear, shown.busyDaysInTheYear);
    });
}

}  // namespace
