/*
 * Shows a modal dialog whose text is filled in once, when it opens. ShowAboutBox blocks in
 * DialogBoxParamW while AboutBoxProc handles the dialog's messages: the opening one sets the
 * texts, the colour one styles the title, and OK or Cancel ends the dialog. The appointment count
 * is read from the store at that moment and is not refreshed while the box is open. The title font
 * is the one resource that outlives a message, so it is freed when the dialog is destroyed.
 */
#include "app/about_box.h"

#include <string>

#include "core/app_state.h"
#include "core/drawing.h"
#include "core/store_connection.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/gdi/gdi.h"
#include "platform/shell/shell.h"
#include "platform/window/window.h"
#include "resources/resource_ids.h"

namespace {

constexpr COLORREF kTitleColor = RGB(0, 0, 153);

int AppointmentCount() {
    // A closed store or an unreadable folder counts as empty, so the box still opens and says "0
    // appointments".
    if (!StoreConnection.isOpen) return 0;
    IPOutlookItemCollection* items = nullptr;
    if (StoreConnection.calendarFolder->get_Items(&items) != S_OK || !items) return 0;
    int count = 0;
    items->get_Count(&count);
    items->Release();
    return count;
}

// Where the calendar lives and how much it holds, so that a newcomer sees
// which folder Pellucan shows.
std::u16string CalendarText() {
    const int count = AppointmentCount();
    const std::string number = std::to_string(count);
    return u"Calendar: " + device::FromUtf8(device::CalendarFolder().string()) + u"\n" +
           device::FromUtf8(number) + (count == 1 ? u" appointment" : u" appointments");
}

INT_PTR OnInitDialog(HWND dialog) {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    // The done button arrives as IDOK in WM_COMMAND, where AboutBoxProc ends the dialog.
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN;
    SHInitDialog(&info);
    SetDlgItemTextW(dialog, IDC_ABOUT_TITLE, u"Pellucan");
    SetDlgItemTextW(dialog, IDC_ABOUT_VERSION, u"2.4");
    SetDlgItemTextW(dialog, IDC_ABOUT_CALENDAR, CalendarText().c_str());
    return TRUE;
}

// The title's bold font, kept in the dialog's DWL_USER: made when the title
// first asks for its colours, deleted with the dialog.
HFONT TitleFont(HWND dialog) {
    auto font = reinterpret_cast<HFONT>(GetWindowLongW(dialog, DWL_USER));
    // The window word is zero until the first font is stored, so later colour requests reuse one
    // font instead of creating another each time.
    if (font != nullptr) return font;
    font = MakeFontOfQuality(14, true, DEFAULT_QUALITY);
    SetWindowLongW(dialog, DWL_USER, reinterpret_cast<LONG_PTR>(font));
    return font;
}

INT_PTR OnControlColor(HWND dialog, HDC dc, HWND control) {
    // FALSE leaves the other labels with the dialog's default colours and font.
    if (GetDlgCtrlID(control) != IDC_ABOUT_TITLE) return FALSE;
    SelectObject(dc, TitleFont(dialog));
    SetTextColor(dc, kTitleColor);
    return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
}

}  // namespace

void ShowAboutBox(HWND owner) {
    DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_ABOUT), owner, AboutBoxProc, 0);
}

INT_PTR CALLBACK AboutBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_CTLCOLORSTATIC:
            return OnControlColor(dialog, reinterpret_cast<HDC>(wParam),
                                  reinterpret_cast<HWND>(lParam));
        case WM_COMMAND:
            if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
            EndDialog(dialog, 0);
            return TRUE;
        case WM_DESTROY:
            // Storing 0 hands back the old font, so the slot no longer names the deleted object.
            DeleteObject(reinterpret_cast<HFONT>(SetWindowLongW(dialog, DWL_USER, 0)));
            return TRUE;
        default:
            return FALSE;
    }
}
