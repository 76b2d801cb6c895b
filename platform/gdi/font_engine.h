// Glyph rendering for the device's text: FreeType faces found through
// fontconfig ("Tahoma" from Debian's fonts-wine, else the best sans-serif),
// rasterised as the DC layer composites them. Text is measured by the same
// glyphs that draw it. Faces and glyphs are cached; every call is safe from
// any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace device {

struct FontRequest {
    std::u16string face = u"Tahoma";
    int height = 0;    // > 0: cell height (ascent + descent); < 0: em height; 0: default 12
    int weight = 400;  // 400 regular, 700 bold (>= 600 counts as bold)
    bool italic = false;
    bool clearType = false;  // LCD sub-pixel anti-aliasing instead of aliased bitmaps
};

// One rasterised glyph. `coverage` holds width x height bytes (0 or 255 for
// aliased glyphs, 0..255 for grey anti-aliasing) or, when `lcd`, width x
// height x 3 bytes of red, green and blue coverage.
struct GlyphImage {
    int left = 0;  // from the pen position to the image's first column
    int top = 0;   // from the baseline up to the image's first row
    int width = 0;
    int height = 0;
    int advance = 0;  // pen advance in whole pixels
    bool lcd = false;
    std::vector<std::uint8_t> coverage;
};

struct FontMetrics {
    int ascent = 0;
    int descent = 0;
    int height = 0;  // ascent + descent: the cell height
    int averageCharWidth = 0;
};

class FontFace;

// The face for a request, shared by every caller with the same request.
std::shared_ptr<const FontFace> OpenFontFace(const FontRequest& request);

FontMetrics MetricsOf(const FontFace& face);
const GlyphImage& GlyphOf(const FontFace& face, char32_t character);
// The sum of the glyphs' advances.
int TextAdvance(const FontFace& face, std::u16string_view text);

}  // namespace device
