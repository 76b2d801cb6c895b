/*
 * Turns a rectangle and three row counts into the geometry of a scroll bar, used alike for
 * painting and for finding the part under a point. Everything is computed from the values given at
 * construction, so a scrolled list needs a new object. thumb maps the first row to a pixel
 * position, and firstForThumbTop maps a dragged position back to a row.
 */
#include "platform/controls/drop_list_scroll_bar.h"

#include <algorithm>

#include "platform/controls/control_paint.h"

namespace device {
namespace {

constexpr int kShortestThumb = 8;
constexpr COLORREF kTrack = RGB(222, 222, 222);

// A solid triangle of four rows, pointing up or down, centred in the box.
void DrawArrow(HDC dc, const RECT& box, bool up) {
    const int middle = (box.left + box.right) / 2;
    const int top = (box.top + box.bottom) / 2 - 2;
    for (int row = 0; row < 4; ++row) {
        // The rows are 1, 3, 5 and 7 pixels wide going down for an up arrow, and the reverse for a
        // down arrow.
        const int half = up ? row : 3 - row;
        FillSolid(dc, {middle - half, top + row, middle + half + 1, top + row + 1}, kInk);
    }
}

}  // namespace

int DropListScrollBar::thumbLength() const {
    const int track = trackBottom() - trackTop();
    if (total_ <= 0) return track;
    // In a track of 100 pixels, 5 rows of 20 give a thumb of 25, and 5 of 200 give 2, raised to 8.
    // A track shorter than that lowers the minimum too, since std::clamp needs its bounds in
    // order.
    return std::clamp(track * visible_ / total_, std::min(kShortestThumb, track), track);
}

RECT DropListScrollBar::thumb() const {
    const int free = trackBottom() - trackTop() - thumbLength();
    const int top = trackTop() + (lastFirst() > 0 ? free * first_ / lastFirst() : 0);
    return {place_.left, top, place_.right, top + thumbLength()};
}

int DropListScrollBar::firstForThumbTop(int thumbTop) const {
    const int free = trackBottom() - trackTop() - thumbLength();
    if (free <= 0) return 0;
    const int offset = std::clamp(thumbTop - trackTop(), 0, free);
    // Half the divisor is added to round to the nearest row: with 75 free pixels and 15 as the
    // last first row, offset 38 gives (570 + 37) / 75 = 8, where plain division gives 7.
    return (offset * lastFirst() + free / 2) / free;
}

DropListScrollBar::Part DropListScrollBar::partAt(int x, int y) const {
    if (!Contains(place_, x, y)) return Part::None;
    if (y < trackTop()) return Part::LineUp;
    if (y >= trackBottom()) return Part::LineDown;
    const RECT knob = thumb();
    if (y < knob.top) return Part::PageUp;
    if (y >= knob.bottom) return Part::PageDown;
    return Part::Thumb;
}

void DropListScrollBar::paint(HDC dc) const {
    FillSolid(dc, place_, kTrack);
    const RECT up{place_.left, place_.top, place_.right, trackTop()};
    const RECT down{place_.left, trackBottom(), place_.right, place_.bottom};
    for (const RECT& box : {up, down, thumb()}) {
        FillSolid(dc, box, kPaper);
        FrameSolid(dc, box, 1, kInk);
    }
    DrawArrow(dc, up, true);
    DrawArrow(dc, down, false);
    FillSolid(dc, {place_.left, place_.top, place_.left + 1, place_.bottom}, kInk);
}

}  // namespace device
