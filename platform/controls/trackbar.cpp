// The trackbar: the thumb's place on the channel, its painting, and the
// stylus and keys that move it.
#include "platform/controls/trackbar.h"

#include <algorithm>
#include <memory>

#include "platform/controls/control_classes.h"
#include "platform/window/window_device.h"

namespace device {
namespace {

constexpr int kThumbWidth = 11;
constexpr int kLongestThumb = 18;
// 11 / 2 + 2 = 7 pixels, so at either end of its travel the thumb still lies inside the control.
constexpr int kChannelEnd = kThumbWidth / 2 + 2;  // the thumb's centre stays this far inside
constexpr int kTickLength = 3;

// The state of one trackbar window, reached through its window slot. MoveTo and SetRange keep
// `position` between `minimum` and the larger of the two bounds.
struct Trackbar {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int grip = -1;          // while the thumb is dragged: the pen's offset from its centre
    bool paging = false;    // a tap on the channel waits for its release
    bool keyMoved = false;  // an arrow key moved the thumb; its release ends the track
};

// The state sits in the first slot after the common ones, so the class needs one slot more than
// they do.
constexpr int kStateSlot = SlotOffset(kCommonSlotCount);
constexpr int kSlotCount = kCommonSlotCount + 1;

// The span the thumb's centre moves along.
int SpanLeft() { return kChannelEnd; }
int SpanRight(HWND window) {
    // The right end is at least one pixel past the left, even in a very narrow control. PositionAt
    // divides by the difference and depends on this.
    return std::max<int>(SpanLeft() + 1, ClientRectOf(window).right - kChannelEnd - 1);
}

// In a client area 115 wide the centre moves from 7 to 107. With a range of 0 to 100, position 25
// lands at 7 + 25 * 100 / 100 = 32. An empty or reversed range puts the thumb at the left end.
int CentreOf(HWND window, const Trackbar& bar) {
    const int range = bar.maximum - bar.minimum;
    if (range <= 0) return SpanLeft();
    return SpanLeft() + static_cast<int>(static_cast<long long>(bar.position - bar.minimum) *
                                         (SpanRight(window) - SpanLeft()) / range);
}

// The position whose thumb centre is nearest to x.
int PositionAt(HWND window, const Trackbar& bar, int x) {
    const int span = SpanRight(window) - SpanLeft();
    const long long offset = std::clamp(x - SpanLeft(), 0, span);
    const long long range = bar.maximum - bar.minimum;
    // Half the span is added to round to the nearest position. With a span of 100 and a range of 0
    // to 10, an offset of 25 gives (250 + 50) / 100 = 3.
    return bar.minimum + static_cast<int>((offset * range + span / 2) / span);
}

RECT ThumbRect(HWND window, const Trackbar& bar) {
    const RECT client = ClientRectOf(window);
    // The thumb leaves a line free above and below it in a control too low for the full 18: a
    // height of 16 gives a thumb of 14.
    const int height = std::min<int>(kLongestThumb, client.bottom - 2);
    const int top = (client.bottom - height) / 2;
    const int centre = CentreOf(window, bar);
    // The right edge is exclusive, so 5 pixels on each side and the centre itself make up the 11.
    return {centre - kThumbWidth / 2, top, centre + kThumbWidth / 2 + 1, top + height};
}

void Paint(HWND window, const Trackbar& bar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const RECT client = ClientRectOf(window);
    FillRect(dc, &client, ControlColors(window, dc, WM_CTLCOLORSTATIC));
    const int middle = client.bottom / 2;
    // The channel reaches a little past the span at both ends, so the centre of the thumb is never
    // on its frame.
    const RECT channel{SpanLeft() - 2, middle - 2, SpanRight(window) + 3, middle + 2};
    FillSolid(dc, channel, kPaper);
    FrameSolid(dc, channel, 1, kInk);
    const RECT thumb = ThumbRect(window, bar);
    if (!(GetWindowLongW(window, GWL_STYLE) & TBS_NOTICKS))
        for (const int x : {SpanLeft(), SpanRight(window)})
            FillSolid(dc, {x, thumb.bottom, x + 1, thumb.bottom + kTickLength}, kInk);
    FillSolid(dc, thumb, bar.grip >= 0 ? kShellBlue : kPaper);
    FrameSolid(dc, thumb, 1, IsWindowEnabled(window) ? kInk : kGreyedInk);
    if (GetFocus() == window)  // a mark down the middle of the focused thumb
        FillSolid(dc,
                  {(thumb.left + thumb.right) / 2, thumb.top + 3,
                   (thumb.left + thumb.right) / 2 + 1, thumb.bottom - 3},
                  bar.grip >= 0 ? kPaper : kInk);
    EndPaint(window, &paint);
}

void Tell(HWND window, WORD code, int position) {
    // The message carries only the low 16 bits of the position. TBM_GETPOS returns the full value.
    SendMessageW(GetParent(window), WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                 reinterpret_cast<LPARAM>(window));
}

// Moves the thumb; true when the position changed.
bool MoveTo(HWND window, Trackbar& bar, int position) {
    // std::clamp needs its bounds in order, so a maximum below the minimum is replaced by the
    // minimum, which is then the one position allowed.
    position = std::clamp(position, bar.minimum, std::max(bar.minimum, bar.maximum));
    if (position == bar.position) return false;
    bar.position = position;
    InvalidateRect(window, nullptr, FALSE);
    return true;
}

// A fifth of the range, but at least 1 so that a tap still moves the thumb: 0 to 100 gives 20, 0
// to 3 gives 1.
int PageSize(const Trackbar& bar) { return std::max(1, (bar.maximum - bar.minimum) / 5); }

void OnPenDown(HWND window, Trackbar& bar, int x, int y) {
    // Focus sends the arrow keys here, and capture keeps the pen's moves and its release coming
    // when it leaves the control.
    SetFocus(window);
    SetCapture(window);
    const RECT thumb = ThumbRect(window, bar);
    if (Contains(thumb, x, y)) {
        bar.grip = x - CentreOf(window, bar);
        InvalidateRect(window, nullptr, FALSE);
        return;
    }
    bar.paging = true;
    const bool down = x < thumb.left;
    MoveTo(window, bar, bar.position + (down ? -PageSize(bar) : PageSize(bar)));
    // Sent even when the thumb was already at the end and did not move. The matching TB_ENDTRACK
    // waits for OnPenUp.
    Tell(window, down ? TB_PAGEUP : TB_PAGEDOWN, bar.position);
}

void OnPenMove(HWND window, Trackbar& bar, int x) {
    if (bar.grip < 0) return;
    // The parent hears only of changed positions; pen moves that round to the same position are
    // silent.
    if (MoveTo(window, bar, PositionAt(window, bar, x - bar.grip)))
        Tell(window, TB_THUMBTRACK, bar.position);
}

void OnPenUp(HWND window, Trackbar& bar) {
    // Remembered in a local because the drag state is cleared before the parent is told. A handler
    // in the parent that sends messages back then finds the drag already over.
    const bool dragged = bar.grip >= 0;
    if (!dragged && !bar.paging) return;
    bar.grip = -1;
    bar.paging = false;
    ReleaseCapture();
    InvalidateRect(window, nullptr, FALSE);
    if (dragged) Tell(window, TB_THUMBPOSITION, bar.position);
    Tell(window, TB_ENDTRACK, bar.position);
}

void OnKeyDown(HWND window, Trackbar& bar, WPARAM key) {
    const bool down = key == VK_LEFT || key == VK_UP;
    if (!down && key != VK_RIGHT && key != VK_DOWN) return;
    MoveTo(window, bar, bar.position + (down ? -1 : 1));
    // Set even when the thumb was at its end, because the parent has been sent a line message and
    // is owed a TB_ENDTRACK. A key that repeats sends many line messages but one end.
    bar.keyMoved = true;
    Tell(window, down ? TB_LINEUP : TB_LINEDOWN, bar.position);
}

void OnKeyUp(HWND window, Trackbar& bar) {
    if (!bar.keyMoved) return;
    bar.keyMoved = false;
    Tell(window, TB_ENDTRACK, bar.position);
}

// Serves all three range messages; those that set one bound pass the other unchanged. The position
// follows the range without a word to the parent: 80 becomes 50 when the range shrinks to 0 to 50.
void SetRange(HWND window, Trackbar& bar, int minimum, int maximum, WPARAM redraw) {
    bar.minimum = minimum;
    bar.maximum = maximum;
    bar.position = std::clamp(bar.position, minimum, std::max(minimum, maximum));
    if (redraw) InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK TrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Trackbar* bar = ControlState<Trackbar>(window, message, kStateSlot);
    if (!bar) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            Paint(window, *bar);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            OnPenDown(window, *bar, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_MOUSEMOVE:
            OnPenMove(window, *bar, GET_X_LPARAM(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnPenUp(window, *bar);
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the capture to another window abandons the drag or tap with no TB_ENDTRACK.
            // ReleaseCapture in OnPenUp also leads here, after the same fields were reset.
            if (reinterpret_cast<HWND>(lParam) != window) bar->grip = -1, bar->paging = false;
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(window, *bar, wParam);
            return 0;
        case WM_KEYUP:
            OnKeyUp(window, *bar);
            return 0;
        // The focus mark and the colour of the thumb's frame depend on these states, so the
        // control is painted again.
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        case TBM_GETPOS:
            return bar->position;
        case TBM_GETRANGEMIN:
            return bar->minimum;
        case TBM_GETRANGEMAX:
            return bar->maximum;
        case TBM_SETPOS:
            MoveTo(window, *bar, static_cast<int>(lParam));
            return 0;
        case TBM_SETRANGE:
            // The halves are read as signed 16-bit numbers, so a low word of 0xFFF6 means a
            // minimum of -10. The messages for a single bound take a full int instead.
            SetRange(window, *bar, static_cast<SHORT>(LOWORD(lParam)),
                     static_cast<SHORT>(HIWORD(lParam)), wParam);
            return 0;
        case TBM_SETRANGEMIN:
            SetRange(window, *bar, static_cast<int>(lParam), bar->maximum, wParam);
            return 0;
        case TBM_SETRANGEMAX:
            SetRange(window, *bar, bar->minimum, static_cast<int>(lParam), wParam);
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RegisterTrackbarClass() { RegisterControlClass(TRACKBAR_CLASSW, TrackbarProc, kSlotCount); }

}  // namespace device
