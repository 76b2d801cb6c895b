// The SysListView32 class: the platform's list-view messages over the
// list's model (list_view_model.cpp), with its geometry
// (list_view_layout.cpp), input (list_view_input.cpp) and painting
// (list_view_paint.cpp).
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/controls/control_classes.h"
#include "platform/controls/controls.h"
#include "platform/controls/list_view_internal.h"

namespace device {
namespace {

// ListViewProc offers each message to a chain of stages and stops at the first that handles it:
// creation and destruction, Query, Change, HandleListInput, then a switch for painting, font,
// redraw and size. Query and Change return an empty optional for a message that is not theirs,
// which hands it on. All stages share one heap-allocated ListView, whose pointer lives in a window
// slot from OnCreate until WM_NCDESTROY. After any message Change answers, the procedure itself
// clamps the first row shown and refreshes, so the cases there do neither.
constexpr int kStateSlot = SlotOffset(kCommonSlotCount);
// The list's own slot comes right after the common ones, so the window needs exactly one more than
// they do.
constexpr int kSlotCount = kCommonSlotCount + 1;

DWORD StyleOf(HWND list) { return static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE)); }

// A row is as high as the font's cell and one pixel between rows.
int RowHeightFor(HWND list) {
    HDC dc = GetDC(list);
    SIZE size{0, kSystemFontHeight};
    {
        // The inner block ends the font object's life before the DC it was given is released.
        ControlFont font(dc, FontOf(list));
        // Only the height matters, so the text is empty. It starts at the system font's height,
        // which stands if the call writes nothing.
        GetTextExtentPoint32W(dc, u"", 0, &size);
    }
    ReleaseDC(list, dc);
    // A cell 13 pixels high gives rows of 14; the result is never below 1.
    return std::max<int>(1, size.cy + 1);
}

void OnSetFont(HWND list, ListView& view, WPARAM font, LPARAM redraw) {
    // RowHeightFor is given only the window, so the new font must be in its slot before the height
    // is measured. The clamp follows because it works from the updated view.
    SetWindowLongW(list, kFontSlot, static_cast<LONG_PTR>(font));
    view.rowHeight = RowHeightFor(list);
    view.top = ClampedTop(LayoutOf(list, view), view, view.top);
    // The low word of WM_SETFONT's lParam is the redraw flag; without it the new height is kept
    // but nothing is refreshed here.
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
    // With a padding of 6, a widest text of 50 pixels gives 62, and a column with nothing to
    // measure gives 12.
    return widest + 2 * kListCellPadding;
}

bool OnSetColumnWidth(HWND list, ListView& view, WPARAM column, LPARAM lParam) {
    const int index = static_cast<int>(column);
    if (index < 0 || index >= view.model.columnCount()) return false;
    // Only the low word counts, and the cast to short restores its sign: 0xFFFF becomes -1,
    // LVSCW_AUTOSIZE, and 0xFFFE becomes -2, LVSCW_AUTOSIZE_USEHEADER.
    int width = static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam)));
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = FittingWidth(list, view, index, width == LVSCW_AUTOSIZE_USEHEADER);
    view.model.SetColumnWidth(index, width);
    return true;
}

// wParam -1 (or any negative count) asks for every row.
LRESULT ApproximateViewRect(const ListView& view, WPARAM count) {
    const auto asked = static_cast<LONG_PTR>(count);
    // A count above the list's own rows is taken as asked: 10 rows of 14 pixels answer 140 even
    // when the list holds 3. Working in long long keeps the product from overflowing before it is
    // cut to 16 bits.
    const long long rows = asked < 0 ? view.model.rowCount() : std::min<LONG_PTR>(asked, 0xFFFF);
    const long long height = std::min<long long>(0xFFFF, rows * view.rowHeight);
    return MAKELONG(std::min(0xFFFF, view.model.totalWidth()), static_cast<WORD>(height));
}

bool ItemRect(HWND list, const ListView& view, int row, int column, RECT& rect, bool subItem) {
    // A list without columns still accepts column 0, so its rows have a rectangle.
    if (!view.model.HasRow(row) || column < 0 || column >= std::max(1, view.model.columnCount()))
        return false;
    // The caller passes the LVIR_* code in the rectangle that receives the result, so it is read
    // before anything is written there.
    const int code = rect.left;
    const ListLayout layout = LayoutOf(list, view);
    const bool whole = code == LVIR_BOUNDS || code == LVIR_SELECTBOUNDS;
    // LVIR_BOUNDS on subitem 2 gives that cell, on subitem 0 the whole row. Without columns there
    // is no cell to measure, so every code starts from the row.
    if (view.model.columnCount() == 0 || (whole && (!subItem || column == 0)))
        rect = RowBounds(layout, view, row);
    else
        rect = CellBounds(layout, view, row, column);
    // Zero width, at the left edge of the cell or row, with its top and bottom kept.
    if (code == LVIR_ICON) rect.right = rect.left;
    return true;
}

// LVM_SETITEMTEXTW's row and text as the item to set.
LVITEMW TextOnly(int row, const LVITEMW& given) {
    // The row comes from wParam, so the caller's iItem and mask are ignored. The text pointer is
    // still the caller's.
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = given.iSubItem;
    item.pszText = given.pszText;
    return item;
}

// The messages that only read: their answer; none for other messages.
std::optional<LRESULT> Query(HWND list, const ListView& view, UINT message, WPARAM wParam,
                             LPARAM lParam) {
    const ListModel& model = view.model;
    const int index = static_cast<int>(wParam);
    // lParam is cast to every type it may have, but each case uses only its own and tests it for
    // null first.
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
    auto* rect = reinterpret_cast<RECT*>(lParam);
    auto* hit = reinterpret_cast<LVHITTESTINFO*>(lParam);
    switch (message) {
        case LVM_GETITEMCOUNT:
            return model.rowCount();
        case LVM_GETITEMW:
            return item && model.GetItem(*item);
        case LVM_GETITEMTEXTW:
            return item ? model.CopyText(index, item->iSubItem, item->pszText, item->cchTextMax)
                        : 0;
        case LVM_GETITEMSTATE:
            return model.State(index, static_cast<UINT>(lParam));
        case LVM_GETNEXTITEM:
            return model.NextRow(index, static_cast<UINT>(lParam));
        case LVM_GETCOLUMNW:
            return column && model.GetColumn(index, *column);
        case LVM_GETCOLUMNWIDTH:
            // The model is asked for a column only once the index is known to exist.
            return index >= 0 && index < model.columnCount() ? model.column(index).width : 0;
        case LVM_GETBKCOLOR:
            return view.background;
        case LVM_GETTEXTBKCOLOR:
            return view.textBackground;
        case LVM_GETTEXTCOLOR:
            return view.text;
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return view.extendedStyle;
        case CCM_GETVERSION:
            return view.version;
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST:
            return hit ? HitTest(list, view, *hit) : -1;
        case LVM_GETITEMRECT:
            return rect && ItemRect(list, view, index, 0, *rect, false);
        case LVM_GETSUBITEMRECT:
            // The column is passed by value, so ItemRect can overwrite the rectangle's top without
            // losing it.
            return rect && ItemRect(list, view, index, rect->top, *rect, true);
        case LVM_APPROXIMATEVIEWRECT:
            return ApproximateViewRect(view, wParam);
        case LVM_GETTOPINDEX:
            return view.top;
        case LVM_GETCOUNTPERPAGE:
            return LayoutOf(list, view).fullRows;
    }
    // Not the same as an answer of 0, which would end the handling of the message.
    return std::nullopt;
}

LRESULT SetExtendedStyle(ListView& view, WPARAM mask, LPARAM style) {
    const DWORD previous = view.extendedStyle;
    // A mask of 0 selects all bits. With a previous style of 0x21, mask 0x20 and style 0, only
    // 0x20 is cleared and 0x01 remains.
    const DWORD changed = mask ? static_cast<DWORD>(mask) : ~DWORD{0};
    view.extendedStyle = (previous & ~changed) | (static_cast<DWORD>(style) & changed);
    return previous;
}

LRESULT SetVersion(ListView& view, WPARAM version) {
    const int previous = view.version;
    view.version = static_cast<int>(version);
    return previous;
}

// The messages that change what the list shows: their answer (the list is
// redrawn after); none for other messages.
std::optional<LRESULT> Change(HWND list, ListView& view, UINT message, WPARAM wParam,
                              LPARAM lParam) {
    ListModel& model = view.model;
    const int index = static_cast<int>(wParam);
    auto* item = reinterpret_cast<LVITEMW*>(lParam);
    auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
    switch (message) {
        case LVM_INSERTITEMW:
            // Failure is -1 because 0 is a valid row index.
            return item ? model.InsertRow(*item) : -1;
        case LVM_SETITEMW:
            return item && model.SetItem(*item);
        case LVM_SETITEMTEXTW:
            return item && model.SetItem(TextOnly(index, *item));
        case LVM_DELETEITEM:
            return model.DeleteRow(index);
        case LVM_DELETEALLITEMS:
            model.DeleteAllRows();
            return TRUE;
        case LVM_SETITEMSTATE:
            return item && model.SetState(index, item->state, item->stateMask);
        case LVM_INSERTCOLUMNW:
            return column ? model.InsertColumn(index, *column) : -1;
        case LVM_SETCOLUMNW:
            return column && model.SetColumn(index, *column);
        case LVM_DELETECOLUMN:
            return model.DeleteColumn(index);
        case LVM_SETCOLUMNWIDTH:
            return OnSetColumnWidth(list, view, wParam, lParam);
        case LVM_SETBKCOLOR:
            view.background = static_cast<COLORREF>(lParam);
            return TRUE;
        case LVM_SETTEXTBKCOLOR:
            view.textBackground = static_cast<COLORREF>(lParam);
            return TRUE;
        case LVM_SETTEXTCOLOR:
            view.text = static_cast<COLORREF>(lParam);
            return TRUE;
        case LVM_SETEXTENDEDLISTVIEWSTYLE:
            return SetExtendedStyle(view, wParam, lParam);
        case CCM_SETVERSION:
            return SetVersion(view, wParam);
        case LVM_ENSUREVISIBLE:
            EnsureVisible(list, view, index, lParam != 0);
            return model.HasRow(index);
    }
    return std::nullopt;
}

LRESULT OnCreate(HWND list) {
    auto view = std::make_unique<ListView>();
    view->rowHeight = RowHeightFor(list);
    // From here the window owns the state, until WM_NCDESTROY takes it back.
    ListView* created = view.release();
    SetWindowLongW(list, kStateSlot, reinterpret_cast<LONG_PTR>(created));
    // Created after the slot is filled, so that messages the child receives during its creation
    // can find the state through ListViewOf.
    created->scrollBar = CreateListScrollBar(list);
    return 0;
}

LRESULT CALLBACK ListViewProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return OnCreate(list);
    if (message == WM_NCDESTROY) {
        // SetWindowLongW returns the old pointer while clearing the slot. The state is deleted
        // only after DefWindowProcW returns, and a null pointer deletes nothing.
        std::unique_ptr<ListView> gone(
            reinterpret_cast<ListView*>(SetWindowLongW(list, kStateSlot, 0)));
        return DefWindowProcW(list, message, wParam, lParam);
    }
    ListView* view = ListViewOf(list);
    // Messages that come before WM_CREATE, such as WM_NCCREATE, find no state yet.
    if (!view) return DefWindowProcW(list, message, wParam, lParam);
    view->model.singleSelection = StyleOf(list) & LVS_SINGLESEL;  // the style may have changed
    if (const std::optional<LRESULT> answer = Query(list, *view, message, wParam, lParam))
        return *answer;
    if (const std::optional<LRESULT> answer = Change(list, *view, message, wParam, lParam)) {
        // Deleting rows can leave the first row shown too far down, so it is clamped against the
        // changed model before the refresh.
        view->top = ClampedTop(LayoutOf(list, *view), *view, view->top);
        Refresh(list, *view);
        return *answer;
    }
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
            // Set before Refresh, which is handed the view that holds the flag.
            view->redraw = wParam != 0;
            Refresh(list, *view);
            return 0;
        case WM_SIZE:
            // A taller window fits more rows, so the old first row may no longer be allowed.
            view->top = ClampedTop(LayoutOf(list, *view), *view, view->top);
            Refresh(list, *view);
            return 0;
    }
    return DefWindowProcW(list, message, wParam, lParam);
}

}  // namespace

// Null before OnCreate has stored the state and after WM_NCDESTROY has cleared it, so callers must
// test it. The pointer is borrowed and must not be deleted.
ListView* ListViewOf(HWND list) {
    return reinterpret_cast<ListView*>(GetWindowLongW(list, kStateSlot));
}

void RegisterListViewClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = ListViewProc;
    // The offset one past the last slot is also the number of bytes all slots take.
    windowClass.cbWndExtra = SlotOffset(kSlotCount);
    windowClass.lpszClassName = WC_LISTVIEWW;
    RegisterClassW(&windowClass);
    // OnCreate makes a scroll bar window for each list, so its class has to be registered before
    // the first list is created.
    RegisterListScrollBarClass();
}

}  // namespace device
