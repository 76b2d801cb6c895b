// The program-wide state record: the handles, the shown view and date, the
// selected day, the last hit cell, today, the locale's month names, the
// clipboard, the Find screen's words, and the render thread's objects and
// status.
//
// AppState is written on the user-interface thread and read by the render
// thread without a lock; every change is followed by a repaint request. The
// fields that the user-interface thread changes while a picture may be
// composing (renderStatus, viewMode, year, month) are atomic words.
#pragma once

#include <atomic>
#include <string>

#include "core/dates.h"
#include "platform/base/types.h"
#include "platform/window/window.h"

struct CategoryProps;

enum ViewMode : LONG { MonthView = 0, DayList = 1, YearView = 2 };

enum RenderStatus : LONG { RenderRequested = 100, RenderBusy = 101, RenderDone = 102 };

// A tapped day: 0 none, 1..31 a day of the shown month, 100 + d day d of the
// next month (d < 16) or of the previous month (d >= 16).
using DayCode = LONG;
constexpr DayCode kAdjacentMonthDay = 100;

struct AppStateRecord {
    HINSTANCE instance;
    HWND mainWindow;
    HWND menuBar;  // null while it does not exist
    std::atomic<LONG> viewMode;
    LONG viewModeBeforeDayList;
    std::atomic<LONG> year;
    std::atomic<LONG> month;
    DayCode selectedDay;
    LONG selectedMonth;
    LONG selectedYear;
    LONG tapX;
    LONG tapY;
    LONG hitRow;
    LONG hitColumn;
    LONG hitCellLeft;
    LONG hitCellTop;
    LONG savedMonth;
    LONG savedYear;
    HWND dayNumberWindow;
    LONG arrowKeyArmed;
    std::atomic<LONG> renderStatus{RenderDone};
    SYSTEMTIME today;
    WCHAR monthNames[12][kMonthNameLength];
    LONG zoomStep;
    LONG zoomStartLeft;
    LONG zoomStartTop;
    LONG zoomStartWidth;
    LONG zoomStartHeight;
    CEOID appointmentToEdit;
    LONG clipboardCopied;
    LONG clipboardCut;
    LONG clipboardMonth;
    LONG clipboardDay;
    LONG clipboardYear;
    HCURSOR savedCursor;
    CategoryProps* categoryProps;  // the stored categories' colours, null when none
    int categoryCount;
    HWND findScreen;           // the open Find screen, null while none is open
    std::u16string findWords;  // last typed there, shown again at its next opening

    // The render thread and its back buffer.
    HANDLE renderThread;  // kept so that the window's destruction can wait for it
    HANDLE renderEvent;   // auto-reset; set by every repaint request
    std::atomic<LONG> renderStopping;
    CRITICAL_SECTION backBufferLock;  // held by the render thread for a whole picture
    HDC backBufferDC;
    HBITMAP backBufferBitmap;
    HBITMAP backBufferOldBitmap;
    LONG backBufferWidth;
    LONG backBufferHeight;
};

extern AppStateRecord AppState;
