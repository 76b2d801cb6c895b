// The windows' texts as a script's `texts` command writes them, over real
// controls: what is shown, in tree order, with the rows of lists and the
// entries of combo boxes, escaped as JSON.
#include "platform/automation/window_texts.h"

#include <sstream>
#include <string>
#include <vector>

#include "platform/base/resources.h"
#include "platform/controls/controls.h"
#include "platform/controls/list_view.h"
#include "platform/shell/shell.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

// Splits at newlines and drops them; a newline at the very end adds no empty line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The line that describes the window of that class and identifier.
std::string LineOf(const std::vector<std::string>& lines, const std::string& className, int id) {
    // The comma after the number ends the identifier, so looking for 100 does not find 1001. The
    // match relies on class and id being the first two members, in that order.
    const std::string start = "{\"class\":\"" + className + "\",\"id\":" + std::to_string(id) + ",";
    for (const std::string& line : lines)
        if (line.starts_with(start)) return line;
    // An empty string stands for "no such window", which the check for the hidden control relies
    // on. With several matches the first line wins.
    return {};
}

using WindowTextsTest = ControlTest;

TEST_F(WindowTextsTest, DescribeWhatIsShownFromTheTopLevelWindowsDown) {
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_DATE_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&classes));
    MakeParent(u"Daily \"view\"");
    // The tab and the newline must come out as the short escapes \t and \n, while the two letters
    // outside ASCII are written as plain UTF-8.
    MakeChild(u"STATIC", u"Tab\there\nand caf\u00e9 \u65e5", 0, {10, 10, 100, 30}, 1001);
    HWND hidden = MakeChild(u"STATIC", u"hidden", 0, {10, 40, 100, 60}, 1002);
    ShowWindow(hidden, SW_HIDE);
    HWND button = MakeChild(u"BUTTON", u"ok", 0, {10, 70, 60, 90}, 1003);
    // A disabled control stays in the description and is only marked, unlike the hidden one.
    EnableWindow(button, FALSE);
    HWND box = MakeChild(u"COMBOBOX", u"", CBS_DROPDOWNLIST, {10, 100, 110, 200}, 1012);
    for (const char16_t* entry : {u"by rows", u"a \\ b", u"\x01"})
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    SendMessageW(box, CB_SETCURSEL, 1, 0);

    HWND list =
        MakeChild(WC_LISTVIEWW, u"", LVS_REPORT | LVS_NOCOLUMNHEADER, {120, 10, 230, 110}, 1022);
    // Two columns, one for the item's own text and one for the sub-item's.
    for (int column = 0; column < 2; ++column) {
        LVCOLUMNW header{};
        header.mask = LVCF_WIDTH;
        header.cx = 50;
        SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&header));
    }
    const char16_t* const cells[2][2] = {{u"9:00", u"Dentist"}, {u"", u"All day"}};
    for (int row = 0; row < 2; ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = const_cast<LPWSTR>(cells[row][0]);
        // The value attached to the row appears as "data": 4711 for the first and 4712 for the
        // second.
        item.lParam = 4711 + row;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // The same structure now sets the second cell. The message takes the row from its wParam
        // and the column from iSubItem.
        item.iSubItem = 1;
        item.pszText = const_cast<LPWSTR>(cells[row][1]);
        SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW selected{};
    // Only the bits named in stateMask are changed, so the mask has to be set along with the
    // state.
    selected.state = selected.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
    ASSERT_TRUE(Settle());

    const std::vector<std::string> lines = Lines(device::DescribeVisibleWindows());
    const std::string parent = LineOf(lines, "TestParent", 0);
    // The whole line is compared, which pins the order of the members as well. The parent's top
    // edge at 26 explains the children's places: rectangles are in screen coordinates, so the
    // label made at 10 to 30 is expected at 36 to 56.
    EXPECT_EQ(parent,
              "{\"class\":\"TestParent\",\"id\":0,\"text\":\"Daily \\\"view\\\"\","
              "\"rect\":[0,26,240,320],\"enabled\":true,\"depth\":0}");
    EXPECT_EQ(LineOf(lines, "STATIC", 1001),
              "{\"class\":\"STATIC\",\"id\":1001,\"text\":\"Tab\\there\\nand caf\xC3\xA9 "
              "\xE6\x97\xA5\",\"rect\":[10,36,100,56],\"enabled\":true,\"depth\":1}");
    EXPECT_EQ(LineOf(lines, "STATIC", 1002), "") << "hidden windows are left out";
    EXPECT_NE(LineOf(lines, "BUTTON", 1003).find("\"enabled\":false"), std::string::npos);
    // The box was made 100 pixels high, but its rectangle is only the closed field: 100 + 26 = 126
    // down to 146, without the room for the drop-down list.
    EXPECT_NE(LineOf(lines, "COMBOBOX", 1012)
                  .find("\"text\":\"a \\\\ b\",\"rect\":[10,126,110,146],\"enabled\":true,"
                        "\"depth\":1,\"entries\":[\"by rows\",\"a \\\\ b\",\"\\u0001\"],"
                        "\"selection\":1}"),
              std::string::npos)
        << LineOf(lines, "COMBOBOX", 1012);
    // The empty first cell of the second row stays as "", so a text's place in the array is its
    // column. "selected" holds row indexes.
    EXPECT_NE(LineOf(lines, "SysListView32", 1022)
                  .find(",\"rows\":[{\"texts\":[\"9:00\",\"Dentist\"],\"data\":4711},"
                        "{\"texts\":[\"\",\"All day\"],\"data\":4712}],\"selected\":[1]}"),
              std::string::npos)
        << LineOf(lines, "SysListView32", 1022);

    // The parent comes before its children.
    std::size_t parentLine = lines.size();
    std::size_t firstChild = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == parent) parentLine = i;
        // The second condition keeps the first child found and ignores later ones.
        if (lines[i].find("\"depth\":1") != std::string::npos && firstChild == lines.size())
            firstChild = i;
    }
    EXPECT_LT(parentLine, firstChild);
}

// A menu bar of a text button, a drop-down, an image button and a
// separator; the drop-down's menu has a checked and a greyed item.
const MenuItemTemplate kViewItems[] = {
    {MF_STRING | MF_CHECKED, 40031, u"Month", nullptr},
    {MF_STRING, 40032, u"Year", nullptr},
    {MF_SEPARATOR, 0, nullptr, nullptr},
    {MF_STRING | MF_GRAYED, 40033, u"\"Week\"", nullptr},
};
// The count covers the separator too and must follow the array.
const MenuTemplate kViewMenu{kViewItems, 4};
const MenuBarButton kBarButtons[] = {
    {40001, u"New", -1, nullptr},
    {40004, u"View", -1, &kViewMenu},
    {40026, nullptr, 0, nullptr},
};
const MenuBarTemplate kBar{kBarButtons, 3};

TEST_F(WindowTextsTest, DescribeTheMenuBarsButtonsAndTheOpenMenusItems) {
    device::RegisterResource(device::ResourceType::MenuBar, 151, &kBar);
    MakeParent(u"Pellucan");
    SHMENUBARINFO info{sizeof info, parent_, 0, 151, nullptr, 0, 0, nullptr, 0};
    ASSERT_TRUE(SHCreateMenuBar(&info));
    // A separator button added at the end. It has no entry in the expected list, so separators are
    // left out of the description.
    const TBBUTTON gap{0, 1007, TBSTATE_ENABLED, TBSTYLE_SEP, 0, -1};
    SendMessageW(info.hwndMB, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(&gap));
    TBBUTTONINFO greyed{};
    greyed.cbSize = sizeof greyed;
    greyed.dwMask = TBIF_STATE;
    // Indeterminate is the greyed look. The button must be reported as not enabled although its
    // enabled bit is still set.
    greyed.fsState = TBSTATE_ENABLED | TBSTATE_INDETERMINATE;
    // The button is found by its command, 40001, because the mask does not ask for an index.
    SendMessageW(info.hwndMB, TB_SETBUTTONINFO, 40001, reinterpret_cast<LPARAM>(&greyed));
    ASSERT_TRUE(Settle());
    // The image button has no text of its own and is described with an empty one.
    EXPECT_NE(LineOf(Lines(device::DescribeVisibleWindows()), "MenuBar", 0)
                  .find(",\"buttons\":[{\"text\":\"New\",\"command\":40001,\"enabled\":false},"
                        "{\"text\":\"View\",\"command\":40004,\"enabled\":true},"
                        "{\"text\":\"\",\"command\":40026,\"enabled\":true}]}"),
              std::string::npos)
        << LineOf(Lines(device::DescribeVisibleWindows()), "MenuBar", 0);

    // The template that hangs under the bar's button is registered once more as a menu of its own,
    // so that LoadMenuW finds it by number.
    device::RegisterResource(device::ResourceType::Menu, 152, &kViewMenu);
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCE(152));
    // CheckMenuItem returns the state before the change, or 0xFFFFFFFF for an unknown item. These
    // calls move the mark from Month to Year, so the description below has to come from the live
    // menu and not from the template.
    EXPECT_EQ(CheckMenuItem(menu, 40032, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 40031, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 4711, MF_BYCOMMAND | MF_CHECKED), 0xFFFFFFFF);
    std::string popupLine;
    // Stays at -1 if the callback does not run, which fails the final check.
    int tickPixels = -1;
    // TrackPopupMenuEx does not return while the menu is open, so the look at the menu is queued
    // first and runs inside that call. The locals captured by reference are still alive then.
    Later([&] {
        popupLine = LineOf(Lines(device::DescribeVisibleWindows()), "PopupMenu", 0);
        HWND popup = FindWindowW(u"PopupMenu", nullptr);
        RECT place{};
        GetWindowRect(popup, &place);
        // The second row's left margin holds the check mark, the first's nothing.
        const int second = place.top + 2 + 18;
        // Subtracting the same strip of the first row takes out black pixels that both rows share,
        // so only the tick is left.
        tickPixels =
            CountPixels({place.left + 1, second, place.left + 10, second + 18}, RGB(0, 0, 0)) -
            CountPixels({place.left + 1, second - 18, place.left + 10, second}, RGB(0, 0, 0));
        // Closes the menu, without which the call below would keep waiting.
        Key(VK_ESCAPE);
    });
    TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_RETURNCMD, 100, 100, parent_, nullptr);
    // Three items are expected from a template of four, as the separator is skipped. The greyed
    // item is described as not enabled.
    EXPECT_NE(popupLine.find(",\"items\":[{\"text\":\"Month\",\"enabled\":true,\"checked\":false},"
                             "{\"text\":\"Year\",\"enabled\":true,\"checked\":true},"
                             "{\"text\":\"\\\"Week\\\"\",\"enabled\":false,\"checked\":false}]}"),
              std::string::npos)
        << popupLine;
    EXPECT_EQ(tickPixels, 14) << "a tick of seven columns, two pixels each";
    DestroyMenu(menu);
}

}  // namespace
}  // namespace control_test
