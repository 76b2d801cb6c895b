// The list view's geometry: where rows, cells and the scroll bar lie, what a
// point hits, and scrolling.
#include <algorithm>

#include "platform/controls/list_view_internal.h"

namespace device {

// Worked out afresh from the client area and row count on each call, so a layout held across a
// resize or row change is stale. A client area 100 high with rows of 14 gives 7 full rows and
// leaves 2 pixels for part of an eighth.
ListLayout LayoutOf(HWND list, const ListView& view) {
    ListLayout layout{};
    GetClientRect(list, &layout.client);
    // At least 1, because this height is a divisor here, in HitTest and in EnsureVisible.
    layout.rowHeight = std::max(1, view.rowHeight);
    layout.fullRows = std::max<int>(0, layout.client.bottom / layout.rowHeight);
    layout.rows = layout.client;
    // A list no wider than the bar goes without one, so the row area never shrinks to nothing on
    // its account.
    layout.scrollBar =
        view.model.rowCount() > layout.fullRows && layout.client.right > kScrollBarWidth;
    if (layout.scrollBar) layout.rows.right -= kScrollBarWidth;
    return layout;
}

int ClampedTop(const ListLayout& layout, const ListView& view, int top) {
    // With 20 rows and 7 fitting whole, top stays within 0 to 13. The inner max keeps the upper
    // bound from going negative when all rows fit, as std::clamp needs ordered bounds.
    return std::clamp(top, 0, std::max(0, view.model.rowCount() - layout.fullRows));
}

RECT ScrollBarPlace(const ListLayout& layout) {
    return {layout.rows.right, layout.client.top, layout.client.right, layout.client.bottom};
}

DropListScrollBar ScrollBarAt(const RECT& place, const ListLayout& layout, const ListView& view) {
    return DropListScrollBar(place, view.model.rowCount(), layout.fullRows, view.top);
}

DropListScrollBar ScrollBarOf(const ListLayout& layout, const ListView& view) {
    return ScrollBarAt(ScrollBarPlace(layout), layout, view);
}

RECT RowBounds(const ListLayout& layout, const ListView& view, int row) {
    // Rows scrolled off above get a negative top. With view.top 3 and height 14, row 5 spans 28 to
    // 42.
    const int top = (row - view.top) * layout.rowHeight;
    return {0, top, view.model.totalWidth(), top + layout.rowHeight};
}

RECT CellBounds(const ListLayout& layout, const ListView& view, int row, int column) {
    RECT cell = RowBounds(layout, view, row);
    // The column must exist; its left edge is the sum of the widths before it.
    for (int before = 0; before < column; ++before) cell.left += view.model.column(before).width;
    cell.right = cell.left + view.model.column(column).width;
    return cell;
}

int HitTest(HWND list, const ListView& view, LVHITTESTINFO& hit) {
    const ListLayout layout = LayoutOf(list, view);
    const int x = hit.pt.x, y = hit.pt.y;
    hit.iItem = -1;
    hit.iSubItem = -1;
    hit.flags = 0;
    if (y < layout.client.top) hit.flags |= LVHT_ABOVE;
    if (y >= layout.client.bottom) hit.flags |= LVHT_BELOW;
    if (x < layout.client.left) hit.flags |= LVHT_TOLEFT;
    if (x >= layout.client.right) hit.flags |= LVHT_TORIGHT;
    // Leaving here also keeps negative y out of the division below, which would round it towards
    // zero and hit the top row.
    if (hit.flags) return -1;
    const int row = view.top + y / layout.rowHeight;
    int column = -1;
    for (int each = 0, left = 0; each < view.model.columnCount() && column < 0; ++each) {
        left += view.model.column(each).width;
        // The first column whose right edge lies beyond x wins, so a column of width 0 can't be
        // hit.
        if (x < left) column = each;
    }
    // The scroll bar's strip is in the client area but outside the rows, so it counts as nowhere.
    if (!Contains(layout.rows, x, y) || !view.model.HasRow(row) || column < 0) {
        hit.flags = LVHT_NOWHERE;
        return -1;
    }
    hit.flags = LVHT_ONITEMLABEL;
    hit.iItem = row;
    hit.iSubItem = column;
    return row;
}

namespace {

bool SamePlace(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PlaceScrollBar(ListView& view, const ListLayout& layout) {
    if (!view.scrollBar) return;
    if (!layout.scrollBar) {
        if (view.scrollBarShown) ShowWindow(view.scrollBar, SW_HIDE);
        view.scrollBarShown = false;
        return;
    }
    const RECT place = ScrollBarPlace(layout);
    if (!view.scrollBarShown || !SamePlace(place, view.scrollBarPlace))
        SetWindowPos(view.scrollBar, nullptr, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    view.scrollBarPlace = place;
    view.scrollBarShown = true;
    // Repainted even when it hasn't moved, since the thumb depends on the top row and row count
    // too.
    InvalidateRect(view.scrollBar, nullptr, FALSE);
}

}  // namespace

void Refresh(HWND list, ListView& view) {
    if (!view.redraw) return;
    PlaceScrollBar(view, LayoutOf(list, view));
    InvalidateRect(list, nullptr, FALSE);
}

void ScrollTo(HWND list, ListView& view, int top) {
    top = ClampedTop(LayoutOf(list, view), view, top);
    // Compared after clamping, so scrolling further at either end causes no repaint.
    if (top == view.top) return;
    view.top = top;
    Refresh(list, view);
}

void EnsureVisible(HWND list, ListView& view, int row, bool partialOk) {
    const ListLayout layout = LayoutOf(list, view);
    if (!view.model.HasRow(row)) return;
    // Counts one row even when none fits whole; with 0 the last branch would scroll to just past
    // the wanted row.
    const int shown = std::max(1, layout.fullRows);
    // Only the row right below the whole ones can be cut off, and only if the height leaves a
    // remainder. With 7 rows shown from 0, showing row 9 whole moves the top to 3.
    const bool partlyShown = row == view.top + shown && layout.client.bottom % layout.rowHeight;
    if (row < view.top)
        ScrollTo(list, view, row);
    else if (row >= view.top + shown && !(partialOk && partlyShown))
        ScrollTo(list, view, row - shown + 1);
}

}  // namespace device
