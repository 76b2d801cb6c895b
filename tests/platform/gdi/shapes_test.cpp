// Pixel rules of the filled and framed shapes and of lines.
#include <functional>

#include "tests/platform/gdi/picture.h"

namespace {

// Draws with a pen and a brush selected, then restores and deletes them.
void WithObjects(HDC dc, HGDIOBJ pen, HGDIOBJ brush, const std::function<void(HDC)>& draw) {
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    draw(dc);
    // Both old objects go back before the deletes, because a selected object cannot be deleted.
    // The function takes ownership of the pen and brush, which lets callers create them in the
    // argument list; stock objects may be passed too, as deleting them does nothing.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

HGDIOBJ Pen(int width, COLORREF colour) { return CreatePen(PS_SOLID, width, colour); }
HGDIOBJ Brush(COLORREF colour) { return CreateSolidBrush(colour); }
HGDIOBJ NoPen() { return GetStockObject(NULL_PEN); }
HGDIOBJ NoBrush() { return GetStockObject(NULL_BRUSH); }

// Uses whatever pen is selected; called on a fresh context, that is the stock black pen. The
// list's points lie in one array that lives until the call returns, so Polyline can read them
// through begin().
void Line(HDC dc, std::initializer_list<POINT> points) {
    Polyline(dc, points.begin(), static_cast<int>(points.size()));
}

// A drawing made on a fresh white 8x6 picture and the art it must leave: six rows of eight
// letters. The name is printed when the case fails.
struct ShapeCase {
    const char* name;
    std::function<void(HDC)> draw;
    std::string expected;
};

const ShapeCase kShapes[] = {
    {"FillRect covers left..right-1 and top..bottom-1",
     [](HDC dc) {
         RECT rect{1, 1, 4, 3};
         FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
     },
     Art({"........", ".###....", ".###....", "........", "........", "........"})},
    {"Rectangle frames inside with the pen and fills the rest",
     [](HDC dc) {
         // Right and bottom are exclusive: the frame runs over columns 1 to 5 and rows 1 to 4,
         // which leaves a 3x2 inside for the brush.
         WithObjects(dc, Pen(1, kBlack), Brush(kRed), [](HDC d) { Rectangle(d, 1, 1, 6, 5); });
     },
     Art({"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"})},
    {"Rectangle with the null pen fills the whole rectangle",
     [](HDC dc) { WithObjects(dc, NoPen(), Brush(kRed), [](HDC d) { Rectangle(d, 1, 1, 6, 5); }); },
     Art({"........", ".rrrrr..", ".rrrrr..", ".rrrrr..", ".rrrrr..", "........"})},
    {"Rectangle with the null brush draws the outline only",
     [](HDC dc) {
         WithObjects(dc, Pen(1, kBlack), NoBrush(), [](HDC d) { Rectangle(d, 1, 1, 6, 5); });
     },
     Art({"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"})},
    {"Rectangle with swapped corners is the same rectangle",
     [](HDC dc) {
         // The corners are put in order before drawing, so the exclusive edges are still the
         // larger coordinates, 6 and 5.
         WithObjects(dc, Pen(1, kBlack), Brush(kRed), [](HDC d) { Rectangle(d, 6, 5, 1, 1); });
     },
     Art({"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"})},
    {"a 2-pixel pen frames two pixels inside",
     [](HDC dc) {
         // Two pixels of pen on each side of the 7x6 area leave columns 2 to 4 and rows 2 to 3 for
         // the brush.
         WithObjects(dc, Pen(2, kBlack), Brush(kRed), [](HDC d) { Rectangle(d, 0, 0, 7, 6); });
     },
     Art({"#######.", "#######.", "##rrr##.", "##rrr##.", "#######.", "#######."})},
    {"a rectangle too thin for an inside is all pen",
     [](HDC dc) {
         WithObjects(dc, Pen(1, kBlack), Brush(kRed), [](HDC d) {
             // At two rows high, the top and bottom edges already meet, so no red shows.
             Rectangle(d, 1, 1, 6, 3);
             Rectangle(d, 1, 4, 2, 6);
         });
     },
     Art({"........", ".#####..", ".#####..", "........", ".#......", ".#......"})},
    {"RoundRect cuts the corners of its ellipses",
     [](HDC dc) {
         // The last two arguments are the full width and height of the corner ellipse, so 4 means
         // a radius of 2; at that size just one pixel goes from each corner.
         WithObjects(dc, Pen(1, kBlack), NoBrush(), [](HDC d) { RoundRect(d, 0, 0, 8, 6, 4, 4); });
     },
     Art({".######.", "#......#", "#......#", "#......#", "#......#", ".######."})},
    {"RoundRect without corners is a Rectangle",
     [](HDC dc) {
         WithObjects(dc, Pen(1, kBlack), Brush(kRed),
                     [](HDC d) { RoundRect(d, 1, 1, 6, 5, 0, 0); });
     },
     Art({"........", ".#####..", ".#rrr#..", ".#rrr#..", ".#####..", "........"})},
    {"a polyline leaves its end point unset",
     [](HDC dc) {
         // Paints x from 1 to 4 and leaves (5, 1) white.
         Line(dc, {{1, 1}, {5, 1}});
     },
     Art({"........", ".####...", "........", "........", "........", "........"})},
    {"a closed polyline of five points draws the whole box",
     [](HDC dc) {
         // Each segment omits its end, but the next one starts there, and the last end, (1, 1),
         // was painted by the first segment. The box therefore has no gaps.
         Line(dc, {{1, 1}, {5, 1}, {5, 4}, {1, 4}, {1, 1}});
     },
     Art({"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........"})},
    {"a shallow diagonal steps like Bresenham's line",
     [](HDC dc) {
         // The exact height at x = 1 is 0.5, and the tie stays on row 0; this gives pairs of
         // pixels on rows 0, 1 and 2, with the end (6, 3) unset.
         Line(dc, {{0, 0}, {6, 3}});
     },
     Art({"##......", "..##....", "....##..", "........", "........", "........"})},
    {"a steep line drawn upwards",
     [](HDC dc) {
         // Here y is the longer axis, so there is one pixel per row. At y = 4 the exact x is 1.5,
         // and the tie again stays on the starting side, column 1.
         Line(dc, {{1, 5}, {3, 1}});
     },
     Art({"........", "........", "..#.....", "..#.....", ".#......", ".#......"})},
    {"a 2-pixel horizontal line covers the row above and its own",
     [](HDC dc) {
         // An even width has no middle row, so the extra one goes above: rows 2 and 3 for y = 3.
         // The end column 6 stays unset.
         WithObjects(dc, Pen(2, kBlack), NoBrush(), [](HDC d) { Line(d, {{1, 3}, {6, 3}}); });
     },
     Art({"........", "........", ".#####..", ".#####..", "........", "........"})},
    {"a 2-pixel vertical line covers the column left of it and its own",
     [](HDC dc) {
         // The extra column goes to the left: columns 2 and 3 for x = 3.
         WithObjects(dc, Pen(2, kBlack), NoBrush(), [](HDC d) { Line(d, {{3, 1}, {3, 5}}); });
     },
     Art({"........", "..##....", "..##....", "..##....", "..##....", "........"})},
    {"the null pen draws no line",
     [](HDC dc) { WithObjects(dc, NoPen(), NoBrush(), [](HDC d) {
                      Line(d, {{0, 0}, {7, 0}});
                  }); },
     Art({"........", "........", "........", "........", "........", "........"})},
    {"PatBlt BLACKNESS and PATCOPY with the selected brush",
     [](HDC dc) {
         // BLACKNESS does not use the brush, so none is selected for it.
         PatBlt(dc, 0, 0, 3, 2, BLACKNESS);
         // PatBlt takes a width and a height where Rectangle takes a second corner: this covers
         // columns 4 to 5 and rows 3 to 4.
         WithObjects(dc, NoPen(), Brush(kBlue), [](HDC d) { PatBlt(d, 4, 3, 2, 2, PATCOPY); });
     },
     Art({"###.....", "###.....", "........", "....bb..", "....bb..", "........"})},
    {"a rounded rectangle far larger than the bitmap fills it",
     [](HDC dc) {
         // The frame lies about 2^29 pixels away on each side, so the bitmap sees just the brush.
         // Sizes reach 2^30 here, and squaring one overflows 32 bits.
         WithObjects(dc, Pen(2, kBlack), Brush(kRed),
                     [](HDC d) { RoundRect(d, -(1 << 29), -(1 << 29), 1 << 29, 1 << 29, 8, 8); });
     },
     Art({"rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr"})},
    {"shapes are clipped to the bitmap",
     [](HDC dc) {
         // Only the top edge, row 3, falls on the bitmap; the left, right and bottom edges lie
         // outside, so rows 4 and 5 are red from side to side.
         WithObjects(dc, Pen(1, kBlack), Brush(kRed), [](HDC d) { Rectangle(d, -2, 3, 20, 9); });
     },
     Art({"........", "........", "........", "########", "rrrrrrrr", "rrrrrrrr"})},
};

TEST(Shapes, FollowThePlatformsPixelRules) {
    for (const ShapeCase& c : kShapes) {
        // A new picture for each case keeps pixels and selected objects from carrying over.
        Picture picture(8, 6);
        c.draw(picture.dc());
        EXPECT_EQ(picture.art(), c.expected) << c.name;
    }
}

TEST(Shapes, AFramedMonthCellCoversExactlyItsThirtyFivePixels) {
    Picture picture(240, 268);
    WithObjects(picture.dc(), Pen(1, RGB(198, 190, 181)), Brush(RGB(217, 197, 176)),
                [](HDC d) { Rectangle(d, 1, 57, 36, 92); });
    // The box starts inside out, so the first drawn pixel sets all four sides, and a blank picture
    // fails the checks below. Right and bottom are inclusive here: 1 to 35 is 35 pixels.
    RECT drawn{240, 268, -1, -1};
    for (int y = 0; y < 268; ++y)
        for (int x = 0; x < 240; ++x)
            if (picture.at(x, y) != kWhite) {
                drawn = {std::min<LONG>(drawn.left, x), std::min<LONG>(drawn.top, y),
                         std::max<LONG>(drawn.right, x), std::max<LONG>(drawn.bottom, y)};
            }
    EXPECT_EQ(drawn.left, 1);
    EXPECT_EQ(drawn.top, 57);
    EXPECT_EQ(drawn.right, 35);
    EXPECT_EQ(drawn.bottom, 91);
    // Pen colour at two opposite corners, and brush colour one pixel further in.
    EXPECT_EQ(picture.at(1, 57), RGB(198, 190, 181));
    EXPECT_EQ(picture.at(35, 91), RGB(198, 190, 181));
    EXPECT_EQ(picture.at(2, 58), RGB(217, 197, 176));
}

// A clip that cuts through a rounded frame leaves the rows it shows as the
// unclipped frame draws them.
TEST(Shapes, AClippedRoundedFrameShowsTheRowsOfTheWholeFrame) {
    Picture whole(8, 6), clipped(8, 6);
    // Bottom is exclusive, so the band shows rows 1 and 2.
    HRGN band = CreateRectRgn(0, 1, 8, 3);
    SelectClipRgn(clipped.dc(), band);
    DeleteObject(band);
    for (const Picture* picture : {&whole, &clipped})
        WithObjects(picture->dc(), Pen(2, kBlack), Brush(kRed),
                    [](HDC d) { RoundRect(d, 0, -2, 8, 6, 4, 4); });
    // A row of art is 8 letters and a line end, 9 characters, so row 1 starts at 9 and two rows
    // take 18. The other rows are left out because the clipped picture reads as '?' there.
    const std::string rows = whole.art().substr(9, 18);  // rows 1 and 2
    EXPECT_EQ(rows, Art({"##rrrr##", "##rrrr##"}));
    EXPECT_EQ(clipped.art().substr(9, 18), rows);
}

TEST(Shapes, SetPixelAndGetPixelHonourTheBitmapsBounds) {
    Picture picture(4, 3);
    EXPECT_EQ(SetPixel(picture.dc(), 3, 2, kRed), kRed);
    EXPECT_EQ(picture.at(3, 2), kRed);
    // Column 3 is the last of four; a write or read beyond it answers CLR_INVALID.
    EXPECT_EQ(SetPixel(picture.dc(), 4, 0, kRed), CLR_INVALID);
    EXPECT_EQ(picture.at(4, 0), CLR_INVALID);
    EXPECT_EQ(picture.at(-1, 0), CLR_INVALID);
}

}  // namespace
