/*
 * Keeps a page's scroll offset within its height and turns the stylus on the bar into new offsets.
 * The bar is built afresh from the window's client area for each paint, press and drag, so only
 * the offset, the height and the grip on the thumb last between calls. A press on the thumb starts
 * a drag that penMove follows until penUp. Nothing here repaints or moves child windows; that
 * falls to the caller.
 */
#include "platform/form/form_scroll.h"

#include <algorithm>

#include "platform/controls/drop_list_scroll_bar.h"

namespace device::pim {
namespace {

constexpr int kScrollUnit = 10;  // pixels per step of the bar

int ClientHeight(HWND page) {
    RECT client{};
    GetClientRect(page, &client);
    return client.bottom;
}

DropListScrollBar BarOf(HWND page, int height, int offset) {
    RECT client{};
    GetClientRect(page, &client);
    const RECT bar{client.right - kScrollBarWidth, 0, client.right, client.bottom};
    // The page's height rounds up to whole steps and the visible part down: 405 pixels make 41
    // steps, a client height of 268 makes 26.
    return DropListScrollBar(bar, (height + kScrollUnit - 1) / kScrollUnit,
                             static_cast<int>(client.bottom) / kScrollUnit, offset / kScrollUnit);
}

}  // namespace

bool PageScroll::scrollTo(HWND page, int offset) {
    // The inner max keeps the range valid for a page shorter than its window, whose offset is then
    // 0.
    offset = std::clamp(offset, 0, std::max(0, height_ - ClientHeight(page)));
    if (offset == offset_) return false;
    offset_ = offset;
    return true;
}

bool PageScroll::showsBar(HWND page) const { return height_ > ClientHeight(page); }

void PageScroll::paintBar(HWND page, HDC dc) const {
    if (showsBar(page)) BarOf(page, height_, offset_).paint(dc);
}

bool PageScroll::penDown(HWND page, int x, int y) {
    if (!showsBar(page)) return false;
    using Part = DropListScrollBar::Part;
    const DropListScrollBar bar = BarOf(page, height_, offset_);
    // One step less than the window, so a strip of the old view stays visible.
    const int pageStep = ClientHeight(page) - kScrollUnit;
    switch (bar.partAt(x, y)) {
        case Part::Thumb:
            // Remembering where the thumb was gripped keeps it from jumping under the stylus.
            thumbGrip_ = y - bar.thumb().top;
            SetCapture(page);
            return true;
        case Part::LineUp:
            scrollTo(page, offset_ - kScrollUnit);
            return true;
        case Part::LineDown:
            scrollTo(page, offset_ + kScrollUnit);
            return true;
        case Part::PageUp:
            scrollTo(page, offset_ - pageStep);
            return true;
        case Part::PageDown:
            scrollTo(page, offset_ + pageStep);
            return true;
        case Part::None:
            return false;
    }
    return false;
}

bool PageScroll::penMove(HWND page, int y) {
    if (thumbGrip_ < 0) return false;
    scrollTo(page, BarOf(page, height_, offset_).firstForThumbTop(y - thumbGrip_) * kScrollUnit);
    return true;
}

void PageScroll::penUp() {
    // Without a grip the capture was not taken here, so it is not released.
    if (thumbGrip_ < 0) return;
    thumbGrip_ = -1;
    ReleaseCapture();
}

}  // namespace device::pim
