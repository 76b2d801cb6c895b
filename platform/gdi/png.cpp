#include "platform/gdi/png.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace device {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Owns libpng's write and info structures.
class PngWriter {
public:
    PngWriter() : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr)) {
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~PngWriter() { png_destroy_write_struct(&png_, info_ ? &info_ : nullptr); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;

    bool ready() const { return png_ && info_; }
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

std::vector<png_byte> RgbRows(const Surface& surface) {
    std::vector<png_byte> rgb(std::size_t(surface.width()) * surface.height() * 3);
    std::lock_guard lock(surface.lock());
    std::size_t at = 0;
    for (int y = 0; y < surface.height(); ++y)
        for (int x = 0; x < surface.width(); ++x) {
            const Pixel pixel = surface.at(x, y);
            rgb[at++] = static_cast<png_byte>(pixel >> 16);
            rgb[at++] = static_cast<png_byte>(pixel >> 8);
            rgb[at++] = static_cast<png_byte>(pixel);
        }
    return rgb;
}

// libpng reports errors by longjmp; nothing here owns a resource that the
// jump would skip (the rows and the file are released by the caller).
bool Write(PngWriter& writer, std::FILE* file, const Surface& surface,
           std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(writer.png()))) return false;
    png_init_io(writer.png(), file);
    png_set_IHDR(writer.png(), writer.info(), surface.width(), surface.height(), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png(), writer.info());
    png_write_image(writer.png(), rows.data());
    png_write_end(writer.png(), nullptr);
    return true;
}

}  // namespace

bool SaveSurfacePng(const Surface& surface, const std::string& path) {
    if (surface.width() == 0 || surface.height() == 0) return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    PngWriter writer;
    if (!file || !writer.ready()) return false;
    std::vector<png_byte> rgb = RgbRows(surface);
    std::vector<png_bytep> rows(surface.height());
    for (int y = 0; y < surface.height(); ++y) rows[y] = &rgb[std::size_t(y) * surface.width() * 3];
    return Write(writer, file.get(), surface, rows) && std::fflush(file.get()) == 0;
}

}  // namespace device
