// The screen as a PNG file, written by the graphics service's PNG writer.
#include "platform/gdi/png.h"

#include "platform/display/display.h"

namespace device {

bool SaveScreenPng(const std::string& path) { return SaveSurfacePng(Screen(), path); }

}  // namespace device
