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

TEST(TextSample, DrawsEveryLine) {
    testing::Picture picture(240, 16 * 16 + 8);
    int baseline = 4;
    for (const SampleLine& line : SampleLines()) {
        auto face = OpenFontFace(testing::Tahoma(line.height, line.weight, line.clearType));
        baseline += MetricsOf(*face).ascent;
        int x = 2;
        for (char32_t character : kLine) x += picture.draw(GlyphOf(*face, character), x, baseline);
        baseline += MetricsOf(*face).descent + 2;
    }
    if (const char* file = std::getenv("PELLUCAN_FONT_SAMPLE")) {
        EXPECT_TRUE(picture.savePng(file));
    }
}

}  // namespace
}  // namespace device
