// Decoders of the two image formats bitmaps come from. Both refuse malformed
// data (null) instead of guessing, and never read past what they are given.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "platform/gdi/surface.h"

namespace device {

// XPM 3 as its C source declares it: the values line, the colours (#RRGGBB,
// or None, which becomes magenta, the program's transparent key), then the
// pixel rows, with one or more characters per pixel.
std::shared_ptr<Surface> DecodeXpm(const char* const* lines);

// A .bmp file: palettised 1, 4 and 8 bits and direct 24 and 32 bits per
// pixel, uncompressed, bottom-up or top-down.
std::shared_ptr<Surface> DecodeBmp(std::span<const std::uint8_t> file);

}  // namespace device
