// Regions: combining, their handles, and clipping with them.
#include <chrono>

#include "platform/gdi/region.h"
#include "tests/platform/gdi/picture.h"

namespace {

// The region's pixels over a width x height grid, as art ('#' inside).
std::string RegionArt(HRGN region, int width, int height) {
    // Each row ends in a newline and rows run from top to bottom. Pixels are asked one by one from
    // (0, 0), so parts of a region outside the grid don't show up in the art.
    std::string text;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) text += PtInRegion(region, x, y) ? '#' : '.';
        text += '\n';
    }
    return text;
}

// One way of combining with the fixed first rectangle {0, 0, 4, 4}: the second operand, the shape
// code CombineRgn must return, and the pixels left on a 6 x 6 grid.
struct CombineCase {
    int mode;
    RECT second;
    int result;
    std::string expected;
};

// Right and bottom edges are exclusive, so {4, 4, 6, 6} only touches the first rectangle at a
// corner and RGN_AND gives NULLREGION. With {2, 2, 6, 6} the overlap is the square from 2 to 4,
// which RGN_XOR leaves out. In the last case {0, 4, 4, 6} continues the first rectangle downwards,
// so the union is one rectangle again and must be reported as SIMPLEREGION.
const CombineCase kCombines[] = {
    {RGN_AND,
     {2, 2, 6, 6},
     SIMPLEREGION,
     Art({"......", "......", "..##..", "..##..", "......", "......"})},
    {RGN_OR,
     {2, 2, 6, 6},
     COMPLEXREGION,
     Art({"####..", "####..", "######", "######", "..####", "..####"})},
    {RGN_XOR,
     {2, 2, 6, 6},
     COMPLEXREGION,
     Art({"####..", "####..", "##..##", "##..##", "..####", "..####"})},
    {RGN_DIFF,
     {2, 2, 6, 6},
     COMPLEXREGION,
     Art({"####..", "####..", "##....", "##....", "......", "......"})},
    {RGN_COPY,
     {2, 2, 6, 6},
     SIMPLEREGION,
     Art({"####..", "####..", "####..", "####..", "......", "......"})},
    {RGN_AND,
     {4, 4, 6, 6},
     NULLREGION,
     Art({"......", "......", "......", "......", "......", "......"})},
    {RGN_XOR,
     {0, 0, 4, 4},
     NULLREGION,
     Art({"......", "......", "......", "......", "......", "......"})},
    {RGN_OR,
     {0, 4, 4, 6},
     SIMPLEREGION,
     Art({"####..", "####..", "####..", "####..", "####..", "####.."})},
};

TEST(Regions, CombineEachModeAndReportTheResultsShape) {
    for (const CombineCase& c : kCombines) {
        HRGN first = CreateRectRgn(0, 0, 4, 4);
        HRGN second = CreateRectRgnIndirect(&c.second);
        // CombineRgn writes into a region that already exists, so an empty one is made first to
        // receive the result.
        HRGN result = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(result, first, second, c.mode), c.result) << "mode " << c.mode;
        EXPECT_EQ(RegionArt(result, 6, 6), c.expected) << "mode " << c.mode;
        // Combining leaves the sources with the caller, so all three handles are deleted in each
        // round.
        for (HRGN region : {first, second, result}) DeleteObject(region);
    }
}

TEST(Regions, TheSamePixelsGiveTheSameRectangles) {
    // Equality has to depend on the pixels covered, not on how they were put together: two halves
    // stacked at y = 2 must merge into the single square.
    const device::Region halves =
        device::Region(RECT{0, 0, 4, 2}).united(device::Region(RECT{0, 2, 4, 4}));
    EXPECT_EQ(halves, device::Region(RECT{0, 0, 4, 4}));
    const device::Region sides =
        device::Region(RECT{0, 0, 2, 4}).united(device::Region(RECT{2, 0, 4, 4}));
    EXPECT_EQ(sides, device::Region(RECT{0, 0, 4, 4}));
    // The rectangles lie in horizontal bands: rows 0 to 2 in full, rows 2 to 4 as x 0 to 2 and x 4
    // to 6, rows 4 to 6 in full, which makes four. Filling the hole must collapse them into one.
    const device::Region ring =
        device::Region(RECT{0, 0, 6, 6}).subtracted(device::Region(RECT{2, 2, 4, 4}));
    EXPECT_EQ(ring.rects().size(), 4u);  // top band, two sides of the hole, bottom band
    EXPECT_EQ(ring.united(device::Region(RECT{2, 2, 4, 4})), device::Region(RECT{0, 0, 6, 6}));
}

// A rectangle united with a part of itself, as a window invalidated again,
// stays that rectangle; one reaching past any edge grows it.
TEST(Regions, AUnionWithinARectangleKeepsIt) {
    const RECT box{0, 0, 6, 6};
    // The art is drawn over the union's own bounds, with '|' closing each row, so a wrong bound
    // changes the text as well. {4, 2, 7, 3} widens the box to seven columns, filled only in row
    // 2; {2, -1, 3, 1} adds a row above, at y = -1.
    const struct {
        RECT other;
        const char* expected;
    } cases[] = {
        {{2, 2, 4, 4}, "######|######|######|######|######|######|"},
        {{0, 0, 6, 6}, "######|######|######|######|######|######|"},
        {{4, 2, 7, 3}, "######.|######.|#######|######.|######.|######.|"},
        {{2, -1, 3, 1}, "..#...|######|######|######|######|######|######|"},
    };
    for (const auto& c : cases) {
        // Both orders are tried, since a shortcut for a rectangle that contains the other has to
        // work whichever operand is the larger.
        for (const bool boxFirst : {true, false}) {
            const device::Region a(boxFirst ? box : c.other), b(boxFirst ? c.other : box);
            const device::Region both = a.united(b);
            const RECT bounds = both.bounds();
            std::string art;
            for (int y = bounds.top; y < bounds.bottom; ++y) {
                for (int x = bounds.left; x < bounds.right; ++x)
                    art += both.contains(x, y) ? '#' : '.';
                art += '|';
            }
            EXPECT_EQ(art, c.expected)
                << c.other.left << "," << c.other.top << " first " << boxFirst;
        }
    }
}

TEST(Regions, XorCutsRemoveExactlyTheCutPixels) {
    // The rounded corner of a popup: five steps cut from the top-left.
    const RECT steps[] = {{0, 0, 5, 1}, {0, 1, 3, 2}, {0, 2, 2, 3}, {0, 3, 1, 4}, {0, 4, 1, 5}};
    HRGN region = CreateRectRgn(0, 0, 20, 12);
    for (const RECT& step : steps) {
        HRGN cut = CreateRectRgnIndirect(&step);
        // The region is both source and destination. XOR only acts as a cut because each step lies
        // wholly inside what is left and no two steps overlap; a pixel covered twice would come
        // back.
        EXPECT_EQ(CombineRgn(region, region, cut, RGN_XOR), COMPLEXREGION);
        DeleteObject(cut);
    }
    // PtInRegion's result is added up as a number, which counts pixels as long as it returns
    // exactly 1 for a hit.
    int inside = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) inside += PtInRegion(region, x, y);
    // The steps remove 5 + 3 + 2 + 1 + 1 = 12 of 240 pixels, so 228 stay.
    EXPECT_EQ(inside, 20 * 12 - (5 + 3 + 2 + 1 + 1));
    // These points sit on both sides of the cut's edges: row 0 loses x 0 to 4, and row 4 loses
    // only x = 0.
    EXPECT_FALSE(PtInRegion(region, 4, 0));
    EXPECT_TRUE(PtInRegion(region, 5, 0));
    EXPECT_FALSE(PtInRegion(region, 0, 4));
    EXPECT_TRUE(PtInRegion(region, 0, 5));
    EXPECT_TRUE(PtInRegion(region, 1, 4));
    // The cuts don't shrink the box: row 0 still reaches x = 20 and rows from 5 down still begin
    // at x = 0.
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 12);
    DeleteObject(region);
}

TEST(Regions, OffsetMovesAndStaleHandlesAreRefused) {
    HRGN region = CreateRectRgn(1, 1, 3, 2);
    // Moving {1, 1, 3, 2} by (2, 3) gives {3, 4, 5, 5}; the size and the handle stay the same.
    EXPECT_EQ(OffsetRgn(region, 2, 3), SIMPLEREGION);
    RECT box;
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 3);
    EXPECT_EQ(box.top, 4);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.bottom, 5);
    EXPECT_NE(device::RegionOf(region), nullptr);
    ASSERT_TRUE(DeleteObject(region));
    EXPECT_EQ(device::RegionOf(region), nullptr);
    EXPECT_EQ(OffsetRgn(region, 1, 1), ERROR);
    EXPECT_EQ(GetRgnBox(region, &box), ERROR);
    HRGN other = CreateRectRgn(0, 0, 1, 1);
    // The deleted handle's value must not be given to the new region, or this call would combine
    // that region with itself and succeed.
    EXPECT_EQ(CombineRgn(other, region, other, RGN_OR), ERROR);
    // The modes run from RGN_AND, 1, to RGN_COPY, 5, so 9 is refused even though the handles are
    // valid.
    EXPECT_EQ(CombineRgn(other, other, other, 9), ERROR);
    DeleteObject(other);
}

TEST(Clipping, DrawingStaysInsideTheSelectedRegion) {
    Picture picture(8, 6);
    HRGN all = CreateRectRgn(0, 0, 8, 6);
    HRGN hole = CreateRectRgn(2, 2, 5, 4);
    CombineRgn(all, all, hole, RGN_DIFF);
    EXPECT_EQ(SelectClipRgn(picture.dc(), all), COMPLEXREGION);
    DeleteObject(all);  // the context keeps its own copy
    DeleteObject(hole);
    RECT everything{0, 0, 8, 6};
    FillRect(picture.dc(), &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(picture.at(3, 3), CLR_INVALID);  // outside the clip
    // A null region removes the clip. That has to happen before the art is read, because pixels
    // outside a clip can't be read back; the 3 x 2 hole then shows its untouched background.
    EXPECT_EQ(SelectClipRgn(picture.dc(), nullptr), SIMPLEREGION);
    EXPECT_EQ(picture.art(),
              Art({"########", "########", "##...###", "##...###", "########", "########"}));
}

// A benchmark's last pixel: the drawing thread stamps the change, and only
// on a surface that was asked to keep the time.
TEST(Clipping, ASurfaceKeepsTheTimeOfItsLastChangeOnceAsked) {
    using Clock = std::chrono::steady_clock;
    device::Surface surface(4, 4, 0xFFFFFF);
    HDC dc = device::CreateSurfaceDC(surface, {0, 0}, device::Region(RECT{0, 0, 4, 4}));
    RECT all{0, 0, 4, 4};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The black fill has already changed the surface, yet the time is still the clock's zero value
    // because nobody asked for it.
    EXPECT_EQ(surface.touchedAt(), Clock::time_point{});
    surface.keepTouchTime();
    // The stamp must fall between two readings of the same steady clock, taken before and after
    // the fill.
    const Clock::time_point before = Clock::now();
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_GE(surface.touchedAt(), before);
    EXPECT_LE(surface.touchedAt(), Clock::now());
    device::DestroySurfaceDC(dc);
}

TEST(Clipping, ASurfaceContextDrawsAtItsOriginInsideItsVisibleRegion) {
    device::Surface surface(10, 8, 0xFFFFFF);
    // The visible region is in surface coordinates, while drawing is relative to the origin (3,
    // 2). The first visible pixel, (2, 1), is therefore (-1, -1) to the context.
    const device::Region visible(RECT{2, 1, 9, 7});
    HDC dc = device::CreateSurfaceDC(surface, {3, 2}, visible);
    const auto before = surface.generation();
    RECT huge{-50, -50, 50, 50};
    FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_GT(surface.generation(), before);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(surface.at(x, y) == 0, x >= 2 && x < 9 && y >= 1 && y < 7) << x << "," << y;

    // Shifted by the origin, this clip covers x 3 to 5 and y 2 to 4 on the surface. The white fill
    // thus reaches (4, 3) but leaves (5, 2) black.
    HRGN logical = CreateRectRgn(0, 0, 2, 2);  // the context's own coordinates
    SelectClipRgn(dc, logical);
    DeleteObject(logical);
    FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(surface.at(3, 2), 0xFFFFFFu);
    EXPECT_EQ(surface.at(4, 3), 0xFFFFFFu);
    EXPECT_EQ(surface.at(5, 2), 0u);
    EXPECT_EQ(GetPixel(dc, 0, 0), kWhite);
    // Logical (2, 0) is surface (5, 2): inside the visible region but outside the clip, so it
    // can't be read.
    EXPECT_EQ(GetPixel(dc, 2, 0), CLR_INVALID);
    EXPECT_EQ(device::SurfaceOf(dc), &surface);
    EXPECT_EQ(device::OriginOf(dc).x, 3);
    // The refusal must leave the context alive, as DestroySurfaceDC still has to end it; after
    // that its handle leads to no surface.
    EXPECT_EQ(DeleteDC(dc), FALSE);  // a window's context is not a memory context
    device::DestroySurfaceDC(dc);
    EXPECT_EQ(device::SurfaceOf(dc), nullptr);
}

}  // namespace
