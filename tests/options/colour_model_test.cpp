// The HSL model of the colour picker.
#include "options/colour_model.h"

#include <gtest/gtest.h>

namespace {

// The slider's 241 positions run a colour's lightness from black to white.
TEST(HslToRgb, RunsAColourFromBlackThroughItselfToWhiteTruncatingChannels) {
    // Worked case: (255, 128, 64) at 180 has lightness 0.75, so its channels run from 0.5 to 1.
    // Red is 255, blue 127.5 cut to 127, and green lies 64/191 of the way up, 170.2 cut to 170.
    constexpr struct {
        COLORREF base;
        int slider;
        COLORREF expected;
    } kCases[] = {
        {RGB(255, 0, 0), 0, RGB(0, 0, 0)},
        {RGB(255, 0, 0), 60, RGB(127, 0, 0)},  // 127.5 truncated
        {RGB(255, 0, 0), 120, RGB(255, 0, 0)},
        {RGB(255, 0, 0), 240, RGB(255, 255, 255)},
        {RGB(255, 128, 64), 180, RGB(255, 170, 127)},
        {RGB(128, 128, 128), 60, RGB(63, 63, 63)},  // a grey stays grey
        {RGB(128, 128, 128), 120, RGB(127, 127, 127)},
        {RGB(128, 128, 128), 240, RGB(255, 255, 255)},
    };
    for (const auto& c : kCases) {
        double hue = 0;
        double saturation = 0;
        double lightness = 0;
        RgbToHsl(c.base, hue, saturation, lightness);
        // The base colour's own lightness is dropped for the slider's; dividing by 240.0 keeps the
        // fraction.
        EXPECT_EQ(HslToRgb(hue, saturation, c.slider / 240.0), c.expected)
            << std::hex << c.base << " at " << std::dec << c.slider;
    }
}

// For (255, 0, 255) the hue comes out as -1/6 and wraps to 5/6. For (255, 255, 128) the lightness
// is 383/510, the mean of the largest and smallest channel.
TEST(RgbToHsl, GivesTheHueAsAFractionOfTheCircle) {
    constexpr struct {
        COLORREF colour;
        double hue, saturation, lightness;
    } kCases[] = {
        {RGB(255, 0, 0), 0, 1, 0.5},
        {RGB(0, 255, 0), 1.0 / 3, 1, 0.5},
        {RGB(0, 0, 255), 2.0 / 3, 1, 0.5},
        {RGB(255, 0, 255), 5.0 / 6, 1, 0.5},  // negative before the wrap
        {RGB(128, 128, 128), 0, 0, 128.0 / 255},
        {RGB(255, 255, 128), 1.0 / 6, 1, (255.0 + 128) / 510},
    };
    for (const auto& c : kCases) {
        // Starting outside the valid range exposes an output left unwritten, which matters for the
        // grey, whose hue and saturation must be set to 0.
        double hue = -1;
        double saturation = -1;
        double lightness = -1;
        RgbToHsl(c.colour, hue, saturation, lightness);
        EXPECT_NEAR(hue, c.hue, 1e-12) << std::hex << c.colour;
        EXPECT_NEAR(saturation, c.saturation, 1e-12) << std::hex << c.colour;
        EXPECT_NEAR(lightness, c.lightness, 1e-12) << std::hex << c.colour;
    }
}

// Between 0.2 and 0.8 the channel rises until t = 1/6, stays high until 1/2, falls until 2/3 and
// then stays low. So 1/12 gives 0.5 and 0.6 gives 0.2 + 0.6 * 6 * (2/3 - 0.6) = 0.44; -0.75 and
// 1.25 both wrap to 0.25.
TEST(HueToChannel, WrapsTAndFollowsTheFourSegments) {
    constexpr struct {
        double t, expected;
    } kCases[] = {
        {0.0, 0.2}, {1.0 / 12, 0.5}, {0.25, 0.8}, {0.6, 0.44},
        {0.9, 0.2}, {-0.75, 0.8},    {1.25, 0.8}, {2.0 / 3, 0.2},
    };
    for (const auto& c : kCases) EXPECT_NEAR(HueToChannel(0.2, 0.8, c.t), c.expected, 1e-12) << c.t;
}

}  // namespace
