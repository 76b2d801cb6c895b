// The Calendars page: every calendar with its colour and a Show box, and
// the calendar that new appointments go into. The page keeps the user's
// choices until the sheet is applied; Cancel leaves the calendars as they
// were.
#include <string>
#include <vector>

#include "core/render_request.h"
#include "core/user_calendars.h"
#include "options/option_pages.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/list_view.h"
#include "resources/options_resources.h"

namespace {

constexpr int kShowColumn = 0;
constexpr int kColorColumn = 1;
constexpr int kNameColumn = 2;
constexpr int kReadOnlyColumn = 3;
constexpr int kShowColumnWidth = 22;
constexpr int kColorColumnWidth = 25;
constexpr int kReadOnlyColumnWidth = 60;
constexpr int kCheckBoxSize = 13;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kHiddenTextColor = RGB(128, 128, 128);
constexpr COLORREF kRowRuleColor = RGB(181, 198, 222);

// What the page shows and what apply stores, from the page's opening on.
struct CalendarsPageState {
    std::vector<UserCalendar> calendars;   // as the store had them when the page opened
    std::vector<bool> shown;               // the user's choice, one per calendar
    std::vector<std::u16string> writable;  // the folders of the combo box's entries
    WNDPROC listProcedure;                 // the list's own procedure, under the tap handler
};
CalendarsPageState calendarsPage;

// A tap on a row, its box, colour or name, shows or hides its calendar; so
// does the second tap of a quick pair.
LRESULT OnListPenDown(HWND list, LPARAM point) {
    LVHITTESTINFO hit = {};
    hit.pt = {GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    const auto item = SendMessageW(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (item < 0 || static_cast<std::size_t>(item) >= calendarsPage.shown.size()) return 0;
    calendarsPage.shown[static_cast<std::size_t>(item)] =
        !calendarsPage.shown[static_cast<std::size_t>(item)];
    RECT row = {};
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
    InvalidateRect(list, &row, FALSE);
    return 0;
}

LRESULT CALLBACK CalendarListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK)
        return OnListPenDown(list, lParam);
    return CallWindowProcW(calendarsPage.listProcedure, list, message, wParam, lParam);
}

void InsertColumn(HWND list, int column, int width) {
    LVCOLUMNW info = {};
    info.mask = LVCF_WIDTH | LVCF_SUBITEM;
    info.cx = width;
    info.iSubItem = column;
    SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&info));
}

void SetCell(HWND list, int item, int column, const std::u16string& text) {
    LVITEMW cell = {};
    cell.mask = LVIF_TEXT;
    cell.iItem = item;
    cell.iSubItem = column;
    cell.pszText = const_cast<LPWSTR>(text.c_str());
    SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0,
                 reinterpret_cast<LPARAM>(&cell));
}

void FillCalendarList(HWND list) {
    calendarsPage.listProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongW(list, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(CalendarListProc)));
    SendMessageW(list, CCM_SETVERSION, COMCTL32_VERSION, 0);
    RECT client;
    GetClientRect(list, &client);
    InsertColumn(list, kShowColumn, kShowColumnWidth);
    InsertColumn(list, kColorColumn, kColorColumnWidth);
    InsertColumn(list, kNameColumn,
                 client.right - kShowColumnWidth - kColorColumnWidth - kReadOnlyColumnWidth);
    InsertColumn(list, kReadOnlyColumn, kReadOnlyColumnWidth);
    for (std::size_t i = 0; i < calendarsPage.calendars.size(); ++i) {
        const UserCalendar& calendar = calendarsPage.calendars[i];
        const int item = static_cast<int>(i);
        SetCell(list, item, kShowColumn, u"");
        SetCell(list, item, kNameColumn, calendar.name);
        SetCell(list, item, kReadOnlyColumn, calendar.readOnly ? u"read-only" : u"");
    }
}

// The calendars that can take new appointments, the default one selected.
void FillNewAppointmentsList(HWND page) {
    HWND combo = GetDlgItem(page, IDC_NEW_APPOINTMENTS_IN);
    for (const UserCalendar& calendar : calendarsPage.calendars) {
        if (!calendar.takesNew()) continue;
        const auto entry =
            SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(calendar.name.c_str()));
        calendarsPage.writable.push_back(calendar.folder);
        if (calendar.isDefault) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    }
}

INT_PTR OnInitDialog(HWND page) {
    calendarsPage.calendars = ReadUserCalendars();
    for (const UserCalendar& calendar : calendarsPage.calendars)
        calendarsPage.shown.push_back(calendar.shown);
    FillCalendarList(GetDlgItem(page, IDC_CALENDAR_LIST));
    FillNewAppointmentsList(page);
    return TRUE;
}

// The tick of a shown calendar's box: three strokes, one below the other.
void DrawTick(HDC dc, int left, int top) {
    HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
    HGDIOBJ previous = SelectObject(dc, pen);
    for (int stroke = 0; stroke < 3; ++stroke) {
        const POINT tick[] = {{left + 3, top + 5 + stroke},
                              {left + 5, top + 7 + stroke},
                              {left + 10, top + 2 + stroke}};
        Polyline(dc, tick, 3);
    }
    SelectObject(dc, previous);
    DeleteObject(pen);
}

void DrawRules(HDC dc, HWND list, int item) {
    HPEN pen = CreatePen(PS_SOLID, 1, kRowRuleColor);
    HGDIOBJ previous = SelectObject(dc, pen);
    RECT row = {};
    row.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&row));
    const POINT below[2] = {{row.left, row.bottom - 1}, {row.right, row.bottom - 1}};
    Polyline(dc, below, 2);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// The row's Show box and its calendar's swatch.
void DrawRowDecoration(HWND list, HDC dc, int item) {
    const RECT show = ListCellRect(list, item, kShowColumn);
    const int top = show.top + (show.bottom - show.top - kCheckBoxSize) / 2;
    const int left = show.left + (show.right - show.left - kCheckBoxSize) / 2;
    DrawColorSwatch(dc, {left, top, left + kCheckBoxSize, top + kCheckBoxSize}, kWhite);
    if (calendarsPage.shown[static_cast<std::size_t>(item)]) DrawTick(dc, left, top);
    const RECT cell = ListCellRect(list, item, kColorColumn);
    DrawColorSwatch(dc, {cell.left + 2, cell.top + 2, cell.right - 2, cell.bottom - 2},
                    calendarsPage.calendars[static_cast<std::size_t>(item)].color);
    DrawRules(dc, list, item);
}

LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw) {
    const auto item = static_cast<std::size_t>(draw->nmcd.dwItemSpec);
    switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            if (item < calendarsPage.shown.size())
                draw->clrText = calendarsPage.shown[item] ? kBlack : kHiddenTextColor;
            draw->clrTextBk = kWhite;
            return CDRF_NOTIFYPOSTPAINT;
        case CDDS_ITEMPOSTPAINT:
            if (item < calendarsPage.shown.size())
                DrawRowDecoration(draw->nmcd.hdr.hwndFrom, draw->nmcd.hdc, static_cast<int>(item));
            return CDRF_DODEFAULT;
        default:
            return CDRF_DODEFAULT;
    }
}

// Only what the user changed goes to the store, the default last: a
// calendar shown again may become it.
void Apply(HWND page) {
    bool changed = false;
    for (std::size_t i = 0; i < calendarsPage.calendars.size(); ++i) {
        const UserCalendar& calendar = calendarsPage.calendars[i];
        if (calendarsPage.shown[i] == calendar.shown) continue;
        ShowUserCalendar(calendar.folder, calendarsPage.shown[i]);
        changed = true;
    }
    const auto entry = SendDlgItemMessageW(page, IDC_NEW_APPOINTMENTS_IN, CB_GETCURSEL, 0, 0);
    if (entry >= 0 && static_cast<std::size_t>(entry) < calendarsPage.writable.size()) {
        const std::u16string& folder = calendarsPage.writable[static_cast<std::size_t>(entry)];
        const UserCalendar* chosen = FindUserCalendar(calendarsPage.calendars, folder);
        if (chosen != nullptr && !chosen->isDefault) MakeDefaultCalendar(folder);
    }
    if (changed) RequestRepaint();
}

INT_PTR OnNotify(HWND page, LPARAM lParam) {
    const auto* notice = reinterpret_cast<const NMHDR*>(lParam);
    if (notice->idFrom == IDC_CALENDAR_LIST && notice->code == NM_CUSTOMDRAW) {
        SetWindowLongW(page, DWL_MSGRESULT,
                       OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(lParam)));
        return TRUE;
    }
    const PageNotice pageNotice = ReadPageNotice(lParam);
    if (pageNotice == PageNotice::Applied) Apply(page);
    return AnswerPageNotice(page, pageNotice);
}

}  // namespace

INT_PTR CALLBACK CalendarsPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(page);
        case WM_NOTIFY:
            return OnNotify(page, lParam);
        case WM_DESTROY:
            // The list ends after the page, with its own procedure; a
            // cancelled sheet never applied: nothing of the page outlives it.
            SetWindowLongW(GetDlgItem(page, IDC_CALENDAR_LIST), GWL_WNDPROC,
                           reinterpret_cast<LONG_PTR>(calendarsPage.listProcedure));
            calendarsPage = CalendarsPageState{};
            return TRUE;
        default:
            return FALSE;
    }
}
