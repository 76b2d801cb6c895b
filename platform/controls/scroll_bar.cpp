/*
 * Derives the rectangles of the arrows, track and thumb from one bar rectangle and a count, page
 * and position, and uses those same rectangles for hit testing, dragging and painting, so what is
 * drawn and what responds agree. No geometry is stored: each call works it out again from the two
 * members set in the constructor. The position methods only return a new position and leave the
 * range as it was, so the caller applies the result and builds a new bar from it.
 */
#include "platform/controls/scroll_bar.h"

#include <algorithm>

#include "platform/controls/control_paint.h"

namespace device {
namespace {

constexpr int kMinimumThumbLength = 8;
constexpr COLORREF kThumbFill = RGB(192, 192, 192);

// A filled triangle of `rows` lines pointing up or down, centred in the box.
void DrawArrow(HDC dc, const RECT& box, bool up) {
    constexpr int rows = 4;
    const int centre = (box.left + box.right) / 2;
    const int top = (box.top + box.bottom - rows) / 2;
    for (int row = 0; row < rows; ++row) {
        // Counts the pixels on each side of the centre: 0, 1, 2, 3 for an up arrow, which gives
        // rows 1, 3, 5 and 7 pixels wide, and the reverse for a down arrow.
        const int half = up ? row : rows - 1 - row;
        FillSolid(dc, {centre - half, top + row, centre + half + 1, top + row + 1}, kInk);
    }
}

}  // namespace

VerticalScrollBar::VerticalScrollBar(const RECT& bar, const ScrollRange& range)
    : bar_(bar), range_(range) {}

RECT VerticalScrollBar::upArrow() const {
    // Arrows are square while the bar has room for two. A bar 13 wide and 20 high gives each arrow
    // 10 lines and leaves an empty track.
    const int height = std::min<int>(bar_.right - bar_.left, (bar_.bottom - bar_.top) / 2);
    return {bar_.left, bar_.top, bar_.right, bar_.top + height};
}

RECT VerticalScrollBar::downArrow() const {
    const int height = upArrow().bottom - bar_.top;
    return {bar_.left, bar_.bottom - height, bar_.right, bar_.bottom};
}

RECT VerticalScrollBar::track() const {
    return {bar_.left, upArrow().bottom, bar_.right, downArrow().top};
}

int VerticalScrollBar::maximumPosition() const { return std::max(0, range_.count - range_.page); }

// The thumb takes the same share of the track as the page takes of the count: a track of 74 with
// 10 of 50 lines shown gives 74 * 10 / 50 = 14. With 500 lines the share is 1, which is raised to
// 8. The outer min keeps the thumb inside a track shorter than that minimum.
int VerticalScrollBar::ThumbLength() const {
    const int length = track().bottom - track().top;
    if (range_.count <= 0) return length;
    const int proportional = static_cast<int>(
        static_cast<long long>(length) * std::clamp(range_.page, 0, range_.count) / range_.count);
    return std::min(length, std::max(kMinimumThumbLength, proportional));
}

RECT VerticalScrollBar::thumb() const {
    const RECT lane = track();
    const int travel = lane.bottom - lane.top - ThumbLength();
    const int maximum = maximumPosition();
    const int position = std::clamp(range_.position, 0, maximum);
    // With a travel of 60, a maximum of 40 and position 10, the thumb starts 60 * 10 / 40 = 15
    // below the track's top. A maximum of 0 would divide by zero, so the thumb then rests at the
    // top.
    const int top =
        lane.top +
        (maximum > 0 ? static_cast<int>(static_cast<long long>(travel) * position / maximum) : 0);
    return {lane.left, top, lane.right, top + ThumbLength()};
}

ScrollPart VerticalScrollBar::PartAt(int x, int y) const {
    if (!Contains(bar_, x, y)) return ScrollPart::None;
    if (Contains(upArrow(), x, y)) return ScrollPart::LineUp;
    if (Contains(downArrow(), x, y)) return ScrollPart::LineDown;
    // Points outside the bar and on the arrows are already gone, so y alone decides between the
    // track above, the thumb and the track below.
    const RECT knob = thumb();
    if (y < knob.top) return ScrollPart::PageUp;
    if (y >= knob.bottom) return ScrollPart::PageDown;
    return ScrollPart::Thumb;
}

// The inverse of thumb(): with a travel of 60 and a maximum of 40, an offset of 15 gives (600 +
// 30) / 60 = 10.
int VerticalScrollBar::PositionForThumbTop(int thumbTop) const {
    const RECT lane = track();
    const int travel = lane.bottom - lane.top - ThumbLength();
    if (travel <= 0) return 0;
    const int offset = std::clamp<int>(thumbTop - lane.top, 0, travel);
    // Rounded to the nearest position, so the thumb follows the stylus evenly.
    return static_cast<int>((static_cast<long long>(offset) * maximumPosition() + travel / 2) /
                            travel);
}

// Thumb and None move nothing, but the result is still brought into the valid range.
int VerticalScrollBar::PositionAfter(ScrollPart part) const {
    const int page = std::max(1, range_.page);
    int position = range_.position;
    if (part == ScrollPart::LineUp) position -= 1;
    if (part == ScrollPart::LineDown) position += 1;
    if (part == ScrollPart::PageUp) position -= page;
    if (part == ScrollPart::PageDown) position += page;
    return std::clamp(position, 0, maximumPosition());
}

void VerticalScrollBar::Draw(HDC dc) const {
    FillSolid(dc, bar_, kPaper);
    FillSolid(dc, {bar_.left, bar_.top, bar_.left + 1, bar_.bottom}, kInk);
    const RECT up = upArrow();
    const RECT down = downArrow();
    FillSolid(dc, {up.left, up.bottom - 1, up.right, up.bottom}, kInk);
    FillSolid(dc, {down.left, down.top, down.right, down.top + 1}, kInk);
    DrawArrow(dc, {up.left + 1, up.top, up.right, up.bottom - 1}, true);
    DrawArrow(dc, {down.left + 1, down.top + 1, down.right, down.bottom}, false);
    const RECT knob = thumb();
    // A thumb that would fill the whole track has nowhere to go and is not drawn.
    if (knob.bottom - knob.top < track().bottom - track().top) {
        FillSolid(dc, knob, kThumbFill);
        FrameSolid(dc, knob, 1, kInk);
    }
}

}  // namespace device
