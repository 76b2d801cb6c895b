// The messages and values of the edit control, the combo box and the month
// calendar that the form sends and receives, from the controls' headers.
#pragma once

#include "platform/controls/controls.h"
#include "platform/controls/edit_control.h"
#if __has_include("platform/controls/combo_box.h")
#include "platform/controls/combo_box.h"
#else
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr WORD CBN_SELCHANGE = 1;
#endif
#if __has_include("platform/controls/month_calendar.h")
#include "platform/controls/month_calendar.h"
#else
constexpr UINT MCM_GETCURSEL = 0x1001;
constexpr UINT MCM_SETCURSEL = 0x1002;
constexpr UINT MCN_FIRST = static_cast<UINT>(-750);
constexpr UINT MCN_SELECT = MCN_FIRST + 4;
#endif
