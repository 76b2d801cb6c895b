// EDIT: a box of text the user types into, a single line that scrolls
// sideways (ES_AUTOHSCROLL) or several lines wrapped at word boundaries
// (ES_MULTILINE) with a scroll bar (WS_VSCROLL). Line breaks are "\r\n" in
// its text. The stylus places the caret and drags a selection; the keys
// Left, Right, Up, Down, Home and End move the caret (with Shift: the
// selection's end), Backspace and Delete erase, Ctrl+C, Ctrl+X and Ctrl+V
// copy, cut and paste through the desktop clipboard (as WM_COPY, WM_CUT and
// WM_PASTE do), Ctrl+A selects all, a double tap selects a word.
// Typed characters (WM_CHAR, from the computer's keyboard in any language
// or from the input panel) replace the selection; a surrogate pair is kept
// whole by every step and erasure. Before painting it asks its parent with
// WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC while read-only or disabled).
#pragma once

#include "platform/base/types.h"

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
// The device's boxes always scroll to keep the caret shown: a multi-line box
// up and down (ES_AUTOVSCROLL), a single line sideways (ES_AUTOHSCROLL).
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;  // selectable and copyable, not changed by the user
// Multi-line: Return starts a new line even in a dialog. The device's dialogs
// leave Return to the focused control, so Return always starts a new line
// in a multi-line box; a single line ignores it.
constexpr DWORD ES_WANTRETURN = 0x1000;

// wParam, lParam: DWORD* for the start and the end of the selection (either
// may be null). Answers MAKELRESULT(start, end), each 0xFFFF when above it.
constexpr UINT EM_GETSEL = 0x00B0;
// wParam: the anchor, lParam: the caret's end (-1: the end of the text);
// wParam -1 removes the selection, leaving the caret where it is. The
// positions are clamped to the text and kept off the inside of a surrogate
// pair or a line break.
constexpr UINT EM_SETSEL = 0x00B1;
// Multi-line: the number of lines shown wrapped, and the first one shown.
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
// Answers whether the user changed the text since WM_SETTEXT or
// EM_SETMODIFY; wParam of EM_SETMODIFY: the new flag.
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
// wParam: TRUE makes the box read-only (ES_READONLY), FALSE editable.
constexpr UINT EM_SETREADONLY = 0x00CF;
// lParam: LPCWSTR that replaces the selection (cut to the limit); wParam:
// can undo, not used.
constexpr UINT EM_REPLACESEL = 0x00C2;
// wParam: the most characters the user may type or paste (0: no limit of
// its own, 0x7FFFFFFE). Text set with WM_SETTEXT is not cut. The default is
// 30000.
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// In WM_COMMAND to the parent: MAKEWPARAM(id, code), lParam the control.
// EN_CHANGE follows every change by the user and EM_REPLACESEL, and
// WM_SETTEXT of a single-line box (not of a multi-line one, as on the
// platform).
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;

namespace device {

// Registers EDIT; an existing class is kept.
void RegisterEditClass();

}  // namespace device
