// The program's one top-level window: its class, the tables that route its
// messages and menu commands, its menu bar and the wait cursor.
#pragma once

#include "platform/base/types.h"

constexpr const WCHAR* kMainWindowName = u"Pellucan";  // class and title
constexpr UINT WM_REFRESH_APPOINTMENTS = 0x406;        // DB_CEOID_CHANGED: appointments changed
constexpr UINT DB_CEOID_CREATED = 0x401;
constexpr UINT DB_CEOID_RECORD_DELETED = 0x403;
constexpr UINT DB_CEOID_CHANGED = 0x406;
constexpr UINT WM_DBNOTIFICATION = 0x3FD;

constexpr int IDC_DAY_NUMBER = 223;  // the year view's day number window
constexpr UINT_PTR kRollOverTimer = 6;
// Closes the screens open over the main window, one a tick, before the main
// window closes itself.
constexpr UINT_PTR kCloseTimer = 7;
LRESULT CloseFrontScreens(HWND window);

BOOL RegisterMainWindowClass(HINSTANCE instance);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void CreateMainMenuBar(HWND window);
void DestroyMainMenuBar();
// Image 0 while the year view is shown, 1 in the month view.
void SetViewButtonImage(int image);
// 1: the wait cursor; any other value: the cursor it replaced.
void ShowWaitCursor(int on);
// Wait cursor on, repaint request, wait cursor off.
void RepaintWithWaitCursor();
