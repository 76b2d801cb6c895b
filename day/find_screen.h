// The Find screen: a full-screen dialog over the main window with an edit
// box at the top and below it the appointments in which every word typed
// occurs, under a heading per day ("Earlier" before the past ones); with
// nothing typed, the agenda of the days ahead. The rows follow the typing
// and the calendar's changes; a tap on a row (or Return on it) opens its
// day in the daily view with the row selected, and closing that comes
// back here. What was typed stays for the next opening in the same run.
// The appointments of hidden calendars are left out.
#pragma once

#include <cstddef>

#include "platform/base/types.h"
#include "platform/window/window.h"

// Shows the screen modally over `parent`.
void OpenFindScreen(HWND parent);
INT_PTR CALLBACK FindScreenProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the open screen's list again (the calendar changed); nothing when
// it is not open.
void RefreshFindScreen();

// The rows the list shows at first, the nearest ones, where the user looks;
// as many more each time it is scrolled to its last row.
constexpr std::size_t kFoundRowsAtOnce = 200;
