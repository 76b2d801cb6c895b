// Helpers shared by the font engine's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/font_engine.h"
#include "tests/support/temporary_folder.h"

namespace device::testing {

// Whether Tahoma is where the engine looks for it.
bool TahomaInstalled();

using testdevice::TemporaryFolder;

// Sets an environment variable for the object's lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value);
    ~ScopedEnvironment();

private:
    const char* name_;
    std::optional<std::string> saved_;
};

FontRequest Tahoma(int height, int weight, bool clearType = false);

// Sum of every coverage byte: how much ink a glyph puts down.
long InkOf(const GlyphImage& glyph);

// An RGB picture that glyphs are drawn into in black on white.
struct Picture {
    int width;
    int height;
    std::vector<std::uint8_t> rgb;

    Picture(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3, 255) {}
    // Draws the glyph with its pen at x on the baseline y; returns the advance.
    int draw(const GlyphImage& glyph, int x, int y);
    // How far the picture is from blank white.
    long ink() const;
    bool savePng(const std::filesystem::path& file) const;
};

}  // namespace device::testing
