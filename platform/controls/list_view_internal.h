// The list view's window state and geometry, shared by its window procedure
// (list_view.cpp), its input (list_view_input.cpp) and its painting
// (list_view_paint.cpp).
#pragma once

#include "platform/controls/drop_list_scroll_bar.h"
#include "platform/controls/list_view_model.h"

namespace device {

struct ListView {
    ListModel model;
    COLORREF background = kPaper;
    COLORREF textBackground = kPaper;
    COLORREF text = kInk;
    DWORD extendedStyle = 0;
    int version = 0;
    bool redraw = true;
    int top = 0;  // the first row shown
    int rowHeight = kSystemFontHeight + 1;
    // The scroll bar: a child window of its own along the right edge, so
    // that its taps reach it even when a subclass procedure of the list
    // keeps the list's taps to itself. Where it is while shown.
    HWND scrollBar = nullptr;
    RECT scrollBarPlace{};
    bool scrollBarShown = false;
    // The stylus on the scroll bar: the part held, where (list coordinates),
    // and for a thumb drag the distance from the thumb's top to the stylus.
    DropListScrollBar::Part held = DropListScrollBar::Part::None;
    POINT heldAt{};
    int grab = 0;
};

// The list's state; null while it is being created or after it is gone.
ListView* ListViewOf(HWND list);

// Where the rows and the scroll bar lie in the client area.
struct ListLayout {
    RECT client;
    RECT rows;  // the client area less the scroll bar
    bool scrollBar;
    int rowHeight;
    int fullRows;  // rows that fit whole
};

ListLayout LayoutOf(HWND list, const ListView& view);
// The top row brought within 0 .. rows - fullRows.
int ClampedTop(const ListLayout& layout, const ListView& view, int top);
// Where the scroll bar lies in the list's client area.
RECT ScrollBarPlace(const ListLayout& layout);
// The scroll bar placed at `place` (its own window's client area, or its
// place in the list's).
DropListScrollBar ScrollBarAt(const RECT& place, const ListLayout& layout, const ListView& view);
DropListScrollBar ScrollBarOf(const ListLayout& layout, const ListView& view);
// The row across all columns, in client coordinates (it may lie outside).
RECT RowBounds(const ListLayout& layout, const ListView& view, int row);
RECT CellBounds(const ListLayout& layout, const ListView& view, int row, int column);
// Fills the row and column under the point (each -1 for none) and the
// LVHT_* flags; answers the row.
int HitTest(HWND list, const ListView& view, LVHITTESTINFO& hit);

// Redraws the whole list, its scroll bar shown or hidden as the rows need,
// unless redrawing is switched off.
void Refresh(HWND list, ListView& view);
// Moves the top row (clamped) and redraws when it changed.
void ScrollTo(HWND list, ListView& view, int top);
// Scrolls the least that shows the row (whole unless `partialOk`).
void EnsureVisible(HWND list, ListView& view, int row, bool partialOk);

// WM_PAINT.
void PaintListView(HWND list);

// Stylus and keys; true when the message was one of theirs.
bool HandleListInput(HWND list, ListView& view, UINT message, WPARAM wParam, LPARAM lParam);

// The scroll bar's window class, and its window for a new list.
void RegisterListScrollBarClass();
HWND CreateListScrollBar(HWND list);

}  // namespace device
