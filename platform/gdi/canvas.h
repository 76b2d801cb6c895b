// The core every drawing call goes through: the target surface of a device
// context seen through its origin and clip, with the surface locked for the
// whole call. Primitives work in logical coordinates; the canvas clips and
// puts pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "platform/gdi/objects.h"

namespace device {

// Holds the lock of a drawing's target, and of its source when that is
// another surface, for one call; touches the target when the call is done.
class DrawingLock {
public:
    explicit DrawingLock(Surface& target);
    DrawingLock(Surface& target, const Surface& source);
    ~DrawingLock() { target_.touch(); }
    DrawingLock(const DrawingLock&) = delete;
    DrawingLock& operator=(const DrawingLock&) = delete;

private:
    Surface& target_;
    std::unique_lock<std::mutex> first_;
    std::unique_lock<std::mutex> second_;
};

class Canvas {
public:
    explicit Canvas(const DeviceContext& dc) : Canvas(*dc.surface, dc.origin, dc.clip) {}
    // `clip` (surface coordinates) must lie within the surface and outlive the canvas.
    Canvas(Surface& surface, POINT origin, const Region& clip)
        : surface_(surface), origin_(origin), clip_(clip) {}

    Surface& surface() const { return surface_; }
    POINT origin() const { return origin_; }

    // Calls paint(RECT) for each piece of the logical rectangle that lies
    // in the clip, in surface coordinates.
    template <class Paint>
    void forEachPiece(const RECT& logical, Paint paint) const {
        const RECT target = toSurface(logical);
        for (const RECT& clip : clip_.rects()) {
            if (clip.top >= target.bottom) break;
            const RECT piece{std::max(clip.left, target.left), std::max(clip.top, target.top),
                             std::min(clip.right, target.right),
                             std::min(clip.bottom, target.bottom)};
            if (piece.left < piece.right && piece.top < piece.bottom) paint(piece);
        }
    }

    void fill(const RECT& logical, Pixel colour) const;
    void put(int x, int y, Pixel colour) const {
        const int sx = x + origin_.x, sy = y + origin_.y;
        if (inClip(sx, sy)) surface_.set(sx, sy, colour);
    }
    // Mixes `colour` into the pixel by a coverage per channel (255: all).
    void blend(int x, int y, Pixel colour, std::uint8_t red, std::uint8_t green,
               std::uint8_t blue) const;
    bool inClip(int surfaceX, int surfaceY) const {
        const std::vector<RECT>& rects = clip_.rects();
        if (rects.size() != 1) return clip_.contains(surfaceX, surfaceY);
        const RECT& only = rects.front();
        return surfaceX >= only.left && surfaceX < only.right && surfaceY >= only.top &&
               surfaceY < only.bottom;
    }

private:
    RECT toSurface(const RECT& logical) const {
        return {logical.left + origin_.x, logical.top + origin_.y, logical.right + origin_.x,
                logical.bottom + origin_.y};
    }

    Surface& surface_;
    POINT origin_;
    const Region& clip_;
};

// The platform's ternary raster operation `rop` on pattern, source and
// destination pixels.
Pixel ApplyRop(DWORD rop, Pixel pattern, Pixel source, Pixel destination);
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);
bool RopUsesDestination(DWORD rop);

}  // namespace device
