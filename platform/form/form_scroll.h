// A page of the form taller than its window: how far it is scrolled, and
// the scroll bar along its right edge that the stylus works.
#pragma once

#include "platform/window/window.h"

namespace device::pim {

class PageScroll {
public:
    int offset() const { return offset_; }
    // The page's whole height, as laid out.
    int height() const { return height_; }
    void setHeight(int height) { height_ = height; }
    // The offset kept within the page; false when it did not change.
    bool scrollTo(HWND page, int offset);
    bool showsBar(HWND page) const;
    void paintBar(HWND page, HDC dc) const;
    // The stylus on the bar: a step, a page, or the thumb taken (the page
    // captures the stylus). False when the point is not on the bar.
    bool penDown(HWND page, int x, int y);
    // While the thumb is held; false otherwise.
    bool penMove(HWND page, int y);
    void penUp();

private:
    int offset_ = 0;
    int height_ = 0;
    int thumbGrip_ = -1;  // while the thumb is held: the stylus's offset in it
};

}  // namespace device::pim
