/*
 * Draws bitmaps, icons, frames, lines and numbers on a device context the caller supplies, and
 * makes the fonts for text. The bitmap functions work out source and target sizes and end in
 * CopyBitmap, which either stretches the pixels or leaves out a key colour; outlines go through
 * two helpers that own the pen. DrawIcon and MakeFont also read the shared Settings record, so
 * LoadSettings has to run before them. Bitmaps passed in stay the caller's and are not deleted
 * here.
 */
#include "core/drawing.h"

#include <string>

#include "core/settings.h"

namespace {

constexpr BYTE kDefaultCharset = 255;  // the template font's character set
constexpr BYTE kVariablePitchSwiss = 0x10;

SIZE BitmapSize(HBITMAP bitmap) {
    // Zeroed first, so a handle GetObjectW cannot describe measures 0 x 0.
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    return {info.bmWidth, info.bmHeight};
}

// Copies the bitmap through a memory context compatible with the target.
void CopyBitmap(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, bool keyed,
                int sourceX, int sourceY, int sourceWidth, int sourceHeight, COLORREF key) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    if (keyed)
        TransparentImage(dc, x, y, width, height, memory, sourceX, sourceY, sourceWidth,
                         sourceHeight, key);
    else
        StretchBlt(dc, x, y, width, height, memory, sourceX, sourceY, sourceWidth, sourceHeight,
                   SRCCOPY);
    // A bitmap can be selected into only one device context at a time; putting the old one back
    // frees it for the next copy before the context goes.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// RoundRect also fills the inside with whatever brush the context holds, so the caller selects the
// brush before calling.
void DrawRoundRectWithPen(HDC dc, int left, int top, int right, int bottom, int corner,
                          COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    RoundRect(dc, left, top, right, bottom, corner, corner);
    // A pen must not be deleted while a context still holds it, hence the selection back first.
    SelectObject(dc, previous);
    DeleteObject(pen);
}

void DrawPolylineWithPen(HDC dc, const POINT* points, int count, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    Polyline(dc, points, count);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

}  // namespace

HFONT MakeFont(int height, bool bold) {
    return MakeFontOfQuality(height, bold,
                             Settings.cleartype == 1 ? CLEARTYPE_QUALITY : DEFAULT_QUALITY);
}

HFONT MakeFontOfQuality(int height, bool bold, BYTE quality) {
    LOGFONTW font{};
    font.lfHeight = height;
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = kDefaultCharset;
    font.lfQuality = quality;
    font.lfPitchAndFamily = kVariablePitchSwiss;
    const WCHAR face[] = u"Tahoma";
    // The count includes the terminator, so the loop copies it along with the letters.
    for (std::size_t i = 0; i < sizeof face / sizeof face[0]; ++i) font.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&font);
}

void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y) {
    const SIZE size = BitmapSize(bitmap);
    CopyBitmap(dc, bitmap, x, y, size.cx, size.cy, false, 0, 0, size.cx, size.cy, 0);
}

void DrawBitmapStretched(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
    const SIZE size = BitmapSize(bitmap);
    CopyBitmap(dc, bitmap, x, y, width, height, false, 0, 0, size.cx, size.cy, 0);
}

void DrawBitmapKeyed(HDC dc, HBITMAP bitmap, int x, int y, COLORREF key) {
    const SIZE size = BitmapSize(bitmap);
    CopyBitmap(dc, bitmap, x, y, size.cx, size.cy, true, 0, 0, size.cx, size.cy, key);
}

// Source and target share one width and height, so the part is copied without scaling. The caller
// keeps the part inside the bitmap, as no size is checked here.
void DrawBitmapPartKeyed(HDC dc, HBITMAP bitmap, int sourceX, int sourceY, int x, int y, int width,
                         int height, COLORREF key) {
    CopyBitmap(dc, bitmap, x, y, width, height, true, sourceX, sourceY, width, height, key);
}

void FillFramedRect(HDC dc, int x, int y, int width, int height, COLORREF frame, COLORREF fill) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, frame);
    HGDIOBJ previousBrush = SelectObject(dc, brush);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    // Rectangle leaves out its right and bottom coordinates, so frame and fill together cover
    // exactly width x height pixels: x = 10 and width = 5 paint columns 10 to 14.
    Rectangle(dc, x, y, x + width, y + height);
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// The fifth point repeats the first to close the outline. Its right and bottom edges lie on x +
// width and y + height, one pixel further out than those of FillFramedRect, and the inside is left
// untouched.
void DrawBox(HDC dc, int x, int y, int width, int height, COLORREF colour) {
    const POINT outline[5] = {
        {x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}, {x, y}};
    DrawPolylineWithPen(dc, outline, 5, colour);
}

void DrawColorLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    const POINT line[2] = {{x1, y1}, {x2, y2}};
    DrawPolylineWithPen(dc, line, 2, colour);
}

void DrawIcon(HDC dc, int icon, int x, int y) {
    HBITMAP strip = Settings.builtinIconStrip;
    // Starts as the fallback in the built-in strip and changes only when a strip really holds the
    // icon, so negative and too large indices need no test of their own.
    int sourceIcon = kMissingIcon;
    if (icon >= 0 && icon < kBuiltinIconCount) {
        sourceIcon = icon;
    } else if (Settings.extraIconsLoaded == 1 && icon >= kBuiltinIconCount &&
               icon < Settings.availableIconCount) {
        strip = Settings.extraIconStrip;
        // The extra strip counts from 0 again: index 41 is its icon 2, read from x = 18.
        // availableIconCount covers both strips, which is why it is compared with the unshifted
        // index.
        sourceIcon = icon - kBuiltinIconCount;
    }
    DrawBitmapPartKeyed(dc, strip, kIconSize * sourceIcon, 0, x, y, kIconSize, kIconSize, kMagenta);
}

void DrawFrame(HDC dc, int left, int top, int right, int bottom, int corner, COLORREF inner,
               COLORREF outer) {
    if (outer == kNoOuterFrame) {
        DrawRoundRectWithPen(dc, left, top, right, bottom, corner, inner);
        return;
    }
    // The outer frame goes first because each call fills its inside too; the inner one, a pixel in
    // on each side, is then drawn over that fill.
    DrawRoundRectWithPen(dc, left, top, right, bottom, corner, outer);
    DrawRoundRectWithPen(dc, left + 1, top + 1, right - 1, bottom - 1, corner, inner);
}

// `rect` is a copy, so a format that makes DrawTextW change the rectangle does not reach the
// caller. The digits and sign are ASCII, so widening them one by one is enough.
void DrawNumber(HDC dc, int value, RECT rect, UINT format) {
    const std::string digits = std::to_string(value);
    const std::u16string text(digits.begin(), digits.end());
    DrawTextW(dc, text.c_str(), -1, &rect, format);
}
