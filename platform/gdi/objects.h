// The GDI objects behind the handles, and the registry of live ones. The
// registry is the service's one state record: a map from handle to object
// under one lock, which every call that turns a handle into an object and
// every change of what is selected where takes. A device context's own
// state (its selections, colours and clip) belongs to one thread at a time
// and is not locked.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

namespace device {

enum class ObjectKind { Pen, Brush, Font, Bitmap, Region, DeviceContext };

struct GdiObject {
    explicit GdiObject(ObjectKind what) : kind(what) {}
    virtual ~GdiObject() = default;
    const ObjectKind kind;
    bool stock = false;
    int selections = 0;  // device contexts it is selected into (registry lock)
};

struct PenObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::Pen;
    PenObject() : GdiObject(kKind) {}
    bool visible = true;  // false for PS_NULL
    int width = 1;
    Pixel colour = 0;
};

struct BrushObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::Brush;
    BrushObject() : GdiObject(kKind) {}
    bool hollow = false;
    Pixel colour = 0;
};

struct BitmapObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::Bitmap;
    explicit BitmapObject(std::shared_ptr<Surface> surface)
        : GdiObject(kKind), pixels(std::move(surface)) {}
    std::shared_ptr<Surface> pixels;
};

struct FontObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::Font;
    FontObject() : GdiObject(kKind) {}
    LOGFONTW description{};
    // Opened on first use, so that creating a font costs nothing until text
    // is drawn or measured with it.
    const FontFace& face() const;

private:
    mutable std::once_flag opened_;
    mutable std::shared_ptr<const FontFace> face_;
};

struct RegionObject : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::Region;
    RegionObject() : GdiObject(kKind) {}
    Region region;
};

// One kind of object a device context selects.
enum class Slot { Pen, Brush, Font, Bitmap, Count };

struct DeviceContext : GdiObject {
    static constexpr ObjectKind kKind = ObjectKind::DeviceContext;
    DeviceContext() : GdiObject(kKind) {}
    Surface* surface = nullptr;
    bool memory = false;  // a memory context: draws on its selected bitmap
    POINT origin{0, 0};   // surface pixel of logical (0, 0)
    Region visible;       // surface coordinates
    bool hasClip = false;
    Region clipRegion;  // logical coordinates, from SelectClipRgn
    Region clip;        // where drawing lands: visible, clip region and surface

    std::array<HGDIOBJ, static_cast<int>(Slot::Count)> selectedHandles{};
    std::array<std::shared_ptr<GdiObject>, static_cast<int>(Slot::Count)> selected{};

    Pixel textColour = 0;
    Pixel backgroundColour = 0xFFFFFF;
    int backgroundMode = OPAQUE;

    const PenObject& pen() const;
    const BrushObject& brush() const;
    const FontObject& font() const;
    void updateClip();
};

// Registers the object and returns its new handle.
HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object);
// The live object behind a handle, or null.
std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle);
// The live object of kind T behind a handle, or null.
template <class T>
std::shared_ptr<T> LookupObjectAs(HGDIOBJ handle) {
    std::shared_ptr<GdiObject> object = LookupObject(handle);
    if (!object || object->kind != T::kKind) return nullptr;
    return std::static_pointer_cast<T>(std::move(object));
}
inline std::shared_ptr<DeviceContext> LookupDC(HDC dc) { return LookupObjectAs<DeviceContext>(dc); }

// A new device context drawing on `surface`, with the default objects
// selected (a memory context also gets the 1 x 1 stock bitmap).
HDC CreateDeviceContext(Surface* surface, bool memory, POINT origin, Region visible);
// Unregisters a context and releases what it has selected.
bool DestroyDeviceContext(HDC dc, bool memory);

HBITMAP RegisterBitmap(std::shared_ptr<Surface> surface);

}  // namespace device
