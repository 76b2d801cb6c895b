// Threads and their queues: synchronous sends both ways, events, critical
// sections, waiting for a message or an event, idle detection and the
// order of the device's locks.
#include <atomic>
#include <thread>

#include "tests/platform/window/window_test_support.h"

namespace window_test {
namespace {

constexpr UINT kPing = WM_USER + 1;
constexpr UINT kPong = WM_USER + 2;
constexpr UINT kQuitLoop = WM_USER + 3;

// The other thread's window: answers kPing by sending kPong back to the
// window in wParam and adding one to its answer.
LRESULT CALLBACK PingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The window in wParam belongs to the thread that is itself blocked sending kPing, so this
    // send returns only if a thread waiting in SendMessageW still serves messages sent to it. With
    // lParam 2, PongProc answers 20 and this returns 21.
    if (message == kPing) return SendMessageW(reinterpret_cast<HWND>(wParam), kPong, 0, lParam) + 1;
    if (message == kQuitLoop) PostQuitMessage(0);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK PongProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPong) return lParam * 10;
    return DefWindowProcW(window, message, wParam, lParam);
}

struct PingThread {
    HANDLE ready;
    // Written by the new thread and read by the test, which waits for ready first.
    std::atomic<HWND> window{nullptr};
};

// The window is created here so that it belongs to this thread and its messages arrive in this
// loop. The handle is stored before ready is set, so whoever waited for the event finds it filled
// in.
DWORD WINAPI RunPingWindow(LPVOID parameter) {
    auto* ping = static_cast<PingThread*>(parameter);
    ping->window = CreateWindowExW(0, u"PingClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                   nullptr, nullptr);
    SetEvent(ping->ready);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    // A window can be destroyed only by the thread that created it, so this can't move to the
    // test. The exit code 3 is what the test looks for as proof that the loop ended normally.
    DestroyWindow(ping->window);
    return 3;
}

// The result of RegisterClassW is ignored, because several tests register PaintCounter in one
// process and the later attempts find the name taken.
void RegisterClassOnce(LPCWSTR name, WNDPROC procedure) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

TEST(ThreadTest, SendMessageWaitsForTheOtherThreadWhichMaySendBack) {
    RegisterClassOnce(u"PingClass", PingProc);
    RegisterClassOnce(u"PongClass", PongProc);
    HWND pong = CreateWindowExW(0, u"PongClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                nullptr, nullptr);
    PingThread ping;
    ping.ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, RunPingWindow, &ping, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(ping.ready, 5000), WAIT_OBJECT_0);
    EXPECT_NE(GetWindowThreadProcessId(ping.window, nullptr), GetCurrentThreadId());

    // The expected answers are 11, 21 and 31: times ten from PongProc, plus one from PingProc.
    for (LPARAM value : {1, 2, 3})
        EXPECT_EQ(SendMessageW(ping.window, kPing, reinterpret_cast<WPARAM>(pong), value),
                  value * 10 + 1);

    // Posting puts the message in the other thread's queue, where its loop dispatches it to
    // PingProc; PostQuitMessage then makes GetMessageW return 0. The events and ping itself must
    // outlive that thread, hence the wait before the clean-up.
    PostMessageW(ping.window, kQuitLoop, 0, 0);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &exitCode));
    EXPECT_EQ(exitCode, 3u);
    CloseHandle(thread);
    CloseHandle(ping.ready);
    DestroyWindow(pong);
}

struct Waiters {
    HANDLE event;
    std::atomic<int> released{0};
};

DWORD WINAPI WaitOnce(LPVOID parameter) {
    auto* waiters = static_cast<Waiters*>(parameter);
    // A wait that times out isn't counted, so released holds just the threads the event let go.
    if (WaitForSingleObject(waiters->event, 2000) == WAIT_OBJECT_0) ++waiters->released;
    return 0;
}

TEST(ThreadTest, AutoResetEventsReleaseOneWaiterManualOnesAll) {
    struct Case {
        BOOL manual;
        int expectedReleased;
    };
    for (const Case c : {Case{FALSE, 1}, Case{TRUE, 3}}) {
        Waiters waiters;
        waiters.event = CreateEventW(nullptr, c.manual, FALSE, nullptr);
        HANDLE threads[3];
        for (HANDLE& thread : threads)
            thread = CreateThread(nullptr, 0, WaitOnce, &waiters, 0, nullptr);
        ASSERT_TRUE(device::WaitUntilIdle(3000));  // all three are blocked now
        // One set with three threads blocked: the auto-reset event lets a single one through, the
        // manual one lets all three through.
        EventModify(waiters.event, EVENT_SET);
        ASSERT_TRUE(device::WaitUntilIdle(3000));
        EXPECT_EQ(waiters.released, c.expectedReleased) << "manual " << c.manual;
        // An auto-reset event is reset by the release; a manual one stays set.
        EXPECT_EQ(WaitForSingleObject(waiters.event, 0), c.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        // In the auto-reset case two threads are still blocked, and each set frees one. Waiting
        // for idle in between matters, as setting an event that is already set has no further
        // effect and two quick sets could free one thread. The manual case has released at 3 and
        // skips the loop.
        while (waiters.released < 3) {
            SetEvent(waiters.event);
            ASSERT_TRUE(device::WaitUntilIdle(3000));
        }
        for (HANDLE thread : threads) {
            EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
            CloseHandle(thread);
        }
        CloseHandle(waiters.event);
    }
}

TEST(ThreadTest, WaitsTimeOutAndRefuseBadHandles) {
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);  // initially set
    // The wait above consumed the initial set state, because the event is auto-reset.
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    EXPECT_TRUE(EventModify(event, EVENT_PULSE));  // nobody waits: stays reset
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(event));
}

// The value is a plain int, so its total is right only if lock keeps the threads apart.
struct Counter {
    CRITICAL_SECTION lock;
    int value = 0;
};

DWORD WINAPI CountUp(LPVOID parameter) {
    auto* counter = static_cast<Counter*>(parameter);
    for (int i = 0; i < 2000; ++i) {
        EnterCriticalSection(&counter->lock);
        EnterCriticalSection(&counter->lock);  // the owner may enter again
        ++counter->value;
        // Each enter needs its own leave; other threads can get in only after the second one.
        LeaveCriticalSection(&counter->lock);
        LeaveCriticalSection(&counter->lock);
    }
    return 0;
}

TEST(ThreadTest, CriticalSectionsAreRecursiveAndExclusive) {
    Counter counter;
    InitializeCriticalSection(&counter.lock);
    HANDLE threads[4];
    for (HANDLE& thread : threads) thread = CreateThread(nullptr, 0, CountUp, &counter, 0, nullptr);
    for (HANDLE thread : threads) {
        EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    // Four threads add 2000 each. Lost updates would leave the sum lower.
    EXPECT_EQ(counter.value, 8000);
    DeleteCriticalSection(&counter.lock);
}

// The render thread's loop: wait for the event or a message; count both.
struct Renderer {
    HANDLE event;
    std::atomic<DWORD> threadId{0};
    std::atomic<int> pictures{0};
    std::atomic<int> messages{0};
    std::atomic<HWND> target{nullptr};
};

DWORD WINAPI RunRenderer(LPVOID parameter) {
    auto* renderer = static_cast<Renderer*>(parameter);
    renderer->threadId = GetCurrentThreadId();
    for (;;) {
        // With one handle in the list, WAIT_OBJECT_0 stands for the event and WAIT_OBJECT_0 + 1
        // for a message in the queue.
        const DWORD woken = MsgWaitForMultipleObjectsEx(1, &renderer->event, INFINITE, 0x7F, 0);
        if (woken == WAIT_OBJECT_0 + 1) {
            MSG message;
            // Empties the queue, since the wait above may not return again for messages it has
            // already reported. PeekMessageW also returns true for WM_QUIT, so the loop has to
            // test for it.
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) return 0;
                ++renderer->messages;
            }
        } else if (woken == WAIT_OBJECT_0) {
            // Keeps the thread busy after the event is consumed, so an idle wait that overlooked
            // running threads would return while pictures is still 0.
            Sleep(20);  // composing
            ++renderer->pictures;
            // The target belongs to the test's thread, so the WM_PAINT is handled there and not in
            // this loop.
            InvalidateRect(renderer->target, nullptr, FALSE);
        }
    }
}

std::atomic<int> paints{0};
LRESULT CALLBACK CountPaints(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) ++paints;
    // WM_PAINT has to reach DefWindowProcW, which validates the window; otherwise the same paint
    // would be asked for again and again.
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST(ThreadTest, MessageWaitReturnsForTheEventOrAMessageAndIdleWaitsForTheRepaint) {
    RegisterClassOnce(u"PaintCounter", CountPaints);
    HWND window = CreateWindowExW(0, u"PaintCounter", u"", WS_POPUP | WS_VISIBLE, 0, 30, 50, 50,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(device::WaitUntilIdle(3000));
    // The window's first paint is over by now, and other tests share this counter.
    paints = 0;
    Renderer renderer;
    // Auto-reset, so one set makes one picture; a manual event would stay set and keep the
    // renderer composing.
    renderer.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    renderer.target = window;
    HANDLE thread = CreateThread(nullptr, 0, RunRenderer, &renderer, 0, nullptr);
    // Once idle, the renderer is blocked in its wait and has stored threadId, which the posts
    // below need.
    ASSERT_TRUE(device::WaitUntilIdle(3000));

    SetEvent(renderer.event);
    // Idle only once the thread has composed and this thread has repainted.
    ASSERT_TRUE(device::WaitUntilIdle(3000));
    EXPECT_EQ(renderer.pictures, 1);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(renderer.messages, 0);

    PostThreadMessageW(renderer.threadId, WM_USER, 0, 0);
    ASSERT_TRUE(device::WaitUntilIdle(3000));
    EXPECT_EQ(renderer.messages, 1);
    EXPECT_EQ(renderer.pictures, 1);

    PostThreadMessageW(renderer.threadId, WM_QUIT, 0, 0);
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    CloseHandle(thread);
    CloseHandle(renderer.event);
    DestroyWindow(window);
}

TEST(ThreadTest, PostingWhileHoldingTheScreenDoesNotDeadlockWithRedrawingTheDesktop) {
    RegisterClassOnce(u"PaintCounter", CountPaints);
    HWND window = CreateWindowExW(0, u"PaintCounter", u"", WS_POPUP | WS_VISIBLE, 0, 30, 50, 50,
                                  nullptr, nullptr, nullptr, nullptr);
    // Another thread reads the screen and posts meanwhile, as a screen test does.
    std::thread reader([window] {
        for (int i = 0; i < 100; ++i) {
            // The post happens with the screen's lock held, while the main thread hides and shows
            // the window. If the two sides took their locks in opposite orders, each could wait
            // for the other, and the test would hang instead of failing an expectation.
            std::lock_guard hold(device::Screen().lock());
            PostMessageW(window, WM_USER, 0, 0);
        }
    });
    for (int i = 0; i < 50; ++i) {  // each hide leaves the desktop bare
        ShowWindow(window, SW_HIDE);
        ShowWindow(window, SW_SHOWNA);
    }
    reader.join();
    ASSERT_TRUE(device::WaitUntilIdle(3000));
    DestroyWindow(window);
}

TEST(ThreadTest, EachThreadKeepsItsOwnCursor) {
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HCURSOR before = SetCursor(wait);
    // Another thread showing and hiding the wait cursor meanwhile (the render
    // thread painting the year view) must not restore this thread's cursor.
    std::thread other([&] {
        // A new thread starts with the arrow even though this one has already set the wait cursor.
        EXPECT_EQ(GetCursor(), arrow);
        const HCURSOR replaced = SetCursor(wait);
        EXPECT_EQ(replaced, arrow);
        SetCursor(replaced);
    });
    other.join();
    EXPECT_EQ(GetCursor(), wait);
    // SetCursor answers the cursor it replaces, so this restores the old one and checks the
    // current one in a single call.
    EXPECT_EQ(SetCursor(before), wait);
    EXPECT_EQ(GetCursor(), arrow);
}

TEST(ThreadTest, ABusyThreadOrAPendingTimerIsNotIdle) {
    RegisterClassOnce(u"PaintCounter", CountPaints);
    HWND window = CreateWindowExW(0, u"PaintCounter", u"", WS_POPUP, 0, 30, 50, 50, nullptr,
                                  nullptr, nullptr, nullptr);
    // The timer fires every 10 ms, so one is pending throughout the 30 ms wait; once it is killed,
    // the same wait succeeds.
    SetTimer(window, 1, 10, nullptr);
    EXPECT_FALSE(device::WaitUntilIdle(30));
    KillTimer(window, 1);
    EXPECT_TRUE(device::WaitUntilIdle(1000));
    DestroyWindow(window);
}

}  // namespace
}  // namespace window_test
