/*
 * Runs the daily view, a modal dialog with a date header above the list of one day's appointments.
 * OpenDailyView starts it, DailyViewProc finds each message's handler in kDayMessages, and menu
 * commands go on through kDayCommands. The day on show lives in AppState's selected month, day and
 * year, which must be set before RefillDayList or a header repaint reads them. DayViewState holds
 * the list, its font and the tapped row, on which the commands act. Changes raise dayViewChanged,
 * for which CloseDailyView asks for one repaint at the end.
 */
#include "day/daily_view.h"

#include "core/dates.h"
#include "core/drawing.h"
#include "core/main_window_messages.h"
#include "core/render_request.h"
#include "core/settings.h"
#include "core/wait_cursor.h"
#include "day/day_list.h"
#include "day/list_control.h"
#include "edit/clipboard.h"
#include "platform/controls/list_view.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/shell/shell.h"
#include "resources/day_resources.h"
#include "resources/resource_ids.h"

// Outlives each dialog, so OnDestroy and CloseDailyView reset what the next opening must not find.
DayViewStateRecord DayViewState;

namespace {

constexpr int kMonthsPerYear = 12;
constexpr LONG kNextMonthBefore = 16;  // DayCode days below it are of the next month

// Layout, in the dialog's client pixels.
constexpr int kDialogLeft = 4;
constexpr int kDialogBelowCaption = 5;
constexpr int kDialogWidth = 233;
constexpr int kDialogHeight = 264;
constexpr RECT kListPlace = {4, 22, 4 + 224, 22 + 237};
constexpr RECT kHeaderArea = {0, 0, 240, 20};
constexpr RECT kHeaderText = {5, 2, 245, 17};
constexpr int kHeaderBottom = 18;    // taps above it are on the header
constexpr int kDateAreaRight = 180;  // pen-down left of it: the go-to-date dialog
constexpr int kCloseLeft = 207;      // pen-up right of it: close
constexpr int kColourButtonLeft = 193;
constexpr int kColourButtonRight = 209;
constexpr POINT kMenuWithoutRow = {100, 100};
constexpr int kRowColoringCount = 4;
constexpr int kLongDateLength = 150;

constexpr COLORREF kListBackground = RGB(214, 222, 239);
constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_NOCOLUMNHEADER;
constexpr int kListFontHeight = 12;
constexpr int kHeaderFontHeight = 13;

// The main window's buttons that the view greys while it is open.
constexpr UINT kGreyedButtons[] = {IDM_NEW, IDM_OPTIONS, IDM_EXIT};

// The appointment OpenDailyView selects when the list is filled.
LONG oidToSelect = 0;

void SetGreyedButtons(int flag) {
    for (UINT command : kGreyedButtons) SetMenuBarButtonEnabled(command, flag);
}

}  // namespace

// Also makes the list's font, which the control uses but does not own; OnDestroy deletes it.
void CreateDayList(HWND dialog) {
    HWND list = CreateWindowExW(
        0, WC_LISTVIEWW, u"", kListStyle, kListPlace.left, kListPlace.top,
        kListPlace.right - kListPlace.left, kListPlace.bottom - kListPlace.top, dialog,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_DAY_LIST)), AppState.instance, nullptr);
    DayViewState.listControl = list;
    SendMessageW(list, CCM_SETVERSION, COMCTL32_VERSION, 0);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    DayViewState.defaultListProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(DailyListProc)));
    DayViewState.listFont = MakeFont(kListFontHeight, 0);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(DayViewState.listFont), TRUE);
    InsertListColumn(list, LVCFMT_RIGHT, kTimeColumn, u"Time");
    InsertListColumn(list, LVCFMT_CENTER, kIconColumn, u"Icon");
    InsertListColumn(list, LVCFMT_LEFT, kSubjectColumn, u"Subject");
    SetListColumnFormat(list, kTimeColumn, LVCFMT_RIGHT);
    SetListColors(list, kListBackground);
}

namespace {

INT_PTR OnInitDialog(HWND dialog, WPARAM, LPARAM lParam) {
    // Kept so that closing the view can put the earlier mode back.
    AppState.viewModeBeforeDayList = AppState.viewMode;
    AppState.viewMode = DayList;
    LONG month = AppState.month;
    LONG day = 0;
    LONG year = AppState.year;
    ResolveDayCode(static_cast<DayCode>(lParam), month, day, year);
    AppState.selectedDay = day;
    AppState.selectedMonth = month;
    AppState.selectedYear = year;
    MoveWindow(dialog, kDialogLeft, GetSystemMetrics(SM_CYCAPTION) + kDialogBelowCaption,
               kDialogWidth, kDialogHeight, FALSE);
    DayViewState.headerBitmap = LoadBitmapW(AppState.instance, MAKEINTRESOURCE(IDB_DAY_HEADER));
    CreateDayList(dialog);
    RefillDayList();
    // Rows exist only after the fill, so the selection follows it; the OID is then cleared so that
    // a later plain opening selects nothing.
    if (oidToSelect != 0) SelectAppointmentOf(DayViewState.listControl, oidToSelect);
    oidToSelect = 0;
    SetFocus(DayViewState.listControl);
    DayViewState.savedRowFont = nullptr;
    SetGreyedButtons(1);
    return FALSE;  // the list has the focus
}

void DrawFrameOutline(HDC dc, HWND dialog) {
    RECT client{};
    GetClientRect(dialog, &client);
    // The client rectangle's right and bottom lie just outside it, hence the - 1; the last point
    // repeats the first to close the frame.
    const POINT outline[] = {{0, 0},
                             {client.right - 1, 0},
                             {client.right - 1, client.bottom - 1},
                             {0, client.bottom - 1},
                             {0, 0}};
    HGDIOBJ previous = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polyline(dc, outline, 5);
    SelectObject(dc, previous);
}

void DrawLongDate(HDC dc) {
    const SYSTEMTIME shown = {
        static_cast<WORD>(AppState.selectedYear),
        static_cast<WORD>(AppState.selectedMonth),
        static_cast<WORD>(
            WeekdayOf(AppState.selectedMonth, AppState.selectedDay, AppState.selectedYear)),
        static_cast<WORD>(AppState.selectedDay),
        0,
        0,
        0,
        0};
    WCHAR text[kLongDateLength] = {};
    GetDateFormatW(LOCALE_SYSTEM_DEFAULT, DATE_LONGDATE, &shown, nullptr, text, kLongDateLength);
    HFONT font = MakeFont(kHeaderFontHeight, 1);
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT place = kHeaderText;
    DrawTextW(dc, text, -1, &place, 0);
    // A font must not be deleted while it is selected into a device context.
    SelectObject(dc, previous);
    DeleteObject(font);
}

// Paints back to front: white ground, header bitmap, frame, then the date on top. BeginPaint also
// validates the window; without it WM_PAINT would keep coming.
INT_PTR OnPaint(HWND dialog, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(dialog, &paint);
    PatBlt(dc, 0, 0, 240, 360, WHITENESS);
    DrawBitmap(dc, DayViewState.headerBitmap, 0, 0);
    DrawFrameOutline(dc, dialog);
    DrawLongDate(dc);
    EndPaint(dialog, &paint);
    return TRUE;
}

void CloseDailyView(HWND dialog) {
    AppState.viewMode = AppState.viewModeBeforeDayList;
    SetGreyedButtons(0);
    ShowWaitCursor(1);
    // EndDialog only marks the dialog for closing, so the lines after it still run before the
    // window goes.
    EndDialog(dialog, 0);
    if (DayViewState.dayViewChanged == 1) RequestRepaint();
    DayViewState.dayViewChanged = 0;
    ShowWaitCursor(0);
}

void GoToChosenDate(HWND dialog) {
    LONG month = 0;
    LONG day = 0;
    LONG year = 0;
    if (AskGoToDate(dialog, AppState.selectedMonth, AppState.selectedDay, AppState.selectedYear,
                    &month, &day, &year) != 0)
        return;
    AppState.selectedMonth = month;
    AppState.selectedDay = day;
    AppState.selectedYear = year;
    RefillDayList();
    InvalidateRect(dialog, &kHeaderArea, FALSE);
    SetFocus(DayViewState.listControl);
}

INT_PTR OnPenDown(HWND dialog, WPARAM, LPARAM lParam) {
    // The cast to short keeps the sign: a word of 0xFFFF is -1, not 65535.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    if (x < kDateAreaRight && y < kHeaderBottom) GoToChosenDate(dialog);
    return TRUE;
}

// The colour scheme steps in memory only: the stored one returns at the next start.
INT_PTR OnPenUp(HWND dialog, WPARAM, LPARAM lParam) {
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    // Close is tested first because x 208 lies in both ranges. The list's Return key relies on
    // this: it sends a pen-up at (208, 17), which is right of 207 and above 18, so these limits
    // and that point must change together.
    if (x > kCloseLeft && y < kHeaderBottom) {
        CloseDailyView(dialog);
    } else if (kColourButtonLeft < x && x < kColourButtonRight) {
        // Wraps by remainder: 2 becomes 3, and 3 becomes (3 + 1) % 4 = 0.
        Settings.rowcolorindex = (Settings.rowcolorindex + 1) % kRowColoringCount;
        InvalidateRect(DayViewState.listControl, nullptr, TRUE);
    }
    return TRUE;
}

INT_PTR OnNotify(HWND dialog, WPARAM, LPARAM lParam) {
    // Every notification structure begins with an NMHDR, so the sender and code can be read before
    // the cast to the fuller type.
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->idFrom == IDC_DAY_LIST && header->code == NM_CUSTOMDRAW)
        return PaintDayRows(dialog, reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    return TRUE;
}

// A long press: the menu, when the stylus is still down.
INT_PTR OnTimer(HWND dialog, WPARAM wParam, LPARAM) {
    if (wParam != kDayLongPressTimer) return FALSE;
    // A window timer repeats until killed; this makes it fire once per press.
    KillTimer(dialog, kDayLongPressTimer);
    // The high bit says the button is down, the low bit at most that it was pressed earlier:
    // 0x8000 passes the test, 0x0001 does not.
    if (static_cast<WORD>(GetAsyncKeyState(VK_LBUTTON)) > 1)
        ShowDayContextMenu(dialog, AppState.tapX, AppState.tapY);
    return TRUE;
}

// Goes by the row that the list's taps record, since wrapped subjects or location rows can leave
// several rows selected.
LONG SelectedAppointment() {
    return GetRowAppointment(DayViewState.listControl, DayViewState.selectedRow);
}

void RefreshMainWindow() {
    SendMessageW(AppState.mainWindow, WM_REFRESH_APPOINTMENTS, 0, 0);
    DayViewState.dayViewChanged = 1;
}

void OnCopy(HWND) { CopyAppointment(SelectedAppointment()); }
void OnCut(HWND) { CutAppointment(SelectedAppointment()); }

void OnPaste(HWND dialog) {
    if (AppState.clipboardMonth == AppState.selectedMonth &&
        AppState.clipboardDay == AppState.selectedDay &&
        AppState.clipboardYear == AppState.selectedYear) {
        MessageBoxW(dialog, u"Cannot copy into same day", u"Error", MB_OK);
        return;
    }
    // A cut wins over a copy: with clipboardCut 7 and clipboardCopied 5, appointment 7 is pasted
    // with flag 1.
    const bool cut = AppState.clipboardCut != 0;
    PasteAppointment(cut ? AppState.clipboardCut : AppState.clipboardCopied, cut ? 1 : 0,
                     AppState.selectedMonth, AppState.selectedDay, AppState.selectedYear,
                     AppState.clipboardMonth, AppState.clipboardDay, AppState.clipboardYear);
    // Forgets the cut after one paste, while clipboardCopied is left alone here.
    AppState.clipboardCut = 0;
    RefreshMainWindow();
}

void OnBeam(HWND dialog) {
    if (BeamAppointment(SelectedAppointment()) == 0)
        MessageBoxW(dialog, u"Could not beam appointment", u"Error", MB_OK);
}

void OnDelete(HWND dialog) {
    ConfirmAndDeleteAppointment(dialog, SelectedAppointment());
    RefreshMainWindow();
}

// Editing and creating go through the main window's command 40001.
void EditInForm(LONG oid) {
    // Set before the command is sent, because SendMessageW runs it to its end before returning; 0
    // asks for a new appointment.
    AppState.appointmentToEdit = oid;
    SendMessageW(AppState.mainWindow, WM_COMMAND, IDM_NEW, 0);
    DayViewState.dayViewChanged = 1;
}

void OnEdit(HWND) { EditInForm(SelectedAppointment()); }
void OnNew(HWND) { EditInForm(0); }

struct DayCommand {
    WORD command;
    void (*handler)(HWND dialog);
};

constexpr DayCommand kDayCommands[] = {
    {IDM_DAY_COPY, OnCopy}, {IDM_DAY_CUT, OnCut},       {IDM_DAY_PASTE, OnPaste},
    {IDM_DAY_BEAM, OnBeam}, {IDM_DAY_DELETE, OnDelete}, {IDM_DAY_EDIT, OnEdit},
    {IDM_DAY_NEW, OnNew},
};

// The keys go back to the list after a command's message boxes and dialogs.
INT_PTR OnCommand(HWND dialog, WPARAM wParam, LPARAM) {
    for (const DayCommand& entry : kDayCommands) {
        if (entry.command != LOWORD(wParam)) continue;
        entry.handler(dialog);
        SetFocus(DayViewState.listControl);
    }
    return TRUE;
}

// Sent by the list after a double tap, whose edit goes to the main window without passing
// EditInForm.
INT_PTR OnChanged(HWND, WPARAM, LPARAM) {
    DayViewState.dayViewChanged = 1;
    return TRUE;
}

// Runs however the dialog ends, so it restores the view mode again even where CloseDailyView has
// done so.
INT_PTR OnDestroy(HWND, WPARAM, LPARAM) {
    DeleteObject(DayViewState.headerBitmap);
    DeleteObject(DayViewState.listFont);
    DayViewState.headerBitmap = nullptr;
    DayViewState.listFont = nullptr;
    DayViewState.listControl = nullptr;
    AppState.viewMode = AppState.viewModeBeforeDayList;
    return FALSE;
}

struct DayMessage {
    UINT message;
    INT_PTR (*handler)(HWND dialog, WPARAM wParam, LPARAM lParam);
};

// Messages without an entry get FALSE from DailyViewProc, which leaves them to the dialog manager.
constexpr DayMessage kDayMessages[] = {
    {WM_INITDIALOG, OnInitDialog}, {WM_PAINT, OnPaint},
    {WM_NOTIFY, OnNotify},         {WM_COMMAND, OnCommand},
    {WM_TIMER, OnTimer},           {WM_LBUTTONDOWN, OnPenDown},
    {WM_LBUTTONUP, OnPenUp},       {DayViewChangedMessage, OnChanged},
    {WM_DESTROY, OnDestroy},
};

}  // namespace

void OpenDailyView(HWND parent, DayCode day) {
    DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_DAILY_VIEW), parent, DailyViewProc, day);
}

void OpenDailyViewSelecting(HWND parent, DayCode day, LONG oid) {
    // Must be set first, as OpenDailyView does not return until the view closes.
    oidToSelect = oid;
    OpenDailyView(parent, day);
}

INT_PTR CALLBACK DailyViewProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    for (const DayMessage& entry : kDayMessages)
        if (entry.message == message) return entry.handler(dialog, wParam, lParam);
    return FALSE;
}

void RefillDayList() {
    ShowWaitCursor(1);
    FillDayList(DayViewState.listControl, AppState.selectedMonth, AppState.selectedDay,
                AppState.selectedYear);
    ShowWaitCursor(0);
}

// Codes up to kAdjacentMonthDay are days of the given month. Beyond it the remainder tells the
// side: kAdjacentMonthDay + 3 in December gives day 3, below 16, so month 13 becomes January of
// the next year; kAdjacentMonthDay + 30 in January gives day 30 of December in the year before.
void ResolveDayCode(DayCode code, LONG& month, LONG& day, LONG& year) {
    day = code;
    if (code <= kAdjacentMonthDay) return;
    day = code - kAdjacentMonthDay;
    if (day < kNextMonthBefore) {
        if (++month > kMonthsPerYear) {
            month = 1;
            ++year;
        }
    } else if (--month < 1) {
        month = kMonthsPerYear;
        --year;
    }
}

// Mind the sense of the flag: 0 enables the button and any other value greys it. Without a menu
// bar nothing happens.
void SetMenuBarButtonEnabled(UINT command, int flag) {
    if (AppState.menuBar == nullptr) return;
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STATE;
    info.fsState = flag == 0 ? TBSTATE_ENABLED : TBSTATE_INDETERMINATE;
    SendMessageW(AppState.menuBar, TB_SETBUTTONINFO, command, reinterpret_cast<LPARAM>(&info));
}

void ShowDayContextMenu(HWND dialog, int x, int y) {
    HMENU menu = LoadMenuW(AppState.instance, MAKEINTRESOURCE(IDR_DAY_MENU));
    HMENU popup = GetSubMenu(menu, 0);
    if (AppState.clipboardCopied != 0 || AppState.clipboardCut != 0)
        EnableMenuItem(popup, IDM_DAY_PASTE, MF_BYCOMMAND | MF_ENABLED);
    POINT place = {x, y};
    HWND origin = DayViewState.listControl;
    // These two values are no rows but marks for a press on empty space, with or without something
    // to paste. Cut, copy, delete and edit are greyed then, and the menu opens at a fixed point of
    // the dialog.
    if (DayViewState.selectedRow == kEmptySpaceWithClipboard ||
        DayViewState.selectedRow == kEmptySpace) {
        for (UINT command : {IDM_DAY_CUT, IDM_DAY_COPY, IDM_DAY_DELETE, IDM_DAY_EDIT})
            EnableMenuItem(popup, command, MF_BYCOMMAND | MF_GRAYED);
        if (DayViewState.selectedRow == kEmptySpace)
            EnableMenuItem(popup, IDM_DAY_PASTE, MF_BYCOMMAND | MF_GRAYED);
        place = kMenuWithoutRow;
        origin = dialog;
    }
    // The point is in client pixels of the list or the dialog, whichever origin names, while the
    // menu wants screen pixels.
    ClientToScreen(origin, &place);
    // The choice arrives at the dialog as WM_COMMAND and so in OnCommand.
    TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN, place.x, place.y, dialog, nullptr);
    DestroyMenu(menu);
}
