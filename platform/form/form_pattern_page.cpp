// The Edit pattern page: a daily, weekly, monthly or yearly repetition
// with its interval, its weekdays or its day of the month (or n-th
// weekday), and its end: none, after a number of times, or on a date.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/controls/control_paint.h"
#include "platform/form/control_values.h"
#include "platform/form/form_pattern.h"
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

// The values of both enums are the entry values of their lists. Repeats also indexes kUnits in
// ShowRepeats, so its order has to match that table.
enum Repeats : LPARAM { kDaily, kWeekly, kMonthly, kYearly };
enum Ends : LPARAM { kNever, kAfterCount, kOnDate };

constexpr int kMaxInterval = 999;
constexpr int kMaxCount = 999;
constexpr int kFieldLeft = 64;
// A combo box's height includes its dropped list, so this is far more than the row it takes on the
// page.
constexpr int kListHeight = 90;
constexpr int kWeekdayWidth = 58;
constexpr int kRowHeight = 20;

struct PatternPage {
    FormContent* content;
    LocalSeconds endDay;  // the end date shown
    // The days the monthly or yearly list offers, by entry value: the type
    // with its day of the month and month, or its weekdays and their place.
    std::vector<Pattern> onDay;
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

// A negative answer from the list becomes 0, the value of the first entry, so callers can use the
// result as an index.
LPARAM Selected(HWND page, int id) {
    return std::max<LPARAM>(0, SelectedListEntry(GetDlgItem(page, id)));
}

void Select(HWND page, int id, LPARAM value) { SelectListEntry(GetDlgItem(page, id), value); }

// At least 1, since IsStep accepts no interval below that and a count of 0 stands for no count at
// all.
int NumberIn(HWND page, int id, int most) {
    return std::max(1, NumberInField(GetDlgItem(page, id), most));
}

// The n-th weekday of the start's month that the start is (5: the last).
int InstanceOf(LocalSeconds start) { return (ToCivil(start).day - 1) / 7 + 1; }

// A week after the 24th of April is the 1st of May, so the 24th is the last of its weekday; the
// 23rd still has the 30th after it.
bool IsLastWeekday(LocalSeconds start) {
    return ToCivil(start + 7 * kSecondsPerDay).month != ToCivil(start).month;
}

bool IsMonthly(int type) { return type == olRecursMonthly || type == olRecursMonthNth; }
bool IsYearly(int type) { return type == olRecursYearly || type == olRecursYearNth; }
bool IsNth(int type) { return type == olRecursMonthNth || type == olRecursYearNth; }

// The part of a monthly or yearly pattern that names its day.
Pattern NamedDay(const Pattern& pattern) {
    // Interval, count and end stay at their defaults, as in the entries FillOnDay builds, so
    // SameRepetition has nothing but the day to compare.
    Pattern day;
    day.type = pattern.type;
    day.dayOfMonth = pattern.dayOfMonth;
    day.monthOfYear = pattern.monthOfYear;
    if (IsNth(pattern.type)) {
        day.dayOfWeekMask = pattern.dayOfWeekMask;
        day.instance = pattern.instance;
    }
    return day;
}

std::u16string OnDayText(const Pattern& day) {
    const bool yearly = IsYearly(day.type);
    if (!IsNth(day.type))
        return yearly ? u"On " + DayAndMonthText(day.dayOfMonth, day.monthOfYear)
                      : u"Day " + NumberText(day.dayOfMonth);
    return NthText(day) + (yearly ? u" of " + MonthName(day.monthOfYear) : u"");
}

// The days of the start, and the day of the repetition the page opened on
// when it is of this kind: a file's rule need not name its start's day,
// and the page shows the rule as it is. That one is chosen, else the first.
void FillOnDay(HWND page, bool yearly) {
    // Adds to the list without emptying it, which ShowRepeats does first. Each entry's value is
    // its index in state.onDay, and that vector is built anew on every call.
    PatternPage& state = *PageOf(page);
    const FormContent& content = *state.content;
    const LocalSeconds start = content.fields.start;
    const CivilTime date = ToCivil(start);
    Pattern byDate;
    byDate.type = yearly ? olRecursYearly : olRecursMonthly;
    byDate.dayOfMonth = date.day;
    byDate.monthOfYear = date.month;
    Pattern nth = byDate;
    nth.type = yearly ? olRecursYearNth : olRecursMonthNth;
    nth.dayOfWeekMask = 1 << WeekdayOf(start);
    state.onDay = {byDate};
    // A start on the 8th offers the date and the second weekday. On the 29th, 28 / 7 + 1 = 5
    // leaves the date and the last weekday. On the 22nd of a 28-day February all three are
    // offered.
    if (InstanceOf(start) <= 4) {
        nth.instance = InstanceOf(start);
        state.onDay.push_back(nth);
    }
    if (IsLastWeekday(start)) {
        nth.instance = 5;
        state.onDay.push_back(nth);
    }
    std::size_t chosen = 0;
    const int type = content.pattern.type;
    if (content.recurring && (yearly ? IsYearly(type) : IsMonthly(type))) {
        const Pattern own = NamedDay(content.pattern);
        const auto same = [&](const Pattern& day) { return SameRepetition(day, own); };
        // If the rule names none of the start's days, it goes in before the first entry of its
        // type. There is one for either type, since a start whose instance exceeds 4 is on the
        // 29th or later and so is a last weekday.
        auto at = std::find_if(state.onDay.begin(), state.onDay.end(), same);
        if (at == state.onDay.end())  // before the start's day of its type
            at = state.onDay.insert(
                std::find_if(state.onDay.begin(), state.onDay.end(),
                             [&](const Pattern& day) { return day.type == own.type; }),
                own);
        chosen = static_cast<std::size_t>(at - state.onDay.begin());
    }
    for (std::size_t i = 0; i < state.onDay.size(); ++i)
        AddListEntry(GetDlgItem(page, IDC_ON_DAY), OnDayText(state.onDay[i]),
                     static_cast<LPARAM>(i));
    Select(page, IDC_ON_DAY, static_cast<LPARAM>(chosen));
}

void ShowRepeats(HWND page) {
    static constexpr std::array<const char16_t*, 4> kUnits = {u"day(s)", u"week(s)", u"month(s)",
                                                              u"year(s)"};
    const LPARAM repeats = Selected(page, IDC_REPEATS);
    SetDlgItemTextW(page, IDC_INTERVAL_UNIT, kUnits[static_cast<std::size_t>(repeats)]);
    // The weekday boxes and the day list occupy the same place on the page, so at most one of them
    // is shown.
    for (int weekday = 0; weekday < 7; ++weekday)
        ShowWindow(GetDlgItem(page, IDC_WEEKDAY_FIRST + weekday),
                   repeats == kWeekly ? SW_SHOW : SW_HIDE);
    HWND onDay = GetDlgItem(page, IDC_ON_DAY);
    // Emptied before every refill, or entries of the former kind would stay, with values that
    // index the new onDay.
    SendMessageW(onDay, CB_RESETCONTENT, 0, 0);
    if (repeats == kMonthly || repeats == kYearly) FillOnDay(page, repeats == kYearly);
    ShowWindow(onDay, repeats == kMonthly || repeats == kYearly ? SW_SHOW : SW_HIDE);
}

// The count field and the date button also share one place. The button's text is set again on each
// call, which is how a newly picked date appears.
void ShowEnds(HWND page) {
    const LPARAM ends = Selected(page, IDC_ENDS);
    for (int id : {IDC_END_COUNT, IDC_END_COUNT_UNIT})
        ShowWindow(GetDlgItem(page, id), ends == kAfterCount ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(page, IDC_END_DATE), ends == kOnDate ? SW_SHOW : SW_HIDE);
    SetDlgItemTextW(page, IDC_END_DATE, ShortDateText(PageOf(page)->endDay).c_str());
}

// Builds the page from the top down, with y as the top of the current row; the order of creation
// is also the tab order.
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
        // The last pass, i = 6, makes Sunday: 7 % 7 = 0, in the third column of the second row.
        // Ids follow the weekday and not the place, to match the bits of dayOfWeekMask.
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

// ShowRepeats and ShowEnds read the selections back from the lists, so each has to follow its
// Select. An appointment that does not repeat yet opens with the weekly pattern from WithOccurs.
void ShowPattern(HWND page, const FormContent& content) {
    const Pattern p =
        content.recurring ? content.pattern : WithOccurs(content, Occurs::Weekly).pattern;
    // Indexed by the pattern's type. Both monthly types show as Monthly and both yearly ones as
    // Yearly; the day list tells the two apart. The clamp keeps an unexpected type inside the
    // table: -1 reads as 0 and 9 as 6.
    static constexpr std::array<LPARAM, 7> kRepeatsOfType = {kDaily,  kWeekly, kMonthly, kMonthly,
                                                             kYearly, kYearly, kYearly};
    Select(page, IDC_REPEATS, kRepeatsOfType[static_cast<std::size_t>(std::clamp(p.type, 0, 6))]);
    SetDlgItemTextW(page, IDC_INTERVAL, NumberText(p.interval).c_str());
    ShowRepeats(page);
    // An n-th weekday rule sets the boxes too, though they stay hidden until Weekly is chosen.
    for (int weekday = 0; weekday < 7; ++weekday)
        SendDlgItemMessageW(page, IDC_WEEKDAY_FIRST + weekday, BM_SETCHECK,
                            (p.dayOfWeekMask & (1 << weekday)) ? BST_CHECKED : BST_UNCHECKED, 0);
    // A count wins over an end date, as it does in FirstOccurrenceDay.
    Select(page, IDC_ENDS, p.occurrences > 0 ? kAfterCount : p.endDate > 0 ? kOnDate : kNever);
    if (p.occurrences > 0) SetDlgItemTextW(page, IDC_END_COUNT, NumberText(p.occurrences).c_str());
    // Without an end date the start's own day is proposed, cut down to midnight. ShowEnds displays
    // this value, so it is set first.
    PageOf(page)->endDay = p.endDate > 0 ? p.endDate : DayOf(content.fields.start) * kSecondsPerDay;
    ShowEnds(page);
}

// Builds a fresh pattern from the controls instead of changing the old one, so an end that was set
// before does not linger once Never is chosen.
Pattern PatternOfPage(HWND page, LocalSeconds start) {
    Pattern p;
    const CivilTime day = ToCivil(start);
    const LPARAM repeats = Selected(page, IDC_REPEATS);
    p.interval = NumberIn(page, IDC_INTERVAL, kMaxInterval);
    p.dayOfMonth = day.day;
    p.monthOfYear = day.month;
    if (repeats == kDaily) p.type = olRecursDaily;
    if (repeats == kWeekly) {
        p.type = olRecursWeekly;
        // With no box ticked the mask gains no bits, and PatternNamesDay finds no day for an empty
        // mask.
        for (int weekday = 0; weekday < 7; ++weekday)
            if (SendDlgItemMessageW(page, IDC_WEEKDAY_FIRST + weekday, BM_GETCHECK, 0, 0) ==
                BST_CHECKED)
                p.dayOfWeekMask |= 1 << weekday;
    }
    if (repeats == kMonthly || repeats == kYearly) {
        // ShowRepeats filled onDay for the kind now selected, so the entry's value is a valid
        // index into it.
        const Pattern& chosen =
            PageOf(page)->onDay[static_cast<std::size_t>(Selected(page, IDC_ON_DAY))];
        p.type = chosen.type;
        p.dayOfMonth = chosen.dayOfMonth;
        p.monthOfYear = chosen.monthOfYear;
        p.dayOfWeekMask = chosen.dayOfWeekMask;
        p.instance = chosen.instance;
    }
    const LPARAM ends = Selected(page, IDC_ENDS);
    if (ends == kAfterCount) p.occurrences = NumberIn(page, IDC_END_COUNT, kMaxCount);
    if (ends == kOnDate) p.endDate = PageOf(page)->endDay;
    return p;
}

INT_PTR CALLBACK PatternProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            // Stored first, because ShowPattern and the WM_COMMAND case reach the state through
            // PageOf.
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
            // PickDate changes endDay only when a day is chosen, so a cancelled picker needs no
            // refresh.
            if (id == IDC_END_DATE && code == BN_CLICKED && PickDate(page, state.endDay))
                ShowEnds(page);
            // The caller's content changes here alone, so Cancel leaves the old rule as it was.
            // The controls have to be read before the dialog ends.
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

// Has no items of its own: CreateControls makes them once SHInitDialog has sized the page.
constexpr DialogTemplate kPatternPage = {WS_POPUP | WS_VISIBLE, 0,       0, 0, 160, 165,
                                         u"Calendar",           nullptr, 0};

}  // namespace

// True when the page was closed with OK; content is then marked as recurring and holds the new
// pattern. The endDay of 0 is a placeholder that ShowPattern replaces before it is displayed.
bool EditPattern(HWND owner, FormContent& content) {
    PatternPage state{&content, 0, {}};
    return DialogBoxIndirectParamW(nullptr, &kPatternPage, owner, PatternProc,
                                   reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace device::pim
