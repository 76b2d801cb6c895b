/*
 * Wraps the GDI calls for fonts, solid fills, frames, bitmaps and wrapped text. Nothing is kept
 * between calls: guards delete the brushes and undo the selections made here, while the font from
 * CreateTahomaFont belongs to the caller. Wrapped text is measured with DT_CALCRECT before it is
 * drawn, so the DC must have its font selected beforehand.
 */
#include "platform/controls/control_paint.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/window/window.h"

namespace device {

HFONT CreateTahomaFont(LONG height, LONG weight) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfQuality = DEFAULT_QUALITY;
    CopyText(u"Tahoma", font.lfFaceName, LF_FACESIZE);
    return CreateFontIndirectW(&font);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    GdiObject brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, static_cast<HBRUSH>(brush.get()));
}

void FrameSolid(HDC dc, const RECT& rect, int thickness, COLORREF colour) {
    const LONG t = thickness;
    FillSolid(dc, {rect.left, rect.top, rect.right, rect.top + t}, colour);
    FillSolid(dc, {rect.left, rect.bottom - t, rect.right, rect.bottom}, colour);
    // The side strips leave out the rows of the top and bottom strips: in a box 10 high with a
    // thickness of 2 they run from 2 to 8.
    FillSolid(dc, {rect.left, rect.top + t, rect.left + t, rect.bottom - t}, colour);
    FillSolid(dc, {rect.right - t, rect.top + t, rect.right, rect.bottom - t}, colour);
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) == 0) return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    const SIZE size = BitmapSize(bitmap);
    if (size.cx == 0) return;
    HDC source = CreateCompatibleDC(dc);
    {
        // The block ends before DeleteDC so that the bitmap is selected out of the DC before that
        // is deleted.
        Selection selected(source, bitmap);
        BitBlt(dc, x, y, size.cx, size.cy, source, 0, 0, SRCCOPY);
    }
    DeleteDC(source);
}

std::u16string WindowText(HWND window) {
    // The extra unit takes the terminator GetWindowTextW writes; the resize then cuts the string
    // to the count copied, which is empty on failure.
    std::u16string text(static_cast<std::size_t>(std::max(GetWindowTextLengthW(window), 0)) + 1,
                        u'\0');
    text.resize(static_cast<std::size_t>(
        std::max(GetWindowTextW(window, text.data(), static_cast<int>(text.size())), 0)));
    return text;
}

int WrappedTextHeight(HDC dc, const std::u16string& text, int width, UINT format) {
    RECT measured{0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured,
              format | DT_WORDBREAK | DT_CALCRECT);
    return measured.bottom - measured.top;
}

void DrawTextBlockCentred(HDC dc, const std::u16string& text, RECT box, UINT format) {
    const int height = WrappedTextHeight(dc, text, box.right - box.left, format);
    // Text of 26 pixels in a box of 40 moves down by 7; text taller than the box starts at its
    // top, not above it.
    box.top += std::max<LONG>(0, (box.bottom - box.top - height) / 2);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box, format | DT_WORDBREAK);
}

}  // namespace device
