// The colour picker: its swatches, its slider and what it answers.
#include "options/colour_picker.h"

#include <gtest/gtest.h>

namespace {

TEST(PickerSwatchAt, FindsTheFillOfEachSwatchButNotItsOutlineOrTheGaps) {
    constexpr struct {
        int x, y, swatch;
    } kCases[] = {
        {8, 8, 0},     {24, 24, 0},   {16, 16, 0},  {7, 16, -1},   {25, 16, -1},  // outline
        {27, 16, -1},                                                             // gap
        {30, 8, 1},    {140, 8, 6},   {156, 24, 6}, {157, 24, -1}, {8, 30, 7},
        {146, 40, 13}, {146, 47, -1}, {80, 60, -1},
    };
    for (const auto& c : kCases) EXPECT_EQ(PickerSwatchAt(c.x, c.y), c.swatch) << c.x << "," << c.y;
}

}  // namespace
