// The window service's state: the window tree and the threads' queues.
//
// Locks, always taken in this order and never held while a window
// procedure, dialog procedure or timer procedure runs:
//   0. the screen's lock, held around the tree lock only to fill the bare
//      desktop; never taken under the tree lock, so that code holding the
//      screen (a test reading pixels) may post and send messages;
//   1. the tree lock (`Tree().lock`): classes, windows, z-order, focus,
//      activation, capture, update regions;
//   2. the kernel lock (`Kernel().lock`): every thread's message queue and
//      timers, events and thread objects, and the idle bookkeeping. One
//      condition variable goes with it; every change notifies it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/kernel_object.h"
#include "platform/display/display.h"
#include "platform/gdi/region.h"
#include "platform/window/window.h"

namespace device::window {

using Clock = std::chrono::steady_clock;
constexpr Clock::time_point kNever = Clock::time_point::max();

// ---------------------------------------------------------------------------
// Threads, queues, kernel objects (kernel lock)

class Waitable : public KernelObject {
public:
    virtual bool signalled() const = 0;
    virtual void consume() {}  // an auto-reset event resets when it releases a waiter
};

struct SentMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    struct ThreadState* sender = nullptr;  // blocked until `done`
    LRESULT result = 0;
    bool done = false;
};

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    TIMERPROC procedure;
    Clock::time_point due;
};

struct ThreadState {
    DWORD id = 0;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<std::function<void()>> calls;  // work other threads hand to this one
    std::vector<Timer> timers;
    // The display's input not yet taken as messages (the input thread only):
    // each event is routed when the thread retrieves it, after its posted
    // messages, so that it sees the capture, focus and windows of that moment.
    std::deque<InputEvent> input;
    std::optional<int> quitCode;
    bool wake = false;                        // something arrived since the thread last looked
    bool waiting = false;                     // blocked in a device wait
    bool inIdleWait = false;                  // inside WaitUntilIdle, pumping its own queue
    Clock::time_point waitDeadline = kNever;  // when that wait times out
    std::vector<const Waitable*> waitingOn;
    const Waitable* pulsedBy = nullptr;
    bool takesInput = false;  // the thread that takes the display's input
};

struct KernelState {
    std::mutex lock;
    std::condition_variable changed;
    std::map<DWORD, std::shared_ptr<ThreadState>> threads;  // the threads the device knows
};
KernelState& Kernel();

// The calling thread's state, created (and made known) on first use.
ThreadState& CurrentThread();
// Under the kernel lock: the known thread with that id, or null.
ThreadState* FindThread(DWORD id);
// Under the kernel lock: marks the thread as having something to look at.
void Wake(ThreadState& thread);
// Under the kernel lock: blocks the calling thread until woken or the
// deadline passes (with a presenter, the input thread wakes to pump it).
void Block(ThreadState& self, std::unique_lock<std::mutex>& lock, Clock::time_point deadline);
// Runs `call` on the thread inside its next message retrieval.
void RunOnThread(DWORD threadId, std::function<void()> call);
Clock::time_point DeadlineAfter(DWORD milliseconds);
// Handles the messages sent to the calling thread; true when there were any.
bool HandleSentMessages(ThreadState& self);
// Under the kernel lock: a timer of the thread is due within 50 ms.
bool TimerDueSoon(const ThreadState& thread, Clock::time_point now);
// When the calling thread is the input thread: pumps the presenter and
// queues the display's new input events on the thread, still unrouted.
void TakeDisplayInput(ThreadState& self);
// Routes the thread's oldest input event (stylus and key messages are
// posted to their window); false when there is none.
bool RouteNextInput(ThreadState& self);

// ---------------------------------------------------------------------------
// Windows (tree lock)

struct WindowClass {
    std::u16string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int extraBytes = 0;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    int windows = 0;  // live windows of the class
};

struct DialogState {
    bool modal = false;
    bool ended = false;
    int result = 0;
    HWND savedFocus = nullptr;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    DWORD threadId = 0;
    HWND parent = nullptr;       // children only
    HWND owner = nullptr;        // top-level windows only
    std::vector<HWND> children;  // z-order, topmost first
    RECT rect{};                 // in the parent's client coordinates, or on the screen
    std::u16string text;
    std::vector<LONG_PTR> extra;
    HRGN shapeHandle = nullptr;
    std::optional<Region> shape;  // window coordinates
    Region update;                // client coordinates
    bool erase = false;
    bool frameDirty = false;
    bool destroying = false;
    std::optional<DialogState> dialog;
};

struct TreeState {
    std::mutex lock;
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::vector<HWND> topLevel;  // z-order, topmost first
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND deactivatedByPresenter = nullptr;  // active window while the presenter is inactive
    Region exposedDesktop;                  // screen area left bare, to be filled
    UINT_PTR nextHandle = 0x10000;
};
TreeState& Tree();

// Under the tree lock.
Window* Find(HWND handle);
bool IsChild(const Window& window);
RECT ClientRectOnScreen(const Window& window);
RECT WindowRectOnScreen(const Window& window);
RECT ClientRect(const Window& window);  // (0, 0, width, height)
POINT ClientOrigin(const Window& window);
bool IsShown(const Window& window);  // it and all its parents are visible
Window* TopLevelOf(Window& window);
// The screen pixels where the window (or its client area) shows.
Region VisibleRegion(const Window& window, bool clientOnly);
// Schedules repainting of everything on the screen inside `area` (screen
// coordinates): update regions with erasing, frames, and the bare desktop,
// which FillExposedDesktop fills once the tree lock is released.
void Expose(const Region& area);
// Without locks: fills the bare desktop that Expose left.
void FillExposedDesktop();
// The area the window covers on the screen (its shape applied).
Region CoveredArea(const Window& window);
WNDPROC ProcedureOf(HWND handle);

// Without locks.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Paints a window's frame (border, caption) when it needs it.
void PaintFrame(HWND window);
// Finds a window of the calling thread that needs painting (filter as in
// GetMessageW); null when none.
HWND FindPaintWindow(DWORD threadId, HWND filter);
bool AnyPaintPending();

// Activation and focus (no locks held by the caller).
void Activate(HWND window);
void DeactivateForPresenter();
void ReactivateForPresenter();
void MoveFocusAwayFrom(HWND destroyed);

// Posts to the window's thread (input messages travel this way too).
bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Under the tree lock: the window is the filter or one of its descendants.
bool IsFilterMatch(HWND filter, HWND window);

// Single instance: whether this process may make top-level windows (not
// while another instance holds the device folder: said once on standard
// error), starts serving them to the other instances (once), and finds or
// raises a window of another one.
bool MayMakeTopLevelWindows();
void ServeTopLevelWindows();
HWND FindRemoteWindow(LPCWSTR className, LPCWSTR windowName);
bool IsRemoteWindow(HWND window);
bool RaiseRemoteWindow(HWND window);
// The files the device was started with, taken to hand them to a running
// instance (once: empty afterwards); a file's answer names it by its place.
std::vector<std::string> TakeFilesOpenedAtStart();
// Prints what became of the file given at start at that place and keeps it
// for the exit code; a second answer for the same file is dropped.
void AnswerFileGivenAtStart(std::size_t place, const DropAnswer& answer);
// The socket of this user's and device folder's serving instance.
std::string SocketPath();
// The first top-level window of this process with that class and title.
HWND FindLocalWindow(LPCWSTR className, LPCWSTR windowName);

// Under the tree lock: the class of that name (compared without case).
std::shared_ptr<WindowClass> FindClass(LPCWSTR name);
// Tells the shell that the active window or a title changed (no locks held).
void NotifyShell();
// Under the tree lock: raises the top-level window and the windows it owns.
void BringToTop(HWND window);
// Under the kernel lock: the next time one of the thread's timers is due.
Clock::time_point NextTimer(const ThreadState& thread);
// Kills the window's timers and drops its posted messages.
void ForgetWindowMessages(HWND window, DWORD threadId);
// Paints the dirty frames of the thread's windows.
void PaintPendingFrames(DWORD threadId);
// Makes the calling thread the input thread if there is none yet.
void ClaimInput(ThreadState& self);
constexpr int kCaptionHeight = 26;

// Dialog windows' class, registered with the built-in classes.
void RegisterDialogClass();
void RunClassRegistrars();

}  // namespace device::window
