// The BUTTON class: push buttons and check boxes. The stylus presses a
// button while it is down inside it (the button keeps the capture meanwhile);
// releasing it inside clicks: an automatic check box toggles, and the parent
// gets BN_CLICKED.
#include <algorithm>

#include "platform/controls/control_classes.h"
#include "platform/controls/controls.h"
#include "platform/window/window_device.h"

namespace device {
namespace {

// Extra window slots.
constexpr int kCheckSlot = SlotOffset(kCommonSlotCount);
constexpr int kStateSlot = SlotOffset(kCommonSlotCount + 1);
// Common slots plus the two above. RegisterButtonClass sizes the window's extra bytes from this,
// so a further slot has to raise it too. Extra bytes start at zero, which makes a new button
// unchecked and not pressed.
constexpr int kSlotCount = kCommonSlotCount + 2;

// Bits of the state slot.
constexpr LONG_PTR kPressed = 1;   // drawn pushed in
// Stays set while the stylus slides off the button, so that sliding back on presses it again.
constexpr LONG_PTR kTracking = 2;  // the stylus went down inside and is not up yet

// The pixel offsets in DrawTick are laid out for this size; change the two together.
constexpr int kCheckBoxSize = 13;
constexpr int kCheckBoxTextGap = 4;

DWORD StyleOf(HWND button) { return static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE)); }
// The kinds are numbers, not flags: BS_CHECKBOX is 2 and BS_AUTOCHECKBOX is 3, so they must be
// compared whole after masking.
DWORD KindOf(HWND button) { return StyleOf(button) & BS_TYPEMASK; }
bool IsCheckBox(HWND button) {
    return KindOf(button) == BS_CHECKBOX || KindOf(button) == BS_AUTOCHECKBOX;
}
LONG_PTR StateOf(HWND button) { return GetWindowLongW(button, kStateSlot); }

// Replaces all the state bits at once. SetWindowLongW returns the old value, so a call that
// changes nothing, as with most pen moves, causes no repaint.
void SetState(HWND button, LONG_PTR state) {
    if (SetWindowLongW(button, kStateSlot, state) != state) InvalidateRect(button, nullptr, FALSE);
}

// Repaints only on a change and does not notify the parent; telling it is left to Click.
void SetCheck(HWND button, WPARAM check) {
    if (SetWindowLongW(button, kCheckSlot, static_cast<LONG_PTR>(check)) !=
        static_cast<LONG_PTR>(check))
        InvalidateRect(button, nullptr, FALSE);
}

// DT_VCENTER works only together with DT_SINGLELINE, so wrapped text gets neither and DrawLabel
// centres it as a block instead.
UINT TextFormat(HWND button) {
    UINT format = IsCheckBox(button) ? DT_LEFT : DT_CENTER;
    return format | ((StyleOf(button) & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER);
}

void DrawLabel(HDC dc, HWND button, RECT box) {
    const std::u16string text = WindowText(button);
    const UINT format = TextFormat(button);
    if (format & DT_WORDBREAK)
        DrawTextBlockCentred(dc, text, box, format);
    else
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format);
}

// A 16-pixel image in a 40-pixel box starts 12 pixels in. An image larger than the box gets a
// negative offset and overhangs both sides.
void DrawImageCentred(HDC dc, HBITMAP image, const RECT& box) {
    const SIZE size = BitmapSize(image);
    DrawBitmap(dc, image, box.left + (box.right - box.left - size.cx) / 2,
               box.top + (box.bottom - box.top - size.cy) / 2);
}

// Pressing swaps paper and ink. A default button is told apart only by its two-pixel frame.
void PaintPushButton(HWND button, HDC dc, const RECT& client) {
    const bool pressed = StateOf(button) & kPressed;
    const bool enabled = IsWindowEnabled(button);
    FillSolid(dc, client, pressed ? kInk : kPaper);
    FrameSolid(dc, client, KindOf(button) == BS_DEFPUSHBUTTON ? 2 : 1, enabled ? kInk : kGreyedInk);
    // A bitmap button that has no image yet falls through and shows its text.
    if ((StyleOf(button) & BS_BITMAP) && ImageOf(button)) {
        DrawImageCentred(dc, ImageOf(button), client);
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, pressed ? kPaper : enabled ? kInk : kGreyedInk);
    DrawLabel(dc, button, {client.left + 2, client.top + 1, client.right - 2, client.bottom - 1});
}

// The tick of a checked box: three one-pixel strokes, one below the other.
void DrawTick(HDC dc, int left, int top, COLORREF colour) {
    GdiObject pen(CreatePen(PS_SOLID, 1, colour));
    Selection selected(dc, pen.get());
    for (int stroke = 0; stroke < 3; ++stroke) {
        const POINT tick[] = {{left + 3, top + 5 + stroke},
                              {left + 5, top + 7 + stroke},
                              {left + 10, top + 2 + stroke}};
        Polyline(dc, tick, 3);
    }
}

void PaintCheckBox(HWND button, HDC dc, const RECT& client) {
    // Asked for before any text is drawn, because the handler of WM_CTLCOLORSTATIC may also set
    // the text colour in this DC. Only the disabled case further down overrides that colour.
    FillRect(dc, &client, ControlColors(button, dc, WM_CTLCOLORSTATIC));
    const bool pressed = StateOf(button) & kPressed;
    const bool enabled = IsWindowEnabled(button);
    // In a client area 20 high the box starts at (20 - 13) / 2 = 3. In one lower than the box, the
    // result is held at 0 so that the top edge stays visible.
    const int top = std::max<int>(0, (client.bottom - kCheckBoxSize) / 2);
    const RECT box{0, top, kCheckBoxSize, top + kCheckBoxSize};
    FillSolid(dc, box, pressed ? kInk : kPaper);
    FrameSolid(dc, box, 1, enabled ? kInk : kGreyedInk);
    if (GetWindowLongW(button, kCheckSlot) == static_cast<LONG_PTR>(BST_CHECKED))
        DrawTick(dc, box.left, box.top, pressed ? kPaper : enabled ? kInk : kGreyedInk);
    if (!enabled) SetTextColor(dc, kGreyedInk);
    DrawLabel(dc, button, {kCheckBoxSize + kCheckBoxTextGap, 0, client.right, client.bottom});
}

void Paint(HWND button) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(button, &paint);
    RECT client;
    GetClientRect(button, &client);
    {
        // The inner block ends the life of the font object before EndPaint gives up the DC it
        // works on.
        ControlFont font(dc, FontOf(button));
        if (IsCheckBox(button))
            PaintCheckBox(button, dc, client);
        else
            PaintPushButton(button, dc, client);
    }
    EndPaint(button, &paint);
}

// Toggles an automatic check box and tells the parent. The parent may
// destroy the button in its answer, so nothing of the button is used after.
void Click(HWND button) {
    // The check changes before the message goes out, so a parent that asks with BM_GETCHECK sees
    // the new value. A plain BS_CHECKBOX is left as it is; its parent sets the check itself.
    if (KindOf(button) == BS_AUTOCHECKBOX)
        SetCheck(button, GetWindowLongW(button, kCheckSlot) == static_cast<LONG_PTR>(BST_CHECKED)
                             ? BST_UNCHECKED
                             : BST_CHECKED);
    const auto id = static_cast<WORD>(GetDlgCtrlID(button));
    SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

bool Inside(HWND button, LPARAM position) {
    RECT client;
    GetClientRect(button, &client);
    return Contains(client, GET_X_LPARAM(position), GET_Y_LPARAM(position));
}

// With the capture, moves and the release arrive even when they happen outside the button. The
// state is written last, after any messages that the capture and focus changes send.
void OnPenDown(HWND button) {
    SetCapture(button);
    SetFocus(button);
    SetState(button, kPressed | kTracking);
}

// Without kTracking the pen went down elsewhere, and passing over the button must not press it.
void OnPenMove(HWND button, LPARAM position) {
    if (!(StateOf(button) & kTracking)) return;
    SetState(button, kTracking | (Inside(button, position) ? kPressed : 0));
}

void OnPenUp(HWND button, LPARAM position) {
    if (!(StateOf(button) & kTracking)) return;
    // Cleared before the capture is released, so the WM_CAPTURECHANGED that follows finds nothing
    // left to undo. Click comes last because the button may not survive it.
    SetState(button, 0);
    ReleaseCapture();
    if (Inside(button, position)) Click(button);
}

// Space acts like the pen: it shows the button pressed and clicks on release, and key repeat just
// sets the same state again. Return clicks at once.
void OnKeyDown(HWND button, WPARAM key) {
    if (key == VK_SPACE) SetState(button, kPressed);
    if (key == VK_RETURN) Click(button);
}

void OnKeyUp(HWND button, WPARAM key) {
    // A release without a press seen here, for example when the focus arrived while Space was
    // held, does not click.
    if (key != VK_SPACE || !(StateOf(button) & kPressed)) return;
    SetState(button, 0);
    Click(button);
}

LRESULT CALLBACK ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The image messages are passed in as numbers because they differ between control classes; the
    // shared handler fills in result when it returns true.
    if (HandleCommonMessage(button, message, wParam, lParam, BM_GETIMAGE, BM_SETIMAGE, result))
        return result;
    switch (message) {
        case WM_CREATE:
            if (StyleOf(button) & BS_BITMAP)
                LoadTemplateImage(button, *reinterpret_cast<const CREATESTRUCTW*>(lParam));
            return 0;
        case WM_PAINT:
            Paint(button);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painting fills the whole button
        case WM_LBUTTONDOWN:
        // The second press of a quick pair may come as a double click and has to press the button
        // like the first.
        case WM_LBUTTONDBLCLK:
            OnPenDown(button);
            return 0;
        case WM_MOUSEMOVE:
            OnPenMove(button, lParam);
            return 0;
        case WM_LBUTTONUP:
            OnPenUp(button, lParam);
            return 0;
        case WM_CAPTURECHANGED:
            // Another window took the capture, so the press is dropped without a click.
            if (reinterpret_cast<HWND>(lParam) != button) SetState(button, 0);
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(button, wParam);
            return 0;
        case WM_KEYUP:
            OnKeyUp(button, wParam);
            return 0;
        case WM_ENABLE:
            InvalidateRect(button, nullptr, FALSE);
            return 0;
        case BM_GETCHECK:
            return GetWindowLongW(button, kCheckSlot);
        case BM_SETCHECK:
            // Push buttons ignore the message. Any value other than BST_CHECKED, BST_INDETERMINATE
            // included, clears the box.
            if (IsCheckBox(button))
                SetCheck(button, wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
            return 0;
    }
    return DefWindowProcW(button, message, wParam, lParam);
}

}  // namespace

void RegisterButtonClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ButtonProc;
    // The offset of the slot after the last one is the size of all of them.
    windowClass.cbWndExtra = SlotOffset(kSlotCount);
    windowClass.lpszClassName = u"BUTTON";
    RegisterClassW(&windowClass);
}

}  // namespace device
