// SysListView32: the list view in report mode, with the platform's styles,
// messages, notifications and values. Rows of texts in columns, each row
// with its item data and its selected and focused states; a vertical scroll
// bar when the rows exceed the view; custom draw through NM_CUSTOMDRAW.
//
// Look: one line per row, the row as high as the font's cell plus one
// pixel; cell texts inset by kListCellPadding on either side; selected rows
// highlighted across all columns; the area without rows in the background
// colour. The scroll bar sits inside the client area at its right edge.
//
// Input: a tap on a row selects it alone and focuses it (a tap on no row
// clears the selection); Up and Down move the focused, selected row and
// keep it visible; the stylus works the scroll bar (arrows, taps on the
// track, thumb drag). The class has CS_DBLCLKS, so a procedure installed
// with SetWindowLongW(GWL_WNDPROC) sees WM_LBUTTONDBLCLK; the list's own
// procedure takes a double tap as a tap.
#pragma once

#include "platform/base/types.h"
#include "platform/window/window.h"

inline constexpr LPCWSTR WC_LISTVIEWW = u"SysListView32";

// ---------------------------------------------------------------------------
// Styles

constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;  // the one view the device draws
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;       // selecting a row deselects the others
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;   // the device always shows the selection
constexpr DWORD LVS_NOLABELWRAP = 0x0080;     // report rows are always one line
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;  // the device draws no header in any case

// Extended styles (LVM_SETEXTENDEDLISTVIEWSTYLE). Selected rows are drawn
// highlighted across the full row with or without it.
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;

// ---------------------------------------------------------------------------
// Common-control messages

constexpr UINT CCM_FIRST = 0x2000;
constexpr UINT CCM_SETVERSION = CCM_FIRST + 7;  // wParam: version; answers the previous one
constexpr UINT CCM_GETVERSION = CCM_FIRST + 8;
constexpr UINT COMCTL32_VERSION = 0x020C;

// ---------------------------------------------------------------------------
// Notifications: WM_NOTIFY to the parent, wParam the control's identifier.

constexpr UINT NM_FIRST = 0;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;

// ---------------------------------------------------------------------------
// Columns

constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;

struct LVCOLUMNW {
    UINT mask;  // LVCF_*: the fields that count
    int fmt;    // LVCFMT_*
    int cx;     // width in pixels
    LPWSTR pszText;
    int cchTextMax;  // LVM_GETCOLUMNW: the buffer's size in characters
    int iSubItem;
    int iImage;
    int iOrder;
};
using LPLVCOLUMNW = LVCOLUMNW*;

constexpr UINT LVM_FIRST = 0x1000;
// wParam: index (past the end: appended); lParam: LVCOLUMNW*. Answers the
// index, -1 on failure. A column inserted at index 0 is left-aligned
// whatever its format says; set its format afterwards with LVM_SETCOLUMNW.
constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;
constexpr UINT LVM_SETCOLUMNW = LVM_FIRST + 96;  // wParam: index; lParam: LVCOLUMNW*
// wParam: index; lParam: LVCOLUMNW* whose masked fields are filled (the
// title cut to cchTextMax - 1 characters). FALSE past the last column.
constexpr UINT LVM_GETCOLUMNW = LVM_FIRST + 95;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;    // wParam: index
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;  // wParam: index; 0 for no column
// wParam: index; lParam: the width in pixels, or LVSCW_AUTOSIZE (the widest
// cell text plus the padding) or LVSCW_AUTOSIZE_USEHEADER (the same, the
// column's title included, shown or not).
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

namespace device {
// Pixels between a cell's edges and its text, on either side.
constexpr int kListCellPadding = 6;
}  // namespace device

// ---------------------------------------------------------------------------
// Rows

constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;  // the item data
constexpr UINT LVIF_STATE = 0x0008;

constexpr UINT LVIS_FOCUSED = 0x0001;  // at most one row has it
constexpr UINT LVIS_SELECTED = 0x0002;

struct LVITEMW {
    UINT mask;     // LVIF_*
    int iItem;     // row
    int iSubItem;  // column
    UINT state;
    UINT stateMask;  // the LVIS_* bits of `state` that count
    LPWSTR pszText;
    int cchTextMax;  // the buffer's size in characters when reading
    int iImage;
    LPARAM lParam;  // the item data
    int iIndent;
};
using LPLVITEMW = LVITEMW*;

constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
// lParam: LVITEMW* with iSubItem 0: the text, item data and states of a new
// row at iItem (past the end: appended). Answers its index, -1 on failure.
constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;
// lParam: LVITEMW*: the text of the cell (iItem, iSubItem); the item data
// and states with iSubItem 0. FALSE for no such row or column.
constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
// lParam: LVITEMW*: fills the masked fields of row iItem (text of column
// iSubItem). FALSE for no such row.
constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;
constexpr UINT LVM_SETITEMTEXTW =
    LVM_FIRST + 116;  // wParam: row; lParam: LVITEMW* (iSubItem, pszText)
// wParam: row; lParam: LVITEMW* (iSubItem, pszText, cchTextMax). Answers
// the characters copied, the text cut to cchTextMax - 1 and terminated.
constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;  // wParam: row
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
// wParam: row, or -1 for every row; lParam: LVITEMW* (state, stateMask).
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;  // wParam: row; lParam: the LVIS_* mask
// wParam: the row to start after (-1: from the first); lParam: LVNI_*.
// Answers the next row with the states asked for, -1 when none.
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;

// ---------------------------------------------------------------------------
// Geometry, in the list's client coordinates

struct LVHITTESTINFO {
    POINT pt;      // in: the point
    UINT flags;    // out: LVHT_*
    int iItem;     // out: the row, -1 for none
    int iSubItem;  // out (LVM_SUBITEMHITTEST): the column, -1 for none
};
using LPLVHITTESTINFO = LVHITTESTINFO*;

constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;
constexpr UINT LVHT_ABOVE = 0x0008;
constexpr UINT LVHT_BELOW = 0x0010;
constexpr UINT LVHT_TORIGHT = 0x0020;
constexpr UINT LVHT_TOLEFT = 0x0040;

// lParam: LVHITTESTINFO*. Answers the row under pt (anywhere across its
// columns: the rows are selected across their full width), -1 for none.
constexpr UINT LVM_HITTEST = LVM_FIRST + 18;
// The same, with the column under pt in iSubItem.
constexpr UINT LVM_SUBITEMHITTEST = LVM_FIRST + 57;

constexpr int LVIR_BOUNDS = 0;  // the whole row
constexpr int LVIR_ICON = 1;    // the rows have no icons: an empty rectangle at the left
constexpr int LVIR_LABEL = 2;   // a cell
constexpr int LVIR_SELECTBOUNDS = 3;
// wParam: row; lParam: RECT* whose left holds the LVIR_* code. LVIR_LABEL
// gives the cell of column 0. FALSE for no such row.
constexpr UINT LVM_GETITEMRECT = LVM_FIRST + 14;
// wParam: row; lParam: RECT* with the column in top and the LVIR_* code in
// left. LVIR_LABEL gives the cell; LVIR_BOUNDS the cell too, except for
// column 0, where it gives the whole row. FALSE for no such row or column.
constexpr UINT LVM_GETSUBITEMRECT = LVM_FIRST + 56;
// wParam: the number of rows (-1: all); lParam: MAKELPARAM(width, height)
// (ignored in report mode). Answers MAKELONG(width, height) that the rows
// take: the columns' total width and the rows' total height.
constexpr UINT LVM_APPROXIMATEVIEWRECT = LVM_FIRST + 64;
// wParam: row; lParam: TRUE when a partly visible row is enough. Scrolls
// the least that shows the row.
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_GETTOPINDEX = LVM_FIRST + 39;      // the first row shown
constexpr UINT LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;  // rows that fit whole

// ---------------------------------------------------------------------------
// Colours (lParam: the COLORREF; TRUE)

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr UINT LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr UINT LVM_SETBKCOLOR = LVM_FIRST + 1;  // where there are no rows; default white
constexpr UINT LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr UINT LVM_SETTEXTCOLOR = LVM_FIRST + 36;  // default black
constexpr UINT LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
// Behind the rows' texts; default white; CLR_NONE: the background colour.
constexpr UINT LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;

// wParam: the LVS_EX_* bits to change (0: all); lParam: their new values.
// Answers the previous extended style.
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;

// ---------------------------------------------------------------------------
// Custom draw. Before painting, the list sends NM_CUSTOMDRAW with
// CDDS_PREPAINT; when the answer holds CDRF_NOTIFYITEMDRAW it sends
// CDDS_ITEMPREPAINT before each row it paints, with the row's colours in
// clrText and clrTextBk, and paints the row with the colours and the font
// that the parent leaves in the structure and in hdc; when that answer holds
// CDRF_NOTIFYPOSTPAINT it sends CDDS_ITEMPOSTPAINT after the row is painted.
// CDRF_SKIPDEFAULT leaves the painting (of the row, or of everything) to
// the parent. A dialog parent answers through DWL_MSGRESULT.

constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;

constexpr LRESULT CDRF_DODEFAULT = 0x00000000;
constexpr LRESULT CDRF_NEWFONT = 0x00000002;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x00000004;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x00000010;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x00000020;

constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_FOCUS = 0x0010;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;  // CDDS_*
    HDC hdc;
    RECT rc;               // the client area, or the row
    DWORD_PTR dwItemSpec;  // the row
    UINT uItemState;       // CDIS_*
    LPARAM lItemlParam;    // the row's item data
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText;
    COLORREF clrTextBk;
    int iSubItem;
};
using LPNMLVCUSTOMDRAW = NMLVCUSTOMDRAW*;
