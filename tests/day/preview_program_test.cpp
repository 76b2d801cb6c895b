// The day preview and the go-to-date dialog in the whole program, driven by
// the stylus as a user does: holding it on a day of the month view, and
// tapping the daily view's date. The program shows 17 May 2004; May 2004
// begins on a Saturday, so its grid starts with 25 April and ends with 5 June.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/render_thread.h"
#include "core/app_state.h"
#include "day/daily_view.h"
#include "month/month_paint.h"
#include "platform/window/window.h"
#include "tests/day/day_fixture.h"
#include "tests/day/preview_support.h"
#include "tests/support/test_device.h"

namespace {

using daytest::DayTest;
using previewtest::PopupView;
using previewtest::Row;

constexpr int kGridTopOnScreen = 26 + 57;
constexpr int kCellPitch = 34;
constexpr POINT kDecemberInTheStrip = {230, 26 + 8};
constexpr POINT kDailyViewDate = {50, 26 + 5 + 9};

POINT CellCentre(int row, int column) {
    return {kCellPitch * column + 1 + kCellPitch / 2,
            kGridTopOnScreen + kCellPitch * row + kCellPitch / 2};
}

// Month pictures: counted, and composed until a newer one is asked for
// while `holdPicture` is set.
std::atomic<int> pictures{0};
std::atomic<bool> holdPicture{false};

int HeldMonthGrid(HDC dc, int month, int year) {
    ++pictures;
    while (holdPicture && AppState.renderStatus != RenderRequested) std::this_thread::yield();
    if (AppState.renderStatus == RenderRequested) return 0;
    return PaintMonthGrid(dc, month, year);
}

// A modal window over the main window or the daily view has the activation.
HWND AwaitWindowOver(HWND below) {
    testdevice::WaitFor([below] {
        HWND active = GetActiveWindow();
        return active != nullptr && active != below && active != AppState.mainWindow;
    });
    testdevice::WaitUntilIdle();
    return GetActiveWindow();
}

class PreviewProgramTest : public DayTest {
protected:
    void AddAppointment(const std::string& uid, const std::string& day) {
        AddEvent(uid, "SUMMARY:" + uid + "\r\nDTSTART:" + day + "T100000\r\nDTEND:" + day +
                          "T110000\r\n");
    }

    // Holds the stylus on the cell until the preview shows, reads it, and
    // lifts the stylus. `closed`: the preview went and nothing else opened.
    static PopupView HoldOn(int row, int column, bool& closed) {
        const POINT cell = CellCentre(row, column);
        testdevice::PenDown(cell.x, cell.y);
        HWND popup = AwaitWindowOver(nullptr);
        const PopupView view = previewtest::ReadPopup(popup);
        testdevice::PenUp(cell.x, cell.y);
        testdevice::WaitUntilIdle();
        closed = !IsWindow(popup) && GetActiveWindow() == AppState.mainWindow &&
                 AppState.viewMode == MonthView;
        return view;
    }
};

TEST_F(PreviewProgramTest, HoldingTheStylusOnADayPreviewsItAndLiftingItOpensNothing) {
    SetOption(u"showdays", 1);  // the neighbouring months' days fill the grid
    AddAppointment("Thirty-first", "20040531");
    AddAppointment("Leading", "20040428");
    AddAppointment("Trailing", "20040603");
    AddAppointment("New year", "20050103");
    AddAppointment("Wrong year", "20040103");
    AddAppointment("December", "20041203");
    struct Case {
        bool december;  // December 2004 shown instead of May
        int row, column;
        const char16_t* subject;
    };
    constexpr Case kCases[] = {
        {false, 5, 1, u"Thirty-first"},  // code 31
        {false, 0, 3, u"Leading"},       // code 128: 28 April
        {false, 5, 4, u"Trailing"},      // code 103: 3 June
        {true, 5, 1, u"New year"},       // code 103 in December: 3 January 2005
    };
    RunProgram([&] {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.row * 10 + c.column);
            if (c.december) {
                testdevice::Tap(kDecemberInTheStrip.x, kDecemberInTheStrip.y);
                testdevice::WaitFor([] { return AppState.renderStatus == RenderDone; });
                testdevice::WaitUntilIdle();
            }
            bool closed = false;
            const PopupView view = HoldOn(c.row, c.column, closed);
            EXPECT_EQ(view.rows, std::vector<std::u16string>{Row(u"10:00a-11:00a", c.subject)});
            EXPECT_TRUE(closed);
        }
    });
}

TEST_F(PreviewProgramTest, ThePreviewOpensBesideTheStylusAndStaysInsideTheWindow) {
    for (int hour = 8; hour < 20; ++hour) {
        char lines[96];
        std::snprintf(lines, sizeof lines,
                      "SUMMARY:Busy\r\nDTSTART:20040529T%02d0000\r\nDTEND:20040529T%02d3000\r\n",
                      hour, hour);
        AddEvent("busy" + std::to_string(hour), lines);
    }
    RunProgram([&] {
        RECT main{};
        GetWindowRect(AppState.mainWindow, &main);
        bool closed = false;
        // 17 May, in the middle: 15 pixels left of the stylus and 10 below it,
        // in the main window's coordinates taken as the screen's.
        const PopupView middle = HoldOn(3, 1, closed);
        const POINT tap = CellCentre(3, 1);
        EXPECT_EQ(middle.popup.left, tap.x - 15);
        EXPECT_EQ(middle.popup.top, tap.y - main.top + 10);
        // 29 May, at the right edge and with twelve rows near the bottom.
        const PopupView corner = HoldOn(4, 6, closed);
        ASSERT_EQ(corner.rows.size(), 12u);
        EXPECT_EQ(corner.popup.right, main.right - main.left - 3);
        EXPECT_EQ(corner.popup.bottom, main.bottom - main.top + 22);
        EXPECT_TRUE(closed);
    });
}

TEST_F(PreviewProgramTest, APictureThePenDownAbandonedIsComposedOnceThePreviewCloses) {
    const ViewPainters saved = renderPainters;
    renderPainters.monthGrid = HeldMonthGrid;
    RunProgram([&] {
        holdPicture = true;
        RequestRepaint();
        ASSERT_TRUE(testdevice::WaitFor([] { return AppState.renderStatus == RenderBusy; }));
        const int before = pictures;
        const POINT cell = CellCentre(3, 1);
        testdevice::PenDown(cell.x, cell.y);
        ASSERT_TRUE(testdevice::WaitFor([] { return AppState.renderStatus == RenderRequested; }));
        holdPicture = false;
        HWND popup = AwaitWindowOver(nullptr);
        testdevice::PenUp(cell.x, cell.y);
        testdevice::WaitFor([popup] { return !IsWindow(popup); });
        testdevice::WaitUntilIdle();
        EXPECT_EQ(AppState.renderStatus, RenderDone);
        EXPECT_GT(pictures, before);
    });
    renderPainters = saved;
}

TEST_F(PreviewProgramTest, TappingTheDailyViewsDateOpensTheCalendarOnThatDay) {
    AddAppointment("Picked", "20040620");
    RunProgram([&] {
        TapDayCell(3, 1);
        HWND dailyView = GetActiveWindow();
        testdevice::Tap(kDailyViewDate.x, kDailyViewDate.y);
        HWND dialog = AwaitWindowOver(dailyView);
        EXPECT_EQ(previewtest::CalendarSelection(dialog), 20040517);
        previewtest::TapNextMonth(dialog);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(AppState.selectedMonth, 5);
        previewtest::TapCalendarDay(dialog, 20, 2);  // June 2004 begins on a Tuesday
        testdevice::WaitFor([dailyView] { return GetActiveWindow() == dailyView; });
        testdevice::WaitUntilIdle();
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(AppState.selectedYear, 2004);
        EXPECT_EQ(AppState.selectedMonth, 6);
        EXPECT_EQ(AppState.selectedDay, 20);
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].subject, u"Picked");
    });
}

}  // namespace
