/*
 * Runs the display module against a real window, with requests made on another thread and pumped
 * on this one.
 */
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace device
