#include "day/day_preview.h"

#include <string>

#include "core/dates.h"
#include "core/drawing.h"
#include "core/render_request.h"
#include "core/store_connection.h"
#include "day/daily_view.h"
#include "day/day_list.h"
#include "day/list_control.h"
#include "day/notes_popup.h"
#include "platform/controls/list_view.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/pim/pim.h"
#include "resources/preview_resources.h"

namespace {

constexpr int kPreviewTimeColumn = 0;
constexpr int kPreviewSubjectColumn = 1;
constexpr DATE kStoreNoDate = 949998.0;  // 1 January 4501: the store's "no date"
// The rows lead nowhere: their item data only marks a cancelled
// appointment's row, which is struck through.
constexpr LPARAM kCancelledRow = 1;

constexpr int kListFontHeight = 11;
constexpr int kOutlineWidth = 2;
constexpr int kTitleBandHeight = 14;
constexpr RECT kTitleText = {0, 2, 0, 12};  // spans the client width
constexpr COLORREF kTitleColor = RGB(255, 255, 255);

// "No Appointments" beside an empty query, and beside items that all lie
// on other days.
constexpr int kEmptySubjectWidth = 5;
constexpr int kUnlistedTimeWidth = 90;
// Room the subject column leaves beside it, more when the scroll bar shows.
constexpr int kVisibleRows = 10;
constexpr int kSubjectMargin = 8;
constexpr int kSubjectMarginWithScrollBar = 24;

// The list's size asked of the list for ten rows, and for fewer.
constexpr int kTenRowsWidthCut = 15;
constexpr int kTenRowsHeight = 125;
constexpr int kListWidthCut = 3;
constexpr int kRowHeightAsked = 13;
constexpr int kRowsHeightExtra = 10;
constexpr int kListHeightExtra = 3;

// The popup around the list, and its offset from the tap.
constexpr int kPopupWidthExtra = 5;
constexpr int kPopupHeightExtra = 23;
constexpr POINT kTapOffset = {-15, 10};
constexpr int kRightInset = 3;
constexpr int kBottomAllowance = 25;
constexpr int kBottomPullBack = 22;

// The popup's day and what it draws with, made when it opens.
struct DayPreviewStateRecord {
    LONG month;
    LONG day;
    LONG year;
    HBRUSH whiteBrush;
    HPEN outlinePen;
    HFONT listFont;
    HFONT titleFont;
    HBITMAP titleBand;
};
DayPreviewStateRecord DayPreviewState;

LPCWSTR LongDatePicture(WCHAR order) {
    if (order == u'1') return u"dd MMMM yyyy";
    if (order == u'2') return u"yyyy MMMM dd";
    return u"MMMM dd',' yyyy";
}

std::u16string DayRestriction(int month, int day, int year) {
    const SYSTEMTIME date = {
        static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
    WCHAR text[kShortDateLength];
    FormatRestrictionDate(date, text);
    return std::u16string(u"[End] >= ") + text + u" AND [Start] <= " + text;
}

// The day's appointments in start order, or null when the store has none
// (`items` is then released).
IDispatch* FindDayItems(IPOutlookItemCollection*& items, int month, int day, int year) {
    items = nullptr;
    if (StoreConnection.isOpen != 1) return nullptr;
    StoreConnection.calendarFolder->get_Items(&items);
    BSTR restriction = SysAllocString(DayRestriction(month, day, year).c_str());
    BSTR sortKey = SysAllocString(u"[Start]");
    items->put_IncludeRecurrences(1);
    items->Sort(sortKey, VARIANT_FALSE);
    IDispatch* first = nullptr;
    items->Find(restriction, &first);
    SysFreeString(sortKey);
    SysFreeString(restriction);
    if (first == nullptr) {
        items->Release();
        items = nullptr;
    }
    return first;
}

// What is read of one item. A read that fails leaves the subject empty and
// the dates and the all-day flag at the previous item's values.
struct PreviewItem {
    BSTR subject = nullptr;
    DATE start = 0;
    DATE end = 0;
    VARIANT_BOOL allDay = VARIANT_FALSE;
    VARIANT_BOOL cancelled = VARIANT_FALSE;
};

void ReadPreviewItem(IAppointment* item, PreviewItem& fields) {
    fields.subject = nullptr;
    item->get_Subject(&fields.subject);
    item->get_Start(&fields.start);
    item->get_End(&fields.end);
    item->get_AllDayEvent(&fields.allDay);
    item->get_Cancelled(&fields.cancelled);
}

std::u16string TimeOfDay(DATE date) {
    SYSTEMTIME time{};
    StoreConnection.application->VariantTimeToSystemTime(date, &time);
    WCHAR text[kTimeTextLength];
    FormatTimeOfDay(text, time);
    return text;
}

// The row's time text when the item touches the day; empty when it does not.
// An end at midnight is the day before's last moment.
std::u16string PreviewTimeText(const PreviewItem& item, LONG dayNumber) {
    const bool allDay = item.allDay != VARIANT_FALSE;
    const DATE end = allDay ? EndOfDay(item.end) : item.end;
    const LONG startDay = static_cast<LONG>(item.start);
    const LONG endDay = AppointmentLastDay(item.start, end);
    if (startDay > dayNumber || dayNumber > endDay) return {};
    const bool noDate = item.start == kStoreNoDate;
    const std::u16string start = noDate ? u"---" : TimeOfDay(item.start);
    const std::u16string finish = noDate ? u"---" : TimeOfDay(item.end);
    return AppointmentTimeText(allDay, start.c_str(), finish.c_str(),
                               startDay<dayNumber, endDay> dayNumber);
}

// Adds a row for every item that touches the day; answers the rows added.
int ListPreviewItems(HWND list, IPOutlookItemCollection* items, IDispatch* first, LONG dayNumber) {
    PreviewItem fields;
    int rows = 0;
    for (IDispatch* next = first; next != nullptr;) {
        auto* item = static_cast<IAppointment*>(next);
        ReadPreviewItem(item, fields);
        const std::u16string time = PreviewTimeText(fields, dayNumber);
        if (!time.empty()) {
            AddTwoColumnRow(list, rows, time.c_str(), fields.subject ? fields.subject : u"",
                            fields.cancelled != VARIANT_FALSE ? kCancelledRow : 0);
            ++rows;
        }
        item->Release();
        StoreConnection.application->SysFreeString(fields.subject);
        next = nullptr;
        items->FindNext(&next);
    }
    return rows;
}

void AddNoAppointmentsRow(HWND list, int timeWidth, int subjectWidth) {
    SetListCell(list, 0, kPreviewTimeColumn, kNoAppointmentsText, kNoAppointmentsOid);
    SetListCell(list, 0, kPreviewSubjectColumn, u"", 0);
    SetListColumnWidth(list, kPreviewTimeColumn, timeWidth);
    SetListColumnWidth(list, kPreviewSubjectColumn, subjectWidth);
}

int ClientWidth(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.right;
}

// The list's height for its rows: that of ten rows at most, so that more
// scroll.
int ListHeightFor(HWND list, int rows, int width) {
    const auto ask = [list](int count, int askedWidth, int askedHeight) {
        return HIWORD(SendMessageW(list, LVM_APPROXIMATEVIEWRECT, static_cast<WPARAM>(count),
                                   MAKELPARAM(askedWidth, askedHeight)));
    };
    if (rows >= kVisibleRows) return ask(kVisibleRows, width - kTenRowsWidthCut, kTenRowsHeight);
    return ask(rows, width - kListWidthCut, rows * kRowHeightAsked + kRowsHeightExtra);
}

void SetUpColumns(HWND list) {
    InsertListColumn(list, LVCFMT_RIGHT, kPreviewTimeColumn, u"Time");
    InsertListColumn(list, LVCFMT_LEFT, kPreviewSubjectColumn, u"Subject");
    SetListColumnFormat(list, kPreviewTimeColumn, LVCFMT_RIGHT);
}

// Where the popup of this size goes for a tap at (tapX, tapY) of a parent
// window of this size: below and left of the tap, pulled back inside the
// parent near its right and bottom edges. The tap's window coordinates are
// taken as the screen's.
POINT PlaceDayPreview(int tapX, int tapY, SIZE popup, SIZE parent) {
    POINT place = {tapX + kTapOffset.x, tapY + kTapOffset.y};
    if (place.x > parent.cx - popup.cx) place.x = parent.cx - popup.cx - kRightInset;
    if (place.y > parent.cy - popup.cy + kBottomAllowance)
        place.y = parent.cy - popup.cy + kBottomPullBack;
    return place;
}

// Sizes the list to its rows and the popup around it, and places the popup
// beside the tap.
void SizeAndPlace(HWND popup, HWND list, int rows) {
    const int width = ClientWidth(list);
    const int height = ListHeightFor(list, rows, width);
    RECT frame{};
    GetWindowRect(list, &frame);
    POINT origin = {frame.left, frame.top};
    ScreenToClient(popup, &origin);
    MoveWindow(list, origin.x, origin.y, width - kListWidthCut, height + kListHeightExtra, FALSE);
    ShowWindow(list, SW_SHOW);
    RECT parent{};
    GetWindowRect(GetParent(popup), &parent);
    const SIZE size = {width + kPopupWidthExtra, height + kPopupHeightExtra};
    const POINT place = PlaceDayPreview(AppState.tapX, AppState.tapY, size,
                                        {parent.right - parent.left, parent.bottom - parent.top});
    MoveWindow(popup, place.x, place.y, size.cx, size.cy, TRUE);
    ShowWindow(popup, SW_SHOW);
}

void ShapeWindow(HWND popup) {
    RECT client{};
    GetClientRect(popup, &client);
    HRGN region = CreateRectRgn(0, 0, client.right, client.bottom);
    RoundRegionCorners(popup, region);
    SetWindowRgn(popup, region, TRUE);  // the window owns the region from here on
}

INT_PTR OnInitDialog(HWND popup, DayCode code) {
    DayPreviewState.month = AppState.month;
    DayPreviewState.year = AppState.year;
    ResolveDayCode(code, DayPreviewState.month, DayPreviewState.day, DayPreviewState.year);
    DayPreviewState.whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
    DayPreviewState.outlinePen = CreatePen(PS_SOLID, kOutlineWidth, RGB(0, 0, 0));
    DayPreviewState.listFont = MakeFont(kListFontHeight, 0);
    HWND list = GetDlgItem(popup, IDC_PREVIEW_LIST);
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(DayPreviewState.listFont), TRUE);
    SetUpColumns(list);
    const int rows =
        FillPreviewList(list, DayPreviewState.month, DayPreviewState.day, DayPreviewState.year);
    SizeAndPlace(popup, list, rows);
    DayPreviewState.titleBand = LoadBitmapW(AppState.instance, MAKEINTRESOURCE(IDB_PREVIEW_TITLE));
    DayPreviewState.titleFont = MakeFont(kListFontHeight, 1);
    ShapeWindow(popup);
    // The popup keeps the stylus, so that lifting it anywhere closes it.
    SetCapture(popup);
    return FALSE;
}

void OnPaint(HWND popup) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(popup, &paint);
    RECT client{};
    GetClientRect(popup, &client);
    HGDIOBJ previousPen = SelectObject(dc, DayPreviewState.outlinePen);
    HGDIOBJ previousBrush = SelectObject(dc, DayPreviewState.whiteBrush);
    FillRect(dc, &client, DayPreviewState.whiteBrush);
    DrawBitmapStretched(dc, DayPreviewState.titleBand, 0, 0, client.right, kTitleBandHeight);
    DrawBubbleOutline(dc, client.left + 1, client.top + 1, client.right, client.bottom - 1);
    WCHAR title[kPreviewTitleLength];
    FormatPreviewTitle(DayPreviewState.month, DayPreviewState.day, DayPreviewState.year, title);
    HGDIOBJ previousFont = SelectObject(dc, DayPreviewState.titleFont);
    SetTextColor(dc, kTitleColor);
    SetBkMode(dc, TRANSPARENT);
    RECT band = {client.left, client.top + kTitleText.top, client.right,
                 client.top + kTitleText.bottom};
    DrawTextW(dc, title, -1, &band, DT_CENTER | DT_SINGLELINE);
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    EndPaint(popup, &paint);
}

// Rows of cancelled appointments: struck through once the list has drawn them.
INT_PTR OnNotify(HWND popup, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->idFrom != IDC_PREVIEW_LIST || header->code != NM_CUSTOMDRAW) return FALSE;
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
    LRESULT answer = CDRF_DODEFAULT;
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) answer = CDRF_NOTIFYITEMDRAW;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && draw->nmcd.lItemlParam == kCancelledRow)
        answer = CDRF_NOTIFYPOSTPAINT;
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPOSTPAINT) {
        const int row = static_cast<int>(draw->nmcd.dwItemSpec);
        StrikeListCell(header->hwndFrom, draw->nmcd.hdc, row, kPreviewTimeColumn);
        StrikeListCell(header->hwndFrom, draw->nmcd.hdc, row, kPreviewSubjectColumn);
    }
    SetWindowLongW(popup, DWL_MSGRESULT, answer);
    return TRUE;
}

void OnDestroy() {
    ReleaseCapture();
    DeleteObject(DayPreviewState.whiteBrush);
    DeleteObject(DayPreviewState.outlinePen);
    DeleteObject(DayPreviewState.listFont);
    DeleteObject(DayPreviewState.titleFont);
    DeleteObject(DayPreviewState.titleBand);
    DayPreviewState = {};
}

}  // namespace

void OpenDayPreview(HWND parent, DayCode day) {
    DialogBoxParamW(AppState.instance, MAKEINTRESOURCE(IDD_DAY_PREVIEW), parent,
                    DayPreviewPopupProc, day);
    // The preview took the stylus's lift from the month view: a picture that
    // the pen-down made the render thread give up is composed again.
    if (AppState.renderStatus != RenderDone) RequestRepaint();
}

INT_PTR CALLBACK DayPreviewPopupProc(HWND popup, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(popup, static_cast<DayCode>(lParam));
        case WM_PAINT:
            OnPaint(popup);
            return TRUE;
        case WM_NOTIFY:
            return OnNotify(popup, lParam);
        case WM_LBUTTONUP:
        case WM_KILLFOCUS:
            EndDialog(popup, 0);
            return TRUE;
        case WM_DESTROY:
            OnDestroy();
            return TRUE;
        default:
            return FALSE;
    }
}

int FillPreviewList(HWND list, int month, int day, int year) {
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    IPOutlookItemCollection* items = nullptr;
    IDispatch* first = FindDayItems(items, month, day, year);
    if (first == nullptr) {
        AddNoAppointmentsRow(list, LVSCW_AUTOSIZE, kEmptySubjectWidth);
        return 1;
    }
    const SYSTEMTIME shown = {
        static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day), 0, 0, 0, 0};
    DATE date = 0;
    SystemTimeToVariantTime(&shown, &date);
    const int rows = ListPreviewItems(list, items, first, static_cast<LONG>(date));
    items->Release();
    if (rows == 0) {
        AddNoAppointmentsRow(list, kUnlistedTimeWidth, LVSCW_AUTOSIZE_USEHEADER);
        return 1;
    }
    SetListColumnWidth(list, kPreviewTimeColumn, LVSCW_AUTOSIZE);
    const int margin = rows > kVisibleRows ? kSubjectMarginWithScrollBar : kSubjectMargin;
    SetListColumnWidth(list, kPreviewSubjectColumn,
                       ClientWidth(list) - ListColumnWidth(list, kPreviewTimeColumn) - margin);
    return rows;
}

void FormatPreviewTitle(int month, int day, int year, LPWSTR text) {
    const SYSTEMTIME date = {static_cast<WORD>(year),
                             static_cast<WORD>(month),
                             static_cast<WORD>(WeekdayOf(month, day, year)),
                             static_cast<WORD>(day),
                             0,
                             0,
                             0,
                             0};
    WCHAR order[2] = u"0";
    GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_ILDATE, order, 2);
    text[0] = 0;
    GetDateFormatW(LOCALE_SYSTEM_DEFAULT, 0, &date, LongDatePicture(order[0]), text,
                   kPreviewTitleLength);
}
