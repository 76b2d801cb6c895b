// The day preview opened over a recording main window on a real calendar:
// its rows against khal's list of the same day, the "No Appointments" row,
// the list's size for few and many rows, and the title in the three
// long-date orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/app_state.h"
#include "core/drawing.h"
#include "day/day_preview.h"
#include "day/list_control.h"
#include "platform/base/text.h"
#include "platform/controls/list_view.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "platform/window/window.h"
#include "resources/preview_resources.h"
#include "tests/day/preview_support.h"
#include "tests/edit/edit_fixture.h"
#include "tests/support/test_device.h"

namespace {

using edittest::EditTest;
using previewtest::PopupView;
using previewtest::Row;

constexpr int kTenRows = 10;

class PreviewListTest : public EditTest {
protected:
    void TearDown() override {
        UseLocale("en_US.UTF-8");
        EditTest::TearDown();
    }

    static void UseLocale(const char* locale) {
        setenv("LC_ALL", locale, 1);
        device::ReloadLocale();
    }

    // Holds the stylus on the day (its month shown) at (100, 100) of the
    // main window, reads the preview, and lifts the stylus.
    PopupView Preview(int year, int month, int day) {
        AppState.year = year;
        AppState.month = month;
        AppState.tapX = 100;
        AppState.tapY = 100;
        PopupView view;
        RunAsUser([&] { OpenDayPreview(mainWindow_, day); },
                  [&](HWND popup) {
                      view = previewtest::ReadPopup(popup);
                      testdevice::PenUp(5, 300);  // anywhere: the popup keeps the stylus
                  });
        return view;
    }

    // Adds `count` appointments of 45 minutes on the day of May 2004, one an
    // hour from 8:00, named "<day>-10", "<day>-11", ...
    void AddBusyDay(int day, int count) {
        for (int i = 0; i < count; ++i) {
            char lines[128];
            std::snprintf(lines, sizeof lines,
                          "DTSTART:200405%02dT%02d0000\r\nDTEND:200405%02dT%02d4500\r\n", day,
                          8 + i, day, 8 + i);
            AddEvent(std::to_string(day) + "-" + std::to_string(10 + i), lines);
        }
    }
};

// khal's "start|end|title" (24-hour times) as the preview writes the row
// on `day` (yyyy-mm-dd) with a 24-hour clock.
std::u16string PreviewRowOf(const std::string& khalLine, const std::string& day) {
    const std::size_t first = khalLine.find('|');
    const std::size_t second = khalLine.find('|', first + 1);
    const std::string start = khalLine.substr(0, first);
    const std::string end = khalLine.substr(first + 1, second - first - 1);
    const std::u16string title = device::FromUtf8(khalLine.substr(second + 1));
    if (start.size() == day.size()) return Row(u"All Day", title);  // a date without a time
    const auto part = [&](const std::string& when) -> std::string {
        if (when.substr(0, day.size()) != day) return "multiday";
        const int hour = std::stoi(when.substr(day.size() + 1, 2));
        return std::to_string(hour) + when.substr(day.size() + 3, 3);
    };
    const std::string from = part(start);
    const std::string to = part(end);
    if (from == "multiday" && to == "multiday") return Row(u"multiday", title);
    return Row(device::FromUtf8(from + "-" + to), title);
}

TEST_F(PreviewListTest, TheRowsAreKhalsListOfTheDay) {
    SKIP_WITHOUT_KHAL();
    UseLocale("en_GB.UTF-8");  // the 24-hour clock that khal writes here
    AddEvent("dentist", "SUMMARY:Dentist\r\nDTSTART:20240311T090000\r\nDTEND:20240311T100000\r\n");
    AddEvent("night",
             "SUMMARY:Night train\r\nDTSTART:20240310T220000\r\nDTEND:20240311T013000\r\n");
    AddEvent("late", "SUMMARY:Late show\r\nDTSTART:20240311T230000\r\nDTEND:20240312T003000\r\n");
    AddEvent("trip", "SUMMARY:Trip\r\nDTSTART:20240310T120000\r\nDTEND:20240312T120000\r\n");
    AddEvent("fair",
             "SUMMARY:Book fair\r\nDTSTART;VALUE=DATE:20240311\r\nDTEND;VALUE=DATE:20240314\r\n");
    AddEvent("standup",
             "SUMMARY:Standup\r\nDTSTART;TZID=Europe/Berlin:20240304T083000\r\n"
             "DTEND;TZID=Europe/Berlin:20240304T084500\r\nRRULE:FREQ=WEEKLY\r\n");
    AddEvent("call", "SUMMARY:Call\r\nDTSTART:20240311T150000Z\r\nDTEND:20240311T153000Z\r\n");
    AddEvent("tuesday", "SUMMARY:Tuesday\r\nDTSTART:20240312T090000\r\nDTEND:20240312T100000\r\n");
    Start();

    const PopupView view = Preview(2024, 3, 11);

    std::vector<std::u16string> expected;
    for (const std::string& line : Khal("2024-03-11", "2024-03-11"))
        expected.push_back(PreviewRowOf(line, "2024-03-11"));
    ASSERT_EQ(expected.size(), 7u);
    auto sorted = [](std::vector<std::u16string> rows) {
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // khal sorts all-day appointments first; the preview keeps the store's start order.
    EXPECT_EQ(sorted(view.rows), sorted(expected));
    EXPECT_EQ(view.rows.front(), Row(u"multiday", u"Trip"));
    EXPECT_EQ(view.rows.back(), Row(u"23:00-multiday", u"Late show"));
    EXPECT_EQ(view.itemData, std::vector<LONG>(7, 0));  // the rows lead nowhere
}

TEST_F(PreviewListTest, ADayWithoutAppointmentsShowsOnePlaceholderRow) {
    AddEvent("elsewhere", "DTSTART:20040519T090000\r\nDTEND:20040519T100000\r\n");
    Start();

    const PopupView view = Preview(2004, 5, 18);

    EXPECT_EQ(view.rows, std::vector<std::u16string>{Row(u"No Appointments", u"")});
    EXPECT_EQ(view.itemData, std::vector<LONG>{-1});
    EXPECT_EQ(view.subjectWidth, 5);
    // The time column fits its text in the list's font.
    HDC dc = GetDC(nullptr);
    HFONT font = MakeFont(11, 0);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT text{};
    DrawTextW(dc, u"No Appointments", -1, &text, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(view.timeWidth, text.right + 2 * device::kListCellPadding);
    EXPECT_EQ(view.rowsShown, 1);
}

// The longest run of black through the middle of the cell on the screen: a
// line drawn through its text is as long as the text.
int StruckLength(HWND list, int row, int column) {
    RECT cell{};
    GetListCellRect(list, row, column, cell);
    POINT corner = {cell.left, cell.top};
    ClientToScreen(list, &corner);
    const int middle = corner.y + (cell.bottom - cell.top) / 2;
    return testdevice::LongestRunOf(
        {corner.x, middle - 3, corner.x + cell.right - cell.left, middle + 4}, 0);
}

TEST_F(PreviewListTest, CancelledAppointmentsAndOccurrencesAreStruckThrough) {
    AddEvent("dentist", "SUMMARY:Dentist\r\nDTSTART:20040517T090000\r\nDTEND:20040517T100000\r\n");
    AddEvent("choir",
             "SUMMARY:Choir rehearsal\r\nDTSTART:20040517T110000\r\nDTEND:20040517T120000\r\n"
             "STATUS:CANCELLED\r\n");
    // A daily standup whose occurrence of the 17th is called off.
    AddEvent("standup",
             "SUMMARY:Standup\r\nDTSTART:20040516T140000\r\nDTEND:20040516T141500\r\n"
             "RRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:{uid}\r\n"
             "RECURRENCE-ID:20040517T140000\r\nDTSTART:20040517T140000\r\n"
             "DTEND:20040517T141500\r\nSUMMARY:Standup\r\nSTATUS:CANCELLED\r\n");
    Start();
    constexpr int kStruck = 15;  // no stroke of a letter is this long
    struct Case {
        int day;
        std::vector<bool> struck;  // per row
    };
    const Case cases[] = {{17, {false, true, true}}, {18, {false}}, {16, {false}}};
    for (const Case& c : cases) {
        AppState.year = 2004;
        AppState.month = 5;
        AppState.tapX = 100;
        AppState.tapY = 100;
        RunAsUser([&] { OpenDayPreview(mainWindow_, c.day); },
                  [&](HWND popup) {
                      HWND list = GetDlgItem(popup, IDC_PREVIEW_LIST);
                      EXPECT_EQ(ListRowCount(list), static_cast<int>(c.struck.size())) << c.day;
                      for (int row = 0; row < ListRowCount(list); ++row)
                          for (int column = 0; column < 2; ++column) {
                              const int length = StruckLength(list, row, column);
                              EXPECT_EQ(length >= kStruck, c.struck[row])
                                  << "May " << c.day << ", row " << row << ", column " << column
                                  << ": " << length;
                          }
                      testdevice::PenUp(5, 300);
                  });
    }
}

TEST_F(PreviewListTest, LosingTheFocusClosesThePreview) {
    Start();
    AppState.year = 2004;
    AppState.month = 5;
    bool closed = false;
    RunAsUser([&] { OpenDayPreview(mainWindow_, 18); },
              [&](HWND popup) {
                  device::PostInput({device::InputKind::Deactivate});  // another program's window
                  closed = testdevice::WaitFor([popup] { return !IsWindow(popup); }, 2000);
                  if (!closed) testdevice::PenUp(5, 300);
              });
    EXPECT_TRUE(closed);
}

TEST_F(PreviewListTest, TheListShowsUpToTenRowsAndScrollsBeyond) {
    struct Case {
        int day;
        int appointments;
        int rowsShown;
        int subjectMargin;  // room beside the subject column: more for the scroll bar
    };
    constexpr Case kCases[] = {{19, 3, 3, 8}, {20, 12, kTenRows, 24}};
    for (const Case& c : kCases) AddBusyDay(c.day, c.appointments);
    Start();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.appointments);

        const PopupView view = Preview(2004, 5, c.day);

        ASSERT_EQ(view.rows.size(), static_cast<std::size_t>(c.appointments));
        EXPECT_EQ(view.rows.front(),
                  Row(u"8:00a-8:45a", device::FromUtf8(std::to_string(c.day) + "-10")));
        EXPECT_EQ(view.rowsShown, c.rowsShown);
        const int popupWidth = view.popup.right - view.popup.left;
        const int listHeight = view.list.bottom - view.list.top;
        // The list is 3 pixels narrower than the width it was laid out with,
        // which is 5 pixels less than the popup's; the popup is 20 pixels
        // higher than the list.
        EXPECT_EQ(view.list.right - view.list.left, popupWidth - 8);
        EXPECT_EQ(view.popup.bottom - view.popup.top, listHeight + 20);
        EXPECT_EQ(view.subjectWidth, popupWidth - 5 - view.timeWidth - c.subjectMargin);
    }
}

TEST_F(PreviewListTest, TheTitleFollowsTheSystemLocalesLongDateOrder) {
    struct Case {
        const char* locale;
        const char16_t* order;  // LOCALE_ILDATE
        const char16_t* title;
    };
    const Case kCases[] = {
        {"en_US.UTF-8", u"0", u"March 14, 2004"},
        {"en_GB.UTF-8", u"1", u"14 March 2004"},
        {"ja_JP.UTF-8", u"2", u"2004 3月 14"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.locale);
        UseLocale(c.locale);
        WCHAR order[2] = {};
        GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_ILDATE, order, 2);
        EXPECT_EQ(std::u16string(order), c.order);
        WCHAR title[kPreviewTitleLength];
        FormatPreviewTitle(3, 14, 2004, title);
        EXPECT_EQ(std::u16string(title), c.title);
    }
}

}  // namespace
