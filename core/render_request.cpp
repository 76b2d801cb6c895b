#include "core/render_request.h"

#include <atomic>
#include <chrono>

#include "core/app_state.h"
#include "platform/window/window.h"

void RequestRepaint() {
    AppState.renderStatus = RenderRequested;
    SetEvent(AppState.renderEvent);
}

namespace {

using Clock = std::chrono::steady_clock;
std::atomic<Clock::rep> lastShown{0};  // the last progress shown, or the picture's start

Clock::rep Now() { return Clock::now().time_since_epoch().count(); }

}  // namespace

void ShowPictureProgress() {
    constexpr Clock::duration kFrame = std::chrono::milliseconds(16);
    // The painters call this for every appointment they mark: the clock is
    // read on every 16th call only, which still shows each frame's marks.
    constexpr unsigned kCallsPerLook = 16;
    static std::atomic<unsigned> calls{0};
    if (calls.fetch_add(1, std::memory_order_relaxed) % kCallsPerLook != 0) return;
    const Clock::rep now = Now();
    if (now - lastShown.load() < kFrame.count()) return;
    lastShown = now;
    InvalidateRect(AppState.mainWindow, nullptr, FALSE);
}

void StartPictureProgress() { lastShown = Now(); }
