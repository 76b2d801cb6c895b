#include "platform/gdi/fonts/freetype_library.h"

#include FT_LCD_FILTER_H

namespace device {

std::shared_ptr<FreeTypeLibrary> FreeTypeLibrary::Create() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return nullptr;
    // Without the patented filter FreeType renders LCD glyphs its own
    // (Harmony) way, which needs no filter: the error is harmless.
    FT_Library_SetLcdFilter(library, FT_LCD_FILTER_DEFAULT);
    return std::make_shared<FreeTypeLibrary>(library);
}

FreeTypeLibrary::~FreeTypeLibrary() { FT_Done_FreeType(library_); }

FreeTypeFace FreeTypeLibrary::open(const std::filesystem::path& file, int index) {
    std::lock_guard guard(lock_);
    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0) return nullptr;
    return FreeTypeFace(face, FreeTypeFaceCloser{shared_from_this()});
}

void FreeTypeFaceCloser::operator()(FT_Face face) const {
    std::lock_guard guard(library->lock_);
    FT_Done_Face(face);
}

}  // namespace device
