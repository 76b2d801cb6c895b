// The navigation bar across the top of the screen: the title of the active
// window, the clock, and the "ok" of a full-screen dialog that asked for one.
// It never takes the activation, and repaints when the active window or a
// title changes (through the window service's shell observer) and at every
// minute.
#include <cstdio>

#include "platform/base/text.h"
#include "platform/locale/locale.h"
#include "platform/shell/shell_internal.h"

namespace device {
namespace {

constexpr UINT_PTR kClockTimer = 1;
constexpr int kMargin = 6;
// 26 pixels wide and 18 high; painting and both pen handlers use this one rectangle, so what is
// drawn is what can be tapped.
constexpr RECT kDoneButton{kScreenWidth - 30, 4, kScreenWidth - 4, 22};

// GWL_USERDATA: whether the stylus holds the "ok" down.
bool DonePressed(HWND bar) { return GetWindowLongW(bar, GWL_USERDATA) != 0; }
void SetDonePressed(HWND bar, bool pressed) {
    // SetWindowLongW returns the previous value, so the bar is repainted only when the state
    // really changes.
    if (SetWindowLongW(bar, GWL_USERDATA, pressed) != pressed) InvalidateRect(bar, nullptr, FALSE);
}

// The window whose title the bar shows: the active one; its owners lend
// their title to a window without one.
HWND TitledWindow() {
    // The walk ends with null when neither the active window nor a window above it has a title;
    // Paint then leaves that space blank.
    HWND window = GetActiveWindow();
    while (window && GetWindowTextLengthW(window) == 0) window = GetParent(window);
    return window;
}

std::u16string ClockText() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR hourCycle[4] = {};  // "1": a 24-hour clock
    // If the query fails the buffer stays zeroed and the clock falls back to the 12-hour form.
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, hourCycle, 4);
    char text[16];
    // In the 12-hour form hour 0 becomes (0 + 11) % 12 + 1 = 12, hour 12 stays 12 and hour 13
    // becomes 1.
    if (hourCycle[0] == u'1')
        std::snprintf(text, sizeof text, "%d:%02d", now.wHour, now.wMinute);
    else
        std::snprintf(text, sizeof text, "%d:%02d %s", (now.wHour + 11) % 12 + 1, now.wMinute,
                      now.wHour < 12 ? "AM" : "PM");
    return FromUtf8(text);
}

// Wakes the bar when the next minute begins.
void ArmClock(HWND bar) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // At 56 seconds and 300 milliseconds this gives 4 * 1000 - 300 = 3700. With seconds up to 59
    // the result lies between 1 and 60000, never 0.
    const UINT untilNextMinute = (60 - now.wSecond) * 1000 - now.wMilliseconds;
    SetTimer(bar, kClockTimer, untilNextMinute, nullptr);
}

void DrawBarText(HDC dc, const std::u16string& text, RECT box, UINT format, LONG weight) {
    // The font is declared before the selection so that it is destroyed after it, once the DC no
    // longer uses it.
    GdiObject font(CreateTahomaFont(kSystemFontHeight, weight));
    Selection selected(dc, font.get());
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              format | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void PaintDoneButton(HDC dc, bool pressed) {
    FillSolid(dc, kDoneButton, pressed ? kPaper : kShellBlue);
    FrameSolid(dc, kDoneButton, 1, kPaper);
    SetTextColor(dc, pressed ? kShellBlue : kPaper);
    DrawBarText(dc, u"ok", kDoneButton, DT_CENTER, FW_BOLD);
}

void Paint(HWND bar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    FillSolid(dc, {0, 0, kScreenWidth, kNavigationBarHeight}, kShellBlue);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kPaper);
    const bool done = HasDoneButton(GetActiveWindow());
    // The clock moves left to make room for the "ok" button. Its box is 60 pixels wide, and the
    // title ends where that box begins.
    const int clockRight = done ? kDoneButton.left - kMargin : kScreenWidth - kMargin;
    const std::u16string clock = ClockText();
    DrawBarText(dc, clock, {clockRight - 60, 0, clockRight, kNavigationBarHeight}, DT_RIGHT,
                FW_NORMAL);
    if (HWND titled = TitledWindow())
        DrawBarText(dc, WindowText(titled), {kMargin, 0, clockRight - 60, kNavigationBarHeight},
                    DT_LEFT, FW_BOLD);
    // Drawn last, because PaintDoneButton changes the text colour of the DC.
    if (done) PaintDoneButton(dc, DonePressed(bar));
    EndPaint(bar, &paint);
}

void OnPenDown(HWND bar, int x, int y) {
    if (!HasDoneButton(GetActiveWindow()) || !Contains(kDoneButton, x, y)) return;
    // With the capture the bar also gets a pen-up that happens outside it, so the button cannot
    // stay pressed.
    SetCapture(bar);
    SetDonePressed(bar, true);
}

void OnPenUp(HWND bar, int x, int y) {
    if (!DonePressed(bar)) return;
    // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds nothing
    // left to change.
    SetDonePressed(bar, false);
    ReleaseCapture();
    // The active window is asked for again, since it may have changed while the pen was down. The
    // command is posted, so the dialog acts on it after this handler has returned.
    HWND dialog = GetActiveWindow();
    if (Contains(kDoneButton, x, y) && HasDoneButton(dialog))
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
}

LRESULT CALLBACK NavigationBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_CREATE:
            ArmClock(bar);
            return 0;
        case WM_PAINT:
            Paint(bar);
            return 0;
        case WM_ERASEBKGND:
            // Paint fills the whole bar itself; erasing first would only make it flicker.
            return 1;
        case WM_TIMER:
            // A timer repeats with its old interval, which fitted only the minute it was set in,
            // so it is set anew each time under the same id.
            ArmClock(bar);
            InvalidateRect(bar, nullptr, FALSE);
            return 0;
        case WM_LBUTTONDOWN:
            OnPenDown(bar, x, y);
            return 0;
        case WM_LBUTTONUP:
            OnPenUp(bar, x, y);
            return 0;
        case WM_CAPTURECHANGED:
            // Another window has taken the stylus: the press is dropped, and a later pen-up sends
            // no command.
            if (reinterpret_cast<HWND>(lParam) != bar) SetDonePressed(bar, false);
            return 0;
        case WM_DESTROY:
            KillTimer(bar, kClockTimer);
            // Forgetting the handle lets the next RefreshNavigationBar create a new bar.
            Shell().navigationBar = nullptr;
            return 0;
    }
    return DefWindowProcW(bar, message, wParam, lParam);
}

}  // namespace

// Has to run before RefreshNavigationBar first creates the bar, which names this class.
void RegisterNavigationBarClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = NavigationBarProc;
    windowClass.lpszClassName = kNavigationBarClass;
    RegisterClassW(&windowClass);
}

// Creates the bar on first use and afterwards only asks for a repaint. If the creation fails the
// handle stays null and the next call tries again.
void RefreshNavigationBar() {
    ShellState& shell = Shell();
    if (shell.creatingNavigationBar) return;
    if (shell.navigationBar && IsWindow(shell.navigationBar)) {
        InvalidateRect(shell.navigationBar, nullptr, FALSE);
        return;
    }
    // Creating or showing a window can lead back into this function before the handle is stored;
    // the flag keeps such a call from making a second bar.
    shell.creatingNavigationBar = true;
    shell.navigationBar =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kNavigationBarClass, u"", WS_POPUP, 0, 0,
                        kScreenWidth, kNavigationBarHeight, nullptr, nullptr, nullptr, nullptr);
    if (shell.navigationBar) ShowWindow(shell.navigationBar, SW_SHOWNA);
    shell.creatingNavigationBar = false;
}

}  // namespace device
