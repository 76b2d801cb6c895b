/*
 * Gives the font tests a check for the font files, a scoped environment change and a small canvas.
 * Picture darkens a buffer that starts white, so ink() measures everything drawn so far, and
 * savePng() packs the same bytes into a Surface for saving.
 */
#include "tests/platform/fonts/font_test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/gdi/fonts/font_files.h"
#include "platform/gdi/png.h"

namespace device::testing {

bool TahomaInstalled() {
    return std::filesystem::exists(TahomaFolder() / "tahoma.ttf") &&
           std::filesystem::exists(TahomaFolder() / "tahomabd.ttf");
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // unset variable leaves saved_ empty, and the destructor then unsets it again.
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
    if (saved_)
        setenv(name_, saved_->c_str(), 1);
    else
        unsetenv(name_);
}

FontRequest Tahoma(int height, int weight, bool clearType) {
    FontRequest request;
    request.height = height;
    request.weight = weight;
    request.clearType = clearType;
    return request;
}

long InkOf(const GlyphImage& glyph) {
    long ink = 0;
    for (std::uint8_t value : glyph.coverage) ink += value;
    return ink;
}

int Picture::draw(const GlyphImage& glyph, int x, int y) {
    const int channels = glyph.lcd ? 3 : 1;
    for (int row = 0; row < glyph.height; ++row) {
        for (int column = 0; column < glyph.width; ++column) {
            const int px = x + glyph.left + column;
            // Rows grow downwards while top counts up from the baseline: with y = 20 and top = 9
            // the first row lands on 11.
            const int py = y - glyph.top + row;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            for (int channel = 0; channel < 3; ++channel) {
                // An LCD glyph has three coverage bytes a pixel, one per channel; otherwise one
                // byte serves all three.
                const std::size_t source =
                    (static_cast<std::size_t>(row) * glyph.width + column) * channels +
                    (glyph.lcd ? channel : 0);
                std::uint8_t& target =
                    rgb[(static_cast<std::size_t>(py) * width + px) * 3 + channel];
                // Scaling what is already there lets overlapping glyphs add up: coverage 55 turns
                // 255 into 200, and a second time into 156.
                target = static_cast<std::uint8_t>(target * (255 - glyph.coverage[source]) / 255);
            }
        }
    }
    return glyph.advance;
}

long Picture::ink() const {
    long ink = 0;
    for (std::uint8_t value : rgb) ink += 255 - value;
    return ink;
}

bool Picture::savePng(const std::filesystem::path& file) const {
    Surface surface(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* pixel = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            surface.set(x, y, (Pixel{pixel[0]} << 16) | (Pixel{pixel[1]} << 8) | pixel[2]);
        }
    return SaveSurfacePng(surface, file.string());
}

}  // namespace device::testing
