// The main window's stylus, key and timer handlers and the view switch: the
// month strip, the year arrows and the jump to today, taps on days with the
// zoom into the daily view and the long press that previews a day, the year
// view's day number under the stylus, and the day roll-over.
#pragma once

#include "platform/base/types.h"

constexpr UINT_PTR kZoomTimer = 1;
constexpr UINT_PTR kLongPressTimer = 3;
constexpr UINT kZoomPeriodMs = 1;
constexpr UINT kLongPressPeriodMs = 200;
constexpr int kZoomStepPercent = 20;  // six frames: 0, 20, ..., 100

LRESULT OnTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnPenDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnPenUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnPenMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnViewSwitch(HWND window, WORD command, LPARAM control, WORD notifyCode);
// A calendar file was imported: the month view moves to the month of its
// first appointment (wParam: that day as a DATE's whole part), the year
// view to its year; an open daily view stays where it is.
LRESULT OnShowDay(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The zoom rectangle of one frame: from the start rectangle (left, top,
// width, height) at 0 percent to (4, 9, 237, 264) at 100.
RECT ZoomFrame(LONG left, LONG top, LONG width, LONG height, int percent);
