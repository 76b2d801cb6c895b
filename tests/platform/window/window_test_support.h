// A headless device for the window tests, and windows that record the
// messages they get.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/idle.h"
#include "platform/window/window.h"
#include "tests/support/temporary_folder.h"

namespace window_test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Starts the headless display once per process, with the device's folders
// in a fresh temporary directory.
class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override { folder_.reset(); }

private:
    std::optional<testdevice::TemporaryFolder> folder_;
};

// Each test gets a recording class of its own and destroys its windows.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A window of the recording class; the class's style and brush as given.
    HWND MakeWindow(DWORD style, RECT rect, HWND parent = nullptr, UINT classStyle = 0,
                    COLORREF background = RGB(255, 255, 255));
    // The messages received since the last call, of the kinds given (all when empty).
    std::vector<Received> Take(std::vector<UINT> kinds = {});
    static void Tap(int x, int y);
    static void Post(device::InputEvent event);
    static bool Settle() { return device::WaitUntilIdle(3000); }
    static COLORREF ScreenPixel(int x, int y);

    std::u16string className_;
    std::vector<HWND> windows_;
};

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::vector<Received>& Log();

}  // namespace window_test
