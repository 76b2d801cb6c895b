// The device's shell: the navigation bar at the top of the screen (the
// active window's title, the clock, the "ok" of full-screen dialogs), the
// menu bar at the bottom, popup menus, message boxes, full-screen dialogs and
// the input panel's state.
#pragma once

#include "platform/base/types.h"
#include "platform/shell/property_sheet.h"
#include "platform/window/window.h"

// ---------------------------------------------------------------------------
// Menus

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;    // shown grey; cannot be chosen
constexpr UINT MF_DISABLED = 0x0002;  // cannot be chosen
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;  // shown with a check mark
constexpr UINT MF_POPUP = 0x0010;    // opens a submenu
constexpr UINT MF_SEPARATOR = 0x0800;

// One item of a menu template: text with its command, a separator
// (MF_SEPARATOR), or a submenu (MF_POPUP with `popup`). MF_GRAYED in the
// flags greys the item from the start, MF_CHECKED checks it.
struct MenuTemplate;
struct MenuItemTemplate {
    UINT flags;
    UINT id;                    // the command; 0 for separators and submenus
    LPCWSTR text;               // null for separators
    const MenuTemplate* popup;  // MF_POPUP only
};

// A menu: registered with device::RegisterResource(ResourceType::Menu, id,
// &template) and loaded with LoadMenuW, or a drop-down of a menu bar.
struct MenuTemplate {
    const MenuItemTemplate* items;
    int count;
};

// A new menu built from the template registered under `name`
// (MAKEINTRESOURCE(id)); null when there is none.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
// The submenu at `position`, null when that item opens none. It belongs to
// its menu and goes with it.
HMENU GetSubMenu(HMENU menu, int position);
// Greys (MF_GRAYED), disables or enables (MF_ENABLED) the item given by its
// command (MF_BYCOMMAND, searching the submenus too) or its position
// (MF_BYPOSITION). Answers the item's previous MF_GRAYED and MF_DISABLED
// flags, or -1 (0xFFFFFFFF) when there is no such item.
DWORD EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Checks (MF_CHECKED) or unchecks (MF_UNCHECKED) the item given as for
// EnableMenuItem. Answers its previous MF_CHECKED flag, or -1 (0xFFFFFFFF)
// when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Destroys the menu and its submenus; FALSE for an unknown menu.
BOOL DestroyMenu(HMENU menu);

// Reading a menu, by position: how many items it holds (-1 for an unknown
// menu); an item's flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP,
// MF_SEPARATOR; -1 when there is no such item); its text, copied into
// `text` (at most size - 1 characters and a null), answering the characters
// copied, or with `text` null its length. Safe from any thread: a menu destroyed meanwhile reads as
// unknown.
int GetMenuItemCount(HMENU menu);
UINT GetMenuState(HMENU menu, UINT position, UINT flags);
int GetMenuStringW(HMENU menu, UINT position, LPWSTR text, int size, UINT flags);

// Asked of an open popup menu's window (class "PopupMenu"): answers the
// HMENU it shows.
constexpr UINT MN_GETHMENU = 0x01E1;

constexpr UINT TPM_LEFTALIGN = 0x0000;  // x is the menu's left edge
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;  // y is the menu's top edge
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;   // no WM_COMMAND for the choice
constexpr UINT TPM_RETURNCMD = 0x0100;  // the choice is the answer (0: none)

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;  // not used by the device
};
using LPTPMPARAMS = TPMPARAMS*;

// Shows the menu at the screen point, moved or flipped to stay on the
// screen, and waits until an item is chosen with the stylus (down and up on
// an enabled item; a pen already down when the menu opens chooses nothing),
// a tap lands outside the menu (the whole tap stays with the menu), or
// Escape is pressed; the arrow keys and Return choose too, and no key reaches
// another window meanwhile. Submenu items show but do not open. The choice is
// posted to `owner` as WM_COMMAND MAKEWPARAM(command, 0), unless
// TPM_NONOTIFY. With TPM_RETURNCMD the answer is the command (0 when
// cancelled), otherwise TRUE when the menu was shown; FALSE for an unknown
// or empty menu.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS parameters);

// ---------------------------------------------------------------------------
// Menu bar

// One button of a menu bar template: a text button, or a drop-down (a
// text button with `menu`, which opens above it), or an image button
// (`text` null, `image` the index in the bar's bitmap).
struct MenuBarButton {
    UINT command;  // sent as WM_COMMAND to the bar's parent; addresses it in TB_* messages
    LPCWSTR text;
    int image;  // -1: none
    const MenuTemplate* menu;
};

// A menu bar: registered with device::RegisterResource(ResourceType::MenuBar,
// id, &template).
struct MenuBarTemplate {
    const MenuBarButton* buttons;
    int count;
};

struct SHMENUBARINFO {
    DWORD cbSize;        // sizeof(SHMENUBARINFO)
    HWND hwndParent;     // the window the bar belongs to; it gets the commands
    DWORD dwFlags;       // none is used by the device
    UINT nToolBarId;     // the menu bar template
    HINSTANCE hInstRes;  // the module of the template and the bitmap
    int nBmpId;          // the bitmap of the image buttons (0: none)
    int cBmpImages;      // how many images it holds, side by side, each as wide as the next
    HWND hwndMB;         // out: the bar
    COLORREF clrBk;      // not used by the device
};
using PSHMENUBARINFO = SHMENUBARINFO*;

// Creates the menu bar at the bottom of the screen (y 294 to 320), a window
// owned by hwndParent and destroyed with it (or with DestroyWindow). A
// tapped button or chosen menu item is posted to the parent as WM_COMMAND
// MAKEWPARAM(command, 0); while the parent is disabled (a modal dialog is
// over it) the bar takes no taps. FALSE when the parent is not a window or
// the template does not exist.
BOOL SHCreateMenuBar(SHMENUBARINFO* info);

constexpr BYTE TBSTATE_ENABLED = 0x04;  // without it the button cannot be tapped
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_INDETERMINATE = 0x10;  // greyed: shown grey, cannot be tapped
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;  // a gap; iBitmap is its width in pixels (0: 6)

struct TBBUTTON {
    int iBitmap;  // the image's index in the bar's bitmap
    int idCommand;
    BYTE fsState;  // TBSTATE_*
    BYTE fsStyle;  // TBSTYLE_*
    DWORD_PTR dwData;
    INT_PTR iString;  // -1: no text
};
using LPTBBUTTON = TBBUTTON*;

constexpr DWORD TBIF_IMAGE = 0x0001;
constexpr DWORD TBIF_STATE = 0x0004;

struct TBBUTTONINFO {
    UINT cbSize;   // sizeof(TBBUTTONINFO)
    DWORD dwMask;  // which of the fields below apply: TBIF_*
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR lParam;
    LPWSTR pszText;
    int cchText;
};
using LPTBBUTTONINFO = TBBUTTONINFO*;

// wParam: the count; lParam: TBBUTTON array. Appends the buttons; TRUE.
constexpr UINT TB_ADDBUTTONS = 0x0444;
// wParam: the command of the button; lParam: TBBUTTONINFO* (TBIF_IMAGE,
// TBIF_STATE). TRUE when the button exists.
constexpr UINT TB_SETBUTTONINFO = 0x0440;
// Answers how many buttons the bar holds (separators included).
constexpr UINT TB_BUTTONCOUNT = 0x0418;
// wParam: the button's index; lParam: TBBUTTON* that receives its command,
// state and style (iString -1). TRUE when the button exists.
constexpr UINT TB_GETBUTTON = 0x0417;
// wParam: the command of the button; lParam: a buffer for its text and a
// null, or null to ask the length. Answers the text's length, -1 when there
// is no such button.
constexpr UINT TB_GETBUTTONTEXTW = 0x044B;

// ---------------------------------------------------------------------------
// Message boxes

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// A modal box centred on the screen: the title in a band, the text wrapped
// below it, an OK button (MB_YESNO: Yes and No). Answers IDOK when OK is
// tapped or Return pressed (IDYES and IDNO for Yes and No; Return is Yes,
// closing is No); 0 when the box cannot be shown. MB_ICONERROR is accepted
// and not drawn.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR title, UINT type);

// ---------------------------------------------------------------------------
// Full-screen dialogs

constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_DONEBUTTON = 0x0001;  // an "ok" in the navigation bar sends IDOK
constexpr DWORD SHIDIF_SIZEDLG = 0x0002;     // the screen between the bars, above the input panel
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;  // the screen between the bars

struct SHINITDLGINFO {
    DWORD dwMask;  // SHIDIM_FLAGS
    HWND hDlg;
    DWORD dwFlags;  // SHIDIF_*
};
using PSHINITDLGINFO = SHINITDLGINFO*;

// Sizes the dialog to the screen between the navigation bar and the menu
// bar (0, 26)-(240, 294) and gives it the navigation bar's "ok", which posts
// WM_COMMAND IDOK to it. FALSE when hDlg is not a window.
BOOL SHInitDialog(PSHINITDLGINFO info);

// ---------------------------------------------------------------------------
// Input panel

constexpr DWORD SIPF_OFF = 0x00000000;
constexpr DWORD SIPF_ON = 0x00000001;
constexpr DWORD SIPF_DOCKED = 0x00000002;

// Raises (SIPF_ON) or lowers (SIPF_OFF) the software input panel: an
// on-screen keyboard above the menu bar, (0, 214)-(240, 294), whose keys
// reach the window with the focus as WM_KEYDOWN, WM_CHAR and WM_KEYUP, just
// as the computer's keyboard does (which works all along). The input-panel
// button at the right end of every menu bar raises and lowers it too.
// When the panel goes up or down, every top-level window is posted
// WM_SETTINGCHANGE with SPI_SETSIPINFO, to make room with SipGetInfo. FALSE
// (ERROR_INVALID_PARAMETER) for other flags.
BOOL SipShowIM(DWORD flags);
constexpr WPARAM SPI_SETSIPINFO = 224;

struct SIPINFO {
    DWORD cbSize;           // sizeof(SIPINFO)
    DWORD fdwFlags;         // out: SIPF_DOCKED, and SIPF_ON while the panel is up
    RECT rcVisibleDesktop;  // out: the screen between the bars that the panel leaves free
    RECT rcSipRect;         // out: the panel's place
    DWORD dwImDataSize;     // out: 0, the device's keyboard has no data
    void* pvImData;
};
using PSIPINFO = SIPINFO*;

// Fills in the panel's state; FALSE (ERROR_INVALID_PARAMETER) for a null or
// undersized structure.
BOOL SipGetInfo(SIPINFO* info);

namespace device {

// Whether the input panel is up.
bool InputPanelShown();

}  // namespace device
