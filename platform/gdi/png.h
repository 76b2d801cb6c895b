// Saving a surface as a PNG file: pictures of failing pixel tests and the
// screen shots of the display service.
#pragma once

#include <string>

#include "platform/gdi/surface.h"

namespace device {

// Writes the surface as an 8-bit RGB PNG; false when the file cannot be
// written. Takes the surface's lock while it reads the pixels.
bool SaveSurfacePng(const Surface& surface, const std::string& path);

}  // namespace device
