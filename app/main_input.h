// The main window's stylus, key and timer handlers and the view switch.
#pragma once

#include "platform/base/types.h"

LRESULT OnTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnPenDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnPenUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnPenMove(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyDown(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnKeyUp(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT OnViewSwitch(HWND window, WORD command, LPARAM control, WORD notifyCode);
