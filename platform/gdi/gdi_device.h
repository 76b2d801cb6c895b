// What the other device services (the window service above all) need of the
// graphics service beyond the program's calls: regions as values, and
// device contexts that draw onto a surface such as the screen.
#pragma once

#include "platform/base/types.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/region.h"
#include "platform/gdi/surface.h"

namespace device {

// The region behind a handle (null for a stale or foreign handle); valid
// until the handle is deleted or changed.
const Region* RegionOf(HRGN region);
HRGN CreateRegionHandle(Region region);

// A context drawing onto `surface` with logical (0, 0) at `origin` (surface
// pixels), everything clipped to `visible` (surface coordinates) and to the
// surface; SelectClipRgn on it narrows that further. The surface must
// outlive the context. Every drawing call holds the surface's lock while it
// draws and touches the surface afterwards.
HDC CreateSurfaceDC(Surface& surface, POINT origin, const Region& visible);
void DestroySurfaceDC(HDC dc);
Surface* SurfaceOf(HDC dc);  // null for a stale handle
POINT OriginOf(HDC dc);

}  // namespace device
