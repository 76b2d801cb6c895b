#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/display/display.h"

namespace device {
namespace {

// Needs a real display (Xvfb will do); skipped without one.
TEST(Presenter, OpensPumpsAndCarriesOutRequestsFromOtherThreads) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no DISPLAY";
    StartDisplay(false);
    if (IsHeadless()) GTEST_SKIP() << "the display " << display << " cannot be opened";

    // A window's events have to be polled, so the interval is short here, unlike the INFINITE of a
    // headless display.
    EXPECT_LE(DisplayPollInterval(), 10u);
    Screen().set(0, 0, 0xFF0000);
    Screen().touch();
    std::thread([] {
        ShowBusyCursor(true);
        RaisePresenter();
        Beep();
    }).join();
    PumpDisplay();
    ShowBusyCursor(false);
    PumpDisplay();
    EXPECT_EQ(BeepCount(), 1);

    StopDisplay();
    EXPECT_TRUE(IsHeadless());
}

// A change right after a showing waits for its frame, and the loop is
// told to come back for it; a later pump shows it.
TEST(Presenter, AChangeWithinAFrameIsShownAtItsFrame) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no DISPLAY";
    StartDisplay(false);
    if (IsHeadless()) GTEST_SKIP() << "the display " << display << " cannot be opened";
    const DWORD idle = DisplayPollInterval();
    Screen().touch();
    PumpDisplay();  // shows the change: nothing was shown for a frame's time
    Screen().touch();
    PumpDisplay();
    EXPECT_LE(DisplayPollInterval(), 16u);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PumpDisplay();
    EXPECT_EQ(DisplayPollInterval(), idle);
    StopDisplay();
}

}  // namespace
}  // namespace device
