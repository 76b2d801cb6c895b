#include "app/main_input.h"

#include <string>

#include "app/main_window.h"
#include "app/render_thread.h"
#include "core/app_state.h"
#include "core/dates.h"
#include "core/wait_cursor.h"
#include "day/daily_view.h"
#include "day/day_preview.h"
#include "edit/form_handoff.h"
#include "month/month_geometry.h"
#include "platform/base/text.h"
#include "platform/controls/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/window/window.h"
#include "resources/resource_ids.h"

namespace {

constexpr int kMonthsPerYear = 12;

// The year header's arrows: taps above y 15.
constexpr int kYearHeaderBottom = 15;
constexpr int kPreviousYearArrowLeft = 200;
constexpr int kPreviousYearArrowRight = 215;
constexpr int kNextYearArrowLeft = 220;
constexpr int kNextYearArrowRight = 235;

// The year view's day number: a bordered popup above the cell under the
// stylus, owned by the main window.
constexpr DWORD kDayNumberStyle = WS_POPUP | WS_VISIBLE | WS_BORDER | SS_CENTER;
constexpr int kDayNumberSize = 20;
constexpr int kDayNumberDrop = 14;

// The zoom grows from the tapped cell to this rectangle.
constexpr RECT kZoomTarget = {4, 9, 237, 264};
constexpr int kZoomLastPercent = 100;
constexpr COLORREF kZoomFrameColor = RGB(255, 0, 0);

// GetAsyncKeyState: the low word is above 1 while the key is down.
constexpr WORD kKeyDownThreshold = 1;

int PenX(LPARAM position) { return static_cast<short>(LOWORD(position)); }
int PenY(LPARAM position) { return static_cast<short>(HIWORD(position)); }

// A pen-down while the render thread composes makes it give the picture up.
void AbandonPicture(HWND window) {
    LONG composing = RenderBusy;
    MainWindowStateOf(window).pictureLeftAbandoned =
        AppState.renderStatus.compare_exchange_strong(composing, RenderRequested);
}

// A pen-down that changes the view asks for its picture itself.
void RepaintForPen(HWND window) {
    MainWindowStateOf(window).pictureLeftAbandoned = false;
    RepaintWithWaitCursor();
}

// A tap that opened nothing replaces the picture its pen-down abandoned.
void RepaintIfAbandoned(HWND window) {
    bool& abandoned = MainWindowStateOf(window).pictureLeftAbandoned;
    if (abandoned && AppState.renderStatus != RenderDone) RequestRepaint();
    abandoned = false;
}

void SelectStripMonth(int x) {
    for (int slot = 0; slot < kMonthsPerYear; ++slot)
        if (kMonthStripSlotWidth * slot < x && x < kMonthStripSlotWidth * (slot + 1))
            AppState.month = slot + 1;
}

// Answers whether x was on a year number or the title of the navigation band.
bool StepFromNavigationBand(int x) {
    if (kPreviousYearLeft < x && x < kPreviousYearRight) {
        --AppState.year;
    } else if (kNextYearLeft < x && x < kNextYearRight) {
        ++AppState.year;
    } else if (kPreviousYearRight < x && x < kNextYearLeft) {
        const SYSTEMTIME now = LocalNow();
        AppState.year = now.wYear;
        AppState.month = now.wMonth;
    } else {
        return false;
    }
    return true;
}

void StepMonth(int step) {
    LONG month = AppState.month + step;
    if (month < 1) {
        month = kMonthsPerYear;
        --AppState.year;
    } else if (month > kMonthsPerYear) {
        month = 1;
        ++AppState.year;
    }
    AppState.month = month;
}

void StepYearView(HWND window, int step) {
    MainWindowStateOf(window).pictureLeftAbandoned = false;
    AppState.year += step;
    ShowWaitCursor(true);
    BuildYearLayout(AppState.year);
    RequestRepaint();
    ShowWaitCursor(false);
}

void MonthPenDown(HWND window, int x, int y) {
    if (0 < y && y < kMonthStripBottom) {
        SelectStripMonth(x);
        RepaintForPen(window);
        return;
    }
    if (kNavigationBandTop < y && y < kNavigationBandBottom && StepFromNavigationBand(x)) {
        RepaintForPen(window);
        return;
    }
    if (MonthHitTest(x, y) == 0) return;
    AppState.tapX = x;
    AppState.tapY = y;
    if (AppState.selectedDay != 0) SetTimer(window, kLongPressTimer, kLongPressPeriodMs, nullptr);
}

void MonthPenUp(HWND window, int x, int y) {
    KillTimer(window, kLongPressTimer);
    if (MonthHitTest(x, y) == 1 && AppState.selectedDay != 0) {
        SetTimer(window, kZoomTimer, kZoomPeriodMs, nullptr);
        return;
    }
    RepaintIfAbandoned(window);
}

// Shows the day under the stylus above its cell, or hides the window off
// the days.
void ShowDayNumberAt(int x, int y) {
    LONG cellLeft = 0;
    LONG cellTop = 0;
    const int day = YearHitTest(x, y, cellLeft, cellTop);
    HWND dayNumber = AppState.dayNumberWindow;
    if (day == 0) {
        ShowWindow(dayNumber, SW_HIDE);
        return;
    }
    SetWindowTextW(dayNumber, device::FromUtf8(std::to_string(day)).c_str());
    // Repainted as it moves: the view repaints the place it leaves.
    MoveWindow(dayNumber, cellLeft, cellTop + kDayNumberDrop, kDayNumberSize, kDayNumberSize, TRUE);
    ShowWindow(dayNumber, SW_SHOW);
}

// The day number pops up over the cell under the stylus: the main window
// keeps the stylus until it is lifted, so that the pen-up still opens the day.
void YearPenDown(HWND window, int x, int y) {
    SetCapture(window);
    if (y < kYearHeaderBottom && kPreviousYearArrowLeft < x && x < kPreviousYearArrowRight)
        StepYearView(window, -1);
    else if (y < kYearHeaderBottom && kNextYearArrowLeft < x && x < kNextYearArrowRight)
        StepYearView(window, 1);
    else
        ShowDayNumberAt(x, y);
}

void YearPenUp(HWND window, int x, int y) {
    ReleaseCapture();
    ShowWindow(AppState.dayNumberWindow, SW_HIDE);
    LONG cellLeft = 0;
    LONG cellTop = 0;
    const int day = YearHitTest(x, y, cellLeft, cellTop);
    if (day != 0)
        OpenDailyView(window, day);
    else
        RepaintIfAbandoned(window);
}

// -1 for Left and Up, 1 for Right and Down, 0 for any other key.
int ArrowStep(WPARAM key) {
    if (key == VK_LEFT || key == VK_UP) return -1;
    if (key == VK_RIGHT || key == VK_DOWN) return 1;
    return 0;
}

void EnterYearView(HWND window) {
    AppState.viewMode = YearView;
    BuildYearLayout(AppState.year);
    AppState.dayNumberWindow = CreateWindowExW(
        0, u"STATIC", u"00", kDayNumberStyle, 0, 0, kDayNumberSize, kDayNumberSize, window,
        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_DAY_NUMBER)), AppState.instance, nullptr);
    ShowWindow(AppState.dayNumberWindow, SW_HIDE);
    AppState.savedMonth = AppState.month;
    AppState.savedYear = AppState.year;
    SetViewButtonImage(0);
}

// What was browsed in the year view does not carry over.
void LeaveYearView() {
    if (AppState.dayNumberWindow != nullptr) DestroyWindow(AppState.dayNumberWindow);
    AppState.dayNumberWindow = nullptr;
    AppState.viewMode = MonthView;
    AppState.month = AppState.savedMonth;
    AppState.year = AppState.savedYear;
    SetViewButtonImage(1);
}

void DrawZoomFrame(HDC dc, const RECT& frame) {
    HPEN pen = CreatePen(PS_SOLID, 1, kZoomFrameColor);
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, brush);
    Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    SelectObject(dc, previousBrush);
    SelectObject(dc, previousPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void EndZoom(HWND window) {
    KillTimer(window, kZoomTimer);
    AppState.zoomStep = 0;
    InvalidateRect(window, nullptr, TRUE);
    OpenDailyView(window, AppState.selectedDay);
    if (AppState.renderStatus == RenderDone) return;
    RequestRepaint();
    InvalidateRect(window, nullptr, FALSE);
}

// One frame over a fresh copy of the back buffer, so that no trails remain.
LRESULT PlayZoomFrame(HWND window) {
    if (AppState.zoomStep > kZoomLastPercent) {
        EndZoom(window);
        return 0;
    }
    if (AppState.zoomStep == 0) {
        AppState.zoomStartLeft = AppState.hitCellLeft;
        AppState.zoomStartTop = AppState.hitCellTop;
        AppState.zoomStartWidth = kMonthCellSize;
        AppState.zoomStartHeight = kMonthCellSize;
    }
    BlitBackBuffer(window);
    HDC dc = GetDC(window);
    DrawZoomFrame(dc,
                  ZoomFrame(AppState.zoomStartLeft, AppState.zoomStartTop, AppState.zoomStartWidth,
                            AppState.zoomStartHeight, AppState.zoomStep));
    ReleaseDC(window, dc);
    AppState.zoomStep += kZoomStepPercent;
    return 0;
}

// Opens the day preview when the stylus is still held on a day.
LRESULT CheckLongPress(HWND window) {
    KillTimer(window, kLongPressTimer);
    if (static_cast<WORD>(GetAsyncKeyState(VK_LBUTTON)) <= kKeyDownThreshold) return 1;
    if (MonthHitTest(AppState.tapX, AppState.tapY) == 1)
        OpenDayPreview(window, AppState.selectedDay);
    return 1;
}

LRESULT NudgeForm(HWND window) {
    KillTimer(window, kNudgeFormTimer);
    NudgeAppointmentForm();
    return 1;
}

// Moves today's highlight of the month view when the date has changed.
LRESULT CheckDayRollOver(HWND window) {
    const SYSTEMTIME now = LocalNow();
    DATE nowDate = 0;
    DATE todayDate = 0;
    SystemTimeToVariantTime(&now, &nowDate);
    SystemTimeToVariantTime(&AppState.today, &todayDate);
    if (static_cast<LONG>(nowDate) == static_cast<LONG>(todayDate)) return 1;
    AppState.today = now;
    if (AppState.viewMode != MonthView) return 1;
    RequestRepaint();
    InvalidateRect(window, nullptr, FALSE);
    return 1;
}

struct TimerHandler {
    UINT_PTR timer;
    LRESULT (*handler)(HWND window);
};

constexpr TimerHandler kMainWindowTimers[] = {
    {kZoomTimer, PlayZoomFrame},      {kLongPressTimer, CheckLongPress},
    {kNudgeFormTimer, NudgeForm},     {kRollOverTimer, CheckDayRollOver},
    {kCloseTimer, CloseFrontScreens},
};

}  // namespace

LRESULT OnShowDay(HWND window, UINT, WPARAM wParam, LPARAM) {
    SYSTEMTIME day{};
    const DATE date = static_cast<LONG>(wParam);
    if (AppState.viewMode == DayList || !VariantTimeToSystemTime(date, &day)) return 0;
    AppState.month = day.wMonth;
    if (AppState.viewMode == YearView) {
        StepYearView(window, day.wYear - AppState.year);
        return 0;
    }
    AppState.year = day.wYear;
    RepaintWithWaitCursor();
    return 0;
}

RECT ZoomFrame(LONG left, LONG top, LONG width, LONG height, int percent) {
    return {left + (kZoomTarget.left - left) * percent / 100,
            top + (kZoomTarget.top - top) * percent / 100,
            left + width + (kZoomTarget.right - width - left) * percent / 100,
            top + height + (kZoomTarget.bottom - height - top) * percent / 100};
}

LRESULT OnTimer(HWND window, UINT, WPARAM wParam, LPARAM) {
    for (const TimerHandler& entry : kMainWindowTimers)
        if (entry.timer == wParam) return entry.handler(window);
    return 0;
}

LRESULT OnPenDown(HWND window, UINT, WPARAM, LPARAM lParam) {
    AbandonPicture(window);
    if (AppState.viewMode == MonthView)
        MonthPenDown(window, PenX(lParam), PenY(lParam));
    else if (AppState.viewMode == YearView)
        YearPenDown(window, PenX(lParam), PenY(lParam));
    return 0;
}

LRESULT OnPenUp(HWND window, UINT, WPARAM, LPARAM lParam) {
    if (AppState.viewMode == MonthView)
        MonthPenUp(window, PenX(lParam), PenY(lParam));
    else if (AppState.viewMode == YearView)
        YearPenUp(window, PenX(lParam), PenY(lParam));
    return 0;
}

LRESULT OnPenMove(HWND, UINT, WPARAM, LPARAM lParam) {
    if (AppState.viewMode == YearView) ShowDayNumberAt(PenX(lParam), PenY(lParam));
    return 0;
}

// The month view steps once per press; the year view keeps stepping while
// the key repeats.
LRESULT OnKeyDown(HWND window, UINT, WPARAM wParam, LPARAM) {
    if (wParam == 'F' && (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0) {
        SendMessageW(window, WM_COMMAND, IDM_FIND, 0);
        return 0;
    }
    const int step = ArrowStep(wParam);
    if (step == 0 || !AppState.arrowKeyArmed) return 0;
    if (AppState.viewMode == YearView) {
        StepYearView(window, step);
    } else if (AppState.viewMode == MonthView) {
        StepMonth(step);
        RepaintWithWaitCursor();
        AppState.arrowKeyArmed = false;
    }
    return 0;
}

LRESULT OnKeyUp(HWND, UINT, WPARAM, LPARAM) {
    if (AppState.viewMode == MonthView) AppState.arrowKeyArmed = true;
    return 0;
}

LRESULT OnViewSwitch(HWND window, WORD, LPARAM, WORD) {
    if (AppState.viewMode == MonthView)
        EnterYearView(window);
    else
        LeaveYearView();
    RepaintWithWaitCursor();
    InvalidateRect(window, nullptr, FALSE);
    return 0;
}
