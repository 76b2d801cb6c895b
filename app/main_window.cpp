/*
 * Routes each window message through a table to its handler and each menu command through a second
 * one; what neither the table nor a handler deals with goes to DefWindowProcW or is ignored.
 * Painting only copies the back buffer, which the render thread started at WM_CREATE fills. A
 * MainWindowState hangs on the window from WM_NCCREATE to WM_NCDESTROY and carries the progress of
 * a close from one timer tick to the next. Closing is staged: screens in front go first, then the
 * window, and WM_DESTROY stops the render thread before it frees what that thread draws with.
 */
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/main_input.h"
#include "app/render_thread.h"
#include "core/app_state.h"
#include "core/category_props.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "core/wait_cursor.h"
#include "day/daily_view.h"
#include "day/day_list.h"
#include "day/find_screen.h"
#include "edit/new_appointment.h"
#include "options/options_sheet.h"
#include "platform/controls/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "resources/resource_ids.h"

namespace {

// One image for each value that SetViewButtonImage is given, 0 and 1.
constexpr int kViewButtonImages = 2;
constexpr int kStateOffset = 0;  // of the MainWindowState in the extra window bytes
constexpr COLORREF kDayNumberColor = RGB(153, 0, 0);

struct MessageHandler {
    UINT message;
    LRESULT (*handler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

struct CommandHandler {
    WORD command;
    LRESULT (*handler)(HWND window, WORD command, LPARAM control, WORD notifyCode);
};

LRESULT OnCreate(HWND window, UINT, WPARAM, LPARAM) {
    // The date control classes must be registered before a window of theirs can be created.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_DATE_CLASSES};
    InitCommonControlsEx(&controls);
    CreateMainMenuBar(window);
    // The thread sleeps until renderEvent is set, so starting it draws nothing yet.
    StartRenderThread();
    return 0;
}

LRESULT OnPaint(HWND window, UINT, WPARAM, LPARAM) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    // Only what was invalidated, through the paint's context clipped to it.
    const RECT& area = paint.rcPaint;
    BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
           AppState.backBufferDC, area.left, area.top, SRCCOPY);
    EndPaint(window, &paint);
    return 0;
}

// Low memory: an inactive window gives up its menu bar.
LRESULT OnHibernate(HWND window, UINT, WPARAM, LPARAM) {
    // DestroyMainMenuBar leaves AppState.menuBar null, which is what makes OnActivate build the
    // bar again when the window comes back.
    if (GetActiveWindow() != window) DestroyMainMenuBar();
    return 0;
}

LRESULT OnActivate(HWND window, UINT, WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) != WA_INACTIVE && AppState.menuBar == nullptr) CreateMainMenuBar(window);
    return 0;
}

LRESULT OnDestroy(HWND window, UINT, WPARAM, LPARAM) {
    KillTimer(window, kRollOverTimer);
    // The render thread may be painting: stop it before freeing its bitmaps.
    StopRenderThread();
    DeleteSettingsBitmaps();
    DeleteBackBuffer();
    FreeDayRows();
    LocalFree(AppState.categoryProps);
    // Pointer and count are cleared together, so that no later reader walks the freed array.
    AppState.categoryProps = nullptr;
    AppState.categoryCount = 0;
    // The store closes after the render thread has stopped, since its pictures are made from the
    // store's appointments.
    if (StoreConnection.isOpen) CloseStoreConnection();
    // Does nothing after OnClose, which has already destroyed the bar and cleared its handle; it
    // matters when the window is destroyed in another way.
    DestroyMainMenuBar();
    PostQuitMessage(0);
    return 0;
}

LRESULT OnAbout(HWND window, WORD, LPARAM, WORD) {
    ShowAboutBox(window);
    return 0;
}

LRESULT OnExit(HWND window, WORD, LPARAM, WORD) {
    // Goes through OnClose, so that the menu's exit also closes the open screens first.
    SendMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

// The views show whatever the sheet changed, applied or not.
LRESULT OnSettings(HWND window, WORD, LPARAM, WORD) {
    ShowOptionsSheet(window);
    RepaintWithWaitCursor();
    return 0;
}

LRESULT OnNew(HWND window, WORD, LPARAM, WORD) { return NewAppointmentCommand(window); }

LRESULT OnFind(HWND window, WORD, LPARAM, WORD) {
    OpenFindScreen(window);
    return 0;
}

constexpr CommandHandler kMainWindowCommands[] = {
    {IDM_ABOUT, OnAbout}, {IDM_EXIT, OnExit}, {IDM_SETTINGS, OnSettings},
    {IDM_NEW, OnNew},     {IDM_FIND, OnFind}, {IDM_VIEW_SWITCH, OnViewSwitch},
};

// LOWORD of wParam is the command and HIWORD the notify code. Ctrl+F in OnKeyDown sends IDM_FIND
// here as well, so key and menu share one handler.
LRESULT OnCommand(HWND window, UINT, WPARAM wParam, LPARAM lParam) {
    const WORD command = LOWORD(wParam);
    for (const CommandHandler& entry : kMainWindowCommands)
        if (entry.command == command) return entry.handler(window, command, lParam, HIWORD(wParam));
    return 0;
}

constexpr UINT kCloseTickMs = 50;
// At 50 ms a tick, 20 ticks give a screen about one second to close by itself.
constexpr int kCloseTicksPerScreen = 20;  // then the screen is ended as cancelled

// The screen in front of the main window while one is open over it (the
// appointment form, a dialog, a message box), or null.
HWND FrontScreen(HWND window) {
    HWND active = GetActiveWindow();
    return active != nullptr && active != window && IsWindow(active) ? active : nullptr;
}

// A close asked for while screens are open over the main window (the close
// button, a signal) closes them first, as their Cancel does, so that each
// settles what it holds while the store is still open; then the main window.
LRESULT OnClose(HWND window, UINT, WPARAM, LPARAM) {
    if (FrontScreen(window)) {
        // The window stays open for now. CloseFrontScreens runs on each tick and posts WM_CLOSE
        // again once nothing is in front, which brings control back here to finish.
        SetTimer(window, kCloseTimer, kCloseTickMs, nullptr);
        return 0;
    }
    DestroyMainMenuBar();
    DestroyWindow(window);
    return 0;
}

LRESULT OnNotify(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Appointments changed: show them in whichever view is open.
LRESULT OnAppointmentsChanged(HWND, UINT, WPARAM, LPARAM) {
    // The day list keeps rows of its own, and the render thread composes only a white picture in
    // that view, so the rows are refilled instead of a repaint being requested.
    if (AppState.viewMode == DayList)
        RefillDayList();
    else
        RepaintWithWaitCursor();
    RefreshFindScreen();
    return 1;
}

LRESULT OnControlColor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // MainWindowProc returns a handler's result as it is, so messages for other controls must be
    // passed to DefWindowProcW here.
    if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != IDC_DAY_NUMBER)
        return DefWindowProcW(window, message, wParam, lParam);
    SetTextColor(reinterpret_cast<HDC>(wParam), kDayNumberColor);
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

// The first entry that matches ends the search, so each message needs just one line. The stylus,
// key and timer handlers and OnShowDay come from app/main_input.cpp.
constexpr MessageHandler kMainWindowMessages[] = {
    {WM_CREATE, OnCreate},
    {WM_PAINT, OnPaint},
    {WM_HIBERNATE, OnHibernate},
    {WM_ACTIVATE, OnActivate},
    {WM_DESTROY, OnDestroy},
    {WM_COMMAND, OnCommand},
    {WM_CLOSE, OnClose},
    {WM_NOTIFY, OnNotify},
    {WM_TIMER, OnTimer},
    {WM_LBUTTONDOWN, OnPenDown},
    {WM_LBUTTONUP, OnPenUp},
    {WM_MOUSEMOVE, OnPenMove},
    {WM_KEYDOWN, OnKeyDown},
    {WM_KEYUP, OnKeyUp},
    {DB_CEOID_CHANGED, OnAppointmentsChanged},
    {DB_CEOID_RECORD_DELETED, OnAppointmentsChanged},
    {DB_CEOID_CREATED, OnAppointmentsChanged},
    {WM_DBNOTIFICATION, OnAppointmentsChanged},
    {WM_CTLCOLORSTATIC, OnControlColor},
    {PIM_WM_SHOWDAY, OnShowDay},
};

}  // namespace

// Runs on each kCloseTimer tick. The timer is stopped before WM_CLOSE is posted, so the main
// window is asked to close once and not again at every tick.
LRESULT CloseFrontScreens(HWND window) {
    MainWindowState& state = MainWindowStateOf(window);
    HWND front = FrontScreen(window);
    if (!front) {
        KillTimer(window, kCloseTimer);
        state.closingScreen = nullptr;
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    // The count restarts at 0 for each new screen. Tick 0 posts WM_CLOSE, ticks 1 to 19 wait, and
    // from tick 20 on the dialog is ended as cancelled.
    state.closeTicks = front == state.closingScreen ? state.closeTicks + 1 : 0;
    state.closingScreen = front;
    // A screen that does not close on WM_CLOSE is ended as cancelled.
    if (state.closeTicks >= kCloseTicksPerScreen)
        EndDialog(front, IDCANCEL);
    else if (state.closeTicks == 0)
        PostMessageW(front, WM_CLOSE, 0, 0);
    return 0;
}

// Valid only between WM_NCCREATE and WM_NCDESTROY; outside that span the slot holds null and must
// not be dereferenced.
MainWindowState& MainWindowStateOf(HWND window) {
    return *reinterpret_cast<MainWindowState*>(GetWindowLongW(window, kStateOffset));
}

BOOL RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.cbWndExtra = sizeof(LONG_PTR);  // the MainWindowState pointer
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = kMainWindowName;
    // RegisterClassW returns a class atom, and 0 when it fails.
    return RegisterClassW(&windowClass) != 0 ? TRUE : FALSE;
}

// The state is made before the table is searched and deleted after the slot is zeroed. Both
// messages then go on to DefWindowProcW, whose answer to WM_NCCREATE decides whether the window is
// created at all.
LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongW(window, kStateOffset, reinterpret_cast<LONG_PTR>(new MainWindowState));
    if (message == WM_NCDESTROY)
        delete reinterpret_cast<MainWindowState*>(SetWindowLongW(window, kStateOffset, 0));
    for (const MessageHandler& entry : kMainWindowMessages)
        if (entry.message == message) return entry.handler(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

void CreateMainMenuBar(HWND window) {
    SHMENUBARINFO menuBar{};
    menuBar.cbSize = sizeof menuBar;
    menuBar.hwndParent = window;
    menuBar.nToolBarId = IDR_MAIN_MENU_BAR;
    menuBar.hInstRes = AppState.instance;
    menuBar.nBmpId = IDB_VIEW_BUTTONS;
    menuBar.cBmpImages = kViewButtonImages;
    // With the handle null, SetViewButtonImage does nothing and the next activation tries to
    // create the bar again.
    if (!SHCreateMenuBar(&menuBar)) {
        AppState.menuBar = nullptr;
        return;
    }
    AppState.menuBar = menuBar.hwndMB;
    TBBUTTON buttons[2];
    buttons[0] = {0, IDM_MENU_SEPARATOR, TBSTATE_ENABLED, TBSTYLE_SEP, 0, -1};
    buttons[1] = {1, IDM_VIEW_SWITCH, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, -1};
    // The separator comes first and sets the view button apart; the 2 must match the size of the
    // array.
    SendMessageW(AppState.menuBar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
}

void DestroyMainMenuBar() {
    if (AppState.menuBar != nullptr) DestroyWindow(AppState.menuBar);
    AppState.menuBar = nullptr;
}

void SetViewButtonImage(int image) {
    // The view can change while there is no bar, for instance after a failed creation.
    if (AppState.menuBar == nullptr) return;
    TBBUTTONINFO info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE;
    info.iImage = image;
    SendMessageW(AppState.menuBar, TB_SETBUTTONINFO, IDM_VIEW_SWITCH,
                 reinterpret_cast<LPARAM>(&info));
}

void RepaintWithWaitCursor() {
    ShowWaitCursor(true);
    RequestRepaint();
    ShowWaitCursor(false);
}
