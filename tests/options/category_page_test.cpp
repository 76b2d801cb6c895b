// The Category page: the device's categories with their colours, the
// picker on a row's colour, and what apply stores.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/app_state.h"
#include "core/category_props.h"
#include "platform/base/local_memory.h"
#include "platform/controls/list_view.h"
#include "platform/controls/trackbar.h"
#include "resources/options_resources.h"
#include "tests/options/sheet_fixture.h"

namespace options_test {
namespace {

constexpr int kCategoryPage = 3;
// Differs from the palette colours expected below, so a row showing it must have taken it from the
// stored record.
constexpr COLORREF kStoredHoliday = RGB(10, 200, 30);

// Tests seed records with SaveRecord, work the list and the picker inside RunSheet, and compare
// what StoredRecords loads afterwards. Cells are located by asking the list for their rectangles,
// and colours are read from the painted pixels, so a swatch check also covers the repaint after a
// pick.
class CategoryPageTest : public SheetTest {
protected:
    static HWND List() { return Control(IDC_CATEGORY_LIST); }
    static RECT Cell(int row, int column) {
        RECT rect = {};
        rect.top = column;
        rect.left = LVIR_LABEL;
        SendMessageW(List(), LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect));
        return rect;
    }
    static void TapCell(int row, int column) {
        const RECT cell = Cell(row, column);
        POINT point = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ClientToScreen(List(), &point);
        testdevice::Tap(point.x, point.y);
        Idle();
    }
    static COLORREF Swatch(int row) {
        const RECT cell = Cell(row, 1);
        return ColorAt(List(), cell.left + 6, (cell.top + cell.bottom) / 2);
    }
    // Found by its title; null means that no picker is open, which the tests use to tell that a
    // tap did nothing.
    static HWND Picker() { return TopWindow(u"Color Picker"); }
    static void PressInPicker(int button) { TapWindow(GetDlgItem(Picker(), button)); }

    static void SaveRecord(const char16_t* name, COLORREF color) {
        // The name is copied without its terminator, so the zeroed record supplies it; the name
        // must be shorter than the record's array.
        CategoryProps record = {};
        std::char_traits<char16_t>::copy(record.name, name,
                                         std::char_traits<char16_t>::length(name));
        record.color = color;
        SaveCategoryProp(record);
    }
    static std::map<std::u16string, COLORREF> StoredRecords() {
        int count = 0;
        CategoryProps* records = LoadCategoryProps(&count);
        std::map<std::u16string, COLORREF> stored;
        for (int i = 0; i < count; ++i) stored[records[i].name] = records[i].color;
        // The loaded array belongs to the caller. The map has copied names and colours by now, so
        // it can be freed.
        LocalFree(records);
        return stored;
    }
};

TEST_F(CategoryPageTest, CategoriesWithoutARecordTakeThePaletteInTurnAndApplyStoresThem) {
    SaveRecord(u"Holiday", kStoredHoliday);
    RunSheet(kCategoryPage, [] {
        ASSERT_EQ(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), 4);  // Business .. Seasonal
        // Holiday has its own record and uses up no palette entry: Business takes the first
        // colour, Personal the second and Seasonal the third. Without that record, as in the next
        // test, Personal gets the third.
        EXPECT_EQ(Swatch(0), RGB(119, 119, 255));
        EXPECT_EQ(Swatch(1), kStoredHoliday);
        EXPECT_EQ(Swatch(2), RGB(159, 255, 159));
        EXPECT_EQ(Swatch(3), RGB(255, 255, 128));
    });
    const std::map<std::u16string, COLORREF> expected = {
        {u"Business", RGB(119, 119, 255)},
        {u"Holiday", kStoredHoliday},
        {u"Personal", RGB(159, 255, 159)},
        {u"Seasonal", RGB(255, 255, 128)},
    };
    EXPECT_EQ(StoredRecords(), expected);
    ASSERT_EQ(AppState.categoryCount, 4) << "the program's colours are loaded again";
    EXPECT_EQ(AppState.categoryProps[2].color, RGB(159, 255, 159));
}

TEST_F(CategoryPageTest, ARowsColourOpensThePickerOnItAndItsNameDoesNothing) {
    RunSheet(kCategoryPage, [] {
        TapCell(2, 0);
        EXPECT_EQ(Picker(), nullptr);
        // Starting from -1 searches from the first row, and a result of -1 means no row is
        // selected.
        EXPECT_EQ(SendMessageW(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1)
            << "a tap selects no row";
        TapCell(2, 1);
        ASSERT_NE(Picker(), nullptr);
        // The third palette colour, (255, 255, 128), has a lightness of 0.75.
        EXPECT_EQ(SendDlgItemMessageW(Picker(), IDC_LIGHTNESS, TBM_GETPOS, 0, 0), 180);
        PressInPicker(IDC_PICKER_CANCEL);
        EXPECT_EQ(Swatch(2), RGB(255, 255, 128));
        TapCell(2, 1);
        ASSERT_NE(Picker(), nullptr);
        // Swatches are counted from 0 and stand 22 pixels apart from x = 8; the last 8 moves the
        // tap inside, giving x = 104 in the picker's client area.
        POINT red = {8 + 22 * 4 + 8, 16};  // swatch 4
        ClientToScreen(Picker(), &red);
        testdevice::Tap(red.x, red.y);
        Idle();
        PressInPicker(IDC_PICKER_OK);
        EXPECT_EQ(Swatch(2), RGB(255, 0, 0));
    });
    // Indexing a missing name would insert black, so the comparison also fails when no record was
    // stored.
    EXPECT_EQ(StoredRecords()[u"Personal"], RGB(255, 0, 0));
}

TEST_F(CategoryPageTest, CaseMakesTwoCategoriesAndAVanishedOnesRecordStays) {
    SaveRecord(u"Gone", RGB(1, 2, 3));
    AddEvent("work-upper", "CATEGORIES:Work\r\n");
    AddEvent("work-lower", "CATEGORIES:work\r\n");
    // The four categories of the device plus Work and work. Gone is used by no event and gets no
    // row, yet its record is kept, which makes seven records below.
    RunSheet(kCategoryPage, [] { EXPECT_EQ(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), 6); });
    const auto stored = StoredRecords();
    EXPECT_EQ(stored.size(), 7u);
    EXPECT_EQ(stored.count(u"Work"), 1u);
    EXPECT_EQ(stored.count(u"work"), 1u);
    EXPECT_EQ(stored.at(u"Gone"), RGB(1, 2, 3));
}

TEST_F(CategoryPageTest, CancelStoresNothing) {
    // The callback is empty because opening the page already gives the rows palette colours;
    // Cancel must not store even those.
    RunSheet(
        kCategoryPage, [] {}, SheetEnd::Cancel);
    EXPECT_TRUE(StoredRecords().empty());
}

}  // namespace
}  // namespace options_test
