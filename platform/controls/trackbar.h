// "msctls_trackbar32": a horizontal slider, a thumb on a channel between a
// minimum and a maximum position (0 and 100 at first). The stylus drags the
// thumb, a tap on the channel beside it moves it a page (a fifth of the
// range) toward the tap, and while it has the focus Left and Up move it one
// position down, Right and Down one up. Each move reaches the parent as
// WM_HSCROLL MAKEWPARAM(code, position) with the trackbar as lParam:
// TB_THUMBTRACK while the thumb is dragged, TB_THUMBPOSITION when it is let
// go, TB_PAGEUP/TB_PAGEDOWN, TB_LINEUP/TB_LINEDOWN, then TB_ENDTRACK when
// the stylus or the key comes up. The background is the brush the parent
// answers to WM_CTLCOLORSTATIC.
#pragma once

#include "platform/base/types.h"
#include "platform/window/window.h"

constexpr WCHAR TRACKBAR_CLASSW[] = u"msctls_trackbar32";

constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_NOTICKS = 0x0010;  // no marks at the ends of the channel

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
// wParam: TRUE to redraw; lParam: the position, kept within the range. No WM_HSCROLL.
constexpr UINT TBM_SETPOS = WM_USER + 5;
// wParam: TRUE to redraw; lParam: MAKELONG(minimum, maximum). The position
// is kept within the new range.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;  // wParam: redraw; lParam: the minimum
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;  // wParam: redraw; lParam: the maximum

// LOWORD(wParam) of WM_HSCROLL.
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_ENDTRACK = 8;
