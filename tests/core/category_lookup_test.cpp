// Turning an appointment's categories into colours and month-view icons, and
// the device's own category list.
#include "core/category_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/drawing.h"
#include "core/settings.h"
#include "platform/base/local_memory.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"
#include "tests/month/icon_pixels.h"
#include "tests/support/test_device.h"

namespace {

// Each UTF-16 unit becomes one char, which is right for ASCII text only. The result goes into
// failure messages and is never compared.
std::string Narrow(std::u16string_view text) { return {text.begin(), text.end()}; }

TEST(CategoryListHasName, SplitsAtCommasAndLineFeedsAndComparesExactly) {
    constexpr struct {
        const char16_t* list;
        const char16_t* name;
        int expected;
    } kCases[] = {
        {u"Business, Personal", u"Business", 1},
        {u"Business, Personal", u"Personal", 1},
        {u"Business, Personal", u" Personal", 0},  // the slot's own blank is kept
        {u"Business, Personal", u"personal", 0},
        {u"Personal ,Business", u"Personal", 0},  // trailing blanks stay
        {u"Personal ,Business", u"Business", 1},
        {u"Holiday\nWork", u"Work", 1},
        {u",,  Work,", u"Work", 1},
        {u"", u"Work", 0},
        {u"Work", u"", 0},  // an empty slot matches nothing
        {u"   ", u"", 0},
    };
    // Leading blanks of a list entry are skipped before the comparison. In ",,  Work," two empty
    // entries come first, then "  Work" is taken as "Work" and matches, and the last comma adds
    // another empty entry that does no harm.
    for (const auto& c : kCases)
        EXPECT_EQ(CategoryListHasName(c.list, c.name), c.expected)
            << Narrow(c.list) << " / " << Narrow(c.name);
}

TEST(FirstCategory, IsTheUntrimmedTextBeforeTheFirstComma) {
    constexpr struct {
        const char16_t* list;
        const char16_t* expected;
    } kCases[] = {
        {u"Holiday, Business", u"Holiday"},
        {u" Holiday", u" Holiday"},
        {u"Holiday", u"Holiday"},
        {u"", u""},
        {u",Business", u""},
    };
    for (const auto& c : kCases) {
        // The buffer starts as "?" so that the two cases expecting an empty result prove
        // something: a call that wrote no terminator would leave "?" behind and fail.
        WCHAR first[kCategoryNameLength] = {u'?'};
        FirstCategory(c.list, first, kCategoryNameLength);
        EXPECT_EQ(std::u16string_view(first), c.expected) << Narrow(c.list);
    }
    // The length passed counts the terminator, so five units hold "Seas" and the closing zero.
    WCHAR cut[5];
    FirstCategory(u"Seasonal", cut, 5);
    EXPECT_EQ(std::u16string_view(cut), u"Seas");
}

TEST(TrimLeadingSpaces, RemovesOnlyLeadingBlanks) {
    constexpr struct {
        const char16_t* text;
        const char16_t* expected;
    } kCases[] = {
        {u"  Work ", u"Work "}, {u"Work", u"Work"}, {u"   ", u""}, {u"\tWork", u"\tWork"}};
    for (const auto& c : kCases) {
        // The trimming works in place and needs a writable copy of the constant text.
        std::u16string text = c.text;
        TrimLeadingSpaces(text.data());
        // Going through c_str() makes the view end at the first zero. The string object still has
        // its old size after the trim, so comparing it directly would include leftover units.
        EXPECT_EQ(std::u16string_view(text.c_str()), c.expected) << Narrow(c.text);
    }
}

TEST(CategoryColor, IsTheFirstExactMatchOrWhite) {
    // The two "Holiday" records differ in colour so that the result shows which of them was taken.
    CategoryProps records[3] = {{u"Business", RGB(1, 0, 0), 0},
                                {u"Holiday", RGB(2, 0, 0), 0},
                                {u"Holiday", RGB(3, 0, 0), 0}};
    EXPECT_EQ(CategoryColor(u"Holiday", records, 3), RGB(2, 0, 0));
    EXPECT_EQ(CategoryColor(u"holiday", records, 3), kNoCategoryColor);
    EXPECT_EQ(CategoryColor(u" Holiday", records, 3), kNoCategoryColor);
    EXPECT_EQ(CategoryColor(u"Holiday", nullptr, 0), kNoCategoryColor);
}

TEST(MergeCategoryProps, StoredChoicesWinAndTheOthersTakeThePaletteInTurn) {
    // "B" is the one name with a stored choice. "A" and "D" to "J" take eight different colours,
    // and "K" starts the palette again with the colour of "A".
    const CategoryName device[] = {u"A", u"B", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K"};
    CategoryProps stored[1] = {{u"B", RGB(5, 6, 7), -1}};
    CategoryChoice* choices = MergeCategoryProps(device, 10, stored, 1);
    ASSERT_NE(choices, nullptr);
    const COLORREF expected[] = {RGB(119, 119, 255), RGB(5, 6, 7),       RGB(159, 255, 159),
                                 RGB(255, 255, 128), RGB(255, 132, 132), RGB(255, 128, 255),
                                 RGB(255, 176, 98),  RGB(206, 206, 206), RGB(255, 255, 255),
                                 RGB(119, 119, 255)};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(choices[i].color, expected[i]) << i;
        EXPECT_EQ(choices[i].icon, i == 1 ? -1 : 0) << i;
    }
    // The merged array is a block of its own that the caller has to free.
    LocalFree(choices);
}

TEST(ReadDeviceCategories, ListsTheDevicesCategoriesInItsOrder) {
    testdevice::TestDevice device;
    int count = -1;
    CategoryName* names = ReadDeviceCategories(&count);
    ASSERT_NE(names, nullptr);
    // The strings are copied out before the block is freed. The range relies on the count having
    // been set, because the starting value of -1 would put its end before its beginning.
    std::vector<std::u16string> read(names, names + count);
    LocalFree(names);
    const std::vector<std::u16string> expected = {u"Business", u"Holiday", u"Personal",
                                                  u"Seasonal"};
    EXPECT_EQ(read, expected);
}

// A white picture of one month grid's size and the built-in icons.
class CategoryIconsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resources have to be registered before LoadBitmapW can find the icon strip by its
        // number.
        RegisterProgramResources();
        dc_ = CreateCompatibleDC(nullptr);
        picture_ = CreateCompatibleBitmap(dc_, 240, 268);
        previous_ = SelectObject(dc_, picture_);
        PatBlt(dc_, 0, 0, 240, 268, WHITENESS);
        Settings = SettingsRecord{};
        Settings.builtinIconStrip = LoadBitmapW(nullptr, MAKEINTRESOURCE(IDB_ICON_STRIP));
    }
    void TearDown() override {
        // A bitmap cannot be deleted while it is selected into a context, so the previous object
        // goes back first. The strip is deleted before Settings is reset, which would lose its
        // handle.
        SelectObject(dc_, previous_);
        DeleteObject(picture_);
        DeleteDC(dc_);
        DeleteObject(Settings.builtinIconStrip);
        Settings = SettingsRecord{};
    }

    // Whether the 9 x 9 block at (x, y) shows built-in icon `icon` over white.
    bool ShowsIcon(int icon, int x, int y) {
        return views::ShowsIcon(dc_, icon, x, y, RGB(255, 255, 255));
    }

    // Offers every slot to one appointment in cell 9 (row 1, column 2).
    void Offer(LPCWSTR categories, const std::vector<const char16_t*>& slots, int limit) {
        // Slot s is offered with icon 10 + s, so the icon found in the picture tells which slot
        // was drawn: icon 12 belongs to slot 2.
        for (std::size_t s = 0; s < slots.size(); ++s)
            DrawCategoryIcons(dc_, categories, slots[s], count_, 9, 1, 2, placed_[s],
                              static_cast<int>(10 + s), limit);
    }

    HDC dc_ = nullptr;
    HBITMAP picture_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    // Icons drawn so far in each cell. The slots share it, and it carries on from one Offer call
    // to the next.
    int count_[kMonthCellCount] = {};
    // One row of cell flags for each slot, so Offer can take at most eight slots.
    BYTE placed_[8][kMonthCellCount] = {};
};

TEST_F(CategoryIconsTest, UncategorisedAppointmentsFillOneLineBesideTheIndicator) {
    // Slots 0, 2 and 3 take the places at x = 72, 82 and 92. "Work" does not match and uses up no
    // place. Slot 4 would be the fourth icon, finds the single line full and stays unmarked.
    Offer(u"", {u"(None)", u"Work", u"(None)", u"(None)", u"(None)"}, kIconsBesideIndicator);
    EXPECT_EQ(count_[9], 3);
    EXPECT_TRUE(ShowsIcon(10, 72, 106));
    EXPECT_TRUE(ShowsIcon(12, 82, 106));
    EXPECT_TRUE(ShowsIcon(13, 92, 106));
    EXPECT_EQ(placed_[4][9], 0);
}

TEST_F(CategoryIconsTest, AloneTheyFillTheLowerLineThenTheUpperOne) {
    // Three icons fill the line at y = 115, and the fourth starts again at x = 72 on the line ten
    // pixels higher.
    Offer(u"", {u"(None)", u"(None)", u"(None)", u"(None)"}, kIconsAlone);
    EXPECT_EQ(count_[9], 4);
    EXPECT_TRUE(ShowsIcon(10, 72, 115));
    EXPECT_TRUE(ShowsIcon(11, 82, 115));
    EXPECT_TRUE(ShowsIcon(12, 92, 115));
    EXPECT_TRUE(ShowsIcon(13, 72, 105));
}

TEST_F(CategoryIconsTest, ASlotIsPlacedOncePerCellAndNoneOnlyForUncategorised) {
    Offer(u"Business", {u"Business", u"(None)"}, kIconsAlone);
    // This is a second appointment in the same cell, with the counts and flags of the first still
    // in place. "Business" matches again but adds no icon, so the count stays at 1.
    Offer(u"Holiday, Business", {u"Business", u"(None)"}, kIconsAlone);
    EXPECT_EQ(count_[9], 1);
    EXPECT_TRUE(ShowsIcon(10, 72, 115));
    EXPECT_EQ(placed_[1][9], 0);
}

}  // namespace
