// Where the options sheet's tabs are: along the bottom of the sheet, each as
// wide as its title in the system font with the same padding on both sides;
// and the controls of its pages.
#pragma once

#include <algorithm>
#include <string>

#include "core/drawing.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

namespace options_test {

constexpr int kSheetPageCount = 6;

// The middle of page `page`'s tab, in the sheet's client coordinates.
inline POINT SheetTabCentre(HWND sheet, int page) {
    constexpr const char16_t* kTitles[kSheetPageCount] = {u"Options",  u"Times", u"Color",
                                                          u"Category", u"Icons", u"Calendars"};
    constexpr int kTabFontHeight = 13;
    constexpr int kTabHeight = 20;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = MakeFontOfQuality(kTabFontHeight, 0, DEFAULT_QUALITY);
    HGDIOBJ previous = SelectObject(dc, font);
    int widths[kSheetPageCount] = {};
    int total = 0;
    for (int i = 0; i < kSheetPageCount; ++i) {
        SIZE size{};
        const auto length = std::char_traits<char16_t>::length(kTitles[i]);
        GetTextExtentPoint32W(dc, kTitles[i], static_cast<int>(length), &size);
        widths[i] = size.cx;
        total += size.cx;
    }
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    RECT client;
    GetClientRect(sheet, &client);
    const int padding = std::clamp((client.right - 2 - total) / (2 * kSheetPageCount), 1, 6);
    int left = 1;
    for (int i = 0; i < page; ++i) left += widths[i] + 2 * padding;
    return {left + (widths[page] + 2 * padding) / 2, client.bottom - kTabHeight / 2};
}

// The visible window below `parent` (depth first) with the identifier.
inline HWND FindVisibleControl(HWND parent, int id) {
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        if (GetDlgCtrlID(child) == id) return child;
        if (HWND found = FindVisibleControl(child, id)) return found;
    }
    return nullptr;
}

}  // namespace options_test
