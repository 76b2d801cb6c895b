// The go-to-date dialog: a month calendar and nothing else, opened by the
// daily view on its day. A tap on a day closes it and hands that day back;
// stepping through the months does not. There is no cancel: picking the
// day it opened with means no change.
#pragma once

#include "core/dates.h"
#include "platform/base/types.h"
#include "platform/window/window.h"

// Shows the dialog modally over `owner` with `day` selected (0: today) and
// answers the CompactDate of the day picked; -1 when it cannot be shown.
int GoToDateDialog(HWND owner, CompactDate day);
INT_PTR CALLBACK GoToDateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Where the dialog goes for a calendar of this minimum width: centred
// across the screen, 50 pixels from its top.
POINT PlaceGoToDate(int calendarWidth);
