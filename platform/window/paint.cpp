// Painting: visible regions, update regions, WM_PAINT and the device
// contexts of windows, and the frames (border, caption) the device draws.
#include <mutex>
#include <utility>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_device.h"
#include "platform/window/internal.h"

namespace device::window {
namespace {

// Tracks which parts of the windows need drawing and hands out device contexts clipped to what is
// visible. Expose adds a screen area to the update regions, frame flags and bare desktop it
// touches, then wakes the owning threads. Such a thread finds its window with FindPaintWindow, and
// BeginPaint turns the update region into a clip and empties it. PaintFrame and FillExposedDesktop
// draw what belongs to no client area. Window state is guarded by the tree lock, which is released
// before messages are sent; locks are taken in the order screen, tree, kernel.
constexpr COLORREF kCaptionColour = RGB(0, 0, 128);
constexpr COLORREF kDesktopColour = RGB(255, 255, 255);

const RECT kScreenRect{0, 0, kScreenWidth, kScreenHeight};

Region Shifted(Region region, int dx, int dy) {
    region.offset(dx, dy);
    return region;
}

// Removes from `region` what the shown windows of `list` above `below` cover.
Region MinusWindowsAbove(Region region, const std::vector<HWND>& list, HWND below) {
    // The list runs from front to back, so the walk stops at the window itself. Handles in it must
    // still be in the tree, as the result of Find is used directly.
    for (HWND handle : list) {
        if (handle == below) break;
        const Window* window = Find(handle);
        if (IsShown(*window)) region = region.subtracted(CoveredArea(*window));
    }
    return region;
}

void WakeThreads(const std::vector<DWORD>& threads) {
    std::lock_guard guard(Kernel().lock);
    // An id whose thread has ended is skipped, and a repeated id only wakes the thread again.
    for (DWORD id : threads)
        if (ThreadState* thread = FindThread(id)) Wake(*thread);
}

}  // namespace

void FillExposedDesktop() {
    {
        std::lock_guard guard(Tree().lock);
        // A quick way out that spares the screen lock. The tree lock is released again first,
        // because the screen lock must be taken before it; callers must not hold the tree lock
        // either.
        if (Tree().exposedDesktop.empty()) return;
    }
    Surface& screen = Screen();
    {
        std::lock_guard screenGuard(screen.lock());
        std::lock_guard treeGuard(Tree().lock);
        // Windows shown since the area was exposed keep their pixels.
        Region area = std::exchange(Tree().exposedDesktop, Region());
        for (HWND handle : Tree().topLevel)
            if (const Window* window = Find(handle); IsShown(*window))
                area = area.subtracted(CoveredArea(*window));
        // The pending area has already been emptied by the exchange, so nothing is left over when
        // windows now cover all of it.
        if (area.empty()) return;
        const Pixel colour = PixelFromColor(kDesktopColour);
        for (const RECT& rect : area.rects())
            for (LONG y = rect.top; y < rect.bottom; ++y)
                for (LONG x = rect.left; x < rect.right; ++x) screen.set(x, y, colour);
    }
    screen.touch();
}

// The shape is kept relative to the window's corner: for a window at (100, 50), a shape from (0,
// 0) to (20, 20) covers (100, 50) to (120, 70) on the screen. It cannot reach beyond the window's
// rectangle.
Region CoveredArea(const Window& window) {
    const RECT rect = WindowRectOnScreen(window);
    Region area(rect);
    if (window.shape) area = area.intersected(Shifted(*window.shape, rect.left, rect.top));
    return area;
}

// The result is in screen coordinates, and the caller holds the tree lock. A hidden window gives
// an empty region.
Region VisibleRegion(const Window& window, bool clientOnly) {
    if (!IsShown(window)) return {};
    Region region = clientOnly ? Region(ClientRectOnScreen(window)) : CoveredArea(window);
    if (clientOnly) region = region.intersected(CoveredArea(window));
    const Window* level = &window;
    // Climbs to the top-level window. At each step the region is cut to the parent's client area
    // and shape, and loses what siblings in front cover.
    while (IsChild(*level)) {
        const Window* parent = Find(level->parent);
        region = region.intersected(Region(ClientRectOnScreen(*parent)))
                     .intersected(CoveredArea(*parent));
        region = MinusWindowsAbove(std::move(region), parent->children, level->handle);
        level = parent;
    }
    // Here level is the top-level ancestor, or the window itself, so its place among the top-level
    // windows decides what hides it.
    region = MinusWindowsAbove(std::move(region), Tree().topLevel, level->handle);
    // Children draw their own areas, so the parent's client region leaves them out.
    if (clientOnly)
        for (HWND child : window.children)
            if (IsShown(*Find(child))) region = region.subtracted(CoveredArea(*Find(child)));
    return region.intersected(Region(kScreenRect));
}

// Takes an area in screen coordinates, with the tree lock held by the caller.
void Expose(const Region& area) {
    if (area.empty()) return;
    std::vector<DWORD> threads;
    Region bare = area.intersected(Region(kScreenRect));
    for (auto& [handle, window] : Tree().windows) {
        if (!IsShown(*window)) continue;
        // Only top-level windows are subtracted, since a child shows only inside its parents.
        if (!IsChild(*window)) bare = bare.subtracted(CoveredArea(*window));
        const Region whole = VisibleRegion(*window, false).intersected(area);
        if (whole.empty()) continue;
        const Region client = VisibleRegion(*window, true).intersected(area);
        if (!client.empty()) {
            const POINT origin = ClientOrigin(*window);
            // Update regions are kept in client coordinates. With the client origin at (10, 30),
            // an exposed area from (10, 30) to (60, 50) is stored as (0, 0) to (50, 20).
            window->update = window->update.united(Shifted(client, -origin.x, -origin.y));
            window->erase = true;
        }
        // Whatever is visible outside the client rectangle belongs to the frame.
        if (!whole.subtracted(Region(ClientRectOnScreen(*window))).empty())
            window->frameDirty = true;
        threads.push_back(window->threadId);
    }
    // Only recorded here, because filling needs the screen lock, which comes before the tree lock.
    // Callers run FillExposedDesktop once they have released the tree lock.
    Tree().exposedDesktop = Tree().exposedDesktop.united(bare);
    WakeThreads(threads);
}

HWND FindPaintWindow(DWORD threadId, HWND filter) {
    std::lock_guard guard(Tree().lock);
    // Returns the first match in map order, not the frontmost window. The same window can come
    // back until BeginPaint or ValidateRect empties its update region.
    for (auto& [handle, window] : Tree().windows)
        if (window->threadId == threadId && !window->update.empty() && IsShown(*window) &&
            IsFilterMatch(filter, handle))
            return handle;
    return nullptr;
}

bool AnyPaintPending() {
    std::lock_guard guard(Tree().lock);
    // Unlike FindPaintWindow, this covers the windows of all threads and counts frames still to be
    // drawn.
    for (auto& [handle, window] : Tree().windows)
        if ((!window->update.empty() || window->frameDirty) && IsShown(*window)) return true;
    return false;
}

void PaintPendingFrames(DWORD threadId) {
    std::vector<HWND> dirty;
    {
        std::lock_guard guard(Tree().lock);
        for (auto& [handle, window] : Tree().windows)
            if (window->threadId == threadId && window->frameDirty) dirty.push_back(handle);
    }
    // PaintFrame takes the tree lock and looks each handle up again, so a window destroyed in
    // between is skipped.
    for (HWND handle : dirty) PaintFrame(handle);
}

void PaintFrame(HWND handle) {
    Region area;
    RECT rect;
    DWORD style;
    std::u16string title;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window || !window->frameDirty) return;
        // Cleared before drawing, so that an Expose during the drawing marks the frame again. What
        // drawing needs is copied here and used after the lock is released.
        window->frameDirty = false;
        area = VisibleRegion(*window, false).subtracted(Region(ClientRectOnScreen(*window)));
        rect = WindowRectOnScreen(*window);
        style = window->style;
        title = window->text;
    }
    if (area.empty()) return;
    // The origin is the window's corner, so the frame is drawn in coordinates that start at (0,
    // 0), and the clip keeps the client area untouched.
    HDC dc = CreateSurfaceDC(Screen(), POINT{rect.left, rect.top}, area);
    const RECT frame{0, 0, rect.right - rect.left, rect.bottom - rect.top};
    // Fills the whole frame black; the caption drawn over it leaves a border one pixel wide. For a
    // window 200 wide, the caption runs from 1 to 199.
    FillRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared. A
    // window with just a border gets no caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        RECT caption{1, 1, frame.right - 1, 1 + kCaptionHeight};
        HBRUSH brush = CreateSolidBrush(kCaptionColour);
        FillRect(dc, &caption, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        caption.left += 4;
        DrawTextW(dc, title.c_str(), -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    DestroySurfaceDC(dc);
}

}  // namespace device::window

using namespace device::window;

BOOL InvalidateRect(HWND handle, const RECT* rect, BOOL erase) {
    // No window means the whole screen: every shown window is exposed and the bare desktop is
    // filled again.
    if (!handle) {
        {
            std::lock_guard guard(Tree().lock);
            Expose(device::Region(kScreenRect));
        }
        FillExposedDesktop();
        return TRUE;
    }
    DWORD thread;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        if (!IsShown(*window)) return TRUE;
        const device::Region client(ClientRect(*window));
        // Cut to the client area, so an update region never gains parts outside it; a rectangle
        // wholly outside changes nothing.
        const device::Region area = rect ? client.intersected(device::Region(*rect)) : client;
        if (area.empty()) return TRUE;
        const bool pending = !window->update.empty();
        if (!window->update.holds(area)) window->update = window->update.united(area);
        // Once asked for, erasing stays asked for: a call with TRUE and then one with FALSE still
        // erases.
        window->erase = window->erase || erase;
        // A thread looks for paints before it waits, so only the first
        // invalidation of a window needs to wake it.
        if (pending) return TRUE;
        thread = window->threadId;
    }
    WakeThreads({thread});
    return TRUE;
}

BOOL ValidateRect(HWND handle, const RECT* rect) {
    std::lock_guard guard(Tree().lock);
    Window* window = Find(handle);
    if (!window) return FALSE;
    window->update = rect ? window->update.subtracted(device::Region(*rect)) : device::Region();
    // With nothing left to paint, a pending erase is dropped as well.
    if (window->update.empty()) window->erase = false;
    return TRUE;
}

BOOL UpdateWindow(HWND handle) {
    PaintFrame(handle);
    bool pending;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) return FALSE;
        pending = !window->update.empty() && IsShown(*window);
    }
    // Sent directly instead of waiting for the message loop, and without the tree lock, which
    // BeginPaint in the window's procedure will take.
    if (pending) SendMessageW(handle, WM_PAINT, 0, 0);
    return TRUE;
}

HDC BeginPaint(HWND handle, LPPAINTSTRUCT paint) {
    if (!paint) return nullptr;
    *paint = PAINTSTRUCT{};
    device::Region clip;
    POINT origin;
    bool erase;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) return nullptr;
        origin = ClientOrigin(*window);
        clip =
            VisibleRegion(*window, true).intersected(Shifted(window->update, origin.x, origin.y));
        // This is the bounding box of the whole update region in client coordinates; it can be
        // larger than the clip, which leaves out hidden parts.
        paint->rcPaint = window->update.bounds();
        erase = window->erase;
        // Emptied before the program draws, so that an invalidation made while painting leads to
        // another paint.
        window->update = device::Region();
        window->erase = false;
    }
    paint->hdc = device::CreateSurfaceDC(device::Screen(), origin, clip);
    // Sent after the lock is released, with the new context. fErase ends up true only when an
    // erase was due and the procedure returned 0, leaving the background to the caller.
    paint->fErase =
        erase && !SendMessageW(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0);
    return paint->hdc;
}

BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    // Destroys the context BeginPaint made; the update region was already emptied there.
    if (paint && paint->hdc) device::DestroySurfaceDC(paint->hdc);
    return TRUE;
}

HDC GetDC(HWND handle) {
    if (!handle)
        return device::CreateSurfaceDC(device::Screen(), POINT{0, 0}, device::Region(kScreenRect));
    device::Region visible;
    POINT origin;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) return nullptr;
        // The clip is the visible client area alone; the update region is neither used nor
        // changed.
        visible = VisibleRegion(*window, true);
        origin = ClientOrigin(*window);
    }
    return device::CreateSurfaceDC(device::Screen(), origin, visible);
}

int ReleaseDC(HWND, HDC dc) {
    if (!dc) return 0;
    device::DestroySurfaceDC(dc);
    return 1;
}

int SetWindowRgn(HWND handle, HRGN region, BOOL redraw) {
    const device::Region* shape = region ? device::RegionOf(region) : nullptr;
    // A handle that is not a region is refused before anything changes, while a null one removes
    // the shape.
    if (region && !shape) return 0;
    HRGN previous;
    {
        std::lock_guard guard(Tree().lock);
        Window* window = Find(handle);
        if (!window) return 0;
        const device::Region before = IsShown(*window) ? CoveredArea(*window) : device::Region();
        previous = window->shapeHandle;
        // The window keeps this handle and deletes it when another replaces it, so the caller must
        // not delete it. The shape is a copy of the region's contents.
        window->shapeHandle = region;
        window->shape = shape ? std::optional(*shape) : std::nullopt;
        const device::Region after = IsShown(*window) ? CoveredArea(*window) : device::Region();
        // Both areas are exposed: the old one shows what lay behind the window, the new one what
        // the window has gained.
        if (redraw) Expose(before.united(after));
    }
    FillExposedDesktop();
    // Setting the same handle again must not delete it, as the window still holds it.
    if (previous && previous != region) DeleteObject(previous);
    return 1;
}
