// The icon picker's slots, grid cells and balloon outline.
#include "options/icon_picker.h"

#include <gtest/gtest.h>

namespace {

TEST(SlotNumber, CountsSixteenSlotsPerPageLeftColumnFirst) {
    EXPECT_EQ(SlotNumber(1, 0, 0), 0);
    EXPECT_EQ(SlotNumber(1, 1, 7), 15);
    EXPECT_EQ(SlotNumber(2, 0, 4), 20);  // list 1054 on slot page 2
    EXPECT_EQ(SlotNumber(3, 1, 7), 47);
}

TEST(IconCellAt, FindsCellsStrictlyInsideTheirTwentyPixelPitch) {
    constexpr struct {
        int x, y, scroll, icon;
    } kCases[] = {
        {30, 5, 0, 0},
        {48, 23, 0, 0},
        {49, 10, 0, kNoIconCell},  // between columns
        {29, 10, 0, kNoIconCell},
        {50, 5, 0, 1},
        {108, 5, 0, 3},
        {30, 24, 0, kNoIconCell},
        {30, 25, 0, 4},
        {108, 183, 0, 35},
        {30, 170, 1, 36},
        {70, 183, 1, 38},
        {108, 183, 1, 39},  // past the last built-in icon: a cell all the same
    };
    for (const auto& c : kCases)
        EXPECT_EQ(IconCellAt(c.x, c.y, c.scroll), c.icon) << c.x << "," << c.y << " +" << c.scroll;
}

TEST(CreateBalloonRegion, KeepsTheBodyAndThePointerBesideTheTappedRow) {
    constexpr struct {
        int column, row, x, y;
        BOOL inside;
    } kCases[] = {
        {0, 0, 60, 100, TRUE},  // the body
        {0, 0, 10, 10, TRUE},   // the pointer of row 0: rows 6 to 29
        {0, 0, 10, 5, FALSE},   {0, 0, 10, 30, FALSE},   {0, 0, 120, 10, FALSE},  // no right strip
        {0, 3, 0, 75, TRUE},    {0, 3, 24, 98, TRUE},    {0, 3, 10, 99, FALSE},
        {1, 7, 130, 170, TRUE}, {1, 7, 10, 170, FALSE},  {1, 7, 130, 160, FALSE},
        {0, 0, 25, 0, FALSE},   {0, 0, 30, 0, FALSE},    {0, 0, 31, 0, TRUE},  // rounded corner
        {0, 0, 26, 3, FALSE},   {0, 0, 27, 3, TRUE},     {0, 0, 112, 204, FALSE},
        {0, 0, 106, 204, TRUE}, {0, 0, 107, 204, FALSE}, {0, 0, 25, 5, TRUE},
    };
    for (const auto& c : kCases) {
        HRGN region = CreateBalloonRegion(c.column, c.row);
        EXPECT_EQ(PtInRegion(region, c.x, c.y), c.inside)
            << "column " << c.column << " row " << c.row << " at " << c.x << "," << c.y;
        DeleteObject(region);
    }
}

}  // namespace
