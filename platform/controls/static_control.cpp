// The STATIC class: a line or block of text, or a picture, coloured by its
// parent's answer to WM_CTLCOLORSTATIC.
#include "platform/controls/control_classes.h"
#include "platform/controls/controls.h"
#include "platform/window/window_device.h"

namespace device {
namespace {

DWORD StyleOf(HWND control) { return static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)); }
// The type is a number held in the masked bits, not a flag of its own, so it is compared whole
// after masking.
bool IsPicture(HWND control) { return (StyleOf(control) & SS_TYPEMASK) == SS_BITMAP; }

// Types other than SS_CENTER and SS_RIGHT get left-aligned, wrapped text, since DT_WORDBREAK alone
// aligns left.
UINT TextFormat(DWORD style) {
    UINT format = DT_WORDBREAK;
    if ((style & SS_TYPEMASK) == SS_CENTER) format |= DT_CENTER;
    if ((style & SS_TYPEMASK) == SS_RIGHT) format |= DT_RIGHT;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    return format;
}

// Pictures take the size of their bitmap.
void FitToImage(HWND control) {
    const SIZE size = BitmapSize(ImageOf(control));
    // With a width of 0 there is nothing to fit, and the control keeps the size it was created
    // with.
    if (size.cx > 0)
        SetWindowPos(control, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A popup static (the year view's day number under the stylus) labels the
// window that owns it and never takes the activation from it.
void KeepActivationAway(HWND control) {
    if (StyleOf(control) & WS_CHILD) return;
    // The new bit is merged into the current extended style so that the other bits survive.
    SetWindowLongW(control, GWL_EXSTYLE, GetWindowLongW(control, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
}

void Paint(HWND control) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(control, &paint);
    RECT client;
    GetClientRect(control, &client);
    {
        // The inner block ends the life of `font` before EndPaint, while the dc is still valid.
        ControlFont font(dc, FontOf(control));
        // The parent may set text colours on the dc while answering WM_CTLCOLORSTATIC, so this
        // comes before DrawTextW. The fill covers the whole client area, which WM_ERASEBKGND
        // relies on.
        FillRect(dc, &client, ControlColors(control, dc, WM_CTLCOLORSTATIC));
        if (IsPicture(control)) {
            DrawBitmap(dc, ImageOf(control), 0, 0);
        } else {
            const std::u16string text = WindowText(control);
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client,
                      TextFormat(StyleOf(control)));
        }
    }
    EndPaint(control, &paint);
}

void NotifyClicked(HWND control) {
    const auto id = static_cast<WORD>(GetDlgCtrlID(control));
    SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(id, STN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

LRESULT CALLBACK StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // The shared handler goes first. After STM_SETIMAGE the control is fitted again, because the
    // new bitmap may have another size.
    if (HandleCommonMessage(control, message, wParam, lParam, STM_GETIMAGE, STM_SETIMAGE, result)) {
        if (message == STM_SETIMAGE) FitToImage(control);
        return result;
    }
    switch (message) {
        case WM_CREATE:
            KeepActivationAway(control);
            // lParam of WM_CREATE is the CREATESTRUCTW of this control. The control is resized
            // only when a picture was loaded from it.
            if (IsPicture(control) &&
                LoadTemplateImage(control, *reinterpret_cast<const CREATESTRUCTW*>(lParam)))
                FitToImage(control);
            return 0;
        case WM_PAINT:
            Paint(control);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painting fills the whole control
        case WM_LBUTTONUP:
            // Without SS_NOTIFY the release is swallowed and the parent hears nothing.
            if (StyleOf(control) & SS_NOTIFY) NotifyClicked(control);
            return 0;
    }
    return DefWindowProcW(control, message, wParam, lParam);
}

}  // namespace

void RegisterStaticClass() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = StaticProc;
    // The offset just past the last common slot is also the number of extra bytes the common slots
    // need.
    windowClass.cbWndExtra = SlotOffset(kCommonSlotCount);
    windowClass.lpszClassName = u"STATIC";
    RegisterClassW(&windowClass);
}

}  // namespace device
