// Copies: BitBlt, StretchBlt and TransparentImage.
#include "tests/platform/gdi/picture.h"

namespace {

// Each test draws into small in-memory pictures, makes one or more copy calls and compares the
// whole target, read back as letters, with the expected art. Paint turns kSource into pixels
// through ColourOf, which uses the same letters that Picture::art writes, so input and expectation
// share one alphabet. '.' and unlisted letters come out white. Several tests start from kSource,
// so changing a letter there changes their expected pictures too.
COLORREF ColourOf(char letter) {
    switch (letter) {
        case '#':
            return kBlack;
        case 'r':
            return kRed;
        case 'g':
            return kGreen;
        case 'b':
            return kBlue;
        case 'm':
            return kMagenta;
        default:
            return kWhite;
    }
}

// Paints art (as Picture::art writes it) into the picture from (0, 0).
void Paint(const Picture& picture, const std::string& art) {
    int x = 0, y = 0;
    for (char letter : art) {
        if (letter == '\n') {
            ++y;
            x = 0;
            continue;
        }
        SetPixel(picture.dc(), x++, y, ColourOf(letter));
    }
}

// Each row is the one above shifted right by one, so neighbours across and down differ and a copy
// that is off by one along either axis shows up.
const std::string kSource = Art({"rgbm", "#rgb", "m#rg"});

TEST(Blit, SrcCopyCopiesTheSourceRectangle) {
    Picture source(4, 3), target(6, 4);
    Paint(source, kSource);
    // Takes columns 1 to 3 of source rows 0 and 1, "gbm" and "rgb", and puts them at (1, 1).
    ASSERT_TRUE(BitBlt(target.dc(), 1, 1, 3, 2, source.dc(), 1, 0, SRCCOPY));
    EXPECT_EQ(target.art(), Art({"......", ".gbm..", ".rgb..", "......"}));
}

TEST(Blit, SourcePixelsOutsideTheSourceBitmapLeaveTheTarget) {
    Picture source(4, 3), target(6, 4, kBlue);
    Paint(source, kSource);
    // From (2, 1) the source has just 2x2 pixels left, "gb" over "rg"; the rest of the 6x4 request
    // keeps the blue fill.
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 6, 4, source.dc(), 2, 1, SRCCOPY));
    EXPECT_EQ(target.art(), Art({"gbbbbb", "rgbbbb", "bbbbbb", "bbbbbb"}));
}

TEST(Blit, CopyingWithinOneBitmapMovesOverlappingPixelsAsTheyWere) {
    Picture picture(4, 3);
    Paint(picture, kSource);
    // Copying left to right in place would smear the first pixel, turning "rgbm" into "rrrr"
    // instead of "rrgb".
    ASSERT_TRUE(BitBlt(picture.dc(), 1, 0, 3, 3, picture.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(picture.art(), Art({"rrgb", "##rg", "mm#r"}));
}

TEST(Blit, StretchBltScalesByTheNearestPixel) {
    Picture source(4, 3), target(8, 4);
    Paint(source, kSource);
    ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 4, 4, source.dc(), 0, 0, 2, 2, SRCCOPY));
    // Shrinking samples at pixel centres: targets 0 and 1 map to source columns 1 and 3, giving
    // "gm".
    ASSERT_TRUE(StretchBlt(target.dc(), 4, 0, 2, 1, source.dc(), 0, 0, 4, 1, SRCCOPY));
    EXPECT_EQ(target.art(), Art({"rrgggm..", "rrgg....", "##rr....", "##rr...."}));
}

// A whole factor in each direction repeats source pixels and rows, as
// the nearest pixel would, inside the clip and from a start off the edge.
TEST(Blit, AWholeFactorStretchRepeatsPixelsWithinTheClip) {
    Picture source(4, 3), target(10, 6, kBlue);
    Paint(source, kSource);
    HRGN clip = CreateRectRgn(1, 1, 9, 5);
    SelectClipRgn(target.dc(), clip);
    DeleteObject(clip);
    ASSERT_TRUE(StretchBlt(target.dc(), -2, 0, 12, 6, source.dc(), 0, 0, 4, 3, SRCCOPY));
    SelectClipRgn(target.dc(), nullptr);  // to read every pixel back
    EXPECT_EQ(target.art(), Art({"bbbbbbbbbb", "bgggbbbmmb", "brrrgggbbb", "brrrgggbbb",
                                 "b###rrrggb", "bbbbbbbbbb"}));
}

// Only the pixels that land on the target are sampled, however large the
// rectangle the call names.
TEST(Blit, AHugeStretchFillsTheTargetWithoutSamplingOffItsEdges) {
    Picture source(4, 3), target(4, 2);
    Paint(source, kSource);
    // Multiplied by a source width of 4 this gives 2^32, so scaling in 32-bit integers would
    // overflow.
    constexpr int kHuge = 1 << 30;
    ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, kHuge, kHuge, source.dc(), 0, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(target.art(), Art({"rrrr", "rrrr"}));
    // The target's pixels lie in the middle of the stretched source.
    ASSERT_TRUE(StretchBlt(target.dc(), -kHuge / 2, -kHuge / 2, kHuge, kHuge, source.dc(), 0, 0, 4,
                           3, SRCCOPY));
    // Halfway across 4 columns is column 2 and halfway down 3 rows is row 1, which is the 'g' of
    // "#rgb".
    EXPECT_EQ(target.art(), Art({"gggg", "gggg"}));
}

TEST(Blit, TransparentImageKeysOutTheGivenColour) {
    Picture source(4, 3), fromBitmap(4, 3, kBlue), fromContext(8, 3, kBlue);
    Paint(source, kSource);
    ASSERT_TRUE(
        TransparentImage(fromBitmap.dc(), 0, 0, 4, 3, source.bitmap(), 0, 0, 4, 3, kMagenta));
    // The magenta pixels at (3, 0) and (0, 2) are skipped, so the blue backdrop shows there.
    EXPECT_EQ(fromBitmap.art(), Art({"rgbb", "#rgb", "b#rg"}));
    // From a context, stretched twice as wide.
    ASSERT_TRUE(TransparentImage(fromContext.dc(), 0, 0, 8, 3, source.dc(), 0, 0, 4, 3, kMagenta));
    EXPECT_EQ(fromContext.art(), Art({"rrggbbbb", "##rrggbb", "bb##rrgg"}));
}

TEST(Blit, PatternOnlyOperationsNeedNoSource) {
    Picture target(3, 1);
    ASSERT_TRUE(BitBlt(target.dc(), 0, 0, 2, 1, nullptr, 0, 0, BLACKNESS));
    EXPECT_EQ(target.art(), "##.\n");
}

TEST(Blit, AStaleSourceIsRefused) {
    Picture target(2, 2);
    HDC gone = CreateCompatibleDC(nullptr);
    DeleteDC(gone);
    EXPECT_FALSE(BitBlt(target.dc(), 0, 0, 2, 2, gone, 0, 0, SRCCOPY));
    EXPECT_FALSE(TransparentImage(target.dc(), 0, 0, 2, 2, gone, 0, 0, 2, 2, kMagenta));
    // The target is still white, so a refused copy draws nothing.
    EXPECT_EQ(target.art(), "..\n..\n");
}

}  // namespace
