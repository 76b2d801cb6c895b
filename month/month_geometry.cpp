/*
 * Turns stylus positions into days for the month and year views, and fills the table of day
 * numbers that the year view's hit test reads. Both layouts put day 1 in the column that ColumnOf
 * gives and count on from there, row by row. MonthHitTest recounts the days of AppState's month on
 * every call and needs no preparation, while YearHitTest looks them up in YearLayout, so
 * BuildYearLayout must have run for the shown year first. A miss is recorded too: it leaves
 * AppState's selected day or month at 0.
 */
#include "month/month_geometry.h"

#include <cstdlib>

#include "core/app_state.h"
#include "core/dates.h"
#include "core/settings.h"
#include "platform/locale/locale.h"

std::atomic<LONG> YearLayout[12][kYearRows][kWeekColumns];

namespace {

constexpr int kMonthsPerYear = 12;

// The DayCode of a hit cell: the day of the shown month, a greyed day of a
// neighbouring month when all dates are shown, or 0 for an empty cell.
DayCode MonthCellDay(bool started, int day, int lastDay, int column, int firstColumn) {
    if (started && day <= lastDay) return day;
    if (Settings.showdays != 1) return 0;
    if (!started) {
        const int month = AppState.month;
        const int previousLength =
            month == 1 ? 31 : DaysInMonth(month - 1, IsLeapYear(AppState.year));
        // Counts back from the previous month's end: with the 1st in column 3 and 31 days before
        // it, column 0 gives 29 and column 2 gives 31, on top of kAdjacentMonthDay.
        return kAdjacentMonthDay + previousLength + column - firstColumn + 1;
    }
    return kAdjacentMonthDay + day - lastDay;
}

void RecordMonthHit(int row, int column) {
    AppState.hitRow = row;
    AppState.hitColumn = column;
    AppState.hitCellLeft = MonthCellLeft(column);
    AppState.hitCellTop = MonthCellTop(row);
}

// The first small month in month order whose box contains (x, y), else 0.
int YearBoxAt(int x, int y) {
    for (int month = 1; month <= kMonthsPerYear; ++month) {
        const int left = YearBoxLeft(month);
        const int top = YearBoxTop(month);
        if (left < x && x < left + kYearBoxWidth && top < y && y < top + kYearBoxHeight)
            return month;
    }
    return 0;
}

void BuildMonthLayout(std::atomic<LONG> (&cells)[kYearRows][kWeekColumns], int month, int year,
                      const SYSTEMTIME& today) {
    const int length = DaysInMonth(month, IsLeapYear(year));
    const int firstColumn = ColumnOf(month, 1, year);
    const bool todayInMonth = today.wYear == year && today.wMonth == month;
    for (auto& row : cells)
        for (std::atomic<LONG>& cell : row) cell = 0;
    int day = 1;
    bool started = false;
    // A month that fits leaves `day` at length + 1, and the folding loop below does nothing. With
    // 31 days from column 5 the rows take 30, `day` stops at 31, and column 0 of the fifth row is
    // folded.
    for (int row = 0; row < kYearRows && day <= length; ++row)
        for (int column = 0; column < kWeekColumns; ++column) {
            if (column == firstColumn) started = true;
            if (!started || day > length) continue;
            cells[row][column] = todayInMonth && today.wDay == day ? -day : day;
            ++day;
        }
    // The sixth week does not fit: its days share the fifth row's first cells.
    for (int column = 0; column < length - day + 1; ++column)
        cells[kYearRows - 1][column] = kFoldedCell;
}

}  // namespace

int MonthHitTest(int x, int y) {
    const int lastDay = DaysInMonth(AppState.month, IsLeapYear(AppState.year));
    const int firstColumn = ColumnOf(AppState.month, 1, AppState.year);
    AppState.selectedDay = 0;
    int day = 1;
    bool started = false;
    for (int row = 0; row < kMonthGridRows; ++row) {
        if (day > lastDay && Settings.showdays == 0) return 0;
        const int top = MonthCellTop(row);
        for (int column = 0; column < kWeekColumns; ++column) {
            const int left = MonthCellLeft(column);
            if (column == firstColumn) started = true;
            // Cells are 35 wide at a pitch of 34, so the strict comparisons give a shared frame
            // pixel to one cell only: column 0 takes x from 2 to 35, column 1 from 36 to 69.
            if (left < x && x < left + kMonthCellSize && top < y && y < top + kMonthCellSize) {
                RecordMonthHit(row, column);
                AppState.selectedDay = MonthCellDay(started, day, lastDay, column, firstColumn);
                return 1;
            }
            // Counts on past the month's end, which lets MonthCellDay turn day 32 of a 31-day
            // month into the next month's 1st.
            if (started) ++day;
        }
    }
    return 0;
}

void BuildYearLayout(int year) {
    const SYSTEMTIME today = LocalNow();
    for (int month = 1; month <= kMonthsPerYear; ++month)
        BuildMonthLayout(YearLayout[month - 1], month, year, today);
}

int YearHitTest(int x, int y, LONG& cellLeft, LONG& cellTop) {
    AppState.month = 0;
    const int month = YearBoxAt(x, y);
    if (month == 0) return 0;
    for (int row = 0; row < kYearRows; ++row)
        for (int column = 0; column < kWeekColumns; ++column) {
            const int left = YearCellLeft(month, column);
            const int top = YearCellTop(month, row);
            if (!(left < x && x < left + kYearCellWidth && top < y && y < top + kYearCellHeight))
                continue;
            AppState.month = month;
            cellLeft = left;
            cellTop = top;
            const LONG entry = YearLayout[month - 1][row][column];
            if (entry != kFoldedCell) return std::abs(entry);
            // The left half stands for the fifth week's day, the right half
            // for the sixth week's.
            const LONG above = std::abs(YearLayout[month - 1][row - 1][column]);
            // Only the fifth row is ever folded, so the row above exists and holds a real day.
            // With 17 above, the left half answers 24 and the right half 31.
            return x <= left + 6 ? above + 7 : above + 14;
        }
    return 0;
}
