/*
 * Walks the visible windows depth first and writes one line of JSON for each into a string.
 * DescribeVisibleWindows steps through the top-level windows, and Describe writes the common
 * fields, adds those of a list view, combo box, menu bar or popup menu by class name, and then
 * descends into the children. Values are fetched with messages and window or menu calls, and texts
 * pass through Json for escaping. Nothing is kept between calls. Each value is asked for
 * separately, so when the program runs meanwhile, the answers may belong to slightly different
 * moments.
 */
#include "platform/automation/window_texts.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/base/text.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"

namespace device {
namespace {

// Texts longer than this are cut; no window of the device shows more.
constexpr int kLongestText = 1 << 16;

std::string Json(std::u16string_view text) {
    std::string out = "\"";
    for (const char c : ToUtf8(text)) {
        // char may be signed, and then the bytes of a non-ASCII character would be negative and
        // count as control characters below 0x20. As unsigned they are 0x80 or more and pass
        // through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The write function must answer finished JSON, since nothing is escaped here. Rows 1 and 4
// written with std::to_string give [1,4], and an empty vector gives [].
template <typename Item, typename Write>
std::string JsonArray(const std::vector<Item>& items, Write write) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + write(items[i]);
    return out + "]";
}

std::u16string ClassOf(HWND window) {
    // Zeroed, so that a failed call leaves an empty name, which matches none of the special
    // classes.
    WCHAR name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

// A text of the length a window answered, read by `read` into a buffer
// that holds it; `read` answers the characters copied.
std::u16string ReadText(LRESULT length, const std::function<LRESULT(LPWSTR, WPARAM)>& read) {
    // The extra one is for the terminating null: a length of 5 gives a buffer of 6. A negative
    // length, the usual error answer, counts as 0 and gives a buffer of 1.
    const LRESULT size = std::clamp<LRESULT>(length, 0, kLongestText) + 1;
    std::u16string text(static_cast<std::size_t>(size), u'\0');
    const LRESULT copied = read(text.data(), static_cast<WPARAM>(size));
    // Drops the null and whatever was not filled. An error answer of -1 becomes 0 and so an empty
    // text.
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, size - 1)));
    return text;
}

// Length and text are two separate messages, and the text may grow between them. WM_GETTEXT is
// given the buffer size, so the surplus is cut.
std::u16string TextOf(HWND window) {
    return ReadText(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), [&](LPWSTR buffer, WPARAM size) {
        return SendMessageW(window, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer));
    });
}

// A cell's text, read with buffers that grow until it fits.
std::u16string CellText(HWND list, int row, int column) {
    // The message answers the number of characters copied, not the number needed, so a buffer
    // filled to size - 1 may mean a cut text and is tried again four times as large. The sizes run
    // 256, 1024, 4096, 16384, 65536, and the last result is taken as it is. A text of exactly 255
    // characters costs one extra round.
    for (int size = 256;; size *= 4) {
        std::u16string text(static_cast<std::size_t>(size), u'\0');
        LVITEMW item{};
        item.iSubItem = column;
        item.pszText = text.data();
        item.cchTextMax = size;
        const auto copied = static_cast<int>(SendMessageW(
            list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
        text.resize(static_cast<std::size_t>(std::clamp(copied, 0, size - 1)));
        if (copied < size - 1 || size >= kLongestText) return text;
    }
}

// Asks for one column after another until the list refuses; the first index refused is the count.
// The width is requested only because the call needs some field to fetch.
int ColumnCount(HWND list) {
    int columns = 0;
    for (;; ++columns) {
        LVCOLUMNW column{};
        column.mask = LVCF_WIDTH;
        if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(columns),
                          reinterpret_cast<LPARAM>(&column)))
            return columns;
    }
}

// The result is a fragment that starts with a comma, since Describe appends it to an object that
// is still open. The functions for the combo box, menu bar and popup menu do the same.
std::string ListViewFields(HWND list) {
    const auto rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // A list without columns still has a text for each item, read as column 0.
    const int columns = std::max(1, ColumnCount(list));
    // Gathered in the row loop but written after it, because "rows" must be closed before
    // "selected" can begin.
    std::vector<int> selected;
    std::string out = ",\"rows\":[";
    for (int row = 0; row < rows; ++row) {
        std::vector<std::u16string> texts;
        for (int column = 0; column < columns; ++column)
            texts.push_back(CellText(list, row, column));
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) &
            LVIS_SELECTED)
            selected.push_back(row);
        out += (row ? ",{\"texts\":" : "{\"texts\":") +
               JsonArray(texts, [](const std::u16string& t) { return Json(t); }) +
               ",\"data\":" + std::to_string(item.lParam) + "}";
    }
    return out +
           "],\"selected\":" + JsonArray(selected, [](int row) { return std::to_string(row); });
}

std::string ComboBoxFields(HWND box) {
    // An error answer of -1 skips the loop and leaves the entries empty.
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    std::vector<std::u16string> entries;
    for (int index = 0; index < count; ++index) {
        const auto at = static_cast<WPARAM>(index);
        entries.push_back(
            ReadText(SendMessageW(box, CB_GETLBTEXTLEN, at, 0), [&](LPWSTR buffer, WPARAM) {
                return SendMessageW(box, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(buffer));
            }));
    }
    return ",\"entries\":" + JsonArray(entries, [](const std::u16string& t) { return Json(t); }) +
           ",\"selection\":" + std::to_string(SendMessageW(box, CB_GETCURSEL, 0, 0));
}

// Takes masked flag words as well as BOOL: any nonzero value converts to true.
std::string Flag(bool value) { return value ? "true" : "false"; }

// The bar's buttons as the stylus finds them: separators and hidden buttons
// are left out, an image button has no text.
std::string MenuBarFields(HWND bar) {
    const auto count = static_cast<int>(SendMessageW(bar, TB_BUTTONCOUNT, 0, 0));
    std::vector<std::string> buttons;
    for (int index = 0; index < count; ++index) {
        TBBUTTON button{};
        if (!SendMessageW(bar, TB_GETBUTTON, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(&button)) ||
            (button.fsStyle & TBSTYLE_SEP) || (button.fsState & TBSTATE_HIDDEN))
            continue;
        // TB_GETBUTTON takes a position, but the text is asked for by command, so the button has
        // to be fetched first.
        const auto command = static_cast<WPARAM>(button.idCommand);
        const std::u16string text =
            ReadText(SendMessageW(bar, TB_GETBUTTONTEXTW, command, 0), [&](LPWSTR buffer, WPARAM) {
                return SendMessageW(bar, TB_GETBUTTONTEXTW, command,
                                    reinterpret_cast<LPARAM>(buffer));
            });
        // The enabled bit alone is not enough: a button that is also indeterminate is reported as
        // not enabled.
        const bool enabled =
            (button.fsState & TBSTATE_ENABLED) && !(button.fsState & TBSTATE_INDETERMINATE);
        buttons.push_back("{\"text\":" + Json(text) + ",\"command\":" +
                          std::to_string(button.idCommand) + ",\"enabled\":" + Flag(enabled) + "}");
    }
    return ",\"buttons\":" + JsonArray(buttons, [](const std::string& b) { return b; });
}

// An open menu's items, separators left out.
std::string PopupMenuFields(HWND popup) {
    // The window that shows a menu is not the menu itself; this message answers the menu handle
    // that the calls below need.
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    const int count = GetMenuItemCount(menu);
    std::vector<std::string> items;
    for (int index = 0; index < count; ++index) {
        const auto position = static_cast<UINT>(index);
        const UINT flags = GetMenuState(menu, position, MF_BYPOSITION);
        // All bits set is the answer of GetMenuState for an item that does not exist, so it must
        // not be read as flags.
        if (flags == 0xFFFFFFFF || (flags & MF_SEPARATOR)) continue;
        // With a null buffer the call answers just the length, which ReadText needs to size its
        // buffer.
        const std::u16string text =
            ReadText(GetMenuStringW(menu, position, nullptr, 0, MF_BYPOSITION),
                     [&](LPWSTR buffer, WPARAM size) {
                         return GetMenuStringW(menu, position, buffer, static_cast<int>(size),
                                               MF_BYPOSITION);
                     });
        // Either of the grayed and disabled flags is enough to report the item as not enabled.
        items.push_back("{\"text\":" + Json(text) +
                        ",\"enabled\":" + Flag(!(flags & (MF_GRAYED | MF_DISABLED))) +
                        ",\"checked\":" + Flag(flags & MF_CHECKED) + "}");
    }
    return ",\"items\":" + JsonArray(items, [](const std::string& item) { return item; });
}

// Window class names ignore letter case, so "ComboBox" has to match "COMBOBOX". Only ASCII letters
// are folded ("A", 65, becomes 97). The sizes are compared first because std::equal reads as many
// characters from b as a has.
bool SameClass(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
               return lower(x) == lower(y);
           });
}

void Describe(HWND window, int depth, std::string& out) {
    // A hidden window ends the walk here for its children too.
    if (!IsWindowVisible(window)) return;
    const std::u16string className = ClassOf(window);
    RECT rect{};
    GetWindowRect(window, &rect);
    out += "{\"class\":" + Json(className) + ",\"id\":" + std::to_string(GetDlgCtrlID(window)) +
           ",\"text\":" + Json(TextOf(window)) + ",\"rect\":[" + std::to_string(rect.left) + "," +
           std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom) + "],\"enabled\":" + Flag(IsWindowEnabled(window)) +
           ",\"depth\":" + std::to_string(depth);
    if (SameClass(className, WC_LISTVIEWW)) out += ListViewFields(window);
    if (SameClass(className, u"COMBOBOX")) out += ComboBoxFields(window);
    if (SameClass(className, u"MenuBar")) out += MenuBarFields(window);
    if (SameClass(className, u"PopupMenu")) out += PopupMenuFields(window);
    // The object is closed before the children are written, so they follow as lines of their own
    // and not nested; depth alone tells the level.
    out += "}\n";
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        Describe(child, depth + 1, out);
}

}  // namespace

std::string DescribeVisibleWindows() {
    std::string out;
    // Two nulls match any top-level window. It serves just as a way into the list, and
    // GW_HWNDFIRST then goes to the topmost one. With no window at all the result is empty.
    HWND any = FindWindowW(nullptr, nullptr);
    if (!any) return out;
    for (HWND window = GetWindow(any, GW_HWNDFIRST); window;
         window = GetWindow(window, GW_HWNDNEXT))
        Describe(window, 0, out);
    return out;
}

}  // namespace device
