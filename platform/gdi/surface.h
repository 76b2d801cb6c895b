// A 32-bit pixel buffer: the screen, and every bitmap. Pixels are stored as
// 0x00RRGGBB (the presenter's format); COLORREF (0x00BBGGRR) converts at the
// edges. Each surface carries the lock that every drawing operation and
// every copy from it holds, so that the render thread may compose into a
// bitmap while the user-interface thread copies it (a copy may see a partly
// drawn picture, never a torn pixel or a data race).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/types.h"

namespace device {

using Pixel = std::uint32_t;

constexpr Pixel PixelFromColor(COLORREF colour) {
    return (static_cast<Pixel>(GetRValue(colour)) << 16) |
           (static_cast<Pixel>(GetGValue(colour)) << 8) | GetBValue(colour);
}
constexpr COLORREF ColorFromPixel(Pixel pixel) {
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

class Surface {
public:
    Surface(int width, int height, Pixel fill = 0)
        : width_(width > 0 ? width : 0),
          height_(height > 0 ? height : 0),
          pixels_(static_cast<std::size_t>(width_) * height_, fill) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    Pixel* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    const Pixel* row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    Pixel at(int x, int y) const { return row(y)[x]; }
    void set(int x, int y, Pixel pixel) { row(y)[x] = pixel; }

    std::mutex& lock() const { return lock_; }

    // Counts changes: every drawing operation calls touch() once it has
    // drawn, so the presenter shows the screen only when it changed.
    void touch() {
        generation_.fetch_add(1, std::memory_order_release);
        if (keepsTouchTime_.load(std::memory_order_relaxed))
            touchedAt_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                             std::memory_order_release);
    }
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }

    // From then on, the time of the last change is kept (an interaction
    // benchmark's last pixel, stamped by the thread that drew it).
    void keepTouchTime() { keepsTouchTime_ = true; }
    std::chrono::steady_clock::time_point touchedAt() const {
        return std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(touchedAt_.load(std::memory_order_acquire)));
    }

private:
    int width_;
    int height_;
    std::vector<Pixel> pixels_;
    mutable std::mutex lock_;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> keepsTouchTime_{false};
    std::atomic<std::chrono::steady_clock::rep> touchedAt_{0};
};

}  // namespace device
