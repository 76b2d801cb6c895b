/*
 * Points the process at a throwaway device folder, feeds it input events and reads back its
 * screen. The environment is shared by the whole process, so the order of steps in TestDevice's
 * constructor and destructor matters. The input helpers only post events; a test waits with
 * WaitUntilIdle or WaitFor before it looks at pixels.
 */
#include "tests/support/test_device.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/base/text.h"
#include "platform/registry/registry.h"
#include "platform/window/idle.h"

namespace testdevice {
namespace {

constexpr const char* kDeviceVariables[] = {"PELLUCAN_HOME", "PELLUCAN_CALENDAR",
                                            "XDG_RUNTIME_DIR"};

// mkdtemp replaces the six X in place, so `pattern` then holds the real folder name.
std::filesystem::path MakeFreshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pellucan-test-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make " << pattern;
    return pattern;
}

void SetVariable(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

void Post(device::InputKind kind, int x, int y) {
    device::InputEvent event{kind};
    event.x = x;
    event.y = y;
    device::PostInput(std::move(event));
}

void PostKey(device::InputKind kind, UINT key) {
    device::InputEvent event{kind};
    event.key = key;
    device::PostInput(std::move(event));
}

}  // namespace

// The old values are saved before the first SetVariable, and the variables are set before the
// registry is reloaded and the display started, so that both begin with the new folder.
TestDevice::TestDevice() : folder_(MakeFreshFolder()) {
    for (const char* name : kDeviceVariables) {
        const char* value = std::getenv(name);
        // Copied, since a later setenv may invalidate what getenv returned; nullopt keeps an unset
        // variable apart from an empty one.
        saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    std::filesystem::create_directories(calendar());
    SetVariable("PELLUCAN_HOME", folder_.string());
    SetVariable("PELLUCAN_CALENDAR", calendar().string());
    SetVariable("XDG_RUNTIME_DIR", folder_.string());
    device::ReloadRegistry();
    device::StartDisplay(true);
}

TestDevice::~TestDevice() {
    device::StopDisplay();
    for (const SavedVariable& variable : saved_) SetVariable(variable.name, variable.value);
    // With an error code remove_all does not throw on a file-system error; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void PenDown(int x, int y) { Post(device::InputKind::PenDown, x, y); }
void PenMove(int x, int y) { Post(device::InputKind::PenMove, x, y); }
void PenUp(int x, int y) { Post(device::InputKind::PenUp, x, y); }

void Tap(int x, int y) {
    PenDown(x, y);
    PenUp(x, y);
}

void PressKey(UINT key) {
    PostKey(device::InputKind::KeyDown, key);
    PostKey(device::InputKind::KeyUp, key);
}

void Type(std::string_view text) {
    // A character beyond U+FFFF takes two events: U+1F600 is posted as D83D, then DE00.
    for (char16_t unit : device::FromUtf8(text)) {
        device::InputEvent event{device::InputKind::Character};
        event.character = unit;
        device::PostInput(std::move(event));
    }
}

bool WaitUntilIdle(DWORD timeoutMs) {
    bool idle = device::WaitUntilIdle(timeoutMs);
    EXPECT_TRUE(idle) << "the device did not become idle within " << timeoutMs << " ms";
    return idle;
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so one that already holds passes even with a
    // time-out of 0.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the condition did not hold within " << timeoutMs << " ms";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

int RunWithUser(const std::function<int()>& ui, const std::function<void()>& user) {
    std::thread helper(user);
    int result = ui();
    helper.join();
    return result;
}

device::Pixel PixelAt(int x, int y) {
    const device::Surface& screen = device::Screen();
    // Held until the return, so the bounds check and the read see the same screen. An off-screen
    // point records a failure and gives 0.
    std::lock_guard hold(screen.lock());
    EXPECT_TRUE(screen.contains(x, y)) << x << "," << y << " is off the screen";
    return screen.contains(x, y) ? screen.at(x, y) : 0;
}

int LongestRunOf(const RECT& area, device::Pixel colour) {
    int longest = 0;
    // `run` starts at 0 in each row, so runs never join across rows. With C for the colour, a row
    // C C x C C C counts 1, 2, 0, 1, 2, 3 and gives 3.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left, run = 0; x < area.right; ++x) {
            run = PixelAt(x, y) == colour ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    return longest;
}

std::string ScreenPictureName(const testing::TestInfo& test) {
    std::string name = std::string(test.test_suite_name()) + "." + test.name();
    // Parameterised tests have slashes in their names: Sizes/Draw.Line/0 becomes
    // Sizes_Draw.Line_0.png.
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || c == ' ') c = '_';
    return name + ".png";
}

std::filesystem::path SaveScreenPicture(const testing::TestInfo& test) {
    std::filesystem::path path = std::filesystem::current_path() / ScreenPictureName(test);
    return device::SaveScreenPng(path.string()) ? path : std::filesystem::path();
}

void ScreenTest::TearDown() {
    // gtest calls TearDown before it destroys the fixture, so device_ still has its display here.
    if (!HasFailure()) return;
    std::filesystem::path saved =
        SaveScreenPicture(*testing::UnitTest::GetInstance()->current_test_info());
    if (!saved.empty()) std::cerr << "The screen is in " << saved << "\n";
}

}  // namespace testdevice
