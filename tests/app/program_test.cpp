// The program started on a headless device: WinMain runs on the test's
// thread, a helper thread acts as the user and ends the program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "app/render_thread.h"
#include "core/app_state.h"
#include "core/settings.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/window/idle.h"
#include "platform/window/window.h"
#include "resources/resource_ids.h"
#include "tests/support/temporary_folder.h"

namespace {

// Runs WinMain on the test's own thread while a helper thread posts and sends window messages,
// waits for the device to go idle and checks windows, screen pixels and counters. Both sides meet
// in painterLog: SetUp puts the test painters into renderPainters, and the month painter counts
// its pictures there and obeys the hold and cooperate flags. RunProgram lets the user function
// begin once the first picture has been asked for. A user function has to finish by closing the
// program, because WinMain returns only then and the helper is joined after it.
constexpr DWORD kIdleTimeoutMs = 5000;

// What the test painter saw and did.
struct PainterLog {
    // Raised on entry to the painter, so a new count means a picture has begun, not that it is
    // finished. The two counters below record how it ended.
    std::atomic<int> calls{0};
    std::atomic<int> completed{0};
    std::atomic<int> abandoned{0};
    std::atomic<bool> hold{false};      // keeps a picture composing
    std::atomic<bool> cooperate{true};  // gives up as soon as a newer picture is asked for
    // Written by the first call after calls was zero. The start value differs from the 1 a test
    // expects, so a painter that did not run cannot pass for one that saw the setting.
    std::atomic<DWORD> firstShowWeekNumber{0xFFFF};
    std::atomic<int> firstMonth{0};
};
// Global because the painters are plain functions that get no pointer to the test. Its fields are
// atomic since the helper thread reads and sets them while a picture may be composing.
PainterLog painterLog;

bool NewerPictureRequested() { return AppState.renderStatus == RenderRequested; }

int TestMonthPainter(HDC, int month, int) {
    // The post-increment yields the old count, so the block runs for call number one and keeps
    // what the program had loaded by then.
    if (painterLog.calls++ == 0) {
        painterLog.firstShowWeekNumber = Settings.showweeknumber;
        painterLog.firstMonth = month;
    }
    // With hold set, the loop ends when hold is cleared or, if cooperate is set, as soon as a
    // newer request shows in renderStatus. With cooperate off, requests can pile up behind a
    // picture that stays in progress.
    while (painterLog.hold && !(painterLog.cooperate && NewerPictureRequested()))
        std::this_thread::yield();
    // Checked after the loop in both modes, so a picture released by clearing hold still counts as
    // abandoned if a request came in meanwhile. It returns 0 when given up and 1 when completed.
    if (NewerPictureRequested()) {
        ++painterLog.abandoned;
        return 0;
    }
    ++painterLog.completed;
    return 1;
}

// The year view's picture without its wait cursor, so that the cursor seen
// is the user-interface thread's alone.
int TestYearPainter(HDC, int) { return 1; }

// Polls up to 5000 times with a pause of at least 1 ms, so a failure takes five seconds or more.
// The condition is evaluated once more for the result, so it must still hold then and must not
// have side effects.
bool WaitFor(const std::function<bool()>& condition) {
    for (int i = 0; i < 5000 && !condition(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return condition();
}

class ProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Kept across calls because the suite set-up can run again in one process, as with
        // repeated test runs, and the display is to be started once.
        static bool started = false;
        if (!started) device::StartDisplay(true);
        started = true;
    }
    void SetUp() override {
        // The device folder is the runtime folder too: the instance's socket
        // and lock stay in it.
        folder_.emplace("pellucan-program");
        // The environment is set before the two reloads below, so that they work with this test's
        // folder and locale rather than those of the previous test.
        setenv("PELLUCAN_HOME", folder_->path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", folder_->path().c_str(), 1);
        setenv("LC_ALL", "en_US.UTF-8", 1);
        device::ReloadLocale();
        device::ReloadRegistry();
        // The third field is the day of the week and the fourth the day: 17 May 2004, 09:30. The
        // month strip test relies on this month being 5.
        const SYSTEMTIME day = {2004, 5, 0, 17, 9, 30, 0, 0};
        device::SetTestLocalTime(&day);
        painterLog.calls = 0;
        painterLog.completed = 0;
        painterLog.abandoned = 0;
        painterLog.hold = false;
        painterLog.cooperate = true;
        // Installed before WinMain runs, so the very first picture already goes through the test
        // painters.
        renderPainters.monthGrid = TestMonthPainter;
        renderPainters.year = TestYearPainter;
    }
    void TearDown() override {
        device::SetTestLocalTime(nullptr);
        folder_.reset();
    }

    // Runs the program until it ends; `user` acts on it from another thread.
    int RunProgram(const std::function<void()>& user) {
        // Started before WinMain, which blocks this thread until the program ends.
        std::thread helper([&] {
            // The first picture follows the start-up, so the state is set by then.
            ASSERT_TRUE(WaitFor([] { return painterLog.calls > 0; }));
            user();
        });
        const int exitCode = WinMain(nullptr, nullptr, nullptr, SW_SHOW);
        // Joined before returning, because the helper uses references to this call's arguments and
        // the tests read painterLog afterwards.
        helper.join();
        // AppState outlives the run, so the old window's handle is cleared before another test
        // starts the program.
        AppState.mainWindow = nullptr;
        return exitCode;
    }

    // Idle alone does not tell whether a picture was finished, so the status is checked too. After
    // this the counters stand still until something asks for a new picture.
    static void WaitUntilPictureDone() {
        ASSERT_TRUE(device::WaitUntilIdle(kIdleTimeoutMs));
        EXPECT_EQ(AppState.renderStatus, RenderDone);
    }

    std::optional<testdevice::TemporaryFolder> folder_;
};

TEST_F(ProgramTest, ShowsTheMonthStripOfTodayWithSettingsLoadedFirst) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr, &key,
                    nullptr);
    const DWORD on = 1;
    RegSetValueExW(key, u"showweeknumber", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on),
                   sizeof on);
    RegCloseKey(key);

    const int exitCode = RunProgram([] {
        WaitUntilPictureDone();
        EXPECT_EQ(painterLog.firstShowWeekNumber, 1u);
        EXPECT_EQ(painterLog.firstMonth, 5);
        EXPECT_NE(AppState.menuBar, nullptr);
        device::Surface& screen = device::Screen();
        // Held while the pixels are read, so that the samples come from one state of the screen.
        std::lock_guard lock(screen.lock());
        const int top = device::kNavigationBarHeight;
        const device::Pixel strip = screen.at(2, top + 10);
        EXPECT_LT(strip & 0xFF, 0xC0u) << "the strip is not dark";
        // May is underlined in yellow; April is not.
        EXPECT_EQ(screen.at(80 + 1, top + 16), device::PixelFromColor(RGB(255, 255, 0)));
        EXPECT_NE(screen.at(60 + 1, top + 16), device::PixelFromColor(RGB(255, 255, 0)));
        // The dark band below the day grid.
        EXPECT_EQ(screen.at(120, top + 265), device::PixelFromColor(RGB(90, 90, 90)));
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ProgramTest, ManyRequestsWhileComposingGiveExactlyOneMorePicture) {
    const int exitCode = RunProgram([] {
        WaitUntilPictureDone();
        // Clears the start-up picture from the counts, so the numbers below belong to this test's
        // requests.
        painterLog.calls = 0;
        painterLog.completed = 0;
        painterLog.abandoned = 0;
        painterLog.cooperate = false;  // finishes its check only when released
        painterLog.hold = true;
        RequestRepaint();
        // Without this wait the requests below could arrive before the painter has begun, and
        // there would be no picture in progress to give up.
        ASSERT_TRUE(WaitFor([] { return painterLog.calls == 1; }));
        for (int i = 0; i < 20; ++i) RequestRepaint();
        painterLog.hold = false;
        // After the release the held picture sees the newer request and returns 0, then one more
        // picture completes. Twenty requests therefore add a single call: 2 calls, 1 abandoned, 1
        // completed.
        WaitUntilPictureDone();
        EXPECT_EQ(painterLog.calls, 2);
        EXPECT_EQ(painterLog.abandoned, 1);  // the picture in progress is given up
        EXPECT_EQ(painterLog.completed, 1);
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ProgramTest, ClosingWhileAPictureIsComposedEndsCleanly) {
    const int exitCode = RunProgram([] {
        WaitUntilPictureDone();
        painterLog.hold = true;  // a long picture that gives up when asked
        RequestRepaint();
        // The counters are not reset here: call 1 was the start-up picture, call 2 is the held
        // one.
        ASSERT_TRUE(WaitFor([] { return painterLog.calls == 2; }));
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(exitCode, 0);
    // hold is still set, so the painter can leave its loop only through a newer request. Closing
    // must therefore raise one, or the render thread would go on spinning.
    EXPECT_EQ(painterLog.abandoned, 1);
    EXPECT_EQ(AppState.renderThread, nullptr);
}

TEST_F(ProgramTest, ExitCommandEndsTheProgram) {
    const int exitCode = RunProgram([] {
        WaitUntilPictureDone();
        PostMessageW(AppState.mainWindow, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
    });
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ProgramTest, AboutOpensAndCloses) {
    const int exitCode = RunProgram([] {
        WaitUntilPictureDone();
        PostMessageW(AppState.mainWindow, WM_COMMAND, MAKEWPARAM(IDM_ABOUT, 0), 0);
        ASSERT_TRUE(device::WaitUntilIdle(kIdleTimeoutMs));
        HWND about = GetActiveWindow();
        ASSERT_NE(about, nullptr);
        ASSERT_NE(about, AppState.mainWindow);
        WCHAR title[32] = {};
        GetDlgItemTextW(about, IDC_ABOUT_TITLE, title, 32);
        EXPECT_EQ(std::u16string(title), u"Pellucan");
        GetDlgItemTextW(about, IDC_ABOUT_VERSION, title, 32);
        EXPECT_EQ(std::u16string(title), u"2.4");
        // Below the version: where the calendar lives and what it holds.
        WCHAR calendar[512] = {};
        GetDlgItemTextW(about, IDC_ABOUT_CALENDAR, calendar, 512);
        EXPECT_EQ(std::u16string(calendar),
                  u"Calendar: " + device::FromUtf8(device::CalendarFolder().string()) +
                      u"\n0 appointments");
        PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        ASSERT_TRUE(device::WaitUntilIdle(kIdleTimeoutMs));
        EXPECT_FALSE(IsWindow(about));
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ProgramTest, RefreshMessagesAskForANewPicture) {
    const int exitCode = RunProgram([] {
        WaitUntilPictureDone();
        for (UINT message : {0x406u, 0x403u, 0x401u, 0x3FDu}) {
            // Taken anew for each message. Waiting for the picture before the next message keeps
            // two requests from merging into one.
            const int before = painterLog.calls;
            EXPECT_EQ(SendMessageW(AppState.mainWindow, message, 0, 0), 1) << message;
            WaitUntilPictureDone();
            EXPECT_EQ(painterLog.calls, before + 1) << message;
        }
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(exitCode, 0);
}

// The cursor's display count, left as it was.
int CursorCount() {
    // ShowCursor returns the new count: from 0 the first call gives 1 and the second gives 0
    // again, the value before both.
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// Every handler that shows the wait cursor hides it again and puts back the
// cursor it replaced.
TEST_F(ProgramTest, TheWaitCursorGoesAwayAfterEachRequest) {
    const HCURSOR cursor = GetCursor();
    const int count = CursorCount();
    const int exitCode = RunProgram([&] {
        WaitUntilPictureDone();
        EXPECT_EQ(GetCursor(), cursor) << "start-up";
        EXPECT_EQ(CursorCount(), count) << "start-up";
        // The order matters: the first view switch leads to the year view, where the right arrow
        // steps a year, and the second leads back to the month view.
        const struct {
            UINT message;
            WPARAM wParam;
        } kRequests[] = {
            {0x406, 0},
            {WM_COMMAND, MAKEWPARAM(IDM_SETTINGS, 0)},
            {WM_COMMAND, MAKEWPARAM(IDM_VIEW_SWITCH, 0)},
            {WM_KEYDOWN, VK_RIGHT},  // a year step
            {WM_COMMAND, MAKEWPARAM(IDM_VIEW_SWITCH, 0)},
            {WM_KEYDOWN, VK_RIGHT},  // a month step
        };
        for (const auto& request : kRequests) {
            if (request.wParam == MAKEWPARAM(IDM_SETTINGS, 0)) {
                // The options sheet is modal: cancel it, then the views repaint.
                PostMessageW(AppState.mainWindow, request.message, request.wParam, 0);
                ASSERT_TRUE(device::WaitUntilIdle(kIdleTimeoutMs));
                PostMessageW(GetForegroundWindow(), WM_COMMAND, IDCANCEL, 0);
            } else {
                // Sent, not posted, so the handler has returned before the cursor is compared.
                SendMessageW(AppState.mainWindow, request.message, request.wParam, 0);
            }
            WaitUntilPictureDone();
            EXPECT_EQ(GetCursor(), cursor) << request.message << " " << request.wParam;
            EXPECT_EQ(CursorCount(), count) << request.message << " " << request.wParam;
        }
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(exitCode, 0);
}

TEST_F(ProgramTest, TheActiveWindowKeepsItsMenuBarWhenMemoryIsLow) {
    const int exitCode = RunProgram([] {
        WaitUntilPictureDone();
        ASSERT_NE(AppState.menuBar, nullptr);
        // WM_HIBERNATE is the Windows CE request to free memory. The main window is active here,
        // so its menu bar has to survive.
        SendMessageW(AppState.mainWindow, WM_HIBERNATE, 0, 0);
        EXPECT_NE(AppState.menuBar, nullptr);
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(exitCode, 0);
}

// The About box makes the main window inactive; closing it activates the
// main window again.
TEST_F(ProgramTest, AnInactiveWindowGivesUpItsMenuBarAndGetsItBackWhenActivated) {
    const int exitCode = RunProgram([] {
        WaitUntilPictureDone();
        PostMessageW(AppState.mainWindow, WM_COMMAND, MAKEWPARAM(IDM_ABOUT, 0), 0);
        ASSERT_TRUE(device::WaitUntilIdle(kIdleTimeoutMs));
        HWND about = GetActiveWindow();
        ASSERT_NE(about, AppState.mainWindow);
        // The same message as in the test above, but now the About box is the active window, so
        // the bar is given up.
        SendMessageW(AppState.mainWindow, WM_HIBERNATE, 0, 0);
        EXPECT_EQ(AppState.menuBar, nullptr);
        PostMessageW(about, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
        ASSERT_TRUE(device::WaitUntilIdle(kIdleTimeoutMs));
        EXPECT_EQ(GetActiveWindow(), AppState.mainWindow);
        EXPECT_NE(AppState.menuBar, nullptr);
        // A handle that is not null could still be a stale one, so the new bar must also be a live
        // window.
        EXPECT_TRUE(IsWindow(AppState.menuBar));
        PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
