// Lines of text at every size the program uses, drawn as the screen draws
// them. Set PELLUCAN_FONT_SAMPLE to a file name to save the picture as PNG.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gdi/font_engine.h"
#include "tests/platform/fonts/font_test_support.h"

namespace device {
namespace {

constexpr std::u32string_view kLine = U"Wednesday 14:30 Meeting Größe (Qj) ABC";

struct SampleLine {
    int height;
    int weight;
    bool clearType;
};

std::vector<SampleLine> SampleLines() {
    std::vector<SampleLine> lines;
    for (bool clearType : {false, true})
        for (int weight : {400, 700})
            for (int height = 11; height <= 14; ++height)
                lines.push_back({height, weight, clearType});
    return lines;
}

// Sign or row-order mistakes in placing glyph images show here.
TEST(TextSample, LettersStandOnTheBaselineInsideTheCell) {
    // Flat-bottomed letters: round ones overshoot the baseline when anti-aliased.
    constexpr std::u32string_view kFlatBottomed = U"EFHIKLMNPRTXZhiklmnrxz";
    for (const SampleLine& line : SampleLines()) {
        auto face = OpenFontFace(testing::Tahoma(line.height, line.weight, line.clearType));
        const FontMetrics metrics = MetricsOf(*face);
        for (char32_t character : kFlatBottomed) {
            const GlyphImage& glyph = GlyphOf(*face, character);
            EXPECT_LE(glyph.top, metrics.ascent) << line.height << " " << char(character);
            EXPECT_EQ(glyph.height - glyph.top, 0) << line.height << " " << line.weight << " "
                                                   << line.clearType << " " << char(character);
        }
    }
}

TEST(TextSample, EveryLineDrawsVisibleText) {
    testing::Picture picture(240, 17 * 16 + 8);
    int top = 4;
    auto drawLine = [&](const FontFace& face, std::u32string_view text) {
        const FontMetrics metrics = MetricsOf(face);
        const long inkBefore = picture.ink();
        int x = 2;
        for (char32_t character : text)
            x += picture.draw(GlyphOf(face, character), x, top + metrics.ascent);
        top += metrics.height + 2;
        return picture.ink() - inkBefore;
    };
    for (const SampleLine& line : SampleLines())
        EXPECT_GT(drawLine(*OpenFontFace(testing::Tahoma(line.height, line.weight, line.clearType)),
                           kLine),
                  0)
            << line.height << " " << line.weight << " " << line.clearType;
    // Characters Tahoma lacks: CJK, a symbol, one that no font has.
    EXPECT_GT(drawLine(*OpenFontFace(testing::Tahoma(12, 400)), U"\u65E5\u672C \u263A \U0010FFFD"),
              0);
    if (const char* file = std::getenv("PELLUCAN_FONT_SAMPLE")) {
        EXPECT_TRUE(picture.savePng(file));
    }
}

}  // namespace
}  // namespace device
