// The list view's stylus and keys: taps select a row, the scroll bar's
// arrows and track step while the stylus is held on them, its thumb follows
// the stylus, and Up and Down move the focused row and keep it visible.
#include <algorithm>

#include "platform/controls/list_view_internal.h"

namespace device {
namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatDelay = 400;  // ms the stylus rests before steps repeat
constexpr UINT kRepeatDelay = 80;

POINT PointOf(LPARAM position) { return {GET_X_LPARAM(position), GET_Y_LPARAM(position)}; }

// One step of the held arrow or track; the track stops stepping once the
// thumb has come under the stylus, an arrow once the stylus left it.
void StepHeldPart(HWND list, ListView& view) {
    const VerticalScrollBar bar = ScrollBarOf(LayoutOf(list, view), view);
    if (bar.PartAt(view.heldAt.x, view.heldAt.y) != view.held) return;
    ScrollTo(list, view, bar.PositionAfter(view.held));
}

// A pen-down on the scroll bar; false when the point is not on it.
bool PressScrollBar(HWND list, ListView& view, POINT point) {
    const ListLayout layout = LayoutOf(list, view);
    if (!layout.scrollBar) return false;
    const VerticalScrollBar bar = ScrollBarOf(layout, view);
    const ScrollPart part = bar.PartAt(point.x, point.y);
    if (part == ScrollPart::None) return false;
    view.held = part;
    view.heldAt = point;
    SetCapture(list);
    if (part == ScrollPart::Thumb) {
        view.grab = point.y - bar.thumb().top;
    } else {
        StepHeldPart(list, view);
        SetTimer(list, kRepeatTimer, kFirstRepeatDelay, nullptr);
    }
    return true;
}

void OnPenDown(HWND list, ListView& view, LPARAM position) {
    const POINT point = PointOf(position);
    if (GetFocus() != list) SetFocus(list);
    if (PressScrollBar(list, view, point)) return;
    LVHITTESTINFO hit{};
    hit.pt = point;
    view.model.SelectOnly(HitTest(list, view, hit));
    Refresh(list, view);
}

void OnPenMove(HWND list, ListView& view, LPARAM position) {
    if (view.held == ScrollPart::None) return;
    view.heldAt = PointOf(position);
    if (view.held != ScrollPart::Thumb) return;
    const VerticalScrollBar bar = ScrollBarOf(LayoutOf(list, view), view);
    ScrollTo(list, view, bar.PositionForThumbTop(view.heldAt.y - view.grab));
}

void EndHold(HWND list, ListView& view) {
    view.held = ScrollPart::None;
    KillTimer(list, kRepeatTimer);
}

void OnPenUp(HWND list, ListView& view) {
    if (view.held == ScrollPart::None) return;
    EndHold(list, view);
    ReleaseCapture();
}

void OnRepeat(HWND list, ListView& view) {
    if (view.held == ScrollPart::None || view.held == ScrollPart::Thumb) {
        KillTimer(list, kRepeatTimer);
        return;
    }
    SetTimer(list, kRepeatTimer, kRepeatDelay, nullptr);
    StepHeldPart(list, view);
}

void OnKeyDown(HWND list, ListView& view, WPARAM key) {
    if (key != VK_UP && key != VK_DOWN) return;
    const int count = view.model.rowCount();
    if (count == 0) return;
    const int focused = view.model.NextRow(-1, LVNI_FOCUSED);
    const int step = key == VK_UP ? -1 : 1;
    const int target = focused < 0 ? 0 : std::clamp(focused + step, 0, count - 1);
    view.model.SelectOnly(target);
    EnsureVisible(list, view, target, false);
    Refresh(list, view);
}

}  // namespace

bool HandleListInput(HWND list, ListView& view, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnPenDown(list, view, lParam);
            return true;
        case WM_MOUSEMOVE:
            OnPenMove(list, view, lParam);
            return true;
        case WM_LBUTTONUP:
            OnPenUp(list, view);
            return true;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != list) EndHold(list, view);
            return true;
        case WM_TIMER:
            if (wParam != kRepeatTimer) return false;
            OnRepeat(list, view);
            return true;
        case WM_KEYDOWN:
            OnKeyDown(list, view, wParam);
            return true;
        default:
            return false;
    }
}

}  // namespace device
