// The daily view in the running program on a headless device: how it is
// opened and moved, its long-press menu, its selection and its row colours,
// driven by taps and keys as a user works it.
#include "day/daily_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/app_state.h"
#include "core/category_props.h"
#include "core/settings.h"
#include "day/day_list.h"
#include "day/list_control.h"
#include "platform/controls/list_view.h"
#include "platform/registry/registry.h"
#include "resources/day_resources.h"
#include "tests/day/day_fixture.h"

namespace {

using daytest::DayTest;
using daytest::kListLeftOnScreen;
using daytest::RowY;
using testdevice::PixelAt;
using testdevice::WaitFor;
using testdevice::WaitUntilIdle;

// The upper left corner of the daily view on the screen. The tests add places within the view to
// it, such as (200, 8) for the colour button and (220, 8) for the close cross.
constexpr POINT kDialogOnScreen = {4, 31};

// The month and year on show and a code, then the date that the code must name there.
struct DayCodeCase {
    LONG month, year;
    DayCode code;
    LONG day, shownMonth, shownYear;
};

// A code up to 31 is a day of the shown month. From 100 on, the rest is a day of a neighbouring
// month: 105 in December 2004 is 5 January 2005, and 131 in January 2005 is 31 December 2004. A
// small rest means the next month and a large one the month before; 115 and 116 stand on either
// side of that limit.
TEST(DayCode, NamesADayOfTheShownOrAnAdjacentMonth) {
    const DayCodeCase cases[] = {
        {5, 2004, 17, 17, 5, 2004},   {5, 2004, 130, 30, 4, 2004},  {12, 2004, 105, 5, 1, 2005},
        {1, 2005, 131, 31, 12, 2004}, {12, 2004, 115, 15, 1, 2005}, {3, 2004, 116, 16, 2, 2004},
    };
    for (const DayCodeCase& c : cases) {
        // The month and year go in as those on show and come out as those of the day, so each case
        // works on copies.
        LONG month = c.month, day = 0, year = c.year;
        ResolveDayCode(c.code, month, day, year);
        // Packs a date into one number, 17 May 2004 into 20040517, so that a single comparison
        // covers all three parts.
        EXPECT_EQ(year * 10000 + month * 100 + day,
                  c.shownYear * 10000 + c.shownMonth * 100 + c.day)
            << c.code << " in " << c.month << "/" << c.year;
    }
}

// The selected date in the same packed form, year first, which lets the tests below write a day as
// 20040517.
LONG Shown() {
    return AppState.selectedYear * 10000 + AppState.selectedMonth * 100 + AppState.selectedDay;
}

// The stylus on the list point (x, y).
void ListDown(int x, int row) { testdevice::PenDown(kListLeftOnScreen + x, RowY(row)); }
// Separate from ListDown so that a test can keep the stylus down until the long press has opened
// the menu.
void ListUp(int x, int row) { testdevice::PenUp(kListLeftOnScreen + x, RowY(row)); }

// Asks the list control itself, so the answer is the selection the user sees and not the row
// remembered in DayViewState.
bool RowSelected(int row) {
    return SendMessageW(DayViewState.listControl, LVM_GETITEMSTATE, static_cast<WPARAM>(row),
                        LVIS_SELECTED) != 0;
}

std::u16string ActiveTitle() {
    WCHAR title[64] = {};
    GetWindowTextW(GetActiveWindow(), title, 64);
    return title;
}

// The text of the active message box.
std::u16string ActiveText() {
    WCHAR text[128] = {};
    GetWindowTextW(GetDlgItem(GetActiveWindow(), 100), text, 128);
    return text;
}

// Searches by window class, since the menu is a window of its own. Null means that no menu is
// open, and the tests wait for both states.
HWND OpenMenu() { return FindWindowW(u"PopupMenu", nullptr); }

// Whether each item of the open menu is drawn in black (enabled) rather
// than grey; separators count as disabled.
std::vector<bool> MenuItemsEnabled(HWND menu) {
    // The entries are found by adding up their heights from 2 pixels inside the frame: the items
    // begin at 2, 20, 38, 63, 88, 106 and 124, with separators of 7 pixels at 56 and 81. A change
    // to the menu's entries or their order needs the same change in this table.
    RECT frame{};
    GetWindowRect(menu, &frame);
    constexpr int kHeights[] = {18, 18, 18, 7, 18, 7, 18, 18, 18};
    std::vector<bool> enabled;
    int top = frame.top + 2;
    for (int height : kHeights) {
        bool black = false;
        // The margins keep the frame and the neighbouring entries out of the search, as one black
        // pixel is enough to call an item enabled.
        for (int y = top + 2; y < top + height - 2; ++y)
            for (int x = frame.left + 4; x < frame.right - 4; ++x) black |= PixelAt(x, y) == 0;
        // The height test keeps a separator from counting as enabled, whatever colour its line
        // has.
        enabled.push_back(black && height > 7);
        top += height;
    }
    return enabled;
}

class DailyViewTest : public DayTest {};

TEST_F(DailyViewTest, ATapOnADayCellZoomsIntoThatDayAndReturnCloses) {
    SetOption(u"showdays", 1);
    AddEvent("dentist", "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:Dentist\r\n");
    AddEvent("april", "DTSTART:20040425T090000\r\nDTEND:20040425T100000\r\nSUMMARY:Spring\r\n");
    RunProgram([&] {
        // Row 3, column 1 of May 2004 is Monday the 17th; the grid's first cell, tapped further
        // down, is Sunday 25 April.
        TapDayCell(3, 1);
        EXPECT_EQ(Shown(), 20040517);
        ASSERT_EQ(Rows().size(), 1u);
        EXPECT_EQ(Rows()[0].time, u"9:00a-10:00a");
        EXPECT_EQ(Rows()[0].subject, u"Dentist");
        testdevice::PressKey(VK_RETURN);
        ASSERT_TRUE(WaitFor([] { return AppState.viewMode == MonthView; }));
        // A greyed day of the previous month opens that month's day.
        TapDayCell(0, 0);
        EXPECT_EQ(Shown(), 20040425);
        EXPECT_EQ(Rows()[0].subject, u"Spring");
        // The close cross.
        testdevice::Tap(kDialogOnScreen.x + 220, kDialogOnScreen.y + 8);
        ASSERT_TRUE(WaitFor([] { return AppState.viewMode == MonthView; }));
    });
}

TEST_F(DailyViewTest, ArrowKeysMoveTheDayAcrossTheYearEnd) {
    SetNow(2004, 12, 31, 9, 0);
    AddEvent("new",
             "DTSTART;VALUE=DATE:20050101\r\nDTEND;VALUE=DATE:20050102\r\nSUMMARY:New Year\r\n");
    RunProgram([&] {
        TapDayCell(4, 5);  // Friday 31 December 2004
        EXPECT_EQ(Shown(), 20041231);
        // An oid of -1 marks the "No Appointments" row that fills an empty day.
        EXPECT_EQ(Rows()[0].oid, -1);
        // Left and right move by a day, up and down by a week. The steps cross the year's end both
        // ways and by both distances: 31 December plus a week is 7 January.
        const std::pair<UINT, LONG> steps[] = {
            {VK_RIGHT, 20050101}, {VK_LEFT, 20041231}, {VK_UP, 20041224},
            {VK_DOWN, 20041231},  {VK_DOWN, 20050107}, {VK_UP, 20041231},
        };
        for (const auto& [key, day] : steps) {
            testdevice::PressKey(key);
            WaitUntilIdle();
            EXPECT_EQ(Shown(), day);
            // The subject shows that the list was filled again for the new day, not just the date
            // changed. DTEND of an all-day event is exclusive, so New Year must appear on 1
            // January alone.
            EXPECT_EQ(Rows()[0].subject, day == 20050101 ? u"New Year" : u"") << day;
        }
    });
}

TEST_F(DailyViewTest, TheLongPressMenuGreysWhatCannotApply) {
    AddEvent("call", "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:Call\r\n");
    RunProgram([&] {
        TapDayCell(3, 1);
        // Empty space with an empty clipboard: only Beam and New, at (100, 100).
        ListDown(100, 6);
        ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }));
        ListUp(100, 6);
        WaitUntilIdle();
        RECT frame{};
        GetWindowRect(OpenMenu(), &frame);
        // Over empty space the menu opens at a fixed place in the view; x = 100 of the press has
        // no part in this, as the list has an offset of its own.
        EXPECT_EQ(frame.left, kDialogOnScreen.x + 100);
        EXPECT_EQ(frame.top, kDialogOnScreen.y + 100);
        // Entries 3 and 5 are the separators and so read as false here and in the lists below;
        // entry 2 is Paste.
        EXPECT_EQ(MenuItemsEnabled(OpenMenu()),
                  (std::vector<bool>{false, false, false, false, true, false, false, false, true}));
        EXPECT_EQ(DayViewState.selectedRow, kEmptySpace);
        testdevice::PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitFor([] { return OpenMenu() == nullptr; }));

        // On the appointment, at the tap: everything but Paste; Copy it.
        ListDown(60, 0);
        ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }));
        ListUp(60, 0);
        WaitUntilIdle();
        EXPECT_EQ(MenuItemsEnabled(OpenMenu()),
                  (std::vector<bool>{true, true, false, false, true, false, true, true, true}));
        testdevice::PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitFor([] { return OpenMenu() == nullptr; }));
        // The menu was closed without a choice, and Copy is then posted to the list's parent as
        // the command the menu would send. It acts on the appointment that the long press
        // selected.
        PostMessageW(GetParent(DayViewState.listControl), WM_COMMAND, IDM_DAY_COPY, 0);
        WaitUntilIdle();
        EXPECT_NE(AppState.clipboardCopied, 0);

        // Empty space with a copied appointment: Paste too.
        ListDown(100, 6);
        ASSERT_TRUE(WaitFor([] { return OpenMenu() != nullptr; }));
        ListUp(100, 6);
        WaitUntilIdle();
        EXPECT_EQ(MenuItemsEnabled(OpenMenu()),
                  (std::vector<bool>{false, false, true, false, true, false, false, false, true}));
        // The row code for empty space differs once something has been copied, and that is what
        // lets Paste be offered.
        EXPECT_EQ(DayViewState.selectedRow, kEmptySpaceWithClipboard);
        testdevice::PressKey(VK_ESCAPE);
        ASSERT_TRUE(WaitFor([] { return OpenMenu() == nullptr; }));
    });
}

TEST_F(DailyViewTest, TheNoAppointmentsRowOpensNoMenu) {
    RunProgram([&] {
        TapDayCell(3, 1);
        // Makes sure that row 0 is the placeholder. The press uses the same point that opened a
        // menu over an appointment, so the kind of row is the one difference.
        ASSERT_EQ(Rows()[0].oid, -1);
        ListDown(60, 0);
        // Longer than the long press; nothing can be waited for.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * kDayLongPressPeriodMs));
        WaitUntilIdle();
        EXPECT_EQ(OpenMenu(), nullptr);
        // Checked while the stylus is still down, since the placeholder must not be selected by
        // the press either.
        EXPECT_FALSE(RowSelected(0));
        ListUp(60, 0);
        WaitUntilIdle();
    });
}

TEST_F(DailyViewTest, PastingOnTheDayItWasCopiedFromIsRefusedAndElsewhereAddsIt) {
    AddEvent("call", "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:Call\r\n");
    RunProgram([&] {
        TapDayCell(3, 1);
        HWND dialog = GetParent(DayViewState.listControl);
        // Copy needs a selected appointment, so the row is tapped first.
        testdevice::Tap(kListLeftOnScreen + 40, RowY(0));
        WaitUntilIdle();
        PostMessageW(dialog, WM_COMMAND, IDM_DAY_COPY, 0);
        // Posted, not sent: the refused paste opens a message box, and a sent message would not
        // return until that box was answered, which is this test's own next step.
        PostMessageW(dialog, WM_COMMAND, IDM_DAY_PASTE, 0);
        ASSERT_TRUE(WaitFor([] { return ActiveTitle() == u"Error"; }));
        EXPECT_EQ(ActiveText(), u"Cannot copy into same day");
        testdevice::PressKey(VK_RETURN);
        WaitUntilIdle();
        testdevice::PressKey(VK_RIGHT);
        WaitUntilIdle();
        ASSERT_EQ(Rows().size(), 1u);
        // The 18th must be empty before the paste; otherwise the "Call" found afterwards would
        // prove nothing.
        ASSERT_EQ(Rows()[0].oid, -1);
        PostMessageW(dialog, WM_COMMAND, IDM_DAY_PASTE, 0);
        // The refresh that follows the paste refills the list.
        ASSERT_TRUE(WaitFor([] { return !Rows().empty() && Rows()[0].subject == u"Call"; }));
        EXPECT_EQ(Shown(), 20040518);
        EXPECT_EQ(DayViewState.dayViewChanged, 1);
    });
}

TEST_F(DailyViewTest, ACalendarFileChangedMeanwhileShowsInTheOpenList) {
    RunProgram([&] {
        TapDayCell(3, 1);
        ASSERT_EQ(Rows()[0].oid, -1);
        // The file is written while the view is open, and no key or tap follows: the row can
        // appear only if the program notices the change by itself.
        AddEvent("late", "DTSTART:20040517T200000\r\nDTEND:20040517T210000\r\nSUMMARY:Late\r\n");
        ASSERT_TRUE(WaitFor([] { return Rows()[0].subject == u"Late"; }));
    });
}

TEST_F(DailyViewTest, ATapOnAnyRowOfAWrappedAppointmentSelectsAllItsRows) {
    SetOption(u"wrapsubject", 1);
    // Gives the list a row ahead of the wrapped appointment, so that selecting everything would be
    // caught.
    AddEvent("first", "DTSTART:20040517T080000\r\nDTEND:20040517T083000\r\nSUMMARY:Post\r\n");
    AddEvent("plan",
             "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSUMMARY:Quarterly "
             "planning with the regional sales managers and the finance team\r\n");
    RunProgram([&] {
        TapDayCell(3, 1);
        const std::vector<daytest::Row> rows = Rows();
        ASSERT_GE(rows.size(), 3u);
        // Two rows with one oid prove that the subject really wrapped; the tap on row 2 then hits
        // a continuation row.
        ASSERT_EQ(rows[2].oid, rows[1].oid);
        testdevice::Tap(kListLeftOnScreen + 150, RowY(2));
        WaitUntilIdle();
        EXPECT_FALSE(RowSelected(0));
        for (std::size_t row = 1; row < rows.size(); ++row) EXPECT_TRUE(RowSelected(row)) << row;
        // The row remembered is the appointment's first one, not the one tapped.
        EXPECT_EQ(DayViewState.selectedRow, 1);
    });
}

// One step of the colour button: the scheme's index and the background expected for each row. The
// test fills and reads the first four colours.
struct SchemeCase {
    DWORD index;
    COLORREF rows[5];
};

// Turns a COLORREF, red lowest, into the device's pixel, red highest, so that it can be compared
// with PixelAt.
device::Pixel Rgb(COLORREF color) {
    return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

TEST_F(DailyViewTest, TheColourButtonStepsThroughTheFourRowColourings) {
    // Ends before noon, at 13:00, exactly at the third boundary (17:00) and after it.
    AddEvent("a",
             "DTSTART:20040517T080000\r\nDTEND:20040517T110000\r\nSUMMARY:A\r\n"
             "CATEGORIES:Work\r\n");
    AddEvent("b", "DTSTART:20040517T120000\r\nDTEND:20040517T130000\r\nSUMMARY:B\r\n");
    AddEvent("c", "DTSTART:20040517T160000\r\nDTEND:20040517T170000\r\nSUMMARY:C\r\n");
    AddEvent("d",
             "DTSTART:20040517T170000\r\nDTEND:20040517T180000\r\nSUMMARY:D\r\n"
             "CATEGORIES:Home\r\n");
    CategoryProps work{u"Work", RGB(250, 100, 100), 0};
    CategoryProps home{u"Home", RGB(100, 250, 100), 0};
    SaveCategoryProp(work);
    SaveCategoryProp(home);
    const COLORREF one = RGB(214, 222, 239), two = RGB(247, 255, 247), white = RGB(255, 255, 255);
    // Scheme 0 alternates by row. Scheme 1 goes by time: the end at 11:00 gets the first colour,
    // 13:00 the second, 17:00 still the second because a boundary belongs to the span before it,
    // and 18:00 the first again. Scheme 2 uses the category's colour, or white without one, and
    // scheme 3 one colour for all. The last case shows that 3 is followed by 0.
    const SchemeCase cases[] = {
        {0, {one, two, one, two}},
        {1, {one, two, two, one}},
        {2, {work.color, white, white, home.color}},
        {3, {one, one, one, one}},
        {0, {one, two, one, two}},
    };
    RunProgram([&] {
        TapDayCell(3, 1);
        for (const SchemeCase& c : cases) {
            EXPECT_EQ(Settings.rowcolorindex, c.index);
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(PixelAt(kListLeftOnScreen + 2, RowY(row)), Rgb(c.rows[row]))
                    << "scheme " << c.index << " row " << row;
            // The tap comes after the checks, so the first case tests the scheme the program
            // starts with.
            testdevice::Tap(kDialogOnScreen.x + 200, kDialogOnScreen.y + 8);
            WaitUntilIdle();
        }
        // The "No Appointments" row has no colour of its own: white by category.
        testdevice::PressKey(VK_RIGHT);
        // The loop tapped once after each of its five cases and so left scheme 1; one more tap
        // gives scheme 2, by category.
        testdevice::Tap(kDialogOnScreen.x + 200, kDialogOnScreen.y + 8);
        WaitUntilIdle();
        ASSERT_EQ(Settings.rowcolorindex, 2u);
        EXPECT_EQ(PixelAt(kListLeftOnScreen + 2, RowY(0)), Rgb(white));
    });
    DWORD stored = 99;
    // Nothing in this test stores the option beforehand, so any value found here would have been
    // written by the button.
    EXPECT_FALSE(ReadSettingDword(u"rowcolorindex", stored)) << "the step is not stored";
}

// Counts over a band of 11 lines around the row's middle and 220 pixels of the list's width, which
// takes in the text of all columns.
int PixelsOf(int row, COLORREF color) {
    int count = 0;
    for (int x = kListLeftOnScreen; x < kListLeftOnScreen + 220; ++x)
        for (int y = RowY(row) - 5; y <= RowY(row) + 5; ++y) count += PixelAt(x, y) == Rgb(color);
    return count;
}

// Relies on the day's clock standing after 9:00, when the first appointment ends, and before the
// end of the second at 11:00.
TEST_F(DailyViewTest, ExpiredAppointmentsAreWrittenInGrey) {
    SetOption(u"colorexpired", 1);
    AddEvent("past", "DTSTART:20040517T080000\r\nDTEND:20040517T090000\r\nSUMMARY:Past\r\n");
    AddEvent("next", "DTSTART:20040517T100000\r\nDTEND:20040517T110000\r\nSUMMARY:Next\r\n");
    RunProgram([&] {
        TapDayCell(3, 1);
        // Grey and black are counted on both rows, so a row written partly in the wrong colour
        // fails too. The match is exact, which needs text drawn without blended edges.
        EXPECT_GT(PixelsOf(0, RGB(115, 115, 115)), 10);
        EXPECT_EQ(PixelsOf(0, RGB(0, 0, 0)), 0);
        EXPECT_EQ(PixelsOf(1, RGB(115, 115, 115)), 0);
        EXPECT_GT(PixelsOf(1, RGB(0, 0, 0)), 10);
    });
}

// The longest run of the text colour (black) through the middle of a cell of
// the row: a line drawn through its text is as long as the text.
int StruckLength(int row, int column) {
    // Column widths are added up from the list control, so the strip follows the columns wherever
    // they are.
    int left = kListLeftOnScreen;
    for (int before = 0; before < column; ++before)
        left += ListColumnWidth(DayViewState.listControl, before);
    // Seven lines, three to either side of the row's middle, are enough to catch the line without
    // reaching into the next row.
    const int top = RowY(row) - 3;
    return testdevice::LongestRunOf(
        {left, top, left + ListColumnWidth(DayViewState.listControl, column), top + 7}, 0);
}

constexpr int kStruck = 15;  // no stroke of a letter is this long

TEST_F(DailyViewTest, CancelledAppointmentsAndOccurrencesAreStruckThroughOnEveryRow) {
    SetOption(u"wrapsubject", 1);
    AddEvent("post", "DTSTART:20040517T080000\r\nDTEND:20040517T083000\r\nSUMMARY:Post\r\n");
    AddEvent("plan",
             "DTSTART:20040517T090000\r\nDTEND:20040517T100000\r\nSTATUS:CANCELLED\r\n"
             "SUMMARY:Quarterly planning with the regional sales managers and the finance "
             "team\r\n");
    // A daily standup whose occurrence of the 17th is called off.
    AddEvent("standup",
             "DTSTART:20040516T120000\r\nDTEND:20040516T121500\r\nRRULE:FREQ=DAILY;COUNT=3\r\n"
             "SUMMARY:Standup\r\n",
             "BEGIN:VEVENT\r\nUID:standup\r\nDTSTAMP:20040101T000000Z\r\n"
             "RECURRENCE-ID:20040517T120000\r\nDTSTART:20040517T120000\r\n"
             "DTEND:20040517T121500\r\nSTATUS:CANCELLED\r\nSUMMARY:Standup\r\nEND:VEVENT\r\n");
    // An appointment after the cancelled ones shows that the line does not carry over to the rows
    // that follow.
    AddEvent("late", "DTSTART:20040517T140000\r\nDTEND:20040517T150000\r\nSUMMARY:Late\r\n");
    RunProgram([&] {
        TapDayCell(3, 1);
        const std::vector<daytest::Row> rows = Rows();
        ASSERT_GE(rows.size(), 5u);  // the planning wraps over 2 rows or more
        // Appointments in start order: post, planning, standup, late.
        int appointment = -1;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            // A continuation row has no time, so a row with a time begins the next appointment.
            // The numbers become 0 for post, 1 for the planning, 2 for the standup and 3 for late.
            if (!rows[row].time.empty()) ++appointment;
            const bool cancelled = appointment == 1 || appointment == 2;
            // The subject is measured on continuation rows as well, since a wrapped subject must
            // be struck through on each of them; the time is measured just where there is one.
            const int subject = StruckLength(static_cast<int>(row), kSubjectColumn);
            EXPECT_EQ(subject >= kStruck, cancelled) << "row " << row << ": " << subject;
            if (rows[row].time.empty()) continue;
            const int time = StruckLength(static_cast<int>(row), kTimeColumn);
            EXPECT_EQ(time >= kStruck, cancelled) << "row " << row << ": " << time;
        }
        // All four appointments were met; with fewer rows the loop could pass without having seen
        // a cancelled one.
        EXPECT_EQ(appointment, 3);
        // The standup of the 18th takes place.
        testdevice::PressKey(VK_RIGHT);
        WaitUntilIdle();
        // The series runs from the 16th to the 18th and the cancellation names the 17th alone, so
        // the next day's standup is listed without a line.
        ASSERT_EQ(Rows().front().subject, u"Standup");
        EXPECT_LT(StruckLength(0, kSubjectColumn), kStruck);
        EXPECT_LT(StruckLength(0, kTimeColumn), kStruck);
    });
}

}  // namespace
