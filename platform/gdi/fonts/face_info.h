// What the font engine chose for a face, beyond its metrics: for the
// engine's own tests and diagnostics.
#pragma once

#include "platform/gdi/font_engine.h"

namespace device {

// The em size in pixels that the face draws at.
int PixelSizeOf(const FontFace& face);

}  // namespace device
