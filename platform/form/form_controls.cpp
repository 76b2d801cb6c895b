// What the form's pages share in working their controls: drop-down list
// entries with their values, numbers typed into boxes, and the child
// windows that hold a page.
#include <algorithm>

#include "platform/controls/control_paint.h"
#include "platform/form/control_values.h"
#include "platform/form/form_ui.h"

namespace device::pim {

void AddListEntry(HWND list, const std::u16string& text, LPARAM value) {
    const LRESULT index =
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
}

// Does not stop at a match: of several entries with the value the last is selected, and with none
// the selection stays as it was.
void SelectListEntry(HWND list, LPARAM value) {
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value)
            SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
}

// -1 stands for no selection, so an entry's own value must not be negative.
LPARAM SelectedListEntry(HWND list) {
    const LRESULT index = SendMessageW(list, CB_GETCURSEL, 0, 0);
    return index < 0 ? -1 : SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

// Skips characters that are no digits; an empty field gives 0. The cap applies at each digit, so
// long input cannot overflow: with most at 9999, "12345" goes 1, 12, 123, 1234, 9999.
int NumberInField(HWND field, int most) {
    int value = 0;
    for (char16_t c : WindowText(field))
        if (c >= u'0' && c <= u'9') value = std::min(most, value * 10 + (c - u'0'));
    return value;
}

HWND CreatePageWindow(HWND dialog, LPCWSTR className, LPCWSTR title, WNDPROC procedure) {
    WNDCLASSW pageClass{};
    pageClass.lpfnWndProc = procedure;
    pageClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    pageClass.lpszClassName = className;
    // The first registration stands, so a class name must come with the same procedure each time.
    RegisterClassW(&pageClass);  // 0 once it exists
    RECT client{};
    GetClientRect(dialog, &client);
    // WS_EX_CONTROLPARENT lets the dialog's Tab key reach controls inside the page.
    return CreateWindowExW(WS_EX_CONTROLPARENT, className, title,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, client.right, client.bottom,
                           dialog, nullptr, nullptr, nullptr);
}

}  // namespace device::pim
