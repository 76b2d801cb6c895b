// Compares a 9 x 9 block of a picture with an icon of the built-in strip.
#pragma once

#include "core/drawing.h"
#include "core/settings.h"
#include "platform/gdi/gdi.h"

namespace views {

// Whether built-in icon `icon` is drawn at (x, y) of `dc` over `background`.
inline bool ShowsIcon(HDC dc, int icon, int x, int y, COLORREF background) {
    HDC strip = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(strip, Settings.builtinIconStrip);
    bool same = true;
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 9; ++column) {
            COLORREF expected = GetPixel(strip, 9 * icon + column, row);
            if (expected == kMagenta) expected = background;
            same = same && GetPixel(dc, x + column, y + row) == expected;
        }
    SelectObject(strip, old);
    DeleteDC(strip);
    return same;
}

}  // namespace views
