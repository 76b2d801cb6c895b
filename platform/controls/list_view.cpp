// The SysListView32 class: the platform's list-view messages over the
// list's model (list_view_model.cpp), with its geometry
// (list_view_layout.cpp), input (list_view_input.cpp) and painting
// (list_view_paint.cpp).
#include <algorithm>
#include <memory>

#include "platform/controls/control_classes.h"
#include "platform/controls/controls.h"
#include "platform/controls/list_view_internal.h"

namespace device {
namespace {

constexpr int kStateSlot = SlotOffset(kCommonSlotCount);
constexpr int kSlotCount = kCommonSlotCount + 1;

DWORD StyleOf(HWND list) { return static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE)); }

// A row is as high as the font's cell and one pixel between rows.
int RowHeightFor(HWND list) {
    HDC dc = GetDC(list);
    SIZE size{0, kSystemFontHeight};
    {
        ControlFont font(dc, FontOf(list));
        GetTextExtentPoint32W(dc, u"", 0, &size);
    }
    ReleaseDC(list, dc);
    return std::max<int>(1, size.cy + 1);
}

void OnSetFont(HWND list, ListView& view, WPARAM font, LPARAM redraw) {
    SetWindowLongW(list, kFontSlot, static_cast<LONG_PTR>(font));
    view.rowHeight = RowHeightFor(list);
    view.top = ClampedTop(LayoutOf(list, view), view, view.top);
    if (LOWORD(redraw)) Refresh(list, view);
}

// The widest text of the column (and its title when asked) and the padding.
int FittingWidth(HWND list, const ListView& view, int column, bool withTitle) {
    HDC dc = GetDC(list);
    int widest = 0;
    {
        ControlFont font(dc, FontOf(list));
        const auto measure = [&](const std::u16string& text) {
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            widest = std::max<int>(widest, size.cx);
        };
        for (int row = 0; row < view.model.rowCount(); ++row) measure(view.model.Text(row, column));
        if (withTitle) measure(view.model.column(column).title);
    }
    ReleaseDC(list, dc);
    return widest + 2 * kListCellPadding;
}

bool OnSetColumnWidth(HWND list, ListView& view, WPARAM column, LPARAM lParam) {
    const int index = static_cast<int>(column);
    if (index < 0 || index >= view.model.columnCount()) return false;
    int width = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = FittingWidth(list, view, index, width == LVSCW_AUTOSIZE_USEHEADER);
    view.model.SetColumnWidth(index, width);
    Refresh(list, view);
    return true;
}

// wParam -1 (or any negative count) asks for every row.
LRESULT ApproximateViewRect(const ListView& view, WPARAM count) {
    const auto asked = static_cast<LONG_PTR>(count);
    const long long rows = asked < 0 ? view.model.rowCount() : std::min<LONG_PTR>(asked, 0xFFFF);
    const long long height = std::min<long long>(0xFFFF, rows * view.rowHeight);
    return MAKELONG(std::min(0xFFFF, view.model.totalWidth()), static_cast<WORD>(height));
}

bool ItemRect(HWND list, const ListView& view, int row, int column, RECT& rect, bool subItem) {
    if (!view.model.HasRow(row) || column < 0 || column >= std::max(1, view.model.columnCount()))
        return false;
    const int code = rect.left;
    const ListLayout layout = LayoutOf(list, view);
    const bool whole = code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS;
    if (view.model.columnCount() == 0 || (whole && (!subItem || column == 0)))
        rect = RowBounds(layout, view, row);
    else
        rect = CellBounds(layout, view, row, column);
    if (code == LVIR_ICON) rect.right = rect.left;
    return true;
}

// LVM_SETITEMTEXTW's row and text as the item to set.
LVITEMW TextOnly(int row, const LVITEMW& given) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = given.iSubItem;
    item.pszText = given.pszText;
    return item;
}

// Messages that change what the rows show.
bool HandleRowMessage(HWND list, ListView& view, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT& result) {
    ListModel& model = view.model;
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    const int row = static_cast<int>(wParam);
    switch (message) {
        case LVM_INSERTITEMW:
            result = item ? model.InsertRow(*item) : -1;
            break;
        case LVM_SETITEMW:
            result = item && model.SetItem(*item);
            break;
        case LVM_GETITEMW:
            return (result = item && model.GetItem(*item)), true;
        case LVM_SETITEMTEXTW:
            if (!item) return (result = FALSE), true;
            result = model.SetItem(TextOnly(row, *item));
            break;
        case LVM_GETITEMTEXTW:
            result =
                item ? model.CopyText(row, item->iSubItem, item->pszText, item->cchTextMax) : 0;
            return true;
        case LVM_DELETEITEM:
            result = model.DeleteRow(row);
            break;
        case LVM_DELETEALLITEMS:
            model.DeleteAllRows();
            view.top = 0;
            result = TRUE;
            break;
        case LVM_SETITEMSTATE:
            result = item && model.SetState(row, item->state, item->stateMask);
            break;
        case LVM_GETITEMSTATE:
            return (result = model.State(row, static_cast<UINT>(lParam))), true;
        case LVM_GETNEXTITEM:
            return (result = model.NextRow(row, static_cast<UINT>(lParam))), true;
        case LVM_GETITEMCOUNT:
            return (result = model.rowCount()), true;
        default:
            return false;
    }
    view.top = ClampedTop(LayoutOf(list, view), view, view.top);
    Refresh(list, view);
    return true;
}

bool HandleColumnMessage(HWND list, ListView& view, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT& result) {
    auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
    const int index = static_cast<int>(wParam);
    switch (message) {
        case LVM_INSERTCOLUMNW:
            result = column ? view.model.InsertColumn(index, *column) : -1;
            break;
        case LVM_SETCOLUMNW:
            result = column && view.model.SetColumn(index, *column);
            break;
        case LVM_GETCOLUMNW:
            return (result = column && view.model.GetColumn(index, *column)), true;
        case LVM_DELETECOLUMN:
            result = view.model.DeleteColumn(index);
            break;
        case LVM_SETCOLUMNWIDTH:
            return (result = OnSetColumnWidth(list, view, wParam, lParam)), true;
        case LVM_GETCOLUMNWIDTH:
            result =
                index >= 0 && index < view.model.columnCount() ? view.model.column(index).width : 0;
            return true;
        default:
            return false;
    }
    Refresh(list, view);
    return true;
}

bool SetColour(HWND list, ListView& view, COLORREF& colour, LPARAM value) {
    colour = static_cast<COLORREF>(value);
    Refresh(list, view);
    return true;
}

// Colours, styles, geometry and scrolling.
bool HandleViewMessage(HWND list, ListView& view, UINT message, WPARAM wParam, LPARAM lParam,
                       LRESULT& result) {
    auto* rect = reinterpret_cast<RECT*>(lParam);
    switch (message) {
        case LVM_SETBKCOLOR:
            return (result = SetColour(list, view, view.background, lParam)), true;
        case LVM_GETBKCOLOR:
            return (result = view.background), true;
        case LVM_SETTEXTBKCOLOR:
            return (result = SetColour(list, view, view.textBackground, lParam)), true;
        case LVM_GETTEXTBKCOLOR:
            return (result = view.textBackground), true;
        case LVM_SETTEXTCOLOR:
            return (result = SetColour(list, view, view.text, lParam)), true;
        case LVM_GETTEXTCOLOR:
            return (result = view.text), true;
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            result = view.extendedStyle;
            const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~DWORD{0};
            view.extendedStyle = (view.extendedStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
            Refresh(list, view);
            return true;
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return (result = view.extendedStyle), true;
        case CCM_SETVERSION:
            result = view.version;
            view.version = static_cast<int>(wParam);
            return true;
        case CCM_GETVERSION:
            return (result = view.version), true;
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST:
            result = lParam ? HitTest(list, view, *reinterpret_cast<LVHITTESTINFO*>(lParam)) : -1;
            return true;
        case LVM_GETITEMRECT:
            result = rect && ItemRect(list, view, static_cast<int>(wParam), 0, *rect, false);
            return true;
        case LVM_GETSUBITEMRECT:
            result = rect && ItemRect(list, view, static_cast<int>(wParam), rect->top, *rect, true);
            return true;
        case LVM_APPROXIMATEVIEWRECT:
            return (result = ApproximateViewRect(view, wParam)), true;
        case LVM_ENSUREVISIBLE:
            EnsureVisible(list, view, static_cast<int>(wParam), lParam != 0);
            result = view.model.HasRow(static_cast<int>(wParam));
            return true;
        case LVM_GETTOPINDEX:
            return (result = view.top), true;
        case LVM_GETCOUNTPERPAGE:
            return (result = LayoutOf(list, view).fullRows), true;
        default:
            return false;
    }
}

LRESULT OnCreate(HWND list) {
    auto view = std::make_unique<ListView>();
    view->rowHeight = RowHeightFor(list);
    ListView* created = view.release();
    SetWindowLongW(list, kStateSlot, reinterpret_cast<LONG_PTR>(created));
    created->scrollBar = CreateListScrollBar(list);
    return 0;
}

LRESULT CALLBACK ListViewProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return OnCreate(list);
    if (message == WM_NCDESTROY) {
        std::unique_ptr<ListView> gone(
            reinterpret_cast<ListView*>(SetWindowLongW(list, kStateSlot, 0)));
        return DefWindowProcW(list, message, wParam, lParam);
    }
    ListView* view = ListViewOf(list);
    if (!view) return DefWindowProcW(list, message, wParam, lParam);
    view->model.singleSelection = StyleOf(list) & LVS_SINGLESEL;  // the style may have changed
    LRESULT result = 0;
    if (HandleRowMessage(list, *view, message, wParam, lParam, result) ||
        HandleColumnMessage(list, *view, message, wParam, lParam, result) ||
        HandleViewMessage(list, *view, message, wParam, lParam, result))
        return result;
    if (HandleListInput(list, *view, message, wParam, lParam)) return 0;
    switch (message) {
        case WM_PAINT:
            PaintListView(list);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painting covers the whole client area
        case WM_SETFONT:
            OnSetFont(list, *view, wParam, lParam);
            return 0;
        case WM_GETFONT:
            return GetWindowLongW(list, kFontSlot);
        case WM_SETREDRAW:
            view->redraw = wParam != 0;
            Refresh(list, *view);
            return 0;
        case WM_SIZE:
            view->top = ClampedTop(LayoutOf(list, *view), *view, view->top);
            Refresh(list, *view);
            return 0;
    }
    return DefWindowProcW(list, message, wParam, lParam);
}

}  // namespace

ListView* ListViewOf(HWND list) {
    return reinterpret_cast<ListView*>(GetWindowLongW(list, kStateSlot));
}

void RegisterListViewClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = ListViewProc;
    windowClass.cbWndExtra = SlotOffset(kSlotCount);
    windowClass.lpszClassName = WC_LISTVIEWW;
    RegisterClassW(&windowClass);
    RegisterListScrollBarClass();
}

}  // namespace device
