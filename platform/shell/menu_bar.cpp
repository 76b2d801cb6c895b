// The menu bar: a row of text, drop-down and image buttons along the bottom
// of the screen, in a window owned by the window it serves. Its buttons are
// addressed by command with the toolbar messages.
#include <algorithm>

#include "platform/base/resources.h"
#include "platform/shell/shell_internal.h"

namespace device {
namespace {

constexpr int kTextPadding = 7;        // before and after a button's text
constexpr int kImageButtonWidth = 24;  // an image button, its 16 x 16 image centred
constexpr int kDefaultSeparatorWidth = 6;
constexpr COLORREF kImageTransparency = RGB(255, 0, 255);

// A button from either source, a resource template or a TBBUTTON, in one form. Painting and layout
// tell the kinds apart by `style` and by whether `text` is empty, so a button without text is
// drawn as an image button. `place` is all zero until Layout has run.
struct BarButton {
    UINT command;
    std::u16string text;  // empty for image buttons and separators
    int image;            // -1: none
    BYTE state;
    BYTE style;
    int separatorWidth;
    const MenuTemplate* menu;  // a drop-down's menu
    RECT place{};              // client coordinates
};

// `tracked` is what a pen-up will act on, while `pressed` is only what is drawn: sliding off a
// tracked button clears `pressed` and keeps `tracked`. Both are indexes into `buttons`, which only
// grows at its end, so an index stays good when buttons are added.
struct MenuBar {
    std::vector<BarButton> buttons;
    std::unique_ptr<GdiObject> images;  // the image buttons' bitmap
    int imageWidth = 0;
    int pressed = -1;                 // the button drawn pressed
    int tracked = -1;                 // the button the stylus went down on
    bool panelButtonTracked = false;  // ... or the input-panel button
    bool panelButtonPressed = false;
};

// The bar's state lives as long as its window: created at WM_NCCREATE,
// deleted at WM_NCDESTROY.
MenuBar* BarOf(HWND bar) { return reinterpret_cast<MenuBar*>(GetWindowLongW(bar, GWL_USERDATA)); }

// Whether the button can be tapped; one that can't is also drawn greyed. TBSTATE_HIDDEN is not
// tested here, as WidthOf gives a hidden button no width.
bool IsUsable(const BarButton& button) {
    return button.style != TBSTYLE_SEP && (button.state & TBSTATE_ENABLED) &&
           !(button.state & TBSTATE_INDETERMINATE);
}

// The caller must have selected the bar's font into `dc`, or the text is measured in another one.
// The hidden test comes first so that a hidden separator takes no room either. A text 30 pixels
// wide makes a button of 30 + 2 * 7 = 44.
int WidthOf(HDC dc, const BarButton& button) {
    if (button.state & TBSTATE_HIDDEN) return 0;
    if (button.style == TBSTYLE_SEP) return button.separatorWidth;
    if (button.text.empty()) return kImageButtonWidth;
    SIZE text{};
    GetTextExtentPoint32W(dc, button.text.c_str(), static_cast<int>(button.text.size()), &text);
    return text.cx + 2 * kTextPadding;
}

// Places the buttons from the left edge without gaps. It has to run after each change to the
// buttons or their states, since painting and hit testing both read `place`. A 44-pixel text
// button followed by an image button gets 0 to 44 and 44 to 68. The top is 1 to leave the edge
// line that Paint draws.
void Layout(HWND bar, MenuBar& state) {
    HDC dc = GetDC(bar);
    GdiObject font(CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
    {
        // The inner block ends the selection before the DC is released and before the font is
        // destroyed.
        Selection selected(dc, font.get());
        int left = 0;
        for (BarButton& button : state.buttons) {
            const int width = WidthOf(dc, button);
            button.place = {left, 1, left + width, kMenuBarHeight};
            left += width;
        }
    }
    ReleaseDC(bar, dc);
    InvalidateRect(bar, nullptr, FALSE);
}

// Greys an image by letting the bar's face through every other pixel.
void StippleGrey(HDC dc, const RECT& area) {
    // The first column moves by one on odd rows, which makes a checkerboard instead of stripes:
    // with a left edge of 10, even rows fill 10, 12, 14 and odd rows 11, 13, 15.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left + (y & 1); x < area.right; x += 2) SetPixel(dc, x, y, kBarFace);
}

// The bitmap is a horizontal strip of equally wide images, so image 2 at a width of 16 is read
// from x = 32. It is centred in the button: in a place from 44 to 68 it starts at (44 + 68 - 16) /
// 2 = 48. A bar without a bitmap draws nothing here.
void PaintImage(HDC dc, const MenuBar& state, const BarButton& button, bool greyed) {
    if (!state.images || state.imageWidth <= 0) return;
    const SIZE size = BitmapSize(static_cast<HBITMAP>(state.images->get()));
    const int left = (button.place.left + button.place.right - state.imageWidth) / 2;
    const int top = (button.place.top + button.place.bottom - size.cy) / 2;
    TransparentImage(dc, left, top, state.imageWidth, size.cy, state.images->get(),
                     button.image * state.imageWidth, 0, state.imageWidth, size.cy,
                     kImageTransparency);
    if (greyed) StippleGrey(dc, {left, top, left + state.imageWidth, top + size.cy});
}

// Separators and hidden buttons leave only the bar's face. The pressed background goes down first
// because the image or text is drawn over it.
void PaintButton(HDC dc, const MenuBar& state, std::size_t index) {
    const BarButton& button = state.buttons[index];
    if (button.style == TBSTYLE_SEP || (button.state & TBSTATE_HIDDEN)) return;
    const bool pressed = static_cast<int>(index) == state.pressed;
    if (pressed) FillSolid(dc, button.place, kShellBlue);
    if (button.text.empty()) {
        PaintImage(dc, state, button, !IsUsable(button));
        return;
    }
    SetTextColor(dc, pressed ? kPaper : IsUsable(button) ? kInk : kGreyedInk);
    RECT text = button.place;
    DrawTextW(dc, button.text.c_str(), static_cast<int>(button.text.size()), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Redraws the entire bar, background included, which is why WM_ERASEBKGND is answered without
// erasing and the invalidations ask for no erase.
void Paint(HWND bar, const MenuBar& state) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    FillSolid(dc, {0, 0, kScreenWidth, kMenuBarHeight}, kBarFace);
    FillSolid(dc, {0, 0, kScreenWidth, 1}, kInk);  // the edge above the bar
    {
        GdiObject font(CreateTahomaFont(kSystemFontHeight, FW_NORMAL));
        Selection selected(dc, font.get());
        SetBkMode(dc, TRANSPARENT);
        for (std::size_t index = 0; index < state.buttons.size(); ++index)
            PaintButton(dc, state, index);
    }
    // Painted last so that it covers any button reaching under it; ButtonAt gives this area the
    // same precedence. It also looks pressed for as long as the panel is up.
    PaintInputPanelButton(dc, InputPanelShown() || state.panelButtonPressed);
    EndPaint(bar, &paint);
}

// The index of the usable button at the point, or -1. Separators and disabled buttons count as
// none, so callers need no further check before tracking one.
int ButtonAt(const MenuBar& state, int x, int y) {
    if (Contains(kInputPanelButton, x, y)) return -1;
    for (std::size_t index = 0; index < state.buttons.size(); ++index)
        if (Contains(state.buttons[index].place, x, y) && IsUsable(state.buttons[index]))
            return static_cast<int>(index);
    return -1;
}

// WM_MOUSEMOVE calls this for every move while a button is tracked; the early return keeps those
// moves from repainting the bar when nothing changed.
void SetPressed(HWND bar, MenuBar& state, int index) {
    if (state.pressed == index) return;
    state.pressed = index;
    InvalidateRect(bar, nullptr, FALSE);
}

// Opens a drop-down above its button; the menu posts the choice to the
// bar's parent. The bar may be gone when the menu closes.
void OpenDropDown(HWND bar, const MenuTemplate& menuTemplate, const RECT& place) {
    // Paints the pressed look at once, before the menu opens and takes over until it is closed.
    UpdateWindow(bar);
    HMENU menu = CreateMenuFromTemplate(menuTemplate);
    // The top of the bar at the button's left edge. With TPM_BOTTOMALIGN the menu's lower edge
    // sits there, so it opens upwards.
    POINT corner{place.left, 0};
    ClientToScreen(bar, &corner);
    TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_BOTTOMALIGN, corner.x, corner.y, GetParent(bar),
                     nullptr);
    DestroyMenu(menu);
    // The state is fetched again through the window, because the MenuBar is deleted with it and a
    // reference from before the menu opened could dangle.
    if (MenuBar* state = IsWindow(bar) ? BarOf(bar) : nullptr) SetPressed(bar, *state, -1);
}

void SetPanelButtonPressed(HWND bar, MenuBar& state, bool pressed) {
    if (state.panelButtonPressed == pressed) return;
    state.panelButtonPressed = pressed;
    InvalidateRect(bar, &kInputPanelButton, FALSE);
}

// The input-panel button serves whatever window has the focus, so it
// works under a modal dialog too.
bool PenDownOnPanelButton(HWND bar, MenuBar& state, int x, int y) {
    if (!Contains(kInputPanelButton, x, y)) return false;
    state.panelButtonTracked = true;
    SetCapture(bar);
    SetPanelButtonPressed(bar, state, true);
    return true;
}

// Releasing on the button toggles the input panel; releasing elsewhere only ends the tracking. The
// tracking flag is cleared before ReleaseCapture because that call sends WM_CAPTURECHANGED to this
// window before it returns.
void PenUpOnPanelButton(HWND bar, MenuBar& state, int x, int y) {
    state.panelButtonTracked = false;
    ReleaseCapture();
    SetPanelButtonPressed(bar, state, false);
    if (Contains(kInputPanelButton, x, y)) SipShowIM(InputPanelShown() ? SIPF_OFF : SIPF_ON);
}

void OnPenDown(HWND bar, MenuBar& state, int x, int y) {
    if (PenDownOnPanelButton(bar, state, x, y)) return;
    // A modal dialog over the bar's window has the input, not the bar.
    if (!IsWindowEnabled(GetParent(bar))) return;
    state.tracked = ButtonAt(state, x, y);
    if (state.tracked < 0) return;
    SetCapture(bar);
    SetPressed(bar, state, state.tracked);
}

// Finishes what OnPenDown began. The panel button is handled first, and a pen-up with nothing
// tracked does nothing.
void OnPenUp(HWND bar, MenuBar& state, int x, int y) {
    if (state.panelButtonTracked) {
        PenUpOnPanelButton(bar, state, x, y);
        return;
    }
    const int tracked = state.tracked;
    // Must be cleared before ReleaseCapture, whose WM_CAPTURECHANGED arrives during the call. Were
    // `tracked` still set, that handler would unpress the button, and a drop-down would not stay
    // drawn pressed while its menu is open.
    state.tracked = -1;
    if (tracked < 0) return;
    ReleaseCapture();
    // The tap counts only when the pen lifts over the button it went down on; sliding off cancels
    // it. ButtonAt also returns another result if the button has since become unusable.
    if (ButtonAt(state, x, y) != tracked) {
        SetPressed(bar, state, -1);
        return;
    }
    // Copies: the buttons may change while a drop-down is open.
    const BarButton button = state.buttons[static_cast<std::size_t>(tracked)];
    // A drop-down's own command is not posted: only the choice from its menu reaches the parent.
    // The button stays pressed until OpenDropDown clears it.
    if (button.menu) {
        OpenDropDown(bar, *button.menu, button.place);
        return;
    }
    SetPressed(bar, state, -1);
    // Posted rather than sent, so the parent handles the command after this procedure has
    // returned, and may then destroy the bar. WM_COMMAND carries the command in 16 bits, so only
    // its low word arrives.
    PostMessageW(GetParent(bar), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(button.command), 0),
                 reinterpret_cast<LPARAM>(bar));
}

// Template buttons start enabled and are never separators. A null text becomes an empty one, which
// makes an image button.
BarButton FromTemplate(const MenuBarButton& button) {
    return {.command = button.command,
            .text = button.text ? std::u16string(button.text) : std::u16string(),
            .image = button.image,
            .state = TBSTATE_ENABLED,
            .style = TBSTYLE_BUTTON,
            .separatorWidth = 0,
            .menu = button.menu};
}

// For a separator `iBitmap` is a width and not an image: 10 gives 10 pixels, while 0 or less gives
// the default of 6. Style bits other than the separator's are dropped, and no text is taken over,
// so any other button added this way is an image button.
BarButton FromToolbarButton(const TBBUTTON& button) {
    const bool separator = button.fsStyle & TBSTYLE_SEP;
    return {.command = static_cast<UINT>(button.idCommand),
            .text = std::u16string(),
            .image = separator ? -1 : button.iBitmap,
            .state = button.fsState,
            .style = separator ? TBSTYLE_SEP : TBSTYLE_BUTTON,
            .separatorWidth = !separator           ? 0
                              : button.iBitmap > 0 ? button.iBitmap
                                                   : kDefaultSeparatorWidth,
            .menu = nullptr};
}

// Answers TB_ADDBUTTONS. The new buttons go after those already there, including the ones from the
// template; a null array adds nothing and returns FALSE.
LRESULT AddButtons(HWND bar, MenuBar& state, WPARAM count, const TBBUTTON* buttons) {
    if (!buttons) return FALSE;
    for (WPARAM i = 0; i < count; ++i) state.buttons.push_back(FromToolbarButton(buttons[i]));
    Layout(bar, state);
    return TRUE;
}

// Finds the button by command, the first one if several share it, and changes only its image and
// state, each when its mask bit is set. Layout follows because hiding or showing a button moves
// those to its right.
LRESULT SetButtonInfo(HWND bar, MenuBar& state, WPARAM command, const TBBUTTONINFO* info) {
    if (!info || info->cbSize < sizeof(TBBUTTONINFO)) return FALSE;
    auto found = std::find_if(state.buttons.begin(), state.buttons.end(),
                              [&](const BarButton& b) { return b.command == command; });
    if (found == state.buttons.end()) return FALSE;
    if (info->dwMask & TBIF_IMAGE) found->image = info->iImage;
    if (info->dwMask & TBIF_STATE) found->state = info->fsState;
    Layout(bar, state);
    if (state.tracked >= 0 && !IsUsable(state.buttons[static_cast<std::size_t>(state.tracked)])) {
        state.tracked = -1;
        SetPressed(bar, state, -1);
    }
    return TRUE;
}

// The reverse of FromToolbarButton, by index and not by command: a separator's width goes back
// into `iBitmap`. The text is not passed on, hence an `iString` of -1.
LRESULT GetButton(const MenuBar& state, WPARAM index, TBBUTTON* button) {
    if (!button || index >= state.buttons.size()) return FALSE;
    const BarButton& found = state.buttons[index];
    *button = {.iBitmap = found.style == TBSTYLE_SEP ? found.separatorWidth : found.image,
               .idCommand = static_cast<int>(found.command),
               .fsState = found.state,
               .fsStyle = found.style,
               .dwData = 0,
               .iString = -1};
    return TRUE;
}

// Returns the length without the terminator, or -1 for an unknown command. With a null `text` it
// only measures; otherwise the buffer must hold one character more than the length, as no size is
// passed: "Menu" returns 4 and writes 5.
LRESULT GetButtonText(const MenuBar& state, WPARAM command, LPWSTR text) {
    auto found = std::find_if(state.buttons.begin(), state.buttons.end(),
                              [&](const BarButton& b) { return b.command == command; });
    if (found == state.buttons.end()) return -1;
    if (text) *std::copy(found->text.begin(), found->text.end(), text) = u'\0';
    return static_cast<LRESULT>(found->text.size());
}

LRESULT CALLBACK MenuBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    // Runs on into the default handling below, whose result lets the creation continue.
    if (message == WM_NCCREATE) {
        SetWindowLongW(bar, GWL_USERDATA,
                       reinterpret_cast<LONG_PTR>(std::make_unique<MenuBar>().release()));
        Shell().menuBars.insert(bar);
    }
    if (message == WM_NCDESTROY) {
        // Storing 0 hands back the old pointer, which is deleted at the end of this statement.
        // BarOf then returns null, so this message and any later one go to the default procedure.
        std::unique_ptr<MenuBar>(reinterpret_cast<MenuBar*>(SetWindowLongW(bar, GWL_USERDATA, 0)));
        Shell().menuBars.erase(bar);
    }
    MenuBar* state = BarOf(bar);
    if (!state) return DefWindowProcW(bar, message, wParam, lParam);
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_PAINT:
            Paint(bar, *state);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            OnPenDown(bar, *state, x, y);
            return 0;
        case WM_MOUSEMOVE:
            if (state->panelButtonTracked)
                SetPanelButtonPressed(bar, *state, Contains(kInputPanelButton, x, y));
            // Sliding off the tracked button shows it released and sliding back presses it again;
            // passing over other buttons presses none of them.
            if (state->tracked >= 0)
                SetPressed(bar, *state,
                           ButtonAt(*state, x, y) == state->tracked ? state->tracked : -1);
            return 0;
        case WM_LBUTTONUP:
            OnPenUp(bar, *state, x, y);
            return 0;
        // Capture lost to another window cancels the tap without a command. The bar taking capture
        // again while it already has it is no loss and is ignored.
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) == bar) return 0;
            if (state->tracked >= 0) {
                state->tracked = -1;
                SetPressed(bar, *state, -1);
            }
            state->panelButtonTracked = false;
            SetPanelButtonPressed(bar, *state, false);
            return 0;
        case TB_ADDBUTTONS:
            return AddButtons(bar, *state, wParam, reinterpret_cast<const TBBUTTON*>(lParam));
        case TB_BUTTONCOUNT:
            return static_cast<LRESULT>(state->buttons.size());
        case TB_GETBUTTON:
            return GetButton(*state, wParam, reinterpret_cast<TBBUTTON*>(lParam));
        case TB_GETBUTTONTEXTW:
            return GetButtonText(*state, wParam, reinterpret_cast<LPWSTR>(lParam));
        case TB_SETBUTTONINFO:
            return SetButtonInfo(bar, *state, wParam,
                                 reinterpret_cast<const TBBUTTONINFO*>(lParam));
    }
    return DefWindowProcW(bar, message, wParam, lParam);
}

void LoadImages(MenuBar& state, const SHMENUBARINFO& info) {
    if (info.nBmpId <= 0) return;
    HBITMAP images =
        LoadBitmapW(info.hInstRes, MAKEINTRESOURCE(static_cast<UINT_PTR>(info.nBmpId)));
    if (!images) return;
    state.images = std::make_unique<GdiObject>(images);
    // The strip's width shared among its images: 64 pixels with 4 images gives 16. A count of zero
    // or less is taken as 1, which also avoids dividing by zero.
    state.imageWidth = BitmapSize(images).cx / std::max(info.cBmpImages, 1);
}

}  // namespace

void RegisterMenuBarClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = MenuBarProc;
    windowClass.lpszClassName = kMenuBarClass;
    RegisterClassW(&windowClass);
}

}  // namespace device

// Builds the bar hidden, fills it and lays it out, and only then shows it. On failure it returns
// FALSE and leaves `hwndMB` as it was.
BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
    device::EnsureShellClasses();
    if (!info || info->cbSize < sizeof(SHMENUBARINFO) || !IsWindow(info->hwndParent)) return FALSE;
    const auto* barTemplate = static_cast<const MenuBarTemplate*>(
        device::FindResourceData(device::ResourceType::MenuBar, MAKEINTRESOURCE(info->nToolBarId)));
    if (!barTemplate) return FALSE;
    // Being a popup, the bar has `hwndParent` as its owner, and GetParent returns that owner,
    // which is how commands find their way. WS_EX_NOACTIVATE here and SW_SHOWNA below keep the bar
    // from taking activation from the window it serves.
    HWND bar = CreateWindowExW(WS_EX_NOACTIVATE, device::kMenuBarClass, u"", WS_POPUP, 0,
                               device::kMenuBarTop, device::kScreenWidth, device::kMenuBarHeight,
                               info->hwndParent, nullptr, info->hInstRes, nullptr);
    if (!bar) return FALSE;
    // The state already exists: WM_NCCREATE was handled inside CreateWindowExW.
    device::MenuBar& state = *device::BarOf(bar);
    const int count = barTemplate->buttons ? barTemplate->count : 0;  // a malformed one is empty
    for (int i = 0; i < count; ++i)
        state.buttons.push_back(device::FromTemplate(barTemplate->buttons[i]));
    device::LoadImages(state, *info);
    device::Layout(bar, state);
    ShowWindow(bar, SW_SHOWNA);
    info->hwndMB = bar;
    return TRUE;
}
