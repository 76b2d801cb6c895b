/*
 * Drives a real month calendar control through messages, taps and keys, then checks the selection
 * it reports, the notifications its parent receives and a few screen pixels. The fixture pins the
 * local time to 10 March 2004 and subclasses the parent window, so that WM_NOTIFY traffic lands in
 * a shared list which tests drain or read directly. Tap positions are computed from the control's
 * fixed cell geometry, so a change in its layout has to be matched here.
 */
#include "platform/controls/month_calendar.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/locale/locale.h"
#include "tests/platform/controls/control_test_support.h"

namespace control_test {
namespace {

constexpr int kTop = 26;  // the parent's client area starts below the navigation bar
constexpr int kCalendarId = 1;
constexpr COLORREF kSelectedBlue = RGB(16, 40, 112);
constexpr COLORREF kTodayRed = RGB(255, 0, 0);

// Holds copies, because the structure behind lParam belongs to the sender and can be relied on
// only while the message is handled.
struct Heard {
    UINT code;
    SYSTEMTIME day;
};
// Global because a window procedure is a plain function with no access to the fixture; SetUp
// empties it so nothing carries over between tests.
std::vector<Heard> heard;
WNDPROC parentProc = nullptr;

LRESULT CALLBACK RecordNotifications(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        // The cast presumes that every notification reaching this parent carries an NMSELCHANGE,
        // so a test must not add children that send other structures. The id check reports a
        // sender other than the calendar.
        const auto& change = *reinterpret_cast<const NMSELCHANGE*>(lParam);
        EXPECT_EQ(change.nmhdr.idFrom, static_cast<UINT_PTR>(kCalendarId));
        heard.push_back({change.nmhdr.code, change.stSelStart});
    }
    return CallWindowProcW(parentProc, window, message, wParam, lParam);
}

SYSTEMTIME Date(int year, int month, int day) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    // A nonzero hour lets a test tell a day reported by a tap, which has hour 0, from one set
    // through this helper.
    date.wHour = 9;
    return date;
}

class MonthCalendarTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        const SYSTEMTIME today = Date(2004, 3, 10);
        device::SetTestLocalTime(&today);
        heard.clear();
        MakeParent();
        // Needs the parent to exist already, and keeps the previous procedure so that
        // RecordNotifications can forward each message to it.
        parentProc = reinterpret_cast<WNDPROC>(
            SetWindowLongW(parent_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordNotifications)));
    }
    void TearDown() override {
        ControlTest::TearDown();
        device::SetTestLocalTime(nullptr);
    }

    // A calendar of its minimum size at the parent's top left, on 14 March 2004.
    HWND MakeCalendar(DWORD style = MCS_NOTODAY) {
        HWND calendar =
            MakeChild(MONTHCAL_CLASSW, u"monthcalendar", style, {0, 0, 100, 100}, kCalendarId);
        RECT minimum{};
        EXPECT_TRUE(
            SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&minimum)));
        // The 100 by 100 size at creation is provisional: the minimum can be asked only of an
        // existing window, and the pixel arithmetic in the tests relies on the resulting size.
        MoveWindow(calendar, 0, 0, minimum.right, minimum.bottom, TRUE);
        const SYSTEMTIME day = Date(2004, 3, 14);
        EXPECT_TRUE(SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&day)));
        Settle();
        return calendar;
    }

    // The screen point of a day of March 2004 (day 0 and below: the days of
    // February shown before the 1st), for the week's first day of the locale.
    static POINT DayOfMarch(int day) {
        WCHAR first[4] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, first, 4);
        const int lead = (7 - (first[0] - u'0')) % 7;  // 1 March 2004 is a Monday
        // A month starting on the first weekday still gets a full leading week. With Sunday first
        // (6), lead is 1 and day 14 is cell 14: column 0, row 2, so x is 16 and y is 104. With
        // Monday first (0), lead becomes 7 and day 1 is cell 7, the start of the second row.
        const int cell = (lead == 0 ? 7 : lead) + day - 1;
        return {5 + (cell % 7) * 22 + 11, kTop + 41 + (cell / 7) * 15 + 7};
    }

    static SYSTEMTIME Selection(HWND calendar) {
        SYSTEMTIME day{};
        EXPECT_TRUE(SendMessageW(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day)));
        return day;
    }

    // Empties the list as it reads, so each call returns only what arrived since the last one.
    // Tests that need the reported day read the list itself instead.
    static std::vector<UINT> TakeCodes() {
        Settle();
        std::vector<UINT> codes;
        for (const Heard& h : heard) codes.push_back(h.code);
        heard.clear();
        return codes;
    }
};

using Codes = std::vector<UINT>;

void ExpectDay(const SYSTEMTIME& day, int year, int month, int date) {
    EXPECT_EQ(day.wYear, year);
    EXPECT_EQ(day.wMonth, month);
    EXPECT_EQ(day.wDay, date);
}

TEST_F(MonthCalendarTest, RefusesADayThatDoesNotExistAndKeepsItsSelection) {
    HWND calendar = MakeCalendar();
    struct Case {
        SYSTEMTIME day;
        BOOL accepted;
    };
    // 2004 is a leap year and 2003 is not; 1600 precedes 1601, the first year a SYSTEMTIME covers.
    const Case cases[] = {
        {Date(2004, 2, 29), TRUE},  {Date(2003, 2, 29), FALSE}, {Date(2004, 4, 31), FALSE},
        {Date(2004, 13, 1), FALSE}, {Date(2004, 0, 1), FALSE},  {Date(2004, 5, 0), FALSE},
        {Date(1600, 1, 1), FALSE},  {Date(9999, 12, 31), TRUE},
    };
    for (const Case& c : cases) {
        // Read afresh for each case, since an accepted day becomes the selection that later
        // refusals must preserve: 29 February 2004 has to survive six of them.
        const SYSTEMTIME before = Selection(calendar);
        EXPECT_EQ(SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&c.day)),
                  c.accepted)
            << c.day.wYear << "-" << c.day.wMonth << "-" << c.day.wDay;
        const SYSTEMTIME after = Selection(calendar);
        if (c.accepted)
            ExpectDay(after, c.day.wYear, c.day.wMonth, c.day.wDay);
        else
            ExpectDay(after, before.wYear, before.wMonth, before.wDay);
    }
    EXPECT_TRUE(TakeCodes().empty()) << "MCM_SETCURSEL does not notify";
}

TEST_F(MonthCalendarTest, ATappedDayIsSelectedAndPicked) {
    HWND calendar = MakeCalendar();
    const POINT fourteenth = DayOfMarch(14);
    // Cells are 22 pixels wide, so 9 left of the centre is two pixels inside the edge, and the 10
    // used for today's frame is one.
    EXPECT_EQ(ScreenPixel(fourteenth.x - 9, fourteenth.y), kSelectedBlue);
    const POINT tenth = DayOfMarch(10);
    EXPECT_EQ(ScreenPixel(tenth.x - 10, tenth.y), kTodayRed) << "today is framed";

    Tap(DayOfMarch(20).x, DayOfMarch(20).y);
    ASSERT_EQ(TakeCodes(), (Codes{MCN_SELCHANGE, MCN_SELECT}));
    ExpectDay(Selection(calendar), 2004, 3, 20);
    EXPECT_EQ(ScreenPixel(DayOfMarch(20).x - 9, DayOfMarch(20).y), kSelectedBlue);

    Tap(DayOfMarch(20).x, DayOfMarch(20).y);
    EXPECT_EQ(TakeCodes(), Codes{MCN_SELECT}) << "the same day again is still a pick";

    heard.clear();
    Tap(DayOfMarch(0).x, DayOfMarch(0).y);  // a greyed day: 29 February
    Settle();
    // The size is asserted first because the pick is read by index, after the selection change.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].code, MCN_SELECT);
    ExpectDay(heard[1].day, 2004, 2, 29);
    EXPECT_EQ(heard[1].day.wDayOfWeek, 0) << "a Sunday";
    EXPECT_EQ(heard[1].day.wHour, 0);
}

// The first cell of March 2004 holds the last days of February that lead to
// the 1st, a Monday, in the column of the locale's first weekday.
TEST_F(MonthCalendarTest, WeeksStartOnTheLocalesFirstDay) {
    struct Case {
        const char* locale;
        int firstDay;  // of February
    };
    const Case cases[] = {
        {"en_US.UTF-8", 29},  // Sunday
        {"en_GB.UTF-8", 23},  // Monday: a whole week of February before the 1st
        {"en_EG.UTF-8", 28},  // Saturday
    };
    const char* before = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer from getenv; afterwards the pointer only
    // tells whether the variable was set.
    const std::string saved = before ? before : "";
    for (const Case& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        // The locale must be reloaded before the calendar is created and tapped, or the new
        // variable would not be in effect.
        device::ReloadLocale();
        HWND calendar = MakeCalendar();
        heard.clear();
        Tap(5 + 11, kTop + 41 + 7);
        Settle();
        ASSERT_FALSE(heard.empty()) << c.locale;
        ExpectDay(heard.back().day, 2004, 2, c.firstDay);
        // Each calendar occupies the same place, so the old one must go before the next is tapped.
        DestroyWindow(calendar);
    }
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    device::ReloadLocale();
}

TEST_F(MonthCalendarTest, TheTitleArrowsStepMonthsWithoutPicking) {
    HWND calendar = MakeCalendar();
    const int arrowY = kTop + 12;
    Tap(164 - 11, arrowY);
    EXPECT_EQ(TakeCodes(), Codes{MCN_SELCHANGE});
    ExpectDay(Selection(calendar), 2004, 4, 14);

    const SYSTEMTIME endOfJanuary = Date(2004, 1, 31);
    SendMessageW(calendar, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&endOfJanuary));
    Tap(164 - 11, arrowY);
    Settle();
    // The day is clamped to the shorter month, and stepping back keeps the clamped 29 instead of
    // returning to 31: 29 January, then 29 December 2003.
    ExpectDay(Selection(calendar), 2004, 2, 29);
    Tap(11, arrowY);
    Tap(11, arrowY);
    EXPECT_EQ(TakeCodes(), (Codes{MCN_SELCHANGE, MCN_SELCHANGE, MCN_SELCHANGE}));
    ExpectDay(Selection(calendar), 2003, 12, 29);
}

TEST_F(MonthCalendarTest, ArrowKeysMoveTheSelectionAndReturnPicksIt) {
    HWND calendar = MakeCalendar();
    SetFocus(calendar);
    // Right moves one day and Down one week: 14, 15, 22, 29 March, then 5 April across the month's
    // end.
    Key(VK_RIGHT);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(TakeCodes(), (Codes{MCN_SELCHANGE, MCN_SELCHANGE, MCN_SELCHANGE, MCN_SELCHANGE}));
    ExpectDay(Selection(calendar), 2004, 4, 5);
    Key(VK_RETURN);
    Settle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, MCN_SELECT);
    ExpectDay(heard[0].day, 2004, 4, 5);
}

TEST_F(MonthCalendarTest, ItsMinimumSizeHoldsAMonthAndTheTodayLineWhenShown) {
    HWND plain = MakeCalendar();
    HWND withToday = MakeCalendar(0);
    RECT without{};
    RECT with{};
    SendMessageW(plain, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&without));
    SendMessageW(withToday, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&with));
    // Seven columns of 22 pixels plus a margin of 5 on each side make 164; the today line adds
    // height only.
    EXPECT_EQ(without.right, 164) << "seven columns fit a 240-pixel screen with room to spare";
    EXPECT_EQ(with.right, 164);
    EXPECT_GT(with.bottom, without.bottom);
    // Both calendars sit at the parent's top left, so the plain one is removed to let the tap
    // reach the other.
    DestroyWindow(plain);
    Settle();
    // "Today:" picks today.
    Tap(60, kTop + with.bottom - 10);
    Settle();
    // Today, the 10th, differs from the selected 14th, hence a selection change before the pick.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].code, MCN_SELECT);
    ExpectDay(heard[1].day, 2004, 3, 10);
}

}  // namespace
}  // namespace control_test
