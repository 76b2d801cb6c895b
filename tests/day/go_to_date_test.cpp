// The go-to-date dialog over a recording main window: the day it opens on,
// the day a tap hands back, the beep for a day the calendar refuses, months
// stepped without a result, and where the dialog sits.
#include <gtest/gtest.h>

#include <functional>

#include "day/go_to_date_dialog.h"
#include "platform/controls/month_calendar.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "platform/window/window.h"
#include "tests/day/preview_support.h"
#include "tests/edit/edit_fixture.h"
#include "tests/support/test_device.h"

namespace {

using edittest::EditTest;
using previewtest::CalendarSelection;
using previewtest::TapCalendarDay;
using previewtest::TapNextMonth;

HWND CalendarOf(HWND dialog) { return GetWindow(dialog, GW_CHILD); }

class GoToDateTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        const SYSTEMTIME today = {2004, 5, 1, 17, 9, 30, 0, 0};
        device::SetTestLocalTime(&today);
    }
    void TearDown() override {
        device::SetTestLocalTime(nullptr);
        EditTest::TearDown();
    }

    // Opens the dialog on `preset`; `user` sees it and acts. Answers the result.
    int Ask(CompactDate preset, const std::function<void(HWND)>& user) {
        int result = 0;
        RunAsUser([&] { result = GoToDateDialog(mainWindow_, preset); }, user);
        return result;
    }
};

TEST_F(GoToDateTest, ItOpensOnThePresetDayAndATapHandsADayBack) {
    struct Case {
        CompactDate preset;
        CompactDate selected;
        int tappedDay;
        int firstColumn;  // of the 1st in the shown month
        CompactDate result;
    };
    constexpr Case kCases[] = {
        {20040314, 20040314, 20, 1, 20040320},  // March 2004 begins on a Monday
        {20040314, 20040314, 14, 1, 20040314},  // the same day: the daily view's "no change"
        {0, 20040517, 3, 6, 20040503},          // today; May 2004 begins on a Saturday
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.preset);
        const int beeps = device::BeepCount();
        CompactDate selected = 0;
        const int result = Ask(c.preset, [&](HWND dialog) {
            selected = CalendarSelection(dialog);
            TapCalendarDay(dialog, c.tappedDay, c.firstColumn);
        });
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(device::BeepCount(), beeps);
    }
}

TEST_F(GoToDateTest, ADayTheCalendarRefusesBeepsOnceAndKeepsItsOwnSelection) {
    const int beeps = device::BeepCount();
    CompactDate selected = 0;
    const int result = Ask(20040231, [&](HWND dialog) {
        selected = CalendarSelection(dialog);
        testdevice::PressKey(VK_RETURN);  // picks the selected day
    });
    EXPECT_EQ(device::BeepCount(), beeps + 1);
    EXPECT_EQ(selected, 20040517);  // the calendar's own default: today
    EXPECT_EQ(result, selected);
}

TEST_F(GoToDateTest, SteppingThroughTheMonthsHandsNothingBack) {
    bool openAfterSteps = false;
    CompactDate selected = 0;
    const int result = Ask(20040314, [&](HWND dialog) {
        TapNextMonth(dialog);
        TapNextMonth(dialog);
        testdevice::PressKey(VK_DOWN);  // a week on, still in May
        testdevice::WaitUntilIdle();
        openAfterSteps = IsWindowVisible(dialog) == TRUE;
        selected = CalendarSelection(dialog);
        TapCalendarDay(dialog, 31, 6);  // May 2004 begins on a Saturday
    });
    EXPECT_TRUE(openAfterSteps);
    EXPECT_EQ(selected, 20040521);
    EXPECT_EQ(result, 20040531);
}

TEST_F(GoToDateTest, TheDialogIsCentredAcrossAndFiftyPixelsDown) {
    EXPECT_EQ(PlaceGoToDate(164).x, 38);
    EXPECT_EQ(PlaceGoToDate(164).y, 50);
    RECT dialogFrame{};
    RECT minimum{};
    Ask(20040314, [&](HWND dialog) {
        GetWindowRect(dialog, &dialogFrame);
        SendMessageW(CalendarOf(dialog), MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum));
        testdevice::PressKey(VK_RETURN);
    });
    const POINT place = PlaceGoToDate(minimum.right);
    EXPECT_EQ(dialogFrame.left, place.x);
    EXPECT_EQ(dialogFrame.top, place.y);
    EXPECT_EQ(dialogFrame.right - dialogFrame.left, minimum.right);
    EXPECT_EQ(dialogFrame.bottom - dialogFrame.top, minimum.bottom);
}

}  // namespace
