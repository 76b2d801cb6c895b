// The vertical scroll bar of an open drop-down list: an arrow box at each
// end, the track between them and a thumb whose length shows the share of
// the rows in view. It is drawn inside the list's own window and answers
// where the stylus is on it.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

namespace device {

constexpr int kScrollBarWidth = 13;

class DropListScrollBar {
public:
    enum class Part { None, LineUp, LineDown, PageUp, PageDown, Thumb };

    // `place` in the list's client coordinates; `total` rows of which
    // `visible` show from `first` on.
    DropListScrollBar(RECT place, int total, int visible, int first)
        : place_(place), total_(total), visible_(visible), first_(first) {}

    void paint(HDC dc) const;
    Part partAt(int x, int y) const;
    RECT thumb() const;
    // The first row in view when the thumb's top is at `thumbTop`, kept in range.
    int firstForThumbTop(int thumbTop) const;

private:
    int trackTop() const { return place_.top + kScrollBarWidth; }
    int trackBottom() const { return place_.bottom - kScrollBarWidth; }
    int thumbLength() const;
    int lastFirst() const { return total_ > visible_ ? total_ - visible_ : 0; }

    RECT place_;
    int total_;
    int visible_;
    int first_;
};

}  // namespace device
