// The program's resources (bitmaps, dialog templates, menus, menu bars),
// found by type and identifier. The program registers its resource data at
// start-up; each service that reads a type defines that type's data format
// (bitmaps are XPM images; dialog templates and menus are the window and
// shell services' structures).
#pragma once

#include "platform/base/types.h"

namespace device {

enum class ResourceType { Bitmap, Dialog, Menu, MenuBar };

// Later registrations of the same type and identifier replace earlier ones.
void RegisterResource(ResourceType type, UINT id, const void* data);

// The data registered for the identifier (as MAKEINTRESOURCE gives it), or
// null when there is none.
const void* FindResourceData(ResourceType type, LPCWSTR name);

// An XPM image as the C source of an .xpm file declares it.
struct XpmImage {
    const char* const* lines;
};

}  // namespace device
