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
    static std::atomic<Clock::rep> lastShown{0};
    const Clock::rep now = Clock::now().time_since_epoch().count();
    if (now - lastShown.load() < kFrame.count()) return;
    lastShown = now;
    InvalidateRect(AppState.mainWindow, nullptr, FALSE);
}
