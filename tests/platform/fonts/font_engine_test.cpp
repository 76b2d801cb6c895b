/*
 * Checks the font engine by opening faces for given heights, weights and qualities and examining
 * their metrics and glyphs. Tests that rely on Tahoma's own numbers or files are skipped when it
 * is not installed, while the others must hold for a fallback font too. Some tests point
 * PELLUCAN_FONT_DIR at a temporary folder, which has to happen before the face is opened. InkOf
 * and the advances serve as measures of how dark and how wide a glyph is.
 */
#include "platform/gdi/font_engine.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>

#include "platform/gdi/fonts/face_info.h"
#include "platform/gdi/fonts/font_files.h"
#include "tests/platform/fonts/font_test_support.h"

namespace device {
namespace {

using testing::InkOf;
using testing::Tahoma;
using testing::TahomaInstalled;

constexpr int kRegular = 400;
constexpr int kBold = 700;
// Mixes capitals, small letters, digits, a colon and spaces, so that sums over it do not hang on a
// single glyph.
constexpr std::u16string_view kSample = u"Wednesday 14:30 Hamburgefonstiv";

struct CellCase {
    int height, weight, pixelSize, ascent, descent;
};
// The pixel size is the em whose rounded ascent and descent add up to the cell. For an em of 9, 9
// * 2049 / 2048 rounds to 9 and 9 * 423 / 2048 = 1.86 rounds to 2, together 11. For an em of 12
// the descent is 2.48, which also rounds to 2, so the cell is 14.
constexpr CellCase kTahomaCells[] = {
    {11, kRegular, 9, 9, 2},   {12, kRegular, 10, 10, 2}, {13, kRegular, 11, 11, 2},
    {14, kRegular, 12, 12, 2}, {11, kBold, 9, 9, 2},      {12, kBold, 10, 10, 2},
    {13, kBold, 11, 11, 2},    {14, kBold, 12, 12, 2},
};

// True when each pixel is fully on or fully off and there is one byte per pixel. A glyph without
// pixels passes as well.
bool IsAliased(const GlyphImage& glyph) {
    for (std::uint8_t value : glyph.coverage)
        if (value != 0 && value != 255) return false;
    return !glyph.lcd && glyph.coverage.size() == std::size_t(glyph.width) * glyph.height;
}

// Adds up the glyphs one by one, as a second way to reach the result of TextAdvance.
int SumOfAdvances(const FontFace& face, std::u32string_view text) {
    int sum = 0;
    for (char32_t character : text) sum += GlyphOf(face, character).advance;
    return sum;
}

TEST(FontCell, PositiveHeightIsTheCellOfTahomasWindowsMetrics) {
    if (!TahomaInstalled()) GTEST_SKIP() << "fonts-wine is not installed";
    for (const CellCase& c : kTahomaCells) {
        auto face = OpenFontFace(Tahoma(c.height, c.weight));
        const FontMetrics metrics = MetricsOf(*face);
        EXPECT_EQ(PixelSizeOf(*face), c.pixelSize) << c.height << " " << c.weight;
        EXPECT_EQ(metrics.ascent, c.ascent) << c.height << " " << c.weight;
        EXPECT_EQ(metrics.descent, c.descent) << c.height << " " << c.weight;
        EXPECT_EQ(metrics.height, c.height) << c.height << " " << c.weight;
    }
}

TEST(FontCell, NegativeHeightIsTheEmSize) {
    if (!TahomaInstalled()) GTEST_SKIP() << "fonts-wine is not installed";
    // The em is taken as asked and the cell follows from it: 11 + 2 makes 13, the reverse of the
    // positive row for 13.
    auto face = OpenFontFace(Tahoma(-11, kRegular));
    EXPECT_EQ(PixelSizeOf(*face), 11);
    EXPECT_EQ(MetricsOf(*face).ascent, 11);  // 2049 / 2048 of the em
    EXPECT_EQ(MetricsOf(*face).descent, 2);  // 423 / 2048 of the em
}

TEST(FontCell, FallbackFontKeepsTheRequestedCellHeight) {
    // Declared before the setting so that the folder outlives it.
    testing::TemporaryFolder noTahoma;
    testing::ScopedEnvironment fontFolder("PELLUCAN_FONT_DIR", noTahoma.path().string());
    for (const CellCase& c : kTahomaCells) {
        auto face = OpenFontFace(Tahoma(c.height, c.weight));
        const FontMetrics metrics = MetricsOf(*face);
        // Another font divides the cell differently, so only the sum of ascent and descent is
        // fixed.
        EXPECT_EQ(metrics.ascent + metrics.descent, c.height);
        EXPECT_EQ(metrics.height, c.height);
        EXPECT_GT(InkOf(GlyphOf(*face, U'A')), 0) << c.height;
    }
}

TEST(FontCell, UnreadableTahomaFileGivesWayToTheFallback) {
    testing::TemporaryFolder folder;
    std::ofstream(folder.path() / "tahoma.ttf") << "not a font";
    // Creates an empty file, so the regular weight meets wrong contents and the bold one meets
    // none.
    std::ofstream(folder.path() / "tahomabd.ttf");
    testing::ScopedEnvironment fontFolder("PELLUCAN_FONT_DIR", folder.path().string());
    for (int weight : {kRegular, kBold}) {
        auto face = OpenFontFace(Tahoma(13, weight));
        EXPECT_EQ(MetricsOf(*face).height, 13);
        EXPECT_GT(GlyphOf(*face, U'x').advance, 0);
    }
}

TEST(FontCell, MissingBoldFileIsMadeUpFromTheRegularOne) {
    if (!TahomaInstalled()) GTEST_SKIP() << "fonts-wine is not installed";
    testing::TemporaryFolder folder;
    // Only the regular file is copied, so a bold request finds no file of its own in this folder.
    std::filesystem::copy_file(TahomaFolder() / "tahoma.ttf", folder.path() / "tahoma.ttf");
    testing::ScopedEnvironment fontFolder("PELLUCAN_FONT_DIR", folder.path().string());
    for (bool clearType : {false, true}) {
        auto regular = OpenFontFace(Tahoma(12, kRegular, clearType));
        auto bold = OpenFontFace(Tahoma(12, kBold, clearType));
        EXPECT_EQ(MetricsOf(*bold).height, 12);
        EXPECT_GT(TextAdvance(*bold, kSample), TextAdvance(*regular, kSample)) << clearType;
        EXPECT_GT(InkOf(GlyphOf(*bold, U'H')), InkOf(GlyphOf(*regular, U'H'))) << clearType;
        // Emboldening must not bring in grey levels at default quality: the made-up bold glyph
        // still holds only 0 and 255 there.
        EXPECT_EQ(IsAliased(GlyphOf(*bold, U'H')), !clearType);
    }
}

TEST(FontCell, OutOfRangeHeightsGiveUsableFaces) {
    struct HeightCase {
        int height, cell;
    };
    // A height of 0 gives the default cell of 12, and heights above 256 are held at 256.
    constexpr HeightCase kHeights[] = {{0, 12}, {INT_MAX, 256}, {100000, 256}, {1, 1}};
    for (const HeightCase& c : kHeights) {
        auto face = OpenFontFace(Tahoma(c.height, kRegular));
        EXPECT_EQ(MetricsOf(*face).height, c.cell) << c.height;
        // Zero is allowed because an advance may round down to nothing in a cell one pixel high.
        EXPECT_GE(GlyphOf(*face, U'W').advance, 0) << c.height;
    }
    // INT_MIN has no positive counterpart in an int, so the engine cannot just flip the sign to
    // get the em.
    auto smallest = OpenFontFace(Tahoma(INT_MIN, kRegular));
    EXPECT_GT(MetricsOf(*smallest).height, 256);  // an em of 256 pixels has a taller cell
    EXPECT_GT(GlyphOf(*smallest, U'W').advance, 0);
}

TEST(FontFaces, SameRequestSharesOneFace) {
    // Comparing the results themselves shows whether two requests share a face; weight and quality
    // each have to keep faces apart.
    EXPECT_EQ(OpenFontFace(Tahoma(12, kRegular)), OpenFontFace(Tahoma(12, kRegular)));
    EXPECT_NE(OpenFontFace(Tahoma(12, kRegular)), OpenFontFace(Tahoma(12, kBold)));
    EXPECT_NE(OpenFontFace(Tahoma(12, kRegular)), OpenFontFace(Tahoma(12, kRegular, true)));
    // The face name is matched without regard to case. Only the drawn glyph is compared, so the
    // two spellings need not share a face.
    FontRequest lowerCase = Tahoma(12, kRegular);
    lowerCase.face = u"tahoma";
    EXPECT_EQ(GlyphOf(*OpenFontFace(lowerCase), U'g').coverage,
              GlyphOf(*OpenFontFace(Tahoma(12, kRegular)), U'g').coverage);
}

TEST(DefaultQuality, GlyphsAreAliased) {
    for (const CellCase& c : kTahomaCells)
        for (char32_t character : std::u32string_view(U"Hag@1é")) {
            // The handle is a temporary, so this relies on the glyph staying alive after the
            // handle is gone.
            const GlyphImage& glyph = GlyphOf(*OpenFontFace(Tahoma(c.height, c.weight)), character);
            EXPECT_TRUE(IsAliased(glyph))
                << c.height << " " << c.weight << " " << unsigned(character);
        }
}

TEST(DefaultQuality, DrawsTheEmbeddedBitmaps) {
    if (!TahomaInstalled()) GTEST_SKIP() << "fonts-wine is not installed";
    // The strikes' advances of "H"; the hinted outline gives 6 at size 9.
    struct AdvanceCase {
        int height, weight, advance;
    };
    // A cell of 11 has an em of 9, so the first row tells the two sources apart: 7 from the
    // bitmap, 6 from the outline.
    constexpr AdvanceCase kAdvances[] = {
        {11, kRegular, 7}, {14, kRegular, 8}, {11, kBold, 8}, {14, kBold, 9}};
    for (const AdvanceCase& c : kAdvances)
        EXPECT_EQ(GlyphOf(*OpenFontFace(Tahoma(c.height, c.weight)), U'H').advance, c.advance)
            << c.height << " " << c.weight;
}

TEST(ClearTypeQuality, GlyphsCarrySubPixelCoverage) {
    for (const CellCase& c : kTahomaCells) {
        const GlyphImage& glyph = GlyphOf(*OpenFontFace(Tahoma(c.height, c.weight, true)), U'a');
        ASSERT_TRUE(glyph.lcd);
        ASSERT_EQ(glyph.coverage.size(), std::size_t(glyph.width) * glyph.height * 3);
        // One pixel of each sort anywhere in the glyph is enough: a red value between the
        // extremes, and channels that differ from each other.
        bool partial = false, coloured = false;
        for (std::size_t i = 0; i < glyph.coverage.size(); i += 3) {
            const std::uint8_t* rgb = &glyph.coverage[i];
            partial |= rgb[0] > 0 && rgb[0] < 255;
            coloured |= rgb[0] != rgb[1] || rgb[1] != rgb[2];
        }
        EXPECT_TRUE(partial && coloured) << c.height << " " << c.weight;
    }
}

TEST(ClearTypeQuality, BoldIsWiderAndDarkerThanRegular) {
    for (int height = 11; height <= 14; ++height) {
        auto regular = OpenFontFace(Tahoma(height, kRegular, true));
        auto bold = OpenFontFace(Tahoma(height, kBold, true));
        EXPECT_GT(TextAdvance(*bold, kSample), TextAdvance(*regular, kSample)) << height;
        long regularInk = 0, boldInk = 0;
        // The sample is plain ASCII, so each UTF-16 unit is a whole character and can be looked up
        // directly.
        for (char16_t character : kSample) {
            regularInk += InkOf(GlyphOf(*regular, character));
            boldInk += InkOf(GlyphOf(*bold, character));
        }
        // Tahoma's bold file has regular outlines: without emboldening the
        // inks would be nearly equal.
        EXPECT_GT(boldInk, regularInk * 5 / 4) << height;
    }
}

TEST(Measuring, TextAdvanceIsTheSumOfTheDrawnGlyphs) {
    // The same text twice: as the UTF-16 that is measured, and as the characters it must be read
    // as.
    struct TextCase {
        std::u16string_view text;
        std::u32string_view characters;
    };
    const TextCase kTexts[] = {
        {u"", U""},
        {kSample, U"Wednesday 14:30 Hamburgefonstiv"},
        {u"Größe", U"Größe"},
        {u"a\U0001F600b", U"a\U0001F600b"},      // a surrogate pair is one character
        {u"x\xD800y\xDC00", U"x\uFFFDy\uFFFD"},  // lone surrogates are replaced
    };
    for (bool clearType : {false, true})
        for (int weight : {kRegular, kBold}) {
            auto face = OpenFontFace(Tahoma(12, weight, clearType));
            for (const TextCase& c : kTexts)
                EXPECT_EQ(TextAdvance(*face, c.text), SumOfAdvances(*face, c.characters))
                    << clearType << " " << weight << " " << c.text.size();
        }
}

TEST(MissingCharacters, AreDrawnByAnotherFontOrAsABox) {
    auto face = OpenFontFace(Tahoma(12, kRegular));
    // CJK (a fallback font if one is installed) and a character no font has.
    for (char32_t character : {U'\u65E5', U'\U0010FFFD'}) {
        const GlyphImage& glyph = GlyphOf(*face, character);
        EXPECT_GT(glyph.advance, 0) << std::hex << unsigned(character);
        EXPECT_GT(InkOf(glyph), 0) << std::hex << unsigned(character);
    }
    // Compares addresses, not pictures: each of these must give the very glyph of U+FFFD. They are
    // the first and last surrogate and the first value past the end of Unicode.
    for (char32_t notACharacter : {U'\xD800', U'\xDFFF', char32_t{0x110000}})
        EXPECT_EQ(&GlyphOf(*face, notACharacter), &GlyphOf(*face, U'\uFFFD'));
}

}  // namespace
}  // namespace device
