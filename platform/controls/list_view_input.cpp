// The list view's stylus and keys: taps select a row; Up and Down move the
// focused row and keep it visible; on the scroll bar (a child window of the
// list) the arrows and the track step while the stylus is held on them and
// the thumb follows the stylus.
#include <algorithm>

#include "platform/controls/list_view_internal.h"

namespace device {
namespace {

using Part = DropListScrollBar::Part;

constexpr LPCWSTR kScrollBarClass = u"ListViewScrollBar";
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstRepeatDelay = 400;  // ms the stylus rests before steps repeat
constexpr UINT kRepeatDelay = 80;

POINT PointOf(LPARAM position) { return {GET_X_LPARAM(position), GET_Y_LPARAM(position)}; }

void OnPenDown(HWND list, ListView& view, LPARAM position) {
    if (GetFocus() != list) SetFocus(list);
    LVHITTESTINFO hit{};
    hit.pt = PointOf(position);
    view.model.SelectOnly(HitTest(list, view, hit));
    Refresh(list, view);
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

// The stylus on the scroll bar window, at a point of the list's client area.

DropListScrollBar CurrentScrollBar(HWND list, const ListView& view) {
    return ScrollBarOf(LayoutOf(list, view), view);
}

// The rows one step of an arrow or the track moves.
int StepOf(Part part, int page) {
    page = std::max(1, page);
    switch (part) {
        case Part::LineUp:
            return -1;
        case Part::LineDown:
            return 1;
        case Part::PageUp:
            return -page;
        case Part::PageDown:
            return page;
        default:
            return 0;
    }
}

// One step of the held arrow or track; the track stops stepping once the
// thumb has come under the stylus, an arrow once the stylus left it or the
// end is reached. False when it did not move.
bool StepHeldPart(HWND list, ListView& view) {
    const ListLayout layout = LayoutOf(list, view);
    if (ScrollBarOf(layout, view).partAt(view.heldAt.x, view.heldAt.y) != view.held) return false;
    const int before = view.top;
    ScrollTo(list, view, view.top + StepOf(view.held, layout.fullRows));
    return view.top != before;
}

void PressScrollBar(HWND bar, HWND list, ListView& view, POINT point) {
    const DropListScrollBar geometry = CurrentScrollBar(list, view);
    view.held = geometry.partAt(point.x, point.y);
    view.heldAt = point;
    if (view.held == Part::None) return;
    SetCapture(bar);
    if (view.held == Part::Thumb) {
        view.grab = point.y - geometry.thumb().top;
        return;
    }
    StepHeldPart(list, view);
    SetTimer(bar, kRepeatTimer, kFirstRepeatDelay, nullptr);
}

void DragScrollBar(HWND list, ListView& view, POINT point) {
    if (view.held == Part::None) return;
    view.heldAt = point;
    if (view.held == Part::Thumb)
        ScrollTo(list, view, CurrentScrollBar(list, view).firstForThumbTop(point.y - view.grab));
}

void EndHold(HWND bar, ListView& view) {
    view.held = Part::None;
    KillTimer(bar, kRepeatTimer);
}

void RepeatHeldPart(HWND bar, HWND list, ListView& view) {
    // Nothing left to step: the timer stops, so the device can rest while
    // the stylus stays down.
    if (view.held == Part::None || view.held == Part::Thumb || !StepHeldPart(list, view)) {
        KillTimer(bar, kRepeatTimer);
        return;
    }
    SetTimer(bar, kRepeatTimer, kRepeatDelay, nullptr);
}

void PaintScrollBar(HWND bar, HWND list, const ListView& view) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    RECT area;
    GetClientRect(bar, &area);
    ScrollBarAt(area, LayoutOf(list, view), view).paint(dc);
    EndPaint(bar, &paint);
}

// A point of the bar's client area in the list's.
POINT InList(const ListView& view, LPARAM position) {
    const POINT point = PointOf(position);
    return {point.x + view.scrollBarPlace.left, point.y + view.scrollBarPlace.top};
}

LRESULT CALLBACK ScrollBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND list = GetParent(bar);
    ListView* view = list ? ListViewOf(list) : nullptr;
    if (!view) return DefWindowProcW(bar, message, wParam, lParam);
    switch (message) {
        case WM_PAINT:
            PaintScrollBar(bar, list, *view);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            PressScrollBar(bar, list, *view, InList(*view, lParam));
            return 0;
        case WM_MOUSEMOVE:
            DragScrollBar(list, *view, InList(*view, lParam));
            return 0;
        case WM_LBUTTONUP:
            if (view->held != Part::None) ReleaseCapture();
            EndHold(bar, *view);
            return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != bar) EndHold(bar, *view);
            return 0;
        case WM_TIMER:
            if (wParam == kRepeatTimer) RepeatHeldPart(bar, list, *view);
            return 0;
    }
    return DefWindowProcW(bar, message, wParam, lParam);
}

}  // namespace

bool HandleListInput(HWND list, ListView& view, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnPenDown(list, view, lParam);
            return true;
        case WM_KEYDOWN:
            OnKeyDown(list, view, wParam);
            return true;
        default:
            return false;
    }
}

void RegisterListScrollBarClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ScrollBarProc;
    windowClass.lpszClassName = kScrollBarClass;
    RegisterClassW(&windowClass);
}

HWND CreateListScrollBar(HWND list) {
    return CreateWindowExW(0, kScrollBarClass, u"", WS_CHILD, 0, 0, kScrollBarWidth, 1, list,
                           nullptr, nullptr, nullptr);
}

}  // namespace device
