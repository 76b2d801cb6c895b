// The device's graphics: device contexts, bitmaps, pens, brushes, fonts and
// regions behind the platform's opaque handles, and the drawing calls that
// the program makes, with the platform's pixel rules:
//  - a rectangle (left, top, right, bottom) covers left <= x < right and
//    top <= y < bottom;
//  - Rectangle and RoundRect draw their outline inside that rectangle with
//    the selected pen and fill the rest with the selected brush (with the
//    null pen the brush covers the whole rectangle);
//  - a polyline draws each segment up to, not including, its end point; a
//    pen of width w widens a line across its direction by w pixels, from
//    w / 2 before it to (w - 1) / 2 after it (width 2: the pixel row or
//    column before the line and the line's own).
#pragma once

#include "platform/base/types.h"

// Raster operations (the platform's ternary codes; any code is evaluated).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// DrawTextW formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;  // with DT_SINGLELINE
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Regions: CombineRgn modes and the results of region calls.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// GetSystemMetrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;  // the navigation bar
constexpr int SM_CYMENU = 15;    // the menu bar

// Fonts.
constexpr int LF_FACESIZE = 32;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DRAFT_QUALITY = 1;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE ANTIALIASED_QUALITY = 4;
constexpr BYTE CLEARTYPE_QUALITY = 5;
constexpr BYTE CLEARTYPE_COMPAT_QUALITY = 6;

struct LOGFONTW {
    LONG lfHeight;  // > 0: cell height; < 0: character (em) height; 0: default
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTW;

// What GetObjectW tells of a bitmap: every bitmap is 32 bits per pixel.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// Device contexts and bitmaps. A memory context starts with a 1 x 1 stock
// bitmap selected; a compatible bitmap is black.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A bitmap of the program's resources (an XPM image; None is magenta).
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// A .bmp file of the device; null when it is missing or malformed.
HBITMAP SHLoadDIBitmap(LPCWSTR path);

// Pens, brushes, fonts and stock objects.
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HFONT CreateFontIndirectW(const LOGFONTW* font);
HGDIOBJ GetStockObject(int object);
// Returns the object of the same kind selected before, or null on failure
// (a stale handle; a bitmap selected elsewhere or into a window's context).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Fails for a stale handle and for an object selected into a context.
BOOL DeleteObject(HGDIOBJ object);
// Fills a BITMAP for a bitmap; returns the bytes written (the size needed
// when `buffer` is null), 0 on failure.
int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);

// Regions.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
int OffsetRgn(HRGN region, int dx, int dy);
int GetRgnBox(HRGN region, LPRECT box);
BOOL PtInRegion(HRGN region, int x, int y);
// Clips drawing to a copy of the region (logical coordinates); null removes
// the clip region.
int SelectClipRgn(HDC dc, HRGN region);

// Drawing state.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);  // CLR_INVALID for no context
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);

// Drawing.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int ellipseWidth,
               int ellipseHeight);
BOOL Polyline(HDC dc, const POINT* points, int count);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the clip
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

// Copies. Pixels whose source lies outside the source bitmap are left as
// they are; StretchBlt and TransparentImage scale by the nearest pixel.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop);
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                int sourceY, int sourceWidth, int sourceHeight, DWORD rop);
// `source` is a device context or a bitmap; its pixels of the colour
// `transparent` are not copied.
BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HANDLE source,
                      int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                      COLORREF transparent);

// Text. DrawTextW returns the height of the text; `count` -1 means up to
// the terminating zero.
int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);

int GetSystemMetrics(int index);
