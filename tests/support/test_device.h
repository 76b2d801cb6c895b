// A headless device for one test: a fresh device folder and calendar, the
// headless screen, the stylus and the keys as a user works them, waiting
// until the device is idle, and the screen's pixels. A screen test that
// fails leaves its screen as a PNG file in the test's working directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/display.h"

namespace testdevice {

// Long enough for a sanitised build on a loaded two-core machine; a test that
// passes never waits for it.
constexpr DWORD kIdleTimeoutMs = 20000;

// Makes a fresh temporary device folder the device's home
// (PELLUCAN_HOME), with the calendar (PELLUCAN_CALENDAR) and the runtime
// folder (XDG_RUNTIME_DIR: the single-instance socket) inside it, and
// starts the headless display. The destructor stops the display, restores
// the environment and removes the folder.
class TestDevice {
public:
    TestDevice();
    ~TestDevice();
    TestDevice(const TestDevice&) = delete;
    TestDevice& operator=(const TestDevice&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path calendar() const { return folder_ / "calendar"; }

private:
    struct SavedVariable {
        const char* name;
        std::optional<std::string> value;
    };
    std::filesystem::path folder_;
    std::vector<SavedVariable> saved_;
};

// The stylus, in screen pixels, and the keys, as the presenter reports them.
void PenDown(int x, int y);
void PenMove(int x, int y);
void PenUp(int x, int y);
void Tap(int x, int y);
// KeyDown then KeyUp of a virtual key (VK_RETURN, 'A', ...).
void PressKey(UINT key);
// Types UTF-8 text: one Character event per UTF-16 unit.
void Type(std::string_view text);

// Waits until every thread of the device waits with nothing to do; a test
// failure when that does not happen within the time-out. Call it from a
// thread other than the user-interface thread (see RunWithUser).
bool WaitUntilIdle(DWORD timeoutMs = kIdleTimeoutMs);

// Polls `condition` every millisecond until it holds; a test failure when
// it does not within the time-out.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs = kIdleTimeoutMs);

// Runs `ui` (WinMain, or a message loop) on the calling thread, which thus
// is the thread that receives the device's input, while `user` acts from a
// helper thread: taps, waits until idle, checks, and finally ends `ui`.
// Returns what `ui` returned, once both have finished.
int RunWithUser(const std::function<int()>& ui, const std::function<void()>& user);

// A screen pixel (0x00RRGGBB), read under the screen's lock.
device::Pixel PixelAt(int x, int y);
// The longest horizontal run of pixels of that colour in the area of the
// screen (right and bottom excluded): a drawn line, where text has only
// short strokes.
int LongestRunOf(const RECT& area, device::Pixel colour);

// The file name of the test's screen picture: "Suite.Test.png", with the
// characters that a file name must not hold replaced.
std::string ScreenPictureName(const testing::TestInfo& test);

// Saves the screen as ScreenPictureName(test) in the working directory and
// returns the file's path; empty when it cannot be written.
std::filesystem::path SaveScreenPicture(const testing::TestInfo& test);

// The fixture of screen tests: a device for each test; when the test
// failed, its screen is saved as ScreenPictureName in the working directory
// (ctest runs each test in its build folder).
class ScreenTest : public testing::Test {
protected:
    void TearDown() override;

    TestDevice device_;
};

}  // namespace testdevice
