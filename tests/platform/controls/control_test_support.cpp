/*
 * Carries out the fixture that the control tests share. The tests post pen and key input to the
 * device, Settle lets it be handled, and ParentProc notes the resulting commands and pen-ups in
 * lists that the Take functions hand over and empty. These lists, the pending actions and the
 * colours callback are shared by the whole process rather than held by a test object, so SetUp
 * clears the lists and the callback before a test. The environment has to run first, because it
 * starts the display and registers the window class that MakeParent uses.
 */
#include "tests/platform/controls/control_test_support.h"

#include <cstdlib>
#include <deque>

namespace control_test {
namespace {

std::vector<Command> commands;
std::vector<POINT> penUps;
std::deque<std::function<void()>> pending;

LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Recording does not consume a message: commands and pen-ups still go on to DefWindowProcW.
    if (message == WM_COMMAND) commands.push_back({LOWORD(wParam), HIWORD(wParam), lParam});
    if (message == WM_LBUTTONUP) penUps.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (message == WM_CTLCOLORSTATIC && ControlTest::colours)
        return reinterpret_cast<LRESULT>(
            ControlTest::colours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    return DefWindowProcW(window, message, wParam, lParam);
}

// A hidden window whose timers run the pending actions.
HWND TimerWindow() {
    // Made at the first call, by when the environment has registered the class. WS_EX_NOACTIVATE
    // keeps the window from taking activation away from the one under test.
    static HWND window = CreateWindowExW(WS_EX_NOACTIVATE, u"TestParent", u"", WS_POPUP, 0, 0, 1, 1,
                                         nullptr, nullptr, nullptr, nullptr);
    return window;
}

void CALLBACK RunPending(HWND window, UINT, UINT_PTR timer, DWORD) {
    // Windows timers repeat, so this one is stopped before the action runs; an action that stays
    // in a message loop would otherwise see it fire again.
    KillTimer(window, timer);
    if (pending.empty()) return;
    // Taken off the queue before it runs, since the action may itself call Later or let another
    // timer fire. Actions run in the order they were queued, whichever timer comes first.
    std::function<void()> action = std::move(pending.front());
    pending.pop_front();
    action();
}

void Post(device::InputKind kind, int x, int y) { device::PostInput({kind, x, y}); }

}  // namespace

std::function<HBRUSH(HDC, HWND)> ControlTest::colours;

// gtest_main runs the tests; the environment registers itself.
::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

void DeviceEnvironment::SetUp() {
    // The folder must exist before its path goes into the variables, and both are set before the
    // display starts.
    folder_.emplace("pellucan-controls");
    setenv("PELLUCAN_HOME", folder_->path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder_->path().c_str(), 1);
    device::StartDisplay(true);
    WNDCLASSW parentClass{};
    parentClass.lpfnWndProc = ParentProc;
    parentClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    parentClass.lpszClassName = u"TestParent";
    ASSERT_NE(RegisterClassW(&parentClass), 0);
}

void ControlTest::SetUp() {
    colours = nullptr;
    commands.clear();
    penUps.clear();
}

void ControlTest::TearDown() {
    // A test may have destroyed its parent already, hence the IsWindow check.
    if (parent_ && IsWindow(parent_)) DestroyWindow(parent_);
    Settle();
    colours = nullptr;
}

HWND ControlTest::MakeParent(LPCWSTR title) {
    parent_ = CreateWindowExW(0, u"TestParent", title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(parent_, nullptr);
    return parent_;
}

HWND ControlTest::MakeChild(LPCWSTR className, LPCWSTR text, DWORD style, RECT rect, int id) {
    // Takes corners in the parent's client area and turns them into the width and height that
    // CreateWindowExW wants. For a child window the menu argument carries the control's id.
    HWND child =
        CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, parent_,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(child, nullptr);
    return child;
}

std::vector<Command> ControlTest::TakeCommands() {
    // Input is only posted, so without this wait the commands it leads to could still be missing.
    Settle();
    std::vector<Command> taken;
    taken.swap(commands);
    return taken;
}

std::size_t ControlTest::TakePenUps() {
    Settle();
    const std::size_t count = penUps.size();
    penUps.clear();
    return count;
}

// Pen positions are screen coordinates, and these calls return before the input is handled.
void ControlTest::Press(int x, int y) { Post(device::InputKind::PenDown, x, y); }
void ControlTest::Move(int x, int y) { Post(device::InputKind::PenMove, x, y); }
void ControlTest::Release(int x, int y) { Post(device::InputKind::PenUp, x, y); }
void ControlTest::Tap(int x, int y) {
    Press(x, y);
    Release(x, y);
}

void ControlTest::Key(UINT key) {
    device::InputEvent down{device::InputKind::KeyDown};
    down.key = key;
    device::PostInput(down);
    device::InputEvent up{device::InputKind::KeyUp};
    up.key = key;
    device::PostInput(up);
}

COLORREF ControlTest::ScreenPixel(int x, int y) {
    // The lock covers one pixel at a time. The screen can change between two reads, so callers
    // settle before they scan an area.
    std::lock_guard guard(device::Screen().lock());
    return device::ColorFromPixel(device::Screen().at(x, y));
}

int ControlTest::CountPixels(RECT area, COLORREF colour) {
    int count = 0;
    // The right and bottom edges are left out, as usual for a RECT.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) count += ScreenPixel(x, y) == colour;
    return count;
}

std::pair<int, int> ControlTest::ColumnsWith(RECT area, COLORREF colour) {
    std::pair<int, int> columns{-1, -1};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (ScreenPixel(x, y) == colour) {
                // The rows are scanned in turn, so a lower row can still widen the range on either
                // side.
                if (columns.first < 0 || x < columns.first) columns.first = x;
                columns.second = std::max(columns.second, x);
            }
    return columns;
}

void ControlTest::SaveScreenshot(const std::string& name) {
    if (!HasFailure()) return;
    EXPECT_TRUE(device::SaveScreenPng(name + ".png")) << name;
}

void ControlTest::Later(std::function<void()> action, UINT delay) {
    pending.push_back(std::move(action));
    // A new id for each call: SetTimer with an id already in use on the window would replace that
    // timer, and a queued action would be left without one.
    static UINT_PTR timers = 0;
    SetTimer(TimerWindow(), ++timers, delay, RunPending);
}

}  // namespace control_test
