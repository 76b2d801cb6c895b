// The Color page: the colouring styles, the swatches and their picker, and
// the preview of the month view's colouring.
#include <gtest/gtest.h>

#include "core/settings.h"
#include "resources/options_resources.h"
#include "tests/options/sheet_fixture.h"

namespace options_test {
namespace {

constexpr int kColorPage = 2;
// The preview's top left corner in the page's client coordinates; PreviewPixel adds its own
// offsets to it.
constexpr POINT kPreviewAt = {148, 132};

// Choices are made on the page inside RunSheet and checked in three places: the painted pixels,
// the Settings in memory, and the registry. The difference matters because a picked colour or
// style reaches Settings at once, while the registry changes only when the sheet ends with ok.
class ColourPageTest : public SheetTest {
protected:
    // The page is found through a control that stands on it, the same one that TapOnPage is given.
    static HWND ColorPage() { return Page(IDC_CALENDAR_STYLE); }
    static HWND Picker() { return TopWindow(u"Color Picker"); }
    // The preview's pixel at (x, y) of the 71 x 40 picture.
    static COLORREF PreviewPixel(int x, int y) {
        return ColorAt(ColorPage(), kPreviewAt.x + x, kPreviewAt.y + y);
    }
};

TEST_F(ColourPageTest, ASwatchOpensThePickerOnItsColourAndThePickHoldsBeforeApply) {
    const std::string before = RegistryFile();
    RunSheet(
        kColorPage,
        [] {
            TapOnPage(IDC_CALENDAR_STYLE, 100, 190);  // near the bottom of "All day color"
            ASSERT_NE(Picker(), nullptr);
            // Swatches count from 0, seven to a row: 13 is column 6 of the second row, which
            // starts at y = 30. The point is (148, 38) in the picker.
            POINT black = {8 + 22 * 6 + 8, 30 + 8};  // swatch 13
            ClientToScreen(Picker(), &black);
            testdevice::Tap(black.x, black.y);
            Idle();
            TapWindow(GetDlgItem(Picker(), IDC_PICKER_OK));
            EXPECT_EQ(Picker(), nullptr);
            EXPECT_EQ(Settings.alldaycolor, RGB(0, 0, 0));
            EXPECT_EQ(ColorAt(ColorPage(), 100, 185), RGB(0, 0, 0)) << "the swatch is repainted";
        },
        SheetEnd::Cancel);
    EXPECT_EQ(Settings.alldaycolor, RGB(0, 0, 0)) << "in force until the program ends";
    EXPECT_EQ(RegistryFile(), before) << "but not stored";
}

TEST_F(ColourPageTest, TapsBesideOrOnTheOutlineOfASwatchOpenNothing) {
    RunSheet(kColorPage, [] {
        // The first four points lie just outside the colour area that the test above taps at (100,
        // 190): two above it, one on its left and one on its right. The last is far from it.
        for (POINT tap :
             {POINT{100, 176}, POINT{100, 178}, POINT{89, 185}, POINT{119, 185}, POINT{150, 70}}) {
            TapOnPage(IDC_CALENDAR_STYLE, tap.x, tap.y);
            EXPECT_EQ(Picker(), nullptr) << tap.x << "," << tap.y;
            // Should a picker open after all, it is cancelled so that the next point starts
            // without one. The message is posted, and Idle lets it be handled.
            if (HWND picker = Picker()) PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
            Idle();
        }
    });
}

TEST_F(ColourPageTest, OkStoresTheTwoStylesAndTheNineColours) {
    // The three runs build on each other: the calendar style chosen here is not touched again and
    // must still be stored after the last run.
    RunSheet(kColorPage, [] {
        Choose(IDC_ROW_COLOR_INDEX, 2);
        Choose(IDC_CALENDAR_STYLE, 1);
    });
    EXPECT_EQ(StoredDword(u"rowcolorindex"), 2u);
    RunSheet(kColorPage, [] {
        EXPECT_EQ(ListText(IDC_ROW_COLOR_INDEX, 4), u"by calendar") << "after the four";
        Choose(IDC_ROW_COLOR_INDEX, 4);
    });
    EXPECT_EQ(StoredDword(u"rowcolorindex"), 4u);
    RunSheet(kColorPage, [] { Choose(IDC_ROW_COLOR_INDEX, 2); });
    EXPECT_EQ(StoredDword(u"calendarcolorstyle"), 1u);
    // No run touched a colour, so ok writes the colours even when they are unchanged; these two
    // stand for the nine.
    EXPECT_EQ(StoredDword(u"row1color"), static_cast<DWORD>(RGB(214, 222, 239)));
    EXPECT_EQ(StoredDword(u"datecolor"), static_cast<DWORD>(RGB(0, 0, 0)));
    EXPECT_EQ(Settings.rowcolorindex, 2u);
}

// Only an outside edit of the registry stores such values.
TEST_F(ColourPageTest, StoredStylesNamingNoEntryShowTheFirstAndOkMendsThem) {
    // The last entry is 4, so 9 names none. 0xFFFFFFFF becomes -1 as a signed index, which a combo
    // box takes as no selection.
    StoreDword(u"rowcolorindex", 9);
    StoreDword(u"calendarcolorstyle", 0xFFFFFFFF);
    RunSheet(kColorPage, [] {
        EXPECT_EQ(ListText(IDC_ROW_COLOR_INDEX, Selected(IDC_ROW_COLOR_INDEX)), u"by rows");
        EXPECT_EQ(Selected(IDC_CALENDAR_STYLE), 0);
    });
    EXPECT_EQ(StoredDword(u"rowcolorindex"), 0u);
    EXPECT_EQ(StoredDword(u"calendarcolorstyle"), 0u);
}

// The weekend columns of the preview are the second row colour.
TEST_F(ColourPageTest, TheWeekendPreviewPutsTheWeekendWhereTheUsersWeekHasIt) {
    constexpr COLORREF kWeekend = RGB(228, 228, 203);
    constexpr COLORREF kWeekday = RGB(255, 255, 255);
    constexpr struct {
        const char* locale;
        COLORREF firstColumn, sixthColumn;
    } kCases[] = {
        {"en_US.UTF-8", kWeekend, kWeekday},  // Sunday first
        {"de_DE.UTF-8", kWeekday, kWeekend},  // Monday first
    };
    // A preview column is about 10 pixels wide, so x = 5 falls in the first and x = 55 in the
    // sixth: Sunday and Friday in the American week, Monday and Saturday in the German one.
    for (const auto& c : kCases) {
        UseLocale(c.locale);
        RunSheet(
            kColorPage,
            [&] {
                EXPECT_EQ(PreviewPixel(5, 33), kWeekday) << "alternate rows: a white week";
                Choose(IDC_CALENDAR_STYLE, 1);
                EXPECT_EQ(Settings.calendarcolorstyle, 1u);
                EXPECT_EQ(PreviewPixel(5, 33), c.firstColumn) << c.locale;
                EXPECT_EQ(PreviewPixel(55, 33), c.sixthColumn) << c.locale;
            },
            SheetEnd::Cancel);
        // Cancel leaves the chosen style in force in memory, and the next round's first check
        // expects alternate rows again.
        Settings.calendarcolorstyle = 0;
    }
}

}  // namespace
}  // namespace options_test
