// Input: the display's events become stylus and key messages of the window
// under the stylus, the capture or the focus; activation, focus, capture,
// key state and cursors.
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/display/display.h"
#include "platform/window/internal.h"
#include "platform/window/window_device.h"

namespace device::window {
namespace {

// Turns the display's events into window messages and keeps the active window, focus, capture and
// cursor. One thread claims the input: TakeDisplayInput moves arrived events into that thread's
// queue, and RouteNextInput takes them out one at a time and hands each to HandleInput, which
// picks a target and posts to it. Activation, focus and capture live in the shared window tree;
// they change under its lock, and the messages about the change are sent after the lock is
// released, because handlers may call back into these functions or destroy windows. Key and stylus
// state is atomic so that it can be read from other threads, while each thread has its own cursor.
constexpr DWORD kDoubleTapTime = 500;  // ms between the two downs
constexpr int kDoubleTapDistance = 4;  // pixels either way

// The input thread's own record: only that thread touches it.
struct InputState {
    // Null when the next tap must start a new pair: at the beginning, and after a double tap.
    HWND lastDownWindow = nullptr;
    DWORD lastDownTime = 0;
    POINT lastDownPoint{};
    // Tells a first press from a repeat. It is separate from keyState, which GetAsyncKeyState may
    // read from any thread.
    std::array<bool, 256> keysDown{};
};

std::atomic<bool> inputClaimed{false};
std::atomic<bool> stylusDown{false};
std::array<std::atomic<bool>, 256> keyState{};

InputState& Input() {
    static InputState state;
    return state;
}

// Who imports dropped files: set from any thread, called on the input thread.
struct DropFileState {
    std::mutex lock;
    DropFileHandler handler;
};

DropFileState& DropFiles() {
    static DropFileState state;
    return state;
}

// Returns a copy, so the handler runs without the lock held and may itself replace the handler.
DropFileHandler CurrentDropFileHandler() {
    std::lock_guard guard(DropFiles().lock);
    return DropFiles().handler;
}

// A file given to the program while nothing can import it (no calendar is
// open) is refused, and whoever gave it is told so.
void TakeDroppedFile(const InputEvent& event) {
    // Without a handler the file is answered as not imported, naming only the last part of its
    // path; an event without an answer function is dropped silently.
    if (const DropFileHandler handler = CurrentDropFileHandler())
        handler(event.path, event.answer);
    else if (event.answer)
        event.answer({false, std::filesystem::path(event.path).filename().string() +
                                 " was not imported: no calendar is open"});
}

// Under the tree lock: the deepest shown, enabled window under the point.
// Null when nothing is there or the top-level window there is disabled.
Window* WindowAt(POINT point) {
    Window* found = nullptr;
    // The list runs from the front window to the back, so the first one covering the point wins.
    for (HWND handle : Tree().topLevel) {
        Window* window = Find(handle);
        if (IsShown(*window) && CoveredArea(*window).contains(point.x, point.y)) {
            found = window;
            break;
        }
    }
    // A disabled top-level window, such as the owner of a modal dialog, still swallows the tap; it
    // does not fall through to a window behind.
    if (!found || (found->style & WS_DISABLED)) return nullptr;
    // Each round goes down one level and ends when no child covers the point. Unlike at the top
    // level, a disabled child is passed over, so the tap goes to a sibling behind it or to the
    // parent.
    for (bool deeper = true; deeper;) {
        deeper = false;
        const RECT client = ClientRectOnScreen(*found);
        // Children show only within the parent's client area, so a point on the frame belongs to
        // the parent itself.
        if (point.x < client.left || point.x >= client.right || point.y < client.top ||
            point.y >= client.bottom)
            break;
        for (HWND handle : found->children) {
            Window* child = Find(handle);
            if (IsShown(*child) && !(child->style & WS_DISABLED) &&
                CoveredArea(*child).contains(point.x, point.y)) {
                found = child;
                deeper = true;
                break;
            }
        }
    }
    return found;
}

// Each coordinate keeps its low 16 bits. During a capture they can be negative: -3 is packed as
// 0xFFFD and reads back as -3 when taken as a signed 16-bit value.
LPARAM PackPoint(POINT point) {
    return MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
}

void HandleStylus(const InputEvent& event) {
    const POINT screen{event.x, event.y};
    // Set before a target is looked for, so the state is right even for a tap that hits no window.
    // A move counts as down, since only PenUp lifts the stylus.
    stylusDown = event.kind != InputKind::PenUp;
    HWND target;
    HWND activate = nullptr;
    POINT client;
    bool doubleTap = false;
    {
        std::lock_guard guard(Tree().lock);
        // A captured window gets the events wherever the stylus is, which lets a drag continue
        // outside it.
        Window* window = Tree().capture ? Find(Tree().capture) : WindowAt(screen);
        if (!window) return;
        target = window->handle;
        const POINT origin = ClientOrigin(*window);
        client = {screen.x - origin.x, screen.y - origin.y};
        const RECT bounds = ClientRect(*window);
        const bool inClient =
            client.x >= 0 && client.y >= 0 && client.x < bounds.right && client.y < bounds.bottom;
        if (!Tree().capture && !inClient) return;  // the device's frames take no taps
        if (event.kind == InputKind::PenDown) {
            Window* top = TopLevelOf(*window);
            // Only noted here: Activate takes the tree lock and sends messages, so it has to wait
            // until the lock is released.
            if (top->handle != Tree().active && !(top->exStyle & WS_EX_NOACTIVATE))
                activate = top->handle;
            InputState& input = Input();
            const DWORD now = GetTickCount();
            // Both limits are inclusive: 500 ms still counts, 501 does not, and a tap 4 pixels off
            // on both axes does. The unsigned subtraction stays right when the tick count wraps:
            // from 0xFFFFFFF0 to 0x10 is 32 ms.
            doubleTap = (window->windowClass->style & CS_DBLCLKS) &&
                        input.lastDownWindow == target &&
                        now - input.lastDownTime <= kDoubleTapTime &&
                        std::abs(screen.x - input.lastDownPoint.x) <= kDoubleTapDistance &&
                        std::abs(screen.y - input.lastDownPoint.y) <= kDoubleTapDistance;
            // Forgetting the window after a double tap makes a quick third tap a plain down
            // instead of a second double tap.
            input.lastDownWindow = doubleTap ? nullptr : target;
            input.lastDownTime = now;
            input.lastDownPoint = screen;
        }
    }
    // Comes before the post, so the window has handled its activation by the time it reads the tap
    // from its queue.
    if (activate) Activate(activate);
    UINT message = WM_MOUSEMOVE;
    if (event.kind == InputKind::PenDown) message = doubleTap ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    if (event.kind == InputKind::PenUp) message = WM_LBUTTONUP;
    // The button flag is left out on release, because the state described is the one after the
    // event.
    Post(target, message, event.kind == InputKind::PenUp ? 0 : MK_LBUTTON, PackPoint(client));
}

// Falls back to the active window, so keys are not lost while no control has the focus.
HWND KeyTarget() {
    std::lock_guard guard(Tree().lock);
    return Tree().focus ? Tree().focus : Tree().active;
}

void HandleKey(const InputEvent& event) {
    // Keeps the index within the 256 entries of both key tables.
    const UINT key = event.key & 0xFF;
    const bool down = event.kind == InputKind::KeyDown;
    bool& wasDown = Input().keysDown[key];
    LPARAM flags = 1;  // repeat count
    // A first press carries neither flag, a repeat only the previous-down flag, and a release
    // both.
    if (wasDown || !down) flags |= KF_PREVIOUS_DOWN;
    if (!down) flags |= KF_TRANSITION_UP;
    wasDown = down;
    keyState[key] = down;
    // The state above is recorded even when no window can take the key.
    if (HWND target = KeyTarget()) Post(target, down ? WM_KEYDOWN : WM_KEYUP, key, flags);
}

// The program's main window: the root owner of the active window, else the
// topmost shown top-level window.
HWND MainWindow() {
    // A dialog or other owned window in front leads back through its owners to the window they
    // belong to. Windows that never activate are passed over in the search for a topmost one.
    std::lock_guard guard(Tree().lock);
    Window* window = Tree().active ? Find(Tree().active) : nullptr;
    if (!window)
        for (HWND handle : Tree().topLevel)
            if (IsShown(*Find(handle)) && !(Find(handle)->exStyle & WS_EX_NOACTIVATE)) {
                window = Find(handle);
                break;
            }
    while (window && window->owner && Find(window->owner)) window = Find(window->owner);
    return window ? window->handle : nullptr;
}

// Where a close goes: the main window, also while a message box that has
// no owner is in front of it (as at start-up).
HWND CloseTarget() {
    // Called before the lock is taken, since MainWindow takes it itself. The window may disappear
    // in between, hence the second lookup below.
    HWND main = MainWindow();
    std::lock_guard guard(Tree().lock);
    Window* window = main ? Find(main) : nullptr;
    // A dialog here is one with no living owner. The close should reach a shown window that is
    // neither a dialog nor owned, if there is one; otherwise the dialog gets it.
    if (!window || !window->dialog) return main;
    for (HWND handle : Tree().topLevel) {
        Window* other = Find(handle);
        if (IsShown(*other) && !other->dialog && !other->owner &&
            !(other->exStyle & WS_EX_NOACTIVATE))
            return handle;
    }
    return main;
}

void PostToTopLevelWindows(UINT message) {
    // The handles are copied so that posting happens without the tree lock.
    std::vector<HWND> windows;
    {
        std::lock_guard guard(Tree().lock);
        windows = Tree().topLevel;
    }
    for (HWND window : windows) Post(window, message, 0, 0);
}

void HandleInput(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::PenDown:
        case InputKind::PenMove:
        case InputKind::PenUp:
            HandleStylus(event);
            break;
        case InputKind::KeyDown:
        case InputKind::KeyUp:
            HandleKey(event);
            break;
        case InputKind::Character:
            if (HWND target = KeyTarget()) Post(target, WM_CHAR, event.character, 1);
            break;
        case InputKind::Close:
            if (HWND main = CloseTarget()) Post(main, WM_CLOSE, 0, 0);
            break;
        case InputKind::Activate:
            ReactivateForPresenter();
            break;
        case InputKind::Deactivate:
            DeactivateForPresenter();
            break;
        case InputKind::LowMemory:
            PostToTopLevelWindows(WM_HIBERNATE);
            break;
        case InputKind::DropFile:
            TakeDroppedFile(event);
            break;
    }
}

// The caller holds the tree lock. The walk follows parents, not owners, so a focus in an owned
// dialog is not inside the owner's tree.
bool IsInTree(HWND window, HWND top) {
    for (Window* w = Find(window); w; w = IsChild(*w) ? Find(w->parent) : nullptr)
        if (w->handle == top) return true;
    return false;
}

// Cursors are small constants: the system's two.
HCURSOR CursorHandle(UINT_PTR id) { return reinterpret_cast<HCURSOR>(id); }
const HCURSOR kArrowCursor = CursorHandle(32512);
const HCURSOR kWaitCursor = CursorHandle(32514);

// Each thread has its own cursor and display count, as the platform keeps
// them per thread: the render thread's wait cursor neither saves nor
// restores the user-interface thread's. The presenter shows the busy cursor
// while any thread shows the wait cursor.
struct BusyThreads {
    std::mutex lock;
    int count = 0;
};

BusyThreads& Busy() {
    static BusyThreads busy;
    return busy;
}

struct CursorState {
    HCURSOR current = kArrowCursor;
    int shown = 0;  // the display count: shown while >= 0
    // Whether this thread is counted in BusyThreads at the moment.
    bool busy = false;

    void update() {
        const bool nowBusy = current == kWaitCursor && shown >= 0;
        // The shared count moves only when this thread's state changes, so a thread adds at most
        // one however often it sets the wait cursor.
        if (nowBusy == busy) return;
        busy = nowBusy;
        BusyThreads& threads = Busy();
        std::lock_guard guard(threads.lock);
        threads.count += busy ? 1 : -1;
        // Called with the lock still held, so two threads changing at once cannot report their
        // counts in the wrong order.
        ShowBusyCursor(threads.count > 0);
    }
    ~CursorState() {
        // A negative display count makes update withdraw this thread from the total; otherwise a
        // thread ending under the wait cursor would leave the busy cursor on for good.
        shown = -1;  // a thread that ends shows nothing
        update();
    }
};

CursorState& Cursor() {
    thread_local CursorState state;
    return state;
}

}  // namespace

void ClaimInput(ThreadState& self) {
    // The first thread to call becomes the input thread and stays it; the atomic exchange lets
    // exactly one through.
    if (inputClaimed.exchange(true)) return;
    {
        std::lock_guard guard(Kernel().lock);
        self.takesInput = true;
    }
    // The waker keeps the id and not a reference, because it may be called after the thread has
    // ended; the lookup then finds nothing and no one is woken.
    const DWORD id = self.id;
    SetInputWaker([id] {
        std::lock_guard guard(Kernel().lock);
        if (ThreadState* thread = FindThread(id)) Wake(*thread);
    });
}

void TakeDisplayInput(ThreadState& self) {
    if (!self.takesInput) return;
    // Without a display there is nothing to pump, but input that was posted directly is still
    // collected below.
    if (!IsHeadless()) PumpDisplay();
    // Events are gathered first and moved in one go, so the kernel lock is not held while they are
    // fetched. Their order is kept.
    std::vector<InputEvent> arrived;
    while (auto event = TakeInput()) arrived.push_back(std::move(*event));
    if (arrived.empty()) return;
    std::lock_guard guard(Kernel().lock);
    for (InputEvent& event : arrived) self.input.push_back(std::move(event));
}

bool RouteNextInput(ThreadState& self) {
    std::unique_lock lock(Kernel().lock);
    if (self.input.empty()) return false;
    const InputEvent event = std::move(self.input.front());
    self.input.pop_front();
    // Released before handling, because HandleInput can run window procedures and the drop
    // handler, which may come back for the same lock.
    lock.unlock();
    HandleInput(event);
    return true;
}

void Activate(HWND window) {
    HWND previous;
    bool focusLeaves;
    {
        std::lock_guard guard(Tree().lock);
        Window* target = window ? Find(window) : nullptr;
        // Only top-level windows can be active. Null is accepted and means that no window is
        // active.
        if (window && (!target || IsChild(*target))) return;
        previous = Tree().active;
        if (previous == window) return;
        Tree().active = window;
        // Any change of activation makes the window remembered by DeactivateForPresenter out of
        // date.
        Tree().deactivatedByPresenter = nullptr;
        if (window) BringToTop(window);
        // Decided before any message is sent, while the focus is still what it was under the old
        // window.
        focusLeaves = Tree().focus && previous && IsInTree(Tree().focus, previous);
    }
    // The old window hears first, while it still has the focus, so a dialog can save its focused
    // control. The handles are tested again before each send, since the handler before may have
    // destroyed them.
    if (previous && IsWindow(previous))
        SendMessageW(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0),
                     reinterpret_cast<LPARAM>(window));
    if (focusLeaves) SetFocus(nullptr);
    if (window && IsWindow(window))
        SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0),
                     reinterpret_cast<LPARAM>(previous));
    // Runs the observer the shell registered, which refreshes the navigation bar for the new
    // active window.
    NotifyShell();
}

void DeactivateForPresenter() {
    HWND active;
    {
        std::lock_guard guard(Tree().lock);
        active = Tree().active;
    }
    // With nothing active, a window remembered earlier is kept, so two deactivations in a row do
    // not lose it.
    if (!active) return;
    // Has to come before the assignment below, because Activate clears the remembered window.
    Activate(nullptr);
    std::lock_guard guard(Tree().lock);
    Tree().deactivatedByPresenter = active;
}

void ReactivateForPresenter() {
    HWND previous;
    {
        std::lock_guard guard(Tree().lock);
        previous = Tree().deactivatedByPresenter;
    }
    // Activate clears the remembered handle when it succeeds; a window destroyed meanwhile is not
    // replaced by another.
    if (previous && IsWindow(previous)) Activate(previous);
}

}  // namespace device::window

// An empty handler withdraws the import, and dropped files are then refused.
void device::SetDropFileHandler(DropFileHandler handler) {
    std::lock_guard guard(window::DropFiles().lock);
    window::DropFiles().handler = std::move(handler);
}

using namespace device::window;

HWND SetCapture(HWND window) {
    HWND previous;
    {
        std::lock_guard guard(Tree().lock);
        // An unknown window leaves the present capture as it is. Null is valid and releases it.
        if (window && !Find(window)) return nullptr;
        previous = Tree().capture;
        Tree().capture = window;
    }
    // Sent after the lock is released; setting the same window again sends nothing.
    if (previous && previous != window)
        SendMessageW(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

BOOL ReleaseCapture() {
    SetCapture(nullptr);
    return TRUE;
}

HWND GetCapture() {
    std::lock_guard guard(Tree().lock);
    return Tree().capture;
}

HWND SetFocus(HWND window) {
    HWND previous;
    HWND activate = nullptr;
    {
        std::lock_guard guard(Tree().lock);
        Window* target = window ? Find(window) : nullptr;
        // A missing or disabled window is refused and the focus stays where it was. Null is
        // allowed and leaves no window with the focus.
        if (window && (!target || (target->style & WS_DISABLED))) return nullptr;
        previous = Tree().focus;
        if (previous == window) return previous;
        // A window that is never active (a reminder bubble) takes the focus
        // for its controls without taking the activation, which would send
        // it the keys and the program's close.
        const Window* top = target ? TopLevelOf(*target) : nullptr;
        if (top && top->handle != Tree().active && !(top->exStyle & WS_EX_NOACTIVATE))
            activate = top->handle;
    }
    // Activation comes first, so that the window's activation handler cannot move the focus away
    // again after it has been set.
    if (activate) Activate(activate);
    {
        // Read again because Activate may have moved the focus: a dialog restores its saved
        // control on activation. If that already gave the focus to this window, no further
        // messages are due.
        std::lock_guard guard(Tree().lock);
        previous = Tree().focus;
        if (previous == window) return previous;
        Tree().focus = window;
    }
    // The loser is told before the winner, and the second test of the window covers a WM_KILLFOCUS
    // handler that destroys it.
    if (previous && IsWindow(previous))
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && IsWindow(window))
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    std::lock_guard guard(Tree().lock);
    return Tree().focus;
}

HWND SetActiveWindow(HWND window) {
    HWND previous = GetActiveWindow();
    Activate(window);
    return previous;
}

HWND GetActiveWindow() {
    std::lock_guard guard(Tree().lock);
    return Tree().active;
}

// The foreground window is simply this program's active window.
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND window) {
    const auto bits = reinterpret_cast<UINT_PTR>(window);
    // The lowest bit asks for the owned windows too, which activation always brings.
    window = reinterpret_cast<HWND>(bits & ~UINT_PTR{1});
    if (IsRemoteWindow(window)) return RaiseRemoteWindow(window);
    if (!IsWindow(window)) return FALSE;
    Activate(window);
    return TRUE;
}

// Reports the state at the moment of the call and not at the last message read. Down is the top
// bit alone, so the result is negative; codes outside 0 to 255 give 0. The left button stands for
// the stylus.
SHORT GetAsyncKeyState(int key) {
    if (key < 0 || key > 255) return 0;
    const bool down =
        key == static_cast<int>(VK_LBUTTON) ? stylusDown.load() : keyState[key].load();
    return down ? static_cast<SHORT>(0x8000) : 0;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    // Only the system's cursors, named by number, can be loaded; a program's own give null.
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    const auto id = reinterpret_cast<UINT_PTR>(name);
    if (id == 32512) return kArrowCursor;
    if (id == 32514) return kWaitCursor;
    return nullptr;
}

// Affects the calling thread only. Null is accepted and, like the arrow, ends this thread's busy
// state.
HCURSOR SetCursor(HCURSOR cursor) {
    CursorState& state = Cursor();
    HCURSOR previous = state.current;
    state.current = cursor;
    state.update();
    return previous;
}

HCURSOR GetCursor() { return Cursor().current; }

// Calls must pair up. The count starts at 0, so one FALSE gives -1 and hides a wait cursor, and
// the matching TRUE brings it back.
int ShowCursor(BOOL show) {
    CursorState& state = Cursor();
    state.shown += show ? 1 : -1;
    state.update();
    return state.shown;
}

BOOL MessageBeep(UINT) {
    device::Beep();
    return TRUE;
}
