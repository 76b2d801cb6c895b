// The Find screen in the running program on a headless device with a real
// calendar: opened from the Options menu, following the typing and the
// calendar's changes, and leading to the daily view and back.
#include "day/find_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "core/app_state.h"
#include "core/store_connection.h"
#include "day/daily_view.h"
#include "day/list_control.h"
#include "platform/controls/list_view.h"
#include "platform/pim/calendars.h"
#include "platform/window/idle.h"
#include "resources/day_resources.h"
#include "tests/day/day_fixture.h"

namespace {

using daytest::DayTest;
using testdevice::WaitFor;
using testdevice::WaitUntilIdle;

// Screen positions of the Options button and of the Find entry in the menu it opens. They depend
// on the layout of both, so moving a menu entry means changing them.
constexpr POINT kOptionsButton = {60, 307};
constexpr POINT kFindItem = {60, 240};
// The list's first row on the screen: below the bar, the edit box, the border.
constexpr int kFirstRowTop = 26 + 26 + 1;
constexpr int kRowHeight = 13;

// Looked up afresh on each call, since the screen is closed and opened again within a test. The
// result is null while the active window has no such list, which the tests use to tell whether the
// Find screen is open.
HWND FindList() { return GetDlgItem(GetActiveWindow(), IDC_FIND_LIST); }

// The rows as "time|subject"; a heading as its text alone.
std::vector<std::u16string> FoundRows() {
    // Without a list the result is empty, so this can be polled while the screen is still opening.
    HWND list = FindList();
    std::vector<std::u16string> rows;
    for (int row = 0; list && row < ListRowCount(list); ++row) {
        WCHAR time[64], subject[128];
        GetListCell(list, row, 0, time, 64);
        GetListCell(list, row, 2, subject, 128);
        // Appointment 0 marks a row that stands for no event: a day heading, "Earlier" or "No
        // matches". Column 1 is not read, so icons play no part in the comparisons.
        rows.push_back(GetRowAppointment(list, row) == 0 ? std::u16string(subject)
                                                         : std::u16string(time) + u"|" + subject);
    }
    return rows;
}

// Goes through the menu as a user would. The wait after the first tap lets the menu open before
// its entry is tapped.
void OpenFind() {
    testdevice::Tap(kOptionsButton.x, kOptionsButton.y);
    ASSERT_TRUE(WaitUntilIdle());
    testdevice::Tap(kFindItem.x, kFindItem.y);
    ASSERT_TRUE(WaitFor([] { return FindList() != nullptr; }));
    ASSERT_TRUE(WaitUntilIdle());
}

// Hits the middle of a row, counting headings as rows. Row 1 is at y = 53 + 13 + 6 = 72. The list
// must not be scrolled, or another row lies there.
void TapRow(int row) { testdevice::Tap(120, kFirstRowTop + kRowHeight * row + kRowHeight / 2); }

// Ends the active dialog as its OK button would, and waits so that the next step finds the month
// view.
void Close() {
    PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntilIdle());
}

// Shows or hides a calendar as the calendars' page does, through the store.
void Show(const char16_t* folder, bool shown) {
    // QueryInterface hands out a reference of its own, which the Release at the end gives back.
    // The string likewise belongs to this function and is freed after the call.
    ICalendars* calendars = nullptr;
    ASSERT_EQ(StoreConnection.application->QueryInterface(IID_ICalendars,
                                                          reinterpret_cast<void**>(&calendars)),
              S_OK);
    BSTR name = SysAllocString(folder);
    // VARIANT_TRUE is -1 and not 1, so the bool is translated instead of being passed on.
    EXPECT_EQ(calendars->SetShown(name, shown ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    SysFreeString(name);
    calendars->Release();
}

// The headings alone, in order.
std::vector<std::u16string> Headings() {
    std::vector<std::u16string> headings;
    for (int row = 0; row < ListRowCount(FindList()); ++row) {
        if (GetRowAppointment(FindList(), row) != 0) continue;
        WCHAR text[128];
        GetListCell(FindList(), row, 2, text, 128);
        headings.emplace_back(text);
    }
    return headings;
}

// Counts event rows without the headings, each comparison adding 0 or 1. An event over several
// days counts once for every day it is listed under.
int FoundRowCount() {
    int found = 0;
    for (int row = 0; row < ListRowCount(FindList()); ++row)
        found += GetRowAppointment(FindList(), row) != 0;
    return found;
}

// In screen coordinates. It is 0 when there is no list, because the rectangle starts out zeroed.
int ListBottom() {
    RECT list{};
    GetWindowRect(FindList(), &list);
    return list.bottom;
}

class FindScreenTest : public DayTest {
protected:
    // Runs after the DayTest constructor and before the program starts, so the events are already
    // in the calendar when the store opens. The word "library" stands in a location, in the
    // subject of a past event and in that of a repeating one, so one search reaches all three.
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
        // 5 April 2004 was a Monday, so the series falls on 17 May, six weeks later, which is the
        // test's today.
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
        // Compares just the first twelve rows, because the weekly yoga goes on without an end and
        // adds further days. The assertion before it keeps begin() + 12 inside the vector.
        const std::vector<std::u16string> firstDays(agenda.begin(), agenda.begin() + 12);
        // The all-day fair is repeated under each of its three days, and the day of its exclusive
        // end, 23 May, isn't among them.
        EXPECT_EQ(firstDays, (std::vector<std::u16string>{
                                 u"Today", u"6:00p|Yoga at the library", u"Tomorrow",
                                 u"9:00a|Dentist", u"May 19, 2004", u"2:00p|Talk", u"May 20, 2004",
                                 u"All Day|Book fair", u"May 21, 2004", u"All Day|Book fair",
                                 u"May 22, 2004", u"All Day|Book fair"}));
        // Both words have to be found in the same event, and no event with "library" in it has the
        // second one too. The capitals show that case doesn't matter.
        testdevice::Type("LIBRARY zur");
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(FoundRows(), std::vector<std::u16string>{u"No matches"});
        // Four backspaces remove the three letters and the space, leaving LIBRARY.
        for (int i = 0; i < 4; ++i) testdevice::PressKey(VK_BACK);
        ASSERT_TRUE(WaitUntilIdle());
        // Days from today on come first, and the past follows under "Earlier" with its own date
        // heading. The yoga series appears once, at today's occurrence, and not again for the
        // weeks before or after.
        EXPECT_EQ(FoundRows(),
                  (std::vector<std::u16string>{u"Today", u"6:00p|Yoga at the library",
                                               u"May 19, 2004", u"2:00p|Talk", u"Earlier",
                                               u"April 1, 2004", u"10:00a|Library tour"}));
        PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
}

// A day is headed as the locale writes it, with no leading zero where its
// people write none.
TEST_F(FindScreenTest, DayHeadingsAreTheLocalesLongDate) {
    struct Case {
        const char* locale;
        std::vector<std::u16string> headings;
    };
    // "Today" and "Earlier" stay the same in all three locales; just the dates change in order,
    // punctuation and month name.
    const Case kCases[] = {
        {"en_US.UTF-8", {u"Today", u"May 19, 2004", u"Earlier", u"April 1, 2004"}},
        {"en_GB.UTF-8", {u"Today", u"19 May 2004", u"Earlier", u"1 April 2004"}},
        {"de_DE.UTF-8", {u"Today", u"19. Mai 2004", u"Earlier", u"1. April 2004"}},
    };
    RunProgram([&] {
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.locale);
            // Set before the screen opens, so that its headings are built with the new locale
            // while the program keeps running.
            SetLocale(c.locale);
            OpenFind();
            // From the second round on, the box still holds the word from the round before. The
            // expected headings come out only if typing replaces it, since "librarylibrary" would
            // match nothing.
            testdevice::Type("library");
            ASSERT_TRUE(WaitUntilIdle());
            EXPECT_EQ(Headings(), c.headings);
            Close();
        }
    });
    SetLocale("en_US.UTF-8");
}

TEST_F(FindScreenTest, ATapOpensTheDayWithTheRowSelectedAndReturnComesBack) {
    RunProgram([&] {
        OpenFind();
        testdevice::Type("projector");
        ASSERT_TRUE(WaitUntilIdle());
        ASSERT_EQ(FoundRows(), (std::vector<std::u16string>{u"May 19, 2004", u"2:00p|Talk"}));
        // Row 0 is the date heading, so the event is row 1.
        TapRow(1);
        ASSERT_TRUE(WaitFor([] { return AppState.viewMode == DayList; }));
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(AppState.selectedDay, 19);
        EXPECT_EQ(AppState.selectedMonth, 5);
        // Starting from -1 makes the search include row 0. The answer is -1 when nothing is
        // selected, which the assertion below catches before the value is used as a row.
        const int selected = static_cast<int>(SendMessageW(
            DayViewState.listControl, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
        ASSERT_GE(selected, 0);
        WCHAR subject[64];
        GetListCell(DayViewState.listControl, selected, 2, subject, 64);
        EXPECT_EQ(std::u16string(subject), u"Talk");
        // Return leaves the daily view, and the Find screen must come back by itself with the
        // heading and the event it had before.
        testdevice::PressKey(VK_RETURN);
        ASSERT_TRUE(WaitFor([] { return FindList() != nullptr; }));
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(FoundRows().size(), 2u);
        EXPECT_EQ(AppState.month, 5);
        PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
        // Opened again, the screen shows what was typed.
        ASSERT_TRUE(WaitUntilIdle());
        OpenFind();
        // Nothing is typed after opening, so these rows can only come from the words kept from
        // last time.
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
        // The new event has the word in its description and not in its subject, so it must be
        // found there and listed as Checkup.
        AddEvent("checkup",
                 "DTSTART:20040601T080000\r\nDTEND:20040601T083000\r\n"
                 "SUMMARY:Checkup\r\nDESCRIPTION:At the dentist\r\n");
        std::filesystem::remove(device_.calendar() / "dentist.ics");
        // Polls for the final rows instead of waiting for idle: the program may be idle before it
        // notices the files, and between the two changes both events can be listed.
        EXPECT_TRUE(WaitFor([] {
            return FoundRows() == std::vector<std::u16string>{u"June 1, 2004", u"8:00a|Checkup"};
        }));
        PostMessageW(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    });
}

TEST_F(FindScreenTest, CtrlFOpensTheScreenFromTheMonthView) {
    RunProgram([&] {
        // Ctrl is held down by hand around the key press. Its key-up has to be posted too, or the
        // plain F further down would arrive as Ctrl+F again.
        device::InputEvent control{device::InputKind::KeyDown};
        control.key = VK_CONTROL;
        device::PostInput(control);
        testdevice::PressKey('F');
        control.kind = device::InputKind::KeyUp;
        device::PostInput(control);
        ASSERT_TRUE(WaitFor([] { return FindList() != nullptr; }));
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(FoundRows().front(), u"Today");
        Close();
        // F without Ctrl opens nothing.
        testdevice::PressKey('F');
        // The absence of a window can't be waited for, so the check comes once the program has
        // dealt with the key.
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(FindList(), nullptr);
    });
}

TEST_F(FindScreenTest, HidingACalendarWhileOpenLeavesItsRowsOutUntilShownAgain) {
    // A folder inside the calendar directory is a calendar of its own, and its name is what Show
    // passes on. AddEvent writes to the top directory, so this event's file is written directly.
    std::filesystem::create_directories(device_.calendar() / "work");
    std::ofstream(device_.calendar() / "work" / "meeting.ics", std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//day test//EN\r\nBEGIN:VEVENT\r\n"
           "UID:meeting\r\nDTSTAMP:20040101T000000Z\r\nDTSTART:20040518T120000\r\n"
           "DTEND:20040518T130000\r\nSUMMARY:Library meeting\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    RunProgram([&] {
        OpenFind();
        testdevice::Type("library");
        ASSERT_TRUE(WaitUntilIdle());
        const std::vector<std::u16string> all = {u"Today",
                                                 u"6:00p|Yoga at the library",
                                                 u"Tomorrow",
                                                 u"12:00p|Library meeting",
                                                 u"May 19, 2004",
                                                 u"2:00p|Talk",
                                                 u"Earlier",
                                                 u"April 1, 2004",
                                                 u"10:00a|Library tour"};
        ASSERT_EQ(FoundRows(), all);
        // The meeting is the only match on 18 May, so the heading "Tomorrow" has to vanish along
        // with it.
        Show(u"work", false);
        EXPECT_TRUE(WaitFor([] {
            return FoundRows() == std::vector<std::u16string>{u"Today",
                                                              u"6:00p|Yoga at the library",
                                                              u"May 19, 2004",
                                                              u"2:00p|Talk",
                                                              u"Earlier",
                                                              u"April 1, 2004",
                                                              u"10:00a|Library tour"};
        }));
        Show(u"work", true);
        // Compares the complete list, so the meeting must return to its old place between today
        // and 19 May.
        EXPECT_TRUE(WaitFor([&] { return FoundRows() == all; }));
        Close();
    });
}

TEST_F(FindScreenTest, TheListFollowsTheInputPanelRaisedAndLowered) {
    constexpr POINT kInputPanelButton = {228, 307};
    // The list's bottom edge with the panel up and with it down, 80 pixels apart. The panel is
    // already up when the screen opens, so the first tap lowers it and the second raises it.
    constexpr int kAboveThePanel = 214, kAboveTheBar = 294;
    RunProgram([&] {
        OpenFind();
        EXPECT_EQ(ListBottom(), kAboveThePanel);
        testdevice::Tap(kInputPanelButton.x, kInputPanelButton.y);
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(ListBottom(), kAboveTheBar);
        testdevice::Tap(kInputPanelButton.x, kInputPanelButton.y);
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(ListBottom(), kAboveThePanel);
        Close();
    });
}

TEST_F(FindScreenTest, MoreRowsComeAsTheListIsScrolledToItsEnd) {
    // One meeting a day from 1 June 2004: more than the list shows at first.
    constexpr int kMeetings = static_cast<int>(kFoundRowsAtOnce) + 30;
    for (int i = 0; i < kMeetings; ++i) {
        using namespace std::chrono;
        // Adding days to a sys_days carries over month and year ends: i = 30 gives 1 July 2004.
        const year_month_day day{sys_days{2004y / June / 1} + days{i}};
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%04d%02u%02u", static_cast<int>(day.year()),
                      static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
        AddEvent("meeting" + std::to_string(i), std::string("DTSTART:") + stamp +
                                                    "T100000\r\nDTEND:" + stamp +
                                                    "T110000\r\nSUMMARY:Team meeting\r\n");
    }
    RunProgram([&] {
        OpenFind();
        testdevice::Type("meeting");
        ASSERT_TRUE(WaitUntilIdle());
        // The limit applies to events; the date headings come on top of it.
        EXPECT_EQ(FoundRowCount(), static_cast<int>(kFoundRowsAtOnce));
        // The scroll bar's thumb dragged from the top to the bottom.
        RECT list{};
        GetWindowRect(FindList(), &list);
        // Five pixels inside the right edge lies on the scroll bar.
        const int x = list.right - 5;
        testdevice::PenDown(x, list.top + 20);
        testdevice::PenMove(x, list.bottom - 20);
        // Moves on below the list, so the thumb is pushed all the way to its end even if the grip
        // was not exact.
        testdevice::PenMove(x, list.bottom + 30);
        testdevice::PenUp(x, list.bottom + 30);
        ASSERT_TRUE(WaitUntilIdle());
        EXPECT_EQ(FoundRowCount(), kMeetings);
        const std::vector<std::u16string> rows = FoundRows();
        EXPECT_EQ(rows.back(), u"10:00a|Team meeting");
        // Each meeting has a day to itself, so the last heading is the row before the last. 16
        // January 2005 is 229 days after 1 June 2004, which makes 230 meetings and so rests on
        // kFoundRowsAtOnce being 200. A different value there moves this date.
        EXPECT_EQ(rows[rows.size() - 2], u"January 16, 2005");
        Close();
    });
}

}  // namespace
