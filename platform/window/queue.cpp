// Message queues: posting, sending across threads, retrieval in the
// platform's order (sent, posted, input, WM_PAINT, WM_TIMER) and timers.
#include <algorithm>

#include "platform/window/internal.h"

namespace device::window {
namespace {

// Two zero bounds mean no limit; otherwise both ends are included. A range of 0x0100 to 0x0102
// passes WM_KEYDOWN, WM_KEYUP and WM_CHAR but not WM_TIMER (0x0113).
bool InRange(UINT message, UINT first, UINT last) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Answers 0 for an unknown handle, which callers take as "no such window". The tree lock is
// released on return, so callers look the thread up again under the kernel lock.
DWORD ThreadOfWindow(HWND handle) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    return window ? window->threadId : 0;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{window, message, wParam, lParam, GetTickCount(), POINT{0, 0}};
}

bool PostToThread(DWORD threadId, const MSG& message) {
    std::lock_guard guard(Kernel().lock);
    ThreadState* thread = FindThread(threadId);
    if (!thread) return false;
    thread->posted.push_back(message);
    Wake(*thread);
    return true;
}

// The windows a retrieval filter lets through: the window and its
// descendants; empty for no filter (everything passes).
std::vector<HWND> FilterWindows(HWND filter) {
    std::vector<HWND> windows;
    if (!filter) return windows;
    // The handles are copied under the tree lock, so TakePosted and TakeTimer can filter while
    // holding only the kernel lock.
    std::lock_guard guard(Tree().lock);
    for (const auto& [handle, window] : Tree().windows)
        if (IsFilterMatch(filter, handle)) windows.push_back(handle);
    return windows;
}

// A thread message has a null window, so it passes only when the filter is empty.
bool Passes(const std::vector<HWND>& filter, HWND window) {
    return filter.empty() || std::find(filter.begin(), filter.end(), window) != filter.end();
}

// Takes (or peeks at) the first posted message that passes the filter.
bool TakePosted(ThreadState& self, MSG* out, const std::vector<HWND>& filter, UINT first, UINT last,
                bool remove) {
    std::lock_guard guard(Kernel().lock);
    for (auto it = self.posted.begin(); it != self.posted.end(); ++it) {
        // Messages that do not match stay where they are, so their order holds for a later
        // retrieval.
        if (!InRange(it->message, first, last) || !Passes(filter, it->hwnd)) continue;
        *out = *it;
        if (remove) self.posted.erase(it);
        return true;
    }
    // The quit code waits until no posted message matches, then ignores both the range and the
    // window filter. Exit code 0 counts too: the test is whether a code is set, not its value.
    if (self.quitCode) {
        *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(*self.quitCode), 0);
        if (remove) self.quitCode.reset();
        return true;
    }
    return false;
}

bool TakeTimer(ThreadState& self, MSG* out, const std::vector<HWND>& filter, bool remove) {
    std::lock_guard guard(Kernel().lock);
    const auto now = Clock::now();
    for (Timer& timer : self.timers) {
        if (timer.due > now || !Passes(filter, timer.window)) continue;
        *out = MakeMessage(timer.window, WM_TIMER, timer.id,
                           reinterpret_cast<LPARAM>(timer.procedure));
        // The next due time counts from now, so missed periods merge into one message. With an
        // elapse of 100, a timer due at 1000 but taken at 1350 is next due at 1450. A peek leaves
        // it due.
        if (remove) timer.due = now + std::chrono::milliseconds(timer.elapse);
        return true;
    }
    return false;
}

// One look at the thread's queue: sent messages are handled on the way.
bool NextMessage(ThreadState& self, MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    TakeDisplayInput(self);
    HandleSentMessages(self);
    // Built after the sent messages are handled, because their procedures may create or destroy
    // windows.
    const std::vector<HWND> passing = FilterWindows(filter);
    // An empty list would let everything pass in TakePosted, so a filter that matches no window
    // has to stop here.
    if (filter && passing.empty()) return false;
    if (TakePosted(self, out, passing, first, last, remove)) return true;
    // Input comes after the posted messages, one event at a time: what the
    // program did with the previous one (capture, hiding a window) applies.
    while (RouteNextInput(self))
        if (TakePosted(self, out, passing, first, last, remove)) return true;
    // WM_PAINT is made on demand and never taken from the posted list, so `remove` plays no part
    // here.
    if (InRange(WM_PAINT, first, last)) {
        PaintPendingFrames(self.id);
        if (HWND window = FindPaintWindow(self.id, filter)) {
            *out = MakeMessage(window, WM_PAINT, 0, 0);
            return true;
        }
    }
    return InRange(WM_TIMER, first, last) && TakeTimer(self, out, passing, remove);
}

}  // namespace

// Climbs from the window through its parents and stops after the first one that is not a child. It
// takes no lock itself; FilterWindows calls it with the tree lock held.
bool IsFilterMatch(HWND filter, HWND window) {
    if (!filter) return true;
    for (Window* w = Find(window); w; w = IsChild(*w) ? Find(w->parent) : nullptr)
        if (w->handle == filter) return true;
    return false;
}

bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const DWORD thread = ThreadOfWindow(window);
    return thread && PostToThread(thread, MakeMessage(window, message, wParam, lParam));
}

// Drops timers and posted messages under one hold of the lock, so no retrieval sees only half of
// it done. Sent messages and the quit code are left alone.
void ForgetWindowMessages(HWND window, DWORD threadId) {
    std::lock_guard guard(Kernel().lock);
    ThreadState* thread = FindThread(threadId);
    if (!thread) return;
    std::erase_if(thread->timers, [&](const Timer& timer) { return timer.window == window; });
    std::erase_if(thread->posted, [&](const MSG& message) { return message.hwnd == window; });
}

}  // namespace device::window

using namespace device::window;

BOOL GetMessageW(LPMSG message, HWND window, UINT first, UINT last) {
    if (!message || (window && !IsWindow(window))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    ThreadState& self = CurrentThread();
    for (;;) {
        {
            std::lock_guard guard(Kernel().lock);
            // Cleared before the look at the queue, not after: a message posted during the look
            // sets it again, and the check before Block then skips the wait. Clearing it
            // afterwards could lose that wake-up.
            self.wake = false;
        }
        if (NextMessage(self, message, window, first, last, true))
            return message->message != WM_QUIT;
        std::unique_lock lock(Kernel().lock);
        if (!self.wake) Block(self, lock, NextTimer(self));
    }
}

BOOL PeekMessageW(LPMSG message, HWND window, UINT first, UINT last, UINT remove) {
    if (!message) return FALSE;
    // A single look without blocking. Sent messages are handled even when nothing is to be
    // removed.
    return NextMessage(CurrentThread(), message, window, first, last, remove & PM_REMOVE);
}

BOOL WaitMessage() {
    MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, 0);
    return TRUE;
}

BOOL TranslateMessage(const MSG* message) {
    if (!message || message->message != WM_KEYDOWN) return FALSE;
    WCHAR character;
    switch (message->wParam) {
        case VK_RETURN:
            character = u'\r';
            break;
        case VK_BACK:
            character = u'\b';
            break;
        case VK_TAB:
            character = u'\t';
            break;
        case VK_ESCAPE:
            character = 0x1B;
            break;
        default:
            return FALSE;  // typed text arrives as characters of its own
    }
    ThreadState& self = CurrentThread();
    std::lock_guard guard(Kernel().lock);
    // Goes to the front so that the character is retrieved before messages that were already
    // posted.
    self.posted.push_front(MakeMessage(message->hwnd, WM_CHAR, character, message->lParam));
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (!message) return 0;
    // A timer's procedure runs for window timers and thread timers alike.
    if (message->message == WM_TIMER && message->lParam) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    // Tested only after the timer branch, since a window-less timer with a procedure has a null
    // window as well.
    if (!message->hwnd) return 0;
    return CallProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window) return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    if (!Post(window, message, wParam, lParam)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    // Called for its effect: PostToThread only looks a thread up, so the caller's own state must
    // exist first.
    if (threadId == GetCurrentThreadId()) CurrentThread();
    if (!PostToThread(threadId, MakeMessage(nullptr, message, wParam, lParam))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const DWORD thread = ThreadOfWindow(window);
    if (!thread) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (thread == GetCurrentThreadId()) return CallProcedure(window, message, wParam, lParam);
    ThreadState& self = CurrentThread();
    // Shared between the target's queue and this waiting sender, which reads `done` and `result`
    // from it.
    auto sent = std::make_shared<SentMessage>(SentMessage{window, message, wParam, lParam, &self});
    std::unique_lock lock(Kernel().lock);
    ThreadState* target = FindThread(thread);
    if (!target) return 0;
    target->sent.push_back(sent);
    Wake(*target);
    // Serving its own sent messages while waiting keeps two threads that send to each other from
    // blocking forever.
    while (!sent->done) {
        // Messages sent back to this thread meanwhile are handled here.
        if (!self.sent.empty() || !self.calls.empty()) {
            // Released because the procedures run here may post or send, which takes this same
            // lock.
            lock.unlock();
            HandleSentMessages(self);
            lock.lock();
            continue;
        }
        self.wake = false;
        Block(self, lock, kNever);
    }
    return sent->result;
}

void PostQuitMessage(int exitCode) {
    ThreadState& self = CurrentThread();
    std::lock_guard guard(Kernel().lock);
    self.quitCode = exitCode;
    Wake(self);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure) {
    DWORD thread = GetCurrentThreadId();
    if (window && !(thread = ThreadOfWindow(window))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (thread == GetCurrentThreadId()) CurrentThread();
    std::lock_guard guard(Kernel().lock);
    ThreadState* state = FindThread(thread);
    if (!state) return 0;
    if (!window && id == 0) {
        // Picks the lowest free id among the window-less timers: with 1 and 2 in use, the new one
        // gets 3.
        id = 1;
        while (std::any_of(state->timers.begin(), state->timers.end(),
                           [&](const Timer& t) { return !t.window && t.id == id; }))
            ++id;
    }
    // Removing the old entry first makes a repeated call restart the timer instead of adding a
    // second.
    std::erase_if(state->timers,
                  [&](const Timer& timer) { return timer.window == window && timer.id == id; });
    // An elapse of 0 would leave the timer due again at every look.
    elapse = std::max(elapse, 1u);
    state->timers.push_back(
        Timer{window, id, elapse, procedure, Clock::now() + std::chrono::milliseconds(elapse)});
    // A thread already blocked must work out its wait again, as the new timer may be due sooner.
    Wake(*state);
    // 0 means failure to the caller, so a window's timer with id 0 is reported as 1, though it
    // stays stored under 0.
    return window ? std::max<UINT_PTR>(id, 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    DWORD thread = GetCurrentThreadId();
    if (window && !(thread = ThreadOfWindow(window))) return FALSE;
    std::lock_guard guard(Kernel().lock);
    ThreadState* state = FindThread(thread);
    if (!state) return FALSE;
    // Removing the entry is enough, because TakeTimer builds WM_TIMER only at retrieval. A
    // window-less timer is looked for only on the calling thread.
    const auto removed = std::erase_if(state->timers, [&](const Timer& timer) {
        return timer.window == window && timer.id == id;
    });
    return removed > 0;
}
