// The device's controls: the window classes "STATIC" (text and pictures)
// and "BUTTON" (push buttons and check boxes), with the platform's styles,
// messages and notifications. The classes exist from the first window the
// program creates; InitCommonControlsEx is the program's call to make sure.
#pragma once

#include "platform/base/types.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit_control.h"
#include "platform/controls/list_view.h"
#include "platform/controls/month_calendar.h"
#include "platform/controls/trackbar.h"
#include "platform/window/window.h"

// ---------------------------------------------------------------------------
// Common controls

constexpr DWORD ICC_DATE_CLASSES = 0x00000100;  // the month calendar and date picker

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;  // sizeof(INITCOMMONCONTROLSEX)
    DWORD dwICC;   // ICC_* classes wanted
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;

// Registers the device's control classes (all of them, whatever dwICC asks);
// FALSE for a null or undersized structure.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes);

// Images travel in STM_SETIMAGE and BM_SETIMAGE as this type and a handle.
constexpr WPARAM IMAGE_BITMAP = 0;

// ---------------------------------------------------------------------------
// STATIC: text (wrapped at word boundaries) or a bitmap. Before painting it
// asks its parent with WM_CTLCOLORSTATIC: the text colour, background mode
// and font the parent puts into the control's DC are used, and the brush it
// answers fills the background. Without WM_SETFONT the text is the system's
// dialog font, Tahoma with a cell height of 13 pixels.

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
// A picture: the template's text MAKEINTRESOURCE(id) names a bitmap of the
// program's resources; the control takes the bitmap's size.
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOPREFIX = 0x0080;  // '&' is shown, not taken as a mnemonic
constexpr DWORD SS_NOTIFY = 0x0100;    // taps send STN_CLICKED to the parent

// wParam: IMAGE_BITMAP; lParam: the bitmap (the caller keeps it). Answers
// the previous bitmap, which is then the caller's.
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;  // wParam: IMAGE_BITMAP

constexpr WORD STN_CLICKED = 0;  // in WM_COMMAND: MAKEWPARAM(id, STN_CLICKED), lParam the control

// ---------------------------------------------------------------------------
// BUTTON: push buttons (white face, black frame, inverted while pressed) and
// check boxes (a 13 x 13 box with a tick, the text to its right). A tap that
// is released inside the button, or Return or the space bar while it has
// the focus, sends BN_CLICKED to the parent. Check boxes ask their parent
// for colours with WM_CTLCOLORSTATIC, as statics do.

constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;  // a push button with a 2-pixel frame
constexpr DWORD BS_CHECKBOX = 0x0002;       // the parent sets the check itself
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;   // a tap toggles the check
constexpr DWORD BS_TYPEMASK = 0x000F;
// Shows the bitmap given with BM_SETIMAGE (or named by the template's text
// as MAKEINTRESOURCE(id)) in place of the text.
constexpr DWORD BS_BITMAP = 0x0080;
constexpr DWORD BS_MULTILINE = 0x2000;  // wraps the text (and breaks it at '\n')

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;  // wParam: BST_CHECKED or BST_UNCHECKED
constexpr UINT BM_GETIMAGE = 0x00F6;  // wParam: IMAGE_BITMAP
constexpr UINT BM_SETIMAGE =
    0x00F7;  // wParam: IMAGE_BITMAP; lParam: the bitmap (the caller keeps it)

constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;

constexpr WORD BN_CLICKED = 0;  // in WM_COMMAND: MAKEWPARAM(id, BN_CLICKED), lParam the button
