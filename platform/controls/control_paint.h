// Drawing shared by the device's controls and the shell's bars, menus and
// message boxes: the system font, owned and selected GDI objects, frames,
// bitmaps and text placement, in the device's flat black-and-white look.
#pragma once

#include <string>

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

namespace device {

// The system's dialog text: Tahoma 8 point, a cell height of 13 pixels.
constexpr LONG kSystemFontHeight = 13;

constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kPaper = RGB(255, 255, 255);
constexpr COLORREF kGreyedInk = RGB(140, 140, 140);
// The shell's title bands: the navigation bar, message box titles, the
// highlighted row of a menu.
constexpr COLORREF kShellBlue = RGB(16, 40, 112);

// A new Tahoma font of the given cell height and weight.
HFONT CreateTahomaFont(LONG height, LONG weight);

// Deletes the GDI object it holds.
class GdiObject {
public:
    explicit GdiObject(HGDIOBJ object) : object_(object) {}
    ~GdiObject() {
        if (object_) DeleteObject(object_);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    HGDIOBJ get() const { return object_; }

private:
    HGDIOBJ object_;
};

// Selects an object into a DC and selects the previous one back.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object)
        : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    ~Selection() {
        if (previous_) SelectObject(dc_, previous_);
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

inline bool Contains(const RECT& rect, int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
// A frame of `thickness` pixels inside the rectangle.
void FrameSolid(HDC dc, const RECT& rect, int thickness, COLORREF colour);

// The bitmap's size; 0 x 0 for anything that is not a bitmap.
SIZE BitmapSize(HBITMAP bitmap);
void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y);

// The window's text.
std::u16string WindowText(HWND window);
// Draws text wrapped into the box (DT_WORDBREAK with the other flags of
// `format`), the block of lines centred vertically in the box.
void DrawTextBlockCentred(HDC dc, const std::u16string& text, RECT box, UINT format);
// The height the text takes when wrapped to `width` pixels.
int WrappedTextHeight(HDC dc, const std::u16string& text, int width, UINT format);

}  // namespace device
