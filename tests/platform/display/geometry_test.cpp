#include <gtest/gtest.h>

#include "platform/display/picture_geometry.h"

namespace device {
namespace {

struct ScaleCase {
    const char* setting;
    int usableWidth, usableHeight;
    int expected;
};
constexpr ScaleCase kScales[] = {
    {nullptr, 1920, 1080, 3},  // the height limits
    {nullptr, 3840, 2160, 6},
    {nullptr, 480, 1280, 2},  // the width limits
    {nullptr, 800, 600, 1},
    {nullptr, 200, 200, 1},  // smaller than the screen: still 1
    {"2", 1920, 1080, 2},
    {"1", 3840, 2160, 1},
    {"16", 800, 600, 16},  // the setting wins even when it does not fit
    {"0", 1920, 1080, 3},  // invalid settings are ignored
    {"17", 1920, 1080, 3},
    {"-2", 1920, 1080, 3},
    {"", 1920, 1080, 3},
    {"two", 1920, 1080, 3},
    {"2x", 1920, 1080, 3},
    {" 2", 1920, 1080, 3},
    {"99999999999999999999", 1920, 1080, 3},
};

TEST(InitialScale, TakesAValidSettingElseTheLargestFactorThatFits) {
    for (const ScaleCase& c : kScales)
        EXPECT_EQ(InitialScale(c.setting, c.usableWidth, c.usableHeight), c.expected)
            << (c.setting ? c.setting : "(none)") << " on " << c.usableWidth << "x"
            << c.usableHeight;
}

struct FitCase {
    int windowWidth, windowHeight;
    PictureRect expected;
};
constexpr FitCase kFits[] = {
    {240, 320, {0, 0, 1}},
    {720, 960, {0, 0, 3}},
    {1000, 800, {260, 80, 2}},  // letterboxed on every side
    {479, 639, {119, 159, 1}},  // one pixel short of factor 2
    {480, 2000, {0, 680, 2}},
    {200, 300, {-20, -10, 1}},  // smaller than the screen: cropped, still centred
};

TEST(FitPicture, CentresTheLargestWholeFactorThatFits) {
    for (const FitCase& c : kFits) {
        PictureRect picture = FitPicture(c.windowWidth, c.windowHeight);
        EXPECT_EQ(picture.x, c.expected.x) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(picture.y, c.expected.y) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(picture.factor, c.expected.factor) << c.windowWidth << "x" << c.windowHeight;
    }
}

struct PointCase {
    int windowX, windowY;
    bool inside;
    POINT screen;  // when inside
    POINT clamped;
};
constexpr PictureRect kPicture = {260, 80, 2};
constexpr PointCase kPoints[] = {
    {260, 80, true, {0, 0}, {0, 0}},
    {261, 81, true, {0, 0}, {0, 0}},  // every window pixel of a screen pixel
    {262, 83, true, {1, 1}, {1, 1}},
    {739, 719, true, {239, 319}, {239, 319}},
    {740, 719, false, {}, {239, 319}},  // just right of the picture
    {259, 100, false, {}, {0, 10}},     // just left of it: not column 0
    {300, 79, false, {}, {20, 0}},      // just above it
    {0, 0, false, {}, {0, 0}},
    {2000, 2000, false, {}, {239, 319}},
};

TEST(ScreenPointAt, MapsWindowPixelsIntoThePictureOrReportsOutside) {
    for (const PointCase& c : kPoints) {
        std::optional<POINT> point = ScreenPointAt(kPicture, c.windowX, c.windowY);
        ASSERT_EQ(point.has_value(), c.inside) << c.windowX << "," << c.windowY;
        if (point) {
            EXPECT_EQ(point->x, c.screen.x) << c.windowX << "," << c.windowY;
            EXPECT_EQ(point->y, c.screen.y) << c.windowX << "," << c.windowY;
        }
        POINT clamped = ClampedScreenPointAt(kPicture, c.windowX, c.windowY);
        EXPECT_EQ(clamped.x, c.clamped.x) << c.windowX << "," << c.windowY;
        EXPECT_EQ(clamped.y, c.clamped.y) << c.windowX << "," << c.windowY;
    }
}

}  // namespace
}  // namespace device
