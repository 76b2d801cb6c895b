#include "platform/gdi/fonts/font_face.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>

namespace device {
namespace {

// Synthetic bold thickens strokes by a fourteenth of the em, which is how
// much wider Tahoma's bold advances are than its regular ones.
constexpr int kEmboldenDivisor = 14;
constexpr FT_UShort kNoOs2Table = 0xFFFF;

int RoundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

struct VerticalExtent {
    int ascent;
    int descent;
};

// The platform's cell is usWinAscent + usWinDescent; fonts without an OS/2
// table use their horizontal header instead.
VerticalExtent CellOf(FT_Face face) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    VerticalExtent cell = {face->ascender, -face->descender};
    if (os2 && os2->version != kNoOs2Table && os2->usWinAscent + os2->usWinDescent > 0)
        cell = {os2->usWinAscent, os2->usWinDescent};
    if (cell.ascent + cell.descent <= 0) cell = {face->units_per_EM, 0};
    return cell;
}

int AverageCharWidth(FT_Face face, int pixelSize) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (!os2 || os2->version == kNoOs2Table || os2->xAvgCharWidth <= 0) return (pixelSize + 1) / 2;
    return RoundedQuotient(std::int64_t{os2->xAvgCharWidth} * pixelSize, face->units_per_EM);
}

std::uint8_t MonoBit(const std::uint8_t* row, int x) {
    return (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
}

// Copies FreeType's bitmap into the engine's coverage layout: one byte per
// pixel (three for LCD), top row first, no padding.
void CopyCoverage(const FT_Bitmap& bitmap, GlyphImage& image) {
    const int rows = static_cast<int>(bitmap.rows);
    const std::uint8_t* top = bitmap.buffer;
    if (bitmap.pitch < 0) top -= static_cast<std::ptrdiff_t>(rows - 1) * bitmap.pitch;
    const int bytesPerRow = image.lcd ? image.width * 3 : image.width;
    image.coverage.resize(static_cast<std::size_t>(bytesPerRow) * rows);
    const int greys = std::max<int>(bitmap.num_grays - 1, 1);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* source = top + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::uint8_t* target = image.coverage.data() + static_cast<std::size_t>(y) * bytesPerRow;
        for (int x = 0; x < bytesPerRow; ++x)
            target[x] = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                            ? MonoBit(source, x)
                            : static_cast<std::uint8_t>(source[x] * 255 / greys);
    }
}

GlyphImage ImageOf(FT_GlyphSlot slot) {
    GlyphImage image;
    image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool known = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ||
                       bitmap.pixel_mode == FT_PIXEL_MODE_GRAY ||
                       bitmap.pixel_mode == FT_PIXEL_MODE_LCD;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || !known || !bitmap.buffer) return image;
    image.lcd = bitmap.pixel_mode == FT_PIXEL_MODE_LCD;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = static_cast<int>(image.lcd ? bitmap.width / 3 : bitmap.width);
    image.height = static_cast<int>(bitmap.rows);
    CopyCoverage(bitmap, image);
    return image;
}

}  // namespace

FaceSize SizeForHeight(FT_Face face, int height) {
    const VerticalExtent cell = CellOf(face);
    const int cellUnits = cell.ascent + cell.descent;
    FaceSize size;
    if (height > 0) {
        size.pixelSize =
            std::max(1, RoundedQuotient(std::int64_t{height} * face->units_per_EM, cellUnits));
        size.metrics.ascent = RoundedQuotient(std::int64_t{height} * cell.ascent, cellUnits);
        size.metrics.descent = height - size.metrics.ascent;
    } else {
        size.pixelSize = std::max(1, -height);
        size.metrics.ascent =
            RoundedQuotient(std::int64_t{size.pixelSize} * cell.ascent, face->units_per_EM);
        size.metrics.descent =
            RoundedQuotient(std::int64_t{size.pixelSize} * cell.descent, face->units_per_EM);
    }
    size.metrics.height = size.metrics.ascent + size.metrics.descent;
    size.metrics.averageCharWidth = AverageCharWidth(face, size.pixelSize);
    return size;
}

FontFace::FontFace(FreeTypeFace face, Emboldening emboldening, const FaceSize& size,
                   FaceStyle style)
    : face_(std::move(face)), emboldening_(emboldening), size_(size), style_(style) {
    // A size with an embedded bitmap strike selects it, so default quality
    // loads the hand-tuned bitmaps.
    if (face_) FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(size_.pixelSize));
}

const GlyphImage* FontFace::findGlyph(char32_t character) const {
    std::lock_guard guard(lock_);
    if (auto found = glyphs_.find(character); found != glyphs_.end()) return &found->second;
    const FT_UInt index = face_ ? FT_Get_Char_Index(face_.get(), character) : 0;
    if (index == 0) return nullptr;
    return &glyphs_.emplace(character, render(index)).first->second;
}

GlyphImage FontFace::missingGlyph() const {
    std::lock_guard guard(lock_);
    return face_ ? render(0) : GlyphImage{};
}

const GlyphImage& FontFace::keep(char32_t character, const GlyphImage& glyph) const {
    std::lock_guard guard(lock_);
    return glyphs_.try_emplace(character, glyph).first->second;
}

// Default quality takes the strike's bitmap where there is one, else the
// outline drawn aliased; ClearType always draws the outline for an LCD.
GlyphImage FontFace::render(FT_UInt index) const {
    FT_Int32 flags =
        style_.clearType ? FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LCD : FT_LOAD_TARGET_MONO;
    // A regular strike would draw a synthetic bold in regular strokes.
    if (emboldening_ == Emboldening::Synthetic) flags |= FT_LOAD_NO_BITMAP;
    if (FT_Load_Glyph(face_.get(), index, flags) != 0) return GlyphImage{};
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        embolden(slot);
        const FT_Render_Mode mode = style_.clearType ? FT_RENDER_MODE_LCD : FT_RENDER_MODE_MONO;
        if (FT_Render_Glyph(slot, mode) != 0) return GlyphImage{};
    }
    return ImageOf(slot);
}

// Thickens the strokes while keeping the left side bearing; a synthetic
// bold also widens the advance, a bold file's advances are already bold.
void FontFace::embolden(FT_GlyphSlot slot) const {
    if (emboldening_ == Emboldening::None) return;
    const FT_Pos strength = FT_Pos{size_.pixelSize} * 64 / kEmboldenDivisor;
    FT_BBox before;
    FT_Outline_Get_CBox(&slot->outline, &before);
    FT_Outline_EmboldenXY(&slot->outline, strength, 0);
    FT_BBox after;
    FT_Outline_Get_CBox(&slot->outline, &after);
    FT_Outline_Translate(&slot->outline, before.xMin - after.xMin, 0);
    if (emboldening_ == Emboldening::Synthetic) slot->advance.x += strength;
}

}  // namespace device
