// The day preview: while the stylus stays on a day of the month view, a
// small rounded popup beside it shows the day's long date in a blue band and
// the day's appointments as rows of time and subject. It is a look, not an
// editor: its rows lead nowhere, and lifting the stylus or moving the focus
// away closes it.
#pragma once

#include <vector>

#include "core/app_state.h"
#include "platform/base/types.h"
#include "platform/window/window.h"

constexpr int kPreviewTitleLength = 80;  // the title's buffer, terminator included

// Opens the popup modally over the main window for the day of the DayCode
// (of the shown month and year), beside AppState's tapX and tapY.
void OpenDayPreview(HWND parent, DayCode day);
INT_PTR CALLBACK DayPreviewPopupProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam);

// Empties the two-column list and fills it with the day's rows from the
// store, and `rowCalendarColors` with each row's calendar colour; answers the
// number of rows, at least 1 ("No Appointments").
int FillPreviewList(HWND list, CalendarDay day, std::vector<COLORREF>& rowCalendarColors);

// The day's long date in the system locale's order: "March 14, 2004",
// "14 March 2004" or "2004 March 14"; `text` holds kPreviewTitleLength
// characters.
void FormatPreviewTitle(CalendarDay day, LPWSTR text);
