// The progress of a picture being composed: shown a frame after the
// picture began, so that a picture composed within a frame is shown once,
// whole, and then at most once a frame.
#include "core/render_request.h"

#include <gtest/gtest.h>

#include "core/app_state.h"
#include "platform/window/window.h"
#include "tests/support/test_device.h"

namespace {

int paints = 0;

LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    ++paints;
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
}

void DispatchWaiting() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// A painter calls it for every appointment it marks; it looks at the clock
// once in 16 calls.
void MarkAppointments(int count) {
    for (int i = 0; i < count; ++i) ShowPictureProgress();
}

TEST(PictureProgress, AQuickPictureShowsNoPartAndASlowOneAPartAFrameAfterItsStart) {
    testdevice::TestDevice device;
    const WNDCLASSW windowClass = {0,       CountPaints, 0,       0,       nullptr,
                                   nullptr, nullptr,     nullptr, nullptr, u"ProgressTest"};
    RegisterClassW(&windowClass);
    AppState.mainWindow = CreateWindowExW(0, u"ProgressTest", u"", WS_VISIBLE, 0, 26, 240, 268,
                                          nullptr, nullptr, nullptr, nullptr);
    DispatchWaiting();
    paints = 0;

    StartPictureProgress();
    MarkAppointments(16);
    DispatchWaiting();
    EXPECT_EQ(paints, 0) << "a part shown within the picture's first frame";

    Sleep(20);  // the picture takes longer than a frame
    MarkAppointments(16);
    DispatchWaiting();
    EXPECT_EQ(paints, 1) << "one part a frame";

    DestroyWindow(AppState.mainWindow);
    AppState.mainWindow = nullptr;
    UnregisterClassW(u"ProgressTest", nullptr);
}

}  // namespace
