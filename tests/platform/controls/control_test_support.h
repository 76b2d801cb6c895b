// A headless device for the control and shell tests: a parent window that
// records the commands it gets and colours its statics as a test asks,
// stylus and key input, the screen's pixels, and actions run from inside
// modal loops.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/idle.h"
#include "platform/window/window.h"
#include "tests/support/temporary_folder.h"

namespace control_test {

// Starts the headless display once per process, with the device's folder in
// a fresh temporary directory.
class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override { folder_.reset(); }

private:
    std::optional<testdevice::TemporaryFolder> folder_;
};

struct Command {
    WORD id;
    WORD code;
    LPARAM source;
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A visible top-level window covering the screen between the bars,
    // titled as given; it records WM_COMMAND and answers WM_CTLCOLORSTATIC
    // with `colours` when set.
    HWND MakeParent(LPCWSTR title = u"Parent");
    HWND MakeChild(LPCWSTR className, LPCWSTR text, DWORD style, RECT rect, int id);
    // The commands the parent got since the last call.
    std::vector<Command> TakeCommands();
    // How many pen-ups the parent got since the last call.
    std::size_t TakePenUps();

    static void Press(int x, int y);
    static void Move(int x, int y);
    static void Release(int x, int y);
    static void Tap(int x, int y);
    static void Key(UINT key);  // down and up
    static bool Settle() { return device::WaitUntilIdle(3000); }

    static COLORREF ScreenPixel(int x, int y);
    static int CountPixels(RECT area, COLORREF colour);
    // The leftmost and rightmost columns of the area holding the colour; -1 when none.
    static std::pair<int, int> ColumnsWith(RECT area, COLORREF colour);
    // Saves the screen as <name>.png in the test's working folder once the
    // test has failed, to show what it saw.
    static void SaveScreenshot(const std::string& name);

    // Runs the action once, from whatever message loop is running a little
    // later (a modal dialog's or a menu's).
    static void Later(std::function<void()> action, UINT delay = 30);

    HWND parent_ = nullptr;

public:
    // How the parent answers WM_CTLCOLORSTATIC; unset: the default.
    static std::function<HBRUSH(HDC, HWND)> colours;
};

}  // namespace control_test
