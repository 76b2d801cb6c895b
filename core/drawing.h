// The drawing primitives every painted screen uses. Each one creates the
// objects it needs, draws, selects the previous objects back and deletes
// what it made, so the caller's device context is left as it was found.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"

constexpr COLORREF kMagenta = RGB(255, 0, 255);  // transparent in every icon
constexpr COLORREF kNoOuterFrame = 12345678;     // DrawFrame: no outer frame

// "Tahoma" of the given cell height, ClearType when the setting asks for it.
// The caller selects it and deletes it when done.
HFONT MakeFont(int height, bool bold);
// The same "Tahoma" in the given quality, whatever the setting says.
HFONT MakeFontOfQuality(int height, bool bold, BYTE quality);
void DrawBitmap(HDC dc, HBITMAP bitmap, int x, int y);
void DrawBitmapStretched(HDC dc, HBITMAP bitmap, int x, int y, int width, int height);
void DrawBitmapKeyed(HDC dc, HBITMAP bitmap, int x, int y, COLORREF key);
void DrawBitmapPartKeyed(HDC dc, HBITMAP bitmap, int sourceX, int sourceY, int x, int y, int width,
                         int height, COLORREF key);
void FillFramedRect(HDC dc, int x, int y, int width, int height, COLORREF frame, COLORREF fill);
void DrawBox(HDC dc, int x, int y, int width, int height, COLORREF colour);
void DrawColorLine(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// One 9 x 9 icon: built-in icons 0..38, then those of "icons.bmp"; an index
// that names no icon draws built-in icon 2.
void DrawIcon(HDC dc, int icon, int x, int y);
// A rounded rectangle filled with the context's brush, framed once in the
// inner colour, and once more outside it unless `outer` is kNoOuterFrame.
void DrawFrame(HDC dc, int left, int top, int right, int bottom, int corner, COLORREF inner,
               COLORREF outer);
// Draws `value` as "%d" in `rect` with the DrawTextW format.
void DrawNumber(HDC dc, int value, RECT rect, UINT format);
