// COMBOBOX: a drop-down list (CBS_DROPDOWNLIST). The box shows the selected
// entry; a tap opens the list below the box (above it when the screen has
// no room below), as high as the height the box was created with, with a
// scroll bar when the entries do not fit. Tapping an entry chooses it; a
// tap outside the list, or on the box again, closes it without a choice
// (that tap reaches nothing else). Up and Down change the selection of the
// closed box; in the open list they move the highlight, Return chooses and
// Escape closes. A typed character goes to the next entry starting with it.
// WM_GETTEXT and WM_GETTEXTLENGTH answer the selected entry.
//
// A CBS_DROPDOWN box shows its text in an edit field of its own (child id
// kComboEditId) that takes typing; the arrow opens the list, and a chosen
// or selected entry becomes the field's text. WM_GETTEXT and WM_SETTEXT
// are the field's, and the selection is the entry equal to the typed text
// (ignoring case), or none.
//
// The parent gets WM_COMMAND MAKEWPARAM(id, CBN_*) with the box as lParam:
// CBN_DROPDOWN when the list opens, CBN_CLOSEUP when it closes, then
// CBN_SELCHANGE when the user changed the selection (never for CB_SETCURSEL);
// CBN_EDITCHANGE after the user changed the field's text, CBN_SETFOCUS and
// CBN_KILLFOCUS when the field gains and loses the focus.
#pragma once

#include "platform/base/types.h"
#include "platform/window/window.h"

constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr int kComboEditId = 1001;

constexpr LRESULT CB_ERR = -1;

// lParam: the text (copied). Appends it; answers its index.
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;  // wParam: index; answers the count left
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;  // CB_ERR when nothing is selected
// wParam: index; lParam: a buffer of CB_GETLBTEXTLEN + 1 units. Answers the
// length copied, CB_ERR for an index out of range.
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;  // wParam: index
// wParam: index (-1: the end); lParam: the text. Answers its index.
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
// wParam: index, -1 for none. Answers the index, CB_ERR (and no selection)
// for -1 or an index out of range.
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;  // wParam: TRUE opens the list, FALSE closes it
constexpr UINT CB_GETITEMDATA = 0x0150;   // wParam: index; CB_ERR out of range
constexpr UINT CB_SETITEMDATA = 0x0151;   // wParam: index; lParam: the value
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
// wParam: the index after which to start (-1: from the first), wrapping
// around; lParam: the text. The first entry equal to the text, ignoring
// letter case; CB_ERR when none is.
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

// Where a box shows its text (rcItem, client coordinates: what the closed
// box can show of its entry) and its arrow; its typing field (the box itself
// for a drop-down list) and its open list. FALSE for what is no combo box or
// a cbSize other than the structure's.
struct COMBOBOXINFO {
    DWORD cbSize;
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem;
    HWND hwndList;
};
BOOL GetComboBoxInfo(HWND box, COMBOBOXINFO* info);

constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
