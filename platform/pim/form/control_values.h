// The messages and values of the edit control, the combo box and the month
// calendar that the form sends and receives, from the controls' headers.
#pragma once

#include "platform/controls/controls.h"

#if __has_include("platform/controls/edit_control.h")
#include "platform/controls/edit_control.h"
#else
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
#endif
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
