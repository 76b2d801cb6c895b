// The main window's input on a headless device: the real program runs on
// the test's thread, the stylus and the keys come through the device, and
// the test reads AppState, the pictures the render thread made and the
// screens the input opened (the daily view, the day preview).
#include "app/main_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "app/main_window.h"
#include "app/render_thread.h"
#include "core/app_state.h"
#include "core/dates.h"
#include "month/month_geometry.h"
#include "month/month_paint.h"
#include "month/year_view.h"
#include "platform/controls/list_view.h"
#include "platform/locale/locale.h"
#include "platform/registry/registry.h"
#include "platform/window/window.h"
#include "resources/preview_resources.h"
#include "resources/resource_ids.h"
#include "tests/support/test_device.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand);

namespace {

using testdevice::WaitFor;
using testdevice::WaitUntilIdle;

constexpr int kClientTop = device::kNavigationBarHeight;  // the main window's client area on screen
constexpr device::Pixel kZoomRed = 0xFF0000;

// What the render thread saw, read by the user's thread.
struct Observed {
    std::atomic<int> pictures{0};
    std::atomic<bool> holdPicture{false};      // composes until a newer picture is asked for
    std::atomic<HANDLE> pictureGate{nullptr};  // a picture waits here until it is set
};
Observed observed;

void WaitAtTheGate() {
    if (HANDLE gate = observed.pictureGate) WaitForSingleObject(gate, INFINITE);
}

int CountingMonthGrid(HDC dc, int month, int year) {
    ++observed.pictures;
    WaitAtTheGate();
    while (observed.holdPicture && AppState.renderStatus != RenderRequested)
        std::this_thread::yield();
    if (AppState.renderStatus == RenderRequested) return 0;
    return PaintMonthGrid(dc, month, year);
}

int CountingYear(HDC dc, int year) {
    ++observed.pictures;
    WaitAtTheGate();
    return PaintYear(dc, year);
}

void Post(device::InputKind kind, int x, int y, UINT key = 0) {
    device::InputEvent event{kind};
    event.x = x;
    event.y = y + kClientTop;
    event.key = key;
    device::PostInput(std::move(event));
}

// Stylus positions in the main window's client area.
void PenDown(int x, int y) { Post(device::InputKind::PenDown, x, y); }
void PenMove(int x, int y) { Post(device::InputKind::PenMove, x, y); }
void PenUp(int x, int y) { Post(device::InputKind::PenUp, x, y); }
void Tap(int x, int y) {
    PenDown(x, y);
    PenUp(x, y);
}
void KeyDown(UINT key) { Post(device::InputKind::KeyDown, 0, 0, key); }
void KeyUp(UINT key) { Post(device::InputKind::KeyUp, 0, 0, key); }

// The day the open daily view shows, year * 10000 + month * 100 + day, once
// it is open; 0 when none opens.
LONG DailyViewDay() {
    if (!WaitFor([] { return AppState.viewMode == DayList; })) return 0;
    WaitUntilIdle();
    return AppState.selectedYear * 10000 + AppState.selectedMonth * 100 + AppState.selectedDay;
}

// Closes the daily view as its Return key does.
void CloseDailyView() {
    KeyDown(VK_RETURN);
    KeyUp(VK_RETURN);
    WaitFor([] { return AppState.viewMode != DayList; });
    WaitUntilIdle();
}

// The preview in front of the main window: its list, or null.
HWND PreviewList() {
    HWND front = GetActiveWindow();
    return front == AppState.mainWindow ? nullptr : GetDlgItem(front, IDC_PREVIEW_LIST);
}

std::u16string PreviewSubject(HWND list, int row) {
    WCHAR text[64] = {};
    LVITEMW item{};
    item.iSubItem = 1;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

void SetOption(const char16_t* name, DWORD value) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Hollowmere\\Pellucan", 0, nullptr, 0, 0, nullptr, &key,
                    nullptr);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

SYSTEMTIME LocalTime(int year, int month, int day, int hour, int minute, int second,
                     int milliseconds = 0) {
    SYSTEMTIME time = MakeSystemTime(year, month, day, hour, minute);
    time.wSecond = static_cast<WORD>(second);
    time.wMilliseconds = static_cast<WORD>(milliseconds);
    return time;
}

void SwitchView() {
    PostMessageW(AppState.mainWindow, WM_COMMAND, MAKEWPARAM(IDM_VIEW_SWITCH, 0), 0);
    WaitUntilIdle();
}

// Whether the area of the screen differs from a copy taken before.
std::vector<device::Pixel> Pixels(const RECT& area) {
    std::vector<device::Pixel> pixels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels.push_back(testdevice::PixelAt(x, y));
    return pixels;
}

// The program shows 17 May 2004, a Monday. May 2004 begins on a Saturday
// (column 6 of the Sunday-first grid) and needs six rows: the 17th is in
// row 3, column 1; row 5 holds the 30th and 31st and then June.
class MainInput : public testdevice::ScreenTest {
protected:
    void SetUp() override {
        setenv("LC_ALL", "en_US.UTF-8", 1);
        device::ReloadLocale();
        const SYSTEMTIME today = LocalTime(2004, 5, 17, 9, 30, 0);
        device::SetTestLocalTime(&today);
        observed.pictures = 0;
        observed.holdPicture = false;
        renderPainters = {CountingMonthGrid, CountingYear};
    }
    void TearDown() override {
        renderPainters = {PaintMonthGrid, PaintYear};
        device::SetTestLocalTime(nullptr);
        ScreenTest::TearDown();
    }

    // Starts the program, lets `user` act once its first picture is there,
    // and closes it.
    static void RunProgram(const std::function<void()>& user) {
        const int exitCode = testdevice::RunWithUser(
            [] { return WinMain(nullptr, nullptr, nullptr, SW_SHOW); },
            [&] {
                if (WaitFor([] { return observed.pictures > 0; }) && WaitUntilIdle()) user();
                PostMessageW(AppState.mainWindow, WM_CLOSE, 0, 0);
            });
        EXPECT_EQ(exitCode, 0);
    }

    static void Show(int month, int year) {
        AppState.month = month;
        AppState.year = year;
    }

    // An appointment on 17 May 2004 from 10:00 to 11:00 with this subject.
    void AddAppointmentOnThe17th(const std::string& subject) const {
        std::ofstream(device_.calendar() / "a.ics", std::ios::binary)
            << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//input test//EN\r\nBEGIN:VEVENT\r\n"
               "UID:a\r\nDTSTAMP:20040101T000000Z\r\nDTSTART:20040517T100000\r\n"
               "DTEND:20040517T110000\r\nSUMMARY:"
            << subject << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    }
};

struct BandTap {
    int x, y;
    int month, year;
    bool repaints;
};

TEST_F(MainInput, MonthStripAndNavigationBandMoveTheMonthAndYear) {
    constexpr BandTap kTaps[] = {
        {10, 8, 1, 2003, true},     // January in the strip
        {239, 8, 12, 2003, true},   // December
        {20, 8, 8, 2003, true},     // a slot border changes nothing, yet repaints
        {10, 30, 8, 2002, true},    // previous year
        {220, 30, 8, 2004, true},   // next year
        {100, 30, 5, 2004, true},   // the title jumps to today
        {30, 30, 8, 2003, false},   // between the previous year and the title
        {207, 30, 8, 2003, false},  // between the title and the next year
        {2, 30, 8, 2003, false},
    };
    RunProgram([&] {
        for (const BandTap& c : kTaps) {
            Show(8, 2003);
            const int pictures = observed.pictures;
            Tap(c.x, c.y);
            WaitUntilIdle();
            EXPECT_EQ(AppState.month, c.month) << c.x << "," << c.y;
            EXPECT_EQ(AppState.year, c.year) << c.x << "," << c.y;
            EXPECT_EQ(observed.pictures > pictures, c.repaints) << c.x << "," << c.y;
            EXPECT_EQ(AppState.renderStatus, RenderDone);
        }
    });
}

struct NavigationTap {
    ViewMode view;
    int x, y;
};

// The pen-down asks for the picture; lifting the pen asks for no other.
TEST_F(MainInput, ANavigationTapComposesOnePicture) {
    constexpr NavigationTap kTaps[] = {
        {MonthView, 10, 8},    // January in the strip
        {MonthView, 10, 30},   // previous year
        {MonthView, 100, 30},  // today
        {YearView, 225, 5},    // next year
    };
    RunProgram([&] {
        for (const NavigationTap& c : kTaps) {
            if (AppState.viewMode != c.view) SwitchView();
            HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            observed.pictureGate = gate;
            const int pictures = observed.pictures;
            PenDown(c.x, c.y);
            WaitUntilIdle();  // the picture waits at the gate
            PenUp(c.x, c.y);
            WaitUntilIdle();
            EXPECT_EQ(AppState.renderStatus, RenderBusy) << c.x << "," << c.y;
            observed.pictureGate = nullptr;
            SetEvent(gate);
            WaitUntilIdle();
            EXPECT_EQ(observed.pictures, pictures + 1) << c.x << "," << c.y;
            EXPECT_EQ(AppState.renderStatus, RenderDone);
            CloseHandle(gate);
        }
    });
}

struct MonthKey {
    int month, year;
    UINT key;
    int expectedMonth, expectedYear;
};

TEST_F(MainInput, ArrowKeysStepOneMonthPerPressInTheMonthView) {
    constexpr MonthKey kKeys[] = {
        {5, 2004, VK_LEFT, 4, 2004}, {5, 2004, VK_UP, 4, 2004},     {5, 2004, VK_RIGHT, 6, 2004},
        {5, 2004, VK_DOWN, 6, 2004}, {12, 2004, VK_RIGHT, 1, 2005}, {1, 2004, VK_LEFT, 12, 2003},
    };
    RunProgram([&] {
        for (const MonthKey& c : kKeys) {
            Show(c.month, c.year);
            const int pictures = observed.pictures;
            // A held key repeats its KeyDown: only the first one steps.
            KeyDown(c.key);
            KeyDown(c.key);
            KeyDown(c.key);
            WaitUntilIdle();
            EXPECT_EQ(AppState.month, c.expectedMonth) << c.key;
            EXPECT_EQ(AppState.year, c.expectedYear) << c.key;
            EXPECT_GT(observed.pictures, pictures);
            EXPECT_FALSE(AppState.arrowKeyArmed);
            KeyUp(c.key);
            WaitUntilIdle();
            EXPECT_TRUE(AppState.arrowKeyArmed);
        }
        Show(5, 2004);
        KeyDown(VK_RETURN);  // other keys do nothing
        WaitUntilIdle();
        EXPECT_EQ(AppState.month, 5);
        EXPECT_TRUE(AppState.arrowKeyArmed);
    });
}

TEST_F(MainInput, HeldArrowKeysKeepSteppingTheYearView) {
    RunProgram([] {
        SwitchView();
        for (int i = 0; i < 3; ++i) KeyDown(VK_RIGHT);
        WaitUntilIdle();
        EXPECT_EQ(AppState.year, 2007);
        KeyDown(VK_UP);
        WaitUntilIdle();
        EXPECT_EQ(AppState.year, 2006);
        EXPECT_TRUE(AppState.arrowKeyArmed);
        // The layout follows the year: 1 January 2006 is a Sunday.
        EXPECT_EQ(YearLayout[0][0][0], 1);
        KeyUp(VK_UP);
        SwitchView();
        EXPECT_EQ(AppState.year, 2004);
    });
}

TEST_F(MainInput, ViewSwitchShowsTheYearAndRestoresTheMonthShownBefore) {
    RunProgram([] {
        const RECT menuBar = {0, 294, 240, 320};
        const std::vector<device::Pixel> monthMenuBar = Pixels(menuBar);
        Show(3, 2004);
        SwitchView();
        EXPECT_EQ(AppState.viewMode, YearView);
        EXPECT_EQ(AppState.savedMonth, 3);
        EXPECT_NE(Pixels(menuBar), monthMenuBar) << "the view button shows the month image";
        HWND dayNumber = AppState.dayNumberWindow;
        ASSERT_TRUE(IsWindow(dayNumber));
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(dayNumber, GWL_STYLE)) & ~WS_VISIBLE,
                  0x90800001u & ~WS_VISIBLE);
        EXPECT_FALSE(IsWindowVisible(dayNumber));

        // The next-year arrow, then the stylus over the small months.
        Tap(225, 5);
        WaitUntilIdle();
        EXPECT_EQ(AppState.year, 2005);
        EXPECT_EQ(YearLayout[0][0][6], 1);  // 1 January 2005 is a Saturday
        PenDown(70, 30);                    // 1 January
        WaitUntilIdle();
        EXPECT_TRUE(IsWindowVisible(dayNumber));
        WCHAR text[8] = {};
        GetWindowTextW(dayNumber, text, 8);
        EXPECT_EQ(std::u16string(text), u"1");
        RECT place{};
        GetWindowRect(dayNumber, &place);
        EXPECT_EQ(place.left, 67);
        EXPECT_EQ(place.top, 27 + 14);
        EXPECT_EQ(place.right - place.left, 20);
        PenMove(20, 25);  // January's title: no day
        WaitUntilIdle();
        EXPECT_FALSE(IsWindowVisible(dayNumber));
        PenMove(220, 220);  // December 2005 begins on a Thursday: the 2nd
        WaitUntilIdle();
        GetWindowTextW(dayNumber, text, 8);
        EXPECT_EQ(std::u16string(text), u"2");
        EXPECT_TRUE(IsWindowVisible(dayNumber));
        PenUp(220, 220);
        EXPECT_EQ(DailyViewDay(), 20051202);
        EXPECT_FALSE(IsWindowVisible(dayNumber));
        CloseDailyView();
        EXPECT_EQ(AppState.viewMode, YearView);
        Tap(20, 25);  // no day: nothing opens
        WaitUntilIdle();
        EXPECT_EQ(AppState.viewMode, YearView);

        SwitchView();
        EXPECT_EQ(AppState.viewMode, MonthView);
        EXPECT_EQ(AppState.month, 3);
        EXPECT_EQ(AppState.year, 2004);
        EXPECT_EQ(AppState.dayNumberWindow, nullptr);
        EXPECT_FALSE(IsWindow(dayNumber));
        EXPECT_EQ(Pixels(menuBar), monthMenuBar);
    });
}

// The day number follows the stylus from day to day, onto a folded cell
// and off the days, and leaves nothing of its previous place: outside the
// box the screen shows the year's picture. 2004: May folds its 30th and 31st.
TEST_F(MainInput, TheDayNumberMovesWithoutATrail) {
    RunProgram([] {
        SwitchView();
        const RECT screen = {0, 0, 240, 320};
        const std::vector<device::Pixel> year = Pixels(screen);
        HWND dayNumber = AppState.dayNumberWindow;
        PenDown(70, 30);  // 3 January
        WaitUntilIdle();
        constexpr POINT kMoves[] = {
            {96, 134},   // May's folded cell of the 24th and 31st
            {220, 220},  // 3 December
            {220, 231},  // 10 December: the box moves down over half of itself
            {20, 25},    // January's title: no day
        };
        for (const POINT& move : kMoves) {
            PenMove(move.x, move.y);
            WaitUntilIdle();
            RECT box{};
            if (IsWindowVisible(dayNumber)) GetWindowRect(dayNumber, &box);
            int changed = 0;
            for (int y = 0; y < 320; ++y)
                for (int x = 0; x < 240; ++x) {
                    const bool inBox =
                        box.left <= x && x < box.right && box.top <= y && y < box.bottom;
                    if (!inBox) changed += testdevice::PixelAt(x, y) != year[y * 240 + x];
                }
            EXPECT_EQ(changed, 0) << "after moving to " << move.x << "," << move.y << "; box at "
                                  << box.left << "," << box.top;
        }
        PenUp(20, 25);
        WaitUntilIdle();
    });
}

TEST_F(MainInput, TheDayNumberIsDarkRedOnWhite) {
    RunProgram([] {
        SwitchView();
        PenDown(70, 30);
        WaitUntilIdle();
        RECT place{};
        GetWindowRect(AppState.dayNumberWindow, &place);
        int red = 0;
        for (int y = place.top + 1; y < place.bottom - 1; ++y)
            for (int x = place.left + 1; x < place.right - 1; ++x)
                red += testdevice::PixelAt(x, y) == device::PixelFromColor(RGB(153, 0, 0));
        EXPECT_GT(red, 0);
        EXPECT_EQ(testdevice::PixelAt(place.left + 2, place.top + 2), 0xFFFFFFu);
        PenUp(70, 30);
        WaitUntilIdle();
    });
}

struct DayTap {
    DWORD showdays;
    int x, y;
    LONG day;  // year * 10000 + month * 100 + day of the daily view; 0: none opens
};

TEST_F(MainInput, TappingADayPlaysTheZoomAndOpensTheDailyView) {
    constexpr DayTap kTaps[] = {
        {0, 50, 170, 20040517},  // the 17th
        {1, 20, 70, 20040425},   // a greyed day: 25 April
        {1, 80, 240, 20040601},  // a greyed day: 1 June
        {0, 20, 70, 0},          // an empty cell opens nothing
        {0, 50, 20, 0},          // between the strip and the band
    };
    for (const DayTap& c : kTaps) {
        SetOption(u"showdays", c.showdays);
        RunProgram([&] {
            Tap(c.x, c.y);
            if (c.day == 0) {
                WaitUntilIdle();
                EXPECT_EQ(AppState.viewMode, MonthView) << c.x << "," << c.y;
            } else {
                EXPECT_EQ(DailyViewDay(), c.day) << c.x << "," << c.y;
                CloseDailyView();
            }
            EXPECT_EQ(AppState.zoomStep.load(), 0);
        });
    }
}

struct ZoomCase {
    LONG left, top;
    RECT frames[6];
};

TEST(ZoomFrame, GrowsFromTheCellToTheViewInSixFrames) {
    constexpr ZoomCase kCases[] = {
        {1,
         57,
         {{1, 57, 36, 92},
          {1, 48, 76, 126},
          {2, 38, 116, 160},
          {2, 29, 156, 195},
          {3, 19, 196, 229},
          {4, 9, 237, 264}}},
        // Divisions truncate toward zero: 99 x 20 / 100 steps 19 pixels either way.
        {103,
         125,
         {{103, 125, 138, 160},
          {84, 102, 157, 180},
          {64, 79, 177, 201},
          {44, 56, 197, 222},
          {24, 33, 217, 243},
          {4, 9, 237, 264}}},
    };
    for (const ZoomCase& c : kCases)
        for (int frame = 0; frame < 6; ++frame) {
            const RECT got = ZoomFrame(c.left, c.top, 35, 35, frame * kZoomStepPercent);
            const RECT& want = c.frames[frame];
            EXPECT_TRUE(got.left == want.left && got.top == want.top && got.right == want.right &&
                        got.bottom == want.bottom)
                << c.left << "," << c.top << " frame " << frame << ": " << got.left << ","
                << got.top << "," << got.right << "," << got.bottom;
        }
}

// Each frame is drawn over a fresh copy of the picture: the previous frame's
// outline is gone. The last one, the daily view's rectangle, stays on the
// screen until the next tick ends the zoom and opens the view.
TEST_F(MainInput, ZoomFramesLeaveNoTrails) {
    RunProgram([] {
        AppState.hitCellLeft = MonthCellLeft(3);
        AppState.hitCellTop = MonthCellTop(2);
        RECT previous{};
        for (int frame = 0; frame < 6; ++frame) {
            SendMessageW(AppState.mainWindow, WM_TIMER, kZoomTimer, 0);
            const RECT drawn = ZoomFrame(103, 125, 35, 35, frame * kZoomStepPercent);
            const int middleY = kClientTop + (drawn.top + drawn.bottom) / 2;
            EXPECT_EQ(testdevice::PixelAt(drawn.left, middleY), kZoomRed) << frame;
            EXPECT_EQ(testdevice::PixelAt(drawn.right - 1, middleY), kZoomRed) << frame;
            EXPECT_EQ(testdevice::PixelAt(drawn.left + 1, middleY), 0xFFFFFFu) << frame;
            if (frame > 0) {
                EXPECT_NE(testdevice::PixelAt(previous.left, kClientTop + previous.top + 1),
                          kZoomRed)
                    << frame;
            }
            previous = drawn;
        }
        WaitUntilIdle();
        EXPECT_EQ(testdevice::PixelAt(4, kClientTop + 100), kZoomRed);
        EXPECT_EQ(testdevice::PixelAt(236, kClientTop + 100), kZoomRed);
        EXPECT_EQ(testdevice::PixelAt(120, kClientTop + 263), kZoomRed);
        PostMessageW(AppState.mainWindow, WM_TIMER, kZoomTimer, 0);  // the end
        EXPECT_NE(DailyViewDay(), 0);
        EXPECT_EQ(AppState.zoomStep.load(), 0);
        CloseDailyView();
        EXPECT_NE(testdevice::PixelAt(4, kClientTop + 100), kZoomRed) << "the view is back";
    });
}

TEST_F(MainInput, ALongPressOnADayIsDetectedAndOnlyThere) {
    AddAppointmentOnThe17th("Dentist");
    RunProgram([] {
        PenDown(50, 170);  // the 17th, held
        ASSERT_TRUE(WaitFor([] { return PreviewList() != nullptr; }));
        WaitUntilIdle();
        EXPECT_EQ(PreviewSubject(PreviewList(), 0), u"Dentist");
        PenUp(50, 170);
        WaitUntilIdle();
        EXPECT_EQ(PreviewList(), nullptr);

        Tap(50, 136);  // the 10th, let go at once: its daily view, no preview
        EXPECT_EQ(DailyViewDay(), 20040510);
        CloseDailyView();
        PenDown(20, 70);  // an empty cell, held
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        EXPECT_EQ(PreviewList(), nullptr);
        EXPECT_EQ(AppState.viewMode, MonthView);
        PenUp(20, 70);
        WaitUntilIdle();
    });
}

struct RollOver {
    ViewMode view;
    bool repaints;
};

TEST_F(MainInput, TheMonthViewsTodayMovesAtMidnight) {
    for (const RollOver& c : {RollOver{MonthView, true}, RollOver{YearView, false}}) {
        RunProgram([&] {
            if (c.view == YearView) SwitchView();
            const SYSTEMTIME evening = LocalTime(2004, 5, 17, 23, 59, 59);
            device::SetTestLocalTime(&evening);
            int pictures = observed.pictures;
            SendMessageW(AppState.mainWindow, WM_TIMER, kRollOverTimer, 0);
            WaitUntilIdle();
            EXPECT_EQ(AppState.today.wDay, 17);
            EXPECT_EQ(observed.pictures, pictures);
            const SYSTEMTIME midnight = LocalTime(2004, 5, 18, 0, 0, 0);
            device::SetTestLocalTime(&midnight);
            SendMessageW(AppState.mainWindow, WM_TIMER, kRollOverTimer, 0);
            WaitUntilIdle();
            EXPECT_EQ(AppState.today.wDay, 18) << c.view;
            EXPECT_EQ(observed.pictures > pictures, c.repaints) << c.view;
            pictures = observed.pictures;
            SendMessageW(AppState.mainWindow, WM_TIMER, kRollOverTimer, 0);
            WaitUntilIdle();
            EXPECT_EQ(observed.pictures, pictures) << "once per day";
        });
    }
}

struct AbandonedTap {
    int downX, downY, upX, upY;
};

// A pen-down during a composition abandons the picture; a tap that then
// opens nothing asks for a new one.
TEST_F(MainInput, ATapThatOpensNothingReplacesAnAbandonedPicture) {
    constexpr AbandonedTap kTaps[] = {
        {50, 170, 50, 20},  // lifted off the day
        {20, 70, 20, 70},   // an empty cell
    };
    RunProgram([&] {
        for (const AbandonedTap& c : kTaps) {
            observed.holdPicture = true;
            RequestRepaint();
            ASSERT_TRUE(WaitFor([] { return AppState.renderStatus == RenderBusy; }));
            const int pictures = observed.pictures;
            PenDown(c.downX, c.downY);
            ASSERT_TRUE(WaitFor([] { return AppState.renderStatus == RenderRequested; }));
            observed.holdPicture = false;
            PenUp(c.upX, c.upY);
            WaitUntilIdle();
            EXPECT_EQ(AppState.renderStatus, RenderDone) << c.downX << "," << c.downY;
            EXPECT_GT(observed.pictures, pictures);
            EXPECT_EQ(AppState.viewMode, MonthView);
        }
    });
}

}  // namespace
