/*
 * Draws into a small memory picture with the program's drawing helpers and reads single pixels
 * back to see exactly what they covered. The fixture starts each test with a white picture,
 * default settings and the built-in icon strip, so a pixel that is still white was not drawn on.
 * DrawIcon and MakeFont also depend on the global Settings, which the tests change before calling
 * them and the fixture resets afterwards. Expected icons are compared with the strip itself, so
 * the tests hold no pixel data of their own.
 */
#include "core/drawing.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/gdi/gdi.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(200, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 200);

// A white 120 x 120 picture in a memory context, and the icon strips.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterProgramResources();
        dc_ = CreateCompatibleDC(nullptr);
        picture_ = CreateCompatibleBitmap(dc_, 120, 120);
        previous_ = SelectObject(dc_, picture_);
        PatBlt(dc_, 0, 0, 120, 120, WHITENESS);
        Settings = SettingsRecord{};
        Settings.builtinIconStrip = LoadBitmapW(nullptr, MAKEINTRESOURCE(IDB_ICON_STRIP));
        // Without a user strip, just the built-in icons are available. LoadUserStrip raises this
        // number.
        Settings.availableIconCount = kBuiltinIconCount;
    }
    void TearDown() override {
        // The picture has to leave the context before it can be deleted, and both strips are
        // deleted before the reset clears their handles.
        SelectObject(dc_, previous_);
        DeleteObject(picture_);
        DeleteDC(dc_);
        DeleteObject(Settings.builtinIconStrip);
        if (Settings.extraIconStrip != nullptr) DeleteObject(Settings.extraIconStrip);
        Settings = SettingsRecord{};
    }

    // A user strip of two icons: the first all blue, the second all red.
    void LoadUserStrip() {
        HDC memory = CreateCompatibleDC(dc_);
        // Two icons of 9 x 9 side by side make a strip of 18 x 9.
        Settings.extraIconStrip = CreateCompatibleBitmap(dc_, 18, 9);
        HGDIOBJ old = SelectObject(memory, Settings.extraIconStrip);
        FillFramedRect(memory, 0, 0, 9, 9, kBlue, kBlue);
        FillFramedRect(memory, 9, 0, 9, 9, kRed, kRed);
        // A bitmap can be selected into one context at a time, so the strip is released here for
        // DrawIcon to use later.
        SelectObject(memory, old);
        DeleteDC(memory);
        Settings.extraIconsLoaded = 1;
        // DrawIcon needs the new total as well as the strip: numbers 39 and 40 now lead to the
        // blue and the red icon.
        Settings.availableIconCount = kBuiltinIconCount + 2;
    }

    // Whether the 9 x 9 block at (x, y) shows built-in icon `icon` over white.
    ::testing::AssertionResult ShowsBuiltinIcon(int icon, int x, int y) {
        HDC strip = CreateCompatibleDC(dc_);
        HGDIOBJ old = SelectObject(strip, Settings.builtinIconStrip);
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        // Both loops also test the result, so they stop at the first pixel that differs and the
        // message names that one.
        for (int row = 0; row < 9 && result; ++row)
            for (int column = 0; column < 9 && result; ++column) {
                // Icons lie side by side in the strip, nine columns each: icon 38 covers columns
                // 342 to 350.
                COLORREF expected = GetPixel(strip, 9 * icon + column, row);
                // Magenta marks the transparent parts of an icon, where the white picture has to
                // show through.
                if (expected == kMagenta) expected = kWhite;
                if (GetPixel(dc_, x + column, y + row) != expected)
                    result = ::testing::AssertionFailure()
                             << "icon " << icon << " differs at " << column << ", " << row;
            }
        SelectObject(strip, old);
        DeleteDC(strip);
        return result;
    }

    HDC dc_ = nullptr;
    HBITMAP picture_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

TEST_F(DrawingTest, FillFramedRectCoversItsWidthAndHeightExactly) {
    // A day cell of the month grid: (1, 57), 35 x 35, in a picture shifted up.
    FillFramedRect(dc_, 1, 57, 35, 35, kRed, kBlue);
    // The last column covered is 1 + 35 - 1 = 35 and the last row 57 + 35 - 1 = 91. The red frame
    // is one pixel wide, so blue runs from 2 to 34 and from 58 to 90.
    constexpr struct {
        int x, y;
        COLORREF expected;
    } kPixels[] = {
        {1, 57, kRed},   {35, 57, kRed},  {1, 91, kRed},    {35, 91, kRed},   {18, 57, kRed},
        {2, 58, kBlue},  {34, 90, kBlue}, {18, 74, kBlue},  {0, 57, kWhite},  {36, 57, kWhite},
        {1, 56, kWhite}, {1, 92, kWhite}, {36, 92, kWhite}, {35, 92, kWhite},
    };
    for (const auto& p : kPixels)
        EXPECT_EQ(GetPixel(dc_, p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_F(DrawingTest, BoxAndLineFollowThePolylineRule) {
    // A box of size 5 at 10 has its far edge at 15 and so spans six pixels, unlike FillFramedRect.
    // The line leaves out its end point: from 30 to 35 it colours 30 to 34.
    DrawBox(dc_, 10, 10, 5, 5, kRed);
    DrawColorLine(dc_, 30, 30, 35, 30, kBlue);
    constexpr struct {
        int x, y;
        COLORREF expected;
    } kPixels[] = {
        {10, 10, kRed},   {15, 10, kRed},  {15, 15, kRed},  {10, 15, kRed},   {12, 12, kWhite},
        {16, 10, kWhite}, {30, 30, kBlue}, {34, 30, kBlue}, {35, 30, kWhite}, {30, 31, kWhite},
    };
    for (const auto& p : kPixels)
        EXPECT_EQ(GetPixel(dc_, p.x, p.y), p.expected) << p.x << ", " << p.y;
}

TEST_F(DrawingTest, DrawIconPicksTheStripOrTheMissingIcon) {
    // 38 is the last built-in icon, and numbers from 39 on belong to the user strip.
    DrawIcon(dc_, 38, 0, 0);
    EXPECT_TRUE(ShowsBuiltinIcon(38, 0, 0));
    DrawIcon(dc_, 39, 10, 0);  // no user strip
    EXPECT_TRUE(ShowsBuiltinIcon(kMissingIcon, 10, 0));
    DrawIcon(dc_, -1, 20, 0);  // only an outside edit of the registry gives these
    EXPECT_TRUE(ShowsBuiltinIcon(kMissingIcon, 20, 0));
    DrawIcon(dc_, 1000, 30, 0);
    EXPECT_TRUE(ShowsBuiltinIcon(kMissingIcon, 30, 0));
    DrawIcon(dc_, 0, 40, 0);
    EXPECT_TRUE(ShowsBuiltinIcon(0, 40, 0));

    LoadUserStrip();
    DrawIcon(dc_, 39, 0, 20);
    DrawIcon(dc_, 40, 10, 20);
    // The icon covers x = 0 to 8 and y = 20 to 28, so both its corners are blue and x = 9 is still
    // white. The red pixel is the centre of the icon drawn at (10, 20).
    EXPECT_EQ(GetPixel(dc_, 0, 20), kBlue);
    EXPECT_EQ(GetPixel(dc_, 8, 28), kBlue);
    EXPECT_EQ(GetPixel(dc_, 9, 20), kWhite);
    EXPECT_EQ(GetPixel(dc_, 14, 24), kRed);
    DrawIcon(dc_, 41, 30, 20);  // past the user strip
    EXPECT_TRUE(ShowsBuiltinIcon(kMissingIcon, 30, 20));
}

TEST_F(DrawingTest, DrawFrameDrawsOneOrTwoFrames) {
    // DrawFrame fills its inside with the brush selected in the context. Green occurs in neither
    // frame, so a green pixel marks where the frames end.
    HBRUSH fill = CreateSolidBrush(RGB(0, 200, 0));
    HGDIOBJ old = SelectObject(dc_, fill);
    // Without an outer colour there is one blue frame at y = 10 and the fill starts at 11. The
    // second call puts red at y = 60 and blue at 61, and its fill starts at 62.
    DrawFrame(dc_, 10, 10, 50, 40, 6, kBlue, kNoOuterFrame);
    DrawFrame(dc_, 10, 60, 50, 90, 6, kBlue, kRed);
    SelectObject(dc_, old);
    DeleteObject(fill);
    EXPECT_EQ(GetPixel(dc_, 30, 10), kBlue);
    EXPECT_EQ(GetPixel(dc_, 30, 11), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(dc_, 30, 60), kRed);
    EXPECT_EQ(GetPixel(dc_, 30, 61), kBlue);
    EXPECT_EQ(GetPixel(dc_, 30, 62), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(dc_, 10, 75), kRed);
    EXPECT_EQ(GetPixel(dc_, 11, 75), kBlue);
    EXPECT_EQ(GetPixel(dc_, 10, 10), kWhite);  // the rounded corner
}

TEST_F(DrawingTest, BitmapCopiesAreOpaqueScaledOrKeyed) {
    HBITMAP marker =
        LoadBitmapW(nullptr, MAKEINTRESOURCE(IDB_YEAR_MARKER));  // 5 x 5, red disc on white
    HBITMAP alarm = LoadBitmapW(nullptr, MAKEINTRESOURCE(IDB_ALARM_ICON));  // 9 x 8 on magenta
    // On black, copied white pixels stand out, and a pixel left transparent or outside the copy
    // stays black.
    PatBlt(dc_, 0, 0, 120, 120, BLACKNESS);
    DrawBitmap(dc_, marker, 0, 0);
    DrawBitmapStretched(dc_, marker, 10, 0, 10, 10);
    DrawBitmapKeyed(dc_, alarm, 30, 0, kMagenta);
    // Copies the single pixel at (4, 0) of the alarm picture, the same one that the full copy puts
    // at (34, 0).
    DrawBitmapPartKeyed(dc_, alarm, 4, 0, 50, 0, 1, 1, kMagenta);
    // The marker's own centre gives the red to expect. In the doubled copy (15, 5) is offset 5,
    // which comes from source pixel 2, the same centre, and (11, 1) comes from the white corner.
    const COLORREF red = GetPixel(dc_, 2, 2);
    EXPECT_NE(red, RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 0, 0), kWhite);  // opaque: the marker's white corner
    EXPECT_EQ(GetPixel(dc_, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 15, 5), red);  // scaled twice
    EXPECT_EQ(GetPixel(dc_, 11, 1), kWhite);
    EXPECT_EQ(GetPixel(dc_, 20, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 30, 0), RGB(0, 0, 0));  // magenta left transparent
    EXPECT_NE(GetPixel(dc_, 34, 0), RGB(0, 0, 0));  // the bell's top
    EXPECT_NE(GetPixel(dc_, 50, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc_, 51, 0), RGB(0, 0, 0));
    DeleteObject(marker);
    DeleteObject(alarm);
}

TEST_F(DrawingTest, MakeFontUsesClearTypeOnlyWhenTheSettingAsks) {
    for (DWORD cleartype : {0u, 1u}) {
        // The setting has to be in place before MakeFont runs, because it decides the quality of
        // the font being made.
        Settings.cleartype = cleartype;
        // Clearing the picture keeps the first pass's text from being counted in the second.
        PatBlt(dc_, 0, 0, 120, 120, WHITENESS);
        HFONT font = MakeFont(14, true);
        HGDIOBJ old = SelectObject(dc_, font);
        RECT area = {0, 0, 120, 20};
        DrawTextW(dc_, u"Pellucan", -1, &area, DT_LEFT);
        SelectObject(dc_, old);
        DeleteObject(font);
        // Default quality draws only black on white; ClearType tints the edges.
        bool tinted = false;
        // Guards the case without ClearType: if no text appeared at all, there would be no tint
        // either and that check would pass for nothing.
        bool drawn = false;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x) {
                const COLORREF pixel = GetPixel(dc_, x, y);
                drawn = drawn || pixel != kWhite;
                // Black, white and grey have three equal channels, so one pixel with unequal
                // channels is enough to count as tinted.
                tinted = tinted || !(GetRValue(pixel) == GetGValue(pixel) &&
                                     GetGValue(pixel) == GetBValue(pixel));
            }
        EXPECT_TRUE(drawn) << cleartype;
        EXPECT_EQ(tinted, cleartype == 1) << cleartype;
    }
}

}  // namespace
