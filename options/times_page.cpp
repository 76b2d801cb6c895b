// The Times page: the four boundaries of the daily schedule indicator and
// the default start and end of a new appointment, each a list of half hours.
#include "core/dates.h"
#include "core/drawing.h"
#include "core/settings.h"
#include "options/option_pages.h"
#include "options/time_lists.h"
#include "platform/controls/combo_box.h"
#include "platform/shell/shell.h"
#include "resources/options_resources.h"

namespace {

// Edits six times as positions in half-hour lists, where a position is the time index that gets
// stored. Opening the page fills the lists, then selects the four boundaries from Settings and the
// two default times from the registry. Changing the default start moves the default end, and an
// end at or before the start is turned back; the boundaries are not checked against each other. An
// apply writes all six to the registry and brings Settings up to date.
constexpr DWORD kDefaultStartIndex = 24;  // 12:00 PM
constexpr DWORD kDefaultEndIndex = 25;    // 12:30 PM
constexpr COLORREF kFrameInner = RGB(0, 255, 0);
constexpr COLORREF kFrameOuter = RGB(0, 0, 0);

struct TimeList {
    unsigned short list;
    LPCWSTR name;
    DWORD SettingsRecord::*field;
    DWORD defaultIndex;
};

// The last column is the default index, two to an hour: 12 is 6:00 AM, 24 is noon, 34 is 5:00 PM
// and 42 is 9:00 PM. The control ids have to follow IDC_TIME_A without gaps.
constexpr TimeList kIndicatorTimes[] = {
    {IDC_TIME_A, u"timeA", &SettingsRecord::timeA, 12},
    {IDC_TIME_A + 1, u"timeB", &SettingsRecord::timeB, 24},
    {IDC_TIME_A + 2, u"timeC", &SettingsRecord::timeC, 34},
    {IDC_TIME_A + 3, u"timeD", &SettingsRecord::timeD, 42},
};

// Made in WM_INITDIALOG and deleted in WM_DESTROY; ColorHeading borrows it in between.
HFONT timesHeadingFont = nullptr;

// The position is the time index itself; with nothing selected it is CB_ERR, which is -1.
int SelectedIndex(HWND page, int list) {
    return static_cast<int>(SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0));
}

void SelectIndex(HWND page, int list, int index) {
    SendDlgItemMessageW(page, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// A stored index that names no half hour (an outside edit of the registry)
// stands for the option's default, so that apply stores a time again.
int ValidTimeIndex(DWORD index, DWORD defaultIndex) {
    // The comparison is unsigned, so a stored 0xFFFFFFFF is out of range too. An index of 47 is
    // kept, 48 gives the default.
    return static_cast<int>(index < kTimeIndexCount ? index : defaultIndex);
}

// Fills the list, then selects the stored index and takes it as the
// default time it stands for.
void OpenDefaultTime(HWND page, int list, LPCWSTR name, DWORD fallback, WORD& hour, WORD& minute) {
    // The list needs its entries before one can be selected.
    FillTimeList(GetDlgItem(page, list));
    // Preset, so that there is a usable index even if the read sets nothing.
    DWORD stored = fallback;
    ReadSettingDword(name, stored);
    const int index = ValidTimeIndex(stored, fallback);
    SelectIndex(page, list, index);
    SetDefaultTime(index, hour, minute);
}

INT_PTR OnInitDialog(HWND page) {
    for (const TimeList& time : kIndicatorTimes) {
        FillTimeList(GetDlgItem(page, time.list));
        SelectIndex(page, time.list, ValidTimeIndex(Settings.*time.field, time.defaultIndex));
    }
    OpenDefaultTime(page, IDC_DEFAULT_START, u"defaultStartTimeIndex", kDefaultStartIndex,
                    Settings.defaultStartHour, Settings.defaultStartMinute);
    OpenDefaultTime(page, IDC_DEFAULT_END, u"defaultEndTimeIndex", kDefaultEndIndex,
                    Settings.defaultEndHour, Settings.defaultEndMinute);
    timesHeadingFont = MakeHeadingFont();
    return TRUE;
}

// The start pulls the end along; an end not after the start is refused.
INT_PTR OnCommand(HWND page, WORD control, WORD notifyCode) {
    if (notifyCode != CBN_SELCHANGE) return FALSE;
    const int start = SelectedIndex(page, IDC_DEFAULT_START);
    if (control == IDC_DEFAULT_START) {
        // CB_SETCURSEL raises no CBN_SELCHANGE, so this does not come back here as a change of the
        // end.
        SelectIndex(page, IDC_DEFAULT_END, TimeIndexAfter(start));
    } else if (control == IDC_DEFAULT_END && start >= SelectedIndex(page, IDC_DEFAULT_END)) {
        MessageBoxW(page, u"Default End time must be greater than Start time!", u"Error", MB_OK);
        // With start 20 and a chosen end of 18, the end goes to 21. An equal end is refused as
        // well.
        SelectIndex(page, IDC_DEFAULT_END, TimeIndexAfter(start));
    }
    return TRUE;
}

void ApplyDefaultTime(HWND page, int list, LPCWSTR name, WORD& hour, WORD& minute) {
    const int index = SelectedIndex(page, list);
    WriteSettingDword(name, static_cast<DWORD>(index));
    SetDefaultTime(index, hour, minute);
}

void Apply(HWND page) {
    for (const TimeList& time : kIndicatorTimes) {
        Settings.*time.field = static_cast<DWORD>(SelectedIndex(page, time.list));
        WriteSettingDword(time.name, Settings.*time.field);
    }
    // Called after the loop, when all four boundaries in Settings are the new ones; inside it, old
    // and new would be mixed.
    UpdateScheduleFractions();
    ApplyDefaultTime(page, IDC_DEFAULT_START, u"defaultStartTimeIndex", Settings.defaultStartHour,
                     Settings.defaultStartMinute);
    ApplyDefaultTime(page, IDC_DEFAULT_END, u"defaultEndTimeIndex", Settings.defaultEndHour,
                     Settings.defaultEndMinute);
}

INT_PTR OnPaint(HWND page) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(page, &paint);
    DrawFrame(dc, 6, 7, 234, 135, 4, kFrameInner, kFrameOuter);    // indicator times
    DrawFrame(dc, 6, 140, 234, 225, 4, kFrameInner, kFrameOuter);  // new appointments
    EndPaint(page, &paint);
    return TRUE;
}

}  // namespace

// 46 gives 47; 47 would give 48, past the last index, and so gives 1.
int TimeIndexAfter(int start) { return start + 1 > kTimeIndexCount - 1 ? 1 : start + 1; }

INT_PTR CALLBACK TimesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(page);
        case WM_COMMAND:
            return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
        case WM_PAINT:
            return OnPaint(page);
        case WM_CTLCOLORSTATIC:
            return ColorHeading(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                                timesHeadingFont);
        case WM_NOTIFY: {
            const PageNotice notice = ReadPageNotice(lParam);
            if (notice == PageNotice::Applied) Apply(page);
            return AnswerPageNotice(page, notice);
        }
        case WM_DESTROY:
            DeleteObject(timesHeadingFont);
            timesHeadingFont = nullptr;
            return TRUE;
        default:
            return FALSE;
    }
}
