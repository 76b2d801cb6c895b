// The program's one top-level window: its class, the tables that route its
// messages and menu commands, its menu bar and the repaint under the wait cursor.
#pragma once

#include "core/main_window_messages.h"
#include "platform/base/types.h"

constexpr int IDC_DAY_NUMBER = 223;  // the year view's day number window
constexpr UINT_PTR kRollOverTimer = 6;
// Closes the screens open over the main window, one a tick, before the main
// window closes itself.
constexpr UINT_PTR kCloseTimer = 7;
LRESULT CloseFrontScreens(HWND window);

// What the main window keeps between its messages, in its extra window
// bytes: made at WM_NCCREATE, deleted at WM_NCDESTROY.
struct MainWindowState {
    // Whether the last pen-down made the render thread give up its picture
    // without asking for another: the back buffer then holds a half-drawn
    // picture, which the next paint would show.
    bool pictureLeftAbandoned = false;
    // The screen that the closing of the main window is closing, and the
    // ticks it has had to close.
    HWND closingScreen = nullptr;
    int closeTicks = 0;
};
MainWindowState& MainWindowStateOf(HWND window);

BOOL RegisterMainWindowClass(HINSTANCE instance);
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void CreateMainMenuBar(HWND window);
void DestroyMainMenuBar();
// Image 0 while the year view is shown, 1 in the month view.
void SetViewButtonImage(int image);
// Wait cursor on, repaint request, wait cursor off.
void RepaintWithWaitCursor();
