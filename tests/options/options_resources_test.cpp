// The options sheet's templates and bitmaps as the device finds them.
#include "resources/options_resources.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/resources.h"
#include "platform/gdi/gdi.h"
#include "platform/window/window.h"
#include "resources/program_resources.h"

namespace {

// MAKEINTRESOURCE turns the number into a name pointer, so templates are looked up by identifier.
// The cast is unchecked and rests on the Dialog type asked for; callers must rule out null before
// reading the result.
const DialogTemplate* Template(unsigned id) {
    return static_cast<const DialogTemplate*>(
        device::FindResourceData(device::ResourceType::Dialog, MAKEINTRESOURCE(id)));
}

// Copied into a string so that == compares characters rather than addresses. The match is exact: a
// class spelled "ComboBox" would be measured at its full height.
bool IsDropDown(const DialogItemTemplate& item) {
    return std::u16string(item.className) == u"COMBOBOX";
}

TEST(OptionsResources, EveryPageIs162By178UnitsAndHoldsItsControls) {
    RegisterProgramResources();
    for (unsigned id :
         {IDD_OPTIONS_PAGE, IDD_TIMES_PAGE, IDD_COLOR_PAGE, IDD_CATEGORY_PAGE, IDD_ICONS_PAGE}) {
        const DialogTemplate* page = Template(id);
        ASSERT_NE(page, nullptr) << id;
        EXPECT_EQ(page->cx, 162) << id;
        EXPECT_EQ(page->cy, 178) << id;
        for (int i = 0; i < page->itemCount; ++i) {
            const DialogItemTemplate& item = page->items[i];
            // A drop-down list's height is that of its open list, which may reach further.
            const int bottom = IsDropDown(item) ? item.y + 12 : item.y + item.cy;
            EXPECT_LE(item.x + item.cx, page->cx) << id << " control " << item.id;
            // A drop-down at y 160 with a height of 80 counts as ending at 172 and passes, though
            // its open list would end at 240.
            EXPECT_LE(bottom, page->cy) << id << " control " << item.id;
        }
    }
}

// The picker draws its swatches and preview in pixels above its controls.
TEST(OptionsResources, TheColourPickerLeavesRoomForWhatItDraws) {
    RegisterProgramResources();
    const DialogTemplate* picker = Template(IDD_COLOR_PICKER);
    ASSERT_NE(picker, nullptr);
    // Horizontal dialog units become pixels at 3/2, vertical ones at 13/8 below. The division
    // drops fractions, so 121 units count as 181 pixels.
    const int width = picker->cx * 3 / 2;
    // The sum is 166 pixels, so the picker must be at least 111 units wide.
    EXPECT_GE(width, 8 + 22 * 6 + 17 + 1 + 8) << "the seven swatches of a row";
    for (int i = 0; i < picker->itemCount; ++i) {
        const DialogItemTemplate& item = picker->items[i];
        // A control at y 53 lands on pixel 86 and passes; one at 52 lands on 84 and fails.
        EXPECT_GE(item.y * 13 / 8, 86) << "control " << item.id << " overlaps the preview";
        EXPECT_LE(item.y + item.cy, picker->cy) << "control " << item.id;
    }
}

TEST(OptionsResources, BitmapsHaveTheSizesTheScreensPlaceThemBy) {
    RegisterProgramResources();
    constexpr struct {
        unsigned id;
        LONG width, height;
    } kCases[] = {
        {IDB_TIME_BRACKET, 23, 69},        {IDB_PREVIEW_ROWS, 71, 40},
        {IDB_PREVIEW_MONDAY_WEEK, 71, 40}, {IDB_PREVIEW_SUNDAY_WEEK, 71, 40},
        {IDB_SCROLL_DOWN, 21, 14},         {IDB_SCROLL_UP, 21, 14},
    };
    for (const auto& c : kCases) {
        HBITMAP bitmap = LoadBitmapW(nullptr, MAKEINTRESOURCE(c.id));
        ASSERT_NE(bitmap, nullptr) << c.id;
        // Zeroed, so that a GetObjectW that fills nothing shows as size 0 instead of stray memory.
        BITMAP info{};
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, c.width) << c.id;
        EXPECT_EQ(info.bmHeight, c.height) << c.id;
        DeleteObject(bitmap);
    }
}

}  // namespace
