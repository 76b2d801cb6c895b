// The Color page: the colouring styles of the daily and the month view, and
// nine colours shown as swatches that open the colour picker.
#include <iterator>

#include "core/app_state.h"
#include "core/drawing.h"
#include "core/settings.h"
#include "options/colour_picker.h"
#include "options/option_pages.h"
#include "platform/controls/combo_box.h"
#include "platform/locale/locale.h"
#include "platform/shell/shell.h"
#include "resources/options_resources.h"

namespace {

constexpr COLORREF kFrameInner = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr POINT kPreviewAt = {148, 132};
// Bounds all nine swatches, whose rectangles span x 89 to 217 and y 62 to 234, so one invalidation
// repaints whichever of them changed. A swatch moved outside it would keep its old colour on
// screen.
constexpr RECT kSwatchArea = {88, 62, 218, 240};
constexpr RECT kPreviewArea = {148, 135, 219, 175};

// Painting and hit testing both read these entries, so a swatch is tapped exactly where it is
// drawn. The member pointer ties it to the live setting, which is read afresh at each paint.
struct Swatch {
    RECT rect;
    COLORREF SettingsRecord::*field;
    int outlined;
};

// The daily view's swatches, then the month view's, in painting order.
constexpr Swatch kDailySwatches[] = {
    {{89, 62, 119, 76}, &SettingsRecord::textcolor, 1},
    {{89, 84, 119, 98}, &SettingsRecord::locationcolor, 1},
    {{187, 62, 217, 76}, &SettingsRecord::row1color, 1},
    {{187, 84, 217, 98}, &SettingsRecord::row2color, 1},
};
constexpr Swatch kMonthSwatches[] = {
    {{89, 178, 119, 192}, &SettingsRecord::alldaycolor, 1},
    {{187, 178, 217, 192}, &SettingsRecord::month1color, 1},
    {{89, 199, 119, 213}, &SettingsRecord::todaycolor, 1},
    {{187, 199, 217, 213}, &SettingsRecord::month2color, 1},
    {{89, 220, 119, 234}, &SettingsRecord::datecolor, 0},
};

// In the order of their stored values.
constexpr LPCWSTR kRowColorings[] = {u"by rows", u"by times", u"by category", u"none",
                                     u"by calendar"};
// The position is the stored value: DrawPreview tests for 0 and 1, so a reordering here would show
// the wrong preview.
constexpr LPCWSTR kMonthColorings[] = {u"Alternate rows", u"Weekend days"};

// Pairs a setting's stored name with its field. A changed name would write the colour under a new
// value and leave the old one behind.
struct ColorValue {
    LPCWSTR name;
    COLORREF SettingsRecord::*field;
};

// In the order the page stores them.
constexpr ColorValue kColorValues[] = {
    {u"textcolor", &SettingsRecord::textcolor},
    {u"locationcolor", &SettingsRecord::locationcolor},
    {u"row1color", &SettingsRecord::row1color},
    {u"row2color", &SettingsRecord::row2color},
    {u"month1color", &SettingsRecord::month1color},
    {u"month2color", &SettingsRecord::month2color},
    {u"todaycolor", &SettingsRecord::todaycolor},
    {u"alldaycolor", &SettingsRecord::alldaycolor},
    {u"datecolor", &SettingsRecord::datecolor},
};

// Lives from WM_INITDIALOG to WM_DESTROY and is shared by every heading the page colours.
HFONT colorHeadingFont = nullptr;

// A stored style that names no entry (an outside edit of the registry)
// shows the first, so that apply stores a style again.
template <std::size_t count>
void FillList(HWND page, int list, const LPCWSTR (&items)[count], DWORD selected) {
    // The index of an item equals its stored value only while the list keeps the order of
    // insertion, so these combo boxes must not sort their items.
    for (LPCWSTR item : items)
        SendDlgItemMessageW(page, list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // With five items a stored 4 selects the last, while 7 falls back to 0. CB_SETCURSEL sends no
    // CBN_SELCHANGE, so filling a list does not run OnCommand.
    SendDlgItemMessageW(page, list, CB_SETCURSEL, selected < count ? selected : 0, 0);
}

DWORD SelectedIndex(HWND page, int list) {
    // CB_GETCURSEL answers -1 when nothing is selected, which the cast would turn into a huge
    // index. FillList prevents that by selecting an entry from the start.
    return static_cast<DWORD>(SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0));
}

INT_PTR OnInitDialog(HWND page) {
    FillList(page, IDC_ROW_COLOR_INDEX, kRowColorings, Settings.rowcolorindex);
    FillList(page, IDC_CALENDAR_STYLE, kMonthColorings, Settings.calendarcolorstyle);
    colorHeadingFont = MakeHeadingFont();
    return TRUE;
}

void DrawSwatch(HDC dc, const Swatch& swatch) {
    // The brush belongs to this call and is deleted after the fill, since each paint makes nine of
    // them and GDI handles are limited.
    HBRUSH brush = CreateSolidBrush(Settings.*swatch.field);
    FillRect(dc, &swatch.rect, brush);
    DeleteObject(brush);
    // DrawBox takes a width and a height instead of a right and bottom edge: {89, 62, 119, 76}
    // becomes 30 by 14.
    if (swatch.outlined == 1)
        DrawBox(dc, swatch.rect.left, swatch.rect.top, swatch.rect.right - swatch.rect.left,
                swatch.rect.bottom - swatch.rect.top, kBlack);
}

// "Weekend days" shows the weekend where the user's week puts it.
void DrawPreview(HDC dc) {
    unsigned bitmapId = IDB_PREVIEW_ROWS;
    if (Settings.calendarcolorstyle == 1) {
        WCHAR firstDay[2] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, firstDay, 2);
        // Windows numbers the days from 0 for Monday to 6 for Sunday. The two-character buffer
        // holds the digit and its terminator; if the call fails it stays empty and the Sunday
        // bitmap is used, as it is for any first day but Monday.
        bitmapId = firstDay[0] == u'0' ? IDB_PREVIEW_MONDAY_WEEK : IDB_PREVIEW_SUNDAY_WEEK;
    } else if (Settings.calendarcolorstyle != 0) {
        // A style other than 0 or 1 has no bitmap, although the list shows its first entry for it.
        return;
    }
    HBITMAP preview = LoadBitmapW(AppState.instance, MAKEINTRESOURCE(bitmapId));
    DrawBitmap(dc, preview, kPreviewAt.x, kPreviewAt.y);
    DeleteObject(preview);
}

INT_PTR OnPaint(HWND page) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    DrawFrame(dc, 6, 5, 234, 108, 4, kFrameInner, kBlack);    // daily view
    DrawFrame(dc, 6, 113, 234, 242, 4, kFrameInner, kBlack);  // month view
    for (const Swatch& swatch : kDailySwatches) DrawSwatch(dc, swatch);
    DrawPreview(dc);
    for (const Swatch& swatch : kMonthSwatches) DrawSwatch(dc, swatch);
    EndPaint(page, &paint);
    return TRUE;
}

const Swatch* SwatchAt(int x, int y) {
    auto inside = [x, y](const Swatch& swatch) {
        // The comparisons are strict, so the edges do not count: a swatch spanning x 89 to 119
        // reacts from 90 to 118.
        return x > swatch.rect.left && x < swatch.rect.right && y > swatch.rect.top &&
               y < swatch.rect.bottom;
    };
    for (const Swatch& swatch : kDailySwatches)
        if (inside(swatch)) return &swatch;
    for (const Swatch& swatch : kMonthSwatches)
        if (inside(swatch)) return &swatch;
    return nullptr;
}

// The picked colour is in force at once; apply stores it.
INT_PTR OnPenDown(HWND page, int x, int y) {
    const Swatch* swatch = SwatchAt(x, y);
    // The picker is modal and answers the colour it was given when cancelled, so the assignment
    // then leaves the setting as it was.
    if (swatch != nullptr) Settings.*swatch->field = ColorPicker(page, Settings.*swatch->field);
    InvalidateRect(page, &kSwatchArea, TRUE);
    return TRUE;
}

INT_PTR OnCommand(HWND page, WORD control, WORD notifyCode) {
    // Only the month style is followed while the page is open, because the preview depends on it.
    // The row style is read from its list when the page is applied.
    if (control != IDC_CALENDAR_STYLE || notifyCode != CBN_SELCHANGE) return FALSE;
    Settings.calendarcolorstyle = SelectedIndex(page, IDC_CALENDAR_STYLE);
    // The erase is skipped because the new bitmap is painted over the old one.
    InvalidateRect(page, &kPreviewArea, FALSE);
    return TRUE;
}

void Apply(HWND page) {
    Settings.rowcolorindex = SelectedIndex(page, IDC_ROW_COLOR_INDEX);
    WriteSettingDword(u"rowcolorindex", Settings.rowcolorindex);
    Settings.calendarcolorstyle = SelectedIndex(page, IDC_CALENDAR_STYLE);
    WriteSettingDword(u"calendarcolorstyle", Settings.calendarcolorstyle);
    // The colours are already in Settings from the swatch taps, so they only need storing, unlike
    // the two styles, which are first read back from their lists.
    for (const ColorValue& colour : kColorValues)
        WriteSettingDword(colour.name, Settings.*colour.field);
    SipShowIM(SIPF_OFF);
}

}  // namespace

INT_PTR CALLBACK ColorPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(page);
        case WM_PAINT:
            return OnPaint(page);
        case WM_LBUTTONDOWN:
            return OnPenDown(page, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        case WM_COMMAND:
            return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
        case WM_CTLCOLORSTATIC:
            // For this message the dialog manager takes the return value itself as the background
            // brush, so the result of ColorHeading must be passed on unchanged.
            return ColorHeading(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                colorHeadingFont);
        case WM_NOTIFY: {
            const PageNotice notice = ReadPageNotice(lParam);
            // The settings are stored before the notice is answered.
            if (notice == PageNotice::Applied) Apply(page);
            return AnswerPageNotice(page, notice);
        }
        case WM_DESTROY:
            DeleteObject(colorHeadingFont);
            colorHeadingFont = nullptr;
            return TRUE;
        default:
            return FALSE;
    }
}
