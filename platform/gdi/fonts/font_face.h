// One face of the font engine: a font file at one pixel size and quality,
// with the glyphs it has drawn so far.
#pragma once

#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/gdi/font_engine.h"
#include "platform/gdi/fonts/font_files.h"
#include "platform/gdi/fonts/freetype_library.h"

namespace device {

struct FaceSize {
    int pixelSize = 0;  // the em size in pixels
    FontMetrics metrics;
};

// The pixel size and metrics for a font height: a positive height is the
// cell height (the em scaled so that usWinAscent + usWinDescent fill it), a
// negative one the em size.
FaceSize SizeForHeight(FT_Face face, int height);

struct FaceStyle {
    bool bold = false;
    bool clearType = false;
};

class FontFace {
public:
    // `face` may be null when no font could be opened: such a face draws
    // nothing and measures every text as 0.
    FontFace(FreeTypeFace face, Emboldening emboldening, const FaceSize& size, FaceStyle style);

    const FontMetrics& metrics() const { return size_.metrics; }
    int pixelSize() const { return size_.pixelSize; }
    const FaceStyle& style() const { return style_; }

    // The character's glyph, drawn on first use; null when the font lacks
    // the character and no other glyph was kept for it.
    const GlyphImage* findGlyph(char32_t character) const;
    // The font's own glyph for characters it lacks (.notdef).
    GlyphImage missingGlyph() const;
    // Keeps a glyph drawn elsewhere (another font's) as this character's.
    const GlyphImage& keep(char32_t character, const GlyphImage& glyph) const;

private:
    GlyphImage render(FT_UInt index) const;
    void embolden(FT_GlyphSlot slot) const;

    FreeTypeFace face_;
    Emboldening emboldening_;
    FaceSize size_;
    FaceStyle style_;
    mutable std::mutex lock_;  // guards face_'s FreeType state and glyphs_
    // Node-based: the references handed out stay valid as the map grows.
    mutable std::unordered_map<char32_t, GlyphImage> glyphs_;
};

}  // namespace device
