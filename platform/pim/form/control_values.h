// The messages and values of the edit control, the combo box and the month
// calendar that the form sends and receives, from the controls' headers.
#pragma once

#include "platform/controls/combo_box.h"
#include "platform/controls/controls.h"
#include "platform/controls/edit_control.h"
#if __has_include("platform/controls/month_calendar.h")
#include "platform/controls/month_calendar.h"
#else
constexpr UINT MCM_GETCURSEL = 0x1001;
constexpr UINT MCM_SETCURSEL = 0x1002;
constexpr UINT MCN_FIRST = static_cast<UINT>(-750);
constexpr UINT MCN_SELECT = MCN_FIRST + 4;
#endif
