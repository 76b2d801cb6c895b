// Painting onto the screen: erasing, clipping by z-order, children and
// window regions; regions in hit testing; subclassing; timers.
#include "platform/gdi/gdi_device.h"
#include "tests/platform/window/window_test_support.h"

namespace window_test {
namespace {

// Checks what windows leave on the screen and which messages painting, subclassing, destruction
// and timers produce. The painting tests make windows with a class brush colour, call Settle so
// that pending paints run, and compare single screen pixels. The timer tests instead run a
// PeekMessageW loop by hand, because there the number and order of messages is the point. Window
// and timer procedures cannot see a test's locals, so they report through variables at file scope,
// each used by one test that expects its counter or list to start empty.
constexpr DWORD kPopup = WS_POPUP | WS_VISIBLE;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

class PaintTest : public WindowTest {};

TEST_F(PaintTest, DefaultSizeCoversTheScreenBelowTheNavigationBar) {
    HWND window = CreateWindowExW(0, u"Dialog", u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    // MakeWindow enters its windows in this list; one created directly has to be added by hand.
    windows_.push_back(window);
    RECT rect;
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 0);
    // The bar takes the top 26 rows of the 240 x 320 screen, which leaves a window 294 high.
    EXPECT_EQ(rect.top, 26);
    EXPECT_EQ(rect.right, 240);
    EXPECT_EQ(rect.bottom, 320);
}

TEST_F(PaintTest, ErasingUsesTheClassBrushAndWindowsAboveAndChildrenClip) {
    // On the screen the red parent covers (0, 30) to (100, 130), its green child (10, 40) to (30,
    // 60) and the blue window (50, 80) to (150, 180). The pixel (60, 90) lies in both the parent
    // and the blue window, where the later one wins.
    MakeWindow(kPopup, {0, 30, 100, 130}, nullptr, 0, kRed);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {10, 10, 30, 30}, windows_[0], 0, kGreen);
    MakeWindow(kPopup, {50, 80, 150, 180}, nullptr, 0, kBlue);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScreenPixel(5, 35), kRed);
    EXPECT_EQ(ScreenPixel(15, 45), kGreen);  // the child, clipped out of its parent
    EXPECT_EQ(ScreenPixel(60, 90), kBlue);   // the window above
    EXPECT_EQ(ScreenPixel(120, 100), kBlue);
    EXPECT_EQ(ScreenPixel(120, 50), RGB(255, 255, 255));  // the bare screen
    Take();

    // Repainting the parent leaves the child and the window above alone.
    InvalidateRect(windows_[0], nullptr, TRUE);
    ASSERT_TRUE(Settle());
    auto erased = Take({WM_ERASEBKGND, WM_PAINT});
    ASSERT_EQ(erased.size(), 2u);
    EXPECT_EQ(erased[0].window, windows_[0]);
    // The paint is recorded before the erase because erasing happens while WM_PAINT is being
    // handled. Two messages in all also means that neither the child nor the blue window was asked
    // to repaint.
    EXPECT_EQ(erased[0].message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(erased[1].message, static_cast<UINT>(WM_ERASEBKGND));
    EXPECT_EQ(ScreenPixel(15, 45), kGreen);
    EXPECT_EQ(ScreenPixel(60, 90), kBlue);

    // Without erasing, WM_PAINT comes alone.
    InvalidateRect(child, nullptr, FALSE);
    ASSERT_TRUE(Settle());
    auto painted = Take({WM_ERASEBKGND, WM_PAINT});
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].window, child);

    // The window above going away uncovers the parent, which is repainted.
    DestroyWindow(windows_[2]);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScreenPixel(60, 90), kRed);
    EXPECT_EQ(ScreenPixel(120, 100), RGB(255, 255, 255));
}

TEST_F(PaintTest, TheDeviceDrawsBorderAndCaptionOutsideTheClientArea) {
    HWND window = MakeWindow(kPopup | WS_CAPTION, {20, 40, 120, 140}, nullptr, 0, kRed);
    ASSERT_TRUE(Settle());
    RECT client;
    GetClientRect(window, &client);
    // The border takes a pixel on each side, 100 - 2 = 98, and the caption another 26 rows of the
    // height. The client origin is therefore (20 + 1, 40 + 1 + 26) = (21, 67).
    EXPECT_EQ(client.right, 98);
    EXPECT_EQ(client.bottom, 98 - 26);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(origin.x, 21);
    EXPECT_EQ(origin.y, 41 + 26);
    EXPECT_EQ(ScreenPixel(20, 40), RGB(0, 0, 0));  // the border
    // Right and bottom edges are exclusive, so (119, 139) is the last pixel of a window that ends
    // at (120, 140).
    EXPECT_EQ(ScreenPixel(119, 139), RGB(0, 0, 0));
    EXPECT_EQ(ScreenPixel(22, 42), RGB(0, 0, 128));  // the caption
    EXPECT_EQ(ScreenPixel(21, 67), kRed);            // the client area
}

// A region of the left half of a 100 x 100 window.
HRGN LeftHalf() { return CreateRectRgn(0, 0, 50, 100); }

TEST_F(PaintTest, WindowRegionClipsPaintingAndTaps) {
    HWND below = MakeWindow(kPopup, {0, 30, 100, 130}, nullptr, 0, kBlue);
    HWND shaped = MakeWindow(kPopup, {0, 30, 100, 130}, nullptr, 0, kRed);
    // The window takes over the region when this succeeds, so the test does not delete it. The
    // region is relative to the window and keeps x 0 to 49: x 10 is inside, x 80 outside.
    ASSERT_EQ(SetWindowRgn(shaped, LeftHalf(), TRUE), 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScreenPixel(10, 60), kRed);
    EXPECT_EQ(ScreenPixel(80, 60), kBlue);  // outside the region: the window below shows

    // Drawing through the window's own DC stays inside the region too.
    HDC dc = GetDC(shaped);
    RECT all{0, 0, 100, 100};
    HBRUSH green = CreateSolidBrush(kGreen);
    // The rectangle spans the whole window, so only the region can keep the right half from
    // turning green.
    FillRect(dc, &all, green);
    DeleteObject(green);
    ReleaseDC(shaped, dc);
    EXPECT_EQ(ScreenPixel(10, 60), kGreen);
    EXPECT_EQ(ScreenPixel(80, 60), kBlue);

    Take();
    Tap(10, 60);
    // Hit testing follows the region as well: this point is inside the rectangle of the upper
    // window but outside its region, so the tap falls through.
    Tap(80, 60);
    ASSERT_TRUE(Settle());
    auto downs = Take({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].window, shaped);
    EXPECT_EQ(downs[1].window, below);
}

TEST_F(PaintTest, AWindowFreesItsRegionOnceAndNeverAnotherObject) {
    HWND window = MakeWindow(kPopup, {0, 30, 100, 130});
    HRGN owned = LeftHalf();
    ASSERT_EQ(SetWindowRgn(window, owned, FALSE), 1);
    DestroyWindow(window);
    EXPECT_FALSE(DeleteObject(owned));  // freed with the window: a second delete fails

    // A program that deletes the region it gave away: the window frees nothing made since.
    window = MakeWindow(kPopup, {0, 30, 100, 130});
    HRGN given = LeftHalf();
    ASSERT_EQ(SetWindowRgn(window, given, FALSE), 1);
    EXPECT_TRUE(DeleteObject(given));
    // Made right after the delete, this region could take over the freed one's place. Destroying
    // the window must still leave it alone, which the valid box and the successful delete confirm.
    HRGN later = CreateRectRgn(0, 0, 10, 10);
    DestroyWindow(window);
    RECT box;
    EXPECT_EQ(GetRgnBox(later, &box), SIMPLEREGION);
    EXPECT_TRUE(DeleteObject(later));
}

// Subclass forwards through this pointer, so it has to be set before the window receives its next
// message.
WNDPROC previousProc = nullptr;
int subclassCalls = 0;

LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER + 1) return 99;  // handled here, never passed on
    if (message == WM_USER + 2) ++subclassCalls;
    return CallWindowProcW(previousProc, window, message, wParam, lParam);
}

TEST_F(PaintTest, SubclassingReplacesTheProcedureAndPassesOn) {
    HWND window = MakeWindow(kPopup, {0, 30, 100, 130});
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongW(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(previousProc, RecordingProc);
    EXPECT_EQ(GetWindowLongW(window, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(Subclass));
    Take();
    // The answer 99 comes from Subclass itself. Since it does not forward this message, the
    // recorder later holds only WM_USER + 2.
    EXPECT_EQ(SendMessageW(window, WM_USER + 1, 0, 0), 99);
    SendMessageW(window, WM_USER + 2, 5, 6);
    EXPECT_EQ(subclassCalls, 1);
    auto passed = Take();
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0].message, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(passed[0].wParam, 5u);
}

TEST_F(PaintTest, WindowLongsAndExtraBytes) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    // Room for two LONG_PTR values, at offsets 0 and sizeof(LONG_PTR). An offset of 2 *
    // sizeof(LONG_PTR) is the first one out of range.
    windowClass.cbWndExtra = 2 * sizeof(LONG_PTR);
    windowClass.lpszClassName = u"ExtraBytes";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    EXPECT_EQ(RegisterClassW(&windowClass), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    // The class was registered as ExtraBytes; the lower-case name finds it because class names
    // ignore case.
    HWND window = CreateWindowExW(0, u"extrabytes", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    windows_.push_back(window);
    // The return value is the previous content, and extra bytes start out as zero. A failed call
    // returns 0 too, so the out-of-range write below is told apart by its error code.
    EXPECT_EQ(SetWindowLongW(window, sizeof(LONG_PTR), 1234), 0);
    EXPECT_EQ(GetWindowLongW(window, sizeof(LONG_PTR)), 1234);
    EXPECT_EQ(SetWindowLongW(window, 2 * sizeof(LONG_PTR), 1), 0);  // past the extra bytes
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetWindowLongW(window, GWL_USERDATA, 77);
    EXPECT_EQ(GetWindowLongW(window, GWL_USERDATA), 77);
    EXPECT_EQ(UnregisterClassW(u"ExtraBytes", nullptr), FALSE);  // a window still uses it
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST_F(PaintTest, DestroyReachesTheParentBeforeItsChildren) {
    HWND parent = MakeWindow(kPopup, {0, 30, 100, 130});
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, parent);
    HWND grandchild = MakeWindow(WS_CHILD | WS_VISIBLE, {0, 0, 5, 5}, child);
    // GW_CHILD yields the direct child, not the grandchild.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
    Take();
    DestroyWindow(parent);
    auto destroyed = Take({WM_DESTROY});
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0].window, parent);
    EXPECT_EQ(destroyed[1].window, child);
    EXPECT_EQ(destroyed[2].window, grandchild);
    EXPECT_FALSE(IsWindow(grandchild));
}

int timerProcCalls = 0;
// A timer with a procedure calls it in place of the window procedure, so timer 3 shows up in this
// count and not among the recorded WM_TIMER messages.
void CALLBACK CountTimer(HWND, UINT, UINT_PTR, DWORD) { ++timerProcCalls; }

TEST_F(PaintTest, TimersFireWhenIdleOncePerTimerAndStopWhenKilled) {
    HWND window = MakeWindow(kPopup, {0, 30, 100, 130});
    SetTimer(window, 1, 5, nullptr);
    SetTimer(window, 2, 5, nullptr);
    SetTimer(window, 3, 5, CountTimer);
    // Twelve periods of 5 ms go by, yet each timer is due just once when the loop runs.
    Sleep(60);  // many periods pass while the thread is busy: no pile-up
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    auto fired = Take({WM_TIMER});
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].wParam, 1u);
    EXPECT_EQ(fired[1].wParam, 2u);
    EXPECT_EQ(timerProcCalls, 1);

    EXPECT_TRUE(KillTimer(window, 1));
    // Killing a timer that is already gone reports failure.
    EXPECT_FALSE(KillTimer(window, 1));
    KillTimer(window, 3);
    Sleep(20);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    fired = Take({WM_TIMER});
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].wParam, 2u);
    KillTimer(window, 2);
}

struct TimerCall {
    HWND window;
    UINT_PTR id;
};
// Collects the calls of both thread timers, so that the test can tell by the id which of them ran.
std::vector<TimerCall> threadTimerCalls;
void CALLBACK RecordThreadTimer(HWND window, UINT, UINT_PTR id, DWORD) {
    threadTimerCalls.push_back({window, id});
}

TEST_F(PaintTest, AThreadTimerGetsAFreshIdAndRunsItsProcedure) {
    // Without a window the id passed in is not used: the device picks one and returns it, and that
    // value is what KillTimer needs.
    const UINT_PTR first = SetTimer(nullptr, 0, 5, RecordThreadTimer);
    const UINT_PTR second = SetTimer(nullptr, 0, 5, RecordThreadTimer);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    // Killed before any message is taken, so the second timer must not run at all. The single
    // recorded call has to carry the id of the first.
    EXPECT_TRUE(KillTimer(nullptr, second));
    Sleep(10);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EXPECT_TRUE(KillTimer(nullptr, first));
    ASSERT_EQ(threadTimerCalls.size(), 1u);
    EXPECT_EQ(threadTimerCalls[0].window, nullptr);
    EXPECT_EQ(threadTimerCalls[0].id, first);
}

TEST_F(PaintTest, PostedMessagesComeBeforePaintAndTimers) {
    HWND window = MakeWindow(kPopup, {0, 30, 100, 130});
    // Gets the window's initial paint out of the way, so that the only one left is the one
    // requested below.
    ASSERT_TRUE(Settle());
    // The timer is set first, the paint requested next and the message posted last, the reverse of
    // the order expected. Sleeping 5 ms makes the 1 ms timer due before the loop begins, so
    // arrival order alone could not give the result.
    SetTimer(window, 1, 1, nullptr);
    Sleep(5);
    InvalidateRect(window, nullptr, FALSE);
    PostMessageW(window, WM_USER, 0, 0);
    std::vector<UINT> order;
    MSG message;
    // Stops after three messages, because a 1 ms timer can fall due again and again and keep an
    // open loop going.
    for (int i = 0; i < 3 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
        order.push_back(message.message);
        // Dispatching matters as well as peeking: WM_PAINT keeps coming until the window has been
        // painted, and the timer would not get its turn.
        DispatchMessageW(&message);
    }
    KillTimer(window, 1);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
}

}  // namespace
}  // namespace window_test
