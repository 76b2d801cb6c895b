// TrackPopupMenuEx: a menu shown in a window of its own above everything,
// with the stylus captured, and a message loop of its own until the user
// chooses or cancels.
#include <algorithm>

#include "platform/shell/shell_internal.h"

namespace device {
namespace {

constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 7;
constexpr int kTextMargin = 10;  // before and after an item's text
constexpr int kMinimumWidth = 60;

// One open menu: its items, where they are, and how the user is getting on.
struct Tracking {
    HMENU menu = nullptr;  // what MN_GETHMENU answers
    std::vector<MenuItem> items;
    std::vector<RECT> rows;  // client coordinates, one per item
    SIZE size{};
    int highlighted = -1;
    bool penDownInside = false;  // a pen-up chooses only after a pen-down on the open menu
    bool dismissing = false;     // a tap outside: the menu ends when that pen comes up
    bool done = false;
    UINT chosen = 0;
};

Tracking* TrackingOf(HWND popup) {
    return reinterpret_cast<Tracking*>(GetWindowLongW(popup, GWL_USERDATA));
}

void Layout(Tracking& tracking) {
    HDC dc = GetDC(nullptr);
    GdiObject font(CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
    int width = kMinimumWidth;
    {
        Selection selected(dc, font.get());
        for (const MenuItem& item : tracking.items) {
            SIZE text{};
            GetTextExtentPoint32W(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text);
            width = std::max<int>(width, text.cx + 2 * kTextMargin + 2);
        }
    }
    ReleaseDC(nullptr, dc);
    int top = 2;  // the frame and a pixel of white
    for (const MenuItem& item : tracking.items) {
        const int height = (item.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        tracking.rows.push_back({1, top, width - 1, top + height});
        top += height;
    }
    tracking.size = {width, top + 2};
}

// The menu's left or top edge for the alignment, flipped to the other side
// of the point when it does not fit there, and kept on the screen.
int Place(int point, int extent, int screenExtent, bool centred, bool farSide) {
    int edge = centred ? point - extent / 2 : farSide ? point - extent : point;
    if (!centred && !farSide && edge + extent > screenExtent) edge = point - extent;
    if (!centred && farSide && edge < 0) edge = point;
    return std::clamp(edge, 0, std::max(0, screenExtent - extent));
}

int RowAt(const Tracking& tracking, int x, int y) {
    for (std::size_t row = 0; row < tracking.rows.size(); ++row)
        if (Contains(tracking.rows[row], x, y)) return static_cast<int>(row);
    return -1;
}

void Highlight(HWND popup, Tracking& tracking, int row) {
    if (row >= 0 && !IsChoosable(tracking.items[static_cast<std::size_t>(row)])) row = -1;
    if (row == tracking.highlighted) return;
    tracking.highlighted = row;
    InvalidateRect(popup, nullptr, FALSE);
}

void Finish(Tracking& tracking, int row) {
    tracking.done = true;
    if (row >= 0) tracking.chosen = tracking.items[static_cast<std::size_t>(row)].id;
}

// A tick in the item's left margin, two pixels thick, its low point at
// (left + 2, middle + 2).
void PaintCheckMark(HDC dc, int left, int middle, COLORREF ink) {
    for (int step = 0; step < 7; ++step) {
        const int y = step < 3 ? middle + step - 1 : middle + 5 - step;
        FillSolid(dc, {left + step, y, left + step + 1, y + 2}, ink);
    }
}

void PaintItem(HDC dc, const MenuItem& item, const RECT& row, bool highlighted) {
    if (item.flags & MF_SEPARATOR) {
        const int middle = (row.top + row.bottom) / 2;
        FillSolid(dc, {row.left + 3, middle, row.right - 3, middle + 1}, kInk);
        return;
    }
    if (highlighted) FillSolid(dc, row, kShellBlue);
    const COLORREF ink = highlighted ? kPaper : IsChoosable(item) ? kInk : kGreyedInk;
    if (item.flags & MF_CHECKED) PaintCheckMark(dc, row.left + 2, (row.top + row.bottom) / 2, ink);
    SetTextColor(dc, ink);
    RECT text{row.left + kTextMargin - 1, row.top, row.right - kTextMargin, row.bottom};
    DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void Paint(HWND popup, const Tracking& tracking) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(popup, &paint);
    const RECT client{0, 0, tracking.size.cx, tracking.size.cy};
    FillSolid(dc, client, kPaper);
    FrameSolid(dc, client, 1, kInk);
    {
        GdiObject font(CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
        Selection selected(dc, font.get());
        SetBkMode(dc, TRANSPARENT);
        for (std::size_t row = 0; row < tracking.items.size(); ++row)
            PaintItem(dc, tracking.items[row], tracking.rows[row],
                      static_cast<int>(row) == tracking.highlighted);
    }
    EndPaint(popup, &paint);
}

void OnPenDown(HWND popup, Tracking& tracking, int x, int y) {
    if (!Contains({0, 0, tracking.size.cx, tracking.size.cy}, x, y)) {
        // A tap outside cancels, and none of it reaches the window below.
        tracking.dismissing = true;
        ShowWindow(popup, SW_HIDE);
        return;
    }
    tracking.penDownInside = true;
    Highlight(popup, tracking, RowAt(tracking, x, y));
}

void OnPenUp(HWND popup, Tracking& tracking, int x, int y) {
    if (tracking.dismissing) Finish(tracking, -1);
    if (!tracking.penDownInside) return;
    tracking.penDownInside = false;
    const int row = RowAt(tracking, x, y);
    if (row >= 0 && IsChoosable(tracking.items[static_cast<std::size_t>(row)]))
        Finish(tracking, row);
    else
        Highlight(popup, tracking, -1);
}

// The next choosable row from the highlighted one, in the direction.
int NextRow(const Tracking& tracking, int step) {
    const int count = static_cast<int>(tracking.items.size());
    int row = tracking.highlighted;
    for (int tries = 0; tries < count; ++tries) {
        row = row < 0 ? (step > 0 ? 0 : count - 1) : (row + step + count) % count;
        if (IsChoosable(tracking.items[static_cast<std::size_t>(row)])) return row;
    }
    return -1;
}

// Keys belong to the menu while it is open. Return and Escape act on their
// release, so that the release does not reach the window below afterwards.
void OnKey(HWND popup, Tracking& tracking, const MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_UP)
        Highlight(popup, tracking, NextRow(tracking, -1));
    if (message.message == WM_KEYDOWN && message.wParam == VK_DOWN)
        Highlight(popup, tracking, NextRow(tracking, +1));
    if (message.message == WM_KEYUP && message.wParam == VK_ESCAPE) Finish(tracking, -1);
    if (message.message == WM_KEYUP && message.wParam == VK_RETURN && tracking.highlighted >= 0)
        Finish(tracking, tracking.highlighted);
}

bool IsKeyMessage(UINT message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
}

LRESULT CALLBACK PopupMenuProc(HWND popup, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto& creation = *reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongW(popup, GWL_USERDATA, reinterpret_cast<LONG_PTR>(creation.lpCreateParams));
        return 0;
    }
    Tracking* tracking = TrackingOf(popup);
    if (!tracking) return DefWindowProcW(popup, message, wParam, lParam);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_PAINT:
            Paint(popup, *tracking);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case MN_GETHMENU:
            return reinterpret_cast<LRESULT>(tracking->menu);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnPenDown(popup, *tracking, x, y);
            return 0;
        case WM_MOUSEMOVE:
            if (tracking->penDownInside) Highlight(popup, *tracking, RowAt(*tracking, x, y));
            return 0;
        case WM_LBUTTONUP:
            OnPenUp(popup, *tracking, x, y);
            return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != popup) Finish(*tracking, -1);
            return 0;
    }
    return DefWindowProcW(popup, message, wParam, lParam);
}

// Runs the menu's own message loop until the choice is made.
void RunMenu(HWND popup, Tracking& tracking) {
    SetCapture(popup);
    MSG message;
    while (!tracking.done) {
        // The program is closing: the menu closes as if tapped outside.
        if (CloseAsked()) {
            Finish(tracking, -1);
            break;
        }
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {  // the program is quitting: let its own loop see it
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0) break;
        if (IsKeyMessage(message.message)) {
            OnKey(popup, tracking, message);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (GetCapture() == popup) ReleaseCapture();
}

}  // namespace

void RegisterPopupMenuClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PopupMenuProc;
    windowClass.lpszClassName = kPopupMenuClass;
    RegisterClassW(&windowClass);
}

}  // namespace device

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS) {
    device::EnsureShellClasses();
    device::Tracking tracking;
    tracking.menu = menu;
    if (!device::GetMenuItems(menu, tracking.items) || tracking.items.empty()) return FALSE;
    device::Layout(tracking);
    const int left = device::Place(x, tracking.size.cx, device::kScreenWidth,
                                   flags & TPM_CENTERALIGN, flags & TPM_RIGHTALIGN);
    const int top = device::Place(y, tracking.size.cy, device::kScreenHeight,
                                  flags & TPM_VCENTERALIGN, flags & TPM_BOTTOMALIGN);
    HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, device::kPopupMenuClass, u"",
                                 WS_POPUP, left, top, tracking.size.cx, tracking.size.cy, owner,
                                 nullptr, nullptr, &tracking);
    if (!popup) return FALSE;
    ShowWindow(popup, SW_SHOWNA);
    device::RunMenu(popup, tracking);
    DestroyWindow(popup);
    if (tracking.chosen && !(flags & TPM_NONOTIFY) && owner)
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(tracking.chosen), 0), 0);
    return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(tracking.chosen) : TRUE;
}
