/*
 * Draws the twelve small months of a year in up to two passes, either of which gives way between
 * cells to a newer request. PaintYear runs the plain pass and shows it; when the setting asks for
 * colour, a second pass reads the store's busy days into BusyDays and redraws those cells in red
 * over the plain ones. Both passes take the meaning of a cell from YearLayout, so that table must
 * already hold the year being painted. An abandoned pass answers 0 and leaves yearColoured at 0.
 * PrepareNeighbourYears draws nothing and only makes the store work ahead.
 */
#include "month/year_view.h"

#include <cstdlib>
#include <string>

#include "core/app_state.h"
#include "core/dates.h"
#include "core/drawing.h"
#include "core/render_request.h"
#include "core/settings.h"
#include "core/store_connection.h"
#include "month/month_geometry.h"
#include "platform/gdi/gdi.h"
#include "platform/locale/locale.h"
#include "platform/pim/pim.h"
#include "platform/window/window.h"

int yearColoured = 0;
BYTE BusyDays[12][31];

namespace {

constexpr int kMonths = 12;
constexpr int kMaxMonthLength = 31;
constexpr UINT kCentredLine = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr UINT kRightTop = DT_RIGHT | DT_TOP;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBusyRed = RGB(255, 0, 0);
constexpr COLORREF kTitleFill = RGB(0, 0, 170);

bool NewerPictureRequested() { return AppState.renderStatus == RenderRequested; }

// The fonts, brushes and pen of one pass, selected while the pass draws.
struct PassTools {
    HDC dc;
    HFONT font;
    HGDIOBJ previousFont;
    HBRUSH month1;
    HBRUSH month2;
    HBRUSH today;
    HPEN pen;
    HGDIOBJ previousPen;
};

// Each call needs one ReleaseTools on every way out, early ones included. The pen colour tells the
// passes apart: black slashes first, red ones over them later. The brushes are not selected, as
// FillRect takes them directly.
PassTools TakeTools(HDC dc, COLORREF penColour) {
    PassTools tools{dc,
                    MakeFont(12, 0),
                    nullptr,
                    CreateSolidBrush(Settings.month1color),
                    CreateSolidBrush(Settings.month2color),
                    CreateSolidBrush(Settings.todaycolor),
                    CreatePen(PS_SOLID, 1, penColour),
                    nullptr};
    tools.previousFont = SelectObject(dc, tools.font);
    tools.previousPen = SelectObject(dc, tools.pen);
    return tools;
}

void ReleaseTools(PassTools& tools) {
    // The font and pen must leave the device context before they are deleted: a GDI object may not
    // be deleted while it is selected.
    SelectObject(tools.dc, tools.previousFont);
    SelectObject(tools.dc, tools.previousPen);
    DeleteObject(tools.font);
    DeleteObject(tools.pen);
    DeleteObject(tools.month1);
    DeleteObject(tools.month2);
    DeleteObject(tools.today);
}

// The middle column of months has the second colour.
HBRUSH BoxBrush(const PassTools& tools, int month) {
    // Remainder 1 is the second column: February gives 2 - 1 = 1 and takes month2, January gives 0
    // and takes month1.
    return (month - 1) % kYearMonthsAcross == 1 ? tools.month2 : tools.month1;
}

RECT CellRect(int month, int row, int column) {
    const int left = YearCellLeft(month, column);
    const int top = YearCellTop(month, row);
    return {left, top, left + kYearCellWidth, top + kYearCellHeight};
}

void DrawSlash(HDC dc, const RECT& cell) {
    const POINT slash[2] = {{cell.left + 3, cell.bottom - 2}, {cell.right - 2, cell.top + 2}};
    Polyline(dc, slash, 2);
}

// Today's fill is the cell moved by one pixel right and down.
void FillTodayCell(const PassTools& tools, const RECT& cell) {
    const RECT fill = {cell.left + 1, cell.top + 1, cell.right + 1, cell.bottom + 1};
    FillRect(tools.dc, &fill, tools.today);
}

void DrawPlainCell(const PassTools& tools, int month, int row, int column) {
    // One number describes a cell: 0 is blank, 14 is the 14th, -14 is the 14th when it is today,
    // and kFoldedCell stands for two days sharing the cell. That marker is no day number, so it is
    // tested before zero and the sign.
    const LONG value = YearLayout[month - 1][row][column];
    const RECT cell = CellRect(month, row, column);
    if (value == kFoldedCell) {
        DrawSlash(tools.dc, cell);
        return;
    }
    if (value == 0) return;
    if (value < 0) FillTodayCell(tools, cell);
    DrawNumber(tools.dc, std::abs(value), cell, kRightTop);
}

bool IsBusy(int month, int day) {
    // The range test keeps the index inside the table: a sum such as 18 + 14 = 32 from a folded
    // cell is simply not busy. Days past the end of a shorter month are in range but stay 0 from
    // MarkBusyDays.
    return day >= 1 && day <= kMaxMonthLength && BusyDays[month - 1][day - 1] == 1;
}

// Redraws a busy cell in red; answers whether it redrew it.
bool ColourBusyCell(const PassTools& tools, int month, int row, int column) {
    const LONG value = YearLayout[month - 1][row][column];
    const RECT cell = CellRect(month, row, column);
    if (value == kFoldedCell) {
        // A folded cell has no number of its own, so its two days come from the cell above: under
        // 16 they are 23 and 30, and one busy day is enough to redden the slash. The absolute
        // value undoes today's minus sign.
        const int above = row > 0 ? std::abs(YearLayout[month - 1][row - 1][column]) : 0;
        if (!IsBusy(month, above + 7) && !IsBusy(month, above + 14)) return false;
        DrawSlash(tools.dc, cell);
        return true;
    }
    const int day = std::abs(value);
    if (day == 0 || !IsBusy(month, day)) return false;
    // ClearType glyphs blend with what is under them: clear the plain number first.
    if (Settings.cleartype == 1) {
        RECT under = cell;
        under.left += 2;
        FillRect(tools.dc, &under, BoxBrush(tools, month));
        // The clearing also wiped out today's fill, which has to be back before the number is
        // drawn.
        if (value < 0) FillTodayCell(tools, cell);
    }
    DrawNumber(tools.dc, day, cell, kRightTop);
    return true;
}

void DrawMonthTitles(HDC dc) {
    HFONT font = MakeFont(13, 1);
    HGDIOBJ previous = SelectObject(dc, font);
    HBRUSH brush = CreateSolidBrush(kTitleFill);
    SetTextColor(dc, kWhite);
    for (int month = 1; month <= kMonths; ++month) {
        const int left = YearBoxLeft(month), top = YearBoxTop(month);
        // The bar is 93 pixels wide and starts 5 pixels left of the month's box.
        RECT title = {left - 5, top, left + 88, top + kYearTitleHeight};
        FillRect(dc, &title, brush);
        DrawTextW(dc, AppState.monthNames[month - 1], -1, &title, kCentredLine);
    }
    DeleteObject(brush);
    SelectObject(dc, previous);
    DeleteObject(font);
}

// The boxes, day numbers, today and folded cells, and the titles; answers
// 0 when a newer picture was requested.
int PaintPlainYear(HDC dc) {
    PassTools tools = TakeTools(dc, kBlack);
    SetTextColor(dc, Settings.textcolor);
    for (int month = 1; month <= kMonths; ++month) {
        const int left = YearBoxLeft(month), top = YearBoxTop(month);
        const RECT body = {left, top + kYearTitleHeight, left + kYearBoxWidth,
                           top + kYearBoxHeight};
        FillRect(dc, &body, BoxBrush(tools, month));
        for (int row = 0; row < kYearRows; ++row)
            for (int column = 0; column < kWeekColumns; ++column) {
                // Asked before each cell; the tools are released on this way out too, or the font
                // and pen would stay selected and leak.
                if (NewerPictureRequested()) {
                    ReleaseTools(tools);
                    return 0;
                }
                DrawPlainCell(tools, month, row, column);
            }
    }
    ReleaseTools(tools);
    DrawMonthTitles(dc);
    return 1;
}

int PaintBusyDays(HDC dc, int year) {
    // Done before the tools are taken, so this way out has nothing to release. A closed or failing
    // store still answers 1 with an empty table: the pass then redraws nothing and counts as
    // complete.
    if (!MarkBusyDays(year)) return 0;
    PassTools tools = TakeTools(dc, kBusyRed);
    SetTextColor(dc, kBusyRed);
    for (int month = 1; month <= kMonths; ++month)
        for (int row = 0; row < kYearRows; ++row)
            for (int column = 0; column < kWeekColumns; ++column) {
                if (NewerPictureRequested()) {
                    ReleaseTools(tools);
                    return 0;
                }
                if (ColourBusyCell(tools, month, row, column)) ShowPictureProgress();
            }
    ReleaseTools(tools);
    // Set only after the last cell, so an interrupted pass never counts as coloured.
    yearColoured = 1;
    return 1;
}

// The render thread shows its own wait cursor: the user-interface thread's
// saved cursor is not for it to touch.
HCURSOR ShowPaintingCursor() {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    ShowCursor(TRUE);
    return previous;
}

void HidePaintingCursor(HCURSOR previous) {
    // ShowCursor keeps a count, so this call must balance the one in ShowPaintingCursor.
    ShowCursor(FALSE);
    SetCursor(previous);
}

}  // namespace

int PaintYear(HDC dc, int year) {
    const HCURSOR previousCursor = ShowPaintingCursor();
    // Cleared first, so that an abandoned or uncoloured picture does not keep the mark of the one
    // before.
    yearColoured = 0;
    // Transparent mode keeps the text from painting a background box over the cell fills.
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const int complete = PaintPlainYear(dc);
    SetBkMode(dc, previousMode);
    HidePaintingCursor(previousCursor);
    if (!complete) return 0;
    ShowPictureProgress();
    if (Settings.coloryearview != 1) return 1;
    SetBkMode(dc, TRANSPARENT);
    const int coloured = PaintBusyDays(dc, year);
    SetBkMode(dc, previousMode);
    return coloured;
}

void PrepareNeighbourYears(int year) {
    if (Settings.coloryearview != 1 || StoreConnection.isOpen != 1 ||
        StoreConnection.calendarFolder == nullptr)
        return;
    IPOutlookItemCollection* items = nullptr;
    if (FAILED(StoreConnection.calendarFolder->get_Items(&items)) || items == nullptr) return;
    for (int neighbour : {year + 1, year - 1}) {
        if (NewerPictureRequested()) break;
        BYTE days[366];
        // The result is dropped: the call is made only for the summary the store works out on the
        // way.
        GetBusyDays(items, neighbour, days);
    }
    items->Release();
}

int MarkBusyDays(int year) {
    // Emptied before any way out, so no day of an earlier year survives a failed or skipped read.
    for (auto& month : BusyDays)
        for (BYTE& day : month) day = 0;
    if (NewerPictureRequested()) return 0;
    // Store trouble answers 1, an empty but complete table; 0 is kept for a newer request.
    if (StoreConnection.isOpen != 1 || StoreConnection.calendarFolder == nullptr) return 1;
    IPOutlookItemCollection* items = nullptr;
    if (FAILED(StoreConnection.calendarFolder->get_Items(&items)) || items == nullptr) return 1;
    // The store keeps a summary of the year's days: no item is read.
    BYTE days[366] = {};
    const HRESULT found = GetBusyDays(items, year, days);
    items->Release();
    if (FAILED(found)) return 1;
    // The bytes run through the year without gaps, so the real month lengths split them: entry 59
    // is 1 March in a common year (31 + 28) and 29 February in a leap year.
    const BYTE* next = days;
    for (int month = 1; month <= kMonths; ++month)
        for (int day = 0; day < DaysInMonth(month, IsLeapYear(year)); ++day)
            BusyDays[month - 1][day] = *next++;
    return 1;
}
