// Shows the presenter at work: a test pattern of colour bands and a grid,
// a dot wherever the stylus touches, a beep for every key. Ends when the
// window is closed; headless it only draws and ends.
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/display/display.h"

namespace {

using device::Pixel;

constexpr Pixel kBands[] = {0xE03030, 0xF0A020, 0xF0E040, 0x40B040, 0x3070D0, 0x8040B0};
constexpr Pixel kBarColour = 0x102060;
constexpr Pixel kGridColour = 0xC0C0C0;
constexpr Pixel kDotColour = 0x000000;
constexpr int kGridStep = 20;

// Fills whole rows from top up to, but not including, bottom. It takes no lock and does no
// clipping: the caller holds the screen's lock and passes rows that exist.
void FillRows(device::Surface& screen, int top, int bottom, Pixel colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < screen.width(); ++x) screen.set(x, y, colour);
}

void DrawTestPattern(device::Surface& screen) {
    // Held for the whole pattern, since FillRows relies on it. The grid goes first so that the
    // bars and bands cover it.
    std::lock_guard hold(screen.lock());
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (x % kGridStep == 0 || y % kGridStep == 0) screen.set(x, y, kGridColour);
    FillRows(screen, 0, device::kNavigationBarHeight, kBarColour);
    const int bandHeight = 12;
    // The bands start at row 26 + 4 = 30, and six of 12 rows each end before row 102; below them
    // the grid stays visible.
    int top = device::kNavigationBarHeight + 4;
    for (Pixel band : kBands) {
        FillRows(screen, top, top + bandHeight, band);
        top += bandHeight;
    }
    FillRows(screen, device::kScreenHeight - device::kMenuBarHeight, device::kScreenHeight,
             kBarColour);
}

// Draws a 3 x 3 square, clipped at the edges: a touch at (0, 0) sets four pixels.
void DrawDot(device::Surface& screen, int centreX, int centreY) {
    {
        std::lock_guard hold(screen.lock());
        for (int y = centreY - 1; y <= centreY + 1; ++y)
            for (int x = centreX - 1; x <= centreX + 1; ++x)
                if (screen.contains(x, y)) screen.set(x, y, kDotColour);
    }
    screen.touch();
}

// Handles the input that arrived; false once the window is closed.
bool HandleInput() {
    // Empties the queue on each call; a Close returns at once and leaves later events queued.
    while (std::optional<device::InputEvent> event = device::TakeInput()) {
        switch (event->kind) {
            case device::InputKind::PenDown:
            case device::InputKind::PenMove:
                DrawDot(device::Screen(), event->x, event->y);
                break;
            case device::InputKind::KeyDown:
                device::Beep();
                break;
            case device::InputKind::Close:
                return false;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

int main() {
    device::StartDisplay(false);
    DrawTestPattern(device::Screen());
    device::Screen().touch();
    // Leaves before the loop: headless there is no presenter to post a Close, and the poll
    // interval is INFINITE.
    if (device::IsHeadless()) {
        std::puts("No display: the test pattern was drawn in memory only.");
        return 0;
    }
    // Dots drawn by HandleInput reach the window at the next pump.
    do {
        device::PumpDisplay();
        std::this_thread::sleep_for(std::chrono::milliseconds(device::DisplayPollInterval()));
    } while (HandleInput());
    device::StopDisplay();
    return 0;
}
