// The registry of live GDI objects, the stock objects, selection and
// deletion.
#include "platform/gdi/objects.h"

#include <vector>

namespace device {
namespace {

constexpr int kStockCount = SYSTEM_FONT + 1;

// A handle names a slot of the table and the slot's generation, which
// changes when the slot's object is deleted: a stale handle never finds the
// object that reuses its slot. Slot numbers start at 1, so no handle is null.
constexpr int kSlotShift = 2;
// Bits 0 and 1 stay zero, bits 2 to 31 hold the slot number and the generation starts at bit 32,
// which needs a 64-bit uintptr_t.
constexpr int kGenerationShift = 32;

// Owns the live objects through their slots. Its methods do not take the lock themselves: callers
// hold it across a whole operation, so that a lookup and the change based on it cannot be
// separated by another thread.
struct Registry {
    Registry();

    struct Entry {
        std::shared_ptr<GdiObject> object;
        std::uintptr_t generation = 1;
    };

    std::mutex lock;  // guards everything below and GdiObject::selections
    std::vector<Entry> entries;
    std::vector<std::size_t> freeSlots;
    // Deleted pens and brushes that nothing else holds, for the next
    // CreatePen and CreateSolidBrush: drawing code makes and deletes them
    // for every shape.
    std::vector<std::shared_ptr<PenObject>> spentPens;
    std::vector<std::shared_ptr<BrushObject>> spentBrushes;
    std::array<HGDIOBJ, kStockCount> stock{};
    // Kept apart from `stock` because GetStockObject has no index for it; new memory contexts
    // start with it.
    HGDIOBJ stockBitmap = nullptr;

    HGDIOBJ add(std::shared_ptr<GdiObject> object) {
        std::size_t slot = entries.size();
        if (freeSlots.empty()) {
            entries.emplace_back();
        } else {
            // The slot freed last is used first; remove() has already raised its generation.
            slot = freeSlots.back();
            freeSlots.pop_back();
        }
        entries[slot].object = std::move(object);
        // The first object (index 0, generation 1) gets 0x100000004: 1 << 32 for the generation, 1
        // << 2 for slot number 1.
        const std::uintptr_t key =
            (entries[slot].generation << kGenerationShift) | ((slot + 1) << kSlotShift);
        return reinterpret_cast<HGDIOBJ>(key);
    }
    // The pointer leads into `entries`, so it is good only until the next add(), which may move
    // the vector.
    Entry* entryOf(HGDIOBJ handle) {
        const auto key = reinterpret_cast<std::uintptr_t>(handle);
        // For a null handle the subtraction wraps to the largest size_t, which the range check
        // below rejects.
        const std::size_t slot = ((key & 0xFFFFFFFFu) >> kSlotShift) - 1;
        if (slot >= entries.size() || (key & ((1u << kSlotShift) - 1)) != 0) return nullptr;
        Entry& entry = entries[slot];
        if (!entry.object || entry.generation != key >> kGenerationShift) return nullptr;
        return &entry;
    }
    // Shares ownership, so the object survives a deletion after the lock is released; peek() only
    // borrows and its result must not be used beyond the lock.
    std::shared_ptr<GdiObject> find(HGDIOBJ handle) {
        Entry* entry = entryOf(handle);
        return entry ? entry->object : nullptr;
    }
    GdiObject* peek(HGDIOBJ handle) {
        Entry* entry = entryOf(handle);
        return entry ? entry->object.get() : nullptr;
    }
    // Returns the object for release once the caller has let go of the lock.
    std::shared_ptr<GdiObject> remove(HGDIOBJ handle) {
        Entry* entry = entryOf(handle);
        if (!entry) return nullptr;
        // Raising the generation retires the old handle: after 0x100000004 is removed, the same
        // slot hands out 0x200000004.
        ++entry->generation;
        freeSlots.push_back(static_cast<std::size_t>(entry - entries.data()));
        return std::move(entry->object);
    }
    // Keeps a deleted pen or brush for reuse when no one else holds it;
    // what it does not keep is released by the caller after the lock.
    void recycle(std::shared_ptr<GdiObject>& object) {
        // The object has already left the table, so a count of 1 means only the caller has it. One
        // that is still held elsewhere must not be recycled, or the next creation would change it
        // under its holder.
        if (object.use_count() != 1) return;
        if (object->kind == ObjectKind::Pen && spentPens.size() < kSpentLimit)
            spentPens.push_back(std::static_pointer_cast<PenObject>(std::move(object)));
        else if (object->kind == ObjectKind::Brush && spentBrushes.size() < kSpentLimit)
            spentBrushes.push_back(std::static_pointer_cast<BrushObject>(std::move(object)));
    }
    template <class T>
    std::shared_ptr<T> reuse(std::vector<std::shared_ptr<T>>& spent) {
        // A recycled object comes back with its old values, so CreatePen and CreateSolidBrush must
        // assign the style, width and colour fields again. Its selection count is 0, since
        // DeleteObject refuses selected objects.
        if (spent.empty()) return std::make_shared<T>();
        std::shared_ptr<T> object = std::move(spent.back());
        spent.pop_back();
        return object;
    }

    // Per kind: with 16 pens kept, a 17th stays in the caller's pointer and is freed there.
    static constexpr std::size_t kSpentLimit = 16;
};

template <class T>
std::shared_ptr<T> MakeStock() {
    auto object = std::make_shared<T>();
    // The mark makes DeleteObject leave the object alone and lets the stock bitmap be selected
    // into several contexts at once.
    object->stock = true;
    return object;
}

std::shared_ptr<BrushObject> StockBrush(bool hollow, Pixel colour) {
    auto brush = MakeStock<BrushObject>();
    brush->hollow = hollow;
    brush->colour = colour;
    return brush;
}

std::shared_ptr<PenObject> StockPen(bool visible, Pixel colour) {
    auto pen = MakeStock<PenObject>();
    pen->visible = visible;
    pen->colour = colour;
    return pen;
}

// Runs while TheRegistry's static is being initialised, so it calls add() directly; RegisterObject
// would enter TheRegistry again. No lock is needed, as no other thread can have the registry yet.
Registry::Registry() {
    stock[WHITE_BRUSH] = add(StockBrush(false, 0xFFFFFF));
    stock[BLACK_BRUSH] = add(StockBrush(false, 0));
    stock[NULL_BRUSH] = add(StockBrush(true, 0));
    stock[WHITE_PEN] = add(StockPen(true, 0xFFFFFF));
    stock[BLACK_PEN] = add(StockPen(true, 0));
    stock[NULL_PEN] = add(StockPen(false, 0));
    auto font = MakeStock<FontObject>();  // the default face at the default height
    stock[SYSTEM_FONT] = add(font);
    auto bitmap = std::make_shared<BitmapObject>(std::make_shared<Surface>(1, 1));
    bitmap->stock = true;
    stockBitmap = add(bitmap);
}

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Empty for kinds that cannot be selected, such as a device context; SelectObject then returns
// null.
std::optional<Slot> SlotOf(const GdiObject& object) {
    switch (object.kind) {
        case ObjectKind::Pen:
            return Slot::Pen;
        case ObjectKind::Brush:
            return Slot::Brush;
        case ObjectKind::Font:
            return Slot::Font;
        case ObjectKind::Bitmap:
            return Slot::Bitmap;
        default:
            return std::nullopt;
    }
}

std::shared_ptr<DeviceContext> FindDC(Registry& registry, HGDIOBJ handle) {
    std::shared_ptr<GdiObject> object = registry.find(handle);
    if (!object || object->kind != ObjectKind::DeviceContext) return nullptr;
    return std::static_pointer_cast<DeviceContext>(std::move(object));
}

// The context behind a handle while the registry lock is held.
DeviceContext* PeekDC(Registry& registry, HGDIOBJ handle) {
    GdiObject* object = registry.peek(handle);
    if (!object || object->kind != ObjectKind::DeviceContext) return nullptr;
    return static_cast<DeviceContext*>(object);
}

// Puts the object into the context's slot; the registry lock is held.
HGDIOBJ Place(DeviceContext& dc, Slot slot, HGDIOBJ handle, std::shared_ptr<GdiObject> object) {
    const auto index = static_cast<int>(slot);
    HGDIOBJ previous = dc.selectedHandles[index];
    // Lowering the old count before raising the new one keeps a reselection of the same object
    // balanced (1, 0, 1). The slot is empty only when a new context is being filled.
    if (dc.selected[index]) --dc.selected[index]->selections;
    ++object->selections;
    dc.selectedHandles[index] = handle;
    dc.selected[index] = std::move(object);
    if (slot == Slot::Bitmap) {
        // The context draws through a raw pointer, kept valid by the bitmap reference in
        // `selected`. Bitmaps differ in size, so the visible area is reset and the clip
        // recomputed: for a 240 x 320 bitmap it becomes (0, 0, 240, 320).
        Surface& pixels = *static_cast<BitmapObject&>(*dc.selected[index]).pixels;
        dc.surface = &pixels;
        dc.visible = Region(RECT{0, 0, pixels.width(), pixels.height()});
        dc.updateClip();
    }
    return previous;
}

void PlaceStock(Registry& registry, DeviceContext& dc, Slot slot, HGDIOBJ handle) {
    Place(dc, slot, handle, registry.find(handle));
}

}  // namespace

// The cast holds because SlotOf matches kinds to slots, and CreateDeviceContext fills this one
// before the handle exists. The reference is backed by the selection, so it lasts only while this
// pen stays selected or is otherwise held.
const PenObject& DeviceContext::pen() const {
    return static_cast<const PenObject&>(*selected[static_cast<int>(Slot::Pen)]);
}
const BrushObject& DeviceContext::brush() const {
    return static_cast<const BrushObject&>(*selected[static_cast<int>(Slot::Brush)]);
}
const FontObject& DeviceContext::font() const {
    return static_cast<const FontObject&>(*selected[static_cast<int>(Slot::Font)]);
}

// Needs `surface` to be set. The clip region is stored in logical coordinates and a copy is
// shifted by the origin: with origin (10, 20), a region (0, 0, 5, 5) clips to (10, 20, 15, 25).
// Keeping the original unshifted allows this to be run again after every change.
void DeviceContext::updateClip() {
    clip = visible.intersected(Region(RECT{0, 0, surface->width(), surface->height()}));
    if (hasClip) {
        Region logical = clipRegion;
        logical.offset(origin.x, origin.y);
        clip = clip.intersected(logical);
    }
}

// Takes the registry's non-recursive lock, so it must not be called with that lock held; the same
// goes for LookupObject.
HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return registry.add(std::move(object));
}

std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    return registry.find(handle);
}

HBITMAP RegisterBitmap(std::shared_ptr<Surface> surface) {
    return static_cast<HBITMAP>(RegisterObject(std::make_shared<BitmapObject>(std::move(surface))));
}

// For a memory context, selecting the stock bitmap replaces the surface and visible area given
// here; any other context borrows `surface` and leaves its bitmap slot empty. The context is
// registered last, once it is complete.
HDC CreateDeviceContext(Surface* surface, bool memory, POINT origin, Region visible) {
    auto dc = std::make_shared<DeviceContext>();
    dc->surface = surface;
    dc->memory = memory;
    dc->origin = origin;
    dc->visible = std::move(visible);
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    PlaceStock(registry, *dc, Slot::Pen, registry.stock[BLACK_PEN]);
    PlaceStock(registry, *dc, Slot::Brush, registry.stock[WHITE_BRUSH]);
    PlaceStock(registry, *dc, Slot::Font, registry.stock[SYSTEM_FONT]);
    if (memory)
        PlaceStock(registry, *dc, Slot::Bitmap, registry.stockBitmap);
    else
        dc->updateClip();
    return static_cast<HDC>(registry.add(std::move(dc)));
}

bool DestroyDeviceContext(HDC handle, bool memory) {
    Registry& registry = TheRegistry();
    std::shared_ptr<DeviceContext> dc;  // released after the lock
    std::lock_guard guard(registry.lock);
    dc = FindDC(registry, handle);
    // A handle of the other sort of context is refused and left alive.
    if (!dc || dc->memory != memory) return false;
    // Without this the selected objects would count as in use for good and DeleteObject would keep
    // refusing them.
    for (auto& object : dc->selected)
        if (object) --object->selections;
    registry.remove(handle);
    return true;
}

}  // namespace device

using namespace device;

HGDIOBJ GetStockObject(int object) {
    if (object < 0 || object >= kStockCount) return nullptr;
    // Read without the lock: the array is filled in the constructor and not changed afterwards.
    return TheRegistry().stock[object];  // null for the indices without a stock object
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    DeviceContext* dc = PeekDC(registry, handle);
    Registry::Entry* entry = registry.entryOf(objectHandle);
    if (!dc || !entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const GdiObject& object = *entry->object;
    const std::optional<Slot> slot = SlotOf(object);
    if (!slot) return nullptr;
    if (*slot == Slot::Bitmap) {
        // Reselecting the bitmap this context already holds is allowed, although its selection
        // count is then 1.
        const bool here = dc->selected[static_cast<int>(Slot::Bitmap)] == entry->object;
        // A bitmap lives in one memory context at a time (the stock one in any).
        if (!dc->memory || (object.selections > 0 && !object.stock && !here)) return nullptr;
    }
    return Place(*dc, *slot, objectHandle, entry->object);
}

BOOL DeleteObject(HGDIOBJ handle) {
    Registry& registry = TheRegistry();
    std::shared_ptr<GdiObject> removed;  // released after the lock
    std::lock_guard guard(registry.lock);
    const GdiObject* object = registry.peek(handle);
    if (!object || object->kind == ObjectKind::DeviceContext) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (object->stock) return TRUE;  // stock objects outlive every call
    // A selected object stays alive with its handle still valid; the caller can select another and
    // try again.
    if (object->selections > 0) return FALSE;
    // Must come before recycle(): it moves the table's reference out, without which the use count
    // would be at least 2 and nothing would be kept.
    removed = registry.remove(handle);
    registry.recycle(removed);
    return TRUE;
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
    auto bitmap = LookupObjectAs<BitmapObject>(handle);
    if (!bitmap) return 0;
    constexpr int kSize = sizeof(BITMAP);
    // A null buffer asks for the size, whatever `size` says.
    if (!buffer) return kSize;
    if (size < kSize) return 0;
    // Rows take 4 bytes per pixel, so a width of 240 gives 960; the pixel pointer is reported as
    // null.
    const Surface& pixels = *bitmap->pixels;
    *static_cast<BITMAP*>(buffer) = {0,  pixels.width(), pixels.height(), pixels.width() * 4, 1,
                                     32, nullptr};
    return kSize;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style != PS_SOLID && style != PS_NULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::shared_ptr<PenObject> pen = registry.reuse(registry.spentPens);
    // A PS_NULL pen is a real object that is merely invisible: Polyline succeeds with it without
    // drawing.
    pen->visible = style == PS_SOLID;
    pen->width = width > 1 ? width : 1;  // 0 is the one-pixel pen
    pen->colour = PixelFromColor(colour);
    return static_cast<HPEN>(registry.add(std::move(pen)));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    std::shared_ptr<BrushObject> brush = registry.reuse(registry.spentBrushes);
    // Set again for the sake of a recycled brush, as are the pen's fields above.
    brush->hollow = false;
    brush->colour = PixelFromColor(colour);
    return static_cast<HBRUSH>(registry.add(std::move(brush)));
}
