// Threads, events, critical sections and the waits on them, over the kernel
// lock and its condition variable (see internal.h).
#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

#include "platform/display/display.h"
#include "platform/window/internal.h"

namespace device::window {
namespace {

// Runs threads, events, critical sections and idle detection on one kernel lock and one condition
// variable. A wait lists its objects in the thread's state, then loops: it tests the objects, then
// the messages, then sleeps in Block. Code that changes something a thread may wait for does so
// under the kernel lock and calls Wake, which sets that thread's flag and notifies. Program
// callbacks run with the lock released, so queues are read again after each one. The tree lock is
// taken before the kernel lock, never while holding it.
std::atomic<DWORD> nextThreadId{1};

// Ends the thread's presence in the device when a thread that used the
// device ends: its windows are destroyed and its waiting senders released.
struct ThreadRegistration {
    std::shared_ptr<ThreadState> state;
    ~ThreadRegistration() {
        // A thread that never went through CurrentThread or RunThread has no state, and so nothing
        // to undo.
        if (!state) return;
        std::vector<HWND> own;
        {
            std::lock_guard guard(Tree().lock);
            for (const auto& [handle, window] : Tree().windows)
                if (window->threadId == state->id) own.push_back(handle);
        }
        // The handles were gathered first so that DestroyWindow runs without the tree lock and
        // outside the loop over the window map.
        for (HWND handle : own) DestroyWindow(handle);
        std::lock_guard guard(Kernel().lock);
        for (auto& sent : state->sent) {
            sent->done = true;
            if (sent->sender) Wake(*sent->sender);
        }
        // This drops only the map's reference; the member still owns the state until this
        // destructor has finished.
        Kernel().threads.erase(state->id);
        Kernel().changed.notify_all();
    }
};

// 0 means that no id has been given yet; RunThread or the first GetCurrentThreadId sets it.
thread_local DWORD currentThreadId = 0;
thread_local ThreadRegistration registration;

// Both fields are read and written under the kernel lock. A manual event stays signalled until it
// is reset, while an auto-reset one is cleared by the wait that takes it.
class Event final : public Waitable {
public:
    Event(bool manual, bool state) : manual_(manual), state_(state) {}
    bool signalled() const override { return state_; }
    void consume() override {
        if (!manual_) state_ = false;
    }
    bool manual() const { return manual_; }
    void set(bool state) { state_ = state; }

private:
    bool manual_;
    bool state_;
};

// Once finished is set it stays set, so a wait on an ended thread succeeds at once. RunThread
// writes both fields under the kernel lock.
class ThreadObject final : public Waitable {
public:
    bool signalled() const override { return finished; }
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
};

// Wakes the threads waiting on the object; for a pulse, hands it to them
// (an auto-reset event to one of them only).
void WakeWaitersOf(const Waitable* object, bool pulse, bool all) {
    // Needs the kernel lock, which guards the thread map and each waitingOn list.
    for (auto& [id, thread] : Kernel().threads) {
        auto& on = thread->waitingOn;
        if (std::find(on.begin(), on.end(), object) == on.end()) continue;
        // A pulse leaves the event unsignalled, so this pointer is the waiter's only evidence that
        // it happened.
        if (pulse) thread->pulsedBy = object;
        Wake(*thread);
        if (!all) return;
    }
}

// The objects behind the handles, or an empty list when one is not waitable.
std::vector<std::shared_ptr<Waitable>> Waitables(DWORD count, const HANDLE* handles) {
    // The shared pointers keep the objects alive for the whole wait, which matters because
    // waitingOn holds raw pointers.
    std::vector<std::shared_ptr<Waitable>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto object = LookupHandleAs<Waitable>(handles[i]);
        if (!object) return {};
        objects.push_back(std::move(object));
    }
    return objects;
}

// Under the kernel lock: the index of a signalled object (consumed), or -1.
int TakeSignalled(ThreadState& self, const std::vector<std::shared_ptr<Waitable>>& objects) {
    // The lowest index wins when several objects are signalled, and only that one is consumed; the
    // others stay as they are for a later wait.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->signalled() || self.pulsedBy == objects[i].get()) {
            objects[i]->consume();
            self.pulsedBy = nullptr;
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool TimerDue(const ThreadState& self, Clock::time_point now) {
    return std::any_of(self.timers.begin(), self.timers.end(),
                       [&](const Timer& timer) { return timer.due <= now; });
}

// Under the kernel lock: whether the thread has messages the mask covers.
bool HasMessages(const ThreadState& self, DWORD mask, bool paint) {
    const DWORD posted = QS_POSTMESSAGE | QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON;
    if ((mask & QS_SENDMESSAGE) && !self.sent.empty()) return true;
    // Posted messages, input, a quit request and queued calls are not told apart: each of them
    // satisfies any one of the four posted bits.
    if ((mask & posted) &&
        (!self.posted.empty() || !self.input.empty() || self.quitCode || !self.calls.empty()))
        return true;
    if ((mask & QS_TIMER) && TimerDue(self, Clock::now())) return true;
    // The caller works out the paint state beforehand, because finding a paint window needs the
    // tree lock, which must not be taken under the kernel lock.
    return (mask & QS_PAINT) && paint;
}

DWORD WaitFor(const std::vector<std::shared_ptr<Waitable>>& objects, DWORD milliseconds,
              std::optional<DWORD> wakeMask) {
    ThreadState& self = CurrentThread();
    const Clock::time_point deadline = DeadlineAfter(milliseconds);
    std::unique_lock lock(Kernel().lock);
    // Listed once for the whole loop, so that WakeWaitersOf can find this thread even while the
    // lock is released below.
    for (const auto& object : objects) self.waitingOn.push_back(object.get());
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        // Cleared before the tests, not after. A wake that arrives while the lock is released
        // below stays set and makes Block return at once, so it is not lost.
        self.wake = false;
        bool paint = false;
        if (wakeMask) {
            // Expose takes the kernel lock while its caller holds the tree lock. Taking them here
            // in the opposite order could deadlock.
            lock.unlock();
            TakeDisplayInput(self);
            paint = (*wakeMask & QS_PAINT) && FindPaintWindow(self.id, nullptr);
            lock.lock();
        }
        if (int index = TakeSignalled(self, objects); index >= 0) {
            result = WAIT_OBJECT_0 + index;
            break;
        }
        if (wakeMask && HasMessages(self, *wakeMask, paint)) {
            // One past the last object stands for messages: with two handles, the second one
            // signalled gives WAIT_OBJECT_0 + 1 and a message gives WAIT_OBJECT_0 + 2.
            result = WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
            break;
        }
        // The deadline comes after the tests, so a timeout of 0 still tests everything once.
        if (Clock::now() >= deadline) break;
        // A wait for messages also ends its sleep at the earliest timer, since no other thread
        // calls Wake when a timer falls due.
        Block(self, lock, wakeMask ? std::min(deadline, NextTimer(self)) : deadline);
    }
    self.waitingOn.clear();
    return result;
}

}  // namespace

// Never destroyed: a thread that ends while the process exits still
// unregisters itself from it, after the static objects are gone.
KernelState& Kernel() {
    static KernelState* state = new KernelState;
    return *state;
}

ThreadState& CurrentThread() {
    if (!registration.state) {
        auto state = std::make_shared<ThreadState>();
        state->id = GetCurrentThreadId();
        std::lock_guard guard(Kernel().lock);
        // The map and the thread-local registration share the state, so the returned reference
        // stays valid until this thread ends.
        Kernel().threads[state->id] = state;
        registration.state = std::move(state);
    }
    return *registration.state;
}

// Call it under the kernel lock and use the pointer only while holding it, because an ending
// thread erases its entry.
ThreadState* FindThread(DWORD id) {
    auto found = Kernel().threads.find(id);
    return found == Kernel().threads.end() ? nullptr : found->second.get();
}

// The caller holds the kernel lock. All threads share one condition variable, so everyone is
// notified and each goes back to sleep unless its own flag is set.
void Wake(ThreadState& thread) {
    thread.wake = true;
    Kernel().changed.notify_all();
}

Clock::time_point DeadlineAfter(DWORD milliseconds) {
    if (milliseconds == INFINITE) return kNever;
    return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// Enters and leaves with the lock held, and releases it while asleep. It may return for a wake,
// the deadline or a display poll without saying which, so callers test their conditions again in a
// loop.
void Block(ThreadState& self, std::unique_lock<std::mutex>& lock, Clock::time_point deadline) {
    self.waiting = true;
    // Records the caller's deadline, not the shorter poll time below. Otherwise IsIdle would take
    // a thread that only polls the display for one about to run.
    self.waitDeadline = deadline;
    Clock::time_point until = deadline;
    if (self.takesInput && !IsHeadless())
        until = std::min(until, DeadlineAfter(DisplayPollInterval()));
    auto woken = [&] { return self.wake; };
    if (until == kNever)
        Kernel().changed.wait(lock, woken);
    else
        Kernel().changed.wait_until(lock, until, woken);
    self.waiting = false;
    self.waitDeadline = kNever;
}

void RunOnThread(DWORD threadId, std::function<void()> call) {
    std::lock_guard guard(Kernel().lock);
    // A call for a thread that is unknown or has ended is dropped. Otherwise it runs on that
    // thread in HandleSentMessages.
    if (ThreadState* thread = FindThread(threadId)) {
        thread->calls.push_back(std::move(call));
        Wake(*thread);
    }
}

bool HandleSentMessages(ThreadState& self) {
    bool handled = false;
    std::unique_lock lock(Kernel().lock);
    // Both queues are checked afresh each round because they can change while the lock is
    // released. Queued calls go before sent messages.
    while (!self.sent.empty() || !self.calls.empty()) {
        handled = true;
        if (!self.calls.empty()) {
            auto call = std::move(self.calls.front());
            self.calls.pop_front();
            lock.unlock();
            call();
            lock.lock();
            continue;
        }
        auto sent = self.sent.front();
        // Removed before the lock is released, so that a procedure which comes back into this
        // method does not handle the same message twice.
        self.sent.pop_front();
        lock.unlock();
        LRESULT result = CallProcedure(sent->window, sent->message, sent->wParam, sent->lParam);
        lock.lock();
        // The result is stored before done is set, both under the lock, so a sender that sees done
        // also sees the result.
        sent->result = result;
        sent->done = true;
        if (sent->sender) Wake(*sent->sender);
    }
    return handled;
}

// Gives kNever when there are no timers, so taking the minimum with another deadline leaves that
// deadline unchanged.
Clock::time_point NextTimer(const ThreadState& self) {
    Clock::time_point next = kNever;
    for (const Timer& timer : self.timers) next = std::min(next, timer.due);
    return next;
}

bool TimerDueSoon(const ThreadState& thread, Clock::time_point now) {
    // Moves the clock 50 ms ahead: at 1000 ms, a timer due at 1040 counts and one due at 1060 does
    // not.
    return TimerDue(thread, now + std::chrono::milliseconds(50));
}

}  // namespace device::window

using namespace device::window;

// ---------------------------------------------------------------------------
// Threads

namespace {

// Passed by value, so the new thread has its own copy after CreateThread has returned.
struct ThreadStart {
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
    std::shared_ptr<ThreadObject> object;
    DWORD id;
};

void RunThread(ThreadStart start) {
    // Set before the start routine can ask for its id; otherwise GetCurrentThreadId would draw a
    // new number that differs from the one CreateThread reported.
    currentThreadId = start.id;
    {
        std::lock_guard guard(Kernel().lock);
        // Adopts the state CreateThread registered, so CurrentThread does not make a second one.
        registration.state = Kernel().threads[start.id];
    }
    const DWORD exitCode = start.start(start.parameter);
    std::lock_guard guard(Kernel().lock);
    // The map entry goes later, when the thread-local registration is destroyed.
    start.object->finished = true;
    start.object->exitCode = exitCode;
    WakeWaitersOf(start.object.get(), false, true);
}

}  // namespace

DWORD GetCurrentThreadId() {
    if (currentThreadId == 0) currentThreadId = nextThreadId++;
    return currentThreadId;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD, LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    const DWORD id = nextThreadId++;
    {
        // Known to the device (and so not idle) from now on, before it runs.
        auto state = std::make_shared<ThreadState>();
        state->id = id;
        std::lock_guard guard(Kernel().lock);
        Kernel().threads[id] = std::move(state);
    }
    HANDLE handle = device::RegisterHandle(object);
    // Nothing joins the thread; its end is seen by waiting on the object, which the handle and the
    // running thread both own.
    std::thread(RunThread, ThreadStart{start, parameter, object, id}).detach();
    if (threadId) *threadId = id;
    return handle;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto object = device::LookupHandleAs<ThreadObject>(thread);
    if (!object || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(Kernel().lock);
    *exitCode = object->exitCode;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Events and waits

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
    // The name is ignored, so each call makes a separate event.
    return device::RegisterHandle(std::make_shared<Event>(manualReset, initialState));
}

BOOL EventModify(HANDLE handle, DWORD function) {
    auto event = device::LookupHandleAs<Event>(handle);
    // The range test relies on EVENT_PULSE being the lowest of the three functions and EVENT_SET
    // the highest.
    if (!event || function < EVENT_PULSE || function > EVENT_SET) {
        SetLastError(event ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard guard(Kernel().lock);
    // Only a set leaves the event signalled. A pulse clears it and reaches just the threads
    // waiting now, through pulsedBy.
    event->set(function == EVENT_SET);
    if (function != EVENT_RESET)
        WakeWaitersOf(event.get(), function == EVENT_PULSE, event->manual());
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    auto objects = Waitables(1, &object);
    if (objects.empty()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return WaitFor(objects, milliseconds, std::nullopt);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds,
                                  DWORD wakeMask, DWORD) {
    auto objects = Waitables(count, handles);
    // A count of 0 gives an empty list that matches, so a caller can wait for messages alone.
    if (objects.size() != count) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return WaitFor(objects, milliseconds, wakeMask);
}

DWORD GetTickCount() {
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    // The cast keeps the low 32 bits, so the count wraps after 2^32 ms, about 49.7 days. Unsigned
    // differences survive the wrap: 0x10 - 0xFFFFFFF0 is 32.
    return static_cast<DWORD>(duration_cast<milliseconds>(Clock::now().time_since_epoch()).count());
}

void Sleep(DWORD milliseconds) {
    // This bypasses Block, so the thread handles no messages meanwhile and is not marked as
    // waiting for IsIdle.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// ---------------------------------------------------------------------------
// Critical sections: a recursive mutex built inside the caller's record.

namespace {

std::recursive_mutex& MutexOf(LPCRITICAL_SECTION section) {
    // The mutex was made by placement new in raw storage, and launder gives a valid pointer to it.
    // InitializeCriticalSection must have run first.
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->storage));
}

}  // namespace

static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::storage));

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    new (section->storage) std::recursive_mutex();
}
// Ends only the mutex; the storage remains the caller's. No thread may still hold it.
void DeleteCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section).~recursive_mutex(); }
void EnterCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section).lock(); }
void LeaveCriticalSection(LPCRITICAL_SECTION section) { MutexOf(section).unlock(); }

// ---------------------------------------------------------------------------
// Idle detection

namespace device {

bool IsIdle() {
    // Done before the kernel lock is taken, because it takes the tree lock.
    if (window::AnyPaintPending()) return false;
    std::lock_guard guard(Kernel().lock);
    const auto now = Clock::now();
    const auto soon = now + std::chrono::milliseconds(50);
    for (const auto& [id, thread] : Kernel().threads) {
        // A wait that ends within 50 ms counts as activity: 20 ms left means busy, 5000 ms left
        // means blocked.
        const bool blocked = thread->inIdleWait || (thread->waiting && thread->waitDeadline > soon);
        if (!blocked || thread->wake || !thread->posted.empty() || !thread->input.empty() ||
            !thread->sent.empty() || !thread->calls.empty() || thread->quitCode ||
            window::TimerDueSoon(*thread, now))
            return false;
    }
    return true;
}

bool WaitUntilIdle(DWORD timeoutMs) {
    const auto deadline = DeadlineAfter(timeoutMs);
    ThreadState& self = CurrentThread();
    for (;;) {
        {
            std::lock_guard guard(Kernel().lock);
            // Cleared before the messages are pumped, so that a wake during the pumping makes the
            // Block below return at once.
            self.wake = false;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Puts the quit back for the program's own message loop, and the break keeps this
                // loop from fetching it again.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        std::unique_lock lock(Kernel().lock);
        // This thread is running, not in Block, so the flag makes IsIdle count it as blocked. The
        // lock is released around the call because IsIdle takes it itself.
        self.inIdleWait = true;
        lock.unlock();
        const bool idle = IsIdle();
        lock.lock();
        self.inIdleWait = false;
        if (idle) return true;
        if (Clock::now() >= deadline) return false;
        // Sleeps 5 ms at most, since another thread becoming idle does not wake this one.
        Block(self, lock, std::min(deadline, DeadlineAfter(5)));
    }
}

}  // namespace device
