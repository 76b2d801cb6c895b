// What the control classes share: their registration, the pointer-sized
// slots of their extra window bytes, and the font they draw their text with.
#pragma once

#include <memory>

#include "platform/controls/control_paint.h"
#include "platform/window/window.h"

namespace device {

// Registers STATIC and BUTTON; classes that exist already are kept.
void RegisterControlClasses();
void RegisterStaticClass();
void RegisterButtonClass();
void RegisterListViewClass();
void RegisterComboBoxClass();
void RegisterMonthCalendarClass();
void RegisterTrackbarClass();

// Byte offset of a control's extra slot, for GetWindowLongW.
constexpr int SlotOffset(int slot) { return slot * static_cast<int>(sizeof(LONG_PTR)); }

// The slots every control has; a class's own slots follow.
constexpr int kFontSlot = SlotOffset(0);        // from WM_SETFONT; null: the system font
constexpr int kImageSlot = SlotOffset(1);       // the bitmap shown
constexpr int kOwnedImageSlot = SlotOffset(2);  // the bitmap loaded from the template, if any
constexpr int kCommonSlotCount = 3;

HFONT FontOf(HWND control);

// The window's client rectangle, (0, 0, width, height).
RECT ClientRectOf(HWND window);
// The window itself when it is top-level, else the top-level window it is in.
HWND TopLevelOf(HWND window);

// Registers a control class whose windows keep `slotCount` slots; `style`:
// the class's CS_* styles.
void RegisterControlClass(LPCWSTR name, WNDPROC procedure, int slotCount, UINT style = 0);

// The record of a control's state kept in its extra slot `slot`: made at
// WM_NCCREATE, deleted at WM_NCDESTROY (null from then on). Call it first
// in the window procedure with every message.
template <typename State>
State* ControlState(HWND control, UINT message, int slot) {
    if (message == WM_NCCREATE)
        SetWindowLongW(control, slot,
                       reinterpret_cast<LONG_PTR>(std::make_unique<State>().release()));
    if (message == WM_NCDESTROY) {
        std::unique_ptr<State>(reinterpret_cast<State*>(SetWindowLongW(control, slot, 0)));
        return nullptr;
    }
    return reinterpret_cast<State*>(GetWindowLongW(control, slot));
}
HBITMAP ImageOf(HWND control);

// The messages every control answers alike: WM_SETFONT, WM_GETFONT,
// WM_SETTEXT (repaints), the image messages `getImage` and `setImage`
// (IMAGE_BITMAP only; setting answers the previous bitmap, which is the
// caller's from then on) and WM_NCDESTROY (deletes the template's bitmap).
// False for any other message.
bool HandleCommonMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT getImage,
                         UINT setImage, LRESULT& result);

// At WM_CREATE of a picture: the bitmap that the template's text names as
// MAKEINTRESOURCE(id), shown and owned by the control; null when it names
// none.
HBITMAP LoadTemplateImage(HWND control, const CREATESTRUCTW& creation);

// Selects the font given with WM_SETFONT (null: the system font) into a DC
// for as long as it lives.
class ControlFont {
public:
    ControlFont(HDC dc, HFONT given)
        : system_(given ? nullptr : CreateTahomaFont(kSystemFontHeight, FW_NORMAL)),
          selection_(dc, given ? given : system_.get()) {}

private:
    GdiObject system_;
    Selection selection_;
};

}  // namespace device
