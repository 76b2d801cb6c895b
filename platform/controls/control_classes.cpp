/*
 * Keeps the state shared by the control classes in each window's extra bytes: a font, the bitmap
 * shown, and a bitmap the control loaded itself. HandleCommonMessage reads and writes those slots
 * for a control's window procedure and tells it whether the message was taken. The last slot
 * decides who deletes a bitmap: LoadTemplateImage fills it, ReplaceImage empties it when that
 * bitmap is handed back, and whatever it still holds at WM_NCDESTROY is deleted.
 */
#include "platform/controls/control_classes.h"

#include "platform/controls/controls.h"

namespace device {
namespace {

HBITMAP ReplaceImage(HWND control, HBITMAP image) {
    auto previous = reinterpret_cast<HBITMAP>(
        SetWindowLongW(control, kImageSlot, reinterpret_cast<LONG_PTR>(image)));
    if (previous && previous == reinterpret_cast<HBITMAP>(GetWindowLongW(control, kOwnedImageSlot)))
        SetWindowLongW(control, kOwnedImageSlot, 0);  // the caller has it now
    InvalidateRect(control, nullptr, FALSE);
    return previous;
}

}  // namespace

RECT ClientRectOf(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

// Climbs from parent to parent while the style has WS_CHILD; a null window gives null.
HWND TopLevelOf(HWND window) {
    while (window && (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) window = GetParent(window);
    return window;
}

void RegisterControlClass(LPCWSTR name, WNDPROC procedure, int slotCount, UINT style) {
    WNDCLASSW windowClass{};
    windowClass.style = style;
    windowClass.lpfnWndProc = procedure;
    // Slots count from zero, so the offset of the slot after the last is the size of them all: 4
    // slots of 8 bytes give 32.
    windowClass.cbWndExtra = SlotOffset(slotCount);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

HFONT FontOf(HWND control) { return reinterpret_cast<HFONT>(GetWindowLongW(control, kFontSlot)); }

HBITMAP ImageOf(HWND control) {
    return reinterpret_cast<HBITMAP>(GetWindowLongW(control, kImageSlot));
}

bool HandleCommonMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT getImage,
                         UINT setImage, LRESULT& result) {
    result = 0;
    if (message == WM_SETFONT) {
        SetWindowLongW(control, kFontSlot, static_cast<LONG_PTR>(wParam));
        if (LOWORD(lParam)) InvalidateRect(control, nullptr, FALSE);
    } else if (message == WM_GETFONT) {
        result = GetWindowLongW(control, kFontSlot);
    } else if (message == WM_SETTEXT) {
        // The new text is stored before the repaint is asked for, so the next painting shows it.
        result = DefWindowProcW(control, message, wParam, lParam);
        InvalidateRect(control, nullptr, FALSE);
    } else if (message == getImage) {
        if (wParam == IMAGE_BITMAP) result = reinterpret_cast<LRESULT>(ImageOf(control));
    } else if (message == setImage) {
        if (wParam == IMAGE_BITMAP)
            result =
                reinterpret_cast<LRESULT>(ReplaceImage(control, reinterpret_cast<HBITMAP>(lParam)));
    } else if (message == WM_NCDESTROY) {
        if (auto owned = reinterpret_cast<HGDIOBJ>(SetWindowLongW(control, kOwnedImageSlot, 0)))
            DeleteObject(owned);
        result = DefWindowProcW(control, message, wParam, lParam);
    } else {
        return false;
    }
    return true;
}

HBITMAP LoadTemplateImage(HWND control, const CREATESTRUCTW& creation) {
    // The name may be a resource number instead of a pointer; ordinary text names no picture and
    // is left alone.
    if (!creation.lpszName || !IS_INTRESOURCE(creation.lpszName)) return nullptr;
    HBITMAP image = LoadBitmapW(creation.hInstance, creation.lpszName);
    if (!image) return nullptr;
    ReplaceImage(control, image);
    SetWindowLongW(control, kOwnedImageSlot, reinterpret_cast<LONG_PTR>(image));
    return image;
}

}  // namespace device
