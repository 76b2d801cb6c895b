// The Icons page: three pages of sixteen slots, the category of each slot,
// and the icon picker.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/controls/combo_box.h"
#include "resources/options_resources.h"
#include "tests/options/sheet_fixture.h"

namespace options_test {
namespace {

// Zero-based position of the tab, counted as ShowPage does: Options 0, Times 1, Color 2, Category
// 3, Icons 4.
constexpr int kIconsPage = 4;
constexpr POINT kPickerOnPage = {95, 18};

class IconsPageTest : public SheetTest {
protected:
    // Found through a control that sits on the page, so it answers null while another page is
    // shown.
    static HWND IconsPage() { return Page(IDC_SLOT_PAGE_BUTTON); }
    static void PressPageButton() { TapWindow(Control(IDC_SLOT_PAGE_BUTTON)); }
    static std::u16string Shown(int list) { return TextOf(Control(list)); }
    static std::u16string SelectedText(int list) { return ListText(list, Selected(list)); }
    // The slot's icon box on the page, left column or right.
    static void TapIconBox(int column, int row) {
        // The columns' boxes start at x 97 and 210 and the rows lie 23 pixels apart from y 27; the
        // 9 moves the tap inside the box. Column 1, row 2 gives (219, 82), which on the first slot
        // page is slot 8 + 2 = 10.
        TapOnPage(IDC_SLOT_PAGE_BUTTON, (column == 0 ? 97 : 210) + 9, 27 + 23 * row + 9);
    }
    // Knows the picker by its scroll-down button. GetDlgItem finds hidden children too, so the
    // picker is still recognised once it is scrolled to the end and that button is no longer
    // visible.
    static HWND Picker() {
        HWND window = Foreground();
        return GetDlgItem(window, IDC_SCROLL_DOWN) != nullptr ? window : nullptr;
    }
    static bool Shows(int button) { return IsWindowVisible(GetDlgItem(Picker(), button)) != 0; }
    static void PressInPicker(int button) { TapWindow(GetDlgItem(Picker(), button)); }
    // A tap on grid cell (row, column) of the picker.
    static void TapCell(int row, int column) {
        // The middle of a 20-pixel cell in the picker's client area: row 8, column 3 gives (99,
        // 174). The row counts from the top of the visible grid, so the icon hit there also
        // depends on how far the picker is scrolled.
        POINT point = {29 + 20 * column + 10, 4 + 20 * row + 10};
        ClientToScreen(Picker(), &point);
        testdevice::Tap(point.x, point.y);
        Idle();
    }
};

TEST_F(IconsPageTest, TheButtonStepsThroughThreeSlotPagesAndNamesTheShownOne) {
    // Slots 4, 20 and 36 are 16 * page + 4, the fifth row of each slot page, so a single list
    // shows all three in turn.
    StoreText(u"displayiconstring4", u"Business");
    StoreText(u"displayiconstring20", u"Holiday");
    StoreText(u"displayiconstring36", u"Personal");
    RunSheet(kIconsPage, [] {
        const int fifthRow = IDC_FIRST_SLOT_LIST + 4;
        EXPECT_EQ(TextOf(Control(IDC_SLOT_PAGE_BUTTON)), u"Page 1 >>");
        EXPECT_EQ(SelectedText(fifthRow), u"Business");
        EXPECT_EQ(SelectedText(fifthRow + 1), u"---") << "an empty slot";
        // What the list shows after each press; the third press wraps round to the first slot
        // page.
        constexpr const char16_t* kShown[] = {u"Holiday", u"Personal", u"Business"};
        constexpr const char16_t* kButton[] = {u"Page 2 >>", u"Page 3 >>", u"Page 1 >>"};
        for (int step = 0; step < 3; ++step) {
            PressPageButton();
            EXPECT_EQ(SelectedText(fifthRow), kShown[step]) << step;
            EXPECT_EQ(TextOf(Control(IDC_SLOT_PAGE_BUTTON)), kButton[step]) << step;
        }
    });
}

TEST_F(IconsPageTest, ListsOfferTheCategoriesAndMatchASlotWhateverItsCase) {
    StoreText(u"displayiconstring0", u"hOLIDAY");
    RunSheet(
        kIconsPage,
        [] {
            const int list = IDC_FIRST_SLOT_LIST;
            // Two fixed entries, "---" for an empty slot and "(None)", then four categories.
            EXPECT_EQ(SendMessageW(Control(list), CB_GETCOUNT, 0, 0), 6);
            EXPECT_EQ(ListText(list, 0), u"---");
            EXPECT_EQ(ListText(list, 1), u"(None)");
            EXPECT_EQ(ListText(list, 2), u"Business");
            EXPECT_EQ(SelectedText(list), u"Holiday");
            // Matching ignores case only to select an entry; showing the page must not rewrite the
            // setting in the category's own spelling.
            EXPECT_EQ(std::u16string(Settings.displayiconstring[0]), u"hOLIDAY")
                << "kept as stored";
            Choose(list + 9, 1);  // slot 9, the right column's second row
            EXPECT_EQ(std::u16string(Settings.displayiconstring[9]), u"(None)");
            EXPECT_EQ(StoredText(u"displayiconstring9"), u"(None)") << "stored at once";
        },
        SheetEnd::Cancel);
    // Cancel does not take back a choice that was stored while the sheet was open, and it leaves
    // the spelling of the untouched slot alone.
    EXPECT_EQ(StoredText(u"displayiconstring9"), u"(None)");
    EXPECT_EQ(StoredText(u"displayiconstring0"), u"hOLIDAY");
}

TEST_F(IconsPageTest, ThePickerScrollsItsThirtyNineIconsByOneRow) {
    RunSheet(kIconsPage, [] {
        // Right column, third row: slot 8 + 2 = 10, which the last check of this test reads.
        TapIconBox(1, 2);
        ASSERT_NE(Picker(), nullptr);
        EXPECT_FALSE(Shows(IDC_SCROLL_UP));
        EXPECT_TRUE(Shows(IDC_SCROLL_DOWN));
        // Thirty-nine icons in four columns fill ten rows and the grid shows nine, so a single
        // step reaches the end.
        PressInPicker(IDC_SCROLL_DOWN);
        ASSERT_NE(Picker(), nullptr) << "scrolling keeps the picker open";
        EXPECT_TRUE(Shows(IDC_SCROLL_UP));
        EXPECT_FALSE(Shows(IDC_SCROLL_DOWN)) << "ten rows: one step down shows the last";
        // Scrolled by one row, visible row 8 is row 9 of the icons: 9 * 4 + 3 = 39, one past the
        // last icon, 38.
        TapCell(8, 3);  // icon 39 would be there: an empty cell
        ASSERT_NE(Picker(), nullptr) << "a tap on an empty cell keeps the picker open";
        PressInPicker(IDC_SCROLL_UP);
        EXPECT_FALSE(Shows(IDC_SCROLL_UP));
        EXPECT_TRUE(Shows(IDC_SCROLL_DOWN));
        TapCell(0, 0);  // icon 0
        EXPECT_EQ(Picker(), nullptr);
    });
    EXPECT_EQ(Settings.displayicon[10], 0);
}

TEST_F(IconsPageTest, APickedIconIsStoredAtOnceAndKeptAfterCancel) {
    RunSheet(
        kIconsPage,
        [] {
            PressPageButton();  // slots 16 to 31
            TapIconBox(0, 4);   // slot 20
            ASSERT_NE(Picker(), nullptr);
            // This point is in the picker's client area and the box below is in the page's; both
            // are turned into screen coordinates, as they can only be compared there. For row 4
            // the y values before that are 110 and 128.
            POINT pointer = {7 + 4, 23 * 4 + 14 + 4};  // the slot's own icon, in the pointer
            ClientToScreen(Picker(), &pointer);
            POINT box = {97 + 9, 27 + 23 * 4 + 9};
            ClientToScreen(IconsPage(), &box);
            EXPECT_LE(std::abs(pointer.y - box.y), 6) << "the pointer lies over the slot's box";
            TapCell(1, 1);  // icon 5
            EXPECT_EQ(Picker(), nullptr) << "closed on release";
            // Read while the sheet is still open, so neither "ok" nor Cancel can have stored it.
            EXPECT_EQ(Settings.displayicon[20], 5);
            EXPECT_EQ(StoredDword(u"displayicon20"), 5u);
        },
        SheetEnd::Cancel);
    // Read again after Cancel, which must not bring the former icon back.
    EXPECT_EQ(Settings.displayicon[20], 5);
    EXPECT_EQ(StoredDword(u"displayicon20"), 5u);
}

}  // namespace
}  // namespace options_test
