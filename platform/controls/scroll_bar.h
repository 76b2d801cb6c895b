// A vertical scroll bar that a control draws inside its own client area
// (the list view's; the drop-down list and the multi-line edit box can use
// it too): its parts' geometry, which part a point is on, the position a
// dragged thumb stands for, and its flat black-and-white look.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

namespace device {

constexpr int kScrollBarWidth = 13;

// What the bar shows: `count` lines of which `page` fit the view, the first
// one shown being `position` (0 to count - page).
struct ScrollRange {
    int count;
    int page;
    int position;
};

enum class ScrollPart { None, LineUp, LineDown, PageUp, PageDown, Thumb };

class VerticalScrollBar {
public:
    // `bar`: where the bar lies, in the control's client coordinates.
    VerticalScrollBar(const RECT& bar, const ScrollRange& range);

    const RECT& bar() const { return bar_; }
    RECT upArrow() const;
    RECT downArrow() const;
    RECT track() const;  // between the arrows
    RECT thumb() const;
    ScrollPart PartAt(int x, int y) const;
    // The position that puts the thumb's top edge at `thumbTop` (or as near
    // as the track allows).
    int PositionForThumbTop(int thumbTop) const;
    // The position after one step of the part (`page` lines for the track).
    int PositionAfter(ScrollPart part) const;
    int maximumPosition() const;

    void Draw(HDC dc) const;

private:
    int ThumbLength() const;

    RECT bar_;
    ScrollRange range_;
};

}  // namespace device
