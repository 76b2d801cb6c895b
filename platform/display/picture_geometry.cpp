/*
 * Fits the screen into a window with whole-number arithmetic and maps window pixels back to screen
 * pixels. FitPicture yields an origin and a factor, and both point functions undo them by
 * subtracting the origin and dividing by the factor. Nothing is stored here, so a caller must fit
 * again when its window changes size.
 */
#include "platform/display/picture_geometry.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "platform/display/display.h"

namespace device {
namespace {

constexpr int kLargestScaleSetting = 16;

std::optional<int> ParseScaleSetting(const char* setting) {
    if (setting == nullptr) return std::nullopt;
    const char* end = setting + std::strlen(setting);
    int factor = 0;
    auto [stop, error] = std::from_chars(setting, end, factor);
    // The whole text must be a number: "2x", " 3" and "+2" are refused, as is an empty setting.
    // InitialScale then falls back to the fitting factor.
    if (error != std::errc() || stop != end || stop == setting) return std::nullopt;
    if (factor < 1 || factor > kLargestScaleSetting) return std::nullopt;
    return factor;
}

int LargestFittingFactor(int width, int height) {
    // The tighter direction decides. A 200 x 300 window divides to 0, which is raised to 1, so
    // later divisions by the factor are valid.
    return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

// Floor division, so that window pixels left of or above the picture map to
// negative screen coordinates rather than to column or row 0.
int FloorDiv(int value, int divisor) {
    int quotient = value / divisor;
    // C++ division truncates toward zero: -1 / 2 is 0 and is corrected to -1, while -4 / 2 is
    // exact and stays -2.
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

POINT UnclampedScreenPointAt(const PictureRect& picture, int windowX, int windowY) {
    return {FloorDiv(windowX - picture.x, picture.factor),
            FloorDiv(windowY - picture.y, picture.factor)};
}

}  // namespace

int InitialScale(const char* scaleSetting, int usableWidth, int usableHeight) {
    if (std::optional<int> factor = ParseScaleSetting(scaleSetting)) return *factor;
    return LargestFittingFactor(usableWidth, usableHeight);
}

PictureRect FitPicture(int windowWidth, int windowHeight) {
    // A 500 x 700 window gives factor 2 and origin (10, 30); one 200 wide gives x = -20.
    int factor = LargestFittingFactor(windowWidth, windowHeight);
    // Halving the difference in the signed domain keeps a cropped picture
    // centred too.
    return {(windowWidth - kScreenWidth * factor) / 2, (windowHeight - kScreenHeight * factor) / 2,
            factor};
}

std::optional<POINT> ScreenPointAt(const PictureRect& picture, int windowX, int windowY) {
    POINT point = UnclampedScreenPointAt(picture, windowX, windowY);
    if (point.x < 0 || point.y < 0 || point.x >= kScreenWidth || point.y >= kScreenHeight)
        return std::nullopt;
    return point;
}

POINT ClampedScreenPointAt(const PictureRect& picture, int windowX, int windowY) {
    POINT point = UnclampedScreenPointAt(picture, windowX, windowY);
    return {std::clamp<LONG>(point.x, 0, kScreenWidth - 1),
            std::clamp<LONG>(point.y, 0, kScreenHeight - 1)};
}

}  // namespace device
