/*
 * Writes a surface to disk as packed 8-bit RGB through libpng's simplified API. RgbBytes copies
 * the pixels first, so the surface's lock is already released when SaveSurfacePng encodes and
 * writes the file.
 */
#include "platform/gdi/png.h"

#include <png.h>

#include <mutex>
#include <vector>

namespace device {
namespace {

// The surface's 0x00RRGGBB pixels as R, G, B bytes, copied under its lock.
std::vector<png_byte> RgbBytes(const Surface& surface) {
    std::vector<png_byte> bytes;
    // Widening the width first makes the whole product std::size_t arithmetic rather than int.
    bytes.reserve(static_cast<std::size_t>(surface.width()) * surface.height() * 3);
    std::lock_guard hold(surface.lock());
    for (int y = 0; y < surface.height(); ++y) {
        const Pixel* row = surface.row(y);
        for (int x = 0; x < surface.width(); ++x) {
            // 0x00112233 becomes the bytes 0x11, 0x22, 0x33; each cast keeps just the low eight
            // bits.
            bytes.push_back(static_cast<png_byte>(row[x] >> 16));
            bytes.push_back(static_cast<png_byte>(row[x] >> 8));
            bytes.push_back(static_cast<png_byte>(row[x]));
        }
    }
    return bytes;
}

}  // namespace

bool SaveSurfacePng(const Surface& surface, const std::string& path) {
    if (surface.width() == 0 || surface.height() == 0) return false;
    std::vector<png_byte> bytes = RgbBytes(surface);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.width());
    image.height = static_cast<png_uint_32>(surface.height());
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 tells libpng that the rows are packed without padding, as RgbBytes lays
    // them out.
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}

}  // namespace device
