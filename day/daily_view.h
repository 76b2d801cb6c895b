// The daily view: the modal screen of one day over the main window. A dark
// header with the day's long date, the colour button and the close cross,
// and below it the day list, painted here in one of four row colourings.
// Taps select appointments, a long press opens the menu of the day's
// operations, a double tap edits, a tap on an icon opens the notes popup,
// and the arrow keys move the day.
#pragma once

#include "core/app_state.h"
#include "platform/base/types.h"
#include "platform/window/window.h"

// Sent by the list to the daily view: something may have changed.
constexpr UINT DayViewChangedMessage = 98765432;

constexpr UINT_PTR kDayLongPressTimer = 2;  // of the dialog
constexpr UINT kDayLongPressPeriodMs = 300;

// selectedRow after a tap on empty space: the clipboard holds an
// appointment, or it holds none.
constexpr LONG kEmptySpaceWithClipboard = -1;
constexpr LONG kEmptySpace = -2;

// The open view's state: made by OpenDailyView for one opening and kept in
// the dialog's DWL_USER from WM_INITDIALOG on.
struct DayViewState {
    DayCode day = 0;       // the day it opened on
    LONG oidToSelect = 0;  // the appointment selected when the list is first filled
    HWND listControl = nullptr;
    LONG selectedRow = 0;
    bool dayViewChanged = false;  // the month view is composed again at closing
    bool returnDown = false;      // the lift of a Return that closed a message box closes nothing
    LONG previousRowOid = 0;
    LONG currentRowOid = 0;
    COLORREF lastTextColor = 0;
    HFONT savedRowFont = nullptr;  // put back after the bold "No Appointments" row
    HBITMAP headerBitmap = nullptr;
    HFONT listFont = nullptr;
};
// The state of the daily view `dialog`; null for another window.
DayViewState* DayViewStateOf(HWND dialog);
// The open daily view's list; null while no view is open.
HWND DailyViewList();

// Opens the view modally over `parent` on the day of the DayCode.
void OpenDailyView(HWND parent, DayCode day);
// The same with the rows of the appointment with that OID selected.
void OpenDailyViewSelecting(HWND parent, DayCode day, LONG oid);
// Selects the rows of the appointment with that OID, when the list has it.
void SelectAppointmentOf(HWND list, LONG oid);
INT_PTR CALLBACK DailyViewProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The list's replaced window procedure.
LRESULT CALLBACK DailyListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam);

// Creates the day list in the dialog as the view shows it: its font (the
// view's listFont, which the view deletes), colours and three columns, with
// DailyListProc as its procedure; the list becomes the view's listControl.
void CreateDayList(HWND dialog, DayViewState& view);
// Fills the open daily view's list again for AppState's selected day, under
// the wait cursor.
void RefillDayList();
// The day a DayCode names in the shown month of the year: day d of the
// shown month, or for a code above 100 day d of the adjacent month, the next
// one for d < 16, the previous one otherwise.
CalendarDay ResolveDayCode(DayCode code, int month, int year);

// Enables the main window's menu bar button, or greys it.
void SetMenuBarButtonEnabled(UINT command, bool enabled);
enum class GoToDateAnswer { NewDay, SameDay, NotShown };
// The go-to-date dialog on the shown day: NewDay with the day chosen,
// SameDay when the day stays, NotShown when the dialog could not be shown.
GoToDateAnswer AskGoToDate(HWND window, CalendarDay shown, CalendarDay& chosen);
// The long-press menu at the list point (x, y), or at (100, 100) of the
// dialog after a tap on empty space.
void ShowDayContextMenu(HWND dialog, int x, int y);

struct NMLVCUSTOMDRAW;
// The row painting of the list's NM_CUSTOMDRAW, answered as a dialog
// procedure answers: the list's answer in DWL_MSGRESULT and 1, or 0.
INT_PTR PaintDayRows(HWND dialog, NMLVCUSTOMDRAW* draw);
