// The Find screen in the running program on a headless device with a real
// calendar: opened from the Options menu, following the typing and the
// calendar's changes, and leading to the daily view and back.
#include "day/find_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/app_state.h"
#include "day/daily_view.h"
#include "day/list_control.h"
#include "platform/controls/list_view.h"
#include "resources/day_resources.h"
#include "tests/day/day_fixture.h"

namespace {

using daytest::DayTest;
using testdevice::WaitFor;
using testdevice::WaitUntilIdle;

constexpr POINT kOptionsButton = {60, 307};
constexpr POINT kFindItem = {60, 240};
// The list's first row on the screen: below the bar, the edit box, the border.
constexpr int kFirstRowTop = 26 + 26 + 1;
constexpr int kRowHeight = 13;

HWND FindList() { return GetDlgItem(GetActiveWindow(), IDC_FIND_LIST); }

// The rows as "time|subject"; a heading as its text alone.
std::vector<std::u16string> FoundRows() {
    HWND list = FindList();
    std::vector<std::u16string> rows;
    for (int row = 0; list && row < ListRowCount(list); ++row) {
        WCHAR time[64], subject[128];
        GetListCell(list, row, 0, time, 64);
        GetListCell(list, row, 2, subject, 128);
        rows.push_back(GetRowAppointment(list, row) == 0 ? std::u16string(subject)
                                                         : std::u16string(time) + u"|" + subject);
    }
    return rows;
}

void OpenFind() {
    testdevice::Tap(kOptionsButton.x, kOptionsButton.y);
    ASSERT_TRUE(WaitUntilIdle());
    testdevice::Tap(kFindItem.x, kFindItem.y);
    ASSERT_TRUE(WaitFor([] { return FindList() != nullptr; }));
    ASSERT_TRUE(WaitUntilIdle());
}

void TapRow(int row) { testdevice::Tap(120, kFirstRowTop + kRowHeight * row + kRowHeight / 2); }

class FindScreenTest : public DayTest {
protected:
    FindScreenTest() {
        // Today is Monday 17 May 2004.
        AddEvent("dentist",
                 "DTSTART:20040518T090000\r\nDTEND:20040518T093000\r\n"
                 "SUMMARY:Dentist\r\nLOCATION:Zürich\r\n");
        AddEvent("talk",
                 "DTSTART:20040519T140000\r\nDTEND:20040519T150000\r\n"
                 "SUMMARY:Talk\r\nLOCATION:Public library\r\n"
                 "DESCRIPTION:Slides on the projector\r\n");
        AddEvent("tour",
                 "DTSTART:20040401T100000\r\nDTEND:20040401T110000\r\n"
                 "SUMMARY:Library tour\r\n");
        AddEvent("yoga",
                 "DTSTART:20040405T180000\r\nDTEND:20040405T190000\r\n"
                 "RRULE:FREQ=WEEKLY;BYDAY=MO\r\nSUMMARY:Yoga at the library\r\n");
        // All day from Thursday 20 to Saturday 22 May.
        AddEvent("fair",
                 "DTSTART;VALUE=DATE:20040520\r\nDTEND;VALUE=DATE:20040523\r\n"
                 "SUMMARY:Book fair\r\n");
    }
};

TEST_F(FindScreenTest, ShowsTheAgendaThenWhatTheWordsFindWithThePastUnderEarlier) {
    RunProgram([&] {
        OpenFind();
        const std::vector<std::u16string> agenda = FoundRows();
        ASSERT_GE(agenda.size(), 12u);
        const std::vector<std::u16string> firstDays(agenda.begin(), agenda.begin() + 12);
        EXPECT_EQ(firstDays, (std::vector<std::u16string>{
                                 u"Today", u"6:00p|Yoga at the library", u"Tomorrow",
                                 u"9:00a|Dentist", u"May 19, 2004", u"2:00p|Talk", u"May 20, 2004",
                                 u"All Day|Book fair", u"May 21, 2004", u"All Day|Book fair",
                                 u"May 22, 2004", u"All Day|Book fair"}));
        testdevice::Type("LIBRARY zur");
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(FoundRows(), std::vector<std::u16string>{u"No matches"});
        for (int i = 0; i < 4; ++i) testdevice::PressKey(VK_BACK);
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(FoundRows(),
                  (std::vector<std::u16string>{u"Today", u"6:00p|Yoga at the library",
                                               u"May 19, 2004", u"2:00p|Talk", u"Earlier",
                                               u"April 01, 2004", u"10:00a|Library tour"}));
        PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
}

TEST_F(FindScreenTest, ATapOpensTheDayWithTheRowSelectedAndReturnComesBack) {
    RunProgram([&] {
        OpenFind();
        testdevice::Type("projector");
        ASSERT_TRUE(WaitUntilIdle());
        ASSERT_EQ(FoundRows(), (std::vector<std::u16string>{u"May 19, 2004", u"2:00p|Talk"}));
        TapRow(1);
        ASSERT_TRUE(WaitFor([] { return AppState.viewMode == DayList; }));
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(AppState.selectedDay, 19);
        EXPECT_EQ(AppState.selectedMonth, 5);
        const int selected = static_cast<int>(
            SendMessageW(DailyViewList(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        ASSERT_GE(selected, 0);
        WCHAR subject[64];
        GetListCell(DailyViewList(), selected, 2, subject, 64);
        EXPECT_EQ(std::u16string(subject), u"Talk");
        testdevice::PressKey(VK_RETURN);
        ASSERT_TRUE(WaitFor([] { return FindList() != nullptr; }));
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(FoundRows().size(), 2u);
        EXPECT_EQ(AppState.month, 5);
        PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
        // Opened again, the screen shows what was typed.
        ASSERT_TRUE(WaitUntilIdle());
        OpenFind();
        EXPECT_EQ(FoundRows(), (std::vector<std::u16string>{u"May 19, 2004", u"2:00p|Talk"}));
        PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
}

TEST_F(FindScreenTest, ACalendarChangeWhileOpenShowsInTheRows) {
    RunProgram([&] {
        OpenFind();
        testdevice::Type("dentist");
        ASSERT_TRUE(WaitUntilIdle());
        ASSERT_EQ(FoundRows(), (std::vector<std::u16string>{u"Tomorrow", u"9:00a|Dentist"}));
        AddEvent("checkup",
                 "DTSTART:20040601T080000\r\nDTEND:20040601T083000\r\n"
                 "SUMMARY:Checkup\r\nDESCRIPTION:At the dentist\r\n");
        std::filesystem::remove(device_.calendar() / "dentist.ics");
        EXPECT_TRUE(WaitFor([] {
            return FoundRows() == std::vector<std::u16string>{u"June 01, 2004", u"8:00a|Checkup"};
        }));
        PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
}

}  // namespace
