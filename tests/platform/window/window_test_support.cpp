/*
 * Gives window tests a headless display and windows that write down the messages they receive.
 * Messages arrive in RecordingProc, which appends them to one process-wide log under logLock; Take
 * hands them over and empties it. SetUp and TearDown clear the log around each test, and main
 * installs the environment that starts the display before the first one.
 */
#include "tests/platform/window/window_test_support.h"

#include <cstdlib>
#include <mutex>

namespace window_test {
namespace {

std::mutex logLock;
int classCounter = 0;

// Messages the tests look at; the rest (creation, activation chatter) stays out.
bool Recorded(UINT message) {
    return message != WM_NCCREATE && message != WM_GETTEXT && message != WM_GETTEXTLENGTH &&
           message != WM_NCDESTROY;
}

}  // namespace

std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Recorded(message)) {
        // The guard ends before DefWindowProcW, which can send further messages to this same
        // procedure; holding the non-recursive mutex across that call would block the thread on
        // itself.
        std::lock_guard guard(logLock);
        Log().push_back({window, message, wParam, lParam});
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void DeviceEnvironment::SetUp() {
    folder_.emplace("pellucan-window");
    setenv("PELLUCAN_HOME", folder_->path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder_->path().c_str(), 1);
    device::StartDisplay(true);
}

void WindowTest::SetUp() {
    className_ = u"Recording" + std::u16string(1, static_cast<char16_t>(u'A' + classCounter++));
    std::lock_guard guard(logLock);
    Log().clear();
}

void WindowTest::TearDown() {
    // Newest first, so a child goes before the parent it was made for; IsWindow skips handles
    // already destroyed.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (IsWindow(*it)) DestroyWindow(*it);
    // Runs without logLock, because messages still being handled take it in RecordingProc.
    // Clearing afterwards keeps them out of the next test.
    Settle();
    std::lock_guard guard(logLock);
    Log().clear();
}

HWND WindowTest::MakeWindow(DWORD style, RECT rect, HWND parent, UINT classStyle,
                            COLORREF background) {
    // The window count keeps names distinct within a test, so each window gets its own style and
    // brush: class style 3 for the second window of the first test gives RecordingA3b.
    const std::u16string name = className_ + char16_t(u'0' + classStyle % 10) +
                                char16_t(u'a' + static_cast<int>(windows_.size()));
    WNDCLASSW windowClass{};
    windowClass.style = classStyle;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hbrBackground = CreateSolidBrush(background);
    windowClass.lpszClassName = name.c_str();
    EXPECT_NE(RegisterClassW(&windowClass), 0);
    HWND window =
        CreateWindowExW(0, name.c_str(), u"", style, rect.left, rect.top, rect.right - rect.left,
                        rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    windows_.push_back(window);
    return window;
}

std::vector<Received> WindowTest::Take(std::vector<UINT> kinds) {
    std::lock_guard guard(logLock);
    std::vector<Received> taken;
    for (const Received& received : Log())
        if (kinds.empty() || std::find(kinds.begin(), kinds.end(), received.message) != kinds.end())
            taken.push_back(received);
    // Messages of kinds not asked for are dropped too, so a later call can't return them.
    Log().clear();
    return taken;
}

void WindowTest::Post(device::InputEvent event) { device::PostInput(std::move(event)); }

void WindowTest::Tap(int x, int y) {
    Post({device::InputKind::PenDown, x, y});
    Post({device::InputKind::PenUp, x, y});
}

COLORREF WindowTest::ScreenPixel(int x, int y) {
    std::lock_guard guard(device::Screen().lock());
    return device::ColorFromPixel(device::Screen().at(x, y));
}

}  // namespace window_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new window_test::DeviceEnvironment);
    return RUN_ALL_TESTS();
}
