// Device contexts: creation, their drawing state and clip, and the screen's
// metrics.
#include "platform/display/display.h"
#include "platform/gdi/gdi_device.h"
#include "platform/gdi/objects.h"

namespace device {

// The context refers to the surface by pointer. The false here matches the one in
// DestroySurfaceDC, while CreateCompatibleDC and DeleteDC both pass true, so each kind has to be
// released by its own partner.
HDC CreateSurfaceDC(Surface& surface, POINT origin, const Region& visible) {
    return CreateDeviceContext(&surface, false, origin, visible);
}

void DestroySurfaceDC(HDC dc) { DestroyDeviceContext(dc, false); }

Surface* SurfaceOf(HDC handle) {
    auto dc = LookupDC(handle);
    return dc ? dc->surface : nullptr;
}

// An unknown handle gives {0, 0}, which looks the same as a real origin there.
POINT OriginOf(HDC handle) {
    auto dc = LookupDC(handle);
    return dc ? dc->origin : POINT{0, 0};
}

}  // namespace device

using namespace device;

namespace {

// Bitmaps larger than this are refused rather than exhausting memory.
constexpr int kMaxBitmapSide = 16384;
// 16,777,216 pixels: 16384 by 1024 just passes, 16384 by 1025 is refused although both sides are
// within the side limit.
constexpr long long kMaxBitmapPixels = 16LL << 20;

}  // namespace

// A null handle is accepted; only a non-null handle that is not a device context fails.
HDC CreateCompatibleDC(HDC dc) {
    if (dc && !LookupDC(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return CreateDeviceContext(nullptr, true, {0, 0}, Region());
}

BOOL DeleteDC(HDC dc) {
    if (DestroyDeviceContext(dc, true)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    if (dc && !LookupDC(dc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width > kMaxBitmapSide || height > kMaxBitmapSide ||
        static_cast<long long>(width) * height > kMaxBitmapPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Both sides are replaced, so 0 by 50 becomes 1 by 1, not 1 by 50.
    if (width == 0 || height == 0) width = height = 1;  // as the platform answers
    return RegisterBitmap(std::make_shared<Surface>(width, height));
}

// A null region removes the clip. A bad region handle returns before the context is changed.
int SelectClipRgn(HDC handle, HRGN region) {
    auto dc = LookupDC(handle);
    if (!dc) return ERROR;
    if (region) {
        const Region* clip = RegionOf(region);
        if (!clip) return ERROR;
        dc->clipRegion = *clip;
    }
    dc->hasClip = region != nullptr;
    // Must follow both assignments, since the effective clip is worked out anew from them. The
    // result describes that clip, not the region passed in: a region of two rectangles can give
    // SIMPLEREGION when just one is visible.
    dc->updateClip();
    if (dc->clip.empty()) return NULLREGION;
    return dc->clip.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

COLORREF SetTextColor(HDC handle, COLORREF colour) {
    auto dc = LookupDC(handle);
    if (!dc) return CLR_INVALID;
    // Colours are kept as pixels, so the previous one is converted back before it is overwritten.
    const COLORREF previous = ColorFromPixel(dc->textColour);
    dc->textColour = PixelFromColor(colour);
    return previous;
}

COLORREF GetTextColor(HDC handle) {
    auto dc = LookupDC(handle);
    return dc ? ColorFromPixel(dc->textColour) : CLR_INVALID;
}

COLORREF SetBkColor(HDC handle, COLORREF colour) {
    auto dc = LookupDC(handle);
    if (!dc) return CLR_INVALID;
    const COLORREF previous = ColorFromPixel(dc->backgroundColour);
    dc->backgroundColour = PixelFromColor(colour);
    return previous;
}

int SetBkMode(HDC handle, int mode) {
    auto dc = LookupDC(handle);
    // Zero reports failure, and the mode in force stays as it was.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = dc->backgroundMode;
    dc->backgroundMode = mode;
    return previous;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return kScreenWidth;
        case SM_CYSCREEN:
            return kScreenHeight;
        case SM_CYCAPTION:
            return kNavigationBarHeight;
        case SM_CYMENU:
            return kMenuBarHeight;
        default:
            // Metrics not listed here read as zero, with no error set.
            return 0;
    }
}
