#include "tests/platform/fonts/font_test_support.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/gdi/fonts/font_files.h"

namespace device::testing {

bool TahomaInstalled() {
    return std::filesystem::exists(TahomaFolder() / "tahoma.ttf") &&
           std::filesystem::exists(TahomaFolder() / "tahomabd.ttf");
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pellucan-fonts-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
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
            const int py = y - glyph.top + row;
            if (px < 0 || py < 0 || px >= width || py >= height) continue;
            for (int channel = 0; channel < 3; ++channel) {
                const std::size_t source =
                    (static_cast<std::size_t>(row) * glyph.width + column) * channels +
                    (glyph.lcd ? channel : 0);
                std::uint8_t& target =
                    rgb[(static_cast<std::size_t>(py) * width + px) * 3 + channel];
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
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
    if (!out) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.get());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace device::testing
