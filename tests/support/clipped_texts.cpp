/*
 * Finds cut-off texts by looking for ink on the painted screen, so the window must already be
 * drawn when ClippedTexts is called. It visits the window's children and their children, and IsCut
 * judges each one. TextEdge picks the pixel column that stays blank as long as the text fits, and
 * gives no column for controls that are not judged.
 */
#include "tests/support/clipped_texts.h"

#include <algorithm>
#include <optional>

#include "platform/base/text.h"
#include "platform/controls/controls.h"
#include "tests/support/test_device.h"

namespace testdevice {
namespace {

constexpr int kNavigationBarBottom = 26;
constexpr int kComboTextEnd = 17;  // the arrow and the frame, from the box's right edge

// The column where the control's text room ends; none for a control that
// shows no text there.
std::optional<int> TextEdge(HWND control, const std::u16string& kind, const RECT& r) {
    if (kind == u"COMBOBOX") return r.right - kComboTextEnd;
    // Only the first character matters, so a title shortened to fit this buffer does no harm.
    WCHAR text[8] = {};
    GetWindowTextW(control, text, 8);
    const bool hasText = text[0] != 0;  // else a line or a picture
    if (kind == u"STATIC") return hasText ? std::optional(r.right - 1) : std::nullopt;
    if (kind != u"BUTTON") return std::nullopt;
    // The low four bits hold the button's type; the other style bits would spoil the comparisons.
    const LONG type = GetWindowLongW(control, GWL_STYLE) & 0xF;
    // A push button's text is centred: cut, it reaches both ends.
    if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) return r.left + 2;
    if (hasText && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX)) return r.right - 1;
    return std::nullopt;
}

bool IsCut(HWND control, int bottom) {
    WCHAR kind[32] = {};
    GetClassNameW(control, kind, 32);
    RECT r{};
    GetWindowRect(control, &r);
    if (!IsWindowVisible(control) || r.top < kNavigationBarBottom || r.bottom > bottom)
        return false;
    const std::optional<int> edge = TextEdge(control, kind, r);
    if (!edge) return false;
    // The background colour is sampled from the edge column itself, so a coloured control needs no
    // special case.
    const device::Pixel paper = PixelAt(*edge, r.top + 2);
    // Covers the first text line only: a control from 100 to 120 is scanned on rows 102 to 115.
    for (int y = r.top + 2; y < std::min<int>(r.bottom, r.top + 18) - 2; ++y)
        if (PixelAt(*edge, y) != paper) return true;
    if (std::u16string(kind) == u"STATIC" && r.bottom - r.top > 20)
        for (int y = r.bottom - 3; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (PixelAt(x, y) != paper) return true;
    return false;
}

}  // namespace

std::vector<std::string> ClippedTexts(HWND window, int bottom) {
    std::vector<std::string> clipped;
    const auto check = [&](HWND control) {
        if (!IsCut(control, bottom)) return;
        WCHAR kind[32] = {};
        GetClassNameW(control, kind, 32);
        RECT r{};
        GetWindowRect(control, &r);
        clipped.push_back(device::ToUtf8(kind) + " at " + std::to_string(r.left) + "," +
                          std::to_string(r.top));
    };
    for (HWND page = GetWindow(window, GW_CHILD); page; page = GetWindow(page, GW_HWNDNEXT)) {
        check(page);
        for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            check(child);
    }
    return clipped;
}

}  // namespace testdevice
