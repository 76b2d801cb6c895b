// The Edit pattern page: a daily, weekly, monthly or yearly repetition
// with its interval, its weekdays or its day of the month (or n-th
// weekday), and its end: none, after a number of times, or on a date.
#include <algorithm>
#include <array>

#include "platform/controls/control_paint.h"
#include "platform/form/control_values.h"
#include "platform/form/form_text.h"
#include "platform/form/form_ui.h"
#include "platform/shell/shell.h"

namespace device::pim {
namespace {

enum PatternControl : int {
    IDC_REPEATS = 1301,
    IDC_INTERVAL,
    IDC_INTERVAL_UNIT,
    IDC_ON_DAY,
    IDC_ENDS,
    IDC_END_COUNT,
    IDC_END_COUNT_UNIT,
    IDC_END_DATE,
    IDC_WEEKDAY_FIRST = 1310,  // + weekday, 0 = Sunday
};

enum Repeats : LPARAM { kDaily, kWeekly, kMonthly, kYearly };
enum OnDay : LPARAM { kDayOfMonth, kNthWeekday, kLastWeekday };
enum Ends : LPARAM { kNever, kAfterCount, kOnDate };

constexpr int kMaxInterval = 999;
constexpr int kMaxCount = 999;
constexpr int kFieldLeft = 64;
constexpr int kListHeight = 90;
constexpr int kWeekdayWidth = 58;
constexpr int kRowHeight = 20;

struct PatternPage {
    FormContent* content;
    LocalSeconds endDay;  // the end date shown
};

PatternPage* PageOf(HWND page) {
    return reinterpret_cast<PatternPage*>(GetWindowLongW(page, DWL_USER));
}

HWND Add(HWND page, LPCWSTR className, const std::u16string& text, DWORD style, int id, int x,
         int y, int width, int height) {
    return CreateWindowExW(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width,
                           height, page, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr,
                           nullptr);
}

LPARAM Selected(HWND page, int id) {
    return std::max<LPARAM>(0, SelectedListEntry(GetDlgItem(page, id)));
}

void Select(HWND page, int id, LPARAM value) { SelectListEntry(GetDlgItem(page, id), value); }

int NumberIn(HWND page, int id, int most) {
    return std::max(1, NumberInField(GetDlgItem(page, id), most));
}

// The n-th weekday of the start's month that the start is (5: the last).
int InstanceOf(LocalSeconds start) { return (ToCivil(start).day - 1) / 7 + 1; }

bool IsLastWeekday(LocalSeconds start) {
    return ToCivil(start + 7 * kSecondsPerDay).month != ToCivil(start).month;
}

void FillOnDay(HWND page, LocalSeconds start, bool yearly) {
    static constexpr std::array<const char16_t*, 5> kOrdinals = {u"first", u"second", u"third",
                                                                 u"fourth", u"fifth"};
    HWND list = GetDlgItem(page, IDC_ON_DAY);
    const CivilTime day = ToCivil(start);
    const std::u16string month = yearly ? u" of " + MonthName(day.month) : u"";
    const std::u16string weekday = WeekdayName(WeekdayOf(start), false);
    AddListEntry(
        list, yearly ? u"On " + DayAndMonthText(day.day, day.month) : u"Day " + NumberText(day.day),
        kDayOfMonth);
    const int instance = InstanceOf(start);
    if (instance <= 4)
        AddListEntry(list,
                     u"The " + std::u16string(kOrdinals[instance - 1]) + u" " + weekday + month,
                     kNthWeekday);
    if (IsLastWeekday(start)) AddListEntry(list, u"The last " + weekday + month, kLastWeekday);
}

void ShowRepeats(HWND page) {
    static constexpr std::array<const char16_t*, 4> kUnits = {u"day(s)", u"week(s)", u"month(s)",
                                                              u"year(s)"};
    const LPARAM repeats = Selected(page, IDC_REPEATS);
    SetDlgItemTextW(page, IDC_INTERVAL_UNIT, kUnits[static_cast<std::size_t>(repeats)]);
    for (int weekday = 0; weekday < 7; ++weekday)
        ShowWindow(GetDlgItem(page, IDC_WEEKDAY_FIRST + weekday),
                   repeats == kWeekly ? SW_SHOW : SW_HIDE);
    HWND onDay = GetDlgItem(page, IDC_ON_DAY);
    SendMessageW(onDay, CB_RESETCONTENT, 0, 0);
    if (repeats == kMonthly || repeats == kYearly) {
        FillOnDay(page, PageOf(page)->content->fields.start, repeats == kYearly);
        SendMessageW(onDay, CB_SETCURSEL, 0, 0);
    }
    ShowWindow(onDay, repeats == kMonthly || repeats == kYearly ? SW_SHOW : SW_HIDE);
}

void ShowEnds(HWND page) {
    const LPARAM ends = Selected(page, IDC_ENDS);
    for (int id : {IDC_END_COUNT, IDC_END_COUNT_UNIT})
        ShowWindow(GetDlgItem(page, id), ends == kAfterCount ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(page, IDC_END_DATE), ends == kOnDate ? SW_SHOW : SW_HIDE);
    SetDlgItemTextW(page, IDC_END_DATE, ShortDateText(PageOf(page)->endDay).c_str());
}

void CreateControls(HWND page) {
    int y = 4;
    const auto label = [&](LPCWSTR text) {
        Add(page, u"STATIC", text, SS_LEFT, 0, 2, y + 2, kFieldLeft - 4, 16);
    };
    label(u"Repeats");
    HWND repeats = Add(page, u"COMBOBOX", u"", WS_TABSTOP | CBS_DROPDOWNLIST, IDC_REPEATS,
                       kFieldLeft, y, 172, kListHeight);
    for (const auto& [text, value] :
         {std::pair{u"Daily", kDaily}, std::pair{u"Weekly", kWeekly},
          std::pair{u"Monthly", kMonthly}, std::pair{u"Yearly", kYearly}})
        AddListEntry(repeats, text, value);
    y += kRowHeight;
    label(u"Every");
    Add(page, u"EDIT", u"1", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_INTERVAL, kFieldLeft, y,
        40, 18);
    Add(page, u"STATIC", u"", SS_LEFT, IDC_INTERVAL_UNIT, kFieldLeft + 44, y + 2, 100, 16);
    y += kRowHeight;
    for (int i = 0; i < 7; ++i) {  // Monday first
        const int weekday = (i + 1) % 7;
        Add(page, u"BUTTON", WeekdayName(weekday, true), WS_TABSTOP | BS_AUTOCHECKBOX,
            IDC_WEEKDAY_FIRST + weekday, 2 + (i % 4) * kWeekdayWidth, y + (i / 4) * 18,
            kWeekdayWidth - 2, 16);
    }
    Add(page, u"COMBOBOX", u"", WS_TABSTOP | CBS_DROPDOWNLIST, IDC_ON_DAY, 2, y, 234, kListHeight);
    y += 2 * kRowHeight;
    label(u"Ends");
    HWND ends = Add(page, u"COMBOBOX", u"", WS_TABSTOP | CBS_DROPDOWNLIST, IDC_ENDS, kFieldLeft, y,
                    172, kListHeight);
    for (const auto& [text, value] : {std::pair{u"Never", kNever}, std::pair{u"After", kAfterCount},
                                      std::pair{u"On date", kOnDate}})
        AddListEntry(ends, text, value);
    y += kRowHeight;
    Add(page, u"EDIT", u"10", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, IDC_END_COUNT, kFieldLeft, y,
        40, 18);
    Add(page, u"STATIC", u"times", SS_LEFT, IDC_END_COUNT_UNIT, kFieldLeft + 44, y + 2, 60, 16);
    Add(page, u"BUTTON", u"", WS_TABSTOP | BS_PUSHBUTTON, IDC_END_DATE, kFieldLeft, y, 100, 18);
    CreateCancelMenuBar(page);
}

void ShowPattern(HWND page, const FormContent& content) {
    const Pattern p =
        content.recurring ? content.pattern : WithOccurs(content, Occurs::Weekly).pattern;
    static constexpr std::array<LPARAM, 7> kRepeatsOfType = {kDaily,  kWeekly, kMonthly, kMonthly,
                                                             kYearly, kYearly, kYearly};
    Select(page, IDC_REPEATS, kRepeatsOfType[static_cast<std::size_t>(std::clamp(p.type, 0, 6))]);
    SetDlgItemTextW(page, IDC_INTERVAL, NumberText(p.interval).c_str());
    ShowRepeats(page);
    const bool nth = p.type == olRecursMonthNth || p.type == olRecursYearNth;
    Select(page, IDC_ON_DAY, !nth ? kDayOfMonth : p.instance >= 5 ? kLastWeekday : kNthWeekday);
    for (int weekday = 0; weekday < 7; ++weekday)
        SendDlgItemMessageW(page, IDC_WEEKDAY_FIRST + weekday, BM_SETCHECK,
                            (p.dayOfWeekMask & (1 << weekday)) ? BST_CHECKED : BST_UNCHECKED, 0);
    Select(page, IDC_ENDS, p.occurrences > 0 ? kAfterCount : p.endDate > 0 ? kOnDate : kNever);
    if (p.occurrences > 0) SetDlgItemTextW(page, IDC_END_COUNT, NumberText(p.occurrences).c_str());
    PageOf(page)->endDay = p.endDate > 0 ? p.endDate : DayOf(content.fields.start) * kSecondsPerDay;
    ShowEnds(page);
}

Pattern PatternOfPage(HWND page, LocalSeconds start) {
    Pattern p;
    const CivilTime day = ToCivil(start);
    const LPARAM repeats = Selected(page, IDC_REPEATS);
    const LPARAM onDay = Selected(page, IDC_ON_DAY);
    p.interval = NumberIn(page, IDC_INTERVAL, kMaxInterval);
    p.dayOfMonth = day.day;
    p.monthOfYear = day.month;
    if (repeats == kDaily) p.type = olRecursDaily;
    if (repeats == kWeekly) {
        p.type = olRecursWeekly;
        for (int weekday = 0; weekday < 7; ++weekday)
            if (SendDlgItemMessageW(page, IDC_WEEKDAY_FIRST + weekday, BM_GETCHECK, 0, 0) ==
                BST_CHECKED)
                p.dayOfWeekMask |= 1 << weekday;
    }
    if (repeats == kMonthly || repeats == kYearly) {
        const bool nth = onDay != kDayOfMonth;
        p.type = repeats == kMonthly ? (nth ? olRecursMonthNth : olRecursMonthly)
                                     : (nth ? olRecursYearNth : olRecursYearly);
        if (nth) {
            p.dayOfWeekMask = 1 << WeekdayOf(start);
            p.instance = onDay == kLastWeekday ? 5 : InstanceOf(start);
        }
    }
    const LPARAM ends = Selected(page, IDC_ENDS);
    if (ends == kAfterCount) p.occurrences = NumberIn(page, IDC_END_COUNT, kMaxCount);
    if (ends == kOnDate) p.endDate = PageOf(page)->endDay;
    return p;
}

INT_PTR CALLBACK PatternProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongW(page, DWL_USER, lParam);
            SHINITDLGINFO info{SHIDIM_FLAGS, page, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN};
            SHInitDialog(&info);
            CreateControls(page);
            ShowPattern(page, *reinterpret_cast<PatternPage*>(lParam)->content);
            return TRUE;
        }
        case WM_COMMAND: {
            PatternPage& state = *PageOf(page);
            const int id = LOWORD(wParam);
            const WORD code = HIWORD(wParam);
            if (id == IDC_REPEATS && code == CBN_SELCHANGE) ShowRepeats(page);
            if (id == IDC_ENDS && code == CBN_SELCHANGE) ShowEnds(page);
            if ((id == IDC_INTERVAL || id == IDC_END_COUNT) &&
                (code == EN_SETFOCUS || code == EN_KILLFOCUS))
                SipShowIM(code == EN_SETFOCUS ? SIPF_ON : SIPF_OFF);
            if (id == IDC_END_DATE && code == BN_CLICKED && PickDate(page, state.endDay))
                ShowEnds(page);
            if (id == IDOK) {
                state.content->recurring = true;
                state.content->pattern = PatternOfPage(page, state.content->fields.start);
            }
            if (id == IDOK || id == IDCANCEL) {
                SipShowIM(SIPF_OFF);
                EndDialog(page, id);
            }
            return TRUE;
        }
        default:
            return FALSE;
    }
}

constexpr DialogTemplate kPatternPage = {WS_POPUP | WS_VISIBLE, 0,       0, 0, 160, 165,
                                         u"Calendar",           nullptr, 0};

}  // namespace

bool EditPattern(HWND owner, FormContent& content) {
    PatternPage state{&content, 0};
    return DialogBoxIndirectParamW(nullptr, &kPatternPage, owner, PatternProc,
                                   reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace device::pim
