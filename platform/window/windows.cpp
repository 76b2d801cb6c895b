// Windows: creation and destruction, the tree and z-order, geometry, text,
// window longs and the default window procedure.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/base/text.h"
#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/window/internal.h"

namespace device::window {
namespace {

// WS_CAPTION is the WS_BORDER and WS_DLGFRAME bits together, so either bit alone gives a one-pixel
// frame, while a caption needs both. A captioned window therefore has the frame as well, and its
// client area starts 1 + kCaptionHeight below its top.
int BorderOf(DWORD style) { return (style & (WS_BORDER | WS_DLGFRAME)) ? 1 : 0; }
int CaptionOf(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION ? kCaptionHeight : 0; }

// The list is the live one, ordered front to back, so edits through the reference change the
// z-order. A child's parent must still be in the tree, since the result of Find is used unchecked.
std::vector<HWND>& SiblingsOf(const Window& window) {
    if (IsChild(window)) return Find(window.parent)->children;
    return Tree().topLevel;
}

// Where a top-level window goes when raised: topmost ones above the rest.
std::size_t TopPosition(const Window& window) {
    // A topmost window goes in front of the whole list. Another one goes behind the leading run of
    // topmost windows: with T1, T2, A, B, where the T's are topmost, the position is 2.
    if (window.exStyle & WS_EX_TOPMOST) return 0;
    auto& list = Tree().topLevel;
    std::size_t position = 0;
    while (position < list.size() && (Find(list[position])->exStyle & WS_EX_TOPMOST)) ++position;
    return position;
}

// Moves a window within its sibling list. The handle comes out first, so positions count the list
// without it: moving A behind C in A, B, C leaves B, C, finds C at 1 and inserts at 2, giving B,
// C, A.
void PlaceInZOrder(Window& window, HWND insertAfter) {
    auto& list = SiblingsOf(window);
    std::erase(list, window.handle);
    // The topmost bit changes before TopPosition reads it, so the window lands in the band it now
    // belongs to.
    if (insertAfter == HWND_TOPMOST) window.exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) window.exStyle &= ~WS_EX_TOPMOST;
    std::size_t position = IsChild(window) ? 0 : TopPosition(window);
    if (insertAfter == HWND_BOTTOM) position = list.size();
    // HWND_TOP, HWND_TOPMOST, HWND_NOTOPMOST and a window that is no sibling are not found here
    // and leave the default position: the front for a child, the top of its band for a top-level
    // window.
    auto after = std::find(list.begin(), list.end(), insertAfter);
    if (after != list.end()) position = static_cast<std::size_t>(after - list.begin()) + 1;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), window.handle);
}

// Destroys one window after its messages: unlinks it and frees what it owns.
void Unlink(HWND handle) {
    // These two are copied out under the lock because erasing the map entry below frees the
    // Window, and both are needed after that.
    HRGN shape = nullptr;
    DWORD threadId = 0;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) return;
        // The lookup goes through the parent, so a child has to be unlinked while its parent is
        // still in the map. SendDestroyMessages keeps that order.
        auto& siblings = SiblingsOf(*window);
        std::erase(siblings, handle);
        shape = window->shapeHandle;
        threadId = window->threadId;
        // Balances the increment in CreateWindowExW.
        window->windowClass->windows--;
        TreeState& tree = Tree();
        // The tree must not go on naming a handle that Find can no longer resolve.
        if (tree.focus == handle) tree.focus = nullptr;
        if (tree.capture == handle) tree.capture = nullptr;
        if (tree.active == handle) tree.active = nullptr;
        if (tree.deactivatedByPresenter == handle) tree.deactivatedByPresenter = nullptr;
        tree.windows.erase(handle);
    }
    ForgetWindowMessages(handle, threadId);
    if (shape) DeleteObject(shape);
}

// WM_DESTROY to the window, then to its children; WM_NCDESTROY children first.
void SendDestroyMessages(HWND handle) {
    // For a parent P with a child C the order is WM_DESTROY to P, WM_DESTROY to C, WM_NCDESTROY to
    // C, C unlinked, WM_NCDESTROY to P, P unlinked.
    CallProcedure(handle, WM_DESTROY, 0, 0);
    // A copy, because the Unlink of a child erases it from the parent's own list during the loop.
    // A child already destroyed by a handler does no harm: CallProcedure and Unlink ignore handles
    // they cannot find.
    std::vector<HWND> children;
    {
        std::lock_guard guard(Tree().lock);
        if (Window* window = Find(handle)) children = window->children;
    }
    for (HWND child : children) SendDestroyMessages(child);
    CallProcedure(handle, WM_NCDESTROY, 0, 0);
    Unlink(handle);
}

// The window to activate when the active one goes away: its owner, else
// the topmost shown top-level window.
HWND Successor(const Window& leaving) {
    // A hidden owner is passed over, and the search goes on through the top-level list from front
    // to back. Windows being destroyed or marked WS_EX_NOACTIVATE are skipped there; with no
    // candidate left the result is null.
    if (leaving.owner && Find(leaving.owner) && IsShown(*Find(leaving.owner))) return leaving.owner;
    for (HWND candidate : Tree().topLevel) {
        Window* window = Find(candidate);
        if (candidate != leaving.handle && IsShown(*window) && !window->destroying &&
            !(window->exStyle & WS_EX_NOACTIVATE))
            return candidate;
    }
    return nullptr;
}

// A window counts as inside itself. The walk follows parents and stops at the top-level window, so
// an owned popup is not inside its owner.
bool IsInside(HWND window, HWND ancestor) {
    for (Window* w = Find(window); w; w = IsChild(*w) ? Find(w->parent) : nullptr)
        if (w->handle == ancestor) return true;
    return false;
}

// The offset counts bytes, and a whole LONG_PTR has to fit behind it. With 8-byte values and 16
// bytes of storage, offset 8 passes and 12 fails, since 12 + 8 is 20. The address may be
// unaligned, which is why callers copy with memcpy.
std::optional<LONG_PTR*> ExtraSlot(Window& window, int offset) {
    const std::size_t bytes = window.extra.size() * sizeof(LONG_PTR);
    if (offset < 0 || static_cast<std::size_t>(offset) + sizeof(LONG_PTR) > bytes)
        return std::nullopt;
    return reinterpret_cast<LONG_PTR*>(reinterpret_cast<unsigned char*>(window.extra.data()) +
                                       offset);
}

}  // namespace

// Never destroyed, like the kernel state: an ending thread destroys its
// windows from its thread-local clean-up, which may run during exit.
TreeState& Tree() {
    // C++ runs this initialisation once even when several threads arrive together. The fields
    // themselves are guarded by the lock inside the state.
    static TreeState* state = new TreeState;
    return *state;
}

// The map keeps ownership. The pointer holds until Unlink erases the entry, so keep the tree's
// lock for as long as the pointer is in use.
Window* Find(HWND handle) {
    auto found = Tree().windows.find(handle);
    return found == Tree().windows.end() ? nullptr : found->second.get();
}

// The style bit alone is not enough: SetWindowLongW can set WS_CHILD on a window that has no
// parent, and that window still counts as top-level.
bool IsChild(const Window& window) { return (window.style & WS_CHILD) && window.parent; }

// A child's rect is relative to its parent's client area, so this and ClientOrigin call each other
// up to the top-level window. With a parent at (10, 20) that has a border and no caption, the
// client origin is (11, 21), and a child at (5, 5) starts at (16, 26).
RECT WindowRectOnScreen(const Window& window) {
    RECT rect = window.rect;
    if (IsChild(window)) {
        const POINT origin = ClientOrigin(*Find(window.parent));
        rect = {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x,
                rect.bottom + origin.y};
    }
    return rect;
}

POINT ClientOrigin(const Window& window) {
    const RECT rect = WindowRectOnScreen(window);
    const int border = BorderOf(window.style);
    return {rect.left + border, rect.top + border + CaptionOf(window.style)};
}

// The frame is taken off on both sides and the caption once: a bordered 100 by 50 window without a
// caption has a 98 by 48 client area. The clamp keeps a window smaller than its frame from getting
// a negative size.
RECT ClientRect(const Window& window) {
    const int border = BorderOf(window.style);
    const LONG width = window.rect.right - window.rect.left - 2 * border;
    const LONG height = window.rect.bottom - window.rect.top - 2 * border - CaptionOf(window.style);
    return {0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
}

// ClientRect starts at 0, 0, so its right and bottom serve as width and height here.
RECT ClientRectOnScreen(const Window& window) {
    const POINT origin = ClientOrigin(window);
    const RECT client = ClientRect(window);
    return {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
}

// One hidden ancestor hides the window, whatever its own WS_VISIBLE bit says. Owners are not
// looked at.
bool IsShown(const Window& window) {
    for (const Window* w = &window; w; w = IsChild(*w) ? Find(w->parent) : nullptr)
        if (!(w->style & WS_VISIBLE)) return false;
    return true;
}

Window* TopLevelOf(Window& window) {
    Window* w = &window;
    while (IsChild(*w)) w = Find(w->parent);
    return w;
}

// Copies the pointer and releases the lock, so that CallProcedure runs the procedure unlocked and
// the procedure can call the window functions itself.
WNDPROC ProcedureOf(HWND handle) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    return window ? window->procedure : nullptr;
}

// A window that is gone answers 0, which CreateWindowExW reads as a refusal when the message is
// WM_NCCREATE.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = ProcedureOf(window);
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// Raises a top-level window together with the windows it owns, and theirs in turn; children are
// left where they are. It takes no lock of its own although it reorders the shared list, so the
// caller has to hold it.
void BringToTop(HWND handle) {
    Window* window = Find(handle);
    if (!window || IsChild(*window)) return;
    PlaceInZOrder(*window, HWND_TOP);
    // Collected before raising, because the recursive calls reorder the list being read. If A owns
    // P1 above P2, the order of raising is A, P2, P1, which leaves P1, P2, A from the front.
    std::vector<HWND> owned;
    for (HWND candidate : Tree().topLevel)
        if (Find(candidate)->owner == handle) owned.push_back(candidate);
    // Raised bottom first, so that they keep their order above their owner.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) BringToTop(*it);
}

}  // namespace device::window

using namespace device::window;
using device::Region;

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID parameter) {
    // Has to come before FindClass, or the classes of the other services would not be found yet.
    RunClassRegistrars();
    if (!(style & WS_CHILD) && !MayMakeTopLevelWindows()) return nullptr;
    ThreadState& self = CurrentThread();
    HWND handle;
    {
        std::lock_guard guard(Tree().lock);
        auto windowClass = FindClass(className);
        if (!windowClass) {
            SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
            return nullptr;
        }
        Window* parentWindow = parent ? Find(parent) : nullptr;
        const bool child = style & WS_CHILD;
        // A parent handle that was given must exist, and a child must have one. A top-level window
        // may do without.
        if ((parent && !parentWindow) || (child && !parentWindow)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        auto window = std::make_unique<Window>();
        // The counter only grows here, so the handle of a destroyed window is not handed out again
        // to the next one.
        handle = reinterpret_cast<HWND>(Tree().nextHandle += 4);
        window->handle = handle;
        window->windowClass = windowClass;
        // Copied per window, so that replacing it through GWL_WNDPROC affects this window and not
        // the others of its class.
        window->procedure = windowClass->procedure;
        // Visibility is held back until the window has accepted creation. ShowWindow below sets
        // it; if the bit were already on, ShowWindow would return early without exposing or
        // activating the window.
        window->style = style & ~WS_VISIBLE;
        window->exStyle = exStyle;
        window->instance = instance;
        window->threadId = self.id;
        // The default in x replaces y too, and the default in width replaces height. A top-level
        // window then starts below the navigation bar and fills the rest of the screen, while a
        // child gets zeros.
        if (x == CW_USEDEFAULT) {
            x = 0;
            y = child ? 0 : device::kNavigationBarHeight;
        }
        if (width == CW_USEDEFAULT) {
            width = child ? 0 : device::kScreenWidth;
            height = child ? 0 : device::kScreenHeight - device::kNavigationBarHeight;
        }
        window->rect = {x, y, x + width, y + height};
        if (windowName && !IS_INTRESOURCE(windowName)) window->text = windowName;
        // Rounds the byte count up to whole LONG_PTR slots: 10 bytes with 8-byte slots give (10 +
        // 7) / 8 = 2 slots.
        window->extra.resize((windowClass->extraBytes + sizeof(LONG_PTR) - 1) / sizeof(LONG_PTR));
        // A child's `menu` is its identifier. The device has no window menus,
        // so it keeps a top-level window's `menu` as its identifier too: the
        // program labels popups (the year view's day number) that way.
        window->id = reinterpret_cast<UINT_PTR>(menu);
        if (child) {
            window->parent = parent;
            parentWindow->children.push_back(handle);  // new children go to the bottom
        } else {
            // The owner is a top-level window: when a control is passed as parent, the window that
            // contains it becomes the owner.
            window->owner = parentWindow ? TopLevelOf(*parentWindow)->handle : nullptr;
            Tree().topLevel.insert(
                Tree().topLevel.begin() + static_cast<std::ptrdiff_t>(TopPosition(*window)),
                handle);
        }
        windowClass->windows++;
        // The handle is already in a sibling list, and code that walks those lists expects Find to
        // succeed, so both steps must stay under one lock. The local pointer is empty after the
        // move.
        Tree().windows.emplace(handle, std::move(window));
    }
    ClaimInput(self);
    // Position and size are the ones worked out above, not CW_USEDEFAULT, while the style is the
    // caller's and still includes WS_VISIBLE.
    CREATESTRUCTW create{
        parameter,  instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    const LPARAM createParameter = reinterpret_cast<LPARAM>(&create);
    // Zero from WM_NCCREATE or -1 from WM_CREATE refuses the window. After a refused WM_NCCREATE,
    // WM_CREATE is not sent, but the window still goes through DestroyWindow and gets its destroy
    // messages.
    if (!CallProcedure(handle, WM_NCCREATE, 0, createParameter) ||
        CallProcedure(handle, WM_CREATE, 0, createParameter) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    // A handler may have destroyed the window during creation and still have returned success.
    if (!IsWindow(handle)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(handle, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    if (!(style & WS_CHILD)) ServeTopLevelWindows();
    return handle;
}

// Gathers what it needs and hides the window under the lock, then works unlocked: owned windows go
// first, then focus and activation, then the destroy messages, and last the successor is
// activated.
BOOL DestroyWindow(HWND handle) {
    std::vector<HWND> owned;
    HWND successor = nullptr;
    bool wasActive = false;
    bool focusInside = false;
    Region area;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        // A handler that calls DestroyWindow again on the same window ends here with TRUE, which
        // stops the recursion.
        if (!window || window->destroying) {
            if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return window ? TRUE : FALSE;
        }
        window->destroying = true;
        for (HWND candidate : Tree().topLevel)
            if (Find(candidate)->owner == handle) owned.push_back(candidate);
        wasActive = Tree().active == handle;
        // Chosen while the window and its owner links are still in the tree. Handlers may destroy
        // the successor in the meantime, hence the IsWindow check before it is activated.
        if (wasActive) successor = Successor(*window);
        focusInside = Tree().focus && IsInside(Tree().focus, handle);
        if (Tree().capture && IsInside(Tree().capture, handle)) Tree().capture = nullptr;
        // The area has to be taken before the visible bit is cleared, because IsShown is false
        // afterwards and nothing would be exposed.
        if (IsShown(*window)) area = CoveredArea(*window);
        window->style &= ~WS_VISIBLE;
        Expose(area);
    }
    FillExposedDesktop();
    for (HWND window : owned) DestroyWindow(window);
    if (focusInside) SetFocus(nullptr);
    if (wasActive) {
        // Cleared before the destroy messages go out, so that the active window is not one that is
        // half taken down.
        std::lock_guard guard(Tree().lock);
        Tree().active = nullptr;
    }
    SendDestroyMessages(handle);
    if (wasActive) {
        if (successor && IsWindow(successor))
            Activate(successor);
        else
            NotifyShell();
    }
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    // FindWindowW can return a handle that is not in this tree, so remote handles are asked about
    // first.
    if (IsRemoteWindow(handle)) return TRUE;
    std::lock_guard guard(Tree().lock);
    return Find(handle) != nullptr;
}

// The return value is the window's former WS_VISIBLE bit. It can be true for a child whose parent
// is hidden, where IsWindowVisible says false.
BOOL ShowWindow(HWND handle, int command) {
    bool wasVisible;
    bool activate = false;
    bool hidingFocus = false;
    bool hidingActive = false;
    HWND successor = nullptr;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = window->style & WS_VISIBLE;
        const bool show = command != SW_HIDE;
        // Nothing to change means no message, no repaint and no activation: SW_SHOW on a window
        // that is already visible does not activate it.
        if (show == wasVisible) return wasVisible;
        if (show) {
            window->style |= WS_VISIBLE;
            activate = !IsChild(*window) && (command == SW_SHOW || command == SW_SHOWNORMAL) &&
                       !(window->exStyle & WS_EX_NOACTIVATE);
            // A child shown inside a hidden parent gets its bit but exposes nothing yet.
            if (IsShown(*window)) Expose(CoveredArea(*window));
        } else {
            const Region area = IsShown(*window) ? CoveredArea(*window) : Region();
            window->style &= ~WS_VISIBLE;
            Expose(area);
            hidingFocus = Tree().focus && IsInside(Tree().focus, handle);
            hidingActive = Tree().active == handle;
            if (hidingActive) successor = Successor(*window);
        }
    }
    FillExposedDesktop();
    SendMessageW(handle, WM_SHOWWINDOW, command != SW_HIDE, 0);
    if (activate) Activate(handle);
    // Focus is cleared before the successor is activated. DefWindowProcW takes the focus on
    // WM_ACTIVATE, and clearing it afterwards would undo that.
    if (hidingFocus) SetFocus(nullptr);
    if (hidingActive) Activate(successor);
    return wasVisible;
}

BOOL IsWindowVisible(HWND handle) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    return window && IsShown(*window);
}

// Returns whether the window was disabled before the call, not whether the call worked.
BOOL EnableWindow(HWND handle, BOOL enable) {
    bool wasDisabled;
    bool focusInside = false;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) return FALSE;
        wasDisabled = window->style & WS_DISABLED;
        // True when the window is already in the wanted state: disabling a disabled window
        // compares true with !FALSE and returns without sending WM_ENABLE.
        if (wasDisabled == !enable) return wasDisabled;
        if (enable) {
            window->style &= ~WS_DISABLED;
        } else {
            window->style |= WS_DISABLED;
            // Covers the window itself and its descendants, so that no control inside a disabled
            // window keeps the focus.
            focusInside = Tree().focus && IsInside(Tree().focus, handle);
        }
    }
    if (focusInside) SetFocus(nullptr);
    SendMessageW(handle, WM_ENABLE, enable, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    return window && !(window->style & WS_DISABLED);
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    bool moved = false;
    bool sized = false;
    bool activate = false;
    RECT client{};
    POINT origin{};
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Taken before any change, so that the place the window leaves is exposed together with
        // the place it takes.
        const Region before = IsShown(*window) ? CoveredArea(*window) : Region();
        RECT& rect = window->rect;
        if (!(flags & SWP_NOMOVE) && (rect.left != x || rect.top != y)) {
            // The right side is worked out from the old rect before it is assigned. Moving (10,
            // 10, 110, 60) to (30, 40) gives a right edge of 30 + 110 - 10 = 130 and a bottom of
            // 90, so the size stays.
            rect = {x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};
            moved = true;
        }
        if (!(flags & SWP_NOSIZE) &&
            (rect.right - rect.left != width || rect.bottom - rect.top != height)) {
            rect.right = rect.left + std::max(width, 0);
            rect.bottom = rect.top + std::max(height, 0);
            sized = true;
        }
        if (!(flags & SWP_NOZORDER)) PlaceInZOrder(*window, insertAfter);
        if (flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW) window->style &= ~WS_VISIBLE;
        const Region after = IsShown(*window) ? CoveredArea(*window) : Region();
        if (!(flags & SWP_NOREDRAW)) Expose(before.united(after));
        // SWP_NOZORDER rules out activation just as SWP_NOACTIVATE does. A plain move or resize
        // that keeps the z-order thus leaves the active window alone.
        activate =
            !(flags & (SWP_NOACTIVATE | SWP_NOZORDER)) && !IsChild(*window) && IsShown(*window);
        // Copied under the lock, so the messages below report what this call set even if the
        // WM_MOVE handler changes the window again.
        client = ClientRect(*window);
        origin = {rect.left, rect.top};
    }
    FillExposedDesktop();
    if (moved) SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (sized) SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
    if (activate) Activate(handle);
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint) {
    // The null insertAfter below has no effect, because SWP_NOZORDER skips the z-order step.
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW);
    return SetWindowPos(handle, nullptr, x, y, width, height, flags);
}

BOOL BringWindowToTop(HWND handle) {
    // Neither SWP_NOACTIVATE nor SWP_NOZORDER is set, so a shown top-level window is activated as
    // well as raised.
    return SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowRect(HWND handle, LPRECT rect) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    if (!window || !rect) return FALSE;
    *rect = WindowRectOnScreen(*window);
    return TRUE;
}

BOOL GetClientRect(HWND handle, LPRECT rect) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    if (!window || !rect) return FALSE;
    *rect = ClientRect(*window);
    return TRUE;
}

// A null window stands for the screen, with origin (0, 0). From a window whose client origin is
// (11, 21) to the screen, 11 and 21 are added to the points, and the result holds 11 in its low
// word and 21 in its high word. A result of 0 can mean an unknown window or no offset.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    std::lock_guard guard(Tree().lock);
    POINT fromOrigin{0, 0};
    POINT toOrigin{0, 0};
    Window* fromWindow = from ? Find(from) : nullptr;
    Window* toWindow = to ? Find(to) : nullptr;
    if ((from && !fromWindow) || (to && !toWindow)) return 0;
    if (fromWindow) fromOrigin = ClientOrigin(*fromWindow);
    if (toWindow) toOrigin = ClientOrigin(*toWindow);
    const LONG dx = fromOrigin.x - toOrigin.x;
    const LONG dy = fromOrigin.y - toOrigin.y;
    for (UINT i = 0; i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    // Checked here because the result of MapWindowPoints cannot tell an unknown window from a zero
    // offset.
    if (!IsWindow(window) || !point) return FALSE;
    MapWindowPoints(window, nullptr, point, 1);
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    if (!IsWindow(window) || !point) return FALSE;
    MapWindowPoints(nullptr, window, point, 1);
    return TRUE;
}

HWND GetWindow(HWND handle, UINT relation) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Lists run from front to back, so the first child is the topmost one.
    if (relation == GW_CHILD) return window->children.empty() ? nullptr : window->children[0];
    if (relation == GW_OWNER) return window->owner;
    const auto& list = SiblingsOf(*window);
    if (list.empty()) return nullptr;
    auto at = std::find(list.begin(), list.end(), handle);
    switch (relation) {
        case GW_HWNDFIRST:
            return list.front();
        case GW_HWNDLAST:
            return list.back();
        case GW_HWNDNEXT:
            // Next is further back and previous further forward: in A, B, C the next of A is B,
            // and A has no previous.
            return (at + 1 < list.end()) ? *(at + 1) : nullptr;
        case GW_HWNDPREV:
            return at != list.begin() ? *(at - 1) : nullptr;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
    }
}

HWND GetParent(HWND handle) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    if (!window) return nullptr;
    // A top-level window reports its owner here, so a non-null result does not mean that the
    // window is a child.
    return IsChild(*window) ? window->parent : window->owner;
}

// A null class or title matches anything; a given title must match the whole text. The search runs
// front to back, so the frontmost match wins, and windows being destroyed are skipped.
HWND device::window::FindLocalWindow(LPCWSTR className, LPCWSTR windowName) {
    std::lock_guard guard(Tree().lock);
    auto windowClass = className ? FindClass(className) : nullptr;
    if (className && !windowClass) return nullptr;
    for (HWND handle : Tree().topLevel) {
        Window* window = Find(handle);
        if (className && window->windowClass != windowClass) continue;
        if (windowName && window->text != std::u16string_view(windowName)) continue;
        if (!window->destroying) return handle;
    }
    return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
    RunClassRegistrars();
    HWND local = FindLocalWindow(className, windowName);
    // The remote lookup is made when this process has no match of its own.
    return local ? local : FindRemoteWindow(className, windowName);
}

// A window of the calling thread is asked with WM_GETTEXT, so its procedure can supply the text.
// For another thread's window the stored text is copied, and that thread does not have to answer.
int GetWindowTextW(HWND handle, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    DWORD thread;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) {
            buffer[0] = 0;
            return 0;
        }
        thread = window->threadId;
        if (thread != GetCurrentThreadId())  // read directly, as for another thread's windows
            return static_cast<int>(device::CopyText(window->text, buffer, size));
    }
    return static_cast<int>(
        SendMessageW(handle, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
}

int GetClassNameW(HWND handle, LPWSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        buffer[0] = 0;
        return 0;
    }
    return static_cast<int>(device::CopyText(window->windowClass->name, buffer, size));
}

int GetWindowTextLengthW(HWND handle) {
    // Asks the procedure whichever thread owns the window, unlike GetWindowTextW.
    return static_cast<int>(SendMessageW(handle, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetWindowTextW(HWND handle, LPCWSTR text) {
    return static_cast<BOOL>(SendMessageW(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)));
}

// Returns the previous value. Since that can be 0 itself, a 0 alone does not show failure.
LONG_PTR SetWindowLongW(HWND handle, int index, LONG_PTR value) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    auto swap = [&](auto& field) {
        LONG_PTR previous = static_cast<LONG_PTR>(field);
        field = static_cast<std::remove_reference_t<decltype(field)>>(value);
        return previous;
    };
    switch (index) {
        case GWL_WNDPROC: {
            LONG_PTR previous = reinterpret_cast<LONG_PTR>(window->procedure);
            window->procedure = reinterpret_cast<WNDPROC>(value);
            return previous;
        }
        case GWL_STYLE:
            // This stores the word and does nothing more: changing WS_VISIBLE this way exposes no
            // area and sends no WM_SHOWWINDOW.
            return swap(window->style);
        case GWL_EXSTYLE:
            return swap(window->exStyle);
        case GWL_ID:
            return swap(window->id);
        case GWL_USERDATA:
            return swap(window->userData);
        default:
            break;
    }
    // What is left is a byte offset into the window's extra storage. Negative indexes without a
    // case above, GWL_HINSTANCE among them, are rejected by the range check.
    auto slot = ExtraSlot(*window, index);
    if (!slot) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR previous;
    std::memcpy(&previous, *slot, sizeof previous);
    std::memcpy(*slot, &value, sizeof value);
    return previous;
}

LONG_PTR GetWindowLongW(HWND handle, int index) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(window->procedure);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(window->instance);
        case GWL_STYLE:
            return window->style;
        case GWL_EXSTYLE:
            return window->exStyle;
        case GWL_ID:
            return static_cast<LONG_PTR>(window->id);
        case GWL_USERDATA:
            return window->userData;
        default:
            break;
    }
    auto slot = ExtraSlot(*window, index);
    if (!slot) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONG_PTR value;
    std::memcpy(&value, *slot, sizeof value);
    return value;
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam,
                        LPARAM lParam) {
    // Lets a replacement procedure pass messages on to the one that SetWindowLongW returned for
    // GWL_WNDPROC.
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

DWORD GetWindowThreadProcessId(HWND handle, LPDWORD processId) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    if (!window) return 0;
    // Windows in the tree belong to this process, so its own id is the answer. For an unknown
    // handle the output is left untouched.
    if (processId) *processId = static_cast<DWORD>(getpid());
    return window->threadId;
}

HWND GetDlgItem(HWND dialog, int id) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(dialog);
    if (!window) return nullptr;
    // Looks at direct children from the front, so among equal ids the topmost child wins. A
    // negative id is sign-extended by the cast, so -1 matches an identifier stored as -1 cast to
    // pointer width.
    for (HWND child : window->children)
        if (Find(child)->id == static_cast<UINT_PTR>(id)) return child;
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(control);
    // For a top-level window this is the menu argument it was created with, unless GWL_ID has
    // changed it since.
    return window ? static_cast<int>(window->id) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // Leaves the caller with an empty string instead of whatever the buffer held before.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, buffer, size));
}

// ---------------------------------------------------------------------------
// The default window procedure

namespace {

LRESULT SetText(HWND handle, LPCWSTR text) {
    bool topLevel;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) return FALSE;
        // Null and integer resource values are not strings to read from, so both store an empty
        // text.
        window->text = text && !IS_INTRESOURCE(text) ? text : u"";
        topLevel = !IsChild(*window);
    }
    // Called after the lock is released, as the shell observer is promised.
    if (topLevel) NotifyShell();
    return TRUE;
}

LRESULT EraseBackground(HWND handle, HDC dc) {
    HBRUSH brush;
    RECT client;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) return 0;
        brush = window->windowClass->background;
        client = ClientRect(*window);
    }
    // Returning 0 tells the sender that the background was not erased; a class without a brush
    // leaves that to its own painting.
    if (!brush) return 0;
    FillRect(dc, &client, brush);
    return 1;
}

}  // namespace

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // CreateWindowExW takes 0 as a refusal, so a procedure that passes this message on
            // depends on the answer being nonzero.
            return TRUE;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_ERASEBKGND:
            return EraseBackground(window, reinterpret_cast<HDC>(wParam));
        case WM_PAINT: {
            // The empty paint pair marks the update region as painted. Without it the window would
            // keep being asked to paint.
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_SETTEXT:
            return SetText(window, reinterpret_cast<LPCWSTR>(lParam));
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            // With no room even for the terminator, nothing is written.
            if (!buffer || wParam == 0) return 0;
            std::lock_guard guard(Tree().lock);
            Window* found = Find(window);
            if (!found) return 0;
            return static_cast<LRESULT>(device::CopyText(found->text, buffer, wParam));
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard guard(Tree().lock);
            Window* found = Find(window);
            return found ? static_cast<LRESULT>(found->text.size()) : 0;
        }
        case WM_ACTIVATE:
            // The low word holds the activation state, so the window takes the focus when it
            // becomes active and not when it loses activation.
            if (LOWORD(wParam) != WA_INACTIVE) SetFocus(window);
            return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            // Reached when a parent does not choose colours for its control: the text and
            // background colours go into the control's DC, and the returned stock brush matches
            // them.
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        }
        default:
            // For WM_CREATE this 0 means go on, since creation fails only on -1.
            return 0;
    }
}
