// The month calendar: layout, painting and input of one month, laid out in
// a block of fixed size centred across the control.
#include "platform/controls/month_calendar.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/base/text.h"
#include "platform/controls/control_classes.h"
#include "platform/locale/locale.h"
#include "platform/window/window_device.h"

namespace device {
namespace {

constexpr int kMargin = 5;
constexpr int kCellWidth = 22;
constexpr int kCellHeight = 15;
// The painting and the hit tests both use these measures, so a change here moves what is drawn and
// what can be tapped together.
constexpr int kBlockWidth = 2 * kMargin + 7 * kCellWidth;  // 164
constexpr RECT kTitle{0, 2, kBlockWidth, 22};
constexpr int kInitialsTop = 24;
constexpr int kInitialsBottom = 38;
constexpr int kGridTop = 41;
// Six weeks are always enough: at most 7 leading days plus 31 make 38 of the 42 cells. The grid
// spans 41 to 131, and the today line starts below it at 133, so no point lies in both.
constexpr int kGridBottom = kGridTop + 6 * kCellHeight;
constexpr RECT kTodayLine{kMargin, kGridBottom + 2, kBlockWidth - kMargin, kGridBottom + 18};
constexpr int kArrowBoxWidth = 22;
constexpr COLORREF kTodayRed = RGB(255, 0, 0);
// Select and SetSelection refuse days outside these years, and DayAt treats them as no day.
constexpr int kFirstYear = 1601;
constexpr int kLastYear = 9999;

struct Day {
    int year, month, day;
    bool operator==(const Day&) const = default;
};

// The calendar's state pointer sits in the slot right after those common to all controls, hence
// the one extra slot in kSlotCount.
constexpr int kStateSlot = SlotOffset(kCommonSlotCount);
constexpr int kSlotCount = kCommonSlotCount + 1;

bool ShowsToday(HWND window) { return !(GetWindowLongW(window, GWL_STYLE) & MCS_NOTODAY); }

// 2000 is a leap year, 1900 is not.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table.
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 = Sunday.
int WeekdayOf(const Day& day) {
    static constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count towards the year before, so that a leap day comes last in its
    // counting year. For 1 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 1 = 2518, which leaves
    // 5, a Friday.
    const int year = day.month < 3 ? day.year - 1 : day.year;
    return (year + year / 4 - year / 100 + year / 400 + kMonthOffsets[day.month - 1] + day.day) % 7;
}

// The day `days` after (or before) the day.
Day AddDays(Day day, int days) {
    // The day number may leave its month for a while; the loops then bring it back a month at a
    // time. One day before 1 March 2024 is day 0 of March, which becomes 0 + 29 of February.
    day.day += days;
    while (day.day < 1) {
        // The month steps back first, since it is the length of the earlier month that is added.
        if (--day.month < 1) day = {day.year - 1, 12, day.day};
        day.day += DaysInMonth(day.year, day.month);
    }
    while (day.day > DaysInMonth(day.year, day.month)) {
        // Going forward the length of the current month comes off before the month advances: 32
        // December becomes 1 January of the next year.
        day.day -= DaysInMonth(day.year, day.month);
        if (++day.month > 12) day = {day.year + 1, 1, day.day};
    }
    return day;
}

// Checks the year only; month and day are taken to be valid.
bool InRange(const Day& day) { return day.year >= kFirstYear && day.year <= kLastYear; }

Day Today() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay};
}

// A new calendar shows today's month with today selected.
struct Calendar {
    // Must stay declared before the shown year and month, which are initialised from it.
    Day selected = Today();
    int shownYear = selected.year;
    int shownMonth = selected.month;
    bool tracking = false;      // the stylus went down on a day
    bool todayPressed = false;  // ... or on the today line
};

SYSTEMTIME ToSystemTime(const Day& day) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(day.year);
    time.wMonth = static_cast<WORD>(day.month);
    time.wDay = static_cast<WORD>(day.day);
    time.wDayOfWeek = static_cast<WORD>(WeekdayOf(day));
    return time;
}

std::u16string LocaleText(LCTYPE item) {
    // Zeroed first, so a failed lookup gives an empty string.
    WCHAR text[80] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, item, text, 80);
    return text;
}

// The column of a weekday (0 = Sunday) when the week starts on the locale's first day.
int ColumnOf(int weekday) {
    const std::u16string first = LocaleText(LOCALE_IFIRSTDAYOFWEEK);  // "0" Monday
    // Without a setting the week starts on Sunday, which is 6 when counting from Monday.
    const int firstMondayBased = first.empty() ? 6 : std::clamp(first[0] - u'0', 0, 6);
    // Turns the Sunday-based weekday into a Monday-based one, then measures it from the first day
    // of the week. Sunday becomes 6: column 6 when weeks start on Monday, 6 - 6 = column 0 when
    // they start on Sunday. Adding 7 keeps the remainder from going negative.
    return ((weekday + 6) % 7 - firstMondayBased + 7) % 7;
}

// The shown month's first cell: the days of the month before that lead into it
// (always at least one).
Day FirstCell(const Calendar& calendar) {
    const Day first{calendar.shownYear, calendar.shownMonth, 1};
    const int lead = ColumnOf(WeekdayOf(first));
    // A month that begins in column 0 is moved down a whole week, so the days before it can always
    // be seen and tapped.
    return AddDays(first, -(lead == 0 ? 7 : lead));
}

int BlockLeft(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    // In a client area 200 wide the block starts at 18. One narrower than the block starts at 0
    // and loses its right side.
    return std::max<int>(0, (client.right - kBlockWidth) / 2);
}

RECT CellRect(int left, int cell) {
    // Cells count from 0 across and then down. Cell 9 is column 2 of the second week, at left + 49
    // and 56.
    const int x = left + kMargin + (cell % 7) * kCellWidth;
    const int y = kGridTop + (cell / 7) * kCellHeight;
    return {x, y, x + kCellWidth, y + kCellHeight};
}

RECT Offset(RECT rect, int dx) { return {rect.left + dx, rect.top, rect.right + dx, rect.bottom}; }

void DrawCentred(HDC dc, const std::u16string& text, RECT box) {
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// A solid triangle of 4 columns pointing left or right, centred in the box.
void DrawStepArrow(HDC dc, const RECT& box, bool left) {
    const int middle = (box.top + box.bottom) / 2;
    const int start = (box.left + box.right) / 2 - 2;
    for (int column = 0; column < 4; ++column) {
        // Columns reach 0, 1, 2 and 3 pixels above and below the middle for a left arrow, and the
        // reverse for a right one, so the tip is one pixel high.
        const int half = left ? column : 3 - column;
        FillSolid(dc, {start + column, middle - half, start + column + 1, middle + half + 1}, kInk);
    }
}

void PaintTitle(HDC dc, const Calendar& calendar, int left) {
    const RECT title = Offset(kTitle, left);
    // OnPenDown tests for these same two boxes at the ends of the title, so the arrows must stay
    // inside them.
    DrawStepArrow(dc, {title.left, title.top, title.left + kArrowBoxWidth, title.bottom}, true);
    DrawStepArrow(dc, {title.right - kArrowBoxWidth, title.top, title.right, title.bottom}, false);
    GdiObject bold(CreateTahomaFont(kSystemFontHeight, FW_BOLD));
    Selection selected(dc, bold.get());
    const std::u16string month =
        LocaleText(LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(calendar.shownMonth - 1));
    DrawCentred(dc, month + u" " + FromUtf8(std::to_string(calendar.shownYear)), title);
}

void PaintInitials(HDC dc, int left) {
    for (int weekday = 0; weekday < 7; ++weekday) {
        // LOCALE_SABBREVDAYNAME1 is Monday.
        const std::u16string name =
            LocaleText(LOCALE_SABBREVDAYNAME1 + static_cast<LCTYPE>((weekday + 6) % 7));
        // Placed through ColumnOf, as the days are, so the initials stay above their days
        // whichever day starts the week. Only the left and right of the cell are used.
        const RECT cell = CellRect(left, ColumnOf(weekday));
        DrawCentred(dc, name.substr(0, 1), {cell.left, kInitialsTop, cell.right, kInitialsBottom});
    }
    FillSolid(dc,
              {left + kMargin, kInitialsBottom, left + kBlockWidth - kMargin, kInitialsBottom + 1},
              kInk);
}

void PaintDays(HDC dc, const Calendar& calendar, int left) {
    // Read once, so that all cells are compared with the same date even if midnight passes during
    // the paint.
    const Day today = Today();
    Day day = FirstCell(calendar);
    for (int cell = 0; cell < 42; ++cell, day = AddDays(day, 1)) {
        const RECT box = CellRect(left, cell);
        const bool selected = day == calendar.selected;
        // Filled before the frame is drawn; otherwise the selection would cover the red frame when
        // today is selected.
        if (selected) FillSolid(dc, {box.left + 1, box.top, box.right - 1, box.bottom}, kShellBlue);
        if (day == today)
            FrameSolid(dc, {box.left + 1, box.top, box.right - 1, box.bottom}, 1, kTodayRed);
        // The month alone is enough, because 42 days can't reach the same month of another year.
        const bool shownMonth = day.month == calendar.shownMonth;
        SetTextColor(dc, selected ? kPaper : shownMonth ? kInk : kGreyedInk);
        DrawCentred(dc, FromUtf8(std::to_string(day.day)), box);
    }
}

void PaintTodayLine(HDC dc, int left) {
    const RECT line = Offset(kTodayLine, left);
    // The small red frame repeats the mark around today in the grid and is centred on the line's
    // height, with the text starting to its right.
    const int middle = (line.top + line.bottom) / 2;
    FrameSolid(dc, {line.left + 4, middle - 5, line.left + 18, middle + 5}, 1, kTodayRed);
    SYSTEMTIME today{};
    GetLocalTime(&today);
    const std::u16string text = u"Today: " + FormatShortDate(today);
    SetTextColor(dc, kInk);
    RECT box{line.left + 24, line.top, line.right, line.bottom};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Paint(HWND window, const Calendar& calendar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // Covers the whole client area, which is why WM_ERASEBKGND can claim the background is already
    // erased.
    FillSolid(dc, client, kPaper);
    const int left = BlockLeft(window);
    {
        // The inner block ends this object's life before EndPaint gives the device context back.
        ControlFont font(dc, FontOf(window));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kInk);
        PaintTitle(dc, calendar, left);
        PaintInitials(dc, left);
        PaintDays(dc, calendar, left);
        if (ShowsToday(window)) PaintTodayLine(dc, left);
    }
    EndPaint(window, &paint);
}

void Notify(HWND window, const Calendar& calendar, UINT code) {
    const SYSTEMTIME day = ToSystemTime(calendar.selected);
    const auto id = static_cast<UINT_PTR>(GetDlgCtrlID(window));
    // Only one day can be selected, so it is both the start and the end of the range sent.
    NMSELCHANGE notification{{window, id, code}, day, day};
    // Sent rather than posted: the parent has dealt with it, and may have destroyed the calendar,
    // by the time this returns.
    SendMessageW(GetParent(window), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&notification));
}

// Selects the day; with `follow`, its month is shown. Tells the parent when
// the selection changed.
void Select(HWND window, Calendar& calendar, const Day& day, bool follow) {
    // Stepping or moving past the first or last year therefore does nothing at all.
    if (!InRange(day)) return;
    const bool changed = !(day == calendar.selected);
    calendar.selected = day;
    if (follow) {
        calendar.shownYear = day.year;
        calendar.shownMonth = day.month;
    }
    // Needed even for an unchanged selection, since the shown month may differ.
    InvalidateRect(window, nullptr, FALSE);
    // Comes last, so a parent that asks for the selection while handling this gets the new day.
    if (changed) Notify(window, calendar, MCN_SELCHANGE);
}

void StepMonth(HWND window, Calendar& calendar, int step) {
    int year = calendar.shownYear;
    int month = calendar.shownMonth + step;
    // One wrap is enough for steps of a single month, and it must come before DaysInMonth, which
    // needs a valid month.
    if (month < 1) month = 12, --year;
    if (month > 12) month = 1, ++year;
    // The selection moves along with the month, cut to its length: from 31 January a step forward
    // selects 28 or 29 February.
    Select(window, calendar,
           {year, month, std::min(calendar.selected.day, DaysInMonth(year, month))}, true);
}

// The day under a point of the grid; false when the point is on none.
bool DayAt(HWND window, const Calendar& calendar, int x, int y, Day& day) {
    const int left = BlockLeft(window) + kMargin;
    if (x < left || x >= left + 7 * kCellWidth || y < kGridTop || y >= kGridBottom) return false;
    // The reverse of CellRect: a point 49 - 5 = 44 pixels into the grid and 15 down is column 2 of
    // week 1, so 7 + 2 = cell 9. The day is filled in even when the answer is false for its year.
    day = AddDays(FirstCell(calendar), (y - kGridTop) / kCellHeight * 7 + (x - left) / kCellWidth);
    return InRange(day);
}

void OnPenDown(HWND window, Calendar& calendar, int x, int y) {
    // Brings the keys here, so the arrow keys work after a tap.
    SetFocus(window);
    const int left = BlockLeft(window);
    const RECT title = Offset(kTitle, left);
    // The arrows act as soon as the stylus goes down and take no capture, so holding one doesn't
    // repeat the step.
    if (Contains(title, x, y) && x < title.left + kArrowBoxWidth)
        return StepMonth(window, calendar, -1);
    if (Contains(title, x, y) && x >= title.right - kArrowBoxWidth)
        return StepMonth(window, calendar, 1);
    Day day{};
    calendar.todayPressed = ShowsToday(window) && Contains(Offset(kTodayLine, left), x, y);
    calendar.tracking = DayAt(window, calendar, x, y, day);
    // The month isn't followed while the stylus is down; if it were, touching a grey day would
    // change the grid under the stylus. OnPenUp brings the month in.
    if (calendar.tracking) Select(window, calendar, day, false);
    // The capture keeps moves and the release coming here when the stylus slides off the control.
    if (calendar.tracking || calendar.todayPressed) SetCapture(window);
}

void OnPenMove(HWND window, Calendar& calendar, int x, int y) {
    Day day{};
    // Off the grid the last day touched stays selected.
    if (calendar.tracking && DayAt(window, calendar, x, y, day))
        Select(window, calendar, day, false);
}

// Selects the day, showing its month, and tells the parent it was picked
// (unless the parent destroyed the calendar on hearing of the selection).
void Pick(HWND window, Calendar& calendar, const Day& day) {
    Select(window, calendar, day, true);
    // Sent even when the day was already selected, unlike MCN_SELCHANGE, so a tap on the selected
    // day still counts as a pick.
    if (IsWindow(window)) Notify(window, calendar, MCN_SELECT);
}

void OnPenUp(HWND window, Calendar& calendar, int x, int y) {
    // Both flags are copied and cleared before ReleaseCapture, whose WM_CAPTURECHANGED clears them
    // too.
    const bool tracking = std::exchange(calendar.tracking, false);
    const bool todayPressed = std::exchange(calendar.todayPressed, false);
    // A release that ends a tap on an arrow stops here.
    if (!tracking && !todayPressed) return;
    ReleaseCapture();
    Day day{};
    // Lifting the stylus off the grid picks nothing, though a day selected on the way stays
    // selected. The today line likewise counts only if the stylus both went down and came up on
    // it.
    if (tracking && DayAt(window, calendar, x, y, day))
        Pick(window, calendar, day);
    else if (todayPressed && Contains(Offset(kTodayLine, BlockLeft(window)), x, y))
        Pick(window, calendar, Today());
}

void OnKeyDown(HWND window, Calendar& calendar, WPARAM key) {
    const int days = key == VK_LEFT    ? -1
                     : key == VK_RIGHT ? 1
                     : key == VK_UP    ? -7
                     : key == VK_DOWN  ? 7
                                       : 0;
    // Crossing the edge of a month brings the other month in: right from 31 January shows
    // February.
    if (days != 0) Select(window, calendar, AddDays(calendar.selected, days), true);
    // Return confirms the current selection without changing it.
    if (key == VK_RETURN) Notify(window, calendar, MCN_SELECT);
}

LRESULT SetSelection(HWND window, Calendar& calendar, const SYSTEMTIME* time) {
    if (!time) return FALSE;
    const Day day{time->wYear, time->wMonth, time->wDay};
    // The month is tested before DaysInMonth uses it as an index, so the order matters. The
    // weekday passed in is ignored.
    if (!InRange(day) || day.month < 1 || day.month > 12 || day.day < 1 ||
        day.day > DaysInMonth(day.year, day.month))
        return FALSE;
    calendar.selected = day;
    calendar.shownYear = day.year;
    calendar.shownMonth = day.month;
    // The parent isn't notified, since the change came from the program and not from the user.
    InvalidateRect(window, nullptr, FALSE);
    return TRUE;
}

// The answer is 164 wide and 149 + 3 = 152 high with the today line, or 131 + 3 = 134 without it.
LRESULT MinimumRect(HWND window, RECT* rect) {
    if (!rect) return FALSE;
    *rect = {0, 0, kBlockWidth, (ShowsToday(window) ? kTodayLine.bottom : kGridBottom) + 3};
    return TRUE;
}

LRESULT CALLBACK MonthCalendarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Calendar* calendar = ControlState<Calendar>(window, message, kStateSlot);
    // Without a state to work on, the message gets the default handling.
    if (!calendar) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    // The font as every control keeps it; a calendar has no image.
    if ((message == WM_SETFONT || message == WM_GETFONT) &&
        HandleCommonMessage(window, message, wParam, lParam, 0, 0, result))
        return result;
    // Read as signed values, because a captured stylus left of or above the control gives negative
    // coordinates. They mean something only for the stylus messages.
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (message) {
        case WM_PAINT:
            Paint(window, *calendar);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
            OnPenDown(window, *calendar, x, y);
            return 0;
        case WM_MOUSEMOVE:
            OnPenMove(window, *calendar, x, y);
            return 0;
        case WM_LBUTTONUP:
            OnPenUp(window, *calendar, x, y);
            return 0;
        case WM_CAPTURECHANGED:
            // lParam is the window gaining the capture. When it goes elsewhere the press is
            // forgotten, so a later release picks nothing.
            if (reinterpret_cast<HWND>(lParam) != window)
                calendar->tracking = calendar->todayPressed = false;
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(window, *calendar, wParam);
            return 0;
        case MCM_GETCURSEL:
            // A null pointer gets FALSE; the two messages below leave that test to their
            // functions.
            if (!lParam) return FALSE;
            *reinterpret_cast<SYSTEMTIME*>(lParam) = ToSystemTime(calendar->selected);
            return TRUE;
        case MCM_SETCURSEL:
            return SetSelection(window, *calendar, reinterpret_cast<const SYSTEMTIME*>(lParam));
        case MCM_GETMINREQRECT:
            return MinimumRect(window, reinterpret_cast<RECT*>(lParam));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RegisterMonthCalendarClass() {
    // Must run before a calendar window is created, as creation looks the class up by name.
    RegisterControlClass(MONTHCAL_CLASSW, MonthCalendarProc, kSlotCount);
}

}  // namespace device
