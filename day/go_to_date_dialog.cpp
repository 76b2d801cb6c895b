#include "day/go_to_date_dialog.h"

#include "core/app_state.h"
#include "platform/controls/controls.h"
#include "platform/controls/month_calendar.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "resources/preview_resources.h"

namespace {

constexpr int kDialogTop = 50;
// The calendar's size until it is asked for its minimum.
constexpr int kFirstCalendarSize = 100;

// The day into those fields of `date`; the other fields stay as they are.
void SetDay(CalendarDay day, SYSTEMTIME& date) {
    date.wYear = static_cast<WORD>(day.year);
    date.wMonth = static_cast<WORD>(day.month);
    date.wDay = static_cast<WORD>(day.day);
}

INT_PTR OnInitDialog(HWND dialog, CompactDate packed) {
    HWND calendar = CreateWindowExW(
        0, MONTHCAL_CLASSW, u"monthcalendar", WS_CHILD | WS_VISIBLE | MCS_NOTODAY, 0, 0,
        kFirstCalendarSize, kFirstCalendarSize, dialog, nullptr, AppState.instance, nullptr);
    RECT minimum{};
    SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum));
    const int width = minimum.right - minimum.left;
    const int height = minimum.bottom - minimum.top;
    const POINT place = PlaceGoToDate(width);
    MoveWindow(dialog, place.x, place.y, width, height, TRUE);
    MoveWindow(calendar, 0, 0, width, height, TRUE);
    SYSTEMTIME day = LocalNow();
    if (packed != 0) SetDay(FromCompactDate(packed), day);
    // A day the calendar refuses leaves it on its own default.
    if (!SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day))) MessageBeep(0);
    // The calendar did not exist when the dialog manager chose the control
    // to focus: it gets the keys from the start.
    SetFocus(calendar);
    return FALSE;
}

}  // namespace

int GoToDateDialog(HWND owner, CompactDate day) {
    return DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_GO_TO_DATE), owner,
                           GoToDateDialogProc, day);
}

INT_PTR CALLBACK GoToDateDialogProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) return OnInitDialog(dialog, static_cast<CompactDate>(lParam));
    if (message != WM_NOTIFY) return FALSE;
    const auto* notice = reinterpret_cast<const NMSELCHANGE*>(lParam);
    if (notice->nmhdr.code != MCN_SELECT) return FALSE;
    EndDialog(dialog, ToCompactDate(DayOf(notice->stSelStart)));
    return TRUE;
}

POINT PlaceGoToDate(int calendarWidth) {
    return {GetSystemMetrics(SM_CXSCREEN) / 2 - calendarWidth / 2, kDialogTop};
}
