// The list view as the daily view, the day preview and the Category page use
// it: its messages and answers, its geometry, its painting with custom draw,
// its scroll bar under the stylus and the keys, and subclassing.
#include <functional>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "platform/controls/control_paint.h"
#include "platform/controls/controls.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

// Sends a list view the messages its users send and checks the answers, the geometry, the painted
// pixels and the reaction to stylus and keys. The helpers wrap one message each, and the fixtures
// build on one another: a bare list, a list of known sizes, a dialog that colours its rows through
// custom draw, and a plain window parent. Input is posted and handled by Settle(), which also has
// to run before pixels are read; sent messages answer at once. The window and dialog procedures
// report to the tests through globals that are reset for each test.
constexpr int kTop = 26;  // the parent's client area starts below the navigation bar
// There is no header, so the first row starts at the very top of the list's client area.
constexpr DWORD kReport = LVS_REPORT | LVS_NOCOLUMNHEADER;

// The mask names the fields that count. The answer is the index the column really got, which can
// be lower than the one asked for, or -1 on failure.
int InsertColumn(HWND list, int index, LPCWSTR title, int width, int format = LVCFMT_LEFT) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
    column.fmt = format;
    column.cx = width;
    column.pszText = const_cast<LPWSTR>(title);
    return static_cast<int>(
        SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column)));
}

// The answer is the row's real index. A row asked for at 50 in a list of three lands at 3.
int InsertRow(HWND list, int index, LPCWSTR text, LPARAM data = 0) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = index;
    item.pszText = const_cast<LPWSTR>(text);
    item.lParam = data;
    return static_cast<int>(
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// The row travels in wParam and the column in iSubItem. This message needs no mask.
BOOL SetCell(HWND list, int row, int column, LPCWSTR text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(
        SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
}

std::u16string Cell(HWND list, int row, int column, int size = 80) {
    // The size counts the terminator, so 8 gives at most seven characters. The list answers with
    // the number copied, and the resize cuts the rest of the buffer away.
    std::u16string text(static_cast<std::size_t>(size), u'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = size;
    const auto copied = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

LPARAM ItemData(HWND list, int row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // A marker that no row in these tests has as its data. It comes back when the message fails,
    // so a missing row differs from one whose data is 0 or -1.
    item.lParam = 12345;
    return SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam
                                                                                : 12345;
}

// Only the bits in the mask change; the others keep their value. Row -1 stands for all the rows.
void SetState(HWND list, int row, UINT state, UINT mask) {
    LVITEMW item{};
    item.state = state;
    item.stateMask = mask;
    SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

UINT State(HWND list, int row) {
    return static_cast<UINT>(
        SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED));
}

// LVM_GETSUBITEMRECT; left -1 when it fails.
RECT SubItemRect(HWND list, int row, int column, int code) {
    // The rectangle carries the question in: the kind of rectangle in left and the column in top.
    // The list overwrites both with the answer.
    RECT rect{code, column, 0, 0};
    if (!SendMessageW(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&rect)))
        return {-1, -1, -1, -1};
    return rect;
}

std::vector<std::u16string> Column0(HWND list) {
    std::vector<std::u16string> texts;
    const auto count = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    for (int row = 0; row < count; ++row) texts.push_back(Cell(list, row, 0));
    return texts;
}

// The program initialises the common controls before it makes a list.
class ListViewTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
        ASSERT_TRUE(InitCommonControlsEx(&classes));
    }
};

TEST_F(ListViewTest, ColumnsTakeTheirFormatExceptTheFirstAtInsertion) {
    MakeParent();
    HWND list = MakeChild(WC_LISTVIEWW, u"", kReport, {0, 0, 200, 100}, 222);
    EXPECT_EQ(InsertColumn(list, 0, u"Time", 75, LVCFMT_RIGHT), 0);
    EXPECT_EQ(InsertColumn(list, 1, u"Icon", 75, LVCFMT_CENTER), 1);
    EXPECT_EQ(InsertColumn(list, 9, u"Subject", 75, LVCFMT_LEFT), 2) << "appended";

    const auto format = [&](int index) {
        LVCOLUMNW column{};
        column.mask = LVCF_FMT;
        // A value that no format has, to tell a field left alone from one filled in.
        column.fmt = -1;
        return SendMessageW(list, LVM_GETCOLUMNW, index, reinterpret_cast<LPARAM>(&column))
                   ? column.fmt
                   : -1;
    };
    EXPECT_EQ(format(0), LVCFMT_LEFT) << "the first column takes no alignment at insertion";
    EXPECT_EQ(format(1), LVCFMT_CENTER);
    EXPECT_EQ(format(3), -1) << "no such column";
    // The first column ignores a format given at insertion, so right alignment has to be set
    // afterwards with a message of its own.
    LVCOLUMNW right{};
    right.mask = LVCF_FMT;
    right.fmt = LVCFMT_RIGHT;
    EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNW, 0, reinterpret_cast<LPARAM>(&right)));
    EXPECT_EQ(format(0), LVCFMT_RIGHT);

    // Five units hold four characters and the terminator, so "Subject" comes back as "Subj".
    std::u16string title(5, u'\0');
    LVCOLUMNW named{};
    named.mask = LVCF_TEXT | LVCF_WIDTH;
    named.pszText = title.data();
    named.cchTextMax = 5;
    ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 2, reinterpret_cast<LPARAM>(&named)));
    EXPECT_EQ(std::u16string(title.c_str()), u"Subj") << "cut to the buffer";
    EXPECT_EQ(named.cx, 75);
    // The width is in the low word of lParam.
    EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(20, 0)));
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0), 20);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 7, 0), 0);
    EXPECT_FALSE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 7, MAKELPARAM(20, 0)));
}

TEST_F(ListViewTest, RowsKeepTheirTextsAndItemDataInOrder) {
    MakeParent();
    HWND list = MakeChild(WC_LISTVIEWW, u"", kReport, {0, 0, 200, 100}, 222);
    InsertColumn(list, 0, u"Time", 75);
    InsertColumn(list, 1, u"Subject", 75);
    EXPECT_EQ(InsertRow(list, 0, u"9:00a", 41), 0);
    EXPECT_EQ(InsertRow(list, 1, u"1:00p", 43), 1);
    // Pushes the row with data 43 from 1 to 2. The texts and the data have to move together, which
    // the checks below compare.
    EXPECT_EQ(InsertRow(list, 1, u"11:00a", 42), 1) << "inserted between";
    EXPECT_EQ(InsertRow(list, 50, u"No Appointments", -1), 3) << "past the end: appended";
    EXPECT_EQ(Column0(list),
              (std::vector<std::u16string>{u"9:00a", u"11:00a", u"1:00p", u"No Appointments"}));
    EXPECT_EQ(ItemData(list, 1), 42);
    EXPECT_EQ(ItemData(list, 3), -1);
    EXPECT_EQ(ItemData(list, 4), 12345) << "no such row: LVM_GETITEMW fails";

    EXPECT_TRUE(SetCell(list, 1, 1, u"Dentist"));
    EXPECT_FALSE(SetCell(list, 1, 2, u"x")) << "no such column";
    EXPECT_FALSE(SetCell(list, 9, 1, u"x")) << "no such row";
    EXPECT_EQ(Cell(list, 1, 1), u"Dentist");
    EXPECT_EQ(Cell(list, 0, 1), u"") << "a cell never set is empty";
    EXPECT_EQ(Cell(list, 3, 0, 8), u"No Appo") << "cut to the buffer, terminated";

    LVITEMW item{};
    // Names the data as the one field to set, so the text pointer, which is null here, is not
    // used.
    item.mask = LVIF_PARAM;
    item.iItem = 2;
    item.lParam = 99;
    EXPECT_TRUE(SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(ItemData(list, 2), 99);

    EXPECT_TRUE(SendMessageW(list, LVM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(ItemData(list, 0), 12345);
}

struct SelectionCase {
    DWORD style;
    std::vector<int> selectedRows;  // selected in this order
    std::vector<UINT> expected;     // the states of rows 0..3 afterwards
    const char* name;
};

TEST_F(ListViewTest, SelectionIsExclusiveOnlyWithSingleSelectionFocusAlways) {
    constexpr UINT S = LVIS_SELECTED, F = LVIS_FOCUSED;
    // Row 1 is selected and focused first, then row 2. The focus leaves row 1 in both styles; its
    // selection goes only in the second, which allows one selected row.
    const SelectionCase cases[] = {
        {kReport, {1, 2}, {0, S, S | F, 0}, "several"},
        {kReport | LVS_SINGLESEL, {1, 2}, {0, 0, S | F, 0}, "single"},
    };
    MakeParent();
    for (const SelectionCase& c : cases) {
        HWND list = MakeChild(WC_LISTVIEWW, u"", c.style, {0, 0, 200, 100}, 222);
        InsertColumn(list, 0, u"Time", 75);
        for (int row = 0; row < 4; ++row) InsertRow(list, row, u"row");
        for (int row : c.selectedRows) SetState(list, row, S | F, S | F);
        for (int row = 0; row < 4; ++row) EXPECT_EQ(State(list, row), c.expected[row]) << c.name;
        EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 2)
            << c.name;
        // The mask holds the selected bit alone, which is why the focus is still on row 2
        // afterwards.
        SetState(list, -1, 0, S);
        EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1)
            << c.name << ": -1 deselects every row";
        EXPECT_EQ(State(list, 2), F) << c.name << ": the focus stays";
        // The next style gets a new list with the same id, so the old one must go first.
        DestroyWindow(list);
    }
}

// The widths that fit a column: the widest text and the padding on both
// sides, the title counted only when asked for, shown or not.
TEST_F(ListViewTest, AutoSizeFitsTheTextsAndTheTitleOnlyWhenAsked) {
    MakeParent();
    HWND list = MakeChild(WC_LISTVIEWW, u"", kReport, {0, 0, 220, 100}, 222);
    HFONT font = device::CreateTahomaFont(12, FW_NORMAL);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    InsertColumn(list, 0, u"A much longer title", 75);
    InsertColumn(list, 1, u"T", 75);
    InsertRow(list, 0, u"No Appointments");
    SetCell(list, 0, 1, u"Lunch with Ann");

    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, font);
    // Measures in the font that is selected at the time of the call. The table below therefore has
    // to be filled before the old font is put back.
    const auto width = [&](const std::u16string& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx) + 2 * device::kListCellPadding;
    };
    struct FitCase {
        int column, request, expected;
        const char* name;
    };
    const FitCase cases[] = {
        {0, LVSCW_AUTOSIZE, width(u"No Appointments"), "contents only"},
        {0, LVSCW_AUTOSIZE_USEHEADER, width(u"A much longer title"), "the longer title"},
        {1, LVSCW_AUTOSIZE_USEHEADER, width(u"Lunch with Ann"), "contents longer than title"},
        {1, 140, 140, "pixels"},
    };
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    for (const FitCase& c : cases) {
        // Packed this way, a request of -1 keeps its sign only within the low word. The list has
        // to read that word as signed, and also take the plain -1 sent after the loop.
        EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, c.column, MAKELPARAM(c.request, 0)));
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, c.column, 0), c.expected) << c.name;
    }
    // The same request as a plain -1 in lParam.
    EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE));
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), cases[0].expected);
    // The list still uses the font, so the window goes first.
    DestroyWindow(list);
    DeleteObject(font);
}

TEST_F(ListViewTest, MessagesWithoutTheirStructureFail) {
    MakeParent();
    HWND list = MakeChild(WC_LISTVIEWW, u"", kReport, {0, 0, 200, 100}, 222);
    InsertColumn(list, 0, u"Time", 75);
    InsertRow(list, 0, u"9:00a");
    struct NullCase {
        UINT message;
        LRESULT expected;
    };
    // Messages that answer with an index fail with -1, the others with FALSE or a count of 0. The
    // row count checked afterwards shows that the failed insertions left nothing behind.
    const NullCase cases[] = {
        {LVM_INSERTCOLUMNW, -1},     {LVM_SETCOLUMNW, FALSE},  {LVM_GETCOLUMNW, FALSE},
        {LVM_INSERTITEMW, -1},       {LVM_SETITEMW, FALSE},    {LVM_GETITEMW, FALSE},
        {LVM_SETITEMTEXTW, FALSE},   {LVM_GETITEMTEXTW, 0},    {LVM_SETITEMSTATE, FALSE},
        {LVM_HITTEST, -1},           {LVM_SUBITEMHITTEST, -1}, {LVM_GETITEMRECT, FALSE},
        {LVM_GETSUBITEMRECT, FALSE},
    };
    for (const NullCase& c : cases)
        EXPECT_EQ(SendMessageW(list, c.message, 0, 0), c.expected) << std::hex << c.message;
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    // A count past any list: the height stops at what the answer holds.
    EXPECT_EQ(HIWORD(SendMessageW(list, LVM_APPROXIMATEVIEWRECT, 0x7FFFFFFF, 0)), 0xFFFF);
}

// A list of 10 rows of a 12-pixel font (13-pixel rows) in columns 50, 30
// and 100 pixels wide, 190 x 91 pixels: seven rows fit, a scroll bar shows.
class ListGeometryTest : public ListViewTest {
protected:
    void SetUp() override {
        ListViewTest::SetUp();
        MakeParent();
        // 91 pixels are seven rows of 13. The bar takes the right 13 pixels, so the view ends at
        // 177 although the columns reach 180.
        list_ = MakeChild(WC_LISTVIEWW, u"", kReport, {0, 0, 190, 91}, 222);
        font_ = device::CreateTahomaFont(12, FW_NORMAL);
        SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
        InsertColumn(list_, 0, u"Time", 50);
        InsertColumn(list_, 1, u"Icon", 30);
        InsertColumn(list_, 2, u"Subject", 100);
        // The data of each row is its own index.
        for (int row = 0; row < 10; ++row) InsertRow(list_, row, u"row", row);
    }
    // Sets as many columns as there are widths, from the first on. More widths than the three
    // columns would send messages for columns that do not exist.
    void SetColumnWidths(std::vector<int> widths) {
        for (int column = 0; column < static_cast<int>(widths.size()); ++column)
            SendMessageW(list_, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(widths[column], 0));
    }
    // The list goes before its font, and both before the base class takes down the rest.
    void TearDown() override {
        DestroyWindow(list_);
        DeleteObject(font_);
        ListViewTest::TearDown();
    }
    HWND list_ = nullptr;
    HFONT font_ = nullptr;
};

struct HitCase {
    POINT point;
    int row, column;
    UINT flags;
};

TEST_F(ListGeometryTest, HitTestsFindRowAndColumnUnderThePoint) {
    // The right and lower edges belong to the next cell: x 49 is still column 0 and x 50 is column
    // 1, y 12 is row 0 and y 13 is row 1. The bar starts at 177, so 176 is the last point that
    // hits a cell.
    const HitCase cases[] = {
        {{0, 0}, 0, 0, LVHT_ONITEMLABEL},   {{49, 12}, 0, 0, LVHT_ONITEMLABEL},
        {{50, 13}, 1, 1, LVHT_ONITEMLABEL}, {{176, 90}, 6, 2, LVHT_ONITEMLABEL},
        {{177, 20}, -1, -1, LVHT_NOWHERE},  // on the scroll bar
        {{-1, 5}, -1, -1, LVHT_TOLEFT},     {{20, 91}, -1, -1, LVHT_BELOW},
        {{20, -3}, -1, -1, LVHT_ABOVE},     {{200, 5}, -1, -1, LVHT_TORIGHT},
    };
    for (const HitCase& c : cases) {
        // The row and the column start at 99, so an answer of -1 has to be written by the list and
        // cannot be left over.
        LVHITTESTINFO hit{c.point, 0, 99, 99};
        EXPECT_EQ(SendMessageW(list_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)), c.row)
            << c.point.x << "," << c.point.y;
        EXPECT_EQ(hit.iItem, c.row);
        EXPECT_EQ(hit.iSubItem, c.column);
        EXPECT_EQ(hit.flags, c.flags) << c.point.x << "," << c.point.y;
        LVHITTESTINFO plain{c.point, 0, 99, 99};
        EXPECT_EQ(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&plain)), c.row);
    }
    // Past the last column, and past the last row once scrolled to the end.
    SetColumnWidths({50, 30, 40});
    LVHITTESTINFO right{{150, 5}, 0, 0, 0};
    EXPECT_EQ(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&right)), -1);
    EXPECT_EQ(right.flags, LVHT_NOWHERE);
    SendMessageW(list_, LVM_ENSUREVISIBLE, 9, FALSE);
    // Rows 3 to 9 are shown after the scrolling, so the top of the view belongs to row 3.
    LVHITTESTINFO scrolled{{20, 0}, 0, 0, 0};
    EXPECT_EQ(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&scrolled)), 3);
}

struct RectCase {
    int row, column, code;
    RECT expected;
    const char* name;
};

TEST_F(ListGeometryTest, ItemAndSubItemRectanglesFollowColumnsRowsAndScrolling) {
    // A row's top is 13 times its index, and the columns start at 0, 50 and 80. Rectangles are not
    // cut to the view: row 9 is answered at 117, below the 91 pixels shown.
    const RectCase cases[] = {
        {0, 0, LVIR_LABEL, {0, 0, 50, 13}, "first cell"},
        {2, 1, LVIR_LABEL, {50, 26, 80, 39}, "icon cell"},
        {2, 2, LVIR_BOUNDS, {80, 26, 180, 39}, "subject cell"},
        {2, 0, LVIR_BOUNDS, {0, 26, 180, 39}, "column 0 bounds: the whole row"},
        {9, 2, LVIR_LABEL, {80, 117, 180, 130}, "a row below the view"},
        {2, 3, LVIR_LABEL, {-1, -1, -1, -1}, "no such column"},
        {10, 0, LVIR_LABEL, {-1, -1, -1, -1}, "no such row"},
    };
    for (const RectCase& c : cases) {
        const RECT got = SubItemRect(list_, c.row, c.column, c.code);
        EXPECT_EQ(got.left, c.expected.left) << c.name;
        EXPECT_EQ(got.top, c.expected.top) << c.name;
        EXPECT_EQ(got.right, c.expected.right) << c.name;
        EXPECT_EQ(got.bottom, c.expected.bottom) << c.name;
    }
    // As with the cells, left says which rectangle is wanted and is then overwritten.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list_, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&row)));
    EXPECT_EQ(row.top, 52);
    EXPECT_EQ(row.right, 180);
    RECT label{LVIR_LABEL, 0, 0, 0};
    ASSERT_TRUE(SendMessageW(list_, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&label)));
    EXPECT_EQ(label.right, 50) << "the label of a row is its first cell";

    SendMessageW(list_, LVM_ENSUREVISIBLE, 9, FALSE);
    EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 3);
    // Tops count from the first row shown: (2 - 3) * 13 = -13. Row 9 ends at (9 - 3 + 1) * 13 =
    // 91, the lower edge of the view.
    EXPECT_EQ(SubItemRect(list_, 2, 1, LVIR_LABEL).top, -13) << "above the view once scrolled";
    EXPECT_EQ(SubItemRect(list_, 9, 1, LVIR_LABEL).bottom, 91);
}

TEST_F(ListGeometryTest, ApproximateViewRectGivesTheRowsHeightAndTheColumnsWidth) {
    struct ApproximateCase {
        WPARAM rows;
        LPARAM size;
        int width, height;
    };
    // The width is the sum of the columns, 50 + 30 + 100, whatever size is proposed. The height is
    // the number of rows times 13, with -1 standing for all ten.
    const ApproximateCase cases[] = {
        {10, MAKELPARAM(150, 125), 180, 130},
        {3, MAKELPARAM(160, 49), 180, 39},
        {static_cast<WPARAM>(-1), MAKELPARAM(0xFFFF, 0xFFFF), 180, 130},  // every row
        {0, 0, 180, 0},
    };
    for (const ApproximateCase& c : cases) {
        const auto answer =
            static_cast<DWORD>(SendMessageW(list_, LVM_APPROXIMATEVIEWRECT, c.rows, c.size));
        EXPECT_EQ(LOWORD(answer), c.width) << c.rows;
        EXPECT_EQ(HIWORD(answer), c.height) << c.rows;
    }
}

TEST_F(ListGeometryTest, RowHeightFollowsTheFont) {
    struct FontCase {
        LONG height;
        int rowHeight;
    };
    // A row is one pixel higher than its font. With rows of 12 or 13 pixels seven fit in 91, with
    // rows of 15 six.
    for (const FontCase& c : {FontCase{11, 12}, FontCase{12, 13}, FontCase{14, 15}}) {
        HFONT font = device::CreateTahomaFont(c.height, FW_NORMAL);
        SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        EXPECT_EQ(SubItemRect(list_, 1, 0, LVIR_LABEL).top, c.rowHeight) << c.height;
        EXPECT_EQ(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0), 91 / c.rowHeight);
        EXPECT_EQ(HIWORD(SendMessageW(list_, LVM_APPROXIMATEVIEWRECT, 2, 0)), 2 * c.rowHeight);
        // The list gets its own font back before the one under test is deleted, so it never holds
        // a deleted font.
        SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        DeleteObject(font);
    }
    EXPECT_EQ(SendMessageW(list_, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font_));
}

TEST_F(ListGeometryTest, EnsureVisibleScrollsTheLeastThatShowsTheRow) {
    struct VisibleCase {
        int row;
        BOOL partialOk;
        int top;
    };
    // Each step starts from the scroll position the last one left. Row 8 becomes the lowest of
    // seven, so the top is 8 - 6 = 2, and row 9 makes it 3. Row 1 is then above the view and
    // becomes the top itself.
    const VisibleCase steps[] = {
        {2, FALSE, 0},                  // shown already
        {8, FALSE, 2},                  // the last row shown
        {9, FALSE, 3},  {1, FALSE, 1},  // the first row shown
        {20, FALSE, 1},                 // no such row: nothing moves
    };
    for (const VisibleCase& c : steps) {
        SendMessageW(list_, LVM_ENSUREVISIBLE, c.row, c.partialOk);
        EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), c.top) << c.row;
    }
    // The list was scrolled to 1, and emptying it has to reset that, since no row is left to show
    // there.
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 0);
}

// The daily view's list: a dialog's list of 30 rows that the dialog paints
// through custom draw, answering with DWL_MSGRESULT: a colour pair per row,
// row 7 in bold, and lines along the cells of every row after it is painted.
constexpr int kRows = 30;
constexpr int kBoldRow = 7;
constexpr COLORREF kLine = RGB(181, 198, 222);
// The dialog is moved to 4, 31 and the list within it to 4, 22, and the list's border adds one: 4
// + 4 + 1 = 9 and 31 + 22 + 1 = 54.
constexpr int kListX = 9, kListY = 54;  // the list's client area on the screen
constexpr int kRowHeight = 13;
// The list is 224 wide. Its border takes 2 and the bar 13, which leaves exactly these 209.
constexpr int kSubjectRight = 209;  // columns 60, 20 and 129 end at the scroll bar

// Each row has a background of its own, so a row painted in the wrong place shows up. The values
// stay within a byte for the 30 rows: the last gives 163 and 229.
COLORREF RowBackground(int row) { return RGB(250 - 3 * row, 240, 200 + row); }
COLORREF RowText(int row) { return row % 2 ? RGB(0, 0, 160) : RGB(160, 0, 0); }

// What the dialog was asked while the list painted. It is a global because the dialog procedure
// gets no pointer to the test, and SetUp clears it for each one.
struct CustomDrawLog {
    std::vector<int> prePainted;  // rows, in the order asked
    std::vector<LPARAM> itemData;
    int postPaints = 0;
    HGDIOBJ savedFont = nullptr;
};
CustomDrawLog drawLog;

void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
    const POINT line[] = {{x1, y1}, {x2, y2}};
    Polyline(dc, line, 2);
}

// Colours go back to the list through the structure itself. The answer goes through DWL_MSGRESULT,
// because a dialog procedure's own return value just says that the message was handled.
INT_PTR OnItemPrePaint(HWND dialog, NMLVCUSTOMDRAW& draw) {
    const int row = static_cast<int>(draw.nmcd.dwItemSpec);
    drawLog.prePainted.push_back(row);
    drawLog.itemData.push_back(draw.nmcd.lItemlParam);
    draw.clrText = RowText(row);
    draw.clrTextBk = RowBackground(row);
    if (row == kBoldRow)
        drawLog.savedFont = SelectObject(draw.nmcd.hdc, device::CreateTahomaFont(12, FW_BOLD));
    // Asks to be called again after the row is painted. Without this answer the lines would not be
    // drawn and the bold font would stay selected for the next row.
    SetWindowLongW(dialog, DWL_MSGRESULT, CDRF_NOTIFYPOSTPAINT);
    return TRUE;
}

// As the daily view does it: answers 0 without a result of its own.
INT_PTR OnItemPostPaint(const NMLVCUSTOMDRAW& draw) {
    ++drawLog.postPaints;
    HDC dc = draw.nmcd.hdc;
    HPEN pen = CreatePen(PS_SOLID, 1, kLine);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int column = 0; column < 3; ++column) {
        // Asks the list for the cell in the middle of its painting, so the lines follow the
        // scrolling and the column widths.
        const RECT cell = SubItemRect(draw.nmcd.hdr.hwndFrom,
                                      static_cast<int>(draw.nmcd.dwItemSpec), column, LVIR_LABEL);
        // This line lies one pixel above the cell, on the last pixel row of the row before. It has
        // to be drawn after that row's background, or it would be painted over.
        DrawLine(dc, cell.left - 1, cell.top - 1, cell.right, cell.top - 1);
        DrawLine(dc, cell.left - 1, cell.bottom, cell.right - 1, cell.bottom);
    }
    // A pen must not be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // SelectObject hands back the bold font as it restores the list's own, and that is the one
    // deleted. Clearing the saved handle afterwards keeps the following rows from doing it again.
    if (drawLog.savedFont) DeleteObject(SelectObject(dc, drawLog.savedFont));
    drawLog.savedFont = nullptr;
    return 0;
}

INT_PTR CALLBACK DailyListDialog(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) return FALSE;
    if (message != WM_NOTIFY) return FALSE;
    auto& draw = *reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    // Other notifications have a shorter structure, so nothing past the common header is read
    // until the code is known.
    if (draw.nmcd.hdr.code != NM_CUSTOMDRAW || draw.nmcd.hdr.idFrom != 222) return TRUE;
    switch (draw.nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            // Asks for a call for each row. Without it the list would paint all rows in its own
            // colours and never ask about them.
            SetWindowLongW(dialog, DWL_MSGRESULT, CDRF_NOTIFYITEMDRAW);
            return TRUE;
        case CDDS_ITEMPREPAINT:
            return OnItemPrePaint(dialog, draw);
        case CDDS_ITEMPOSTPAINT:
            return OnItemPostPaint(draw);
    }
    return FALSE;
}

class CustomDrawTest : public ListViewTest {
protected:
    void SetUp() override {
        ListViewTest::SetUp();
        drawLog = {};
        static const DialogItemTemplate items[] = {
            {WC_LISTVIEWW, u"", 222, WS_VISIBLE | WS_BORDER | kReport, 0, 3, 14, 149, 146}};
        static const DialogTemplate dialog{
            WS_POPUP | WS_VISIBLE, 0, 0, 0, 155, 162, nullptr, items, 1};
        dialog_ = CreateDialogIndirectParamW(nullptr, &dialog, nullptr, DailyListDialog, 0);
        ASSERT_NE(dialog_, nullptr);
        // Places the dialog in pixels, in place of the template's units. The screen positions used
        // by these tests rest on this call and on the list's move below.
        MoveWindow(dialog_, 4, 31, 233, 264, TRUE);
        list_ = GetDlgItem(dialog_, 222);
        MoveWindow(list_, 4, 22, 224, 237, TRUE);
        font_ = device::CreateTahomaFont(12, FW_NORMAL);
        SendMessageW(list_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
        SendMessageW(list_, CCM_SETVERSION, COMCTL32_VERSION, 0);
        // Makes the highlight of a selected row cover all its columns and not just the first.
        SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
        InsertColumn(list_, 0, u"Time", 60, LVCFMT_RIGHT);
        InsertColumn(list_, 1, u"Icon", 20, LVCFMT_CENTER);
        InsertColumn(list_, 2, u"Subject", 129);
        for (int row = 0; row < kRows; ++row) {
            const std::u16string time = device::FromUtf8(std::to_string(row) + ":00");
            InsertRow(list_, row, time.c_str(), 1000 + row);
            // Rows 6 and 7 have the same text, one plain and one bold, so their widths can be
            // compared. The middle column is never set and stays empty.
            SetCell(list_, row, 2, row == kBoldRow - 1 || row == kBoldRow ? u"Meeting" : u"Call");
        }
        ASSERT_TRUE(Settle());
    }
    void TearDown() override {
        // Takes the list with it as its child, so the font is free to be deleted next.
        DestroyWindow(dialog_);
        DeleteObject(font_);
        ListViewTest::TearDown();
    }

    int Top() const { return static_cast<int>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0)); }
    // The screen row in the middle of the list's row, counted from the top shown.
    int MiddleOf(int shown) const { return kListY + shown * kRowHeight + kRowHeight / 2; }
    // Counts rows from the top of the view, not from the start of the list. The subject column
    // starts after the first two, at 60 + 20 = 80.
    RECT SubjectOnScreen(int shown) const {
        return {kListX + 80, kListY + shown * kRowHeight, kListX + kSubjectRight,
                kListY + (shown + 1) * kRowHeight};
    }
    // Every whole row shown has its colours and its line above it.
    void ExpectRowsPaintedFrom(int top) {
        // The list's inside is 235 pixels high: 18 rows of 13 and one pixel of the next.
        for (int shown = 0; shown < 18; ++shown) {
            const int row = top + shown;
            // This point is in the subject column but right of its short text, so it shows the
            // plain background.
            EXPECT_EQ(ScreenPixel(kListX + 200, MiddleOf(shown)), RowBackground(row)) << row;
            EXPECT_GT(CountPixels(SubjectOnScreen(shown), RowText(row)), 5) << row;
            // The line above the first row shown would lie outside the list, so there is none to
            // look for.
            if (shown > 0) {
                EXPECT_EQ(ScreenPixel(kListX + 70, kListY + shown * kRowHeight - 1), kLine) << row;
            }
        }
    }

    HWND dialog_ = nullptr;
    HWND list_ = nullptr;
    HFONT font_ = nullptr;
};

TEST_F(CustomDrawTest, RowsTakeTheColoursFontAndLinesOfTheDialogsAnswers) {
    ExpectRowsPaintedFrom(0);
    // Only the rows shown are asked for: 18 whole ones and the one cut off.
    ASSERT_FALSE(drawLog.prePainted.empty());
    // Row 18 has a single pixel in view and may be asked for, but no row after it.
    for (int row : drawLog.prePainted) EXPECT_LE(row, 18);
    // The data was set to 1000 plus the row, so it has to match the row named in the same call.
    EXPECT_EQ(drawLog.itemData.front(), 1000 + drawLog.prePainted.front());
    // Each row's first call asks for the second, so both counts must agree.
    EXPECT_EQ(drawLog.postPaints, static_cast<int>(drawLog.prePainted.size()));
    // The bold row's "Meeting" is wider than the plain one above it.
    const auto plain = ColumnsWith(SubjectOnScreen(kBoldRow - 1), RowText(kBoldRow - 1));
    const auto bold = ColumnsWith(SubjectOnScreen(kBoldRow), RowText(kBoldRow));
    EXPECT_GT(bold.second - bold.first, plain.second - plain.first);
    // The following row is back in the list's font: "Call" as wide as row 0's.
    const auto first = ColumnsWith(SubjectOnScreen(0), RowText(0));
    // Rows 0 and 8 both say "Call" and have the same ink colour. A bold font left over from row 7
    // would make this one wider.
    const auto after = ColumnsWith(SubjectOnScreen(kBoldRow + 1), RowText(kBoldRow + 1));
    EXPECT_EQ(after.second - after.first, first.second - first.first);
    // The scroll bar at the right edge.
    EXPECT_EQ(ScreenPixel(kListX + kSubjectRight, MiddleOf(9)), RGB(0, 0, 0));
}

TEST_F(CustomDrawTest, ATappedRowIsHighlightedAcrossTheFullRow) {
    Tap(kListX + 20, MiddleOf(3));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(State(list_, 3), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(GetFocus(), list_);
    // One point in each of the three columns. The highlight has to win over the background colour
    // the dialog gave for this row.
    for (int x : {kListX + 2, kListX + 70, kListX + 200})
        EXPECT_EQ(ScreenPixel(x, MiddleOf(3)), device::kShellBlue) << x;
    EXPECT_GT(CountPixels(SubjectOnScreen(3), RGB(255, 255, 255)), 5) << "white text";
    EXPECT_EQ(ScreenPixel(kListX + 200, MiddleOf(4)), RowBackground(4));
    // A tap below the rows' columns clears the selection.
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(60, 0));
    Tap(kListX + 180, MiddleOf(5));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(State(list_, 3), LVIS_FOCUSED);
}

TEST_F(CustomDrawTest, TheStylusScrollsByTrackArrowAndThumb) {
    const int barX = kListX + kSubjectRight + 6;
    // A tap on the track below the thumb: a page down, as far as it goes.
    Tap(barX, kListY + 200);
    ASSERT_TRUE(Settle());
    // A whole page would lead to row 18. The list stops at 12, where the last of the 30 rows is at
    // the bottom of the view.
    EXPECT_EQ(Top(), kRows - 18);
    ExpectRowsPaintedFrom(kRows - 18);
    // The up arrow: one row.
    Tap(barX, kListY + 5);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Top(), kRows - 19);
    // The thumb, now near the bottom of the track, dragged to the top.
    Press(barX, kListY + 150);
    ASSERT_TRUE(Settle());
    // The stylus first goes further down and then up in steps to the top of the bar, which scrolls
    // to row 0 wherever on the thumb it took hold.
    for (int y = 200; y >= 0; y -= 40) Move(barX, kListY + y);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Top(), 0);
    // The stylus has not been lifted, so the same drag goes on from the top to a place in between.
    Move(barX, kListY + 120);
    ASSERT_TRUE(Settle());
    const int middle = Top();
    EXPECT_GT(middle, 2);
    EXPECT_LT(middle, kRows - 20);
    Release(barX, kListY + 120);
    ASSERT_TRUE(Settle());
    // The bar holds the stylus during a drag and has to let go at the release, or later taps would
    // still reach it.
    EXPECT_EQ(GetCapture(), nullptr);
    ExpectRowsPaintedFrom(middle);
    EXPECT_EQ(
        CountPixels({kListX, kListY, kListX + kSubjectRight, kListY + 235}, device::kShellBlue), 0)
        << "scrolling selects nothing";
}

TEST_F(CustomDrawTest, HoldingAnArrowRepeatsItsStepUntilTheEnd) {
    const int barX = kListX + kSubjectRight + 6;
    Press(barX, kListY + 230);  // the down arrow
    ASSERT_TRUE(Settle());
    EXPECT_GE(Top(), 1);
    // Waits at most three seconds in steps of 10 ms and stops as soon as the end is reached. The
    // result of Settle() is not looked at here, because the repeating may still be going on.
    for (int wait = 0; wait < 300 && Top() < kRows - 18; ++wait) {
        Sleep(10);
        Settle();
    }
    EXPECT_EQ(Top(), kRows - 18);
    EXPECT_TRUE(Settle()) << "the repeating stops at the end while the stylus stays down";
    Release(barX, kListY + 230);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(GetCapture(), nullptr);
}

// The Category page's list: its procedure keeps every pen-down to itself.
WNDPROC keptListProcedure = nullptr;
// Counts the pen-downs that reach the procedure. It is set back to 0 before the procedure is put
// in place.
int keptTaps = 0;

LRESULT CALLBACK TapKeepingListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    // Counts the tap and answers 0 without calling the list's procedure, so the list cannot select
    // a row.
    if (message == WM_LBUTTONDOWN) return ++keptTaps, 0;
    return CallWindowProcW(keptListProcedure, list, message, wParam, lParam);
}

TEST_F(CustomDrawTest, TheScrollBarWorksUnderASubclassThatKeepsTheTaps) {
    keptTaps = 0;
    // The call swaps the procedures and returns the old one, which the new one needs to pass on
    // the other messages. No message may come between the swap and this assignment, so it is done
    // in one statement.
    keptListProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongW(list_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(TapKeepingListProc)));
    Tap(kListX + 20, MiddleOf(3));
    Tap(kListX + kSubjectRight + 6, kListY + 200);
    ASSERT_TRUE(Settle());
    // The bar handles its own taps, and they do not arrive as WM_LBUTTONDOWN. That is why the list
    // still scrolls while the tap on row 3 selects nothing.
    EXPECT_EQ(keptTaps, 1) << "only the tap on a row reaches the list";
    EXPECT_EQ(State(list_, 3), 0u);
    EXPECT_EQ(Top(), kRows - 18);
    ExpectRowsPaintedFrom(kRows - 18);
}

TEST_F(CustomDrawTest, KeysMoveTheFocusedRowAndKeepItVisible) {
    SetFocus(list_);
    // No row has the focus yet, so the first press goes to row 0 and the twentieth to row 19.
    for (int step = 0; step < 20; ++step) Key(VK_DOWN);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 19);
    EXPECT_EQ(State(list_, 19), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(State(list_, 18), 0u) << "the selection moves with the focus";
    // 18 whole rows fit, so row 19 is the lowest of them when the top is 19 - 17 = 2.
    EXPECT_EQ(Top(), 2) << "the focused row is the last whole row shown";
    EXPECT_EQ(ScreenPixel(kListX + 200, MiddleOf(17)), device::kShellBlue);
    // Leads to row 14, which is still among the rows 2 to 19 in view.
    for (int step = 0; step < 5; ++step) Key(VK_UP);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Top(), 2) << "still shown: no scrolling";
    // More presses than there are rows above. The focus has to stop at row 0.
    for (int step = 0; step < 30; ++step) Key(VK_UP);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Top(), 0);
    EXPECT_EQ(State(list_, 0), LVIS_SELECTED | LVIS_FOCUSED);
}
// A plain window parent answers custom draw with its procedure's result.
std::function<LRESULT(NMLVCUSTOMDRAW&)> answerCustomDraw;

LRESULT CALLBACK AnsweringParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Here the return value is itself the answer, with no DWL_MSGRESULT as in a dialog. While no
    // function is set, the message takes the default way and the list paints as usual.
    if (message == WM_NOTIFY && answerCustomDraw &&
        reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW)
        return answerCustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

class PlainParentTest : public ListViewTest {
protected:
    void SetUp() override {
        ListViewTest::SetUp();
        WNDCLASSW parentClass{};
        parentClass.lpfnWndProc = AnsweringParent;
        parentClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        parentClass.lpszClassName = u"ListParent";
        RegisterClassW(&parentClass);
        // Stored where MakeChild looks for the parent, so the list below becomes a child of this
        // window.
        parent_ =
            CreateWindowExW(0, u"ListParent", u"List", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        list_ = MakeChild(WC_LISTVIEWW, u"", kReport, {0, 0, 200, 100}, 1022);
        InsertColumn(list_, 0, u"Category", 150);
        InsertColumn(list_, 1, u"Color", 25);
        for (int row = 0; row < 3; ++row) InsertRow(list_, row, u"Business");
    }
    void TearDown() override {
        // The function is a global and would otherwise answer for the lists of later tests, and
        // while this window is being destroyed.
        answerCustomDraw = nullptr;
        ListViewTest::TearDown();
    }
    HWND list_ = nullptr;
};

TEST_F(PlainParentTest, ListColoursPaintRowsAndTheRestAndRedrawWaitsWhenSwitchedOff) {
    constexpr COLORREF kBack = RGB(214, 222, 239), kTextBack = RGB(247, 255, 247);
    constexpr COLORREF kInk = RGB(255, 0, 0);
    SendMessageW(list_, LVM_SETBKCOLOR, 0, kBack);
    SendMessageW(list_, LVM_SETTEXTBKCOLOR, 0, kTextBack);
    SendMessageW(list_, LVM_SETTEXTCOLOR, 0, kInk);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(list_, LVM_GETTEXTBKCOLOR, 0, 0)), kTextBack);
    ASSERT_TRUE(Settle());
    // The columns end at 150 + 25 = 175 and the three rows at 3 * 14 = 42. The three points lie on
    // a row, to the right of the columns, and below the rows.
    EXPECT_EQ(ScreenPixel(170, kTop + 5), kTextBack) << "a row";
    EXPECT_EQ(ScreenPixel(190, kTop + 5), kBack) << "right of the columns";
    EXPECT_EQ(ScreenPixel(100, kTop + 80), kBack) << "below the rows";
    EXPECT_GT(CountPixels({0, kTop, 150, kTop + 13}, kInk), 10);

    // While redrawing is off, new rows go into the list but not onto the screen. Switching it on
    // again has to repaint the list and bring up the bar without any further call.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    for (int row = 3; row < 10; ++row) InsertRow(list_, row, u"Holiday");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScreenPixel(170, kTop + 50), kBack) << "not painted while redrawing is off";
    EXPECT_EQ(ScreenPixel(187, kTop + 50), kBack) << "no scroll bar yet";
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(ScreenPixel(170, kTop + 50), kTextBack);
    // Ten rows of 14 pixels need 140 and the list has 100. The bar takes the right 13 pixels, so
    // its black edge is at 187.
    EXPECT_EQ(ScreenPixel(187, kTop + 50), RGB(0, 0, 0)) << "the scroll bar for 10 rows";
}

TEST_F(PlainParentTest, SkipDefaultLeavesTheRowToTheParent) {
    constexpr COLORREF kSwatch = RGB(0, 160, 0);
    // The first stage asks for the calls for each row. Row 1 is then painted here and skipped by
    // the list, while the other rows and stages get the default answer.
    answerCustomDraw = [](NMLVCUSTOMDRAW& draw) -> LRESULT {
        if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
        if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT || draw.nmcd.dwItemSpec != 1)
            return CDRF_DODEFAULT;
        device::FillSolid(draw.nmcd.hdc, draw.nmcd.rc, kSwatch);
        return CDRF_SKIPDEFAULT;
    };
    // Setting the function repaints nothing by itself, so the list is told to paint again.
    InvalidateRect(list_, nullptr, FALSE);
    ASSERT_TRUE(Settle());
    // Rows of the system font are 14 pixels high.
    EXPECT_EQ(CountPixels({0, kTop + 14, 175, kTop + 28}, kSwatch), 175 * 14);
    EXPECT_EQ(ScreenPixel(170, kTop + 5), RGB(255, 255, 255)) << "the other rows as usual";
    EXPECT_GT(CountPixels({0, kTop + 28, 150, kTop + 42}, RGB(0, 0, 0)), 10);

    // The same answer at the first stage covers the whole list, so not even its background is
    // painted. The new colour makes the list repaint, and none of it may show.
    answerCustomDraw = [](NMLVCUSTOMDRAW&) -> LRESULT { return CDRF_SKIPDEFAULT; };
    SendMessageW(list_, LVM_SETBKCOLOR, 0, RGB(0, 0, 255));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CountPixels({0, kTop, 200, kTop + 100}, RGB(0, 0, 255)), 0) << "nothing painted";
}

// The daily view's and the Category page's lists: their own procedure in
// front of the list's, which gets what they pass on.
WNDPROC listProcedure = nullptr;
int doubleTaps = 0;

// Counts the double taps and still passes them on, so the list behaves as it would without this
// procedure.
LRESULT CALLBACK CountingListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDBLCLK) ++doubleTaps;
    return CallWindowProcW(listProcedure, list, message, wParam, lParam);
}

TEST_F(PlainParentTest, ASubclassProcedureSeesDoubleTapsAndPassesTheRestOn) {
    doubleTaps = 0;
    listProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongW(list_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CountingListProc)));
    ASSERT_NE(listProcedure, nullptr);
    // Row 1 covers y 14 to 28. Both taps are posted at the same point before Settle(), so the
    // second arrives as a double tap.
    Tap(40, kTop + 20);
    Tap(40, kTop + 20);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(doubleTaps, 1);
    EXPECT_EQ(State(list_, 1), LVIS_SELECTED | LVIS_FOCUSED) << "passed on, the tap selects";
    EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 3);
}

}  // namespace
}  // namespace control_test
