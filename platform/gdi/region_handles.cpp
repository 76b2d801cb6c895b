// Region handles: the program's region calls over device::Region.
#include <algorithm>

#include "platform/gdi/gdi_device.h"
#include "platform/gdi/objects.h"

namespace device {
namespace {

std::shared_ptr<RegionObject> Lookup(HRGN region) { return LookupObjectAs<RegionObject>(region); }

// The result code of the region calls. Counting rectangles is enough because regions are kept
// merged: a plain rectangle is never stored in pieces.
int Complexity(const Region& region) {
    if (region.empty()) return NULLREGION;
    return region.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Lets callers name the corners in any order: (10, 10, 0, 0) becomes (0, 0, 10, 10). Equal edges
// stay equal and later make an empty region.
RECT Normalized(int left, int top, int right, int bottom) {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

}  // namespace

// Null for a handle that is not a live region. The pointer is borrowed, so it must not be used
// after the region is unregistered.
const Region* RegionOf(HRGN region) {
    auto object = Lookup(region);
    return object ? &object->region : nullptr;  // the registry keeps it alive
}

HRGN CreateRegionHandle(Region region) {
    auto object = std::make_shared<RegionObject>();
    object->region = std::move(region);
    return static_cast<HRGN>(RegisterObject(std::move(object)));
}

}  // namespace device

using namespace device;

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    return CreateRegionHandle(Region(Normalized(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    if (!rect) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// The destination must already be a region; its old contents are replaced. It may also be one of
// the sources, since each operation builds its result completely before the assignment.
int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
    auto target = Lookup(destination);
    auto first = Lookup(source1);
    if (!target || !first) return ERROR;
    // A copy returns before source2 is looked up, so that handle may be null here.
    if (mode == RGN_COPY) {
        target->region = first->region;
        return Complexity(target->region);
    }
    auto second = Lookup(source2);
    if (!second) return ERROR;
    const Region& a = first->region;
    const Region& b = second->region;
    switch (mode) {
        case RGN_AND:
            target->region = a.intersected(b);
            break;
        case RGN_OR:
            target->region = a.united(b);
            break;
        case RGN_XOR:
            target->region = a.xored(b);
            break;
        case RGN_DIFF:
            target->region = a.subtracted(b);
            break;
        default:
            // An unknown mode leaves the destination as it was.
            return ERROR;
    }
    return Complexity(target->region);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    auto object = Lookup(region);
    if (!object) return ERROR;
    object->region.offset(dx, dy);
    return Complexity(object->region);
}

int GetRgnBox(HRGN region, LPRECT box) {
    auto object = Lookup(region);
    if (!object || !box) return ERROR;
    *box = object->region.bounds();
    // An empty region still succeeds: the box is all zero and the result is NULLREGION, distinct
    // from ERROR.
    return Complexity(object->region);
}

BOOL PtInRegion(HRGN region, int x, int y) {
    auto object = Lookup(region);
    // A handle that is not a live region gives FALSE, just like a point outside.
    return object && object->region.contains(x, y) ? TRUE : FALSE;
}
