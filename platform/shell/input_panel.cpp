// The software input panel: an on-screen keyboard in a topmost window above
// the menu bar that never takes the activation or the focus, so that its
// keys reach the window the user is typing into. A key goes into the
// device's input as the computer's keyboard's keys do: its key going down,
// the character it types, its key going up.
#include "platform/controls/control_classes.h"
#include "platform/shell/input_panel_keys.h"
#include "platform/shell/shell_internal.h"

namespace device {
namespace {

// The panel's bottom edge rests on the top of the menu bar, so raising it leaves the bar's
// input-panel button in reach.
constexpr int kPanelTop = kMenuBarTop - kInputPanelHeight;  // 214
constexpr COLORREF kKeyLines = RGB(160, 160, 160);

// The panel's state: which key the stylus holds, and the modifiers.
struct InputPanel {
    // While the panel has the capture this follows the stylus from key to key, so it names the key
    // now under it rather than the one first touched; -1 means none.
    int pressed = -1;  // index into the keys
    bool shift = false;
    bool capsLock = false;
};

// Null before WM_NCCREATE has stored the state and after WM_NCDESTROY has cleared it.
InputPanel* PanelOf(HWND panel) {
    return reinterpret_cast<InputPanel*>(GetWindowLongW(panel, GWL_USERDATA));
}

void PostKey(InputKind kind, UINT virtualKey) {
    InputEvent event{kind};
    event.key = virtualKey;
    PostInput(event);
}

void PostCharacter(WCHAR character) {
    InputEvent event{InputKind::Character};
    event.character = character;
    PostInput(event);
}

// Shift and caps lock change the panel's own state and post nothing, so a shifted letter reaches
// the application through its character, with no shift key event around it.
void Press(const PanelKey& key, InputPanel& state) {
    switch (key.action) {
        case KeyAction::Shift:
            state.shift = !state.shift;
            return;
        case KeyAction::CapsLock:
            state.capsLock = !state.capsLock;
            return;
        case KeyAction::Type:
            PostKey(InputKind::KeyDown, key.virtualKey);
            PostCharacter(TypedCharacter(key, state.shift, state.capsLock));
            PostKey(InputKind::KeyUp, key.virtualKey);
            state.shift = false;  // one character, as a handheld's shift works
            return;
        case KeyAction::Press:
            // The window's message loop makes WM_CHAR of Return, Backspace and Tab.
            PostKey(InputKind::KeyDown, key.virtualKey);
            PostKey(InputKind::KeyUp, key.virtualKey);
            return;
    }
}

void PaintKey(HDC dc, const PanelKey& key, const InputPanel& state, bool pressed) {
    const RECT place{key.left, key.top, key.left + key.width, key.top + kPanelKeyHeight};
    // The two Shift keys light together because they read the same flag.
    const bool latched = (key.action == KeyAction::Shift && state.shift) ||
                         (key.action == KeyAction::CapsLock && state.capsLock);
    // Leaves the key's left column and top row uncovered, where the line colour laid down by Paint
    // shows through: a key 16 pixels wide gets a face 15 wide.
    const RECT face{place.left + 1, place.top + 1, place.right, place.bottom};
    FillSolid(dc, face, pressed ? kShellBlue : latched ? kInk : kPaper);
    SetTextColor(dc, pressed || latched ? kPaper : kInk);
    const std::u16string label = KeyLabel(key, state.shift, state.capsLock);
    RECT box = face;
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Paint(HWND panel, const InputPanel& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(panel, &paint);
    FillSolid(dc, {0, 0, kScreenWidth, kInputPanelHeight}, kKeyLines);
    {
        ControlFont font(dc, nullptr);  // the system font
        SetBkMode(dc, TRANSPARENT);
        const std::vector<PanelKey>& keys = PanelKeys();
        for (std::size_t index = 0; index < keys.size(); ++index)
            PaintKey(dc, keys[index], state, static_cast<int>(index) == state.pressed);
    }
    EndPaint(panel, &paint);
}

void SetPressed(HWND panel, InputPanel& state, int index) {
    if (state.pressed == index) return;
    state.pressed = index;
    InvalidateRect(panel, nullptr, FALSE);
}

// A key types when the stylus is lifted on it.
void OnPenUp(HWND panel, InputPanel& state, int x, int y) {
    // Copied before the reset, because SetPressed and the WM_CAPTURECHANGED that ReleaseCapture
    // brings can both set the field to -1.
    const int pressed = state.pressed;
    SetPressed(panel, state, -1);
    if (GetCapture() == panel) ReleaseCapture();
    // The test for -1 is needed on its own: a lift outside the keys also gives -1 from KeyAt,
    // which would count as a match and then index the list.
    if (pressed < 0 || KeyAt(x, y) != pressed) return;
    Press(PanelKeys()[static_cast<std::size_t>(pressed)], state);
    // A new shift or caps lock state changes the labels of many keys, so the whole panel is
    // redrawn.
    InvalidateRect(panel, nullptr, FALSE);
}

LRESULT CALLBACK InputPanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
        SetWindowLongW(panel, GWL_USERDATA,
                       reinterpret_cast<LONG_PTR>(std::make_unique<InputPanel>().release()));
    if (message == WM_NCDESTROY) {
        // The pointer is taken out of the window before the temporary deletes the state, so
        // PanelOf below returns null and the message goes on to DefWindowProcW.
        std::unique_ptr<InputPanel>(
            reinterpret_cast<InputPanel*>(SetWindowLongW(panel, GWL_USERDATA, 0)));
        if (Shell().inputPanel == panel) Shell().inputPanel = nullptr;
    }
    InputPanel* state = PanelOf(panel);
    if (!state) return DefWindowProcW(panel, message, wParam, lParam);
    // Signed, since under capture the stylus can be left of or above the panel; the values mean
    // something for the mouse messages alone.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_PAINT:
            Paint(panel, *state);
            return 0;
        case WM_ERASEBKGND:
            // Reports the erase as done, since Paint fills the whole client area itself.
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // A double click counts as one more press, so tapping a key twice quickly types it
            // twice.
            SetCapture(panel);
            SetPressed(panel, *state, KeyAt(x, y));
            return 0;
        case WM_MOUSEMOVE:
            if (GetCapture() == panel) SetPressed(panel, *state, KeyAt(x, y));
            return 0;
        case WM_LBUTTONUP:
            OnPenUp(panel, *state, x, y);
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the capture to another window drops the press without typing.
            if (reinterpret_cast<HWND>(lParam) != panel) SetPressed(panel, *state, -1);
            return 0;
    }
    return DefWindowProcW(panel, message, wParam, lParam);
}

HWND PanelWindow() {
    ShellState& shell = Shell();
    if (shell.inputPanel && IsWindow(shell.inputPanel)) return shell.inputPanel;
    EnsureShellClasses();
    // Created without WS_VISIBLE, as SipShowIM does the showing; WS_EX_NOACTIVATE keeps a tap from
    // taking the activation from the window being typed into.
    shell.inputPanel = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOPMOST, kInputPanelClass, u"",
                                       WS_POPUP, 0, kPanelTop, kScreenWidth, kInputPanelHeight,
                                       nullptr, nullptr, nullptr, nullptr);
    return shell.inputPanel;
}

// The menu bars light their buttons, and the windows may make room.
void AnnounceChange(HWND panel) {
    for (HWND bar : Shell().menuBars) InvalidateRect(bar, &kInputPanelButton, FALSE);
    // Posted, not sent, so the walk through the z-order doesn't wait for any window's handler.
    for (HWND window = GetWindow(panel, GW_HWNDFIRST); window;
         window = GetWindow(window, GW_HWNDNEXT))
        if (window != panel) PostMessageW(window, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
}

}  // namespace

void RegisterInputPanelClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = InputPanelProc;
    windowClass.lpszClassName = kInputPanelClass;
    RegisterClassW(&windowClass);
}

bool InputPanelShown() { return Shell().inputPanelShown; }

// A keyboard drawn in lines: its outline, three rows of keys, and a space bar.
void PaintInputPanelButton(HDC dc, bool lit) {
    const RECT& button = kInputPanelButton;
    const COLORREF ink = lit ? kPaper : kInk;
    FillSolid(dc, button, lit ? kShellBlue : kBarFace);
    const int left = button.left + 4;
    const int top = button.top + 7;
    FrameSolid(dc, {left, top, left + 16, top + 11}, 1, ink);
    // The second row is shifted by one pixel to stagger the dots: row 0 runs from left + 2 to left
    // + 12, row 1 from left + 3 to left + 13.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 6; ++column)
            SetPixel(dc, left + 2 + 2 * column + (row & 1), top + 2 + 2 * row, ink);
    FillSolid(dc, {left + 4, top + 7, left + 12, top + 8}, ink);
}

}  // namespace device

BOOL SipShowIM(DWORD flags) {
    if (flags != SIPF_ON && flags != SIPF_OFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool shown = flags == SIPF_ON;
    // The exchange stores the new flag and yields the old one in one step. A repeated SIPF_ON
    // therefore raises the window again but announces nothing.
    const bool changed = device::Shell().inputPanelShown.exchange(shown) != shown;
    HWND panel = shown ? device::PanelWindow() : device::Shell().inputPanel;
    if (!panel) return TRUE;  // never raised
    SetWindowPos(
        panel, HWND_TOPMOST, 0, 0, 0, 0,
        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (changed) device::AnnounceChange(panel);
    return TRUE;
}

BOOL SipGetInfo(SIPINFO* info) {
    if (!info || info->cbSize < sizeof(SIPINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool shown = device::InputPanelShown();
    const int panelTop = device::kPanelTop;
    info->fdwFlags = SIPF_DOCKED | (shown ? SIPF_ON : 0);
    info->rcVisibleDesktop = {0, device::kNavigationBarHeight, device::kScreenWidth,
                              shown ? panelTop : device::kMenuBarTop};
    // Filled in even while the panel is hidden, so a caller can learn how much room it would take.
    info->rcSipRect = {0, panelTop, device::kScreenWidth, device::kMenuBarTop};
    info->dwImDataSize = 0;
    info->pvImData = nullptr;
    return TRUE;
}
