/*
 * Keeps the reminders that wait for an answer and shows the front one in a single popup window.
 * add, take and command change the waiting list and then call show, which creates the window,
 * refills its controls from the front alarm, or destroys it when the list is empty. Clicks travel
 * through BubbleProc, which finds the Bubble by the pointer stored in the window at creation, to
 * command, which tells the service. paint draws the title band from the window text, so show sets
 * that text before it invalidates.
 */
#include "platform/notify/bubble.h"

#include <algorithm>

#include "platform/controls/control_paint.h"
#include "platform/controls/controls.h"
#include "platform/display/display.h"
#include "platform/locale/locale.h"
#include "platform/notify/reminder_schedule.h"
#include "platform/notify/reminder_service.h"

namespace device::notify {
namespace {

constexpr int kLeft = 8, kTop = 30;         // below the navigation bar
constexpr int kWidth = 224, kHeight = 122;  // the client area
constexpr int kTitleHeight = 18;
constexpr int kMargin = 6;
constexpr int kLineHeight = 15;
constexpr int kButtonTop = kHeight - kMargin - 22;
constexpr int kDropListHeight = 22 + 5 * 14;  // the box and its five lengths
// The list position becomes the index into kSnoozeMinutes in command, so both arrays must keep the
// same order and length.
constexpr const char16_t* kSnoozeTexts[] = {u"5 minutes", u"10 minutes", u"15 minutes",
                                            u"30 minutes", u"1 hour"};

LRESULT CALLBACK BubbleProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // show passes `this` as the creation parameter. A message that comes before WM_NCCREATE finds
    // no pointer, hence the null checks below; this one goes on to DefWindowProcW, which lets the
    // creation continue.
    if (message == WM_NCCREATE)
        SetWindowLongW(
            window, GWL_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    auto* bubble = reinterpret_cast<Bubble*>(GetWindowLongW(window, GWL_USERDATA));
    if (bubble && message == WM_PAINT) {
        bubble->paint(window);
        return 0;
    }
    if (bubble && message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        bubble->command(LOWORD(wParam));
        return 0;
    }
    // Only its buttons put the bubble away.
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterBubbleClass() {
    WNDCLASSW bubbleClass{};
    bubbleClass.lpfnWndProc = BubbleProc;
    bubbleClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    bubbleClass.lpszClassName = kBubbleClass;
    RegisterClassW(&bubbleClass);
}

void MakeChild(HWND bubble, LPCWSTR className, LPCWSTR text, DWORD style, RECT place, int id) {
    CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, place.left,
                    place.top, place.right - place.left, place.bottom - place.top, bubble,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void MakeControls(HWND bubble, HFONT bold) {
    for (int line = 0; line < 3; ++line) {
        // The lines start at 24, 39 and 54, and the last ends at 69, clear of the button row at
        // 94. Their ids count up from IDC_BUBBLE_SUBJECT, so the subject, time and location ids
        // must stay consecutive.
        const int top = kTitleHeight + 6 + line * kLineHeight;
        MakeChild(bubble, u"STATIC", u"", SS_LEFT | SS_NOPREFIX,
                  {kMargin, top, kWidth - kMargin, top + kLineHeight}, IDC_BUBBLE_SUBJECT + line);
    }
    SendDlgItemMessageW(bubble, IDC_BUBBLE_SUBJECT, WM_SETFONT, reinterpret_cast<WPARAM>(bold), 0);
    MakeChild(bubble, u"COMBOBOX", u"", CBS_DROPDOWNLIST,
              {kMargin, kButtonTop, kMargin + 84, kButtonTop + kDropListHeight},
              IDC_BUBBLE_SNOOZE_LENGTH);
    HWND lengths = GetDlgItem(bubble, IDC_BUBBLE_SNOOZE_LENGTH);
    for (const char16_t* text : kSnoozeTexts)
        SendMessageW(lengths, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessageW(lengths, CB_SETCURSEL, 0, 0);
    MakeChild(bubble, u"BUTTON", u"Snooze", BS_PUSHBUTTON,
              {kMargin + 90, kButtonTop, kMargin + 148, kButtonTop + 22}, IDC_BUBBLE_SNOOZE);
    MakeChild(bubble, u"BUTTON", u"Dismiss", BS_DEFPUSHBUTTON,
              {kWidth - kMargin - 58, kButtonTop, kWidth - kMargin, kButtonTop + 22},
              IDC_BUBBLE_DISMISS);
}

std::u16string Digits(int value) {
    std::u16string text;
    for (char ch : std::to_string(value)) text += static_cast<char16_t>(ch);
    return text;
}

std::u16string ClockText(pim::LocalSeconds time) {
    const pim::CivilTime civil = pim::ToCivil(time);
    WCHAR clock[4] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, clock, 4);
    // If the query fails, the zeroed buffer does not hold the digit 0, and the 24-hour form is
    // used.
    const bool twelveHours = clock[0] == u'0';
    // Midnight and noon both become 12, and 13 becomes 1: (0 + 11) % 12 + 1 = 12, (13 + 11) % 12 +
    // 1 = 1.
    const int hour = twelveHours ? (civil.hour + 11) % 12 + 1 : civil.hour;
    std::u16string text =
        Digits(hour) + u":" + (civil.minute < 10 ? u"0" : u"") + Digits(civil.minute);
    if (twelveHours) text += civil.hour < 12 ? u" AM" : u" PM";
    return text;
}

std::u16string DateText(pim::LocalSeconds time) {
    const pim::CivilTime civil = pim::ToCivil(time);
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(civil.year);
    date.wMonth = static_cast<WORD>(civil.month);
    date.wDay = static_cast<WORD>(civil.day);
    return FormatShortDate(date);
}

}  // namespace

std::u16string TimeSpanText(const pim::Alarm& alarm, std::int64_t today) {
    if (alarm.allDay) {
        // The end of an all-day item is the midnight after its last day. From 1 May to 2 May the
        // last day equals the start and one date is shown; an end of 4 May shows 1 May to 3 May.
        const pim::LocalSeconds last = alarm.end - pim::kSecondsPerDay;
        return last > alarm.start ? DateText(alarm.start) + u" – " + DateText(last)
                                  : DateText(alarm.start);
    }
    std::u16string text;
    if (pim::DayOf(alarm.start) != today) text = DateText(alarm.start) + u" ";
    text += ClockText(alarm.start) + u" – ";
    // The end is compared with the start's day, not with `today`, so a span from 23:00 to 01:00
    // names the second day even when the first date is left out.
    if (pim::DayOf(alarm.end) != pim::DayOf(alarm.start)) text += DateText(alarm.end) + u" ";
    return text + ClockText(alarm.end);
}

Bubble::~Bubble() {
    // The window goes first because its subject control still uses the font.
    if (window_) DestroyWindow(window_);
    if (bold_) DeleteObject(bold_);
}

void Bubble::add(std::vector<pim::Alarm> alarms) {
    for (pim::Alarm& alarm : alarms) waiting_.push_back(std::move(alarm));
    // Alarms with the same time keep their order, those already waiting ahead of the new ones. A
    // later ring takes the front and replaces the one on display.
    std::stable_sort(waiting_.begin(), waiting_.end(),
                     [](const pim::Alarm& a, const pim::Alarm& b) { return a.when > b.when; });
    show();
}

std::optional<pim::Alarm> Bubble::take(const std::string& key) {
    const auto found = std::find_if(waiting_.begin(), waiting_.end(),
                                    [&](const pim::Alarm& alarm) { return alarm.key() == key; });
    if (found == waiting_.end()) return std::nullopt;
    pim::Alarm alarm = std::move(*found);
    waiting_.erase(found);
    show();
    return alarm;
}

void Bubble::show() {
    if (waiting_.empty()) {
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
        return;
    }
    if (!window_) {
        RegisterBubbleClass();
        // Never active: the program's window keeps the navigation bar's
        // title and the keys.
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kBubbleClass, u"Reminder",
                                  WS_POPUP | WS_BORDER, kLeft, kTop, kWidth + 2, kHeight + 2,
                                  nullptr, nullptr, nullptr, this);
        if (!bold_) bold_ = CreateTahomaFont(kSystemFontHeight, FW_BOLD);
        MakeControls(window_, bold_);
    }
    const pim::Alarm& alarm = waiting_.front();
    std::u16string title = u"Reminder";
    if (waiting_.size() > 1) title += u" (" + Digits(static_cast<int>(waiting_.size())) + u")";
    SetWindowTextW(window_, title.c_str());
    SetDlgItemTextW(window_, IDC_BUBBLE_SUBJECT,
                    alarm.subject.empty() ? u"(No subject)" : alarm.subject.c_str());
    SetDlgItemTextW(window_, IDC_BUBBLE_TIME, TimeSpanText(alarm, pim::DayOf(LocalNow())).c_str());
    SetDlgItemTextW(window_, IDC_BUBBLE_LOCATION, alarm.location.c_str());
    // Sets the choice back to 5 minutes, so a length picked for one ring does not carry over to
    // the next.
    SendDlgItemMessageW(window_, IDC_BUBBLE_SNOOZE_LENGTH, CB_SETCURSEL, 0, 0);
    // The title band is painted, not held by a control, so it must be redrawn when its count
    // changes.
    InvalidateRect(window_, nullptr, TRUE);
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void Bubble::paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    FillSolid(dc, {0, 0, kWidth, kTitleHeight}, kShellBlue);
    {
        Selection selected(dc, bold_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kPaper);
        const std::u16string title = WindowText(window);
        RECT band{kMargin, 0, kWidth - kMargin, kTitleHeight};
        DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &band,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    EndPaint(window, &paint);
}

void Bubble::command(int id) {
    if (waiting_.empty() || (id != IDC_BUBBLE_DISMISS && id != IDC_BUBBLE_SNOOZE)) return;
    // Copied, because erase destroys the front element and the service still needs the alarm.
    const pim::Alarm alarm = waiting_.front();
    waiting_.erase(waiting_.begin());
    if (id == IDC_BUBBLE_DISMISS) {
        service_.dismiss(alarm);
    } else {
        // Read before show runs, since show resets the choice or destroys the window.
        const LRESULT chosen =
            SendDlgItemMessageW(window_, IDC_BUBBLE_SNOOZE_LENGTH, CB_GETCURSEL, 0, 0);
        // No selection gives -1, which falls back to index 0, 5 minutes.
        const std::size_t index = chosen >= 0 && chosen < 5 ? static_cast<std::size_t>(chosen) : 0;
        service_.snooze(alarm, kSnoozeMinutes[index]);
    }
    // This may destroy the window whose message is being handled; BubbleProc returns right after
    // and does not use it again.
    show();
}

}  // namespace device::notify
