// What the parts of the edit box share: its state, the place of its text
// and scroll bar, the lines of its text as laid out in its font, scrolling,
// and painting.
#pragma once

#include <optional>

#include "platform/controls/drop_list_scroll_bar.h"
#include "platform/controls/edit_layout.h"
#include "platform/controls/edit_text.h"
#include "platform/window/window.h"

namespace device {

struct EditState {
    EditText text;
    bool modified = false;
    WCHAR pendingHigh = 0;             // the first half of a surrogate pair being typed
    std::optional<EditLayout> layout;  // dropped whenever the text, font or size changes
    int scrollX = 0;                   // single line: the pixels scrolled out at the left
    std::size_t topLine = 0;           // multi-line: the first line shown
    std::optional<int> upDownX;        // the column that Up and Down keep
    bool dragging = false;             // the stylus selects
    std::optional<int> thumbGrab;      // the stylus drags the thumb, this far below its top
};

// Where things are in the client area.
struct EditGeometry {
    RECT text;  // the lines
    RECT bar;   // the scroll bar; empty without one
    int lineHeight;
    int visibleLines;  // whole lines that fit, at least 1
};

EditGeometry GeometryOf(HWND edit);
// The layout of the current text, built if there is none.
const EditLayout& LayoutOf(HWND edit, EditState& state);

// Scrolls so that the caret is shown, and the view within the text.
void ScrollToCaret(HWND edit, EditState& state);
// The text position under a client point (outside the text: the nearest).
std::size_t PositionAt(HWND edit, EditState& state, POINT point);

// The scroll bar: arrows step a line, the track a page, the thumb drags.
// True when the bar took the stylus.
bool PenDownOnScrollBar(HWND edit, EditState& state, POINT point);
bool PenMoveOnScrollBar(HWND edit, EditState& state, POINT point);
inline void EndScrollBarDrag(EditState& state) { state.thumbGrab.reset(); }

// The scroll bar as it stands (its place is empty without one).
DropListScrollBar ScrollBarOf(HWND edit, EditState& state, const EditGeometry& geometry);

void PaintEdit(HWND edit, EditState& state);

}  // namespace device
