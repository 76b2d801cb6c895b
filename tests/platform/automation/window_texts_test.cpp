// The windows' texts as a script's `texts` command writes them, over real
// controls: what is shown, in tree order, with the rows of lists and the
// entries of combo boxes, escaped as JSON.
#include "platform/automation/window_texts.h"

#include <sstream>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/list_view.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The line that describes the window of that class and identifier.
std::string LineOf(const std::vector<std::string>& lines, const std::string& className, int id) {
    const std::string start = "{\"class\":\"" + className + "\",\"id\":" + std::to_string(id) + ",";
    for (const std::string& line : lines)
        if (line.starts_with(start)) return line;
    return {};
}

using WindowTextsTest = ControlTest;

TEST_F(WindowTextsTest, DescribeWhatIsShownFromTheTopLevelWindowsDown) {
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_DATE_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&classes));
    MakeParent(u"Daily \"view\"");
    MakeChild(u"STATIC", u"Tab\there\nand caf\u00e9 \u65e5", 0, {10, 10, 100, 30}, 1001);
    HWND hidden = MakeChild(u"STATIC", u"hidden", 0, {10, 40, 100, 60}, 1002);
    ShowWindow(hidden, SW_HIDE);
    HWND button = MakeChild(u"BUTTON", u"ok", 0, {10, 70, 60, 90}, 1003);
    EnableWindow(button, FALSE);
    HWND box = MakeChild(u"COMBOBOX", u"", CBS_DROPDOWNLIST, {10, 100, 110, 200}, 1012);
    for (const char16_t* entry : {u"by rows", u"a \\ b", u"\x01"})
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    SendMessageW(box, CB_SETCURSEL, 1, 0);

    HWND list =
        MakeChild(WC_LISTVIEWW, u"", LVS_REPORT | LVS_NOCOLUMNHEADER, {120, 10, 230, 110}, 1022);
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
        item.lParam = 4711 + row;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        item.iSubItem = 1;
        item.pszText = const_cast<LPWSTR>(cells[row][1]);
        SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW selected{};
    selected.state = selected.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&selected));
    ASSERT_TRUE(Settle());

    const std::vector<std::string> lines = Lines(device::DescribeVisibleWindows());
    const std::string parent = LineOf(lines, "TestParent", 0);
    EXPECT_EQ(parent,
              "{\"class\":\"TestParent\",\"id\":0,\"text\":\"Daily \\\"view\\\"\","
              "\"rect\":[0,26,240,320],\"enabled\":true,\"depth\":0}");
    EXPECT_EQ(LineOf(lines, "STATIC", 1001),
              "{\"class\":\"STATIC\",\"id\":1001,\"text\":\"Tab\\there\\nand caf\xC3\xA9 "
              "\xE6\x97\xA5\",\"rect\":[10,36,100,56],\"enabled\":true,\"depth\":1}");
    EXPECT_EQ(LineOf(lines, "STATIC", 1002), "") << "hidden windows are left out";
    EXPECT_NE(LineOf(lines, "BUTTON", 1003).find("\"enabled\":false"), std::string::npos);
    EXPECT_NE(LineOf(lines, "COMBOBOX", 1012)
                  .find("\"text\":\"a \\\\ b\",\"rect\":[10,126,110,146],\"enabled\":true,"
                        "\"depth\":1,\"entries\":[\"by rows\",\"a \\\\ b\",\"\\u0001\"],"
                        "\"selection\":1}"),
              std::string::npos)
        << LineOf(lines, "COMBOBOX", 1012);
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
        if (lines[i].find("\"depth\":1") != std::string::npos && firstChild == lines.size())
            firstChild = i;
    }
    EXPECT_LT(parentLine, firstChild);
}

}  // namespace
}  // namespace control_test
