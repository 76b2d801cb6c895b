// The Options page: eleven check boxes, one per flag of Settings.
#include "core/render_request.h"
#include "core/settings.h"
#include "options/option_pages.h"
#include "platform/controls/controls.h"
#include "resources/options_resources.h"

namespace {

// Copies eleven flags between Settings and check boxes, driven by one table that pairs a control,
// a registry value name and a member of SettingsRecord. Opening the page sets the boxes from
// Settings and remembers the year view's colouring; an apply writes each box back to Settings and
// the registry. Until then a change lives in the check boxes alone, so leaving the sheet without
// an apply discards it.
struct FlagBox {
    unsigned short box;
    LPCWSTR name;
    // A pointer to member, so that one loop can reach each flag as Settings.*field.
    DWORD SettingsRecord::*field;
};

// In the order the page stores them.
constexpr FlagBox kFlagBoxes[] = {
    {IDC_SHOW_DAYS, u"showdays", &SettingsRecord::showdays},
    {IDC_CLEARTYPE, u"cleartype", &SettingsRecord::cleartype},
    {IDC_COLOR_EXPIRED, u"colorexpired", &SettingsRecord::colorexpired},
    {IDC_SHOW_INDICATOR, u"showindicator", &SettingsRecord::showindicator},
    {IDC_SHOW_FREE, u"showfree", &SettingsRecord::showfree},
    {IDC_SHOW_HOLIDAY, u"showholiday", &SettingsRecord::showholiday},
    {IDC_SHOW_LOCATION, u"showlocation", &SettingsRecord::showlocation},
    {IDC_WRAP_SUBJECT, u"wrapsubject", &SettingsRecord::wrapsubject},
    {IDC_SHOW_WEEK_NUMBER, u"showweeknumber", &SettingsRecord::showweeknumber},
    {IDC_COLOR_YEAR_VIEW, u"coloryearview", &SettingsRecord::coloryearview},
    {IDC_ALARM_FLAG, u"alarmflag", &SettingsRecord::alarmflag},
};

// The year view's colouring when the page opened: its picture is composed
// again only when the box changed it.
DWORD yearViewColoringAtOpen = 0;

INT_PTR OnInitDialog(HWND page) {
    // Just 1 counts as set: a stored 2 shows as unchecked and becomes 0 on the next apply.
    for (const FlagBox& flag : kFlagBoxes)
        SendDlgItemMessageW(page, flag.box, BM_SETCHECK,
                            Settings.*flag.field == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    yearViewColoringAtOpen = Settings.coloryearview;
    return TRUE;
}

void Apply(HWND page) {
    for (const FlagBox& flag : kFlagBoxes) {
        const bool checked = SendDlgItemMessageW(page, flag.box, BM_GETCHECK, 0, 0) != 0;
        Settings.*flag.field = checked ? 1 : 0;
        WriteSettingDword(flag.name, Settings.*flag.field);
        // Compared after the new value is in Settings. One table row has this field, so an apply
        // asks for at most one repaint.
        if (flag.field == &SettingsRecord::coloryearview &&
            Settings.coloryearview != yearViewColoringAtOpen)
            RequestRepaint();
    }
}

}  // namespace

INT_PTR CALLBACK OptionsPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(page);
        case WM_NOTIFY: {
            const PageNotice notice = ReadPageNotice(lParam);
            if (notice == PageNotice::Applied) Apply(page);
            return AnswerPageNotice(page, notice);
        }
        default:
            return FALSE;
    }
}
