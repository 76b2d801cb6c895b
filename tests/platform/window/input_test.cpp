// Stylus and key input as window messages, capture, activation and the
// presenter's events.
#include "platform/window/window_device.h"
#include "tests/platform/window/window_test_support.h"

namespace window_test {
namespace {

using device::InputKind;

constexpr DWORD kPopup = WS_POPUP | WS_VISIBLE;

// Adds nothing to the base; it gives these tests a suite name of their own.
class InputTest : public WindowTest {};

TEST_F(InputTest, StylusMessagesCarryClientCoordinatesAndTheButton) {
    // The border takes one pixel, so the client area starts at (11, 41) on the screen. The down at
    // (31, 51) is then (20, 10) inside, and the up at (41, 61) is (30, 20).
    HWND window = MakeWindow(kPopup | WS_BORDER, {10, 40, 110, 140});
    Post({InputKind::PenDown, 31, 51});
    ASSERT_TRUE(Settle());
    // The high bit means held down now. It is asked between the down and the up, after the queue
    // has been worked off.
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    Post({InputKind::PenMove, 40, 60});
    Post({InputKind::PenUp, 41, 61});
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);

    auto got = Take({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP});
    ASSERT_EQ(got.size(), 3u);
    struct Expected {
        UINT message;
        WPARAM buttons;
        int x, y;  // inside the 1-pixel border
    };
    // The move carries MK_LBUTTON because the stylus is still down; the up carries 0, since the
    // button state is the one after the event.
    const Expected expected[] = {{WM_LBUTTONDOWN, MK_LBUTTON, 20, 10},
                                 {WM_MOUSEMOVE, MK_LBUTTON, 29, 19},
                                 {WM_LBUTTONUP, 0, 30, 20}};
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].window, window);
        EXPECT_EQ(got[i].message, expected[i].message);
        EXPECT_EQ(got[i].wParam, expected[i].buttons);
        EXPECT_EQ(GET_X_LPARAM(got[i].lParam), expected[i].x);
        EXPECT_EQ(GET_Y_LPARAM(got[i].lParam), expected[i].y);
    }
}

TEST_F(InputTest, SecondTapIsADoubleTapOnlyForDoubleClickClassesAndNearby) {
    // The first tap is at x = 50, so 52 is two pixels away and 70 is twenty.
    struct Case {
        UINT classStyle;
        int secondX;
        UINT secondMessage;
    };
    const Case cases[] = {
        {CS_DBLCLKS, 52, WM_LBUTTONDBLCLK},
        {0, 52, WM_LBUTTONDOWN},
        {CS_DBLCLKS, 70, WM_LBUTTONDOWN},  // too far from the first
    };
    for (const Case& c : cases) {
        HWND window = MakeWindow(kPopup, {0, 30, 240, 200}, nullptr, c.classStyle);
        Tap(50, 100);
        Tap(c.secondX, 100);
        Tap(c.secondX, 100);  // a third tap after a double tap starts over
        ASSERT_TRUE(Settle());
        auto downs = Take({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
        ASSERT_EQ(downs.size(), 3u);
        EXPECT_EQ(downs[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
        EXPECT_EQ(downs[1].message, c.secondMessage) << "class style " << c.classStyle;
        // The third tap matters just where the second was a double tap: it must not pair with that
        // one again.
        if (c.secondMessage == WM_LBUTTONDBLCLK) {
            EXPECT_EQ(downs[2].message, static_cast<UINT>(WM_LBUTTONDOWN));
        }
        // The next case makes its window with another class style in the same place, so this one
        // has to go first.
        DestroyWindow(window);
    }
}

TEST_F(InputTest, CaptureTakesTheStylusWhereverItIs) {
    HWND left = MakeWindow(kPopup, {0, 30, 120, 200});
    HWND right = MakeWindow(kPopup, {120, 30, 240, 200});
    SetCapture(left);
    EXPECT_EQ(GetCapture(), left);
    // The point lies in the right window, but the capture sends it to the left one. It is still
    // given in the left window's coordinates: 130 - 0 = 130, which is past its width of 120.
    Tap(130, 40);
    ASSERT_TRUE(Settle());
    auto captured = Take({WM_LBUTTONDOWN, WM_LBUTTONUP});
    // Both down and up arrive: the up alone does not end a capture set by the program.
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].window, left);
    EXPECT_EQ(GET_X_LPARAM(captured[0].lParam), 130);

    ReleaseCapture();
    Tap(130, 40);
    ASSERT_TRUE(Settle());
    auto released = Take({WM_LBUTTONDOWN});
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].window, right);
    // Without capture the window under the point gets the tap: 130 - 120 = 10.
    EXPECT_EQ(GET_X_LPARAM(released[0].lParam), 10);
}

TEST_F(InputTest, TapsGoToTheDeepestEnabledChildAndNotToADisabledWindow) {
    HWND top = MakeWindow(kPopup, {0, 30, 240, 200});
    // Child rectangles are relative to the parent, which starts at (0, 30), so this one covers 20
    // to 60 across and 50 to 90 down on the screen. The tap at (25, 55) is (5, 5) inside it.
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {20, 20, 60, 60}, top);
    HWND disabledChild = MakeWindow(WS_CHILD | WS_VISIBLE | WS_DISABLED, {100, 20, 140, 60}, top);
    Tap(25, 55);    // in the child
    Tap(105, 55);   // the disabled child: its parent gets it
    Tap(200, 150);  // the parent
    ASSERT_TRUE(Settle());
    auto downs = Take({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 3u);
    EXPECT_EQ(downs[0].window, child);
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 5);
    EXPECT_EQ(downs[1].window, top);
    EXPECT_EQ(downs[2].window, top);
    EXPECT_NE(downs[1].window, disabledChild);

    // A disabled top window swallows the tap: no window gets a down message, not even its enabled
    // child.
    EnableWindow(top, FALSE);
    Tap(200, 150);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Take({WM_LBUTTONDOWN}).empty());
}

TEST_F(InputTest, KeysGoToTheFocusAsDownCharacterAndUp) {
    MakeWindow(kPopup, {0, 30, 240, 200});
    HWND focus = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 50, 50}, windows_[0]);
    SetFocus(focus);
    // Throws away the messages from making and focusing the windows, so the list below starts with
    // the keys.
    Take();
    Post({InputKind::KeyDown, 0, 0, VK_RETURN});
    Post({InputKind::KeyDown, 0, 0, VK_RETURN});  // auto-repeat
    Post({InputKind::KeyUp, 0, 0, VK_RETURN});
    Post({InputKind::Character, 0, 0, 0, u'x'});
    ASSERT_TRUE(Settle());
    auto keys = Take({WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    struct Expected {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // Each key down is followed by its character, so one Return gives WM_KEYDOWN and WM_CHAR. A
    // second down without an up between them is marked as a repeat, and the up carries both flags.
    // The Character event gives a WM_CHAR alone, with no key messages around it.
    const Expected expected[] = {
        {WM_KEYDOWN, VK_RETURN, 1},
        {WM_CHAR, u'\r', 1},
        {WM_KEYDOWN, VK_RETURN, 1 | KF_PREVIOUS_DOWN},
        {WM_CHAR, u'\r', 1 | KF_PREVIOUS_DOWN},
        {WM_KEYUP, VK_RETURN, 1 | KF_PREVIOUS_DOWN | KF_TRANSITION_UP},
        {WM_CHAR, u'x', 1},
    };
    ASSERT_EQ(keys.size(), std::size(expected));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].window, focus) << i;
        EXPECT_EQ(keys[i].message, expected[i].message) << i;
        EXPECT_EQ(keys[i].wParam, expected[i].wParam) << i;
        EXPECT_EQ(keys[i].lParam, expected[i].lParam) << i;
    }
}

TEST_F(InputTest, ActivationTellsBothWindowsAndFollowsThePresenter) {
    HWND first = MakeWindow(kPopup, {0, 30, 240, 200});
    EXPECT_EQ(GetActiveWindow(), first);
    HWND second = MakeWindow(kPopup, {0, 30, 240, 200});
    EXPECT_EQ(GetActiveWindow(), second);
    auto activations = Take({WM_ACTIVATE});
    // Making the first window may record activations as well, so the test looks at the last two,
    // which belong to the switch.
    ASSERT_GE(activations.size(), 2u);
    const Received& lost = activations[activations.size() - 2];
    const Received& gained = activations.back();
    EXPECT_EQ(lost.window, first);
    EXPECT_EQ(LOWORD(lost.wParam), WA_INACTIVE);
    // Each message names the other window of the switch in lParam: the loser is told who takes
    // over, and the winner who lost.
    EXPECT_EQ(reinterpret_cast<HWND>(lost.lParam), second);
    EXPECT_EQ(gained.window, second);
    EXPECT_EQ(LOWORD(gained.wParam), WA_ACTIVE);
    EXPECT_EQ(reinterpret_cast<HWND>(gained.lParam), first);

    Post({InputKind::Deactivate});
    ASSERT_TRUE(Settle());
    // While the presenter is inactive no window of the program is active.
    EXPECT_EQ(GetActiveWindow(), nullptr);
    Post({InputKind::Activate});
    ASSERT_TRUE(Settle());
    // Activation goes back to the window that had it before, not to the first one made.
    EXPECT_EQ(GetActiveWindow(), second);
    auto presenter = Take({WM_ACTIVATE});
    ASSERT_EQ(presenter.size(), 2u);
    EXPECT_EQ(LOWORD(presenter[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(presenter[1].wParam), WA_ACTIVE);
}

TEST_F(InputTest, PresenterCloseAndLowMemoryReachTheMainWindow) {
    HWND main = MakeWindow(kPopup, {0, 30, 240, 200});
    // A popup given another window is owned by it and is no child, yet GetParent reports the owner
    // here as well.
    HWND owned = MakeWindow(kPopup, {20, 60, 200, 100}, main);
    EXPECT_EQ(GetParent(owned), main);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), main);
    Take();
    Post({InputKind::LowMemory});
    Post({InputKind::Close});
    ASSERT_TRUE(Settle());
    auto got = Take({WM_HIBERNATE, WM_CLOSE});
    // Low memory is told to both top windows, while the close goes to the main window alone: 2 + 1
    // messages.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, static_cast<UINT>(WM_HIBERNATE));
    EXPECT_EQ(got[1].message, static_cast<UINT>(WM_HIBERNATE));
    EXPECT_EQ(got[2].message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(got[2].window, main);
    // The default answer to WM_CLOSE destroys the window and those it owns.
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(owned));
}

// What the upper window of the next test does when a message reaches it.
enum class Reaction { Capture, Hide };
// A window procedure is a plain function and cannot capture a test's variables, so the case is
// handed to it through these globals.
UINT reactTo = 0;
Reaction reaction = Reaction::Capture;

LRESULT CALLBACK ReactingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The reaction comes before the recording, so the message that sets it off still appears in
    // the list with this window.
    if (message == reactTo) {
        if (reaction == Reaction::Capture) SetCapture(window);
        if (reaction == Reaction::Hide) ShowWindow(window, SW_HIDE);
    }
    return RecordingProc(window, message, wParam, lParam);
}

TEST_F(InputTest, QueuedInputIsRoutedWhenTakenAfterWhatCameBefore) {
    struct Case {
        const char* what;
        UINT reactTo;
        Reaction reaction;
        bool postFirst;  // a posted message ahead of the input
        POINT up;
        // Holds for the move as well as the up, since both are at the same point.
        bool upReachesUpper;
    };
    const Case cases[] = {
        {"capture on the down takes the up outside",
         WM_LBUTTONDOWN,
         Reaction::Capture,
         false,
         {200, 100},
         true},
        {"hidden on the down: the up goes below",
         WM_LBUTTONDOWN,
         Reaction::Hide,
         false,
         {50, 100},
         false},
        {"hidden by a posted message: the whole tap goes below",
         WM_USER,
         Reaction::Hide,
         true,
         {50, 100},
         false},
    };
    for (const Case& c : cases) {
        HWND lower = MakeWindow(kPopup, {0, 30, 240, 200});
        // Made last, so it lies above the lower window where they overlap. Both start at x = 0, so
        // the client x is the same whichever window gets the input.
        HWND upper = MakeWindow(kPopup, {0, 30, 120, 200});
        // The procedure is replaced after creation, so no reaction can happen while the window is
        // being made.
        SetWindowLongW(upper, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(ReactingProc));
        reactTo = c.reactTo;
        reaction = c.reaction;
        Take();
        // Hides the upper window before the down is taken from the queue. A target chosen when the
        // input was posted would still be the upper window.
        if (c.postFirst) PostMessageW(upper, WM_USER, 0, 0);
        Post({InputKind::PenDown, 50, 100});
        // All three events are queued before any is handled. At x = 200 the point is outside the
        // upper window, which ends at 120, so the move and the up can reach it only through the
        // capture.
        Post({InputKind::PenMove, c.up.x, c.up.y});
        Post({InputKind::PenUp, c.up.x, c.up.y});
        ASSERT_TRUE(Settle());
        // The first case leaves a capture behind that would draw in the input of the next one.
        ReleaseCapture();
        auto got = Take({WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP});
        ASSERT_EQ(got.size(), 3u) << c.what;
        EXPECT_EQ(got[0].window, c.postFirst ? lower : upper) << c.what;
        for (std::size_t i = 1; i < got.size(); ++i) {
            EXPECT_EQ(got[i].window, c.upReachesUpper ? upper : lower) << c.what;
            EXPECT_EQ(GET_X_LPARAM(got[i].lParam), c.up.x) << c.what;
        }
        DestroyWindow(upper);
        DestroyWindow(lower);
    }
}

// A file given while nothing imports is refused, and whoever gave it
// (another start, the command line) is told so.
TEST_F(InputTest, ADroppedFileGoesToTheImporterOnTheInputThread) {
    std::vector<std::string> dropped;
    DWORD thread = 0;
    // The handler refers to locals of this test, so it has to be taken out again before they go.
    device::SetDropFileHandler([&](const std::string& path, auto answer) {
        dropped.push_back(path);
        thread = GetCurrentThreadId();
        // The first file is posted without an answer callback, and the handler sees that as an
        // empty one.
        EXPECT_FALSE(answer);
    });
    MakeWindow(kPopup, {0, 30, 240, 200});
    Post({InputKind::DropFile, 0, 0, 0, 0, "/tmp/meeting.ics"});
    ASSERT_TRUE(Settle());
    // From here on nobody imports, so the second file has to be refused through its own callback.
    device::SetDropFileHandler(nullptr);
    std::vector<device::DropAnswer> answers;
    Post({InputKind::DropFile, 0, 0, 0, 0, "/tmp/ignored.ics",
          [&](const device::DropAnswer& answer) { answers.push_back(answer); }});
    ASSERT_TRUE(Settle());
    EXPECT_EQ(dropped, std::vector<std::string>{"/tmp/meeting.ics"});
    // Settle() runs on this thread, so the handler was called from its message handling and not
    // from another thread.
    EXPECT_EQ(thread, GetCurrentThreadId());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].imported);
    // The text names the file without its folder.
    EXPECT_EQ(answers[0].text, "ignored.ics was not imported: no calendar is open");
}

}  // namespace
}  // namespace window_test
