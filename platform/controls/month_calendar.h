// "SysMonthCal32": one month of days under a title with the month's name
// and arrows to the months before and after. Month names, weekday initials
// and the first day of the week come from the locale; days of the
// neighbouring months are greyed, today is framed in red, the selected day
// is filled. Without MCS_NOTODAY a line below the days names today; a tap
// on it picks today.
//
// A tap on a day selects it (MCN_SELCHANGE when the selection changed) and,
// when the stylus comes up on a day, picks it: MCN_SELECT, after showing
// the day's month if it was a greyed day. The title's arrows step the month,
// moving the selection to the same day there (the last day of a shorter
// month) with MCN_SELCHANGE and never MCN_SELECT. While it has the focus,
// the arrow keys move the selection by a day or a week (MCN_SELCHANGE) and
// Return picks it (MCN_SELECT). Both notifications come as WM_NOTIFY with
// an NMSELCHANGE whose start and end are the selected day (time 0:00).
#pragma once

#include "platform/base/types.h"
#include "platform/window/window.h"

constexpr WCHAR MONTHCAL_CLASSW[] = u"SysMonthCal32";

constexpr DWORD MCS_NOTODAY = 0x0010;

constexpr UINT MCM_FIRST = 0x1000;
// lParam: SYSTEMTIME* to fill with the selected day; TRUE.
constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1;
// lParam: const SYSTEMTIME*: selects that day and shows its month; FALSE
// (and nothing changes) for a day that does not exist or a year outside
// 1601..9999. No notification.
constexpr UINT MCM_SETCURSEL = MCM_FIRST + 2;
// lParam: RECT* set to (0, 0, width, height) of the smallest size that
// shows a whole month; TRUE.
constexpr UINT MCM_GETMINREQRECT = MCM_FIRST + 9;

constexpr UINT MCN_FIRST = 0u - 750u;
constexpr UINT MCN_SELCHANGE = MCN_FIRST + 1;
constexpr UINT MCN_SELECT = MCN_FIRST + 4;  // -746

struct NMSELCHANGE {
    NMHDR nmhdr;
    SYSTEMTIME stSelStart;
    SYSTEMTIME stSelEnd;
};
using LPNMSELCHANGE = NMSELCHANGE*;
