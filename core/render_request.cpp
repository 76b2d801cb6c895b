#include "core/render_request.h"

#include <atomic>
#include <chrono>

#include "core/app_state.h"
#include "platform/window/window.h"

void RequestRepaint() {
    AppState.renderStatus = RenderRequested;
    SetEvent(AppState.renderEvent);
}

void ShowPictureProgress() {
    using Clock = std::chrono::steady_clock;
    constexpr Clock::duration kFrame = std::chrono::milliseconds(16);
    // The painters call this for every appointment they mark: the clock is
    // read on every 16th call only, which still shows each frame's marks.
    constexpr unsigned kCallsPerLook = 16;
    static std::atomic<unsigned> calls{0};
    if (calls.fetch_add(1, std::memory_order_relaxed) % kCallsPerLook != 0) return;
    static std::atomic<Clock::rep> lastShown{0};
    const Clock::rep now = Clock::now().time_since_epoch().count();
    if (now - lastShown.load() < kFrame.count()) return;
    lastShown = now;
    InvalidateRect(AppState.mainWindow, nullptr, FALSE);
}
