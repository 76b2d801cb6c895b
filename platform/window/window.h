// The device's window manager: window classes and windows, per-thread
// message queues, painting, input, focus and activation, timers, cursors,
// dialogs from templates, and the threads and events the program runs on.
// Names, values and behaviour are the platform's; where a pointer-sized
// value must travel, the call takes pointer-sized values (the device is
// 64-bit where the platform's LONG once held a pointer).
#pragma once

#include "platform/base/kernel_object.h"  // CloseHandle
#include "platform/base/keys.h"
#include "platform/base/types.h"

// ---------------------------------------------------------------------------
// Procedures

using WNDPROC = LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
// Answers TRUE when it handled the message, FALSE to get default handling;
// for WM_CTLCOLOR* the answer is the brush (pointer-sized, hence INT_PTR).
using DLGPROC = INT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void(CALLBACK*)(HWND, UINT, UINT_PTR, DWORD);
using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID);

// ---------------------------------------------------------------------------
// Messages

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;     // lParam: CREATESTRUCTW*; -1 fails the creation
constexpr UINT WM_DESTROY = 0x0002;    // parent first, then its children
constexpr UINT WM_MOVE = 0x0003;       // lParam: new client origin in the parent
constexpr UINT WM_SIZE = 0x0005;       // lParam: new client width, height
constexpr UINT WM_ACTIVATE = 0x0006;   // LOWORD(wParam): WA_*; lParam: the other window
constexpr UINT WM_SETFOCUS = 0x0007;   // wParam: the window that lost the focus
constexpr UINT WM_KILLFOCUS = 0x0008;  // wParam: the window that gains the focus
constexpr UINT WM_ENABLE = 0x000A;     // wParam: TRUE when enabled
constexpr UINT WM_SETREDRAW = 0x000B;  // for controls that support it
constexpr UINT WM_SETTEXT = 0x000C;    // lParam: LPCWSTR
constexpr UINT WM_GETTEXT = 0x000D;    // wParam: buffer size in characters; lParam: buffer
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;       // default: DestroyWindow
constexpr UINT WM_QUIT = 0x0012;        // wParam: exit code; ends GetMessageW
constexpr UINT WM_ERASEBKGND = 0x0014;  // wParam: HDC; default fills with the class brush
constexpr UINT WM_SHOWWINDOW = 0x0018;  // wParam: TRUE when shown
// wParam: what changed (SPI_*); lParam: 0.
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT WM_SETFONT = 0x0030;  // wParam: HFONT; LOWORD(lParam): redraw
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NOTIFY = 0x004E;     // wParam: control id; lParam: NMHDR*
constexpr UINT WM_NCCREATE = 0x0081;   // lParam: CREATESTRUCTW*; FALSE fails the creation
constexpr UINT WM_NCDESTROY = 0x0082;  // last message a window gets
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYDOWN = 0x0100;  // wParam: virtual key; lParam: repeat count and flags
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;        // wParam: UTF-16 unit
constexpr UINT WM_INITDIALOG = 0x0110;  // wParam: focus control; lParam: creation parameter
constexpr UINT WM_COMMAND = 0x0111;     // wParam: MAKEWPARAM(id, code); lParam: control
constexpr UINT WM_TIMER = 0x0113;       // wParam: timer id; lParam: TIMERPROC or 0
constexpr UINT WM_HSCROLL = 0x0114;     // LOWORD(wParam): the action; lParam: the control
// Asked of the parent by a control about to paint: wParam the control's HDC,
// lParam the control; the answer is the background brush (0: defaults).
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEMOVE = 0x0200;  // wParam: MK_*; lParam: MAKELPARAM(x, y), client
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;   // classes with CS_DBLCLKS only
constexpr UINT WM_CAPTURECHANGED = 0x0215;  // lParam: the window gaining the capture
// To an edit box: the selection to the clipboard (WM_COPY), and away
// (WM_CUT); the clipboard's text over the selection (WM_PASTE); the
// selection erased (WM_CLEAR).
constexpr UINT WM_CUT = 0x0300;
constexpr UINT WM_COPY = 0x0301;
constexpr UINT WM_PASTE = 0x0302;
constexpr UINT WM_CLEAR = 0x0303;
constexpr UINT WM_HIBERNATE = 0x03FF;  // the system is low on memory
constexpr UINT WM_USER = 0x0400;

// WM_ACTIVATE states.
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// Button state in the stylus messages' wParam.
constexpr WPARAM MK_LBUTTON = 0x0001;

// WM_KEYDOWN/WM_KEYUP lParam flags above the repeat count.
constexpr LPARAM KF_PREVIOUS_DOWN = 1 << 30;  // the key was down before this message
constexpr LPARAM KF_TRANSITION_UP = static_cast<LPARAM>(1u << 31);  // key up

// ---------------------------------------------------------------------------
// Window classes

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;  // a second tap within 500 ms gives WM_LBUTTONDBLCLK

struct WNDCLASSW {
    UINT style;             // CS_*
    WNDPROC lpfnWndProc;    // the class's window procedure
    int cbClsExtra;         // not used by the device
    int cbWndExtra;         // bytes of GetWindowLongW(offset >= 0) storage per window
    HINSTANCE hInstance;    // the registering module
    HICON hIcon;            // not shown by the device
    HCURSOR hCursor;        // not shown by the device
    HBRUSH hbrBackground;   // erases the background on WM_ERASEBKGND; null: no erasing
    LPCWSTR lpszMenuName;   // not used by the device
    LPCWSTR lpszClassName;  // compared without regard to case
};
using LPWNDCLASSW = WNDCLASSW*;

// Returns the class atom, 0 when the class exists (ERROR_CLASS_ALREADY_EXISTS)
// or the class is malformed.
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// Fails while windows of the class exist.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Copies a registered class; FALSE when unknown.
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, LPWNDCLASSW windowClass);

// ---------------------------------------------------------------------------
// Windows

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_TABSTOP = 0x00010000;  // dialogs give the first one the focus
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_BORDER = 0x00800000;        // a 1-pixel black frame outside the client area
constexpr DWORD WS_CAPTION = 0x00C00000;       // a title bar above the client area (with a border)
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;  // the device always clips children
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;  // ... and siblings
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CHILD = 0x40000000;  // inside the parent's client area
constexpr DWORD WS_POPUP = 0x80000000;  // top-level; a "parent" given at creation is its owner

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;  // stays above the other top-level windows
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;  // a tap does not activate it (shell bars)

// x or width of a top-level window: the device's default place and size,
// the screen below the navigation bar, (0, 26)-(240, 320).
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

struct CREATESTRUCTW {
    LPVOID lpCreateParams;  // CreateWindowExW's last argument
    HINSTANCE hInstance;
    HMENU hMenu;      // for a child: its control identifier
    HWND hwndParent;  // parent, or owner of a popup
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;  // as given: may be MAKEINTRESOURCE(id) for picture controls
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTW = CREATESTRUCTW*;

// Creates a window: WM_NCCREATE, WM_CREATE (with CREATESTRUCTW), then shows
// it when WS_VISIBLE. `menu` is the window's id (GetDlgCtrlID), for a popup
// as for a child. Positions of a child are in the parent's client
// coordinates, of others on the screen.
// Null on failure (unknown class: ERROR_CLASS_DOES_NOT_EXIST).
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID parameter);
inline HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                          LPVOID parameter) {
    return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu,
                           instance, parameter);
}
// Destroys the window, its children and the windows it owns: WM_DESTROY to
// the window, then to its children, then WM_NCDESTROY; the focus, capture
// and activation move away.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;
// Returns whether it was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);  // the window and all its parents are visible
// Returns whether it was disabled before. A disabled window gets no stylus
// or key input; neither do its children.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
// `insertAfter`: HWND_TOP, HWND_BOTTOM, HWND_TOPMOST, HWND_NOTOPMOST or the
// sibling to go below.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND window);

BOOL GetWindowRect(HWND window, LPRECT rect);  // screen coordinates, frame included
BOOL GetClientRect(HWND window, LPRECT rect);  // (0, 0, client width, client height)
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
// Maps `count` points from one window's client coordinates to another's
// (null: the screen).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;  // the next window below, among siblings
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;  // the topmost child (the first created)
HWND GetWindow(HWND window, UINT relation);
// A child's parent, a popup's owner, else null.
HWND GetParent(HWND window);
// The first top-level window whose class and title match (null: any); also
// finds a top-level window of another running instance of the device for
// the same user, as a handle only IsWindow and SetForegroundWindow accept.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

int GetWindowTextW(HWND window, LPWSTR buffer, int size);  // characters copied
int GetClassNameW(HWND window, LPWSTR buffer, int size);   // characters copied
int GetWindowTextLengthW(HWND window);
BOOL SetWindowTextW(HWND window, LPCWSTR text);  // through WM_SETTEXT

constexpr int GWL_WNDPROC = -4;
constexpr int GWL_HINSTANCE = -6;
constexpr int GWL_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWL_USERDATA = -21;
// Dialog windows' extra bytes (dialogs are windows of the class "Dialog").
constexpr int DWL_MSGRESULT = 0;  // the dialog procedure's answer to the message
constexpr int DWL_DLGPROC = static_cast<int>(sizeof(LONG_PTR));
constexpr int DWL_USER = static_cast<int>(2 * sizeof(LONG_PTR));
constexpr int DLGWINDOWEXTRA = static_cast<int>(3 * sizeof(LONG_PTR));
// Offsets >= 0 address the class's cbWndExtra bytes (a pointer-sized value
// each); the result is the previous value, 0 with ERROR_INVALID_PARAMETER
// for an offset out of range. GWL_WNDPROC replaces the window procedure:
// call the previous one with CallWindowProcW.
LONG_PTR SetWindowLongW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongW(HWND window, int index);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Gives the window the shape of the region, in window coordinates: painting
// and stylus input outside it do not reach the window. The window owns the
// region afterwards (do not delete it); null removes the shape.
int SetWindowRgn(HWND window, HRGN region, BOOL redraw);

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);  // the owning thread's id

// ---------------------------------------------------------------------------
// Painting

struct PAINTSTRUCT {
    HDC hdc;          // clipped to the update region
    BOOL fErase;      // TRUE when WM_ERASEBKGND did not erase
    RECT rcPaint;     // bounds of the update region, client coordinates
    BOOL fRestore;    // reserved
    BOOL fIncUpdate;  // reserved
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

// Adds the rectangle (null: the whole client area) to the update region,
// to be erased first when `erase`. WM_PAINT follows when the window's thread
// has nothing else to do. Safe from any thread.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
// Sends WM_PAINT at once when the update region is not empty.
BOOL UpdateWindow(HWND window);
// Erases (WM_ERASEBKGND) if asked, validates, and gives a DC clipped to the
// update region.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
// A DC of the window's client area clipped to what is visible; null: the
// whole screen. Release it with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);

// ---------------------------------------------------------------------------
// Messages and queues

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // GetTickCount when posted
    POINT pt;    // the stylus position on the screen when posted
};
using LPMSG = MSG*;

// Waits for a message of this thread (for `window` and its children, or any
// when null), handling sent messages meanwhile; FALSE for WM_QUIT, -1 for a
// bad window. Order: sent, posted, input, then WM_PAINT, then WM_TIMER.
BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove);
// WM_KEYDOWN of a key that types a character posts WM_CHAR after it.
BOOL TranslateMessage(const MSG* message);
// Calls the window procedure (or the timer's procedure for WM_TIMER).
LRESULT DispatchMessageW(const MSG* message);
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window procedure on the window's thread and returns its answer;
// from another thread, waits, handling messages sent to its own windows.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Blocks until the thread has a message.
BOOL WaitMessage();

// Wake mask bits of MsgWaitForMultipleObjectsEx.
constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSEMOVE = 0x0002;
constexpr DWORD QS_MOUSEBUTTON = 0x0004;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_ALLINPUT = 0x007F;
constexpr DWORD MWMO_WAITALL = 0x0001;
constexpr DWORD MWMO_ALERTABLE = 0x0002;
constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

// ---------------------------------------------------------------------------
// Input, focus, activation

// The window that gets the stylus messages wherever the stylus is.
HWND SetCapture(HWND window);  // returns the previous capture window
BOOL ReleaseCapture();
HWND GetCapture();
// The window that gets key messages; returns the previous one.
HWND SetFocus(HWND window);
HWND GetFocus();
// The active top-level window of this device (WM_ACTIVATE to both sides).
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
// Activates the window; a window of another instance (from FindWindowW,
// possibly with the lowest bit set to bring its owned windows too) is
// raised in that instance.
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
// High bit 0x8000 while the key (VK_LBUTTON: the stylus) is down.
SHORT GetAsyncKeyState(int key);

// ---------------------------------------------------------------------------
// Timers

// Timer `id` of the window (0 for a window-less timer: a new id is
// returned): WM_TIMER every `elapse` ms when the thread's queue is
// otherwise empty, at most one pending per timer. With a procedure,
// DispatchMessageW calls it instead of the window procedure. Setting an
// existing timer again restarts it.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);
DWORD GetTickCount();  // monotonic milliseconds
void Sleep(DWORD milliseconds);

// ---------------------------------------------------------------------------
// Cursors and sound

inline LPCWSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCWSTR IDC_WAIT = MAKEINTRESOURCE(32514);
// The system's cursors (instance null): IDC_ARROW, IDC_WAIT.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Returns the previous cursor. While the wait cursor is current and the
// cursor shown, the presenter shows its busy cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Adds or removes one from the display count (shown when >= 0); returns it.
int ShowCursor(BOOL show);
BOOL MessageBeep(UINT type);

// ---------------------------------------------------------------------------
// Dialogs

constexpr DWORD DS_ABSALIGN = 0x0001;  // position on the screen, not in the owner
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;  // a child dialog (property sheet page)
constexpr DWORD DS_CENTER = 0x0800;   // centred on the screen below the navigation bar

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// One control of a dialog template. Positions and sizes in dialog units.
struct DialogItemTemplate {
    LPCWSTR className;  // a registered class: u"BUTTON", u"STATIC", u"SysListView32", ...
    LPCWSTR text;       // window text, or MAKEINTRESOURCE(id) of a picture (SS_BITMAP, BS_BITMAP)
    WORD id;            // control identifier
    DWORD style;        // WS_CHILD is added
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
};

// A dialog: registered with device::RegisterResource(ResourceType::Dialog,
// id, &template) or handed to the *Indirect* calls. Positions and sizes in
// dialog units (1 unit = 1.5 pixels across, 1.625 pixels down); the size is
// that of the client area; the position is relative to the owner's client
// area unless DS_ABSALIGN; DS_CENTER centres it.
struct DialogTemplate {
    DWORD style;  // WS_POPUP, WS_VISIBLE, WS_BORDER, WS_CAPTION, DS_*
    DWORD exStyle;
    short x;
    short y;
    short cx;
    short cy;
    LPCWSTR title;  // null: none
    const DialogItemTemplate* items;
    int itemCount;
};

// Modal dialog: creates it (WM_INITDIALOG gets `parameter`; TRUE gives the
// first WS_TABSTOP control the focus), disables the owner, runs a message
// loop until EndDialog and returns its result; -1 when it cannot be created
// (bad template, unknown control class).
int DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
                            DLGPROC procedure, LPARAM parameter);
// The template registered under `name` (MAKEINTRESOURCE(id)).
int DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure,
                    LPARAM parameter);
// Modeless dialog (or a child dialog with DS_CONTROL and WS_CHILD).
HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND parent,
                                DLGPROC procedure, LPARAM parameter);
// Ends a modal dialog's loop with the result; the dialog is destroyed when
// the loop ends. A modeless dialog is only hidden.
BOOL EndDialog(HWND dialog, int result);
// Dialog units to pixels, rounded as MulDiv does.
BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The default procedure of dialog windows (class "Dialog"): calls the
// dialog procedure and answers DWL_MSGRESULT, or default handling when
// it returns FALSE.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

HWND GetDlgItem(HWND dialog, int id);
// The control's identifier; the device keeps a popup's `menu` argument of
// CreateWindowExW as its identifier too (0 when none was given).
int GetDlgCtrlID(HWND control);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size);

struct NMHDR {
    HWND hwndFrom;    // the control
    UINT_PTR idFrom;  // its identifier
    UINT code;        // the notification
};
using LPNMHDR = NMHDR*;

// ---------------------------------------------------------------------------
// Threads and synchronisation (handles close with CloseHandle)

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// The thread runs `start(parameter)`; its handle becomes signalled when it
// returns. The thread lives on after CloseHandle.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, DWORD stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
DWORD GetCurrentThreadId();
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
constexpr DWORD STILL_ACTIVE = 0x103;

// Events: manual-reset ones stay set until reset; auto-reset ones release
// one waiter and reset. The name is ignored.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                    LPCWSTR name);
constexpr DWORD EVENT_PULSE = 1;  // release the waiters (one for auto-reset), leave reset
constexpr DWORD EVENT_RESET = 2;
constexpr DWORD EVENT_SET = 3;
BOOL EventModify(HANDLE event, DWORD function);
inline BOOL SetEvent(HANDLE event) { return EventModify(event, EVENT_SET); }
inline BOOL ResetEvent(HANDLE event) { return EventModify(event, EVENT_RESET); }
inline BOOL PulseEvent(HANDLE event) { return EventModify(event, EVENT_PULSE); }

constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// Events and threads; WAIT_FAILED with ERROR_INVALID_HANDLE for others.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
// Waits for one of the handles (WAIT_OBJECT_0 + its index) or a message
// of this thread that the mask covers (WAIT_OBJECT_0 + count).
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wakeMask, DWORD flags);

// A recursive lock: the owning thread may enter it again.
struct CRITICAL_SECTION {
    alignas(std::max_align_t) unsigned char storage[64];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

// ---------------------------------------------------------------------------
// The program's entry point, which the program defines. The device's own
// main() starts the display, runs it on the main thread and exits with its
// result.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
