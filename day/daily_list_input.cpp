// The daily view's list as the user works it: taps select an appointment's
// rows, a tap on its icons opens the notes popup, a long press the menu, a
// double tap edits, the arrow keys move the day and Return closes the view.
#include "core/dates.h"
#include "core/settings.h"
#include "day/daily_view.h"
#include "day/day_list.h"
#include "day/list_control.h"
#include "day/notes_popup.h"
#include "platform/controls/list_view.h"
#include "resources/resource_ids.h"

namespace {

constexpr RECT kHeaderArea = {0, 0, 240, 20};
constexpr POINT kClosePoint = {208, 17};  // a pen-up there closes the view
constexpr int kIconReadLength = 10;
constexpr int kWeek = 7;

bool SiblingsSelected() { return Settings.wrapsubject == 1 || Settings.showlocation == 1; }

int DayStep(WPARAM key) {
    switch (key) {
        case VK_LEFT:
            return -1;
        case VK_UP:
            return -kWeek;
        case VK_RIGHT:
            return 1;
        case VK_DOWN:
            return kWeek;
        default:
            return 0;
    }
}

void SetRowSelected(HWND list, int row, bool selected) {
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED;
    state.state = selected ? LVIS_SELECTED : 0;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                 reinterpret_cast<LPARAM>(&state));
}

int RowAt(HWND list, int x, int y) {
    LVHITTESTINFO hit{};
    hit.pt = {x, y};
    SendMessageW(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    return hit.iItem;
}

// Selects the row, and with wrapped subjects or location rows every row of
// its appointment; sets the view's selectedRow to the appointment's first row.
void SelectAppointment(DayViewState& view, HWND list, int row) {
    SetRowSelected(list, -1, false);
    SetRowSelected(list, row, true);
    view.selectedRow = row;
    if (!SiblingsSelected()) return;
    const LONG oid = GetRowAppointment(list, row);
    bool firstFound = false;
    for (int other = 0; other < ListRowCount(list); ++other) {
        if (GetRowAppointment(list, other) != oid) continue;
        SetRowSelected(list, other, true);
        if (!firstFound) view.selectedRow = other;
        firstFound = true;
    }
}

bool IsNoAppointmentsRow(HWND list, int row) {
    return row == 0 && GetRowAppointment(list, 0) == kNoAppointmentsOid;
}

void MoveDay(HWND list, int step) {
    CalendarDay day = SelectedDay();
    AddDays(day.month, day.day, day.year, step);
    SelectDay(day);
    FillDayList(list, day.month, day.day, day.year);
    InvalidateRect(GetParent(list), &kHeaderArea, FALSE);
}

// The icon column of a row that shows icons (or is a location row) opens
// its notes.
bool OnIcons(HWND list, int row, int x) {
    WCHAR icons[kIconReadLength];
    GetListCell(list, row, kIconColumn, icons, kIconReadLength);
    const int timeWidth = ListColumnWidth(list, kTimeColumn);
    return icons[0] == u' ' && timeWidth < x && x < timeWidth + ListColumnWidth(list, kIconColumn);
}

// Answers false for a pen-down on no row, which the list's own procedure
// also gets: it may be on the scroll bar.
bool OnPenDown(DayViewState& view, HWND list, int x, int y) {
    AppState.tapX = x;
    AppState.tapY = y;
    HWND dialog = GetParent(list);
    const int row = RowAt(list, x, y);
    if (row < 0) {
        if (AppState.clipboardCopied != 0 || AppState.clipboardCut != 0) {
            view.selectedRow = kEmptySpaceWithClipboard;
        } else {
            view.selectedRow = kEmptySpace;
            SetRowSelected(list, -1, false);
        }
        SetTimer(dialog, kDayLongPressTimer, kDayLongPressPeriodMs, nullptr);
        return false;
    }
    if (IsNoAppointmentsRow(list, row)) return true;
    SelectAppointment(view, list, row);
    if (OnIcons(list, row, x)) OpenNotesPopup(list, row);
    SetTimer(dialog, kDayLongPressTimer, kDayLongPressPeriodMs, nullptr);
    return true;
}

// Answers false for no row, as OnPenDown does.
bool OnDoubleTap(DayViewState& view, HWND list, int x, int y) {
    AppState.tapX = x;
    AppState.tapY = y;
    const int row = RowAt(list, x, y);
    if (row < 0) return false;
    if (IsNoAppointmentsRow(list, row)) return true;
    SelectAppointment(view, list, row);
    AppState.appointmentToEdit = GetRowAppointment(list, row);
    SendMessageW(AppState.mainWindow, WM_COMMAND, IDM_NEW, 0);
    SendMessageW(GetParent(list), DayViewChangedMessage, 0, 0);
    return true;
}

// The input of a list in an open daily view.
bool OnViewInput(DayViewState& view, HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    switch (message) {
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) view.returnDown = true;
            if (DayStep(wParam) == 0) return false;
            MoveDay(list, DayStep(wParam));
            return true;
        case WM_KEYUP:
            if (wParam != VK_RETURN || !view.returnDown) return false;
            view.returnDown = false;
            SendMessageW(GetParent(list), WM_LBUTTONUP, 0,
                         MAKELPARAM(kClosePoint.x, kClosePoint.y));
            return true;
        case WM_LBUTTONDOWN:
            return OnPenDown(view, list, x, y);
        case WM_LBUTTONUP:  // a short tap opens no menu
            KillTimer(GetParent(list), kDayLongPressTimer);
            return false;
        case WM_LBUTTONDBLCLK:
            return OnDoubleTap(view, list, x, y);
        default:
            return false;
    }
}

bool IsViewInput(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_LBUTTONDOWN ||
           message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK;
}

// The list view class's own procedure, which DailyListProc replaces.
WNDPROC ListViewProcedure() {
    WNDCLASSW listClass{};
    GetClassInfoW(nullptr, WC_LISTVIEWW, &listClass);
    return listClass.lpfnWndProc;
}

}  // namespace

// Every message but the input goes straight to the list's own procedure: a
// fill sends the list thousands. A list outside a daily view (the list
// tests') takes no input of the view's.
LRESULT CALLBACK DailyListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    static const WNDPROC listProcedure = ListViewProcedure();
    if (IsViewInput(message)) {
        DayViewState* view = DayViewStateOf(GetParent(list));
        if (view != nullptr && OnViewInput(*view, list, message, wParam, lParam)) return 0;
    }
    return CallWindowProcW(listProcedure, list, message, wParam, lParam);
}

void SelectAppointmentOf(HWND list, LONG oid) {
    for (int row = 0; row < ListRowCount(list); ++row) {
        if (GetRowAppointment(list, row) != oid) continue;
        SelectAppointment(*DayViewStateOf(GetParent(list)), list, row);
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        return;
    }
}
