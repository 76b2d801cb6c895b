/*
 * Locks the surfaces of a drawing call and computes the pixels it writes. A DrawingLock has to be
 * alive while a Canvas draws, because the canvas takes no lock itself. Fills and blends shift
 * logical coordinates by the origin and write only inside the clip, while the raster operation
 * functions work on plain values and touch no surface.
 */
#include "platform/gdi/canvas.h"

#include <algorithm>

namespace device {

DrawingLock::DrawingLock(Surface& target) : target_(target), first_(target.lock()) {}

DrawingLock::DrawingLock(Surface& target, const Surface& source)
    : target_(target), first_(target.lock(), std::defer_lock) {
    // Locking the same mutex twice from one thread is undefined, so a surface drawn onto itself is
    // locked once and second_ stays empty.
    if (&target == &source) {
        first_.lock();
        return;
    }
    second_ = std::unique_lock(source.lock(), std::defer_lock);
    // Taking both together avoids a deadlock when another thread draws between the same two
    // surfaces in the opposite direction.
    std::lock(first_, second_);
}

void Canvas::fill(const RECT& logical, Pixel colour) const {
    forEachPiece(logical, [&](const RECT& piece) {
        // Wide rows copy the first row, which the library does faster than
        // a loop fills them.
        constexpr int kCopyWidth = 16;
        const int width = piece.right - piece.left;
        const Pixel* first = surface_.row(piece.top) + piece.left;
        for (int y = piece.top; y < piece.bottom; ++y) {
            Pixel* row = surface_.row(y) + piece.left;
            if (y == piece.top || width < kCopyWidth)
                std::fill_n(row, width, colour);
            else
                std::copy_n(first, width, row);
        }
    });
}

namespace {

Pixel Mix(Pixel destination, Pixel source, int shift, int coverage) {
    const int d = static_cast<int>((destination >> shift) & 0xFF);
    const int s = static_cast<int>((source >> shift) & 0xFF);
    // Adding 127 rounds to the nearest value: going from 0 to 255 at coverage 128 gives 32767 /
    // 255 = 128. Coverage 255 yields the source exactly.
    return static_cast<Pixel>((d * (255 - coverage) + s * coverage + 127) / 255) << shift;
}

}  // namespace

void Canvas::blend(int x, int y, Pixel colour, std::uint8_t red, std::uint8_t green,
                   std::uint8_t blue) const {
    const int sx = x + origin_.x, sy = y + origin_.y;
    if ((red | green | blue) == 0 || !inClip(sx, sy)) return;
    const Pixel under = surface_.at(sx, sy);
    surface_.set(
        sx, sy,
        Mix(under, colour, 16, red) | Mix(under, colour, 8, green) | Mix(under, colour, 0, blue));
}

// The code's byte holds the result for each combination of pattern (bit 2
// of the index), source (bit 1) and destination (bit 0).
Pixel ApplyRop(DWORD rop, Pixel pattern, Pixel source, Pixel destination) {
    // For code 0xCC the set bits are 2, 3, 6 and 7, the indices with the source bit, so their
    // terms combine to the source alone.
    const unsigned code = (rop >> 16) & 0xFF;
    Pixel result = 0;
    for (unsigned index = 0; index < 8; ++index) {
        if (!(code & (1u << index))) continue;
        const Pixel p = (index & 4) ? pattern : ~pattern;
        const Pixel s = (index & 2) ? source : ~source;
        const Pixel d = (index & 1) ? destination : ~destination;
        result |= p & s & d;
    }
    return result & 0xFFFFFF;
}

// An operand matters when flipping its index bit changes the result. Code 0xCC has equal halves,
// so the pattern is unused; the source test below compares 0x33 with 0, so the source is used.
bool RopUsesPattern(DWORD rop) {
    const unsigned code = (rop >> 16) & 0xFF;
    return (code >> 4) != (code & 0x0F);
}
bool RopUsesSource(DWORD rop) {
    const unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 2) & 0x33) != (code & 0x33);
}
bool RopUsesDestination(DWORD rop) {
    const unsigned code = (rop >> 16) & 0xFF;
    return ((code >> 1) & 0x55) != (code & 0x55);
}

}  // namespace device
