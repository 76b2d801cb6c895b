/*
 * Composes the picture of the current view on a worker thread, in a bitmap that the main window
 * copies to the screen. A signal on renderEvent wakes RenderThread, which draws under
 * backBufferLock and invalidates the main window only if the picture was completed.
 * AppState.renderStatus links the two threads: setting it to RenderRequested during a picture
 * tells the painter to give up. The back buffer must exist before anything is drawn, and
 * StopRenderThread must have returned before DeleteBackBuffer is called.
 */
#include "app/render_thread.h"

#include <string>

#include "core/app_state.h"
#include "core/drawing.h"
#include "core/settings.h"
#include "month/month_paint.h"
#include "month/year_view.h"
#include "platform/base/kernel_object.h"
#include "platform/base/text.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/window/window.h"

// ComposePicture draws through this table, so another painter can be put in without changing the
// thread. Each painter answers 1 for a complete picture.
ViewPainters renderPainters = {PaintMonthGrid, PaintYear};

namespace {

constexpr int kMonthLabelWidth = 20;
constexpr int kAbbreviationLength = 3;
constexpr int kLocaleNameLength = 80;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kShownMonthUnderline = RGB(255, 255, 0);
constexpr COLORREF kGridBand = RGB(90, 90, 90);
constexpr COLORREF kYearColor = RGB(0, 0, 200);

void DrawThickLine(HDC dc, int x1, int y1, int x2, int y2, int width, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ previous = SelectObject(dc, pen);
    const POINT line[2] = {{x1, y1}, {x2, y2}};
    Polyline(dc, line, 2);
    // A pen cannot be deleted properly while it is selected, so the previous one goes back first.
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// The month-name strip with the shown month underlined, and the dark band
// below the day grid.
void DrawMonthFrame(HDC dc) {
    DrawBitmap(dc, Settings.monthStripBitmap, 0, 0);
    HBRUSH band = CreateSolidBrush(kGridBand);
    const RECT bandRect = {0, 262, 240, 268};
    FillRect(dc, &bandRect, band);
    DeleteObject(band);

    HFONT font = MakeFont(11, 0);
    HGDIOBJ previousFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kWhite);
    for (int i = 0; i < 12; ++i) {
        WCHAR name[kLocaleNameLength] = {};
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVMONTHNAME1 + i, name, kLocaleNameLength);
        // Some locales have longer abbreviations than a 20-pixel label can take. A shorter name
        // already ends earlier, because the buffer starts zeroed.
        name[kAbbreviationLength] = 0;
        const int left = kMonthLabelWidth * i;
        RECT label = {left, 3, left + kMonthLabelWidth, 18};
        DrawTextW(dc, name, -1, &label, DT_CENTER);
        // Months count from 1 and slots from 0: March, month 3, is slot 2 and is underlined from x
        // 40 to 60.
        if (i + 1 == AppState.month)
            DrawThickLine(dc, left, 16, left + kMonthLabelWidth, 16, 2, kShownMonthUnderline);
    }
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

// The year, centred above the small months, and the arrows that step it.
void DrawYearHeader(HDC dc) {
    HFONT font = MakeFont(14, 1);
    HGDIOBJ previousFont = SelectObject(dc, font);
    RECT header{};
    GetClientRect(AppState.mainWindow, &header);
    header.bottom = 15;
    const std::u16string year = device::FromUtf8(std::to_string(AppState.year.load()));
    SetTextColor(dc, kYearColor);
    DrawTextW(dc, year.c_str(), -1, &header, DT_CENTER);
    // The arrows must stay within the tap ranges of app/main_input.cpp, x 200 to 215 and 220 to
    // 235 above y 15; move both together.
    DrawBitmap(dc, Settings.leftArrow, 205, 2);
    DrawBitmap(dc, Settings.rightArrow, 225, 2);
    SelectObject(dc, previousFont);
    DeleteObject(font);
}

// Composes one picture of the current view; answers 1 when it is complete.
int ComposePicture() {
    HDC dc = AppState.backBufferDC;
    // The bitmap still holds the last picture, so each one starts from white.
    PatBlt(dc, 0, 0, AppState.backBufferWidth, AppState.backBufferHeight, WHITENESS);
    switch (AppState.viewMode.load()) {
        case MonthView:
            DrawMonthFrame(dc);
            return renderPainters.monthGrid(dc, AppState.month, AppState.year);
        case YearView: {
            DrawYearHeader(dc);
            const int complete = renderPainters.year(dc, AppState.year);
            // Drawn after the year painter has run, so that the marker lies on top and
            // yearColoured is read once the painter is done.
            if (yearColoured == 1) DrawBitmap(dc, Settings.yearMarker, 10, 5);
            return complete;
        }
        default:  // the daily view covers the window: a white picture
            return 1;
    }
}

// Empties the render thread's own queue. The thread ends through renderStopping, not through a
// message.
void DispatchWaitingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

void CreateBackBuffer(int width, int height) {
    HDC screen = GetDC(nullptr);
    AppState.backBufferDC = CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // would yield another one.
    AppState.backBufferBitmap = CreateCompatibleBitmap(screen, width, height);
    AppState.backBufferOldBitmap =
        static_cast<HBITMAP>(SelectObject(AppState.backBufferDC, AppState.backBufferBitmap));
    ReleaseDC(nullptr, screen);
    AppState.backBufferWidth = width;
    AppState.backBufferHeight = height;
    // A paint that comes before the first picture then shows white.
    PatBlt(AppState.backBufferDC, 0, 0, width, height, WHITENESS);
}

void DeleteBackBuffer() {
    // The original bitmap goes back first, so that ours is no longer selected when it is deleted.
    SelectObject(AppState.backBufferDC, AppState.backBufferOldBitmap);
    DeleteDC(AppState.backBufferDC);
    DeleteObject(AppState.backBufferBitmap);
    AppState.backBufferDC = nullptr;
    AppState.backBufferBitmap = nullptr;
    AppState.backBufferOldBitmap = nullptr;
}

// Copies the whole picture at once, without waiting for WM_PAINT; the zoom uses it to wipe its
// previous frame.
void BlitBackBuffer(HWND window) {
    HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, AppState.backBufferWidth, AppState.backBufferHeight, AppState.backBufferDC, 0,
           0, SRCCOPY);
    ReleaseDC(window, dc);
}

void StartRenderThread() {
    InitializeCriticalSection(&AppState.backBufferLock);
    // The event resets itself when it wakes the thread, so several signals during one picture lead
    // to a single further one. Lock and event must exist before the thread starts, as it waits at
    // once.
    AppState.renderEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    AppState.renderStopping = 0;
    AppState.renderThread = CreateThread(nullptr, 0, RenderThread, nullptr, 0, nullptr);
}

void StopRenderThread() {
    if (AppState.renderThread == nullptr) return;
    // Set before the event, so that the woken thread sees it. If a picture is under way the event
    // stays signalled, and the thread leaves at its next wait.
    AppState.renderStopping = 1;
    AppState.renderStatus = RenderRequested;  // the painter gives up its picture at its next check
    SetEvent(AppState.renderEvent);
    // The thread may be sending to this thread's windows: keep answering while waiting.
    while (MsgWaitForMultipleObjectsEx(1, &AppState.renderThread, INFINITE, QS_SENDMESSAGE, 0) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        // Peeking delivers the waiting sent messages; PM_NOREMOVE leaves posted ones in the queue.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    CloseHandle(AppState.renderThread);
    CloseHandle(AppState.renderEvent);
    DeleteCriticalSection(&AppState.backBufferLock);
    AppState.renderThread = nullptr;
    AppState.renderEvent = nullptr;
}

DWORD WINAPI RenderThread(LPVOID) {
    for (;;) {
        const DWORD woken =
            MsgWaitForMultipleObjectsEx(1, &AppState.renderEvent, INFINITE, QS_ALLINPUT, 0);
        // Checked before messages and drawing, so that a stop request starts no further picture.
        if (AppState.renderStopping == 1 || woken == WAIT_FAILED) return 0;
        if (woken == WAIT_OBJECT_0 + 1) {
            DispatchWaitingMessages();
            continue;
        }
        EnterCriticalSection(&AppState.backBufferLock);
        // AbandonPicture in app/main_input.cpp can cancel only from this state, by exchanging it
        // for RenderRequested.
        AppState.renderStatus = RenderBusy;
        StartPictureProgress();
        const int complete = ComposePicture();
        LeaveCriticalSection(&AppState.backBufferLock);
        // A picture that was given up is neither shown nor marked done, so RepaintIfAbandoned can
        // tell that a new one is needed.
        if (complete == 1) {
            InvalidateRect(AppState.mainWindow, nullptr, FALSE);
            AppState.renderStatus = RenderDone;
            // Shown: the time until the next step prepares its years.
            if (AppState.viewMode == YearView) PrepareNeighbourYears(AppState.year);
        }
    }
}
