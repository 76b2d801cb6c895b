/*
 * Turns an open day preview into plain values and moves the stylus over the go-to-date calendar.
 * Reading asks the list and the calendar by message, while a tap is worked out from the fixed cell
 * layout, in the calendar's own coordinates, and shifted by its window's corner to the screen. A
 * change of month must be finished before a day is tapped.
 */
#include "tests/day/preview_support.h"

#include "day/day_list.h"
#include "day/list_control.h"
#include "platform/controls/list_view.h"
#include "platform/controls/month_calendar.h"
#include "resources/preview_resources.h"
#include "tests/support/test_device.h"

namespace previewtest {
namespace {

// The calendar's layout: 22 x 15 cells from (5, 41), a week a row; the
// arrow to the next month at the right end of its title.
constexpr int kCellLeft = 5;
constexpr int kCellTop = 41;
constexpr int kCellWidth = 22;
constexpr int kCellHeight = 15;
constexpr POINT kNextMonthArrowFromRight = {11, 12};

HWND CalendarOf(HWND dialog) { return GetWindow(dialog, GW_CHILD); }

// Taps the calendar at (x, y) of its own.
void TapCalendar(HWND dialog, int x, int y) {
    RECT frame{};
    GetWindowRect(CalendarOf(dialog), &frame);
    testdevice::Tap(frame.left + x, frame.top + y);
}

}  // namespace

PopupView ReadPopup(HWND popup) {
    PopupView view;
    HWND list = GetDlgItem(popup, IDC_PREVIEW_LIST);
    for (int row = 0; row < ListRowCount(list); ++row) {
        WCHAR time[kSubjectReadLength];
        WCHAR subject[kSubjectReadLength];
        GetListCell(list, row, 0, time, kSubjectReadLength);
        GetListCell(list, row, 1, subject, kSubjectReadLength);
        view.rows.push_back(Row(time, subject));
        view.itemData.push_back(GetRowAppointment(list, row));
    }
    view.timeWidth = ListColumnWidth(list, 0);
    view.subjectWidth = ListColumnWidth(list, 1);
    view.rowsShown = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    GetWindowRect(popup, &view.popup);
    GetWindowRect(list, &view.list);
    return view;
}

std::u16string Row(const std::u16string& time, const std::u16string& subject) {
    return time + u"|" + subject;
}

CompactDate CalendarSelection(HWND dialog) {
    SYSTEMTIME day{};
    SendMessageW(CalendarOf(dialog), MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day));
    return ToCompactDate(DayOf(day));
}

void TapCalendarDay(HWND dialog, int day, int firstColumn) {
    // Cells count from 0 at the top left: 20 June 2004 with the 1st in column 2 is cell 21, so row
    // 3, column 0, tapped at (16, 93).
    const int cell = firstColumn + day - 1;
    TapCalendar(dialog, kCellLeft + kCellWidth * (cell % 7) + kCellWidth / 2,
                kCellTop + kCellHeight * (cell / 7) + kCellHeight / 2);
}

void TapNextMonth(HWND dialog) {
    RECT frame{};
    GetWindowRect(CalendarOf(dialog), &frame);
    TapCalendar(dialog, frame.right - frame.left - kNextMonthArrowFromRight.x,
                kNextMonthArrowFromRight.y);
    // TapCalendarDay has no such wait, so its caller waits for whatever the choice of a day sets
    // off.
    testdevice::WaitUntilIdle();
}

}  // namespace previewtest
