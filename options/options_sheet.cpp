/*
 * Builds the options sheet from a table of pages, runs it modally and supplies what the page
 * procedures share. A page passes WM_NOTIFY's lParam to ReadPageNotice, does its own work for that
 * notice and returns what AnswerPageNotice gives, which also leaves the sheet's answer in the page
 * window. The remaining helpers measure list cells, draw swatches and colour headings.
 */
#include "options/options_sheet.h"

#include <iterator>

#include "core/app_state.h"
#include "core/drawing.h"
#include "options/option_pages.h"
#include "platform/controls/list_view.h"
#include "platform/shell/property_sheet.h"
#include "platform/shell/shell.h"
#include "resources/options_resources.h"

namespace {

constexpr COLORREF kHeadingColor = RGB(0, 0, 153);
constexpr int kHeadingFontHeight = 12;

struct PageEntry {
    unsigned dialog;
    LPCWSTR title;
    DLGPROC procedure;
};

// The order here is the order of the tabs, and entry 0 is the page shown first.
constexpr PageEntry kPages[] = {
    {IDD_OPTIONS_PAGE, u"Options", OptionsPageProc},
    {IDD_TIMES_PAGE, u"Times", TimesPageProc},
    {IDD_COLOR_PAGE, u"Color", ColorPageProc},
    {IDD_CATEGORY_PAGE, u"Category", CategoryPageProc},
    {IDD_ICONS_PAGE, u"Icons", IconsPageProc},
    {IDD_CALENDARS_PAGE, u"Calendars", CalendarsPageProc},
};
constexpr int kPageCount = static_cast<int>(std::size(kPages));

// A dialog procedure's return value just says that the message was handled. The sheet reads the
// actual answer from DWL_MSGRESULT, so it has to be set before TRUE is returned.
void SetPageAnswer(HWND page, LONG_PTR answer) { SetWindowLongW(page, DWL_MSGRESULT, answer); }

}  // namespace

INT_PTR ShowOptionsSheet(HWND owner) {
    // Can live on the stack because the sheet is modal: PropertySheetW returns after the sheet has
    // closed.
    PROPSHEETPAGEW pages[kPageCount] = {};
    for (int i = 0; i < kPageCount; ++i) {
        pages[i].dwSize = sizeof pages[i];
        pages[i].dwFlags = PSP_USETITLE;
        pages[i].hInstance = AppState.instance;
        pages[i].pszTemplate = MAKEINTRESOURCE(kPages[i].dialog);
        pages[i].pszTitle = kPages[i].title;
        pages[i].pfnDlgProc = kPages[i].procedure;
        pages[i].lParam = 0;
    }
    PROPSHEETHEADERW sheet = {};
    sheet.dwSize = sizeof sheet;
    // PSH_PROPSHEETPAGE makes the sheet read ppsp instead of page handles; without PSH_USECALLBACK
    // it would ignore pfnCallback.
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_MAXIMIZE;
    sheet.hwndParent = owner;
    sheet.hInstance = AppState.instance;
    sheet.pszCaption = u"Pellucan";
    sheet.nPages = kPageCount;
    sheet.nStartPage = 0;
    sheet.ppsp = pages;
    sheet.pfnCallback = OptionsSheetCallback;
    const INT_PTR result = PropertySheetW(&sheet);
    if (result == -1) MessageBoxW(nullptr, u"error in PropertySheet()", u"error", MB_OK);
    return result;
}

// The version answer gives the handheld's sheet, with its tabs at the bottom.
int CALLBACK OptionsSheetCallback(HWND, UINT message, LPARAM) {
    return message == PSCB_GETVERSION ? COMCTL32_VERSION : 0;
}

PageNotice ReadPageNotice(LPARAM lParam) {
    // A property sheet notification begins with an NMHDR, so the code can be read before its kind
    // is known.
    switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
        case PSN_SETACTIVE:
            return PageNotice::Activated;
        case PSN_KILLACTIVE:
            return PageNotice::Deactivated;
        case PSN_APPLY:
            return PageNotice::Applied;
        default:
            return PageNotice::Other;
    }
}

INT_PTR AnswerPageNotice(HWND page, PageNotice notice, int hidePanelOnLeave) {
    switch (notice) {
        case PageNotice::Activated:
            SipShowIM(SIPF_OFF);
            SetPageAnswer(page, 0);
            return TRUE;
        case PageNotice::Deactivated:
            if (hidePanelOnLeave == 1) SipShowIM(SIPF_OFF);
            SetPageAnswer(page, FALSE);
            return TRUE;
        case PageNotice::Applied:
            SetPageAnswer(page, PSNRET_NOERROR);
            return TRUE;
        default:
            return FALSE;
    }
}

RECT ListCellRect(HWND list, int item, int column) {
    RECT rect = {};
    // LVM_GETSUBITEMRECT takes its input through the rectangle, the column in top and the wanted
    // part in left, and puts its reply in the same place.
    rect.top = column;
    rect.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item),
                 reinterpret_cast<LPARAM>(&rect));
    return rect;
}

void DrawColorSwatch(HDC dc, const RECT& rect, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    DrawBox(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, RGB(0, 0, 0));
}

HFONT MakeHeadingFont() { return MakeFont(kHeadingFontHeight, 1); }

INT_PTR ColorHeading(HDC dc, HWND control, HFONT font, int heading) {
    const int id = GetDlgCtrlID(control);
    const bool isHeading =
        heading != 0 ? id == heading : id == IDC_UPPER_HEADING || id == IDC_LOWER_HEADING;
    if (!isHeading) return FALSE;
    SetTextColor(dc, kHeadingColor);
    SetBkMode(dc, TRANSPARENT);
    // The font stays the caller's, who must keep it until the page no longer draws its headings.
    SelectObject(dc, font);
    // The dialog takes this as the brush for the control's background. A stock brush needs no
    // deleting.
    return reinterpret_cast<INT_PTR>(GetStockObject(WHITE_BRUSH));
}
